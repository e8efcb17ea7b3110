// The real platform services and the functions the handlers call to reach them.
#include "ui/Services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include "ui/BusyCursor.h"
#include "ui/FileDialogs.h"
#include "ui/LineEnds.h"
#include "ui/Progress.h"
#include "ui/Yield.h"

namespace ui {

namespace {

// The text as it is; it can be selected and copied, to pass a message on. The row of buttons
// is named for screen readers, which would otherwise meet a panel without a name.
void showText(QMessageBox& box) {
  box.setTextFormat(Qt::PlainText);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  if (auto* buttons = box.findChild<QDialogButtonBox*>()) buttons->setAccessibleName(QStringLiteral("Answers"));
}

void showMessageBox(const QString& text) {
  // The active window becomes the parent, so the box is modal over it; with no active window the
  // box has no parent.
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Message"), toDisplayLineBreaks(text),
                  QMessageBox::Ok, QApplication::activeWindow());
  showText(box);
  box.exec();
}

bool showQuestionBox(const QString& text, const QString& yes, const QString& no) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Message"), toDisplayLineBreaks(text),
                  QMessageBox::NoButton, QApplication::activeWindow());
  showText(box);
  QPushButton* yesButton = box.addButton(yes, QMessageBox::AcceptRole);
  QPushButton* noButton = box.addButton(no, QMessageBox::RejectRole);
  // Return pressed without thought thus chooses `no`, and so does Escape through the line below.
  box.setDefaultButton(noButton);
  box.setEscapeButton(noButton);
  box.exec();
  // With buttons added by hand, exec's result does not reliably tell which was chosen, so the
  // button itself is compared. Escape counts as a click on noButton and gives false.
  return box.clickedButton() == yesButton;
}

}  // namespace

Services defaultServices() {
  Services real;
  real.message = showMessageBox;
  real.question = showQuestionBox;
  real.openFileDialog = runOpenFileDialog;
  real.saveFileDialog = runSaveFileDialog;
  real.showURL = [](const QString& address) {
    // Tolerant parsing accepts an address with small mistakes, such as an unencoded space.
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
  };
  real.now = [] { return QDateTime::currentDateTime(); };
  real.yield = runPeriodicTasks;
  real.programFolder = [] { return QCoreApplication::applicationDirPath(); };
  real.preferencesFolder = [] {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  };
  return real;
}

Services& services() {
  // Built on the first call and shared from then on. As a reference is returned, a member assigned
  // by a test takes effect for every later call through the functions below.
  static Services current = defaultServices();
  return current;
}

void Message(const QString& text) {
  busy::UserTurn answering;
  services().message(text);
}
bool Question(const QString& text, const QString& yes, const QString& no) {
  busy::UserTurn answering;
  return services().question(text, yes, no);
}
void ShowURL(const QString& address) { services().showURL(address); }
void Yield() {
  busy::stillWorking();
  busy::keepPainted();
  Progress::yielded();
  services().yield();
}
QString ProgramFolder() { return services().programFolder(); }
QString PreferencesFolder() { return services().preferencesFolder(); }

}  // namespace ui
