// Table-driven CRC-32, eight bytes per step (slicing by eight), and the page checksum.
#include "db/pagestore/Checksum.h"

#include <array>

#include "db/pagestore/Bytes.h"

namespace db::pagestore {
namespace {

using Tables = std::array<std::array<uint32_t, 256>, 8>;

// Table 0 holds the CRC step for one byte, table s the step for that byte followed by s zero
// bytes. For i = 128, seven rounds shift c down to 1 and the eighth makes it 0xEDB88320.
constexpr Tables makeTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  // Needs table 0 complete, since the low byte looked up in it can be any index.
  for (uint32_t i = 0; i < 256; ++i)
    for (int s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
  return t;
}

constexpr Tables kTables = makeTables();

}  // namespace

uint32_t crc32(uint32_t crc, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  // Undoes the inversion at the return, so a sum continues across calls and a size of 0 gives crc
  // back unchanged.
  crc = ~crc;
  while (size >= 8) {
    // Built byte by byte, so the host's byte order and the data's alignment do not matter. The
    // first byte has seven after it in the block, hence table 7.
    uint32_t lo = crc ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
          kTables[4][lo >> 24] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^ kTables[0][p[7]];
    p += 8;
    size -= 8;
  }
  while (size--) crc = kTables[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t pageChecksum(uint32_t seed, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint64_t first = seed, second = 0;
  size_t offset = 0;
  for (; offset + 8 <= size; offset += 8) {
    // With seed 0, words A and B leave first = A + B and second = 2A + B, so swapping unequal
    // words changes second. Overflow wraps.
    first += bytes::get64(p + offset);
    second += first;
  }
  // Nine bytes ending in zero give 9 << 8 = 2304 here, eight bytes give 8, so an added zero byte
  // still changes the tail.
  uint64_t tail = size;  // the length counts too
  for (; offset < size; ++offset) tail = tail << 8 | p[offset];
  first += tail;
  second += first;
  const uint64_t mixed = first ^ (second * 0x9E3779B97F4A7C15u);
  return uint32_t(mixed ^ (mixed >> 32));
}

}  // namespace db::pagestore
