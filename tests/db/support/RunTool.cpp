// Running the command-line tool; see RunTool.h.
#include "support/RunTool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace dbtest {

ToolRun runToolWith(const ToolStreams& setup, const std::vector<std::string>& arguments, const std::string& input) {
  TempDir streams;
  std::string in = streams.file("in"), out = setup.output.empty() ? streams.file("out") : setup.output,
              err = streams.file("err");
  writeFile(in, input);
  std::vector<std::string> words = {setup.program.empty() ? std::string(CLIPNEST_DB_TOOL) : setup.program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    // Standard input, output and error of the tool go to files of the test's own folder.
    const std::pair<const std::string*, int> streamsOf[] = {{&in, O_RDONLY}, {&out, O_WRONLY | O_CREAT}, {&err, O_WRONLY | O_CREAT}};
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
      int file = ::open(streamsOf[descriptor].first->c_str(), streamsOf[descriptor].second, 0600);
      ::dup2(file, descriptor);
      if (file != descriptor) ::close(file);
    }
    if (setup.closed >= 0) ::close(setup.closed);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ToolRun run;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (setup.output.empty()) run.out = readFile(out);
  run.err = readFile(err);
  return run;
}

ToolRun runTool(const std::vector<std::string>& arguments, const std::string& input) {
  return runToolWith({}, arguments, input);
}

}  // namespace dbtest
