/*
 * Holds the suite's shared values and the table that finds them by name. The first call of
 * values() creates them all and registers each under its suite name, and a lookup makes that call
 * itself. The window manager's request and response are kept apart, one set per thread and outside
 * the name table.
 */
#include "suite/shared_values.h"

#include <charconv>
#include <cstring>
#include <map>

#include "platform/fixed_text.h"

namespace tavo::suite {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::pair<std::string, rt::Variable*>> byUpperName;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

// A new thread starts at 0, so a request must be set on the same thread that opens the window.
int& globalRequest() {
  thread_local int request = 0;
  return request;
}

int& globalResponse() {
  thread_local int response = 0;
  return response;
}

int& vcrRequest() {
  thread_local int request = 0;
  return request;
}

std::int32_t SharedRecordVariable::valueAt(std::size_t bytePosition) const {
  std::lock_guard lock(mutex_);
  std::int32_t value = 0;
  // Positions count from 1, so 0 is refused before the subtraction can wrap. In a record of 1024
  // bytes the value at 317 fills offsets 316 to 319 and 1021 is the last position that fits; 1022
  // reads as 0.
  if (bytePosition >= 1 && bytePosition - 1 + sizeof value <= bytes_.size()) {
    std::memcpy(&value, bytes_.data() + bytePosition - 1, sizeof value);
  }
  return value;
}

void SharedRecordVariable::setValueAt(std::size_t bytePosition, std::int32_t value) {
  std::lock_guard lock(mutex_);
  if (bytePosition >= 1 && bytePosition - 1 + sizeof value <= bytes_.size()) {
    std::memcpy(bytes_.data() + bytePosition - 1, &value, sizeof value);
  }
}

void SharedRecordVariable::take(std::string_view value) {
  value = rtrim(ltrim(value));
  std::int32_t number = 0;
  // Text that is no number, or one too big for 32 bits, leaves the 0 in place, while "12x" gives
  // 12.
  std::from_chars(value.data(), value.data() + value.size(), number);
  setValueAt(at_, number);
}

// The object is never deleted, so the pointers in the name table stay good until the process ends.
SuiteValues& values() {
  static SuiteValues* v = [] {
    auto* made = new SuiteValues;
    struct Named {
      const char* name;
      rt::Variable* variable;
    };
    const Named named[] = {
        {"ZUL:APLICACION", &made->zulAplicacion},
        {"ZUL:USUARIO", &made->zulUsuario},
        {"ZUL:GRUPO", &made->zulGrupo},
        {"ZUL:PROCESO", &made->zulProceso},
        {"ZUL:CNFOPCION", &made->zulCnfopcion},
        {"ZUL:A_ADI", &made->zulAAdi},
        {"ZUL:A_MOD", &made->zulAMod},
        {"ZUL:A_BOR", &made->zulABor},
        {"ZUL:A_VERONLY", &made->zulAVeronly},
        {"ZUL:OCULTAARBOL", &made->zulOcultaArbol},
        {"GLO:BOTON", &made->gloBoton},
        {"GLO:GLO:QVARIA", &made->gloQvaria},
        {"GLO:COMPANIA", &made->gloCompania},
        {"GLO:APLICACION", &made->gloAplicacion},
        {"GLO:CIAUSR", &made->gloCiausr},
        {"GLO:PATH", &made->gloPath},
        {"GLO:PATHDLL", &made->gloPathdll},
        {"GLO:PATHAYUDA", &made->gloPathayuda},
        {"GLO:OUPUT", &made->gloOuput},
        {"GLO:TREG", &made->gloTreg},
    };
    for (const auto& n : named) ValueRegistry::add(n.name, *n.variable);
    return made;
  }();
  return *v;
}

// A second variable under the same name replaces the first. The table does not own the variable,
// which must be removed before it is destroyed.
void ValueRegistry::add(std::string name, rt::Variable& variable) {
  std::lock_guard lock(registry().mutex);
  std::string key = upper(name);
  registry().byUpperName[key] = {std::move(name), &variable};
}

void ValueRegistry::remove(std::string_view name) {
  std::lock_guard lock(registry().mutex);
  registry().byUpperName.erase(upper(name));
}

rt::Variable* ValueRegistry::find(std::string_view name) {
  // Has to come before the lock, because the first call registers names through add, which takes
  // the same mutex.
  values();  // the suite's own values are there before anybody looks
  std::lock_guard lock(registry().mutex);
  auto found = registry().byUpperName.find(upper(name));
  return found == registry().byUpperName.end() ? nullptr : found->second.second;
}

std::vector<std::string> ValueRegistry::names() {
  values();
  std::lock_guard lock(registry().mutex);
  std::vector<std::string> out;
  for (const auto& [key, entry] : registry().byUpperName) out.push_back(entry.first);
  return out;
}

}  // namespace tavo::suite
