/*
 * Lets a script or a menu reach procedures by name, in the loaded module first and then in the
 * suite. Window procedures are started on a thread of their own and answer with its number; the
 * module's three plain functions are called directly on the script's thread. One test tells the
 * two kinds apart, so call() turns away what start() is for. Shared values are looked up by name
 * in the suite's registry at each access.
 */
#include "host/script_host.h"

#include <functional>

#include "platform/fixed_text.h"
#include "suite/procedures.h"
#include "suite/shared_values.h"

namespace tavo::host {

namespace {

// Window procedures start on a thread of their own with the stack the tree asks for; the
// platform raises it to what the libraries need.
constexpr std::size_t kProcedureStack = 25000;

// Every export of the module but these is a window procedure, as its name table promises.
const char* const kModuleFunctions[] = {"TAVO:INIT", "TAVO:KILL", "O_VERVRF"};

// The three functions are excluded before the lookup because their signatures differ:
// startNamedProcedure casts what passes this test to a function without arguments.
bool isModuleProcedure(const LoadedModule& module, const std::string& name) {
  for (const char* f : kModuleFunctions) {
    if (sameName(f, name)) return false;
  }
  return module.resolve(name) != nullptr;
}

}  // namespace

bool isWindowProcedure(const LoadedModule& module, const std::string& name) {
  return isModuleProcedure(module, name) || suite::suiteProcedure(name).has_value();
}

// An export of the module wins over a suite procedure of the same name. The bodies capture the
// entry or the procedure by value, since the new thread may run them after this function has
// returned.
int startNamedProcedure(const LoadedModule& module, const std::string& name, std::string& error,
                        int request) {
  std::string canonical = upper(name);
  std::function<void()> body;
  if (isModuleProcedure(module, canonical)) {
    auto entry = reinterpret_cast<tavo_procedure_fn>(module.resolve(canonical));
    body = [entry] { entry(); };
  } else if (auto procedure = suite::suiteProcedure(canonical)) {
    body = [run = *procedure] { run(std::string()); };
  } else {
    error = "procedimiento desconocido " + name;
    return 0;
  }
  int thread = suite::startProcedure(
      canonical,
      [body = std::move(body), request] {
        // The request is set inside the new thread and before the body, so that the procedure
        // finds it when it opens.
        suite::globalRequest() = request;
        body();
      },
      kProcedureStack);
  if (thread == 0) error = "no se pudo iniciar " + canonical;
  return thread;
}

// Here an empty optional means success and a filled one holds the error text; in value() below it
// is the reverse, and empty means that the name is unknown.
std::optional<std::string> HostScript::setValue(const std::string& name, const std::string& value) {
  rt::Variable* variable = suite::ValueRegistry::find(name);
  if (!variable) return "valor compartido desconocido " + name;
  variable->take(value);
  return std::nullopt;
}

std::optional<std::string> HostScript::value(const std::string& name) {
  rt::Variable* variable = suite::ValueRegistry::find(name);
  if (!variable) return std::nullopt;
  return variable->shown();
}

// `known` turns true once the entry has been called, and each way out without a call leaves an
// error text. A wrong argument count returns before the lookup: "tavo:init" with one argument
// gives "TAVO:INIT lleva 0 argumentos". Of the three functions, O_VERVRF alone gives back a value,
// as decimal text.
rt::ScriptHost::CallResult HostScript::call(const std::string& name,
                                            const std::vector<std::string>& arguments) {
  CallResult result;
  std::string canonical = upper(name);
  if (isWindowProcedure(module_, canonical)) {
    result.error = canonical + " abre una ventana: se inicia con start, no con call";
    return result;
  }
  auto expect = [&](std::size_t count) {
    if (arguments.size() == count) return true;
    result.error = canonical + " lleva " + std::to_string(count) + " argumentos";
    return false;
  };
  if (canonical == "TAVO:INIT") {
    if (!expect(0)) return result;
    if (auto entry = reinterpret_cast<tavo_init_fn>(module_.resolve(canonical))) {
      entry(&errors_, &ini_);
      result.known = true;
    }
  } else if (canonical == "TAVO:KILL") {
    if (!expect(0)) return result;
    if (auto entry = reinterpret_cast<tavo_kill_fn>(module_.resolve(canonical))) {
      entry();
      result.known = true;
    }
  } else if (canonical == "O_VERVRF") {
    if (!expect(1)) return result;
    if (auto entry = reinterpret_cast<tavo_vervrf_fn>(module_.resolve(canonical))) {
      result.result = std::to_string(entry(arguments[0].c_str()));
      result.known = true;
    }
  }
  // Both a name outside the three and one of the three that the module does not resolve end here.
  if (!result.known && result.error.empty()) {
    result.error = "el módulo no exporta " + name;
  }
  return result;
}

int HostScript::start(const std::string& name, int request, std::string& error) {
  return startNamedProcedure(module_, name, error, request);
}

}  // namespace tavo::host
