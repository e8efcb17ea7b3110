// The real platform services and the functions the handlers call to reach them.
#include "ui/Services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>

#include "ui/BusyCursor.h"
#include "ui/FileDialogs.h"
#include "ui/LineEnds.h"
#include "ui/Yield.h"

namespace ui {

namespace {

void showMessageBox(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Message"), toDisplayLineBreaks(text),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  // The text can be selected and copied, to pass a message on.
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.exec();
}

}  // namespace

Services defaultServices() {
  Services real;
  real.message = showMessageBox;
  real.openFileDialog = runOpenFileDialog;
  real.saveFileDialog = runSaveFileDialog;
  real.showURL = [](const QString& address) {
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
  static Services current = defaultServices();
  return current;
}

void Message(const QString& text) {
  busy::UserTurn answering;
  services().message(text);
}
void ShowURL(const QString& address) { services().showURL(address); }
void Yield() {
  busy::stillWorking();
  services().yield();
}
QString ProgramFolder() { return services().programFolder(); }
QString PreferencesFolder() { return services().preferencesFolder(); }

}  // namespace ui
