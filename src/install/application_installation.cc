// TAVO:INSTAPL, the application installation assistant: reads an application model and writes and
// starts "unzip.bat", which unpacks or copies the application's archives into their folders.
#include <string>
#include <string_view>
#include <vector>

#include "frame/framed_window.h"
#include "frame/progress.h"
#include "install/assistant_window.h"
#include "install/file_list.h"
#include "install/model_reader.h"
#include "install/unzip_batch.h"
#include "module/exports.h"
#include "module/window_procedures.h"
#include "platform/fixed_text.h"
#include "platform/launcher.h"
#include "platform/text_file.h"
#include "settings/settings.h"
#include "suite/shared_values.h"

extern "C" TAVO_API void TAVO_INSTAPL(void);

namespace tavo::install {

namespace {

const rt::WindowDef& applicationInstallationWindow() {
  static const rt::WindowDef def = {
      "tavo$tavo006",
      "Asistente para la Instalación de la Aplicacion",
      340,
      300,
      "MS Sans Serif",
      {
          rt::prompt("Tipo de Instalacion :"),
          rt::dropList("GLO:TIPOAPL", {"Instalacion", "Reinstalacion"}, 15)
              .tipped("Tipo de Instalacion"),
          rt::prompt("Ubicacion del Modelo de Instalacion :"),
          rt::entry("GLO:MODELOTPWI", 60).tipped("Ubicacion del Modelo de Instalacion"),
          rt::button("?LookupFile", "..."),
          rt::prompt("Ubicacion de Fuentes (ZIP) :"),
          rt::entry("GLO:PATHEMP", 60),
          rt::group(
              "Instalar en",
              {
                  rt::prompt("Aplicacion General :"),
                  rt::entry("GLO:PATHCIA", 60).tipped("Ubicación General de Archivos"),
                  rt::prompt("Librerías (Dlls) :"),
                  rt::entry("LOC:PATHDLL", 60).tipped("Ubicación Librerías del Sistema"),
                  rt::prompt("Sistema (Zuldat) :"),
                  rt::entry("GLO:PATHSYF", 60).tipped("Ubicación General de Archivos del Sistema"),
                  rt::prompt("Ubicacion del Clarion :"),
                  rt::entry("GLO:PATHCLARION", 60).tipped("Ubicacion del Clarion"),
                  rt::prompt("Datos :"),
                  rt::entry("LOC:PATHDATOS", 60).tipped("Datos :"),
              })
              .named("?Group1"),
          rt::list("QBR", {{"Archivo", 16}, {"Ubicacion", 60}, {"Funcion", 20}}),
          rt::button("?Button4", "Verificar"),
          rt::button("?Button3", "Aceptar"),
          rt::button("?Close", "Salir"),
          rt::progress("GLO:TREG"),
      }};
  return def;
}

const module::WindowProcedure& kProcedure = module::registerProcedure({
    .exportName = "TAVO:INSTAPL",
    .procedureName = "Tavo:InstAPL",
    .window = applicationInstallationWindow,
    .securedControls = {"?glo:modelotpwi", "?LookupFile", "?Glo:PathEMP", "?Glo:PathCia",
                        "?Loc:PathDLL", "?Glo:PathSyf", "?glo:pathclarion", "?loc:pathdatos",
                        "?Button4", "?Button3", "?Close"},
    .entry = TAVO_INSTAPL,
});

class ApplicationInstallation : public AssistantWindow {
 public:
  ApplicationInstallation() : AssistantWindow(kProcedure) {
    window().bind("GLO:TIPOAPL", tipoApl_);
    window().bind("GLO:PATHEMP", pathEmp_);
    window().bind("GLO:PATHCIA", pathCia_);
    window().bind("LOC:PATHDLL", pathDll_);
    window().bind("GLO:PATHSYF", pathSyf_);
    window().bind("GLO:PATHCLARION", pathClarion_);
    window().bind("LOC:PATHDATOS", pathDatos_);
    window().bindList("QBR", view_);
  }

 protected:
  void beforeOpen() override { cancelWith("?Close"); }

  int ask() override {
    auto& s = suite::values();
    controls_.noteSecurityHidden();
    files_.clear();
    tipoApl_.set("Reinstalacion");
    pathDll_.set(s.gloPathdll.get());
    settings::ApplicationInstallationSettings stored =
        settings::readApplicationInstallationSettings();
    modeloTpwi_.set(stored.model);
    pathCia_.set(stored.generalFolder);
    pathSyf_.set(stored.systemFolder);
    pathEmp_.set(stored.zipFolder);
    pathClarion_.set(stored.clarionFolder);
    pathDatos_.set(s.gloPath.get());
    applyLayout();
    return suite::WindowManager::ask();
  }

  int takeAccepted(const rt::Event& event) override {
    int result = FramedWindow::takeAccepted(event);
    if (result != suite::kLevelBenign) return result;
    if (is(event, "?GLO:MODELOTPWI")) {
      applyLayout();
      reset();
    } else if (is(event, "?LookupFile")) {
      lookUpModel();
    } else if (is(event, "?Button4")) {
      verify();
    } else if (is(event, "?Button3")) {
      install();
    }
    return result;
  }

