// Status: the result of every fallible call inside the engine. Errors travel up as values
// to the Database, where they become its error code and message; nothing is thrown.
//
// A Status is never dropped unseen: the type is [[nodiscard]] (and the build makes an ignored
// one an error). The few places where nobody can act on an outcome hand it to ignoreStatus
// with the reason.
#pragma once

#include <string>
#include <utility>

namespace db {

// Error codes the engine reports besides the statement and table codes (200..208, 2000..2005).
namespace code {
constexpr int kOpen = 100;          // "Unable to create database" / "Unable to open database file"
constexpr int kDamaged = 101;       // the file's structure is broken (bad page, loop, entry past its page)
constexpr int kWrite = 102;         // a write, flush or extension of the file failed; the commit did not happen
constexpr int kRead = 103;          // a page could not be read in full
// The two outcomes of a commit that failed and could not put the file back: the file was
// closed, and its next opening puts it back as it was before the commit (kWriteClosed), or
// finds it either as it was before or with every change of the commit (kWriteUncertain).
constexpr int kWriteClosed = 104;
constexpr int kWriteUncertain = 105;
constexpr int kMustRollBack = 106;  // the transaction holds a change that could not be finished: it can only be rolled back
constexpr int kRowTooLarge = 2006;  // a row image (or its key as a separator) does not fit in one page
}  // namespace code

class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status ok() { return Status(); }
  static Status error(int code, std::string message) { return Status(code, std::move(message)); }

  bool isOk() const { return code_ == 0; }
  explicit operator bool() const { return isOk(); }
  int code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  Status(int code, std::string message) : code_(code), message_(std::move(message)) {}
  int code_ = 0;
  std::string message_;
};

// Drops a Status on purpose. `why` tells the reader why no caller needs this outcome; it is
// not used otherwise.
inline void ignoreStatus(const Status& /*status*/, const char* /*why*/) {}

// Propagates a failed Status to the caller.
#define DB_RETURN_IF_ERROR(expr)              \
  do {                                        \
    ::db::Status status_ = (expr);            \
    if (!status_.isOk()) return status_;      \
  } while (0)

}  // namespace db
