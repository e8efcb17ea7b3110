// File dialogs through the replaceable services, and the real Qt dialogs.
#include "ui/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <functional>

#include "ui/BusyCursor.h"
#include "ui/FolderItem.h"
#include "ui/Services.h"

namespace ui {

namespace {

QString filterFor(const FileType& type) {
  return QStringLiteral("%1 (%2);;All files (*)").arg(type.name, type.patterns.join(' '));
}

// The user's answer to a file dialog. The work on a chosen file follows at once: the wait
// cursor shows until the handler returns.
std::shared_ptr<FolderItem> answerOf(const std::function<QString()>& dialog) {
  QString path;
  {
    busy::UserTurn choosing;
    path = dialog();
  }
  if (path.isEmpty()) return nullptr;
  busy::workFollows();
  return FolderItem::forPath(path);
}

}  // namespace

std::shared_ptr<FolderItem> GetOpenFolderItem(const FileType& type) {
  return answerOf([&] { return services().openFileDialog(type); });
}

std::shared_ptr<FolderItem> GetSaveFolderItem(const FileType& type, const QString& suggestedName) {
  return answerOf([&] { return services().saveFileDialog(type, suggestedName); });
}

QString runOpenFileDialog(const FileType& type) {
  return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(),
                                      filterFor(type));
}

QString runSaveFileDialog(const FileType& type, const QString& suggestedName) {
  // The suggestion is a file name in the user's documents folder, never a path of its own.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString name = QString(suggestedName).replace(QLatin1Char('/'), QLatin1Char('-'));
  return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                      QDir(documents).filePath(name), filterFor(type));
}

}  // namespace ui
