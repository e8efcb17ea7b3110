// Aligned tables; see TableText.h.
#include "TableText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "recordmodel/StoredText.h"

namespace clipnest_db {

namespace {

void appendEscape(std::string& out, const char* format, unsigned value) {
  char escape[12];
  std::snprintf(escape, sizeof escape, format, value);
  out += escape;
}

// The code point of a valid UTF-8 sequence of `length` bytes.
unsigned codePoint(std::string_view sequence, size_t length) {
  static constexpr uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  unsigned point = uint8_t(sequence[0]) & kLeadBits[length];
  for (size_t i = 1; i < length; ++i) point = (point << 6) | (uint8_t(sequence[i]) & 0x3F);
  return point;
}

// Characters that would move or hide text on a terminal: C1 controls and the bidirectional
// embeddings, overrides and isolates.
bool hidesText(unsigned point) {
  return (point >= 0x80 && point <= 0x9F) || (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

std::string shown(std::string_view cell) {
  std::string out;
  while (!cell.empty()) {
    const size_t length = recordmodel::utf8SequenceLength(cell);
    const uint8_t byte = uint8_t(cell[0]);
    if (length == 0) {
      appendEscape(out, "\\x%02x", byte);  // a byte that is not part of valid UTF-8
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      appendEscape(out, "\\x%02x", byte);
    } else if (length > 1 && hidesText(codePoint(cell, length))) {
      appendEscape(out, "\\u%04x", codePoint(cell, length));
    } else {
      out.append(cell.substr(0, length));
    }
    cell.remove_prefix(std::max<size_t>(1, length));
  }
  return out;
}

// Characters on screen: one per UTF-8 sequence, one per stray byte.
size_t width(std::string_view text) {
  size_t count = 0;
  while (!text.empty()) {
    text.remove_prefix(std::max<size_t>(1, recordmodel::utf8SequenceLength(text)));
    ++count;
  }
  return count;
}

void writeLine(std::ostream& out, const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += "  ";
    line += cells[i];
    // A cell wider than its column (a row after those the widths were taken from) is written
    // whole and pushes the rest of its line to the right.
    if (i + 1 < cells.size()) line.append(widths[i] - std::min(widths[i], width(cells[i])), ' ');
  }
  out << line << '\n';
}

std::vector<std::string> shownCells(const std::vector<std::string>& cells) {
  std::vector<std::string> line;
  for (const std::string& cell : cells) line.push_back(shown(cell));
  return line;
}

}  // namespace

TableWriter::TableWriter(std::ostream& out, const std::vector<std::string>& fields,
                         const std::vector<std::vector<std::string>>& firstRows)
    : out_(out), widths_(fields.size(), 1) {
  std::vector<std::vector<std::string>> lines = {shownCells(fields)};
  for (const auto& row : firstRows) lines.push_back(shownCells(row));
  for (const auto& line : lines) {
    for (size_t i = 0; i < line.size(); ++i) widths_[i] = std::max(widths_[i], width(line[i]));
  }
  writeLine(out_, lines[0], widths_);
  std::vector<std::string> dashes;
  for (size_t w : widths_) dashes.emplace_back(w, '-');
  writeLine(out_, dashes, widths_);
  for (size_t i = 1; i < lines.size(); ++i) writeLine(out_, lines[i], widths_);
}

void TableWriter::add(const std::vector<std::string>& row) { writeLine(out_, shownCells(row), widths_); }

}  // namespace clipnest_db
