// The confirmation panel shared by deleting and searching: "Delete Current Record!" asks,
// "Search Text!" prepares a search, "Continue!" deletes or searches as confirmMode says, and
// "Cancel!" goes back to the page.
#include <utility>

#include "recordmodel/Numbers.h"
#include "recordmodel/RecordModel.h"
#include "recordmodel/Search.h"
#include "records/launch2.h"
#include "shell/AppGlobals.h"
#include "shell/Tell.h"
#include "ui/Choices.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/Progress.h"
#include "ui/PushButton.h"
#include "ui/Services.h"

namespace records {

namespace {

constexpr int deleteMode = 0;
constexpr int searchMode = 1;

}  // namespace

void launch2::delrec_Action() {
  globals_.confirmMode = deleteMode;
  enterDeleteConfirmationState();
  setPanelCaption(QStringLiteral("Delete record # ") +
                  numberText(recordmodel::numericValue(field("idfield").Text())) +
                  QStringLiteral("?\rIt cannot be recovered!"));
  button("reallydelete").setFocus();
}

void launch2::searchtext_Action() {
  keywordsBeforeSearch_ = field("urlfield").Text();
  globals_.confirmMode = searchMode;
  enterSearchState();
  setPanelCaption(QStringLiteral("Select search type, enter words and click Continue!"));
  field("urlfield").setFocus();  // where the search words are typed
}

void launch2::reallydelete_Action() {
  if (globals_.confirmMode == searchMode)
    searchRecords();
  else
    deleteRecord();
}

void launch2::cancel_Action() {
  enterEditingState();
  giveKeywordsBack();
  field("page").setFocus();
}

// A later "Update Record!" would store the search words in place of the keywords.
void launch2::giveKeywordsBack() {
  if (keywordsBeforeSearch_) field("urlfield").SetText(*std::exchange(keywordsBeforeSearch_, {}));
}

// The window ends in the search state whether or not a record was removed.
void launch2::deleteRecord() {
  keywordsBeforeSearch_.reset();  // the record and its keywords are gone
  globals_.targetRecordNumber = recordmodel::truncated(recordmodel::numericValue(field("idfield").Text()));
  if (globals_.targetRecordNumber > 1)
    shell::tell(recordmodel::removeRecord(globals_, globals_.targetRecordNumber));
  else
    ui::Message(QStringLiteral("You may not delete record one!"));
  listRecordNumbers();
  showControl("page", false);
  field("page").SetText(QString());
  showControl("idlist", true);
  enableControl("delrec", false);
  field("urlfield").SetText(QString());
  for (const char* name : {"textradio", "urlradio", "radiogroup", "reallydelete", "cancel"})
    showControl(name, true);
  globals_.confirmMode = searchMode;
  setPanelCaption(QStringLiteral("Select search type, enter words and click Continue!"));
  field("urlfield").setFocus();
}

// Every record listed in idlist2 (the header row "id" included, as number 0) is examined;
// the search list gets one row per hit, in list order.
void launch2::searchRecords() {
  for (const char* name : {"radiogroup", "textradio", "urlradio"}) showControl(name, true);
  const recordmodel::SearchColumn column =
      control<ui::RadioButton>("textradio").Value() ? recordmodel::SearchColumn::Text : recordmodel::SearchColumn::Keys;
  listRecordNumbers();
  ui::ListBox& found = list("idlist");
  found.DeleteAllRows();
  const ui::ListBox& numbers = list("idlist2");
  std::vector<int32_t> listed;
  for (int row = 0; row < numbers.ListCount(); ++row)
    listed.push_back(recordmodel::truncated(recordmodel::numericValue(numbers.Cell(row, 0))));
  const recordmodel::Result<std::vector<recordmodel::SearchHit>> hits = [&] {
    const ui::Progress shown(QStringLiteral("Clipnest is searching %1!").arg(globals_.databaseName));
    return recordmodel::findRecords(recordmodel::database(globals_), listed, field("urlfield").Text(), column);
  }();
  shell::tell(hits.outcome);
  for (const recordmodel::SearchHit& hit : hits.value) {
    found.AddRow(recordmodel::decimalText(hit.listIndex));
    const int row = found.LastIndex();
    found.SetCell(row, 1, hit.date);
    found.SetCell(row, 2, hit.id);
    found.SetCell(row, 3, hit.textExtract);
    found.SetCell(row, 4, hit.keyExtract);
  }
  shell::tell(recordmodel::putCursorAway(globals_));
  setPanelCaption(QStringLiteral("Doubleclick in the box above to load the record!"));
  // The keys go on to the hits, the first chosen, or back to the words when none was found.
  if (found.ListCount() > 0) {
    found.SetListIndex(0);
    found.setFocus();
  } else {
    field("urlfield").setFocus();
  }
}

}  // namespace records
