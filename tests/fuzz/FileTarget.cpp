// Fuzz target: a damaged database file, and perhaps a journal beside it. The input is the
// file's bytes, optionally followed by kJournalMark (SmallDatabase.h) and the journal's
// bytes. The file is opened (which may put it back from the journal), every table and row is read, long values
// included, and the structure checked; then every table's rows are changed and the file
// closed and opened again. Errors are expected; crashes, hangs and reads outside the data
// are findings, and so is a file that was sound and is not after the changes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>

#include "Exercise.h"
#include "SmallDatabase.h"
#include "db/pagestore/Format.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

constexpr const char* kPath = "/fuzz/damaged.rdb";

// Changes the rows of every table: the first column of each row rewritten, then every
// tenth row by the table's own order deleted through the cursor.
void changeEveryTable(db::Database& database) {
  for (const std::string& name : fuzz::tableNames(database)) {
    auto columns = database.FieldSchema(name);
    if (!columns || columns->eof()) continue;
    std::string column = columns->IdxField(1)->StringValue();
    database.SQLExecute("UPDATE [" + name + "] SET [" + column + "] = '7'");
    auto rows = database.SQLSelect("SELECT * FROM [" + name + "]");
    for (int i = 0; rows && !rows->eof(); ++i, rows->MoveNext()) {
      if (i % 10 == 0) rows->DeleteRecord();
    }
  }
  database.Commit();
}

}  // namespace

#ifdef CLIPNEST_LIBFUZZER
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Half the mutations go where the structure lives — a page header and the heads of the
// entries after it, or the file header — instead of anywhere in 8 KB of row text.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  std::minstd_rand random(seed);
  const size_t pages = size > db::format::kHeaderSize ? (size - db::format::kHeaderSize) / db::format::kPageSize : 0;
  if (pages == 0 || random() % 2) return LLVMFuzzerMutate(data, size, maxSize);
  const size_t page = random() % (pages + 1);  // one more: the file header
  size_t offset = page == pages ? 0 : db::format::pageOffset(uint32_t(page));
  if (page != pages && random() % 3 == 0) offset += random() % db::format::kPageSize;
  uint8_t window[64];
  const size_t length = std::min(sizeof window, size - offset);
  std::memcpy(window, data + offset, length);
  const size_t changed = LLVMFuzzerMutate(window, length, length);
  std::memcpy(data + offset, window, changed);
  return size;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  testsupport::MemoryFileSystem files;
  testsupport::ScopedFileSystem installed(files);
  size_t mark = input.find(fuzz::kJournalMark);
  std::string_view file = input.substr(0, mark);
  files.put(kPath, std::vector<uint8_t>(file.begin(), file.end()));
  if (mark != std::string_view::npos) {
    std::string_view journal = input.substr(mark + fuzz::kJournalMark.size());
    files.put(std::string(kPath) + "-journal", std::vector<uint8_t>(journal.begin(), journal.end()));
  }

  auto database = db::Database::Open(kPath);
  if (!database) return 0;
  fuzz::readEveryTable(*database);
  bool sound = database->Check().empty();
  changeEveryTable(*database);
  if (sound) fuzz::requireSound(*database, "after changing the rows of a sound file");
  database->Close();

  db::OpenError error;
  database = db::Database::Open(kPath, &error);
  if (!database && sound) {
    std::fprintf(stderr, "A sound file that was changed does not open again: %s\n", error.detail.c_str());
    std::abort();
  }
  if (!database) return 0;
  fuzz::readEveryTable(*database);
  if (sound) fuzz::requireSound(*database, "after reopening a sound file that was changed");
  database->Close();
  return 0;
}
