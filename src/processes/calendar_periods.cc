#include "processes/calendar_periods.h"

#include <cstdio>

#include "platform/fixed_text.h"
#include "suite/siblings.h"

namespace tavo::processes {

std::vector<CalendarPeriod> calendarPeriods(Date first, Date last, const CalendarOptions& options) {
  std::vector<CalendarPeriod> periods;
  if (first.empty() || last.empty()) return periods;
  int year = first.year();
  int month = first.month();
  // Day 1 of each month after the first; the first period starts from `first` itself, so a range
  // that starts mid-month still has that month.
  Date current = first;
  while (current <= last) {
    CalendarPeriod p;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", year);
    p.ano = digits;
    std::snprintf(digits, sizeof digits, options.numericMonths ? "%02d" : "%2d", month);
    p.periodo = digits;
    p.fchInicial = *Date::fromDayMonthYear(1, month, year);
    int lastDay = suite::O_LASTDAY(p.fchInicial);
    if (!options.julian && lastDay > 30) lastDay = 30;
    p.fchFinal = *Date::fromDayMonthYear(lastDay, month, year);
    p.descripcion = std::string(rtrim(p.periodo)) + " del Ano " + p.ano;
    periods.push_back(std::move(p));
    if (++month > 12) {
      month = 1;
      ++year;
    }
    auto next = Date::fromDayMonthYear(1, month, year);
    if (!next) break;  // past the calendar's last year
    current = *next;
  }
  return periods;
}

}  // namespace tavo::processes
