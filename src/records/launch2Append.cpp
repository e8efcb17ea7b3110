// Adding text to the end of the page, within the page's limit, as "Append File!" (here) and
// "Append Record!" (launch2Browse.cpp) do with a text file and a stored record's text.
// Nothing is stored.
#include "recordmodel/Numbers.h"
#include "recordmodel/TextFiles.h"
#include "records/launch2.h"
#include "shell/AppGlobals.h"
#include "ui/EditField.h"
#include "ui/Services.h"

namespace records {

// The limit is tested on the text before its conversion, which keeps its length.
void launch2::appendToPage(const QString& addition) {
  ui::EditField& page = field("page");
  const QString before = page.Text();
  if (recordmodel::characterCount(before) + recordmodel::characterCount(addition) <= recordmodel::pageCharacters) {
    globals_.pageText = recordmodel::withLineFeeds(addition);
    page.SetText(before + globals_.pageText);
  } else {
    ui::Message(QStringLiteral("The additional text will make the current record too large! "
                               "Please save the current record and then you may proceed!"));
  }
}

void launch2::append_Action() {
  if (const auto text = chooseTextFile()) appendToPage(*text);
  field("page").setFocus();
}

}  // namespace records
