// The driver's account of what the database file must hold: the rows of every operation
// that returned, and the one operation announced and not yet returned, whose rows the file
// may or may not hold when the child is killed.
//
// Invariant: committed() is what the file held after the last kill, plus every operation
// the child has reported done since.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace crash {

using StoredRows = std::vector<std::pair<std::string, std::string>>;  // (id, row hash) in file order

class Ledger {
 public:
  // Starts from what a file holds.
  void reset(const StoredRows& rows);
  // Takes one line from the child; false (with the reason) for a line that tells a fault.
  bool take(std::string_view line, std::string* problem);
  bool operationInFlight() const { return pending_.has_value() || announcing_.has_value(); }

  // Compares what the file holds after a kill with what it must and may hold, and
  // returns the problems (empty when the file is as it should be). Then the file's state
  // becomes the committed one.
  std::vector<std::string> settle(const StoredRows& rows);

  int32_t highestNumber() const;
  uint64_t operationsDone() const { return operationsDone_; }

 private:
  struct Operation {
    std::string kind;                                     // save, update or delete
    std::vector<std::pair<std::string, std::string>> rows;  // (id, new hash or kGone)
  };
  void apply(const Operation& operation);

  std::map<std::string, std::string> committed_;
  std::optional<Operation> announcing_;  // its rows are still arriving
  std::optional<Operation> pending_;     // announced, not yet returned
  uint64_t operationsDone_ = 0;
};

}  // namespace crash
