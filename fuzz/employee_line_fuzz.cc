// The employee line on any bytes, as the suite's code page reads them and as raw UTF-8: never a
// crash, and every field within its width.
#include <cstdlib>

#include "platform/codepage.h"
#include "platform/fixed_text.h"
#include "processes/employee_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : {tavo::windows1252ToUtf8(bytes), std::string(bytes)}) {
    tavo::store::EmpRecord record;
    std::vector<tavo::processes::EmptiedField> emptied;
    tavo::processes::readEmployeeLine(line, record, emptied);
    if (tavo::charCount(record.empleado) > 20 || tavo::charCount(record.apellido) > 160 ||
        record.ind_ult_salar != "1") {
      std::abort();
    }
  }
  return 0;
}
