// .import PATH...: each text file (or each file of a folder, in name order; hidden files and
// sub-folders left out) stored as a new record exactly as "Load File!" followed by "Save
// Record!" would store it: the same reading and decoding (UTF-8, else Windows-1252), the same
// limit of 55,000 characters (a longer file is skipped), the page as the page field gives it
// (every line end a carriage return and a line feed, which the length counts), the same
// splitting into chained segments, stamp line and next record number, and the file's name as
// its keywords. Each file is stored in one commit, all of it or nothing, so an interrupted
// import keeps every file it reported as stored.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace recordmodel {
struct RecordState;
}

namespace clipnest_db {

struct ImportedFile {
  std::string path;
  std::vector<int32_t> records;  // stored under these numbers; empty when skipped
  std::string skipped;           // why it was skipped
};

struct ImportResult {
  std::vector<ImportedFile> files;  // those it came to, in order
  size_t all = 0;                   // how many files the paths stand for
  std::string next;                 // when stopped: the first file it did not come to
  std::string error;  // the import could not start (no record table, a path that is not there)
};

// Imports the files of `paths`; `progress` is told each file before it is read (done, of all)
// and stops the import there when it answers false.
ImportResult importFiles(recordmodel::RecordState& state, const std::vector<std::string>& paths,
                         const std::function<bool(size_t done, size_t all, const std::string& path)>& progress);

}  // namespace clipnest_db
