// Layout and handlers of the about window.
#include "shell/AboutWindow.h"

#include "shell/Maker.h"
#include "ui/EditField.h"
#include "ui/PushButton.h"
#include "ui/Services.h"
#include "ui/StaticText.h"

namespace shell {

// Lays out the window's controls, then binds the two buttons to their handlers. The address box
// starts out blank; Open fills it once the window is built. From then on the box itself is the
// source of the address: gou_Action reads its text rather than the constant, so what the user sees
// is what the browser gets.
about::about()
    : ui::Window("About Clipnest!", {432, 343}, ui::rgb(2177445), ui::Frame::MovableModal) {
  new ui::PushButton(*this, {"ok", {354, 43, 60, 20}}, "OK!",
                     {.looks = {.textSize = 12, .help = "Click this button to close this window!"},
                      .isDefault = true});
  new ui::StaticText(*this, {"StaticText1", {2, 82, 430, 38}}, makerNotice,
                     {.looks = {.textSize = 14},
                      .colour = 16775156,
                      // One line in a box that the address field's bottom overlaps:
                      // in the middle of it, the text keeps clear of the field.
                      .alignment = Qt::AlignCenter,
                      .multiLine = false});
  // Spans y 61 to 85 while the notice box starts at 82, so the two share three pixel rows. Being
  // created after the notice, this field lies on top there.
  new ui::EditField(
      *this, {"aboutfield2", {90, 61, 242, 24}},
      {.looks = {.textSize = 12,
                 .help = "This is the Web address for updated information about this software! "
                         "Click the \"GO\" button to take your browser there. You need to be "
                         "connected to the Internet!",
                 .spokenName = "Web address"},
       .multiLine = false,
       .border = true,
       .readOnly = true,
       .textColour = 0,
       .backColour = 16777215});
  new ui::PushButton(*this, {"gou", {27, 61, 35, 24}}, "Go!",
                     {.looks = {.textSize = 12,
                                .help = "Click this button to go to the Web address in the box to "
                                        "the right! You need to be connected to the Internet!"}});
  // The strings here are the names given in the placements above, so a renamed button needs both
  // changed.
  onAction("ok", [this] { ok_Action(); });
  onAction("gou", [this] { gou_Action(); });
}

void about::Open() { control<ui::EditField>("aboutfield2").SetText(makerWebSite); }

void about::ok_Action() { close(); }

void about::gou_Action() { ui::ShowURL(control<ui::EditField>("aboutfield2").Text()); }

}  // namespace shell
