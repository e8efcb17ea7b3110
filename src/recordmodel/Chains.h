// Reading back what saving wrote: the stamp line that ends a stored text, the segment note of a
// segment, and the chains of segments joined into the pages they were cut from.
//
// A chain counts as whole only when every link holds: the first segment's note names segment 2
// on another record, each further segment's note names the next ordinal, the last one points
// back to the first, all carry the same keywords and stamp, and each text ends in its "SAVED:"
// stamp line and note exactly as the splitting writes them. Whatever else carries a segment
// note is a segment of a broken chain (one was deleted, or updated and so lost its note): each
// such segment is a page of its own, marked with its note, and never dropped.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "recordmodel/Segments.h"

namespace recordmodel {

// One page as the user saved it, made of one record or of the segments of a chain.
struct StoredPage {
  QString text;      // without the stamp lines and notes that saving added
  QString keywords;  // URL
  QString date;      // DATE: the stamp text
  std::vector<QString> ids;  // its records' ids: one, or the segments of its chain in order
  QString brokenNote;        // for a segment of a broken chain, its note; empty otherwise

  bool isChain() const { return ids.size() > 1; }
  bool isBroken() const { return !brokenNote.isEmpty(); }
};

// The pages of the rows (in any order): chains joined, every row in exactly one page, the pages
// in the order of their first record's number (rows without a number last, as they came).
std::vector<StoredPage> pagesOf(const std::vector<RecordRow>& rows);

}  // namespace recordmodel
