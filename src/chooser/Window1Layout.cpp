// Geometry, captions, text sizes, colours and help texts of the chooser's controls.
#include "chooser/Window1Layout.h"

#include "shell/Maker.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/PushButton.h"
#include "ui/StaticText.h"

namespace chooser {

// Rectangles read left, top, width, height: the bottom row of buttons runs from 7 across to 237 +
// 70 = 307. Creation order is stacking order, so moving a statement changes which control covers
// which where rectangles overlap.
void buildWindow1Layout(ui::Window& window) {
  // A long file name may take the whole room between the shortened list and the buttons.
  new ui::StaticText(window, {"mesagetxt", {74, 120, 148, 95}}, "Label:",
                     {.looks = {.textSize = 15},
                      .colour = 16722214,
                      .multiLine = true,
                      .roomToGrow = {8, 104, 299, 122}});
  // Escape presses this button and not "Continue!", so the key backs out of a rename or delete.
  // Both buttons start at 230, just below the message's room to grow, which ends at 104 + 122 =
  // 226.
  new ui::PushButton(window, {"cancel", {66, 230, 80, 20}}, "Cancel!", {.pressedByEscape = true});
  // Confirms a rename as well as a delete, despite its name: the two share the panel.
  new ui::PushButton(window, {"reallydelete", {162, 230, 80, 20}}, "Continue!");
  // Outside the window, never seen: hidden, so that neither the keyboard nor a screen reader
  // meets it.
  new ui::ListBox(window, {"idlist1", {336, 361, 58, 112}},
                  {.looks = {.visible = false}, .hasHeading = true});
  new ui::PushButton(window, {"new1", {81, 316, 70, 20}}, "New!",
                     {.looks = {.help = "Click to create and name a new database!"}});
  new ui::PushButton(window, {"quit", {7, 316, 70, 20}}, "Quit!",
                     {.looks = {.help = "Click to quit the application!"}});
  new ui::StaticText(window, {"StaticText1", {65, 341, 187, 25}}, shell::makerNotice,
                     {.looks = {.textSize = 8},
                      .colour = 0,
                      .alignment = Qt::AlignHCenter,
                      .multiLine = true});
  new ui::PushButton(window, {"name1", {157, 316, 70, 20}}, "Rename!",
                     {.looks = {.help = "Click to begin to rename the selected file you will be "
                                        "given the chance to cancel!"}});
  // The limit caps a typed name at 10 characters; names already in the folder may be longer, so
  // code that shows them cannot count on it.
  new ui::EditField(
      window, {"nameinput", {81, 276, 146, 25}},
      {.looks = {.help = "Use this box to type in the name of a new file or to rename an "
                         "existing file! ",
                 .spokenName = "Database name"},
       .limitText = 10});
  new ui::PushButton(window, {"delete", {237, 316, 70, 20}}, "Delete!",
                     {.looks = {.help = "Click to begin to delete the selected record. You will "
                                        "be given the chance to cancel!"}});
  new ui::StaticText(window, {"instruct", {84, 10, 162, 33}},
                     "Doubleclick below to\ropen the database!",
                     {.looks = {.textSize = 15}, .colour = 0, .multiLine = true});
  // Created last, so it lies above the panel controls it overlaps: it reaches from 51 down to 266,
  // and "Cancel!" and "Continue!" stand at 230 to 250. The list has to give up that height while
  // the panel shows.
  new ui::ListBox(window, {"launchbox", {44, 51, 226, 215}},
                  {.looks = {.help = "This box will show the list of database files in the folder "
                                     "called \"Put data files here!\" Double click on the file to "
                                     "load it into the database. ",
                            .spokenName = "Databases"}});
}

}  // namespace chooser
