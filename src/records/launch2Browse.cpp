// Browsing: opening a record from the record number list or the search list, naming the
// record that "Append Record!" adds, and "Append Record!" itself.
#include "records/Numbers.h"
#include "records/launch2.h"
#include "shell/AppGlobals.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/PushButton.h"

namespace records {

void launch2::showRecord(const RecordFields& record) const {
  field("idfield").SetText(record.id);
  field("page").SetText(record.text);
  field("urlfield").SetText(record.keywords);
}

void launch2::openRecord(int32_t number) {
  RecordFields record = readRecord(globals_, number);
  record.text = withLineFeeds(record.text);
  globals_.pageText = record.text;
  showRecord(record);
  keywordsBeforeSearch_.reset();
  enterEditingState();
  field("page").setFocus();
}

void launch2::listRecordNumbers() {
  records::listRecordNumbers(globals_, list("idlist2"));
  sortedAscending_ = false;  // engine order again
}

void launch2::idlist2_DoubleClick() {
  openRecord(truncated(numericValue(list("idlist2").Text())));
}

void launch2::idlist_DoubleClick() {
  const ui::ListBox& found = list("idlist");
  const int row = found.ListIndex();
  if (row < 0) return;  // a double-click beside the rows opens nothing
  openRecord(truncated(numericValue(found.Cell(row, 2))));
}

void launch2::idlist2_Change() {
  const double value = numericValue(list("idlist2").Text());
  button("appendrec")
      .SetCaption(QStringLiteral("Append record # ") +
                  (value >= 1 ? numberText(value) : QStringLiteral("0")));
}

void launch2::appendrec_Action() {
  const RecordFields record =
      readRecord(globals_, truncated(numericValue(list("idlist2").Text())));
  appendToPage(record.text);
  field("page").setFocus();
}

}  // namespace records
