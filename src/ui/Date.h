// A date and time taken from the clock, with its parts and its texts in the user's locale.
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

  // The date in the locale's short form, for example "8/12/99".
  QString ShortDate() const;
  // The time with seconds in the locale's long form, without a time zone, e.g. "3:07:05 PM".
  QString LongTime() const;

 private:
  QDateTime moment_;
};

}  // namespace ui
