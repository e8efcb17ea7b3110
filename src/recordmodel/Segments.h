// How a page becomes rows of the record table: one record, or a chain of segments that point
// to each other. Pure functions of the page, the numbers, the keywords and the stamp.
//
// Invariants: every row produced fits in one page of the database file (rowBytes at most
// the engine's db::maxRowBytes()); no character of the page is lost or cut in half; carriage returns are
// counted when the page is cut and removed from what is stored. A page of single-byte text
// with keywords of ordinary length is cut every 7,500 characters.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace recordmodel {

class Stamp;

// Characters of page text one record holds at most.
inline constexpr int segmentCharacters = 7500;
// Characters the page field holds at most.
inline constexpr int pageCharacters = 55000;

// The four column values of a row, as the application gives them (stored as UTF-8).
struct RecordRow {
  QString id;
  QString text;      // TEXT: page text without carriage returns, stamp line, note
  QString keywords;  // URL
  QString date;      // DATE: the stamp text
};

// A row together with the share of the page it holds (carriage returns removed).
struct PageRecord {
  QString pageText;
  RecordRow row;
};

enum class StampWord { Saved, Updated };

// The encoded size of a row in the database file, as the engine measures it.
int rowBytes(const RecordRow& row);

// The page as one record numbered `number`, its text followed by the stamp line of `word`;
// nil when the page needs splitting: more than 7,500 characters, or too many bytes for one
// row.
std::optional<PageRecord> singleRecord(const QString& page, int32_t number,
                                       const QString& keywords, const Stamp& stamp,
                                       StampWord word);

// The chain of segments of a page, numbered from firstNumber, each with the "SAVED:" stamp
// line and its note. A segment takes at most 7,500 characters and at most what fits in a row;
// a segment that takes the rest of the page with fewer than 7,500 characters is the last one,
// and a full segment that ends exactly at the page's end is followed by an empty last segment.
// Empty when the keywords leave no room for the page in a row.
std::vector<PageRecord> splitPage(const QString& page, int32_t firstNumber,
                                  const QString& keywords, const Stamp& stamp);

// The note of a segment that is followed by segment `nextOrdinal` (counting from 1) on
// record `nextNumber`: "This record has been split segment 2 is on record # 13".
QString splitNote(int nextOrdinal, int32_t nextNumber);
// The note of the last segment: "This is the last record! The first segment is on record # 12".
QString lastSegmentNote(int32_t firstNumber);

}  // namespace recordmodel
