/*
 * Pins which months a date range yields and how the two options change numbering and last days.
 * Each result is flattened into one string per period, so a single comparison covers year, month
 * number, description and both dates. One test checks a plain year under the default options, and
 * the other runs a table of ranges through the same path, including those that give no period.
 */
#include "processes/calendar_periods.h"

#include <gtest/gtest.h>

namespace tavo::processes {
namespace {

// Unwraps the optional without a check, so a test may pass only days that exist: day(29, 2, 2001)
// has no value to return.
Date day(int d, int m, int y) {
  return *Date::fromDayMonthYear(d, m, y);
}

// "ano periodo|descripcion|first..last" of each period.
std::vector<std::string> shown(const std::vector<CalendarPeriod>& periods) {
  std::vector<std::string> out;
  for (const auto& p : periods) {
    // The blanks of periodo are kept, so an unpadded September shows as "2001  9| 9 del Ano 2001",
    // with two blanks after the year.
    out.push_back(p.ano + " " + p.periodo + "|" + p.descripcion + "|" + p.fchInicial.iso() + ".." +
                  p.fchFinal.iso());
  }
  return out;
}

TEST(CalendarPeriods, AYearGivesTwelvePeriodsEndingOnTheirTrueLastDays) {
  // The empty braces take the default options: true last days and months "01" to "12".
  auto periods = shown(calendarPeriods(day(1, 1, 2001), day(31, 12, 2001), {}));
  ASSERT_EQ(periods.size(), 12u);
  EXPECT_EQ(periods[0], "2001 01|01 del Ano 2001|2001-01-01..2001-01-31");
  EXPECT_EQ(periods[1], "2001 02|02 del Ano 2001|2001-02-01..2001-02-28");
  EXPECT_EQ(periods[3], "2001 04|04 del Ano 2001|2001-04-01..2001-04-30");
  EXPECT_EQ(periods[11], "2001 12|12 del Ano 2001|2001-12-01..2001-12-31");
}

TEST(CalendarPeriods, RangesAndOptions) {
  // The count stands apart from the expected list so that a long range needs no listing: 2000 to
  // 2009 is checked as 10 x 12 = 120 periods.
  struct Case {
    const char* what;
    Date first, last;
    CalendarOptions options;
    std::vector<std::string> expected;  // the periods, or only the first ones listed
    std::size_t count;
  };
  const Case cases[] = {
      {"mid-month dates take their whole months",
       day(15, 3, 2001),
       day(10, 6, 2001),
       {},
       {"2001 03|03 del Ano 2001|2001-03-01..2001-03-31",
        "2001 04|04 del Ano 2001|2001-04-01..2001-04-30",
        "2001 05|05 del Ano 2001|2001-05-01..2001-05-31",
        "2001 06|06 del Ano 2001|2001-06-01..2001-06-30"},
       4},
      {"across a year end",
       day(1, 11, 2001),
       day(28, 2, 2002),
       {},
       {"2001 11|11 del Ano 2001|2001-11-01..2001-11-30",
        "2001 12|12 del Ano 2001|2001-12-01..2001-12-31",
        "2002 01|01 del Ano 2002|2002-01-01..2002-01-31",
        "2002 02|02 del Ano 2002|2002-02-01..2002-02-28"},
       4},
      {"blank-padded months",
       day(1, 9, 2001),
       day(31, 10, 2001),
       {true, false},
       {"2001  9| 9 del Ano 2001|2001-09-01..2001-09-30",
        "2001 10|10 del Ano 2001|2001-10-01..2001-10-31"},
       2},
      {"30-day months, February of a common year",
       day(1, 1, 2001),
       day(31, 3, 2001),
       {false, true},
       {"2001 01|01 del Ano 2001|2001-01-01..2001-01-30",
        "2001 02|02 del Ano 2001|2001-02-01..2001-02-28",
        "2001 03|03 del Ano 2001|2001-03-01..2001-03-30"},
       3},
      {"30-day months, February of a leap year",
       day(1, 2, 2004),
       day(1, 2, 2004),
       {false, true},
       {"2004 02|02 del Ano 2004|2004-02-01..2004-02-29"},
       1},
      {"one day gives its month",
       day(20, 7, 2010),
       day(20, 7, 2010),
       {},
       {"2010 07|07 del Ano 2010|2010-07-01..2010-07-31"},
       1},
      {"first after last", day(2, 7, 2010), day(1, 7, 2010), {}, {}, 0},
      {"an empty first date", Date(), day(1, 7, 2010), {}, {}, 0},
      {"an empty last date", day(1, 7, 2010), Date(), {}, {}, 0},
      {"many years", day(1, 1, 2000), day(31, 12, 2009), {}, {}, 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto periods = shown(calendarPeriods(c.first, c.last, c.options));
    // The size is asserted before the loop indexes periods, so a result that is too short ends the
    // test instead of being read past its end.
    ASSERT_EQ(periods.size(), c.count);
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(periods[i], c.expected[i]);
  }
}

}  // namespace
}  // namespace tavo::processes
