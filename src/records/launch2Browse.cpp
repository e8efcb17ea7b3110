// Browsing: opening a record from the record number list or the search list, naming the
// record that "Append Record!" adds, and "Append Record!" itself.
#include "recordmodel/Numbers.h"
#include "recordmodel/TextFiles.h"
#include "records/launch2.h"
#include "shell/AppGlobals.h"
#include "shell/ListingView.h"
#include "shell/Tell.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/Progress.h"
#include "ui/PushButton.h"

namespace records {

void launch2::showRecord(const recordmodel::Result<recordmodel::RecordFields>& record) const {
  shell::tell(record.outcome);
  field("idfield").SetText(record.value.id);
  field("page").SetText(record.value.text);
  field("urlfield").SetText(record.value.keywords);
}

void launch2::openRecord(int32_t number) {
  recordmodel::Result<recordmodel::RecordFields> record = recordmodel::readRecord(globals_, number);
  record.value.text = recordmodel::withLineFeeds(record.value.text);
  globals_.pageText = record.value.text;
  showRecord(record);
  keywordsBeforeSearch_.reset();
  enterEditingState();
  field("page").setFocus();
}

recordmodel::Result<recordmodel::RecordListing> launch2::takeNumbersJustListed() {
  if (!globals_.numbersJustListed) return recordmodel::listRecordNumbers(globals_);
  recordmodel::Result<recordmodel::RecordListing> listed{std::move(*globals_.numbersJustListed), {}};
  globals_.numbersJustListed.reset();  // the next listing walks the table
  return listed;
}

void launch2::listRecordNumbers() {
  const recordmodel::Result<recordmodel::RecordListing> listing = [&] {
    const ui::Progress shown(QStringLiteral("Clipnest is listing the records of %1!").arg(globals_.databaseName));
    auto numbers = takeNumbersJustListed();
    shell::showListing(list("idlist2"), numbers.value);
    return numbers;
  }();
  sortedAscending_ = false;  // engine order again
  shell::tell(listing.outcome);
}

void launch2::idlist2_DoubleClick() {
  openRecord(recordmodel::truncated(recordmodel::numericValue(list("idlist2").Text())));
}

void launch2::idlist_DoubleClick() {
  const ui::ListBox& found = list("idlist");
  const int row = found.ListIndex();
  if (row < 0) return;  // a double-click beside the rows opens nothing
  openRecord(recordmodel::truncated(recordmodel::numericValue(found.Cell(row, 2))));
}

void launch2::idlist2_Change() {
  const double value = recordmodel::numericValue(list("idlist2").Text());
  button("appendrec")
      .SetCaption(QStringLiteral("Append record # ") +
                  (value >= 1 ? numberText(value) : QStringLiteral("0")));
}

void launch2::appendrec_Action() {
  const recordmodel::Result<recordmodel::RecordFields> record =
      recordmodel::readRecord(globals_, recordmodel::truncated(recordmodel::numericValue(list("idlist2").Text())));
  shell::tell(record.outcome);
  appendToPage(record.value.text);
  field("page").setFocus();
}

}  // namespace records
