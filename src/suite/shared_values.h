// The suite's shared values: the per-thread request and response of the window manager, and the
// process-wide values (company, application, user, rights, folders, progress ...), each safe to
// read and write from several threads. Every value is also reachable by its suite name
// ("GLO:COMPANIA"), so that the host's settings and a script's `set` can give it; the module adds
// its own module-wide variables to the same registry while it is loaded.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/variable.h"

namespace tavo::suite {

// Requests and responses of the window manager.
enum Request : int {
  kInsertRecord = 1,
  kChangeRecord = 2,
  kDeleteRecord = 3,
  kSelectRecord = 4,
  kViewRecord = 6
};
enum Response : int { kRequestCompleted = 1, kRequestCancelled = 2 };

// Per thread: the request the next window is opened with, the response the last window left, the
// navigation request.
int& globalRequest();
int& globalResponse();
int& vcrRequest();

// A record of bytes of which one 32-bit value, at a byte position, is read (GLO:GLO:QVARIA and
// its value at byte 317). Shown and set as that number.
class SharedRecordVariable : public rt::Variable {
 public:
  SharedRecordVariable(std::size_t size, std::size_t valueAt) : bytes_(size, 0), at_(valueAt) {}
  std::int32_t valueAt(std::size_t bytePosition) const;  // counted from 1
  void setValueAt(std::size_t bytePosition, std::int32_t value);
  std::string shown() const override { return std::to_string(valueAt(at_)); }
  void take(std::string_view value) override;

 private:
  mutable std::mutex mutex_;
  std::vector<unsigned char> bytes_;
  std::size_t at_;
};

struct SuiteValues {
  // The framework's values.
  rt::SharedTextVariable zulAplicacion{12};
  rt::SharedTextVariable zulUsuario{20};
  rt::SharedTextVariable zulGrupo{4};
  rt::SharedTextVariable zulProceso{25};
  rt::SharedTextVariable zulCnfopcion{60};
  rt::SharedIntVariable zulAAdi{0};
  rt::SharedIntVariable zulAMod{0};
  rt::SharedIntVariable zulABor{0};
  rt::SharedIntVariable zulAVeronly{0};
  rt::SharedTextVariable zulOcultaArbol{10};
  // The tree's exchange with the host.
  rt::SharedTextVariable gloBoton{10};
  SharedRecordVariable gloQvaria{1024, 317};
  // Company, application and folders.
  rt::SharedTextVariable gloCompania{20};
  rt::SharedTextVariable gloAplicacion{12};
  rt::SharedTextVariable gloCiausr{20};
  rt::SharedTextVariable gloPath{255};
  rt::SharedTextVariable gloPathdll{255};
  rt::SharedTextVariable gloPathayuda{255};
  rt::SharedTextVariable gloOuput{255};
  rt::SharedIntVariable gloTreg{0};
};

SuiteValues& values();

// The registry of named values. Names are matched ignoring case.
class ValueRegistry {
 public:
  static void add(std::string name, rt::Variable& variable);
  static void remove(std::string_view name);
  static rt::Variable* find(std::string_view name);
  static std::vector<std::string> names();
};

}  // namespace tavo::suite
