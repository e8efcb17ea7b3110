// JSON text; see JsonText.h.
#include "JsonText.h"

#include <cstdint>
#include <cstdio>

namespace clipnest_db {

// Turns arbitrary bytes into JSON string literals, with no input refused. jsonString walks the
// text and asks utf8SequenceLength how many bytes form the next character: valid ones are copied
// or escaped, and on 0 a single byte is escaped before the walk goes on. utf8SequenceLength reads
// the first byte unchecked, so its text must not be empty; the loop in jsonString sees to that.
size_t utf8SequenceLength(std::string_view text) {
  auto byte = [&](size_t i) { return uint8_t(text[i]); };
  auto continues = [&](size_t i, uint8_t low = 0x80, uint8_t high = 0xBF) {
    return i < text.size() && byte(i) >= low && byte(i) <= high;
  };
  uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continues(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // The second byte is narrowed to refuse overlong forms after E0 and the surrogates U+D800 to
    // U+DFFF after ED.
    uint8_t low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return continues(1, low, high) && continues(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // Likewise, F0 refuses overlong forms, and F4 stops at U+10FFFF.
    uint8_t low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return continues(1, low, high) && continues(2) && continues(3) ? 4 : 0;
  }
  return 0;
}

namespace {

void appendEscape(std::string& out, uint8_t byte) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", byte);
  out += escape;
}

}  // namespace

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    size_t length = utf8SequenceLength(text);
    uint8_t byte = uint8_t(text[0]);
    if (length == 0) {
      appendEscape(out, byte);
      length = 1;
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += char(byte);
    } else if (byte < 0x20) {
      switch (byte) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default: appendEscape(out, byte);
      }
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out + "\"";
}

std::string jsonArray(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ",";
    out += jsonString(texts[i]);
  }
  return out + "]";
}

}  // namespace clipnest_db