  // Nothing of this window completes it; the keys are written after each install step instead,
  // and here should anything ever close it completed.
  void closing() override {
    if (response == suite::kRequestCompleted) writeSettings();
  }

 private:
  void applyLayout() override {
    controls_.show("?Button3", false);
    controls_.show("?Button4", true);
  }

  void writeSettings() {
    if (auto failed = settings::writeApplicationInstallationSettings(
            {modeloTpwi_.get(), pathCia_.get(), pathSyf_.get(), pathEmp_.get(),
             pathClarion_.get()})) {
      failedToWrite(std::string(*failed));
    }
  }

  // The verify step: the model's archives with their target folders. Nothing that the command
  // interpreter would read as its own gets past it: a zip source folder holding such a character
  // stops the step, and an entry holding one is refused by name.
  void verify() {
    update();
    if (auto refusal = zipFolderRefusal(pathEmp_.get())) {
      files_.clear();
      tell(*refusal, rt::Icon::kExclamation);
      return;
    }
    ApplicationModelFolders folders{pathCia_.get(), pathDll_.get(), pathSyf_.get(),
                                    pathClarion_.get(), pathDatos_.get()};
    frame::Progress progress = startProgress();
    readApplicationModel(out_, modeloTpwi_.get(), tipoApl_.get(), folders, files_,
                         [&](int percent) { progress.show(percent); });
    for (const QbrEntry& entry : files_.snapshot()) {
      auto refusal = entryRefusal(entry, pathEmp_.get());
      if (!refusal) continue;
      if (auto at = files_.find([&](const QbrEntry& e) { return e.archivo == entry.archivo; })) {
        files_.remove(*at);
      }
      tell(*refusal, rt::Icon::kExclamation);
    }
    if (files_.empty()) {
      tell("Revise ubicacion del Modelo " + std::string(rtrim(modeloTpwi_.get())),
           rt::Icon::kInformation);
      return;
    }
    controls_.show("?Button3", true);
    controls_.show("?Button4", false);
    reset();
  }

  // The install step: "unzip.bat" in the application's general folder, one command a listed
  // entry in list order, started without waiting for it. Attached and started by the same full
  // path, however long the folder.
  void install() {
    if (!modelGiven()) return;
    controls_.disableAll();
    std::string batchPath = std::string(rtrim(pathCia_.get())) + "unzip.bat";
    suite::values().gloOuput.set(batchPath);
    std::string zipFolder = pathEmp_.get();
    // The folder may have been changed since the verify step; then no command is written.
    if (auto refusal = zipFolderRefusal(zipFolder)) {
      tell(*refusal, rt::Icon::kExclamation);
    }
    // What the batch file does shows in its run; a batch file that could not be written is
    // neither started nor kept.
    bool written = out_.create(batchPath);
    std::vector<QbrEntry> entries = files_.snapshot();
    frame::Progress progress = startProgress(static_cast<long long>(entries.size()));
    long long commands = 0;
    for (const QbrEntry& entry : entries) {
      progress.step();
      if (auto command = unzipCommand(entry, zipFolder)) {
        written = out_.writeLine(*command) && written;
        ++commands;
      }
    }
    written = out_.close() && written;
    if (commands > 0 && !written) {
      failedToWrite(batchPath);
      controls_.restoreEnabled();
      return;
    }
    if (commands == 0) {
      tell("Instalacion no realizada ", rt::Icon::kQuestion);
      endProcedure();
    }
    std::string count = std::to_string(commands) + (commands == 1 ? " archivo" : " archivos");
    window().notice(launcher().start(batchPath)
                        ? "unzip.bat iniciado: " + count + " a desempaquetar"
                        : "unzip.bat escrito (" + count + ") pero no se pudo iniciar");
    progress.finish();
    controls_.restoreEnabled();
    writeSettings();
    applyLayout();
    files_.clear();
    reset();
  }

  rt::TextVariable tipoApl_{15};      // GLO:TIPOAPL
  rt::TextVariable pathCia_{60};      // GLO:PATHCIA: "PathCia" of "INSTALAAPL"
  rt::TextVariable pathSyf_{60};      // GLO:PATHSYF: "PathModelos"
  rt::TextVariable pathEmp_{60};      // GLO:PATHEMP: "PathZip"
  rt::TextVariable pathClarion_{60};  // GLO:PATHCLARION: "PathCw20"
  rt::TextVariable pathDll_{60};
  rt::TextVariable pathDatos_{60};
  FileList files_;
  rt::ListAdapter<QbrEntry> view_{
      files_,
      {[](const QbrEntry& e) { return e.archivo; }, [](const QbrEntry& e) { return e.ubicacion; },
       [](const QbrEntry& e) { return e.funcion; }}};
  TextFile out_;
};

}  // namespace

}  // namespace tavo::install

extern "C" TAVO_API void TAVO_INSTAPL(void) {
  tavo::frame::runProcedure<tavo::install::ApplicationInstallation>();
}
