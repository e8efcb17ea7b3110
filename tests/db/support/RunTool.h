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

}  // namespace dbtest
