// Writing a file by name without harm to whatever has the name: the one way the programs write
// an export, a backup, a repair's copy or a new database's name.
//
// The folder of the name is opened once and everything after happens relative to that handle,
// so a folder or name swapped for a link between a check and the act changes nothing. The
// final name is never followed: a symbolic link there is refused, and so is anything but a
// regular file (a folder, a FIFO, a device, a socket), a file that may not be written, and a
// file with the identity (device and inode, not the path) of a database this process holds
// open or of the journal beside one. The content goes to a new temporary name beside the
// final one (made with O_EXCL, never through a link), is flushed, and then takes the name;
// the folder is flushed before the write is reported done. A refused or failed write leaves
// whatever had the name byte for byte as it was, and no temporary file behind.
//
// A name the user picked in a file dialog that is a link is resolved once, by the caller, and
// the resolved name is written like any other.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace db {

enum class FileRefusal {
  None,          // written (or, for a removal, removed)
  Link,          // the name is a symbolic link
  NotAFile,      // a folder, FIFO, device or socket has the name
  OpenDatabase,  // the name leads to a database this process holds open, or to its journal
  ReadOnly,      // the file that has the name may not be written
  Exists,        // a new folder's name is taken
  Failed,        // the folder could not be opened, or a write, flush or rename failed
};

struct FileOutcome {
  FileRefusal refusal = FileRefusal::None;
  std::string message;  // names the file and says why; empty when done
  explicit operator bool() const { return refusal == FileRefusal::None; }
};

// Writes the content of a new file into `descriptor` (an empty regular file open for reading
// and writing); false, with errno set, when it could not.
using FileFiller = std::function<bool(int descriptor)>;

// What a write to `path` would meet there now: done (None) when the name is free (its folder
// missing too) or holds a regular file that may be replaced.
FileOutcome checkFileTarget(const std::string& path);

// Writes the file `path` whole, as the top of this file says.
FileOutcome writeFileByName(const std::string& path, const FileFiller& fill);

// As writeFileByName, for a name that must be free: whatever has it, or takes it while the
// file is written, is refused (FileRefusal::Exists, or the refusal of its kind) and stays.
FileOutcome writeNewFileByName(const std::string& path, const FileFiller& fill);

// Makes the folder `path`, whose name must be free: `fill` gets a descriptor of the new folder
// (under a temporary name until it is complete) and writes its files with writeFileIn.
FileOutcome makeFolderByName(const std::string& path, const std::function<bool(int folder)>& fill);

// A new file `name` (never one there already) in the folder open as `folder`, written whole
// and flushed. False, with errno set, when it could not be.
bool writeFileIn(int folder, const std::string& name, std::string_view bytes);

// Writes every byte to `descriptor` at its position; false, with errno set, when it could not.
bool writeAll(int descriptor, std::string_view bytes);

// Removes the file `path`, under the rules of a write: a link, a folder or special file, or an
// open database or journal is refused. A name that is free is no error. With `heldOnPurpose`
// the file may be one the caller holds open itself, to remove it (a checked backup copy kept
// open so that nobody opens it meanwhile); a journal's name is refused all the same.
FileOutcome removeFileByName(const std::string& path, bool heldOnPurpose = false);

// Removes from the folder the part-made files that a write cut short by a kill or a power loss
// left behind (".NAME.partial-xxxxxxxx", the names a write by name and a new database are made
// under). Only regular files of exactly that name are removed, never a link, a folder or a
// special file, and only those no writer holds: every writer keeps its part-made file locked
// (flock) while it works, and the sweep removes only what it can lock at once, so a write under
// way in another program is never touched. The number of files removed.
int sweepPartialFiles(const std::string& folder);

// For tests of the failure paths: every file written by name from now on is flushed by
// `flush` (a stand-in for fdatasync: 0, or -1 with errno set); nullptr puts fdatasync back.
void replaceFileFlushForTests(int (*flush)(int descriptor));

}  // namespace db
