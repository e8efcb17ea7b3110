// Damaged row items and long values: every read of the row reports an error (never a row left
// out or read as empty), the structural check names the row, and the repair does not call the
// file sound.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "db/Repair.h"
#include "db/pagestore/Bytes.h"
#include "db/pagestore/DatabaseFile.h"
#include "db/pagestore/Format.h"
#include "db/tree/Check.h"
#include "support/DatabaseHelpers.h"

namespace db::testing {
namespace {

using namespace db::format;

constexpr int kRows = 300;

// Where `pattern` lies in `bytes` (it must, once).
size_t find(const std::string& bytes, const std::string& pattern) {
  const size_t at = bytes.find(pattern);
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(bytes.find(pattern, at + 1), std::string::npos);
  return at;
}

uint8_t* at(std::string& bytes, size_t offset) { return reinterpret_cast<uint8_t*>(bytes.data()) + offset; }

std::string word(uint32_t value) {
  std::string bytes(4, '\0');
  db::bytes::put32(at(bytes, 0), value);
  return bytes;
}

class DamagedRows : public DatabaseTest {
 protected:
  // Rows 1..kRows with a name each can be found by; row 1 has a long note of three chunks.
  void SetUp() override {
    DatabaseTest::SetUp();
    execute(*db_, {"CREATE TABLE t (id INTEGER, name VARCHAR, note LONG VARCHAR, PRIMARY KEY (id))"});
    for (int id = 1; id <= kRows; ++id) {
      char name[16];
      std::snprintf(name, sizeof name, "row-%04d", id);
      execute(*db_, {"INSERT INTO t (id, name, note) VALUES (" + std::to_string(id) + ", '" + name + "', '" +
                     (id == 1 ? std::string(9000, 'L') : "short") + "')"});
    }
    db_->Commit();
    db_->Close();
    db_.reset();
    sound_ = dbtest::readFile(path());
  }

  // The offset of the first byte of the value of the name of row `id`.
  size_t nameOf(int id) const {
    char name[16];
    std::snprintf(name, sizeof name, "row-%04d", id);
    return find(sound_, name);
  }
  // The offset of the index row's pairs, (chunk row ID, 4000), (…, 4000), (…, 1000), after its
  // raw item's column, type, length and the kind of the row.
  size_t pairs() const { return find(sound_, std::string("\x01\x0e", 2) + word(4 + 3 * 8) + word(kBlobIndex)) + 10; }

  // Every way of reading the damaged part fails with an error.
  void expectEveryReadFails(const char* name, const std::vector<std::string>& statements) {
    db_ = Database::Open(path());
    ASSERT_TRUE(db_) << name;
    for (const std::string& statement : statements) {
      auto cursor = db_->SQLSelect(statement);
      bool failed = !cursor;
      if (cursor) {
        readAll(*cursor);
        failed = cursor->Error();
        if (failed) {
          EXPECT_EQ(cursor->ErrorCode(), code::kDamaged) << name << ": " << statement << ": " << cursor->ErrorMessage();
        }
      } else {
        EXPECT_EQ(db_->ErrorCode(), code::kDamaged) << name << ": " << statement << ": " << db_->ErrorMessage();
      }
      EXPECT_TRUE(failed) << name << ": " << statement << " read without an error";
      db_->Commit();
    }
    db_->Close();
    db_.reset();
  }

  std::string sound_;
};

TEST_F(DamagedRows, EveryReadReportsTheCheckNamesTheRowAndTheRepairRefuses) {
  const std::vector<std::string> rowReads = {"SELECT id, name FROM t", "SELECT name FROM t WHERE id = 5",
                                             "SELECT id FROM t WHERE name = 'row-0005'"};
  const std::vector<std::string> noteReads = {"SELECT id, note FROM t", "SELECT note FROM t WHERE id = 1"};
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    const std::vector<std::string>& reads;
    const char* problem;  // what the check says
  };
  const std::vector<Case> cases = {
      {"an item of type 99", [&](std::string& f) { *at(f, nameOf(5) - 5) = 99; }, rowReads, "(row ID"},
      {"an item length of 2^31", [&](std::string& f) { db::bytes::put32(at(f, nameOf(5) - 4), 0x80000000); }, rowReads,
       "(row ID"},
      {"an item length past the row's end", [&](std::string& f) { db::bytes::put32(at(f, nameOf(5) - 4), 9 + 16); },
       rowReads, "(row ID"},
      {"a long value's index that leads back to itself",
       [&](std::string& f) {
         const size_t entry = pairs() - 4 - 4 - 2 - kLeafContent;  // kind, length, column and type before the pairs
         std::memcpy(f.data() + pairs() + 16, f.data() + entry + kEntryRowId, 4);
       },
       noteReads, "leads back to itself"},
      {"a long value's chunk length of 2^31",
       [&](std::string& f) { db::bytes::put32(at(f, sound_.find(word(kBlobChunk) + std::string(8, 'L')) - 4), 0x80000000); },
       noteReads, "(row ID"},
      {"a pair that claims more than its chunk holds", [&](std::string& f) { db::bytes::put32(at(f, pairs() + 4), 4001); },
       noteReads, "claims 4001 bytes"},
  };
  for (const Case& c : cases) {
    std::string damaged = sound_;
    c.damage(damaged);
    dbtest::writeFile(path(), damaged);
    expectEveryReadFails(c.name, c.reads);

    OpenError error;
    auto file = pagestore::DatabaseFile::open(path(), error);
    ASSERT_TRUE(file) << c.name << ": " << error.detail;
    std::vector<std::string> problems = tree::checkStructure(*file);
    file->abandon();
    std::string all;
    for (const std::string& problem : problems) all += problem + "\n";
    EXPECT_NE(all.find(c.problem), std::string::npos) << c.name << ": " << all;

    db::bytes::put32(at(damaged, kHeaderOpenFlag), 1);  // left in the middle of a change
    dbtest::writeFile(path(), damaged);
    RepairOutcome repair = RepairInterruptedTransaction(path());
    EXPECT_FALSE(repair.repaired) << c.name;
    EXPECT_FALSE(repair.problems.empty()) << c.name;
    EXPECT_TRUE(dbtest::readFile(path()) == damaged) << c.name;
  }
}

}  // namespace
}  // namespace db::testing
