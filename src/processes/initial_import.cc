// TAVO:IMPINI, the initial data import: loads master data from fixed-width text files. The kind
// "Funcionarios" loads the employee text file into the employee master; the suite has no import
// for the other kinds yet, and the window says so.
//
// The employee import reads and checks the whole text file into a staging table of its own, then
// moves the rows into the employee master in one short transaction with the emptying that may
// precede them: a crash, a kill or "Cancelar" in the middle leaves the master as it was, and
// other windows' writes wait at most for the move. The text file is read once, line by line, on
// a thread of its own; what the import holds does not grow with the file. "Solo verificar" runs
// it all but the move.
#include <algorithm>
#include <memory>
#include <optional>
#include <span>

#include "frame/framed_window.h"
#include "frame/progress.h"
#include "module/exports.h"
#include "module/module_objects.h"
#include "module/window_procedures.h"
#include "platform/fixed_text.h"
#include "platform/suite_path.h"
#include "platform/text_file.h"
#include "platform/threads.h"
#include "processes/employee_line.h"
#include "processes/employee_reader.h"
#include "processes/import_log.h"
#include "processes/refused_lines.h"
#include "processes/staging_writer.h"
#include "runtime/runtime.h"
#include "store/file.h"
#include "store/records.h"
#include "store/staging.h"
#include "suite/file_manager.h"
#include "suite/select_file_class.h"
#include "suite/shared_values.h"

extern "C" TAVO_API void TAVO_IMPINI(void);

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
          rt::check("LOC:VERIFICAR", "Solo verificar (no graba nada)"),
          rt::text("GLO:DESPROC", 70),
          rt::progress("GLO:TREG"),
          rt::button("?Button2", "Aceptar"),
          rt::button("?Close", "Cancelar"),
      }};
  return def;
}

const module::WindowProcedure& kProcedure = module::registerProcedure({
    .exportName = "TAVO:IMPINI",
    .procedureName = "Tavo:ImpIni",
    .window = initialImportWindow,
    .securedControls = {"?GLO:OUPUT", "?LookupFile", "?Button2", "?Close"},
    .entry = TAVO_IMPINI,
});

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
                                          "?LOC:BORRA",  "?LOC:PROCOMPARTE", "?LOC:VERIFICAR",
                                          "?Button2"};

// The bytes of the byte-order mark the text file began with, for its refused lines to begin with.
std::string byteOrderMarkOf(const TextFile& file) {
  if (file.encoding() == Encoding::kUtf16Le) return "\xFF\xFE";
  return file.byteOrderMark() ? "\xEF\xBB\xBF" : "";
}

