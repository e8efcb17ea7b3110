// The work two cases share, once per side: finding the next record number as the program
// does when it opens a database, and the record window's text search (ours) or a LIKE scan
// returning the same columns (SQLite's), with what each gives back so the two can be compared.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "Data.h"
#include "recordmodel/Search.h"

namespace db {
class Database;
}

namespace bench {

class SqliteFile;

struct NextNumber {
  int32_t next = 0;   // the highest record number + 1
  int64_t rows = 0;   // ids read
  bool operator==(const NextNumber&) const = default;
};

// The program's finding of the next record number when it opens a database: the listing of
// "Select id from allpagestore where id >0", every id taken by the program's number rule.
NextNumber ourNextNumber(db::Database& database);
// SQLite's scan of id with the same condition and the same rule.
NextNumber sqliteNextNumber(SqliteFile& file);

// Gives SQLite's connection a page cache of the size of ours, so that neither side keeps more
// of the file than the other.
void matchOurCache(SqliteFile& file);

// The search of "Continue!": the program's record number listing (the header row "id" as
// number 0, then every id in engine order), then the record model's search.
std::vector<recordmodel::SearchHit> ourSearch(db::Database& database, const QString& words);
// SQLite: "TEXT like '%words%'", every column of each row found read, and the hit the record
// window shows for it made at once (the extracts cut as the window cuts them, and as list
// index the record number: the benchmark files list record n at row n).
std::vector<recordmodel::SearchHit> sqliteSearch(SqliteFile& file, const std::string& words);

// The hits the record window shows for rows holding the words, made as sqliteSearch makes them.
std::vector<recordmodel::SearchHit> hitsOf(const std::vector<Record>& rows, const QString& words);

// A short text that tells two results apart: the count and a digest of every hit's cells.
std::string digest(const std::vector<recordmodel::SearchHit>& hits);

}  // namespace bench
