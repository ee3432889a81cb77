/*
 * Passes the POSIX local date through fromDayMonthYear, falling back to the empty date.
 */
#include <time.h>

#include "platform/date.h"

namespace tavo {

Date Date::today() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return fromDayMonthYear(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900).value_or(Date());
}

}  // namespace tavo
