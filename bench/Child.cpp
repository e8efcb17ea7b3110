// Child processes; see Child.h.
#include "Child.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Measure.h"

extern char** environ;

namespace bench {

namespace {

constexpr char kPeakLine[] = "peak resident kB: ";

}  // namespace

ChildRun runChild(const std::vector<std::string>& arguments, const std::vector<std::string>& launcher) {
  std::vector<std::string> words = launcher;
  words.push_back(launcher.empty() ? "clipnest-bench" : std::filesystem::read_symlink("/proc/self/exe").string());
  words.push_back("--child");
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int pipeEnds[2];
  require(::pipe(pipeEnds) == 0, "cannot make a pipe for a child");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t child = 0;
  const int spawned = launcher.empty() ? posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ)
                                       : posix_spawnp(&child, launcher.front().c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  require(spawned == 0, "cannot start a child");

  ChildRun run;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, size_t(got));
  ::close(pipeEnds[0]);
  int status = 0;
  require(::waitpid(child, &status, 0) == child, "cannot wait for a child");
  require(WIFEXITED(status) && WEXITSTATUS(status) == 0, "child " + arguments.front() + " failed: " + run.output);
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
