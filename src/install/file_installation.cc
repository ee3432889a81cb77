// TAVO:INSTARH, the file installation assistant: records where each of the suite's data files
// lives, for the current company and application, in the registry of installed files.
#include <string>
#include <string_view>
#include <vector>

#include "frame/framed_window.h"
#include "frame/progress.h"
#include "install/assistant_window.h"
#include "install/file_list.h"
#include "install/model_reader.h"
#include "module/exports.h"
#include "module/vervrf.h"
#include "module/window_procedures.h"
#include "platform/fixed_text.h"
#include "platform/suite_path.h"
#include "platform/text_file.h"
#include "settings/settings.h"
#include "store/file.h"
#include "store/records.h"
#include "suite/error_class.h"
#include "suite/file_manager.h"
#include "suite/registry.h"
#include "suite/shared_values.h"
#include "suite/siblings.h"

// Declared ahead because the registration below stores its address as the entry, while the
// definition has to follow the FileInstallation class that it runs.
extern "C" TAVO_API void TAVO_INSTARH(void);

namespace tavo::install {

namespace {

constexpr std::size_t kLocationWidth = 60;           // QBR:UBICACION
constexpr std::size_t kRegistryNameWidth = 5;        // ARH:ARCHIVO
constexpr std::size_t kRegistryLocationWidth = 192;  // ARH:UBICACION

// Built on the first call and shared afterwards. The model's prompt carries an explicit name
// because applyLayout shows and hides it together with its entry; a control renamed here has to be
// renamed there and in takeAccepted too.
const rt::WindowDef& fileInstallationWindow() {
  static const rt::WindowDef def = {
      "tavo$tavo005",
      "Asistente para la Instalación de Archivos",
      330,
      290,
      "MS Sans Serif",
      {
          rt::prompt("Tipo de Instalacion :"),
          rt::dropList("GLO:TIPOARH", {"Automatica", "Manual"}, 15).tipped("Tipo de Instalacion"),
          rt::prompt("Ubicacion del Modelo de Instalacion :").named("?GLO:MODELOTPWI:Prompt"),
          rt::entry("GLO:MODELOTPWI", 60).tipped("Ubicacion del Modelo de Instalacion"),
          rt::button("?LookupFile", "..."),
          rt::list("QBR", {{"Archivo", 16}, {"Ubicacion", 60}}),
          rt::group(
              "Ubicación Archivos",
              {
                  rt::prompt("General de Datos :"),
                  rt::entry("GLO:PATHCIA", 60).tipped("Ubicación General de Archivos"),
                  rt::prompt("Librerías Dll :"),
                  rt::entry("LOC:PATHDLL", 60).tipped("Ubicación Librerías del Sistema"),
                  rt::prompt("Sistema (Zuldat) :"),
                  rt::entry("GLO:PATHSYF", 60).tipped("Ubicación General de Archivos del Sistema"),
                  rt::prompt("Específicos :"),
                  rt::entry("GLO:PATHEMP", 60)
                      .tipped("Ubicación Archivos Específicos de la Empresa"),
                  rt::prompt("Tipo Clarion :"),
                  rt::entry("LOC:PATHCLARION", 60).tipped("Clarion :"),
              })
              .named("?Group1"),
          rt::button("?Button4", "Verificar"),
          rt::button("?Button3", "Aceptar"),
          rt::button("?Close", "Salir"),
          rt::progress("GLO:TREG"),
          rt::button("?Button5", "Anterior"),
      }};
  return def;
}

// Initialised with the module's globals. The window is passed as a function, not as a finished
// definition. The secured controls repeat the TAVO:INSTARH row of procedureTable in the same
// order.
const module::WindowProcedure& kProcedure = module::registerProcedure({
    .exportName = "TAVO:INSTARH",
    .procedureName = "Tavo:InstARH",
    .window = fileInstallationWindow,
    .securedControls = {"?glo:modelotpwi", "?LookupFile", "?Glo:PathCia", "?Loc:PathDLL",
                        "?Glo:PathSyf", "?Glo:PathEMP", "?loc:pathClarion", "?Button4", "?Button3",
                        "?Close", "?Button5"},
    .entry = TAVO_INSTARH,
});

// The automatic path runs in two steps that share files_: verify fills the list from the model and
// the registry, and install writes it to the registry and empties it. The layout for that path
// offers "?Button3" only after verify, while for "Manual" the same button leads to
// suite::TUSBE_BRWARH and the list plays no part.
class FileInstallation : public AssistantWindow {
 public:
  FileInstallation() : AssistantWindow(kProcedure) {
    window().bind("GLO:TIPOARH", tipoArh_);
    window().bind("GLO:PATHCIA", pathCia_);
    window().bind("LOC:PATHDLL", pathDll_);
    window().bind("GLO:PATHSYF", pathSyf_);
    window().bind("GLO:PATHEMP", pathEmp_);
    window().bind("LOC:PATHCLARION", pathClarion_);
    window().bindList("QBR", view_);
  }

