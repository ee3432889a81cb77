/*
 * Converts calendar dates to day serials and back by way of a count of days since 1970-01-01.
 * Dates made from parts or text pass the range checks of fromDayMonthYear, then lose kDayZero to
 * become a serial; the part getters and text writers go through civilOf, which adds it back. The
 * two parsers only split text into numbers and leave it to fromDayMonthYear to judge whether the
 * day exists. Serial 0 is kept away from the calendar arithmetic, where it would come out as 31
 * December 1800.
 */
#include "platform/date.h"

#include <cstdio>

namespace tavo {
namespace {

constexpr int kFirstYear = 1801;
constexpr int kLastYear = 9999;

// Days since 1970-01-01 of a Gregorian date, and back (H. Hinnant's civil-day algorithms).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years run from March here, so January and February count with the year before and a leap day
  // falls at the very end.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // With months numbered from March, (153 * n + 2) / 5 is the number of days before month n:
  // January is n = 10, and 1532 / 5 = 306.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years hold 146097 days, and 719468 days lie between 1 March of year 0 and 1970-01-01. For
  // 1 January 1801 this is 4 * 146097 + 73354 - 719468 = -61726.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  int year, month, day;
};

Civil civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last term serves the final day of an era:
  // doe = 146096 gives 145999 / 365 = 399, where 146000 would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

// Comes to -61727, one day before the first valid date, so that 1 January 1801 gets serial 1.
const std::int64_t kDayZero = daysFromCivil(kFirstYear, 1, 1) - 1;

Civil civilOf(std::int32_t serial) {
  if (serial == 0) return {0, 0, 0};
  return civilFromDays(kDayZero + serial);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads `minDigits` to `maxDigits` digits at `pos`, moving `pos` past them.
std::optional<int> readNumber(std::string_view text, std::size_t& pos, std::size_t minDigits,
                              std::size_t maxDigits) {
  std::size_t start = pos;
  int value = 0;
  // Stops at maxDigits even if more digits follow; the caller notices them as a missing separator
  // or as text left over.
  while (pos < text.size() && isDigit(text[pos]) && pos - start < maxDigits) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  if (pos - start < minDigits) return std::nullopt;
  return value;
}

bool isSeparator(char c) {
  return c == '.' || c == '/' || c == '-';
}

}  // namespace

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int lastDayOfMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<Date> Date::fromDayMonthYear(int day, int month, int year) {
  // The ranges are checked before the casts to unsigned, where a negative would wrap. The highest
  // date, 31 December 9999, has serial 2994623, so the narrowing below loses nothing.
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
      day > lastDayOfMonth(year, month)) {
    return std::nullopt;
  }
  auto days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return Date(static_cast<std::int32_t>(days - kDayZero));
}

std::optional<Date> Date::fromIso(std::string_view text) {
  // The length is tested first, so the fixed positions read here and below exist.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  std::size_t pos = 0;
  auto year = readNumber(text, pos, 4, 4);
  pos = 5;
  auto month = readNumber(text, pos, 2, 2);
  pos = 8;
  auto day = readNumber(text, pos, 2, 2);
  if (!year || !month || !day) return std::nullopt;
  return fromDayMonthYear(*day, *month, *year);
}

std::optional<Date> Date::parseDayMonthYear(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return Date();
  std::size_t pos = 0;
  auto day = readNumber(text, pos, 1, 2);
  // The end of the text is tested before text[pos++] reads and steps over the separator. The two
  // separators need not match.
  if (!day || pos >= text.size() || !isSeparator(text[pos++])) return std::nullopt;
  auto month = readNumber(text, pos, 1, 2);
  if (!month || pos >= text.size() || !isSeparator(text[pos++])) return std::nullopt;
  auto year = readNumber(text, pos, 4, 4);
  // Refuses leftovers: "1.1.02026" reads 0202 as the year and stops before the 6.
  if (!year || pos != text.size()) return std::nullopt;
  return fromDayMonthYear(*day, *month, *year);
}

int Date::day() const {
  return civilOf(serial_).day;
}
int Date::month() const {
  return civilOf(serial_).month;
}
int Date::year() const {
  return civilOf(serial_).year;
}

std::string Date::iso() const {
  if (empty()) return {};
  Civil c = civilOf(serial_);
  // Put together by hand: the store writes every date of every record through here, and a
  // formatted print costs more than the rest of a date's trip to the database.
  std::string text = "0000-00-00";
  auto digits = [&](std::size_t at, std::size_t count, int value) {
    // Fills from the last digit backwards, keeping leading zeros; testing i before lowering it
    // lets the loop end at position 0 although i is unsigned.
    for (std::size_t i = at + count; i-- > at; value /= 10) {
      text[i] = static_cast<char>('0' + value % 10);
    }
  };
  digits(0, 4, c.year);
  digits(5, 2, c.month);
  digits(8, 2, c.day);
  return text;
}

std::string Date::dayMonthYear() const {
  if (empty()) return {};
  Civil c = civilOf(serial_);
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", c.day, c.month, c.year);
  return buffer;
}

}  // namespace tavo
