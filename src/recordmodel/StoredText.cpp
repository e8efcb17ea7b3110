// Stored bytes as text; see StoredText.h.
#include "recordmodel/StoredText.h"

#include <QByteArrayView>
#include <QStringDecoder>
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

namespace {

// Valid UTF-8 as its text, a byte order mark at the start included (it is a character of the
// text; QString::fromUtf8, the quicker decoder, drops it).
QString decodedUtf8(std::string_view bytes) {
  if (!bytes.starts_with("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  return decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

}  // namespace

QString storedText(std::string_view bytes) {
  QString text = decodedUtf8(bytes);
  // The decoder gives U+FFFD for what is not valid UTF-8; only then (or for a stored U+FFFD)
  // is the text read again piece by piece.
  if (!text.contains(QChar::ReplacementCharacter)) return text;
  text.clear();
  size_t run = 0;  // where the valid UTF-8 not yet decoded begins
  for (size_t at = 0; at < bytes.size();) {
    if (const size_t length = utf8SequenceLength(bytes.substr(at)); length > 0) {
      at += length;
      continue;
    }
    text += decodedUtf8(bytes.substr(run, at - run));
    text += QChar(char16_t(uint8_t(bytes[at])));
    run = ++at;
  }
  return text + decodedUtf8(bytes.substr(run));
}

}  // namespace recordmodel
