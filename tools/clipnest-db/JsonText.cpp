// JSON text; see JsonText.h.
#include "JsonText.h"

#include <cstdint>
#include <cstdio>

#include "recordmodel/StoredText.h"

namespace clipnest_db {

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
    size_t length = recordmodel::utf8SequenceLength(text);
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
