// Whether calls on a Database set an error. The error slots alone cannot tell (an error stays
// visible until an operation clears it, and a later Commit clears one); the count of errors
// set can: a watch taken before the calls compares it afterwards.
#pragma once

#include "db/Database.h"

namespace db {

class ErrorWatch {
 public:
  explicit ErrorWatch(const Database& database)
      : database_(database), before_(database.errorCount()) {}

  // True when an error was set on the database since the watch was taken.
  bool errorAdded() const { return database_.errorCount() != before_; }

 private:
  const Database& database_;
  unsigned long before_;
};

}  // namespace db
