// The suite's date: a day number, 0 being the empty date. Day 1 is 1 January 1801 and the days
// run on without gaps through the Gregorian calendar, so the difference of two serials is the
// number of days between them.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavo {

class Date {
 public:
  // The empty date.
  Date() = default;

  // The date of day, month and year, or nothing when they name no day of the calendar
  // (month 13, 30 February, year 0 ...). Years 1801 to 9999.
  static std::optional<Date> fromDayMonthYear(int day, int month, int year);
  // Today's date on the local clock.
  static Date today();
  // "YYYY-MM-DD"; nothing when the text is not such a date.
  static std::optional<Date> fromIso(std::string_view text);
  // A date typed as day, month and year separated by ".", "/" or "-" ("15.03.2026", "1/2/2026"):
  // day and month of one or two digits, the year of four, blanks around the whole allowed; a
  // blank text is the empty date; nothing when the text names no day.
  static std::optional<Date> parseDayMonthYear(std::string_view text);
  static Date fromSerial(std::int32_t serial) { return Date(serial); }

  bool empty() const { return serial_ == 0; }
  std::int32_t serial() const { return serial_; }
  int day() const;
  int month() const;
  int year() const;

  // "YYYY-MM-DD"; "" for the empty date.
  std::string iso() const;
  // "DD.MM.YYYY"; "" for the empty date.
  std::string dayMonthYear() const;

  // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 takes the defaulted 0 for a pointer.
  auto operator<=>(const Date&) const = default;

 private:
  explicit Date(std::int32_t serial) : serial_(serial) {}
  std::int32_t serial_ = 0;
};

bool isLeapYear(int year);
// The day (28 to 31) on which the month ends; 0 for a month outside 1 to 12.
int lastDayOfMonth(int year, int month);

}  // namespace tavo
