// The search of all records for words in their text or in their keywords, in one pass over the
// table.
//
// The results are those of looking every listed record up on its own: for the row at index i
// of the record number list, standing for number n, "Select * from allpagestore where id =" n
// is read after four MoveNext calls for the hit test, and again from the start for the cells
// (DATE at once, id after two further moves, TEXT after four, URL after six). A number held by
// k rows puts the cursor on row m mod (k + 1) after m moves, at the end when that is k (a
// plain result starts its scan again after its end). So only the first seven rows of each
// number can matter, and only the first five can be the one tested. The pass counts the rows
// of every number asked for and keeps short texts only for the numbers with a row among their
// first five where the words occur: what a search keeps grows with its hits, not with the
// records. (When such a number's words occur only in a later row, a second pass fetches the
// cells of its earlier rows.)
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "recordmodel/Outcome.h"

namespace db {
class Database;
}

namespace recordmodel {

enum class SearchColumn { Text, Keys };

struct SearchHit {
  int listIndex;          // the row of the record number list
  QString date;           // the first 15 characters of DATE
  QString id;
  QString textExtract;    // 30 characters of TEXT: from the words (text search) or its start
  QString keyExtract;     // 15 characters of URL: its start (text search) or from the words

  bool operator==(const SearchHit&) const = default;
};

// Searches every record that the numbers stand for (numbers[i] is the record number of list
// row i, in list order) for words, ignoring case; one hit per list row found, in list order.
// Empty words find nothing. The table is read by the engine's parallel scan; the calling thread
// runs the periodic task as the parts of the scan come in. When the table cannot be read
// completely (the scan is cut short by a read error), no hit is given, only the reason.
Result<std::vector<SearchHit>> findRecords(db::Database& database,
                                           const std::vector<int32_t>& numbers,
                                           const QString& words, SearchColumn column);

}  // namespace recordmodel
