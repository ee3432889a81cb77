// One line of the employee text file (record prefix EMS) made into an employee master record:
// 559 fixed columns, counted in characters, each field converted as the employee master needs it.
//
// A field that cannot be taken as it stands (a number with other than digits and blanks, a date
// that names no day of the calendar) is never guessed at: it is left empty and reported, and the
// rest of the line is still taken.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

namespace tavo::processes {

// Characters of one employee line; the import estimates its line count from this many bytes a
// line.
inline constexpr std::size_t kEmployeeLineWidth = 559;

enum class FieldFault {
  kNotDigits,  // a number or date holding other than digits and blanks
  kNoSuchDate  // a date whose day or month is out of range
};

// Why a field was left empty, in the words the import log uses.
std::string faultText(FieldFault fault);

// A field of the line that was left empty.
struct EmptiedField {
  std::string field;  // the text file's field name, "EMS:F_INGRESO"
  std::string text;   // the field as it stands in the line, blanks included
  FieldFault fault;
};

// Fills every field of `record` from `line` (UTF-8; a line shorter than 559 characters reads as
// if filled with blanks, characters after the 559th are ignored) and lists in `emptied` (emptied
// first) the fields it left empty. The conversions:
// - text: the characters as they stand, trailing blanks dropped, cut to the master's width;
// - code (EMS:EMPLEADO): the same without its leading blanks;
// - integer: the digits read as a whole number, blanks skipped (all blanks read as 0);
// - decimal 3+2 and 9+2: the first 3 (or 9) characters and the next 2 read that way, the second
//   part being hundredths (EMS:N_HRS_P has a sixth character, which is not read);
// - date: DDMMYYYY; eight blanks or zeros are the empty date;
// - EMS:F_RETIRO only when EMS:ESTADO is exactly "R", else the empty date.
// The field after F_ULT_SALAR receives "1"; the field after CDG_CCF receives EMS:FONDO.
void readEmployeeLine(std::string_view line, store::EmpRecord& record,
                      std::vector<EmptiedField>& emptied);

}  // namespace tavo::processes
