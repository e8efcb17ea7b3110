// What a record operation tells its caller: done, or why not, in words the user can read. The
// record model never shows anything; the windows show the reason (and the command-line tool
// prints it).
//
// Invariant: an outcome that is not done always carries a reason.
#pragma once

#include <QString>
#include <utility>

namespace recordmodel {

class [[nodiscard]] Outcome {
 public:
  Outcome() = default;  // done
  static Outcome failure(QString reason) { return Outcome(std::move(reason)); }

  bool done() const { return reason_.isEmpty(); }
  explicit operator bool() const { return done(); }
  // The sentence for the user; empty when done.
  const QString& reason() const { return reason_; }

 private:
  explicit Outcome(QString reason) : reason_(std::move(reason)) {
    if (reason_.isEmpty()) reason_ = QStringLiteral("The operation failed.");
  }
  QString reason_;
};

// A value read together with the outcome of reading it. Each operation says what `value`
// holds when the outcome is not done (usually nothing: a read that failed part-way gives no
// part of what it read).
template <class T>
struct [[nodiscard]] Result {
  T value{};
  Outcome outcome;
};

}  // namespace recordmodel
