// TAVO:CONVOTROS, the data-file tools: lists the company's registered files stored in the
// "CLARION" format, and writes and starts the batch file of utility commands for the chosen ones.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "filetools/batch_commands.h"
#include "frame/chosen_path.h"
#include "frame/framed_window.h"
#include "frame/progress.h"
#include "install/file_list.h"
#include "module/exports.h"
#include "module/module_variables.h"
#include "module/vervrf.h"
#include "module/window_procedures.h"
#include "platform/fixed_text.h"
#include "platform/launcher.h"
#include "platform/suite_path.h"
#include "platform/text_file.h"
#include "runtime/runtime.h"
#include "settings/settings.h"
#include "store/file.h"
#include "store/records.h"
#include "suite/select_file_class.h"
#include "suite/shared_values.h"

extern "C" TAVO_API void TAVO_CONVOTROS(void);

namespace tavo::filetools {

namespace {

const rt::WindowDef& dataFileToolsWindow() {
  static const rt::WindowDef def = {
      "tavo$tavo002",
      "Manipulación de Archivos (Cfil,Cscn)",
      330,
      260,
      "MS Sans Serif",
      {
          rt::text("GLO:PTHTAO", 60),
          rt::prompt("Tipo de Proceso :"),
          rt::dropList("GLO:CLASE_M",
                       {"Convertir Estructura", "Visualizar", "Borrar LLaves", "Crear Llaves",
                        "Convertir BASIC"},
                       30)
              .tipped("Tipo de Proceso :"),
          rt::prompt("Ubicacion O_files.cla :"),
          rt::entry("GLO:PTHFILES", 60).tipped("Ubicacion O_files.cla Tembo"),
          rt::button("?LookupFile", "..."),
          rt::list("QBR", {{"Archivo", 16}, {"Ubicacion", 60}}).withMarks(),
          rt::button("?Button1", "Desmarcar "),
          rt::button("?Button2", "Invertir Marcas"),
          rt::button("?Button3", "Procesar Marcados"),
          rt::button("?Button4", "Todos"),
          rt::button("?Close", "Salir"),
          rt::progress("GLO:TREG"),
      }};
  return def;
}

const module::WindowProcedure& kProcedure = module::registerProcedure({
    .exportName = "TAVO:CONVOTROS",
    .procedureName = "Tavo:CONVotros",
    .window = dataFileToolsWindow,
    .securedControls = {"?glo:pthfiles", "?LookupFile", "?Button1", "?Button2", "?Button3",
                        "?Button4", "?Close"},
    .entry = TAVO_CONVOTROS,
    // The tools list the folder GLO:PTHTAO names; started from the tree, none.
    .beforeTreeStart = [] { module::moduleVariables().pthTao.set(""); },
});

enum class RunMode { kAll, kMarkedOnly };

class DataFileTools : public frame::FramedWindow {
 public:
  DataFileTools() : FramedWindow(kProcedure) {
    pthTao_.set(module::moduleVariables().pthTao.get());
    window().bind("GLO:PTHTAO", pthTao_);
    window().bind("GLO:CLASE_M", claseM_);
    window().bind("GLO:PTHFILES", pthFiles_);
    view_.withMark([](const install::QbrEntry& e) { return e.marca == 1; },
                   [](install::QbrEntry& e, bool marked) { e.marca = marked ? 1 : 0; });
    window().bindList("QBR", view_);
  }

 protected:
  void beforeOpen() override {
    cancelWith("?Close");
    registry_.emplace();
  }

  int ask() override {
    pthFiles_.set(settings::readDataFileListPath());
    claseM_.set("Convertir Estructura");
    buildList();
    if (files_.empty()) {
      tell("Cola de archivos no creada", rt::Icon::kQuestion, "Revise Archivos del Sistema");
      return suite::kLevelBenign;
    }
    reset();
    return suite::WindowManager::ask();
  }

  int takeAccepted(const rt::Event& event) override {
    int result = FramedWindow::takeAccepted(event);
    if (result != suite::kLevelBenign) return result;
    if (is(event, "?LookupFile")) {
      chooseStructureSource();
    } else if (is(event, "?Button1")) {
      update();
      files_.forEach([](install::QbrEntry& e) { e.marca = 0; });
      reset();
    } else if (is(event, "?Button2")) {
      update();
      files_.forEach(
          [](install::QbrEntry& e) { e.marca = static_cast<std::uint8_t>(std::abs(e.marca - 1)); });
      reset();
    } else if (is(event, "?Button3") || is(event, "?Button4")) {
      update();
      runBatch(is(event, "?Button3") ? RunMode::kMarkedOnly : RunMode::kAll);
      progressBar().set(0);
      reset();
    }
    return result;
  }

  // Whatever the response; not on the early end of a run that wrote nothing.
  void closing() override {
    registry_.reset();
    if (auto failed = settings::writeDataFileListPath(pthFiles_.get())) {
      failedToWrite(std::string(*failed));
    }
  }

