// Timing and reporting; see Measure.h.
#include "Measure.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

namespace bench {

namespace {

// Turns repeated runs of two competing pieces of work into medians, judges them against a target
// and reports them. Numbers from alternate() become a Figure, which Results::add() prints at once
// and keeps for printTable() and allMet(). require() stops a case by throwing.
std::string cpuName() {
  std::ifstream info("/proc/cpuinfo");
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown CPU";
}

std::string machine() {
  utsname system{};
  uname(&system);
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  // Multiplied as doubles, so the byte count cannot overflow a long: 2,097,152 pages of 4,096
  // bytes give 8.
  const double memory = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE)) / (1 << 30);
  char text[256];
  std::snprintf(text, sizeof text, "%s, %ld cores, %.0f GB, %s %s", cpuName().c_str(), cores, memory,
                system.sysname, system.release);
  return text;
}

std::string value(double number, const std::string& unit) {
  char text[64];
  // Megabytes are rounded to whole numbers, other units to three significant digits: 0.012345 s is
  // shown as 0.0123 s.
  std::snprintf(text, sizeof text, unit == "MB" ? "%.0f %s" : "%.3g %s", number, unit.c_str());
  return text;
}

}  // namespace

void require(bool condition, const std::string& what) {
  if (!condition) throw BenchFailure(what);
}

double seconds(const std::function<void()>& work) {
  // The steady clock never runs backwards, so a change of the system's time during the work does
  // not distort the result.
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy because it sorts. Of 3, 1, 2 it returns 2; of 4, 1, 2, 3 it returns the mean of the
// middle two, 2.5.
double median(std::vector<double> values) {
  require(!values.empty(), "no measurement to take the median of");
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The side that goes first changes every round, so that neither always runs in the state the other
// left behind. `rounds` must be at least 1, or median() throws.
Medians alternate(int rounds, const std::function<double()>& ours, const std::function<double()>& sqlite) {
  std::vector<double> oursRuns, sqliteRuns;
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      oursRuns.push_back(ours());
      sqliteRuns.push_back(sqlite());
    } else {
      sqliteRuns.push_back(sqlite());
      oursRuns.push_back(ours());
    }
  }
  return {median(oursRuns), median(sqliteRuns)};
}

Figure ratioFigure(const std::string& name, const Medians& medians, double targetRatio) {
  char target[32];
  std::snprintf(target, sizeof target, "ratio ≤ %.1f", targetRatio);
  // The unrounded ratio decides: 1.004 against a target of 1.0 is a miss, although it is printed
  // as 1.00.
  return {name, medians.ours, medians.sqlite, "s", target, medians.ours / medians.sqlite <= targetRatio};
}

void Results::add(const Figure& figure) {
  std::string line = figure.name;
  if (figure.sqlite) {
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, " ratio=%.2f", figure.ours / *figure.sqlite);
    line += ratio;
  }
  line += " ours=" + value(figure.ours, figure.unit);
  if (figure.sqlite) line += " sqlite=" + value(*figure.sqlite, figure.unit);
  if (figure.target.empty())
    line += " (for reference)";
  else
    line += " (target " + figure.target + (figure.met ? ": met)" : ": MISSED)");
  std::printf("%s\n", line.c_str());
  // Flushed so that the line is already out if a later case throws.
  std::fflush(stdout);
  figures_.push_back(figure);
}

void Results::printTable() const {
  std::printf("\nMachine: %s\n\n", machine().c_str());
  std::printf("| case | ours (median) | SQLite (median) | ratio | target |\n|---|---|---|---|---|\n");
  for (const Figure& figure : figures_) {
    // The dash stays when there is no SQLite value to divide by.
    char ratio[32] = "–";
    if (figure.sqlite) std::snprintf(ratio, sizeof ratio, "%.2f", figure.ours / *figure.sqlite);
    std::printf("| `%s` | %s | %s | %s | %s%s |\n", figure.name.c_str(), value(figure.ours, figure.unit).c_str(),
                figure.sqlite ? value(*figure.sqlite, figure.unit).c_str() : "–", ratio,
                figure.target.empty() ? "for reference" : figure.target.c_str(), figure.met ? "" : " (missed)");
  }
}

// True for an empty list as well. A figure given only for reference must be added with `met` set,
// or it counts as a miss here.
bool Results::allMet() const {
  return std::all_of(figures_.begin(), figures_.end(), [](const Figure& figure) { return figure.met; });
}

}  // namespace bench
