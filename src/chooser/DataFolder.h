// What the chooser checks before it acts on the data folder or one of its entries, so that
// nothing outside the data folder is ever touched: a data folder that is a symbolic link
// (every command would act on a folder elsewhere), an entry that is a link (opening it
// would change a file elsewhere), and a folder in which nothing can be written.
#pragma once

#include <QString>

namespace ui {
class FolderItem;
}

namespace chooser {

inline constexpr char linkedDataFolderMessage[] =
    "The data folder (Put data files here!) is a symbolic link! Clipnest keeps its databases "
    "only in a real folder beside the program, so it lists and changes nothing there. Please "
    "replace the link with a folder.";
inline constexpr char linkedEntryReason[] =
    "It is a symbolic link, and Clipnest opens only files that lie in the data folder itself.";
inline constexpr char unwritableFolderReason[] =
    "The folder (Put data files here!) cannot be written to.";

bool isLink(const ui::FolderItem& item);
// Whether files can be made, renamed and removed in the folder.
bool canWriteIn(const ui::FolderItem& folder);

}  // namespace chooser