 protected:
  void beforeOpen() override { cancelWith("?Close"); }

  // Fills the variables from the stored settings before handing over to the base class's ask. The
  // hidden controls are noted first, because applyLayout hides "?Button3" for "Automatica"; noted
  // after that, the button would count as hidden by security and verify could never show it.
  int ask() override {
    controls_.noteSecurityHidden();
    files_.clear();
    tipoArh_.set("Automatica");
    settings::FileInstallationSettings stored = settings::readFileInstallationSettings();
    modeloTpwi_.set(stored.model);
    pathSyf_.set(stored.systemFolder);
    pathEmp_.set(stored.companyFolder);
    pathCia_.set(stored.generalFolder);
    pathClarion_.set(stored.clarionFolder);
    pathDll_.set(stored.libraryFolder);
    applyLayout();
    return suite::WindowManager::ask();
  }

  int takeAccepted(const rt::Event& event) override {
    int result = FramedWindow::takeAccepted(event);
    if (result != suite::kLevelBenign) return result;
    if (is(event, "?GLO:TIPOARH")) {
      // The application assistant takes its initial library folder from this shared value, so
      // accepting the installation type here passes the folder on.
      suite::values().gloPathdll.set(pathDll_.get());
      applyLayout();
    } else if (is(event, "?GLO:MODELOTPWI")) {
      // A different model makes the earlier verify step out of date. The automatic layout hides
      // "?Button3" again, so the list has to be verified anew before it can be installed.
      applyLayout();
      reset();
    } else if (is(event, "?LookupFile")) {
      lookUpModel();
    } else if (is(event, "?Button4")) {
      verify();
    } else if (is(event, "?Button3")) {
      if (sameName(tipoArh_.get(), "Manual")) {
        suite::TUSBE_BRWARH();
      } else {
        install();
      }
    } else if (is(event, "?Button5")) {
      update();
      controls_.show("?Button3", false);
      controls_.show("?Button4", true);
      reset();
    }
    return result;
  }

 private:
  // Any type but "Manual" is laid out for the automatic installation.
  void applyLayout() override {
    bool automatic = !sameName(tipoArh_.get(), "Manual");
    controls_.show("?Button4", automatic);
    controls_.show("?Button3", !automatic);
    for (std::string_view control : {"?GLO:MODELOTPWI:Prompt", "?GLO:MODELOTPWI", "?LookupFile",
                                     "?QBR", "?Group1", "?GLO:TREG"}) {
      controls_.show(control, automatic);
    }
  }

  std::string modelPath() const { return std::string(rtrim(modeloTpwi_.get())); }

