// "Save Record!" and "Update Record!": the page stored as a new record (or chain of segments)
// or written back under its number. A page that cannot be stored stays on screen with its
// keywords and number, and the user is told why.
#include "recordmodel/Numbers.h"
#include "recordmodel/RecordModel.h"
#include "records/launch2.h"
#include "shell/AppGlobals.h"
#include "shell/Tell.h"
#include "shell/TimeStamp.h"
#include "ui/EditField.h"
#include "ui/Services.h"

namespace records {

bool launch2::storePlanned(const recordmodel::Result<recordmodel::PagePlan>& plan) {
  if (!shell::tell(plan.outcome)) return false;
  if (plan.value.chain)
    ui::Message(QStringLiteral("This page is too large it will now be split into several records!"));
  return shell::tell(recordmodel::storePage(globals_, plan.value));
}

void launch2::savrec_Action() {
  globals_.pageText = field("page").Text();
  bool stored = true;
  if (globals_.pageText.isEmpty()) {
    ui::Message(QStringLiteral("You may not save an empty record!"));
  } else {
    const recordmodel::Stamp stamp = shell::takeStamp(globals_);
    globals_.keywordText = field("urlfield").Text();
    stored = storePlanned(recordmodel::planSave(globals_, field("page").Text(), globals_.keywordText, stamp));
  }
  // The record just written (the last segment of a chain), or after a refused empty page
  // the record numbered one below the next number.
  if (stored) showRecord(recordmodel::readRecord(globals_, globals_.nextRecordNumber - 1));
  enableControl("delrec", true);
  listRecordNumbers();
  field("page").setFocus();
}

void launch2::updaterecord_Action() {
  globals_.pageText = field("page").Text();
  const recordmodel::Stamp stamp = shell::takeStamp(globals_);
  globals_.keywordText = field("urlfield").Text();
  globals_.targetRecordNumber = recordmodel::truncated(recordmodel::numericValue(field("idfield").Text()));
  if (globals_.targetRecordNumber == globals_.nextRecordNumber) {
    ui::Message(QStringLiteral("You must save this record before you can update it!"));
    globals_.targetRecordNumber = 0;
  }
  if (globals_.targetRecordNumber > 1) {
    // A page that needs splitting becomes a chain under new numbers; the record stays.
    const int32_t numberBefore = globals_.nextRecordNumber;
    if (storePlanned(recordmodel::planUpdate(globals_, globals_.targetRecordNumber, field("page").Text(),
                                globals_.keywordText, stamp))) {
      const bool chained = globals_.nextRecordNumber != numberBefore;
      showRecord(recordmodel::readRecord(globals_, chained ? globals_.nextRecordNumber - 1
                                              : globals_.targetRecordNumber));
    }
  }
  if (globals_.targetRecordNumber == 1) ui::Message(QStringLiteral("You may not update record one!"));
  listRecordNumbers();
  field("page").setFocus();
}

}  // namespace records
