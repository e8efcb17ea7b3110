// The database files this process holds open, so that a file written by name (SafeFiles.h) is
// never one of them, nor the journal beside one, whatever name or link leads to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace db::pagestore {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// `owner` (an open database file) holds the file at `path` from now on; noted again, it has a
// new path.
void noteOpenFile(const void* owner, const std::string& path);
void noteClosedFile(const void* owner);

// The identities of every file held open and of the journal beside each, as they are now.
std::vector<FileIdentity> openFileIdentities();
// The paths of the journals of the files held open, there or not: the names are the engine's.
std::vector<std::string> openJournalPaths();

}  // namespace db::pagestore
