// The driver's ledger (see Ledger.h). A save may have stored a prefix of its segments (each
// is committed on its own); an update holds the old row or the new one, never both or
// neither; a delete holds the old row or nothing. Every other record is exactly as
// committed, and nothing else is in the file.
#include "Ledger.h"

#include <algorithm>
#include <set>

#include "Protocol.h"

namespace crash {

// The count of returned operations is left alone, so it runs on across all the files of a test
// run.
void Ledger::reset(const StoredRows& rows) {
  committed_.clear();
  for (const auto& [id, hash] : rows) committed_[id] = hash;
  announcing_.reset();
  pending_.reset();
}

// Lines drive a small state machine: a kind opens announcing_, rows fill it, "end" moves it to
// pending_, and "done" folds pending_ into committed_. A line that does not fit the current state,
// such as "done" with nothing pending, falls to the last branch together with "failed" and stops
// the trial.
bool Ledger::take(std::string_view line, std::string* problem) {
  if (line == "save" || line == "update" || line == "delete") {
    announcing_ = Operation{std::string(line), {}};
  } else if (line.rfind("row ", 0) == 0 && announcing_) {
    std::string_view rest = line.substr(4);
    size_t blank = rest.find(' ');
    announcing_->rows.emplace_back(std::string(rest.substr(0, blank)), std::string(rest.substr(blank + 1)));
  } else if (line == "end" && announcing_) {
    pending_ = std::move(announcing_);
    // A moved-from optional still counts as holding a value, so without this reset
    // operationInFlight() would stay true after "done".
    announcing_.reset();
  } else if (line == "done" && pending_) {
    apply(*pending_);
    pending_.reset();
    ++operationsDone_;
  } else if (line.rfind("ready ", 0) == 0) {
    // With records 1 to 7 committed the child must report 8; if record 7 was then deleted, the
    // next child must report 7.
    std::string expected = std::to_string(highestNumber() + 1);
    if (line.substr(6) != expected) {
      *problem = "the child found the next record number " + std::string(line.substr(6)) + ", not " + expected;
      return false;
    }
  } else {
    *problem = "the child reported: " + std::string(line);
    return false;
  }
  return true;
}

void Ledger::apply(const Operation& operation) {
  for (const auto& [id, hash] : operation.rows) {
    if (hash == kGone)
      committed_.erase(id);
    else
      committed_[id] = hash;
  }
}

std::vector<std::string> Ledger::settle(const StoredRows& rows) {
  std::vector<std::string> problems;
  std::map<std::string, std::string> found;
  for (const auto& [id, hash] : rows) {
    // emplace keeps the first row of a repeated id, so the checks below judge that one.
    if (!found.emplace(id, hash).second) problems.push_back("record " + id + " is stored twice");
  }
  std::set<std::string> inFlight;
  if (pending_) {
    // With segments 8, 9 and 10 announced and only 8 and 10 found, 9 ends the prefix and 10 is
    // reported.
    bool prefixEnded = false;  // a save's segments reach the file in order
    for (const auto& [id, hash] : pending_->rows) {
      inFlight.insert(id);
      auto there = found.find(id);
      auto before = committed_.find(id);
      bool asBefore = there != found.end() && before != committed_.end() && there->second == before->second;
      bool asAfter = hash == kGone ? there == found.end() : there != found.end() && there->second == hash;
      if (pending_->kind == "save") {
        if (asAfter && prefixEnded) problems.push_back("segment " + id + " is stored although an earlier one is not");
        if (there == found.end()) prefixEnded = true;
        else if (!asAfter) problems.push_back("segment " + id + " holds other text than was saved (half-written)");
      } else if (!asBefore && !asAfter) {
        problems.push_back("record " + id + " is neither as it was nor as the " + pending_->kind + " left it");
      }
    }
  }
  for (const auto& [id, hash] : committed_) {
    if (inFlight.count(id)) continue;
    auto there = found.find(id);
    if (there == found.end())
      problems.push_back("record " + id + ", whose commit had returned, is missing");
    else if (there->second != hash)
      problems.push_back("record " + id + " differs from what was committed");
  }
  for (const auto& [id, hash] : found) {
    if (!committed_.count(id) && !inFlight.count(id)) problems.push_back("record " + id + " was never saved");
  }
  // This must follow the loops above, which need both maps intact. Whatever part of the pending
  // operation reached the file now counts as committed for the next trial.
  committed_ = std::move(found);
  announcing_.reset();
  pending_.reset();
  return problems;
}

int32_t Ledger::highestNumber() const {
  int32_t highest = 0;
  // The keys sort as text, "10" before "9", so the last key need not be the highest number. An
  // empty ledger gives 0.
  for (const auto& [id, hash] : committed_) highest = std::max(highest, int32_t(std::stol(id)));
  return highest;
}

}  // namespace crash
