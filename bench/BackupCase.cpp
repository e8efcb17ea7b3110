// backup: the copy "Backup Database!" and every close make, of a 100,000-record file in the
// system's cache as read from the disk once, into the same folder — against cp of the same
// file followed by sync of the copy, so that both copies are on the disk when they are done,
// as the program's is. Both copies must hold the file's bytes.
#include <spawn.h>
#include <sys/wait.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Cases.h"
#include "Files.h"
#include "records/Backup.h"
#include "ui/FolderItem.h"

extern char** environ;

namespace bench {

namespace {

void run(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  require(posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0, "cannot start " + words[0]);
  int status = 0;
  require(::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0, words[0] + " failed");
}

bool sameBytes(const std::string& a, const std::string& b) {
  if (std::filesystem::file_size(a) != std::filesystem::file_size(b)) return false;
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  std::vector<char> x(1 << 20), y(1 << 20);
  while (first.read(x.data(), std::streamsize(x.size())), second.read(y.data(), std::streamsize(y.size())),
         first.gcount() > 0) {
    if (first.gcount() != second.gcount() || !std::equal(x.begin(), x.begin() + first.gcount(), y.begin())) return false;
  }
  return true;
}

}  // namespace

void backupCase(Context& context) {
  const std::string source = recordFiles(context, context.amount(100000)).ours;
  rereadIntoSystemCache(source);
  const std::string ours = context.path("backup-ours.rdb"), theirs = context.path("backup-cp.rdb");
  const auto from = ui::FolderItem::forPath(QString::fromStdString(source));
  const auto to = ui::FolderItem::forPath(QString::fromStdString(ours));
  const Medians medians = alternate(
      context.options.rounds,
      [&] {
        std::filesystem::remove(ours);
        return seconds([&] {
          require(bool(records::copyDatabaseFile(*from, *to, qint64(std::filesystem::file_size(source)))), "backup: the copy failed");
        });
      },
      [&] {
        std::filesystem::remove(theirs);
        return seconds([&] {
          run({"cp", source, theirs});
          run({"sync", "--data", theirs});
        });
      });
  require(sameBytes(source, ours) && sameBytes(source, theirs), "backup: a copy differs from the file");
  std::filesystem::remove(ours);
  std::filesystem::remove(theirs);
  context.results.add(ratioFigure("backup", medians, 1.0));
}

}  // namespace bench