// "1 línea rechazada", "2 líneas rechazadas".
std::string counted(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

class InitialImport : public frame::FramedWindow {
 public:
  InitialImport() : FramedWindow(kProcedure) {
    window().bind("GLO:ARHIMP", arhImp_);
    window().bind("GLO:OUPUT", ouput_);
    window().bind("LOC:BORRA", borra_);
    window().bind("LOC:PROCOMPARTE", procomparte_);
    window().bind("LOC:VERIFICAR", verificar_);
    window().bind("GLO:DESPROC", desProc_);
  }

 protected:
  void beforeOpen() override { cancelWith("?Close"); }

  int ask() override {
    arhImp_.set("Cuentas");
    applyDefaultFile();
    return suite::WindowManager::ask();
  }

  int takeAccepted(const rt::Event& event) override {
    // After an import the window only closes: an "Aceptar" queued during it imports nothing.
    if (imported_ && !is(event, "?Close")) return suite::kLevelBenign;
    if (is(event, "?Button2") && ouput_.blank()) {
      tell("Indique nombre del Archivo", rt::Icon::kInformation);
      window().control("?GLO:OUPUT").focus();
      return suite::kLevelNotify;
    }
    if (int r = FramedWindow::takeAccepted(event); r != suite::kLevelBenign) return r;
    if (is(event, "?GLO:ARHIMP")) {
      applyDefaultFile();
    } else if (is(event, "?LookupFile")) {
      lookupFile();
    } else if (is(event, "?Button2")) {
      update();
      importChosenKind();
    }
    return suite::kLevelBenign;
  }

 private:
  void applyDefaultFile() {
    std::string kind = arhImp_.get();
    for (const auto& d : kDefaultFiles) {
      if (sameName(rtrim(kind), d.kind)) {
        ouput_.set(d.file);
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
    if (auto chosen = dialog.ask(procedureName())) ouput_.set(*chosen);
    window().display();
  }

  void importChosenKind() {
    std::string kind(rtrim(arhImp_.get()));
    if (!sameName(kind, kEmployeeKind)) {
      tell("No hay importación de " + kind + ": solo se importan " + kEmployeeKind +
               " (empleados); no se grabó nada",
           rt::Icon::kInformation);
      window().control("?GLO:ARHIMP").focus();
      return;
    }
    std::string file(rtrim(ouput_.get()));
    suite::values().gloOuput.set(file);
    if (importEmployees(file, verificar_.get() == 1) == Outcome::kStayOpen) return;
    imported_ = true;
    postClose();
  }

  // What an import or a dry run leads to.
  enum class Outcome { kClose, kStayOpen };

  // Loads the employee text file `fileName` into the employee master or, with `dryRun`, reads and
  // checks it exactly as the load would and stores nothing.
  Outcome importEmployees(const std::string& fileName, bool dryRun) {
    openEmployeeFile(fileName);
    frame::Progress progress = startProgress();
    const bool emptying = borra_.get() == 1;
    // Every line goes to a staging table first: however long the reading lasts, and whatever
    // the user does meanwhile in shared mode, the master is held only while the staged rows move
    // in, and the emptying with them, in one transaction. Until then the master is as it was.
    std::unique_ptr<store::StagingTable> staging = store::StagingTable::make(
        store::File<store::EmpRecord>::table(), {.emptyFirst = emptying, .checkOnly = dryRun});
    if (!staging->ready()) {
      employees().close();
      failedToStore("Stream", staging->lastError(), progress);
      return Outcome::kClose;
    }
    std::vector<bool> enabled = holdChoices();
    Run run{ImportLog(fileName + ".log", fileName),
            RefusedLines(refusedLinesPath(fileName), byteOrderMarkOf(employees()))};
    stageEmployees(*staging, emptying, run, progress);
    employees().close();

    if (run.cancelled) {
      run.abandon();
      progress.finish();
      tell(dryRun ? "Verificación cancelada: no se grabó nada"
                  : "Importación cancelada: el archivo de Empleados quedó como estaba",
           rt::Icon::kInformation);
      return Outcome::kClose;
    }
    if (staging->finish() != store::Status::kOk) {
      run.abandon();
      failedToStore("Stream", staging->lastError(), progress);
      return Outcome::kClose;
    }
    if (!dryRun && staging->moveIn() != store::Status::kOk) {
      run.abandon();
      failedToStore("Flush", staging->lastError(), progress);
      return Outcome::kClose;
    }
    progress.finish();
    reportEnd(run, dryRun);
    if (!dryRun) return Outcome::kClose;
    releaseChoices(enabled);
    return Outcome::kStayOpen;
  }

  // Disables what chooses the import while it runs; which of them were enabled.
  std::vector<bool> holdChoices() {
    std::vector<bool> enabled;
    for (const char* name : kImportChoices) {
      enabled.push_back(window().control(name).enabled());
      window().control(name).disable();
    }
    return enabled;
  }

  // Enables again what `holdChoices` disabled, and only that: what control security disabled
  // stays so.
  void releaseChoices(const std::vector<bool>& enabled) {
    for (std::size_t i = 0; i < std::size(kImportChoices); ++i) {
      if (enabled[i]) window().control(kImportChoices[i]).enable();
    }
  }

  // Steps 1 and 2: the text file open, holding at least one line's bytes, or the procedure ends.
  void openEmployeeFile(const std::string& fileName) {
    employees().close();
    if (!employees().open(fileName, TextFile::Access::kReadWriteDenyWrite)) {
      tell("archivo " + fileName + " No encontrado", rt::Icon::kQuestion);
      employees().close();
      endProcedure();
    }
    if (employees().size() / static_cast<long long>(kEmployeeLineWidth) == 0) {
      tell("archivo " + fileName + " Sin Registros", rt::Icon::kQuestion);
      employees().close();
      endProcedure();
    }
  }

  // What one run over the text file found.
  struct Run {
    ImportLog log;
    RefusedLines refused;
    long long lines = 0;
    long long stored = 0;
    bool cancelled = false;

    void abandon() {
      log.abandon();
      refused.abandon();
    }
  };

  // Reads every line into the staging table, refusing the lines whose code is repeated (in the
  // file, or in the master when it is not emptied first), showing the progress, and in shared
  // mode taking the window's events between lines. Lines come a batch at a time: each line of it
  // is shown, then the batch is stored, then each line's outcome is logged in file order.
  void stageEmployees(store::StagingTable& staging, bool emptying, Run& run,
                      frame::Progress& progress) {
    const long long total = employees().size() / static_cast<long long>(kEmployeeLineWidth);
    const bool shared = procomparte_.get() == 1;
    // In shared mode the thread takes the window's events between lines, so while it works it
    // counts as waiting for them. It counts as busy again before it takes one, so that nobody
    // takes it for idle while it acts on it.
    std::optional<IdleScope> responsive;
    if (shared) responsive.emplace(true);
    // Lines shorter than the estimate's 559 bytes would carry the count past 100: a full bar.
    progress.start(total);
    store::File<store::EmpRecord> master;
    store::EmpRecord code;
    const std::size_t codeColumn = master.table().key.front();  // EMS:EMPLEADO
    // While the rows of one batch go into the staging table on the writer's thread, this thread
    // shows and checks the lines of the next and hands them over too, so that the writer goes on
    // from one to the other without waiting; then it logs what became of the first.
    EmployeeReader reader(employees());
    StagingWriter writer(staging);
    std::span<const EmployeeLine> storing;  // the batch handed over before this one
    std::vector<bool> inMaster, storingInMaster;
    for (auto batch = reader.next();; batch = reader.next()) {
      std::vector<const store::Row*> fresh;  // the batch's rows not in the master
      inMaster.assign(batch.size(), false);
      for (std::size_t i = 0; i < batch.size(); ++i) {
        if (!showLine(batch[i], progress, responsive)) {
          run.cancelled = true;
          return;
        }
        if (!emptying) {
          code.empleado = std::get<std::string>(batch[i].row[codeColumn]);
          inMaster[i] = master.fetch(code) != store::Status::kNotFound;
        }
        if (!inMaster[i]) fresh.push_back(&batch[i].row);
      }
      if (!batch.empty()) writer.start(std::move(fresh));
      if (!storing.empty()) {
        const StagingWriter::Outcome& stored = writer.wait();
        logBatch(storing, storingInMaster, stored.statuses, stored.error, codeColumn, run);
      }
      if (batch.empty()) return;
      storing = batch;
      storingInMaster.swap(inMaster);
    }
  }

  // What became of each line of a stored batch, in the log, the refused lines and the counts:
  // `added` for the lines not in the master, in order.
  static void logBatch(std::span<const EmployeeLine> batch, const std::vector<bool>& inMaster,
                       const std::vector<store::Status>& added, const std::string& error,
                       std::size_t codeColumn, Run& run) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const EmployeeLine& line = batch[i];
      store::Status status = inMaster[i] ? store::Status::kDuplicateKey : added[next++];
      ++run.lines;
      if (status == store::Status::kOk) {
        ++run.stored;
        for (const auto& field : line.emptied) run.log.emptied(run.lines, field);
        continue;
      }
      run.log.refused(run.lines, "EMS:EMPLEADO", std::get<std::string>(line.row[codeColumn]),
                      status == store::Status::kDuplicateKey ? "empleado repetido" : error);
      run.refused.add(line.bytes);
    }
  }

  // Shows the next line being converted, and in shared mode takes the events queued meanwhile;
  // false when one of them asks to stop.
  bool showLine(const EmployeeLine& line, frame::Progress& progress,
                std::optional<IdleScope>& responsive) {
    progress.step();
    desProc_.set(line.progress);
    if (responsive && rt::queuedEvents() > 0) {
      responsive.reset();
      if (cancelRequested()) return false;
      responsive.emplace(true);
    }
    window().display();
    return true;
  }

  // The log and the refused lines put in place (or older ones taken away after a clean run), and
  // the end message.
  void reportEnd(Run& run, bool dryRun) {
    ImportLog& log = run.log;
    if (run.refused.count() == 0) run.refused.removeOlder();
    if (log.empty()) {
      // The log beside the file always speaks of its last run.
      if (fileExists(log.path())) removeFile(log.path());
      if (dryRun) {
        tell("Verificación terminada: " +
                 counted(run.stored, "empleado se importaría", "empleados se importarían") +
                 " sin errores",
             rt::Icon::kInformation);
      } else {
        window().notice(counted(run.stored, "empleado importado", "empleados importados"));
      }
      return;
    }
    std::string summary =
        (dryRun ? "Verificación terminada: " +
                      counted(run.stored, "empleado se importaría", "empleados se importarían")
                : "Importación terminada: " +
                      counted(run.stored, "empleado importado", "empleados importados")) +
        ", " + counted(log.refusedCount(), "línea rechazada", "líneas rechazadas") + " y " +
        counted(log.emptiedCount(), "campo dejado vacío", "campos dejados vacíos");
    std::string message =
        summary + (log.commit(summary) ? "|Detalle en " : "|No se pudo escribir el detalle en ") +
        log.path();
    if (run.refused.count() > 0) {
      message += (run.refused.commit() ? "|Líneas rechazadas en "
                                       : "|No se pudieron escribir las líneas rechazadas en ") +
                 run.refused.path();
    }
    tell(message, rt::Icon::kInformation);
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
  void failedToStore(const char* operation, const std::string& error, frame::Progress& progress) {
    suite::fileManager("EMP").throwError(operation, error);
    progress.finish();
    tell("No se pudo grabar el archivo de Empleados: no se importó ningún empleado",
         rt::Icon::kExclamation);
  }

  rt::TextVariable arhImp_{30};   // GLO:ARHIMP
  rt::TextVariable ouput_{255};   // the file to import, shown as GLO:OUPUT
  rt::TextVariable desProc_{70};  // GLO:DESPROC
  rt::ByteVariable borra_;
  rt::ByteVariable procomparte_;
  rt::ByteVariable verificar_;
  // The employee text file, EMS: the thread's own.
  static TextFile& employees() { return module::threadImportFile(); }
  bool imported_ = false;
};

}  // namespace

}  // namespace tavo::processes

extern "C" TAVO_API void TAVO_IMPINI(void) {
  tavo::frame::runProcedure<tavo::processes::InitialImport>();
}
