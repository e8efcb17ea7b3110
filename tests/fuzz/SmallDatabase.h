// The databases the fuzz targets start from: the small database of the statement target, and
// the seed inputs of both targets, made by the engine itself in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// In an input of the damaged-file target, separates the file from the journal beside it.
inline constexpr std::string_view kJournalMark = "\n--journal--\n";

// A database with the record table, a table of every column type (long values, a key) and
// a table without a key, each holding a few rows.
std::vector<uint8_t> smallDatabaseBytes();

struct Seed {
  std::string name;
  std::vector<uint8_t> bytes;
};
// Sound files of several shapes (a tree of two levels, deleted and rewritten rows, long
// values of one and of several chunks) and one left in the middle of a commit with its
// journal, in the damaged-file target's input form.
std::vector<Seed> fileSeeds();
// Statement lists that reach every statement kind and cursor operation.
std::vector<Seed> statementSeeds();
// The words of the statement language and of the small database, as a libFuzzer dictionary.
std::string statementDictionary();

}  // namespace fuzz
