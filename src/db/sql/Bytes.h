// Big-endian integers and IEEE values as the file stores them in row items and keys.
// Readers take a view that the caller has checked to be long enough.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace db::sql {

inline uint32_t readU32(std::string_view bytes) {
  auto b = [&](size_t i) { return uint32_t(uint8_t(bytes[i])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

inline uint16_t readU16(std::string_view bytes) {
  return uint16_t(uint8_t(bytes[0]) << 8 | uint8_t(bytes[1]));
}

inline uint64_t readU64(std::string_view bytes) {
  return uint64_t(readU32(bytes)) << 32 | readU32(bytes.substr(4));
}

inline void appendU16(std::string& out, uint16_t value) {
  out.push_back(char(value >> 8));
  out.push_back(char(value));
}

inline void appendU32(std::string& out, uint32_t value) {
  appendU16(out, uint16_t(value >> 16));
  appendU16(out, uint16_t(value));
}

inline void appendU64(std::string& out, uint64_t value) {
  appendU32(out, uint32_t(value >> 32));
  appendU32(out, uint32_t(value));
}

inline float readFloat(std::string_view bytes) { return std::bit_cast<float>(readU32(bytes)); }
inline double readDouble(std::string_view bytes) { return std::bit_cast<double>(readU64(bytes)); }
inline void appendFloat(std::string& out, float value) { appendU32(out, std::bit_cast<uint32_t>(value)); }
inline void appendDouble(std::string& out, double value) { appendU64(out, std::bit_cast<uint64_t>(value)); }

}  // namespace db::sql
