// O_VERVRF: is the registered data file declared with the "CLARION" driver? Callable from any
// window's thread at once: each call works on its own thread's connection.
#include "module/vervrf.h"

#include <string>

#include "module/exports.h"
#include "platform/fixed_text.h"
#include "store/file.h"
#include "store/records.h"

namespace tavo::module {

bool usesClarionDriver(std::string_view name) {
  static constexpr std::string_view kDriverClause = "DRIVER('CLARION";
  if (!store::Database::isOpen()) return false;
  store::File<store::VrfRecord> vrf;
  store::VrfRecord record;
  record.archivo = cut(name, 6);
  if (vrf.fetch(record) != store::Status::kOk) record = store::VrfRecord{};
  return upper(rtrim(record.declaracion)).find(kDriverClause) != std::string::npos;
}

}  // namespace tavo::module

extern "C" unsigned char O_VERVRF(const char* name) {
  return tavo::module::usesClarionDriver(name ? name : "") ? 1 : 0;
}
