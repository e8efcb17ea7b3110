// The row fingerprint of the crash test's protocol (see Protocol.h).
#include "Protocol.h"

#include <cstdint>
#include <cstdio>

namespace crash {

std::string rowHash(std::string_view id, std::string_view text, std::string_view keywords, std::string_view date) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (std::string_view part : {id, text, keywords, date}) {
    for (unsigned char c : part) hash = (hash ^ c) * 0x100000001b3ull;
    hash = (hash ^ 0x1f) * 0x100000001b3ull;  // keeps "ab"+"c" apart from "a"+"bc"
  }
  char text16[17];
  std::snprintf(text16, sizeof text16, "%016llx", static_cast<unsigned long long>(hash));
  return text16;
}

}  // namespace crash
