// The disk of the power-loss mode (see DiskModel.h).
#include "tests/support/DiskModel.h"

#include <algorithm>
#include <cstring>

namespace testsupport {
namespace {

// The result has no slash at its end: "/fuzz/small.rdb" gives "/fuzz", and a path without a slash
// gives an empty folder.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Applies the part of a write that lies in [from, to). A size change has no parts and ignores the
// range.
void apply(std::vector<uint8_t>& bytes, const DiskModel::Inode::Change& change, uint64_t from, uint64_t to) {
  if (change.length) {
    bytes.resize(*change.length);
    return;
  }
  const uint64_t end = change.offset + change.bytes.size();
  // For a write of 100 bytes at 500 and the sector 512 to 1024, the range becomes 512 to 600 and
  // copying starts 12 bytes into the write.
  from = std::max(from, change.offset);
  to = std::min(to, end);
  if (from >= to) return;
  // A write past the end leaves zeros in the gap.
  if (bytes.size() < to) bytes.resize(to);
  std::memcpy(bytes.data() + from, change.bytes.data() + (from - change.offset), to - from);
}

// Part of a write, as `tear` says: each of its sectors whole or not at all, never every one of
// them (and one of those not written garbled), or the write cut at a byte.
void applyTorn(std::vector<uint8_t>& bytes, const DiskModel::Inode::Change& change, std::mt19937& random, Tear tear) {
  constexpr uint64_t kSector = DiskModel::kSector;
  const uint64_t end = change.offset + change.bytes.size();
  if (tear.kind == Tear::Kind::Front) return apply(bytes, change, change.offset, change.offset + tear.at);
  if (tear.kind == Tear::Kind::Back) return apply(bytes, change, change.offset + tear.at, end);
  const uint64_t first = change.offset / kSector, last = (end - 1) / kSector;
  std::vector<bool> kept(last - first + 1);
  for (size_t i = 0; i < kept.size(); ++i) kept[i] = random() % 2;
  if (std::all_of(kept.begin(), kept.end(), [](bool k) { return k; })) kept[random() % kept.size()] = false;
  for (size_t i = 0; i < kept.size(); ++i)
    if (kept[i]) apply(bytes, change, (first + i) * kSector, (first + i + 1) * kSector);
  if (tear.kind != Tear::Kind::Garbled) return;
  const uint64_t garbled = (first + size_t(std::find(kept.begin(), kept.end(), false) - kept.begin())) * kSector;
  if (bytes.size() < std::min(end, garbled + kSector)) bytes.resize(std::min(end, garbled + kSector));
  for (uint64_t at = garbled; at < std::min<uint64_t>(bytes.size(), garbled + kSector); ++at) bytes[at] = uint8_t(random());
}

}  // namespace

DiskModel::Handle DiskModel::existing(const std::string& path, const std::vector<uint8_t>& bytes) {
  Name& name = names_[path];
  // `bytes` count only when the name has no current file; otherwise they are ignored and the
  // tracked file is returned.
  if (!name.current) {
    name.current = std::make_shared<Inode>();
    name.current->durable = bytes;
    name.durable = name.current;
  }
  return name.current;
}

DiskModel::Handle DiskModel::created(const std::string& path) {
  Name& name = names_[path];
  // Replaces only the current file. The durable one stays, so the old file can come back after a
  // power loss.
  name.current = std::make_shared<Inode>();
  return name.current;
}

DiskModel::Handle DiskModel::temporary() { return std::make_shared<Inode>(); }

void DiskModel::removed(const std::string& path) {
  auto found = names_.find(path);
  // The entry stays, with its durable file, until the folder is flushed or the power fails.
  if (found != names_.end()) found->second.current = nullptr;
}

void DiskModel::renamed(const std::string& from, const std::string& to) {
  auto found = names_.find(from);
  Handle file = found == names_.end() ? nullptr : found->second.current;
  if (found != names_.end()) found->second.current = nullptr;
  names_[to].current = std::move(file);
}

void DiskModel::write(const Handle& file, uint64_t offset, const uint8_t* data, size_t size) {
  if (size == 0) return;
  // Sequence numbers start at 1, leaving 0 for size changes. The data is copied because the
  // caller's buffer need not outlive the call.
  file->pending.push_back({++writes_, offset, std::vector<uint8_t>(data, data + size), std::nullopt});
}

void DiskModel::resize(const Handle& file, uint64_t length) { file->pending.push_back({0, 0, {}, length}); }

void DiskModel::flush(const Handle& file) {
  // The order matters: a write after a shrink must not be cut off by it.
  for (const Inode::Change& change : file->pending) apply(file->durable, change, 0, UINT64_MAX);
  file->pending.clear();
}

void DiskModel::flushFolderOf(const std::string& path) {
  const std::string folder = folderOf(path);
  // Only names become durable here; the files' pending writes still need flush().
  for (auto& [named, name] : names_)
    if (folderOf(named) == folder) name.durable = name.current;
}

std::map<std::string, std::optional<std::vector<uint8_t>>> DiskModel::losePower(Unflushed mode, uint32_t seed, Tear tear) {
  std::mt19937 random(seed);
  uint64_t lastWrite = 0;
  tornSize_ = 0;
  for (const auto& [path, name] : names_)
    for (const Handle& file : {name.durable, name.current})
      if (file)
        for (const Inode::Change& change : file->pending) lastWrite = std::max(lastWrite, change.sequence);
  std::map<const Inode*, std::vector<uint8_t>> images;
  auto imageOf = [&](const Handle& file) -> const std::vector<uint8_t>& {
    auto found = images.find(file.get());
    if (found != images.end()) return found->second;
    std::vector<uint8_t>& bytes = images[file.get()] = file->durable;
    for (const Inode::Change& change : file->pending) {
      const bool last = change.sequence != 0 && change.sequence == lastWrite;
      if (mode == Unflushed::KeepAll) {
        apply(bytes, change, 0, UINT64_MAX);
      } else if (last) {
        tornSize_ = change.bytes.size();
        applyTorn(bytes, change, random, tear);
      } else if (mode == Unflushed::KeepRandom && random() % 2) {
        apply(bytes, change, 0, UINT64_MAX);
      }
    }
    return bytes;
  };
  std::map<std::string, std::optional<std::vector<uint8_t>>> disk;
  for (const auto& [path, name] : names_) {
    Handle named = name.durable;
    if (name.durable != name.current && (mode == Unflushed::KeepAll || (mode == Unflushed::KeepRandom && random() % 2)))
      named = name.current;
    disk[path] = named ? std::optional(imageOf(named)) : std::nullopt;
  }
  names_.clear();
  writes_ = 0;
  return disk;
}

}  // namespace testsupport
