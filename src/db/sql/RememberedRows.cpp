// The rows of the last small plain scan; see RememberedRows.h.
#include "db/sql/RememberedRows.h"

namespace db::sql {

namespace {

constexpr size_t kRowsPerPart = 256;

// A row kept, as a scan hands it over.
class KeptRow final : public ScannedRow {
 public:
  explicit KeptRow(int fields) : fields_(fields) {}
  void moveTo(const RememberedRows::Chunk& chunk, size_t row) {
    chunk_ = &chunk;
    first_ = row * size_t(fields_);
  }
  std::string_view Field(int index) const override {
    if (index < 1 || index > fields_) return {};
    const size_t at = first_ + size_t(index - 1);
    const size_t start = at == 0 ? 0 : chunk_->ends[at - 1];
    return std::string_view(chunk_->text).substr(start, chunk_->ends[at] - start);
  }

 private:
  int fields_;
  const RememberedRows::Chunk* chunk_ = nullptr;
  size_t first_ = 0;
};

}  // namespace

// A part of a scan being recorded: what is added goes to the caller's part and, while the
// recording has room, into this part's own texts.
class RecordingPart final : public ScanPart {
 public:
  RecordingPart(RememberedRows::Recording& recording, std::unique_ptr<ScanPart> inner)
      : recording_(recording), inner_(std::move(inner)) {}
  void Add(const ScannedRow& row) override {
    if (!recording_.abandoned_.load(std::memory_order_relaxed)) record(row);
    inner_->Add(row);
  }
  ScanPart& inner() { return *inner_; }
  RememberedRows::Chunk recorded;

 private:
  void record(const ScannedRow& row) {
    size_t size = 0;
    for (int i = 1; i <= recording_.fields_; ++i) size += row.Field(i).size() + sizeof(uint32_t);
    if (recording_.recorded_.fetch_add(size, std::memory_order_relaxed) + size > recording_.budget_) {
      recording_.abandoned_ = true;
      return;
    }
    for (int i = 1; i <= recording_.fields_; ++i) {
      recorded.text.append(row.Field(i));
      recorded.ends.push_back(uint32_t(recorded.text.size()));
    }
  }
  RememberedRows::Recording& recording_;
  std::unique_ptr<ScanPart> inner_;
};

std::unique_ptr<ScanPart> RememberedRows::Recording::wrap(std::unique_ptr<ScanPart> inner) {
  return std::make_unique<RecordingPart>(*this, std::move(inner));
}

ScanPart& RememberedRows::Recording::unwrap(ScanPart& part) {
  auto& recorded = static_cast<RecordingPart&>(part);
  if (!abandoned_ && !recorded.recorded.ends.empty()) {
    bytes_ += recorded.recorded.bytes();
    chunks_.push_back(std::move(recorded.recorded));
  }
  recorded.recorded = {};
  return recorded.inner();
}

void RememberedRows::Recording::finish(RememberedRows& into) {
  if (abandoned_) return;  // the rows kept before stay: a later scan of theirs may still use them
  into.kept_ = Kept{std::move(statement_), version_, version_, fields_, std::move(origin_), std::move(chunks_), bytes_};
}

void RememberedRows::Recording::finishAfter(RememberedRows& into) {
  Kept& kept = *into.kept_;  // replayBefore handed them over
  if (abandoned_ || kept.bytes + bytes_ > budget_) {
    into.kept_.reset();  // the rows kept no longer are those of a whole scan
    return;
  }
  for (Chunk& chunk : chunks_) kept.chunks.push_back(std::move(chunk));
  kept.bytes += bytes_;
  kept.version = kept.insertedVersion = version_;
  kept.origin.unseenRowIds = origin_.unseenRowIds;
}

bool RememberedRows::replay(const std::string& statement, uint64_t version, const NewPart& newPart,
                            const TakePart& take) const {
  if (!kept_ || version != kept_->version || statement != kept_->statement) return false;
  handOver(newPart, take);
  return true;
}

std::optional<uint32_t> RememberedRows::replayBefore(const std::string& statement, uint64_t version,
                                                     const NewPart& newPart, const TakePart& take) const {
  // Only a table in row ID order is taken further: rows added to a table with key columns may
  // go anywhere in its order (rows added to another table are in no scan of this one). A file
  // whose counter reads 0 (damaged) is read whole.
  if (!kept_ || version == kept_->version || version != kept_->insertedVersion || statement != kept_->statement ||
      !kept_->origin.inRowIdOrder || kept_->origin.unseenRowIds == 0)
    return std::nullopt;
  handOver(newPart, take);
  return kept_->origin.unseenRowIds;
}

void RememberedRows::noteInsertion(uint64_t before, uint64_t after) {
  if (kept_ && before == kept_->insertedVersion) kept_->insertedVersion = after;
}

void RememberedRows::handOver(const NewPart& newPart, const TakePart& take) const {
  KeptRow row(kept_->fields);
  std::unique_ptr<ScanPart> part = newPart();
  size_t inPart = 0;
  for (const Chunk& chunk : kept_->chunks) {
    for (size_t at = 0, rows = chunk.ends.size() / size_t(kept_->fields); at < rows; ++at) {
      if (inPart == kRowsPerPart) {
        take(*part);
        part = newPart();
        inPart = 0;
      }
      row.moveTo(chunk, at);
      part->Add(row);
      ++inPart;
    }
  }
  take(*part);  // at least one part, empty when no rows are kept
}

}  // namespace db::sql