 private:
  // The registry's files of the current company and application declared with the "CLARION"
  // driver, in the registry's key order, their input files in GLO:PTHTAO as the window took it.
  void buildList() {
    auto& v = suite::values();
    files_.clear();
    const std::string company = upper(rtrim(v.gloCompania.get()));
    const std::string application = upper(rtrim(v.gloAplicacion.get()));
    const std::string inputFolder(rtrim(pthTao_.get()));
    frame::Progress progress = startProgress(registry_->records());
    store::ArhRecord from;
    from.compania = company;
    from.aplicacion = application;
    registry_->set(from);
    for (store::ArhRecord arh; registry_->next(arh);) {
      progress.step();
      if (upper(rtrim(arh.compania)) != company || upper(rtrim(arh.aplicacion)) != application) {
        break;
      }
      const std::string name(rtrim(arh.archivo));
      if (!module::usesClarionDriver(upper(name))) continue;
      const std::string location(rtrim(arh.ubicacion));
      // Every entry starts unmarked, whatever the list held before.
      // A path longer than its field takes its short form, or stays whole to be refused when
      // the batch file is written: a cut one would name another file.
      auto whole = [](const std::string& path, std::size_t width) {
        return pathFitting(path, width).value_or(path);
      };
      install::QbrEntry entry;
      entry.archivo = fit(arh.archivo, 16);
      entry.ubicacion =
          whole(inputFolder.empty() ? location + ".dat" : inputFolder + name + ".dat", 60);
      entry.ouput = whole(location + ".dat", 60);
      entry.path = whole(location, 120);
      files_.append(std::move(entry));
    }
    progress.finish();
  }

  void chooseStructureSource() {
    update();
    suite::SelectFileClass dialog;
    dialog.init("Buscar Archivo");
    dialog.setMask("O_files.cla", "*.cla");
    frame::takeChosenPath(pthFiles_, dialog.ask(procedureName()), procedureName());
    reset();
  }

  // Writes the batch file of the process type for every entry, or for the marked ones (whose
  // marks it clears), and starts it. The file is written and started under its whole path. When
  // no entry went in, the procedure ends at once: its closing step does not run.
  void runBatch(RunMode mode) {
    auto& v = suite::values();
    const std::string type = claseM_.get();
    const std::string source = pthFiles_.get();
    const std::string batchPath = std::string(rtrim(v.gloPathdll.get())) + batchFileName(type);
    v.gloOuput.set(batchPath);
    TextFile batch;
    bool stored = batch.create(batchPath);
    std::vector<std::size_t> processed;  // marks cleared once the file is stored
    long long written = 0;
    bool sourceReported = false;
    const std::size_t toDo = files_.count();
    frame::Progress progress = startProgress(static_cast<long long>(toDo));
    for (std::size_t position = 1; position <= toDo; ++position) {
      auto entry = files_.get(position);
      progress.step();
      if (!entry || (mode == RunMode::kMarkedOnly && entry->marca != 1)) continue;
      if (auto unsafe = unsafeValue(type, *entry, source)) {
        const bool shared = unsafe->kind == UnsafeValue::Kind::kStructureSource;
        if (!shared || !sourceReported) reportLeftOut(*entry, *unsafe);
        sourceReported = sourceReported || shared;
        continue;
      }
      for (const auto& line : batchLines(type, *entry, source)) {
        stored = batch.writeLine(line) && stored;
      }
      ++written;
      if (mode == RunMode::kMarkedOnly) processed.push_back(position);
    }
    stored = batch.close() && stored;
    if (written > 0 && !stored) {
      failedToWrite(batchPath);
      progress.finish();
      return;
    }
    for (std::size_t position : processed) {
      if (auto entry = files_.get(position)) {
        entry->marca = 0;
        files_.put(position, std::move(*entry));
      }
    }
    if (written == 0) {
      tell("Conversion no realizada ", rt::Icon::kQuestion);
      endProcedure();
    }
    const std::string name = batchFileName(type);
    const std::string count = std::to_string(written) + (written == 1 ? " archivo" : " archivos");
    window().notice(launcher().start(batchPath)
                        ? name + " iniciado: " + count
                        : name + " escrito (" + count + ") pero no se pudo iniciar");
    progress.finish();
  }

  // An entry left out of the batch file: a value of it (or the structure source, said once for
  // the whole run) would make its command line do something else.
  void reportLeftOut(const install::QbrEntry& entry, const UnsafeValue& unsafe) {
    const std::string because = " " + unsafe.reason;
    const std::string name(rtrim(entry.archivo));
    std::string text;
    switch (unsafe.kind) {
      case UnsafeValue::Kind::kName:
        text = "No se procesará " + name + ": su nombre" + because;
        break;
      case UnsafeValue::Kind::kLocation:
        text = "No se procesará " + name + ": su ubicación " + unsafe.value + because;
        break;
      case UnsafeValue::Kind::kStructureSource:
        text = "La Ubicacion O_files.cla " + unsafe.value + because +
               ": no se procesará ningún archivo";
        break;
    }
    tell(text, rt::Icon::kExclamation);
  }

  // GLO:PTHTAO as it stood when the procedure was called: the module's, handed on by whoever
  // started it.
  rt::TextVariable pthTao_{60};
  rt::TextVariable claseM_{30};    // GLO:CLASE_M
  rt::TextVariable pthFiles_{60};  // GLO:PTHFILES: "Ofiles"
  install::FileList files_;
  rt::ListAdapter<install::QbrEntry> view_{
      files_,
      {[](const install::QbrEntry& e) { return e.archivo; },
       [](const install::QbrEntry& e) { return e.ubicacion; }}};
  // The registry ARH, open from the opening step to the closing step; an early end releases it
  // with the window.
  std::optional<store::File<store::ArhRecord>> registry_;
};

}  // namespace

}  // namespace tavo::filetools

extern "C" TAVO_API void TAVO_CONVOTROS(void) {
  tavo::frame::runProcedure<tavo::filetools::DataFileTools>();
}
