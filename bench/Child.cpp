// Child processes; see Child.h.
#include "Child.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Measure.h"

// Starts a second copy of the running program, gathers its standard output through a pipe and
// splits the memory figure off the end. The two functions meet in kPeakLine: printPeakMemory()
// writes it in the child, and runChild() looks for its last occurrence in the parent and cuts the
// output there.
extern char** environ;

namespace bench {

namespace {

constexpr char kPeakLine[] = "peak resident kB: ";

}  // namespace

std::string runCapturing(std::vector<std::string> words, int captured, const std::string& what) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int pipeEnds[2];
  require(::pipe(pipeEnds) == 0, "cannot make a pipe for " + what);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (captured != STDOUT_FILENO) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], captured);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, words.front().c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  require(spawned == 0, "cannot start " + what);
  std::string output;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, size_t(got));
  ::close(pipeEnds[0]);
  int status = 0;
  require(::waitpid(child, &status, 0) == child, "cannot wait for " + what);
  require(WIFEXITED(status) && WEXITSTATUS(status) == 0, what + " failed: " + output);
  return output;
}

ChildRun runChild(const std::vector<std::string>& arguments, const std::vector<std::string>& launcher) {
  std::vector<std::string> words = launcher;
  words.push_back(launcher.empty() ? "/proc/self/exe" : std::filesystem::read_symlink("/proc/self/exe").string());
  words.push_back("--child");
  words.insert(words.end(), arguments.begin(), arguments.end());
  ChildRun run;
  run.output = runCapturing(std::move(words), STDOUT_FILENO, "child " + arguments.front());
  const size_t peak = run.output.rfind(kPeakLine);
  require(peak != std::string::npos, "child " + arguments.front() + " did not tell its memory");
  run.peakMegabytes = std::stod(run.output.substr(peak + std::strlen(kPeakLine))) / 1024;
  run.output.erase(peak);
  return run;
}

void printPeakMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) std::printf("%s%s\n", kPeakLine, line.substr(6).c_str());
  }
  std::fflush(stdout);
}

}  // namespace bench
