// The record window's frame: its handlers' wiring, placement, Open, the menus, and the
// control states the commands put it into (Close, which backs up, is in launch2Files.cpp).
#include "records/launch2.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <cmath>

#include "records/launch2Layout.h"
#include "shell/AppGlobals.h"
#include "shell/Application.h"
#include "ui/Choices.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/MenuBar.h"
#include "ui/PushButton.h"
#include "ui/StaticText.h"

namespace records {

namespace {

// Centred horizontally on the main screen, a third of the free height above the window.
void placeOnScreen(QWidget& window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect free = screen->availableGeometry();
  const QSize size = window.frameGeometry().size();
  // With 1511 by 982 free and a frame of 511 by 382, the window goes (1511 - 511) / 2 = 500 right
  // and (982 - 382) / 3 = 200 down from the corner of the free area. A larger frame would give a
  // negative offset; max makes it 0, so the top left corner stays on the screen.
  window.move(free.left() + std::max(0, (free.width() - size.width()) / 2),
              free.top() + std::max(0, (free.height() - size.height()) / 3));
}

}  // namespace

// Only builds and wires the controls; their contents come later, in Open. The application and its
// globals are kept by reference, so both must outlive the window.
launch2::launch2(shell::Application& app)
    : ui::Window("Clipnest!", {511, 382}, ui::rgb(2177445), ui::Frame::Document),
      app_(app),
      globals_(app.globals()) {
  buildLaunch2Layout(*this);
  onAction("savrec", [this] { savrec_Action(); });
  onAction("updaterecord", [this] { updaterecord_Action(); });
  onAction("appendrec", [this] { appendrec_Action(); });
  onAction("append", [this] { append_Action(); });
  onAction("delrec", [this] { delrec_Action(); });
  onAction("searchtext", [this] { searchtext_Action(); });
  onAction("reallydelete", [this] { reallydelete_Action(); });
  onAction("cancel", [this] { cancel_Action(); });
  onAction("export", [this] { export_Action(); });
  onAction("backup", [this] { backup_Action(); });
  onAction("launch", [this] { launch_Action(); });
  onAction("newdb", [this] { newdb_Action(); });
  onDoubleClick("idlist2", [this] { idlist2_DoubleClick(); });
  onChange("idlist2", [this] { idlist2_Change(); });
  onDoubleClick("idlist", [this] { idlist_DoubleClick(); });
  onMenu("FileQuit", [this] { FileQuit(); });
  onMenu("EditSelectAll", [this] { EditSelectAll(); });
  onMenu("AppleAboutClipnest", [this] { AppleAboutClipnest(); });
  // Clicking the heading of the record number list sorts its rows by their text, ascending
  // and descending in turn, once: the next listing puts them back in engine order.
  QHeaderView& heading = *list("idlist2").header();
  // A heading that is not clickable does not emit sectionClicked, which the sorting below depends
  // on.
  heading.setSectionsClickable(true);
  // Record numbers fit the narrow list: no scroll bar for its column being wider.
  list("idlist2").setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(&heading, &QHeaderView::sectionClicked, this, [this] {
    const Qt::SortOrder order = sortedAscending_ ? Qt::DescendingOrder : Qt::AscendingOrder;
    list("idlist2").SortRows(0, order);
    sortedAscending_ = order == Qt::AscendingOrder;
  });
}

void launch2::showEvent(QShowEvent* event) {
  // Qt sends a show event each time the window is shown again; the flag leaves a window the user
  // has moved where it is.
  if (!placed_) placeOnScreen(*this);
  placed_ = true;
  ui::Window::showEvent(event);
}

// Controls are found by the names buildLaunch2Layout gives them. The references are not const, so
// const methods such as enterEditingState can still change the controls.
ui::EditField& launch2::field(const char* name) const { return control<ui::EditField>(name); }
ui::ListBox& launch2::list(const char* name) const { return control<ui::ListBox>(name); }
ui::PushButton& launch2::button(const char* name) const { return control<ui::PushButton>(name); }
ui::StaticText& launch2::label(const char* name) const { return control<ui::StaticText>(name); }
void launch2::showControl(const char* name, bool visible) const {
  control<QWidget>(name).setVisible(visible);
}
void launch2::enableControl(const char* name, bool enabled) const {
  control<QWidget>(name).setEnabled(enabled);
}

QString launch2::numberText(double value) {
  // Whole values go through qint64, which prints all their digits: 12000000 gives "12000000". The
  // bound of 1e15 keeps the conversion within the range of qint64. Other values get up to 15
  // significant digits, so 0.1 + 0.2 gives "0.3" and 1e15 gives "1e+15"; infinity and NaN take
  // this second way too.
  if (value == std::trunc(value) && std::abs(value) < 1e15) return QString::number(qint64(value));
  return QString::number(value, 'g', 15);
}

// Both labels must get the same text, since explain2 is the shadow of explaintext.
void launch2::setPanelCaption(const QString& caption) const {
  label("explaintext").SetCaption(caption);
  label("explain2").SetCaption(caption);
}

void launch2::Open() {
  // "[*]" in a title is the toolkit's modified mark; doubled, it shows as written.
  setWindowTitle("Clipnest! " + QString(globals_.databaseName).replace("[*]", "[*][*]"));
  field("urlfield").SetText(globals_.keywordText);
  field("page").SetText(globals_.pageText);
  field("idfield").SetText(globals_.recordNumberText);
  showControl("idlist", false);
  enableControl("delrec", false);
  showControl("textradio", false);
  // Searching the text is the preset; enterSearchState shows the two buttons without changing
  // which one is chosen.
  control<ui::RadioButton>("textradio").SetValue(true);
  showControl("urlradio", false);
  showControl("radiogroup", false);
  showControl("reallydelete", false);
  showControl("cancel", false);
  showControl("explaintext", false);
  showControl("explain2", false);
  field("page").setFocus();
  button("appendrec").SetCaption("Append record # 0");
  ui::ListBox& numbers = list("idlist2");
  numbers.SetHeading(0, "REC#");
  ui::ListBox& found = list("idlist");
  // Five widths, for columns 0 to 4. Column 2 must stay the record number, because
  // idlist_DoubleClick reads the number to open from there.
  found.SetColumnWidths("1,85,35,150,85");
  found.SetHeading(1, "DATE");
  found.SetHeading(2, "REC#");
  found.SetHeading(3, "TEXT");
  found.SetHeading(4, "KEY");
  listRecordNumbers();
}

void launch2::EnableMenuItems(ui::MenuBar& menus) {
  menus.item("AppleAboutClipnest").setEnabled(true);
  for (const char* item : {"filequit", "editcopy", "editpaste", "editselectall"})
    menus.item(item).setEnabled(true);
}

void launch2::FileQuit() { app_.quit(); }

void launch2::EditSelectAll() {
  ui::EditField& page = field("page");
  page.SetSelection(0, int(page.Text().size()));
}

void launch2::AppleAboutClipnest() { app_.newAboutWindow(); }

// Opening a record from either list, "Cancel!" and "Load File!" end here. The orders the
// commands give differ only in controls that are already in the state they set.
void launch2::enterEditingState() const {
  // Undoes what the delete confirmation and search states do to visibility and enabling, so it can
  // follow either. A control that one of them newly hides or disables must be added here too. The
  // keywords that enterSearchState empties are not restored here; launch_Action calls
  // giveKeywordsBack for that first.
  showControl("page", true);
  showControl("idlist", false);
  for (const char* name : {"idlist2", "searchtext", "savrec", "updaterecord", "delrec"})
    enableControl(name, true);
  for (const char* name : {"textradio", "urlradio", "radiogroup"}) showControl(name, false);
  for (const char* name : {"append", "export", "launch"}) enableControl(name, true);
  for (const char* name : {"reallydelete", "cancel", "explaintext", "explain2"})
    showControl(name, false);
  enableControl("appendrec", true);
}

void launch2::enterDeleteConfirmationState() const {
  for (const char* name : {"radiogroup", "textradio", "urlradio"}) showControl(name, false);
  showControl("idlist", true);
  // With the number list off, no other record can be opened from it while the question is open.
  enableControl("idlist2", false);
  enableControl("delrec", false);
  // The page covers the same area as the search list and the panel, so it is hidden while they
  // show.
  showControl("page", false);
  showControl("reallydelete", true);
  showControl("cancel", true);
  enableControl("append", false);
  enableControl("export", false);
  enableControl("launch", true);
  enableControl("searchtext", true);
  enableControl("savrec", false);
  enableControl("updaterecord", false);
  showControl("explaintext", true);
  showControl("explain2", true);
  enableControl("appendrec", false);
}

void launch2::enterSearchState() const {
  enableControl("searchtext", false);
  showControl("reallydelete", true);
  showControl("cancel", true);
  showControl("page", false);
  // The field now takes the search words. Its keywords are not saved here: they must already be in
  // keywordsBeforeSearch_ if "Cancel!" is to give them back.
  field("urlfield").SetText("");
  for (const char* name : {"delrec", "savrec", "updaterecord", "append", "export"})
    enableControl(name, false);
  enableControl("launch", true);
  for (const char* name : {"idlist", "textradio", "urlradio", "radiogroup", "explaintext",
                           "explain2"})
    showControl(name, true);
  enableControl("appendrec", false);
}

void install(shell::Application& app) {
  // Registering builds no window: the lambda captures nothing and gets the application when it is
  // called. The new window is handed over as a plain pointer, of which nothing is kept here.
  app.setLaunch2Factory([](shell::Application& owner) { return new launch2(owner); });
}

}  // namespace records
