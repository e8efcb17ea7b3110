// Aligned tables; see TableText.h.
#include "TableText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "JsonText.h"

namespace clipnest_db {

namespace {

// Works on bytes, so 0x80 and up pass through and UTF-8 sequences stay whole.
std::string shown(const std::string& cell) {
  std::string out;
  for (char c : cell) {
    uint8_t byte = uint8_t(c);
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      // An escape takes four characters and the terminating zero: byte 0x1B becomes \x1b.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out;
}

// Characters on screen: one per UTF-8 sequence, one per stray byte.
size_t width(std::string_view text) {
  size_t count = 0;
  while (!text.empty()) {
    // Removes at least one byte even when no sequence length is found, so the loop always ends.
    text.remove_prefix(std::max<size_t>(1, utf8SequenceLength(text)));
    ++count;
  }
  return count;
}

// Cells must already be escaped, and no cell but the last may be wider than its entry in widths:
// the subtraction is unsigned and would wrap. The last cell gets no padding.
void writeLine(std::ostream& out, const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += "  ";
    line += cells[i];
    if (i + 1 < cells.size()) line.append(widths[i] - width(cells[i]), ' ');
  }
  out << line << '\n';
}

}  // namespace

void writeTable(std::ostream& out, const std::vector<std::string>& fields,
                const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::vector<std::string>> lines = {{}};
  for (const std::string& field : fields) lines[0].push_back(shown(field));
  for (const auto& row : rows) {
    lines.emplace_back();
    for (const std::string& cell : row) lines.back().push_back(shown(cell));
  }
  // Starting at 1 gives a column with an empty name and empty cells one dash. A row may not have
  // more cells than there are fields, because its cells index this vector.
  std::vector<size_t> widths(fields.size(), 1);
  for (const auto& line : lines) {
    for (size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], width(line[i]));
  }
  writeLine(out, lines[0], widths);
  std::vector<std::string> dashes;
  for (size_t w : widths) dashes.emplace_back(w, '-');
  writeLine(out, dashes, widths);
  for (size_t i = 1; i < lines.size(); ++i) writeLine(out, lines[i], widths);
}

}  // namespace clipnest_db
