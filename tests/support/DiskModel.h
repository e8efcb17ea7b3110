// What a disk holds after the power fails, for the power-loss mode of the failing file system:
// the model keeps, for every file the file system handed out, the bytes that a flush has made
// durable and the writes and size changes made since, and for every name the file it named
// when its folder was last flushed and the one it names now.
//
// When the power fails, each file keeps what was durable plus, as the mode says, none, all or a
// random part of what was not yet flushed, applied in the order it was made; the last write
// made is torn: it reaches the disk only in some of its 512-byte sectors (a sector is written
// whole or not at all, as disks do), or, as Tear says, a disk garbles the sector it was
// writing, or the write is cut at a byte. A name whose change was not made durable by a flush of its
// folder names either its old file or its new one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace testsupport {

enum class Unflushed {
  DropAll,    // nothing that was not flushed reaches the disk, but a part of the last write
  KeepAll,    // everything reaches it but a part of the last write
  KeepRandom  // a random part reaches it, and a part of the last write
};

// How the last write made before the power fails reaches the disk.
struct Tear {
  enum class Kind {
    Sectors,  // some of its sectors whole, the others not at all
    Garbled,  // as Sectors, and one sector it did not write whole holds garbage
    Front,    // only its first `at` bytes
    Back,     // all but its first `at` bytes
  } kind = Kind::Sectors;
  uint64_t at = 0;
};

class DiskModel {
 public:
  static constexpr uint64_t kSector = 512;

  struct Inode;
  using Handle = std::shared_ptr<Inode>;

  // The file `path` names now, made from `bytes` (its content, durable) when the model has not
  // met the name before.
  Handle existing(const std::string& path, const std::vector<uint8_t>& bytes);
  bool knows(const std::string& path) const { return names_.count(path) != 0; }
  // A new empty file under `path` (a file made, or one emptied); the name change is not durable.
  Handle created(const std::string& path);
  Handle temporary();  // a file with no name: gone after a power loss
  void removed(const std::string& path);
  // The file `from` names now takes the name `to`; neither name change is durable.
  void renamed(const std::string& from, const std::string& to);

  void write(const Handle& file, uint64_t offset, const uint8_t* data, size_t size);
  void resize(const Handle& file, uint64_t length);
  void flush(const Handle& file);
  // Name changes of every file in the folder holding `path` become durable.
  void flushFolderOf(const std::string& path);

  // The power fails now: every named file as the disk holds it afterwards (nullopt: the name is
  // gone). The model is empty afterwards.
  std::map<std::string, std::optional<std::vector<uint8_t>>> losePower(Unflushed mode, uint32_t seed, Tear tear = {});
  // The size of the write the last power loss tore (0: none).
  uint64_t tornSize() const { return tornSize_; }

 private:
  struct Name {
    Handle durable, current;  // nullptr: no file
  };
  std::map<std::string, Name> names_;
  uint64_t writes_ = 0;  // writes made so far, to find the last one
  uint64_t tornSize_ = 0;
};

struct DiskModel::Inode {
  struct Change {
    uint64_t sequence;  // of writes: which one is the last
    uint64_t offset;
    std::vector<uint8_t> bytes;
    std::optional<uint64_t> length;  // a size change instead of a write
  };
  std::vector<uint8_t> durable;
  std::vector<Change> pending;
};

}  // namespace testsupport