  // The verify step: the model's files, then the registered files of the current company and
  // application that the model does not name and that lie elsewhere than their default folder.
  void verify() {
    update();
    controls_.show("?Button3", true);
    controls_.show("?Button4", false);
    FileModelFolders folders{pathCia_.get(), pathDll_.get(), pathSyf_.get(), pathEmp_.get(),
                             pathClarion_.get()};
    frame::Progress progress = startProgress();
    std::size_t linesRead =
        readFileModel(out_, modeloTpwi_.get(), folders, module::usesClarionDriver, files_,
                      [&](int percent) { progress.show(percent); });
    // A model without lines is reported but does not end the step, since the registered files
    // added next may still give install something to do.
    if (linesRead == 0) {
      tell("Revise ubicacion del Modelo " + modelPath(), rt::Icon::kInformation);
    }
    // The model goes first because addRegisteredFiles skips names that are already listed, and the
    // length check goes last so that it covers the entries of both sources.
    addRegisteredFiles(progress);
    refuseLongLocations();
  }

  // A location longer than the list's field even in its short form is never cut to fit: its
  // file is left out, and the user told.
  void refuseLongLocations() {
    // The loop walks a snapshot because it removes rows from files_, and each row is found again
    // by name since removals shift positions. A location of 60 characters stays, one of 61 is
    // dropped; trailing blanks do not count.
    for (const QbrEntry& entry : files_.snapshot()) {
      if (charCount(rtrim(entry.ubicacion)) <= kLocationWidth) continue;
      if (auto at = files_.find([&](const QbrEntry& e) { return e.archivo == entry.archivo; })) {
        files_.remove(*at);
      }
      tell("No se instalará " + std::string(rtrim(entry.archivo)) + ": su ubicación " +
               std::string(rtrim(entry.ubicacion)) + " tiene más de " +
               std::to_string(kLocationWidth) + " caracteres, también en su forma corta",
           rt::Icon::kExclamation);
    }
  }

  void addRegisteredFiles(frame::Progress& progress) {
    auto& v = suite::values();
    std::string company(rtrim(v.gloCompania.get()));
    std::string application(rtrim(v.gloAplicacion.get()));
    std::string general(rtrim(pathCia_.get()));
    std::string clarion(rtrim(pathClarion_.get()));
    store::File<store::ArhRecord> arh;
    // The total is taken before the range is set, so it is not the number of matching records:
    // with a total of 400 and 100 matches, the bar reaches 25 before finish clears it.
    progress.start(arh.records());
    // With the file name left empty, reading starts at the first record of this company and
    // application. The loop relies on the key order and stops at the first record of another pair
    // instead of reading on to the end.
    store::ArhRecord from;
    from.compania = company;
    from.aplicacion = application;
    arh.set(from);
    for (store::ArhRecord record; arh.next(record);) {
      if (!sameName(record.compania, company) || !sameName(record.aplicacion, application)) break;
      progress.step();
      std::string name(rtrim(record.archivo));
      bool byFolderAndName = module::usesClarionDriver(upper(name));
      std::string listed = lower(name);
      QbrEntry key;
      key.archivo = listed;
      if (files_.findSorted(key, byName)) continue;
      // No separator is added, so the Clarion folder has to end in one already: for a file that
      // usesClarionDriver accepts, "C:\CW\" and "TAB01" give "C:\CW\tab01". Any other file gets
      // the general folder alone.
      std::string whole = byFolderAndName ? clarion + listed : general;
      // When no form fits, the whole path is kept, so that refuseLongLocations can name it to the
      // user and remove the entry.
      std::string location = pathFitting(whole, kLocationWidth).value_or(whole);
      // This comparison minds case: a stored "C:\App\" against "C:\APP\" puts the file on the
      // list, although writeRegistry compares in upper case.
      if (std::string_view(rtrim(record.ubicacion)) != location) {
        QbrEntry entry;
        entry.archivo = listed;
        entry.ubicacion = location;
        files_.insertSorted(std::move(entry), byName);
      }
    }
    progress.finish();
  }

