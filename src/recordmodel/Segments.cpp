// Cutting a page into one record or a chain of segments that fit in a row.
#include "recordmodel/Segments.h"

#include "db/Database.h"

#include "recordmodel/Numbers.h"
#include "recordmodel/Stamp.h"

namespace recordmodel {

namespace {

size_t utf8Bytes(const QString& text) { return size_t(text.toUtf8().size()); }

// The bytes one character (at index `at`, ending before `next`) takes in the stored text.
int storedBytes(const QString& page, qsizetype at, qsizetype next) {
  const char16_t unit = page[at].unicode();
  if (unit == 13) return 0;  // carriage returns are not stored
  if (next - at == 2) return 4;
  if (unit < 0x80) return 1;
  if (unit < 0x800) return 2;
  if (QChar::isSurrogate(unit)) return int(QStringView(page).sliced(at, 1).toUtf8().size());
  return 3;
}

struct Cut {
  qsizetype end;
  int characters;
};

// Up to maxCharacters characters of page from the index `from`, as many as keep the stored
// bytes within budget.
Cut cutPage(const QString& page, qsizetype from, int maxCharacters, int budget) {
  Cut cut{from, 0};
  int bytes = 0;
  while (cut.characters < maxCharacters && cut.end < page.size()) {
    const qsizetype next = advanceCharacters(page, cut.end, 1);
    const int size = storedBytes(page, cut.end, next);
    if (bytes + size > budget) break;
    bytes += size;
    cut.end = next;
    ++cut.characters;
  }
  return cut;
}

// A row's text is its page share, then the tail (stamp line and, for segments, a line feed
// and the note).
PageRecord pageRecord(const QString& share, int32_t number, const QString& tail,
                      const QString& keywords, const Stamp& stamp) {
  const QString pageText = withoutCarriageReturns(share);
  return {pageText, {decimalText(number), pageText + tail, keywords, stamp.text()}};
}

// The bytes left for the page share of a row with that number and tail; negative when even
// an empty share does not fit.
int shareBudget(int32_t number, const QString& tail, const QString& keywords,
                const Stamp& stamp) {
  return int(db::maxRowBytes()) - rowBytes({decimalText(number), tail, keywords, stamp.text()});
}

}  // namespace

int rowBytes(const RecordRow& row) {
  return int(db::varcharRowBytes({utf8Bytes(row.id), utf8Bytes(row.text), utf8Bytes(row.keywords), utf8Bytes(row.date)}));
}

QString splitNote(int nextOrdinal, int32_t nextNumber) {
  return QStringLiteral("This record has been split segment ") + QString::number(nextOrdinal) +
         QStringLiteral(" is on record # ") + decimalText(nextNumber);
}

QString lastSegmentNote(int32_t firstNumber) {
  return QStringLiteral("This is the last record! The first segment is on record # ") +
         decimalText(firstNumber);
}

std::optional<PageRecord> singleRecord(const QString& page, int32_t number,
                                       const QString& keywords, const Stamp& stamp,
                                       StampWord word) {
  if (characterCount(page) > segmentCharacters) return std::nullopt;
  const QString line = word == StampWord::Saved ? stamp.savedLine() : stamp.updatedLine();
  PageRecord record = pageRecord(page, number, line, keywords, stamp);
  if (rowBytes(record.row) > int(db::maxRowBytes())) return std::nullopt;
  return record;
}

std::vector<PageRecord> splitPage(const QString& page, int32_t firstNumber,
                                  const QString& keywords, const Stamp& stamp) {
  std::vector<PageRecord> chain;
  const int total = characterCount(page);
  qsizetype at = 0;
  int taken = 0;
  for (int k = 0;; ++k) {
    const int32_t number = firstNumber + k;
    const int remaining = total - taken;
    const QString lastTail = stamp.savedLine() + QLatin1Char('\n') + lastSegmentNote(firstNumber);
    const int lastBudget = shareBudget(number, lastTail, keywords, stamp);
    if (remaining < segmentCharacters && lastBudget >= 0 &&
        cutPage(page, at, remaining, lastBudget).characters == remaining) {
      chain.push_back(pageRecord(page.sliced(at), number, lastTail, keywords, stamp));
      return chain;
    }
    // Not the last: leave at least one character for the last segment when fewer than a full
    // segment remain.
    const QString tail = stamp.savedLine() + QLatin1Char('\n') + splitNote(k + 2, number + 1);
    const int limit = remaining < segmentCharacters ? remaining - 1 : segmentCharacters;
    const Cut cut = cutPage(page, at, limit, shareBudget(number, tail, keywords, stamp));
    if (cut.characters == 0) return {};  // the keywords leave no room for the page
    chain.push_back(pageRecord(page.sliced(at, cut.end - at), number, tail, keywords, stamp));
    at = cut.end;
    taken += cut.characters;
  }
}

}  // namespace recordmodel
