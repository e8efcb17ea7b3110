// Runs the built clipnest-db with arguments and a text on its standard input, and returns
// its exit status and what it wrote.
#pragma once

#include <string>
#include <vector>

namespace dbtest {

struct ToolRun {
  int status = -1;
  std::string out, err;
};

ToolRun runTool(const std::vector<std::string>& arguments, const std::string& input = "");
// As runTool, but the tool starts with standard descriptor `closed` (0, 1 or 2) closed.
ToolRun runToolWithClosed(int closed, const std::vector<std::string>& arguments, const std::string& input = "");

}  // namespace dbtest
