// The tool's answer to a SELECT without --json: the field names, a line of dashes and one
// line per row, each column as wide as its widest cell. Control characters in cells are
// shown escaped so that every row stays on one line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace clipnest_db {

void writeTable(std::ostream& out, const std::vector<std::string>& fields,
                const std::vector<std::vector<std::string>>& rows);

}  // namespace clipnest_db
