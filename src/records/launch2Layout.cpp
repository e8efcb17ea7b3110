// Geometry, captions, text sizes, colours and help texts of the record window's controls.
#include "records/launch2Layout.h"

#include "recordmodel/Segments.h"
#include "ui/Choices.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/PushButton.h"
#include "ui/StaticText.h"

namespace records {

namespace {

// Colours are packed as red * 65536 + green * 256 + blue: 255 * 65536 + 41 * 256 + 38 = 16722214.
constexpr int red = 16722214;        // RGB 255, 41, 38
constexpr int lightText = 16775156;  // RGB 255, 247, 244, as the about window's notice

// The pointer is not kept: launch2 finds its controls by name, so a name changed here must change
// in its handlers and states too.
void addButton(ui::Window& window, const char* name, QRect at, const char* caption,
               int textSize, const char* help) {
  new ui::PushButton(window, {name, at}, caption, {.looks = {.textSize = textSize, .help = help}});
}

}  // namespace

void buildLaunch2Layout(ui::Window& window) {
  // The panel's two labels lie one pixel apart: the red text shows a black shadow.
  new ui::StaticText(window, {"explain2", {190, 201, 198, 38}}, "test",
                     {.looks = {.textSize = 15}, .colour = 0, .multiLine = true});
  new ui::StaticText(window, {"explaintext", {191, 202, 198, 38}}, "test",
                     {.looks = {.textSize = 15}, .colour = red, .multiLine = true});
  // The search type's captions, for which the layout names no colour, in the light colour of
  // the program's other texts on the dark blue: black would hardly be read there.
  new ui::GroupBox(window, {"radiogroup", {25, 206, 159, 58}}, "Select search type!",
                   {.textColour = lightText});
  new ui::RadioButton(window, {"urlradio", {43, 236, 126, 25}}, "Search Keys!",
                      {.textColour = lightText});
  new ui::RadioButton(window, {"textradio", {43, 222, 124, 21}}, "Search Text!",
                      {.textColour = lightText});
  addButton(window, "savrec", {185, 311, 150, 25}, "Save Record!", 12,
            "Click this button to save the current record. It will be given a new record number. "
            "The date and time of the save will be added to the record. Records over 7,500 "
            "characters in length will be split!");
  addButton(window, "export", {385, 4, 110, 25}, "Export Record!", 12,
            "Click this button to save the text in the main edit window below as a text file. "
            "Most word processors will allow you to view this file if you import it. The name of "
            "the file will be the words in the keyword field below the main edit window.");
  addButton(window, "delrec", {346, 341, 150, 25}, "Delete Current Record!", 11,
            "Click this button to begin the process of deleting the current record. You will be "
            "given the chance to cancel.");
  new ui::EditField(window, {"idfield", {434, 36, 60, 25}},
                    {.looks = {.help = "This box displays the current record number!",
                               .spokenName = "Record number"},
                     .readOnly = true});
  addButton(window, "searchtext", {26, 311, 150, 25}, "Search Text!", 12,
            "Click this button to begin the search process. You will have your choice of full "
            "text or keyword searches!");
  addButton(window, "updaterecord", {185, 341, 150, 25}, "Update Record!", 12,
            "Click this button to save changes to the current record. The record will remain on "
            "the same number unless its length exceeds 7,500 characters. In that case the record "
            "will be split and assigned new numbers!");
  new ui::ListBox(
      window, {"idlist2", {434, 68, 58, 227}},
      {.looks = {.help = "This box lists all record numbers. Any record may be opened by double "
                         "clicking on it. Clicking the header will re-sort the list! Selecting a "
                         "record will change the number on the \"Append\" button. That will "
                         "select the record number to \"Append\"!",
                 .spokenName = "Records"},
       .hasHeading = true});
  addButton(window, "launch", {147, 4, 110, 25}, "Load File!", 12,
            "Click this button to load a text file into the edit window below. Most word "
            "processors will create a text file if you choose that option when you save the "
            "file! The name of the saved file will appear in the keyword field below the main "
            "edit window!");
  addButton(window, "backup", {26, 340, 150, 25}, "Backup Database!", 12,
            "Click this button to create a copy of the current database. The name assigned will "
            "represent the first two characters of the database name, plus the last two digits "
            "of the current year, plus the hour (in military time) the minute and the second.");
  addButton(window, "append", {267, 4, 110, 25}, "Append File!", 12,
            "Click this button to add a text file onto an existing record displayed in the edit "
            "window below. The keyword field below the main edit window remains unchanged!");
  addButton(window, "newdb", {25, 4, 110, 25}, "New DB", 12,
            "Click this button to close the current database! You will be taken to the window "
            "that will allow you to open another database!");
  new ui::EditField(
      window, {"urlfield", {26, 270, 370, 25}},
      {.looks = {.help = "This is where you put keywords you wish to save with a record. The "
                         "choice of these words can help you when you search for the record! "
                         "This is also where you will enter search words!",
                 .spokenName = "Keywords"}});
  addButton(window, "reallydelete", {298, 243, 90, 22}, "Continue!", 12, "");
  new ui::PushButton(window, {"cancel", {190, 243, 90, 22}}, "Cancel!", {.pressedByEscape = true});
  new ui::ListBox(window, {"idlist", {26, 36, 370, 162}},
                  {.looks = {.textSize = 10, .visible = false, .spokenName = "Search results"},
                   .columnCount = 5,
                   .hasHeading = true,
                   .columnWidths = "10"});
  addButton(window, "appendrec", {346, 311, 150, 25}, "Append Record!", 11,
            "Click this button to add the record number listed to the text in the main edit "
            "window!");
  new ui::EditField(
      window, {"page", {26, 36, 370, 228}},
      {.looks = {.help = "This is the main edit window. Records and files will open in this "
                         "window and may then be edited, updated, or resaved!",
                 .spokenName = "Page"},
       .multiLine = true,
       .limitText = recordmodel::pageCharacters});
}

}  // namespace records
