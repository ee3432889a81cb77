// TAVO:IMPINI, the initial data import: loads master data from fixed-width text files. The kind
// "Funcionarios" loads the employee text file into the employee master; the suite has no import
// for the other kinds yet, and the window says so.
//
// The employee import is one transaction with the emptying of the master that may precede it: a
// crash, a kill or "Cancelar" in the middle leaves the master as it was. The text file is read
// once, line by line; what the import holds does not grow with the file.
#include <algorithm>
#include <optional>

#include "frame/framed_window.h"
#include "frame/progress.h"
#include "module/exports.h"
#include "module/module_objects.h"
#include "module/module_variables.h"
#include "platform/fixed_text.h"
#include "platform/suite_path.h"
#include "platform/text_file.h"
#include "platform/threads.h"
#include "processes/employee_line.h"
#include "processes/import_log.h"
#include "runtime/runtime.h"
#include "store/file.h"
#include "store/records.h"
#include "suite/file_manager.h"
#include "suite/select_file_class.h"
#include "suite/shared_values.h"

namespace tavo::processes {

namespace {

const rt::WindowDef& initialImportWindow() {
  static const rt::WindowDef def = {
      "tavo$tavo004",
      "Importacion de Archivos ",
      320,
      150,
      "MS Sans Serif",
      {
          rt::prompt("Archivo a Importar :"),
          rt::dropList("GLO:ARHIMP",
                       {"Cuentas", "Articulos", "CxP", "CxC", "Terceros", "Funcionarios"}, 30)
              .tipped("Archivo a Importar"),
          rt::prompt("Nombre y Ubicacion Texto :"),
          rt::entry("GLO:OUPUT", 60),
          rt::button("?LookupFile", "..."),
          rt::check("LOC:BORRA", "Borra Archivo Importado ?").tipped("Borra Archivo "),
          rt::check("LOC:PROCOMPARTE", "Proceso Compartido ?"),
          rt::text("GLO:DESPROC", 70),
          rt::progress("GLO:TREG"),
          rt::button("?Button2", "Aceptar"),
          rt::button("?Close", "Cancelar"),
      }};
  return def;
}

struct DefaultFile {
  const char* kind;
  const char* file;
};

constexpr DefaultFile kDefaultFiles[] = {
    {"Cuentas", "a:\\cuex.txt"}, {"Articulos", "a:\\artx.txt"}, {"CxC", "a:\\fctx.txt"},
    {"CxP", "a:\\fctx.txt"},     {"Terceros", "a:\\prox.txt"},  {"Funcionarios", "a:\\funx.txt"},
};

// The kind whose import loads the employee text file.
constexpr const char* kEmployeeKind = "Funcionarios";

// The controls that choose what to import; none of them may change while an import runs.
constexpr const char* kImportChoices[] = {"?GLO:ARHIMP", "?GLO:OUPUT",       "?LookupFile",
                                          "?LOC:BORRA",  "?LOC:PROCOMPARTE", "?Button2"};

// "1 línea rechazada", "2 líneas rechazadas".
std::string counted(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

class InitialImport : public frame::FramedWindow {
 public:
  InitialImport() : FramedWindow(frame::procedureInfo("TAVO:IMPINI"), initialImportWindow()) {
    auto& m = module::moduleVariables();
    auto& s = suite::values();
    window().bind("GLO:ARHIMP", m.arhImp);
    window().bind("GLO:OUPUT", s.gloOuput);
    window().bind("LOC:BORRA", borra_);
    window().bind("LOC:PROCOMPARTE", procomparte_);
    window().bind("GLO:DESPROC", m.desProc);
    window().bind("GLO:TREG", s.gloTreg);
  }

 protected:
  void beforeOpen() override { cancelWith("?Close"); }

  int ask() override {
    module::moduleVariables().arhImp.set("Cuentas");
    applyDefaultFile();
    return suite::WindowManager::ask();
  }

  int takeAccepted(const rt::Event& event) override {
    int accept = window().control("?Button2").index();
    // After an import the window only closes: an "Aceptar" queued during it imports nothing.
    if (imported_ && event.control != window().control("?Close").index()) {
      return suite::kLevelBenign;
    }
    if (event.control == accept && suite::values().gloOuput.blank()) {
      tell("Indique nombre del Archivo", rt::Icon::kInformation);
      window().control("?GLO:OUPUT").focus();
      return suite::kLevelNotify;
    }
    if (int r = FramedWindow::takeAccepted(event); r != suite::kLevelBenign) return r;
    if (event.control == window().control("?GLO:ARHIMP").index()) {
      applyDefaultFile();
    } else if (event.control == window().control("?LookupFile").index()) {
      lookupFile();
    } else if (event.control == accept) {
      update();
      importChosenKind();
    }
    return suite::kLevelBenign;
  }

 private:
  void tell(const std::string& text, rt::Icon icon) {
    rt::MessageRequest message;
    message.text = text;
    message.icon = icon;
    message.procedure = procedureName();
    rt::Runtime::message(message);
  }

  void applyDefaultFile() {
    std::string kind = module::moduleVariables().arhImp.get();
    for (const auto& d : kDefaultFiles) {
      if (sameName(rtrim(kind), d.kind)) {
        suite::values().gloOuput.set(d.file);
        break;
      }
    }
    window().display();
  }

  void lookupFile() {
    update();
    suite::SelectFileClass dialog;
    dialog.init("Buscar Archivos");
    dialog.setMask("Archivos TXT", "*.txt");
    dialog.addMask("Todos", "*.*");
    if (auto chosen = dialog.ask(procedureName())) suite::values().gloOuput.set(*chosen);
    window().display();
  }

  void importChosenKind() {
    std::string kind(rtrim(module::moduleVariables().arhImp.get()));
    if (!sameName(kind, kEmployeeKind)) {
      tell("No hay importación de " + kind + ": solo se importan " + kEmployeeKind +
               " (empleados); no se grabó nada",
           rt::Icon::kInformation);
      window().control("?GLO:ARHIMP").focus();
      return;
    }
    importEmployees(std::string(rtrim(suite::values().gloOuput.get())));
    imported_ = true;
    postClose();
  }

  // Loads the employee text file `fileName` into the employee master.
  void importEmployees(const std::string& fileName) {
    auto& s = suite::values();
    auto& m = module::moduleVariables();
    employees().close();
    if (!employees().open(fileName, TextFile::Access::kReadWriteDenyWrite)) {
      tell("archivo " + fileName + " No encontrado", rt::Icon::kQuestion);
      employees().close();
      endProcedure();
    }
    const long long total = employees().size() / static_cast<long long>(kEmployeeLineWidth);
    if (total == 0) {
      tell("archivo " + fileName + " Sin Registros", rt::Icon::kQuestion);
      employees().close();
      endProcedure();
    }

    // The emptying and the filling are one transaction: until the flush, the master is as it was.
    store::File<store::EmpRecord> emp;
    if (emp.stream() != store::Status::kOk) {
      failedToStore(emp, "Stream");
      return;
    }
    if (borra_.get() == 1 && emp.removeAll() != store::Status::kOk) {
      failedToStore(emp, "Remove");
      return;
    }
    for (const char* name : kImportChoices) window().control(name).disable();

    ImportLog log(fileName + ".log", fileName);
    const bool shared = procomparte_.get() == 1;
    // In shared mode the thread takes the window's events between lines, so while it works it
    // counts as waiting for them. It counts as busy again before it takes one, so that nobody
    // takes it for idle while it acts on it.
    std::optional<IdleScope> responsive;
    if (shared) responsive.emplace(true);
    long long count = 0;
    s.gloTreg.set(0);
    bool cancelled = false;
    std::string line, progressText;
    store::EmpRecord record;
    std::vector<EmptiedField> emptied;
    while (employees().readLine(line)) {
      ++count;
      // Lines shorter than the estimate's 559 bytes would carry the count past 100: a full bar.
      s.gloTreg.set(frame::progressPercent(count, total));
      // At most 51 characters: GLO:DESPROC's 70 need no cutting.
      progressText.assign("Convirtiendo ");
      progressText.append(rtrim(columns(line, 0, 12)));
      progressText.append(" ");
      progressText.append(rtrim(columns(line, 12, 25)));
      m.desProc.set(progressText);
      if (shared && rt::queuedEvents() > 0) {
        responsive.reset();
        if (cancelRequested()) {
          cancelled = true;
          break;
        }
        responsive.emplace(true);
      }
      window().display();
      readEmployeeLine(line, record, emptied);
      store::Status added = emp.add(record);
      // A refused line stores no field: only a stored row's emptied fields are told.
      if (added == store::Status::kOk) {
        for (const auto& field : emptied) log.emptied(count, field);
      } else if (added == store::Status::kDuplicateKey) {
        log.refused(count, "EMS:EMPLEADO", record.empleado, "empleado repetido");
      } else if (added != store::Status::kOk) {
        log.refused(count, "EMS:EMPLEADO", record.empleado, emp.lastError());
      }
    }
    responsive.reset();
    employees().close();

    if (cancelled) {
      emp.abandon();
      log.abandon();
      s.gloTreg.set(0);
      window().display();
      tell("Importación cancelada: el archivo de Empleados quedó como estaba",
           rt::Icon::kInformation);
      return;
    }
    if (emp.flush() != store::Status::kOk) {
      log.abandon();
      failedToStore(emp, "Flush");
      return;
    }
    s.gloTreg.set(0);
    window().display();
    if (log.empty()) {
      // The log beside the file always speaks of its last import.
      if (fileExists(log.path())) removeFile(log.path());
      window().notice(counted(count, "empleado importado", "empleados importados"));
      return;
    }
    std::string summary =
        "Importación terminada: " +
        counted(count - log.refusedCount(), "empleado importado", "empleados importados") + ", " +
        counted(log.refusedCount(), "línea rechazada", "líneas rechazadas") + " y " +
        counted(log.emptiedCount(), "campo dejado vacío", "campos dejados vacíos");
    bool written = log.commit(summary);
    tell(summary + (written ? "|Detalle en " : "|No se pudo escribir el detalle en ") + log.path(),
         rt::Icon::kInformation);
  }

  // Takes the events queued for the window; true when one asks to stop the import ("Cancelar",
  // or closing the window). The keys keep working; a posted event does nothing, and the controls
  // that could ask for more are disabled while the import runs.
  bool cancelRequested() {
    int close = window().control("?Close").index();
    while (auto event = window().pollEvent()) {
      if (event->kind == rt::EventKind::kCloseWindow ||
          (event->kind == rt::EventKind::kAccepted && event->control == close)) {
        return true;
      }
      if (event->kind == rt::EventKind::kAlertKey) takeWindowEvent(*event);
    }
    return false;
  }

  // The employee master could not take the import: nothing of it was stored.
  void failedToStore(store::File<store::EmpRecord>& emp, const char* operation) {
    std::string error = emp.lastError();
    emp.abandon();
    suite::fileManager("EMP").throwError(operation, error);
    suite::values().gloTreg.set(0);
    window().display();
    tell("No se pudo grabar el archivo de Empleados: no se importó ningún empleado",
         rt::Icon::kExclamation);
  }

  rt::ByteVariable borra_;
  rt::ByteVariable procomparte_;
  // The employee text file, EMS: the thread's own.
  static TextFile& employees() { return module::threadImportFile(); }
  bool imported_ = false;
};

}  // namespace

}  // namespace tavo::processes

extern "C" void TAVO_IMPINI(void) {
  tavo::frame::runProcedure<tavo::processes::InitialImport>();
}
