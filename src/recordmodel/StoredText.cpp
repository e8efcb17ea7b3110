// Stored bytes as text; see StoredText.h.
#include "recordmodel/StoredText.h"

#include <cstdint>

namespace recordmodel {

size_t utf8SequenceLength(std::string_view bytes) {
  auto byte = [&](size_t i) { return uint8_t(bytes[i]); };
  auto continues = [&](size_t i, uint8_t low = 0x80, uint8_t high = 0xBF) {
    return i < bytes.size() && byte(i) >= low && byte(i) <= high;
  };
  uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continues(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    uint8_t low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return continues(1, low, high) && continues(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    uint8_t low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return continues(1, low, high) && continues(2) && continues(3) ? 4 : 0;
  }
  return 0;
}

QString storedText(std::string_view bytes) {
  QString text;
  size_t run = 0;  // where the valid UTF-8 not yet decoded begins
  size_t at = 0;
  const auto decodeRun = [&] { text += QString::fromUtf8(bytes.data() + run, qsizetype(at - run)); };
  while (at < bytes.size()) {
    if (uint8_t(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    if (const size_t length = utf8SequenceLength(bytes.substr(at)); length > 0) {
      at += length;
      continue;
    }
    decodeRun();
    text += QChar(char16_t(uint8_t(bytes[at])));
    run = ++at;
  }
  if (run == 0) return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  decodeRun();
  return text;
}

}  // namespace recordmodel
