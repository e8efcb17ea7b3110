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
// Where the tool's standard streams go when not to the files runTool reads back.
struct ToolStreams {
  int closed = -1;     // a standard descriptor (0, 1 or 2) the tool starts with closed
  std::string output{};  // a file standard output is opened on instead ("/dev/full")
  std::string program{};  // another program run the same way instead of the tool
};
ToolRun runToolWith(const ToolStreams& streams, const std::vector<std::string>& arguments, const std::string& input = "");

}  // namespace dbtest
