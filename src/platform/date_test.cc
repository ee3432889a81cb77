/*
 * Pins the date arithmetic to known serials, calendar limits and text forms. Expected values are
 * written out by hand where possible, while the round trip checks the two conversions against each
 * other over the full range of years. Dates the tests take as given are dereferenced directly;
 * results in doubt are asserted first.
 */
#include "platform/date.h"

#include <gtest/gtest.h>

#include <ctime>

namespace tavo {
namespace {

TEST(DateTest, SerialsCountDaysFromTheFirstOf1801) {
  EXPECT_EQ(Date::fromDayMonthYear(1, 1, 1801)->serial(), 1);
  // 1801 is no leap year, so its last day is number 365.
  EXPECT_EQ(Date::fromDayMonthYear(31, 12, 1801)->serial(), 365);
  EXPECT_EQ(
      Date::fromDayMonthYear(1, 3, 2000)->serial() - Date::fromDayMonthYear(28, 2, 2000)->serial(),
      2);  // 29 February 2000 lies between
  Date d = *Date::fromDayMonthYear(5, 3, 1998);
  Date back = Date::fromSerial(d.serial());
  EXPECT_EQ(back.day(), 5);
  EXPECT_EQ(back.month(), 3);
  EXPECT_EQ(back.year(), 1998);
  EXPECT_LT(*Date::fromDayMonthYear(31, 12, 1999), *Date::fromDayMonthYear(1, 1, 2000));
}

TEST(DateTest, EveryDayRoundTripsThroughItsParts) {
  Date first = *Date::fromDayMonthYear(1, 1, 1801);
  Date last = *Date::fromDayMonthYear(31, 12, 9999);
  // A step of 97 days samples about 31,000 of the 2,994,623 serials, landing on shifting days and
  // months while keeping the test quick.
  for (std::int32_t s = first.serial(); s <= last.serial(); s += 97) {
    Date d = Date::fromSerial(s);
    auto again = Date::fromDayMonthYear(d.day(), d.month(), d.year());
    // Stops here on failure, since the next line dereferences the result.
    ASSERT_TRUE(again) << s;
    ASSERT_EQ(again->serial(), s);
  }
}

// Covers both sides of each limit: the century rule (1900 against 2000), month lengths, zero and
// too large parts, and the first and last year.
TEST(DateTest, RefusesDaysOutsideTheCalendar) {
  struct Case {
    int day, month, year;
    bool valid;
  } cases[] = {
      {29, 2, 2000, true},  {29, 2, 1900, false}, {29, 2, 2024, true},  {29, 2, 2023, false},
      {31, 4, 2026, false}, {30, 4, 2026, true},  {32, 1, 2026, false}, {0, 1, 2026, false},
      {1, 13, 2026, false}, {1, 0, 2026, false},  {1, 1, 0, false},     {31, 12, 1800, false},
      {1, 1, 1801, true},   {31, 12, 9999, true}, {1, 1, 10000, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Date::fromDayMonthYear(c.day, c.month, c.year).has_value(), c.valid)
        << c.day << "." << c.month << "." << c.year;
  }
}

TEST(DateTest, KnowsMonthEndsAndLeapYears) {
  EXPECT_TRUE(isLeapYear(2000));
  EXPECT_FALSE(isLeapYear(1900));
  EXPECT_TRUE(isLeapYear(2024));
  EXPECT_FALSE(isLeapYear(2026));
  EXPECT_EQ(lastDayOfMonth(2024, 2), 29);
  // 2100 divides by 100 but not by 400, so February keeps 28 days.
  EXPECT_EQ(lastDayOfMonth(2100, 2), 28);
  EXPECT_EQ(lastDayOfMonth(2026, 4), 30);
  EXPECT_EQ(lastDayOfMonth(2026, 12), 31);
  EXPECT_EQ(lastDayOfMonth(2026, 13), 0);
}

TEST(DateTest, WritesAndReadsIsoAndDayMonthYear) {
  Date d = *Date::fromDayMonthYear(5, 3, 1998);
  EXPECT_EQ(d.iso(), "1998-03-05");
  EXPECT_EQ(d.dayMonthYear(), "05.03.1998");
  EXPECT_EQ(Date::fromIso("1998-03-05"), d);
  EXPECT_EQ(Date().iso(), "");
  EXPECT_EQ(Date().dayMonthYear(), "");
  EXPECT_TRUE(Date().empty());
  EXPECT_EQ(Date().day(), 0);
  // Length or hyphens rule out four of these; "1998-02-30" has the right shape and fails only in
  // the calendar, and "abcd-ef-gh" fails for want of digits.
  for (const char* bad : {"", "1998-3-05", "1998-02-30", "19980305", "1998-03-05x", "abcd-ef-gh"}) {
    EXPECT_FALSE(Date::fromIso(bad)) << bad;
  }
}

// The refused texts fail at different steps: "001.1.2026" finds a digit where a separator is due
// after two digits, "1.1.26" has too short a year, and "31.02.2026" parses but names no day.
TEST(DateTest, ParsesTypedDates) {
  struct Case {
    const char* text;
    const char* iso;  // nullptr: no date; "": the empty date
  } cases[] = {
      {"15.03.2026", "2026-03-15"},
      {"1/2/2026", "2026-02-01"},
      {"01-02-2026", "2026-02-01"},
      {" 5.3.1998 ", "1998-03-05"},
      {"", ""},
      {"   ", ""},
      {"31.02.2026", nullptr},
      {"1.13.2026", nullptr},
      {"32.1.2026", nullptr},
      {"1.1.26", nullptr},
      {"1.1.02026", nullptr},
      {"001.1.2026", nullptr},
      {"1 1 2026", nullptr},
      {"1.1.2026x", nullptr},
      {"a.b.cdef", nullptr},
  };
  for (const auto& c : cases) {
    auto parsed = Date::parseDayMonthYear(c.text);
    // A null pointer and "" must stay apart: the first expects no result, the second a result
    // holding the empty date.
    if (c.iso == nullptr) {
      EXPECT_FALSE(parsed) << c.text;
    } else {
      ASSERT_TRUE(parsed) << c.text;
      EXPECT_EQ(parsed->iso(), c.iso) << c.text;
    }
  }
}

TEST(DateTest, TodayIsTheLocalDate) {
  std::time_t now = std::time(nullptr);
  // Copied at once, because localtime returns shared storage that a later call may overwrite.
  std::tm local = *std::localtime(&now);
  Date today = Date::today();
  // Around midnight the two readings may straddle a day.
  EXPECT_LE(
      std::abs(
          today.serial() -
          Date::fromDayMonthYear(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900)->serial()),
      1);
}

}  // namespace
}  // namespace tavo
