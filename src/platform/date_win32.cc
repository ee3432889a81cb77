/*
 * Passes the Windows local date on unadjusted, its month counting from 1.
 */
#include <windows.h>

#include "platform/date.h"

namespace tavo {

Date Date::today() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return fromDayMonthYear(local.wDay, local.wMonth, local.wYear).value_or(Date());
}

}  // namespace tavo
