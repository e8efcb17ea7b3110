// The tool's answer to a SELECT without --json: the field names, a line of dashes and one
// line per row, each column as wide as its widest cell. Cells are shown so that every row stays
// on one line and says exactly what is stored: a line feed as \n, a tab as \t, a backslash as
// \\, other control characters and bytes that are not part of valid UTF-8 as \xHH, and C1
// controls and bidirectional controls (U+202A-U+202E, U+2066-U+2069) as \uHHHH.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace clipnest_db {

void writeTable(std::ostream& out, const std::vector<std::string>& fields,
                const std::vector<std::vector<std::string>>& rows);

}  // namespace clipnest_db
