// The names a file written by name must not harm, for the tests of every writer: each kind is
// put at the name the writer is given, and afterwards the name, the open database and the file
// outside the folder a link leads to must be as they were.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

enum class Hostile {
  LinkOutside,     // a symbolic link to a file outside the folder
  Fifo,
  Device,          // a character device node made for the test (needs root)
  Folder,
  OpenDatabase,    // the open database's own name
  Journal,         // the journal beside the open database
  HardLink,        // a hard link to the open database
  ReadOnly,        // a regular file nobody may write
};

struct HostileCase {
  Hostile kind;
  const char* label;
};
const std::vector<HostileCase>& hostileCases();

// The files of one case: a folder with the open database `database` (its journal beside it
// once it has committed), and a file `outside` in another folder.
struct HostileScene {
  std::string folder, database, outside;
};

// Puts a target of that kind at `name` (in scene.folder; "target.out" there when empty) and
// returns the path to give the writer. With no name, OpenDatabase and Journal give the
// database's or journal's own path; a writer that picks its own name finds a second name of
// that file there (a hard link). Empty, with *skipped set, when the kind cannot be made here.
std::string makeHostile(Hostile kind, const HostileScene& scene, std::string* skipped, std::string name = {});

// What a name holds now, to compare before and after: its kind, identity and mode, and the
// bytes of a regular file or a link's target.
std::string snapshotOf(const std::string& path);
// Every name in a folder with its snapshot, sorted.
std::string folderSnapshot(const std::string& folder);

// Flips `path` between nothing and a link to `target` until stopped, so that a writer meets the
// link between its check and its act.
class LinkFlipper {
 public:
  LinkFlipper(std::string path, std::string target);
  ~LinkFlipper();
  LinkFlipper(const LinkFlipper&) = delete;
  LinkFlipper& operator=(const LinkFlipper&) = delete;

 private:
  struct State;
  State* state_;
};

}  // namespace testsupport
