// A date and time taken from the clock, with its parts.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

namespace ui {

class Date {
 public:
  // The clock's "now" (the replaceable clock of Services.h).
  static std::shared_ptr<Date> Now();
  explicit Date(QDateTime moment) : moment_(std::move(moment)) {}

  int Year() const { return moment_.date().year(); }
  int Month() const { return moment_.date().month(); }
  int Day() const { return moment_.date().day(); }
  int Hour() const { return moment_.time().hour(); }
  int Minute() const { return moment_.time().minute(); }
  int Second() const { return moment_.time().second(); }

  // The moment itself (its texts in the user's locale are the record stamp's, recordmodel::Stamp).
  const QDateTime& moment() const { return moment_; }

 private:
  QDateTime moment_;
};

}  // namespace ui
