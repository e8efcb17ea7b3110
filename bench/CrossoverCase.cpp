// crossover: where the parallel scan's threads start to repay what they cost. Record files of
// 40 to 2,560 records (about 32 to 2,100 leaves: a record fills about 0.82 of a page), in the
// system's cache as read from the disk once; each round a fresh process opens one, finds the
// next record number and searches it, as search.first.1000.fresh does, once with the scan's
// threads at every table size and once with every scan read by the calling thread alone, the
// two taking turns; then again in processes that did the same work once before, untimed, so
// that the threads are started (.again). For reference: crossover.N.threads and .alone (N
// records), and a line with the file's pages and the ratios.
#include <cstdio>
#include <filesystem>

#include "Cases.h"
#include "Files.h"
#include "Fresh.h"
#include "db/pagestore/Format.h"

namespace bench {

void crossoverCase(Context& context) {
  for (const int64_t count : {40, 80, 160, 320, 480, 640, 960, 1280, 2560}) {
    const FilePair files = recordFiles(context, count);
    cacheAsReadFromDisk(files);
    const std::string name = "crossover." + std::to_string(count);
    double ratios[2] = {};
    for (const bool again : {false, true}) {
      const Medians medians = threadsAgainstAlone(context, files.ours, again);
      const std::string when = again ? ".again" : "";
      context.results.add({name + when + ".threads", medians.ours, std::nullopt, "s", "", true});
      context.results.add({name + when + ".alone", medians.sqlite, std::nullopt, "s", "", true});
      ratios[again] = medians.ours / medians.sqlite;
    }
    std::printf("%s: %llu pages, threads / alone = %.2f first, %.2f again\n", name.c_str(),
                static_cast<unsigned long long>(std::filesystem::file_size(files.ours) / db::format::kPageSize),
                ratios[0], ratios[1]);
  }
}

}  // namespace bench
