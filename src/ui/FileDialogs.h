// The open-file and save-file dialogs. A file type names the files a dialog offers; the
// dialogs give the chosen file as a FolderItem, or nil when the user cancels.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace ui {

class FolderItem;

struct FileType {
  QString name;          // shown in the dialog's filter list
  QStringList patterns;  // for example "*.txt"; every file is offered besides
};

std::shared_ptr<FolderItem> GetOpenFolderItem(const FileType& type);
std::shared_ptr<FolderItem> GetSaveFolderItem(const FileType& type, const QString& suggestedName);

// The real dialogs behind the services (Services.h); the path chosen, empty on cancel.
QString runOpenFileDialog(const FileType& type);
QString runSaveFileDialog(const FileType& type, const QString& suggestedName);

}  // namespace ui
