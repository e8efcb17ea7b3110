// Hostile names for the writers' tests; see HostileTargets.h.
#include "tests/support/HostileTargets.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

namespace testsupport {

const std::vector<HostileCase>& hostileCases() {
  static const std::vector<HostileCase> cases = {
      {Hostile::LinkOutside, "a link to a file outside the folder"},
      {Hostile::Fifo, "a FIFO"},
      {Hostile::Device, "a device node"},
      {Hostile::Folder, "a folder"},
      {Hostile::OpenDatabase, "the open database"},
      {Hostile::Journal, "the open database's journal"},
      {Hostile::HardLink, "a hard link to the open database"},
      {Hostile::ReadOnly, "a read-only file"},
  };
  return cases;
}

std::string makeHostile(Hostile kind, const HostileScene& scene, std::string* skipped, std::string name) {
  const bool ownName = !name.empty();
  if (!ownName) name = scene.folder + "/target.out";
  bool made = true;
  switch (kind) {
    case Hostile::LinkOutside: made = ::symlink(scene.outside.c_str(), name.c_str()) == 0; break;
    case Hostile::Fifo: made = ::mkfifo(name.c_str(), 0644) == 0; break;
    case Hostile::Device:
      if (::mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {  // the null device's numbers
        *skipped = "a device node can only be made by root";
        return {};
      }
      break;
    case Hostile::Folder: made = ::mkdir(name.c_str(), 0755) == 0; break;
    case Hostile::OpenDatabase:
      if (!ownName) return scene.database;
      made = ::link(scene.database.c_str(), name.c_str()) == 0;
      break;
    case Hostile::Journal:
      if (!ownName) return scene.database + "-journal";
      made = ::link((scene.database + "-journal").c_str(), name.c_str()) == 0;
      break;
    case Hostile::HardLink: made = ::link(scene.database.c_str(), name.c_str()) == 0; break;
    case Hostile::ReadOnly: {
      std::ofstream(name) << "kept as it is\n";
      made = ::chmod(name.c_str(), 0444) == 0;
      break;
    }
  }
  if (!made) *skipped = "the target could not be made";
  return made ? name : std::string();
}

std::string snapshotOf(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "nothing";
  std::ostringstream out;
  out << std::oct << info.st_mode << std::dec << " inode " << info.st_ino << " links " << info.st_nlink;
  if (S_ISREG(info.st_mode)) {
    std::ifstream file(path, std::ios::binary);
    out << " bytes " << std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  } else if (S_ISLNK(info.st_mode)) {
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    out << " -> " << std::string(target, size_t(std::max<ssize_t>(length, 0)));
  }
  return out.str();
}

std::string folderSnapshot(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* entries = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(entries))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
    ::closedir(entries);
  }
  std::sort(names.begin(), names.end());
  std::string all;
  for (const std::string& name : names) all += name + ": " + snapshotOf(folder + "/" + name) + "\n";
  return all;
}

struct LinkFlipper::State {
  std::atomic<bool> stop{false};
  std::thread thread;
};

LinkFlipper::LinkFlipper(std::string path, std::string target) : state_(new State) {
  state_->thread = std::thread([this, path = std::move(path), target = std::move(target)] {
    while (!state_->stop) {
      if (::symlink(target.c_str(), path.c_str()) != 0) {
        // the name may be taken at this moment: the race goes on
      }
      std::this_thread::yield();
      ::unlink(path.c_str());
    }
  });
}

LinkFlipper::~LinkFlipper() {
  state_->stop = true;
  state_->thread.join();
  delete state_;
}

}  // namespace testsupport
