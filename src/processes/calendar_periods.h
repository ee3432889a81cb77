// The monthly periods of a date range, as the calendar generation writes them into the suite's
// calendars: one period for every month from the first date's month to the last date's month.
#pragma once

#include <string>
#include <vector>

#include "platform/date.h"

namespace tavo::processes {

struct CalendarOptions {
  // Periods end on the true last day of their month; otherwise a 31-day month ends on the 30th
  // (February still ends on the 28th or 29th).
  bool julian = true;
  // Periods are numbered "01" to "12"; otherwise " 1" to "12", right-aligned with a blank.
  bool numericMonths = true;
};

struct CalendarPeriod {
  std::string ano;          // the year, four digits
  std::string periodo;      // the month, as the options number it
  std::string descripcion;  // "01 del Ano 2001"
  Date fchInicial;          // day 1 of the month
  Date fchFinal;
};

// The periods from the month of `first` to the month of `last`, both whole, in order; none when
// `first` is after `last` or either date is empty.
std::vector<CalendarPeriod> calendarPeriods(Date first, Date last, const CalendarOptions& options);

}  // namespace tavo::processes