  // The install step: every listed location into the registry, then the suite reloads it.
  void install() {
    // The guard comes before disableAll, because leaving after it would skip restoreEnabled and
    // keep the controls disabled.
    if (!modelGiven()) return;
    controls_.disableAll();
    frame::Progress progress = startProgress();
    if (files_.empty()) {
      tell("Archivos no instalados " + modelPath(), rt::Icon::kQuestion);
    } else {
      int recorded = writeRegistry(progress);
      window().notice(std::to_string(recorded) +
                      (recorded == 1 ? " archivo registrado" : " archivos registrados"));
    }
    suite::LEERARH();
    files_.clear();
    progress.finish();
    controls_.restoreEnabled();
    // The settings are written whether or not any file was recorded, and a failure here is only
    // reported: it does not undo the registry's changes.
    if (auto failed = settings::writeFileInstallationSettings(
            {modeloTpwi_.get(), pathSyf_.get(), pathEmp_.get(), pathCia_.get(), pathClarion_.get(),
             pathDll_.get()})) {
      failedToWrite(std::string(*failed));
    }
    files_.clear();
    tipoArh_.set("Manual");
    applyLayout();
    reset();
  }

  // A record is added for a file the registry does not hold, and rewritten when its location
  // differs from the listed one, in upper case; a refused write is reported and passed over.
  // Every write is one transaction: a crash in the middle leaves the registry as it was. How
  // many the registry holds as listed afterwards.
  int writeRegistry(frame::Progress& progress) {
    auto& v = suite::values();
    std::string company(rtrim(v.gloCompania.get()));
    std::string application(rtrim(v.gloAplicacion.get()));
    std::vector<QbrEntry> entries = files_.snapshot();
    suite::DataFileStep step("archivos del registro de archivos instalados");
    suite::Access<store::ArhRecord> arh;
    if (!arh.stream()) return 0;
    progress.start(static_cast<long long>(entries.size()));
    int recorded = 0;
    for (const QbrEntry& entry : entries) {
      progress.step();
      store::ArhRecord record;
      record.compania = company;
      record.aplicacion = application;
      record.archivo = fit(upper(rtrim(entry.archivo)), kRegistryNameWidth);
      // Held apart from the record, because a successful fetch fills the record with the stored
      // location, which is then compared with this one.
      std::string location = fit(entry.ubicacion, kRegistryLocationWidth);
      if (!arh.tryFetch(record)) {
        record.ubicacion = location;
        if (arh.insert(record)) ++recorded;
      } else if (upper(rtrim(record.ubicacion)) != upper(location)) {
        // The fetch matched the key exactly: only the location changes.
        record.ubicacion = location;
        if (arh.update(record)) ++recorded;
      } else {
        // A record that already agrees counts too: of 10 listed files, 7 unchanged, 2 added and 1
        // refused give 9.
        ++recorded;
      }
    }
    // If the flush fails, none of the counted writes were kept, so the count is dropped and 0
    // returned.
    if (arh.flush()) return recorded;
    step.nothingStored();
    return 0;
  }

  rt::TextVariable tipoArh_{15};  // GLO:TIPOARH
  rt::TextVariable pathCia_{60};  // GLO:PATHCIA: the company's "PathCia"
  rt::TextVariable pathSyf_{60};  // GLO:PATHSYF: "PathModelos"
  rt::TextVariable pathEmp_{60};  // GLO:PATHEMP: the company's "PathEmpresa"
  rt::TextVariable pathDll_{60};
  rt::TextVariable pathClarion_{60};
  // Declared before view_, which is constructed from it; members are built in the order of their
  // declaration.
  FileList files_;
  rt::ListAdapter<QbrEntry> view_{
      files_,
      {[](const QbrEntry& e) { return e.archivo; }, [](const QbrEntry& e) { return e.ubicacion; }}};
  TextFile out_;
};

}  // namespace

}  // namespace tavo::install

extern "C" TAVO_API void TAVO_INSTARH(void) {
  tavo::frame::runProcedure<tavo::install::FileInstallation>();
}
