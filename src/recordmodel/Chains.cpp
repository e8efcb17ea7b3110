// Joining chains of segments; see Chains.h.
#include "recordmodel/Chains.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "recordmodel/Numbers.h"
#include "recordmodel/Stamp.h"

namespace recordmodel {

namespace {

// What a stored text says of itself: the page share it holds and, for a segment, its note.
struct Reading {
  QString share;
  QString note;
  bool segment = false;
  bool last = false;
  int nextOrdinal = 0;     // split note: the ordinal of the following segment
  int32_t pointsTo = 0;    // split note: the following segment; last note: the first one
};

std::optional<int32_t> numberOf(const QString& id) {
  bool ok = false;
  const int value = id.toInt(&ok);
  // 0 is a record number too: the next record number of an empty record table.
  if (!ok || value < 0 || decimalText(value) != id) return std::nullopt;
  return value;
}

// The note if text ends in stampLine, a line feed and a segment note as the splitting writes it.
std::optional<Reading> segmentReading(const QString& text, const QString& stampLine) {
  const qsizetype lineFeed = text.lastIndexOf(QLatin1Char('\n'));
  if (lineFeed < 0) return std::nullopt;
  const QString note = text.mid(lineFeed + 1);
  if (!text.first(lineFeed).endsWith(stampLine)) return std::nullopt;
  static const QRegularExpression numbers(QStringLiteral("\\d+"));
  std::vector<int32_t> found;
  for (auto match = numbers.globalMatch(note); match.hasNext();) {
    const auto number = numberOf(match.next().captured());
    if (!number) return std::nullopt;
    found.push_back(*number);
  }
  Reading reading;
  reading.share = text.first(lineFeed - stampLine.size());
  reading.note = note;
  reading.segment = true;
  if (found.size() == 2 && note == splitNote(found[0], found[1])) {
    reading.nextOrdinal = found[0];
    reading.pointsTo = found[1];
  } else if (found.size() == 1 && note == lastSegmentNote(found[0])) {
    reading.last = true;
    reading.pointsTo = found[0];
  } else {
    return std::nullopt;
  }
  return reading;
}

Reading readingOf(const RecordRow& row) {
  const Stamp stamp = Stamp::ofText(row.date);
  if (auto segment = segmentReading(row.text, stamp.savedLine())) return *segment;
  Reading reading;
  reading.share = row.text;
  for (const QString& line : {stamp.savedLine(), stamp.updatedLine()}) {
    if (row.text.endsWith(line)) {
      reading.share.chop(line.size());
      break;
    }
  }
  return reading;
}

}  // namespace

std::vector<StoredPage> pagesOf(const std::vector<RecordRow>& rows) {
  std::vector<Reading> readings;
  std::map<int32_t, std::vector<size_t>> byNumber;
  for (size_t i = 0; i < rows.size(); ++i) {
    readings.push_back(readingOf(rows[i]));
    if (auto number = numberOf(rows[i].id)) byNumber[*number].push_back(i);
  }
  // The one row of a number, when exactly one has it.
  auto onlyRow = [&](int32_t number) -> std::optional<size_t> {
    auto it = byNumber.find(number);
    if (it == byNumber.end() || it->second.size() != 1) return std::nullopt;
    return it->second.front();
  };

  std::vector<std::vector<size_t>> chainOf(rows.size());  // filled at each chain's first row
  std::set<size_t> inChain;
  for (size_t first = 0; first < rows.size(); ++first) {
    const Reading& start = readings[first];
    const auto firstNumber = numberOf(rows[first].id);
    if (!start.segment || start.last || start.nextOrdinal != 2 || !firstNumber || !onlyRow(*firstNumber)) continue;
    std::vector<size_t> chain = {first};
    std::set<size_t> seen = {first};
    int ordinal = 2;
    for (size_t current = first;;) {
      const auto next = onlyRow(readings[current].pointsTo);
      if (!next || seen.count(*next) || inChain.count(*next)) break;
      const Reading& reading = readings[*next];
      if (!reading.segment || rows[*next].keywords != rows[first].keywords || rows[*next].date != rows[first].date) break;
      chain.push_back(*next);
      seen.insert(*next);
      if (reading.last) {
        if (reading.pointsTo == *firstNumber) chainOf[first] = chain;
        break;
      }
      if (reading.nextOrdinal != ++ordinal) break;
      current = *next;
    }
    if (!chainOf[first].empty()) inChain.insert(chain.begin(), chain.end());
  }

  std::vector<StoredPage> pages;
  std::vector<std::optional<int32_t>> firstNumbers;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (inChain.count(i) && chainOf[i].empty()) continue;  // a later segment of a whole chain
    StoredPage page;
    page.keywords = rows[i].keywords;
    page.date = rows[i].date;
    const std::vector<size_t> members = chainOf[i].empty() ? std::vector<size_t>{i} : chainOf[i];
    for (size_t member : members) {
      page.text += readings[member].share;
      page.ids.push_back(rows[member].id);
    }
    if (chainOf[i].empty() && readings[i].segment) page.brokenNote = readings[i].note;
    pages.push_back(std::move(page));
    firstNumbers.push_back(numberOf(rows[i].id));
  }
  std::vector<size_t> order(pages.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (!firstNumbers[a] || !firstNumbers[b]) return firstNumbers[a].has_value() && !firstNumbers[b].has_value();
    return *firstNumbers[a] < *firstNumbers[b];
  });
  std::vector<StoredPage> sorted;
  for (size_t i : order) sorted.push_back(std::move(pages[i]));
  return sorted;
}

}  // namespace recordmodel
