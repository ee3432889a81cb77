#include "host/host_app.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>

#include "host/batch_end.h"
#include "host/copy_database.h"
#include "host/host_settings.h"
#include "host/install_layout.h"
#include "host/module_loader.h"
#include "host/sample_files.h"
#include "host/sample_suite.h"
#include "host/script_host.h"
#include "platform/fixed_text.h"
#include "platform/launcher.h"
#include "platform/suite_path.h"
#include "platform/threads.h"
#include "runtime/runtime.h"
#include "runtime/script/script_runner.h"
#include "runtime/transcript.h"
#include "store/database.h"
#include "suite/error_class.h"
#include "suite/ini_class.h"
#include "suite/registry.h"
#include "suite/shared_values.h"

#ifdef TAVO_WITH_DESKTOP
#include "host/desktop.h"
#include "host/qt_session.h"
#endif

namespace tavo::host {

namespace {

int failWith(const std::string& message) {
  std::cerr << "tavo-host: " << message << std::endl;
  return 1;
}

// A launcher that only says what it would start.
class RecordingLauncher : public Launcher {
 public:
  bool start(std::string_view commandLine) override {
    rt::Transcript::write("exec " + std::string(commandLine));
    return true;
  }
};

// The batch runner, with its start in the transcript.
class TranscribedBatchLauncher : public BatchLauncher {
 public:
  using BatchLauncher::BatchLauncher;
  bool start(std::string_view commandLine) override {
    bool started = BatchLauncher::start(commandLine);
    rt::Transcript::write("exec " + std::string(commandLine) + (started ? "" : " (no iniciado)"));
    return started;
  }
};

std::string absolute(const std::string& path, const std::string& base) {
  std::filesystem::path p(path);
  return p.is_absolute() ? p.string() : (std::filesystem::path(base) / p).string();
}

void setDefault(rt::Variable& variable, const std::string& value) {
  if (variable.shown().empty()) variable.take(value);
}

// Runs the script: TAVO:INIT before its first command, TAVO:KILL after its last.
int runScript(const HostOptions& options, const HostSettings& settings, std::istream& script,
              LoadedModule& module, suite::ErrorClass& errors, suite::INIClass& ini) {
  rt::Transcript::enable(stdout);
  HostScript host(module, errors, ini);
  auto run = [&](const std::function<void()>& afterCommand) {
    rt::ScriptRunner runner(host, std::chrono::seconds(settings.patienceSeconds));
    runner.setAfterCommand(afterCommand);
    if (auto init = reinterpret_cast<tavo_init_fn>(module.resolve("TAVO:INIT"))) {
      init(&errors, &ini);
    }
    int code = runner.run(script, options.script == "-" ? "guion" : options.script);
    if (auto kill = reinterpret_cast<tavo_kill_fn>(module.resolve("TAVO:KILL"))) kill();
    return code;
  };
#ifdef TAVO_WITH_DESKTOP
  if (options.backend == "qt") return runScriptWithQt(options.screenshots, run);
#endif
  return run({});
}

// What the run needs besides the settings, found before anything is written: the script's file,
// the windows of this build, a display for the desktop. Empty when all is there.
std::optional<std::string> missingForTheRun(const HostOptions& options, std::ifstream& scriptFile) {
  if (options.script.empty()) {
#ifdef TAVO_WITH_DESKTOP
    return desktopUnavailable();
#else
    return "esta compilación no tiene ventanas; use --script GUION para correr un asistente sin "
           "pantalla";
#endif
  }
#ifndef TAVO_WITH_DESKTOP
  if (options.backend == "qt") {
    return "esta compilación no tiene ventanas: --backend qt no está disponible";
  }
#endif
  if (options.script != "-") {
    scriptFile.open(options.script);
    if (!scriptFile) return "no se puede leer el guion " + options.script;
  }
  return std::nullopt;
}

void useDrives(const HostSettings& settings) {
  DriveTable drives;
  for (const auto& [letter, folder] : settings.drives) drives.map(letter, folder);
  setDriveTable(drives);
}

// The sample suite the host seeds a new database with, on the working folder.
SampleSuite sampleSuite() {
  SampleSuite sample;
  // The short form, as the suite's defaults are: no blank or foreign letter reaches a batch line.
  std::string here = currentShortFolder();
  sample.companyFolder = here + "\\EMP01\\";
  sample.otherCompanyFolder = here + "\\EMP02\\";
  return sample;
}

// The suite's values and the module's: those the settings give, then the sample suite's for the
// rest. Run once the module is loaded, so that its own values can be given too.
std::optional<std::string> setSharedValues(const HostSettings& settings,
                                           const SampleSuite& sample) {
  for (const auto& given : settings.values) {
    rt::Variable* variable = suite::ValueRegistry::find(given.name);
    if (!variable) {
      return settings.file + ", línea " + std::to_string(given.line) +
             ": valor compartido desconocido " + given.name;
    }
    variable->take(given.value);
  }
  std::string here = currentShortFolder();
  auto& v = suite::values();
  setDefault(v.gloCompania, sample.company);
  setDefault(v.gloCiausr, v.gloCompania.get());
  setDefault(v.gloAplicacion, sample.application);
  setDefault(v.zulAplicacion, v.gloAplicacion.get());
  setDefault(v.zulUsuario, sample.user);
  setDefault(v.zulGrupo, sample.group);
  setDefault(v.gloPath, sample.companyFolder);
  setDefault(v.gloPathdll, here + "\\DLL\\");
  setDefault(v.gloPathayuda, here + "\\AYUDA\\");
  setDefault(v.zulCnfopcion, "1.0");
  bool rightsGiven = false;
  for (const auto& given : settings.values) {
    if (upper(given.name).rfind("ZUL:A_", 0) == 0) rightsGiven = true;
  }
  if (!rightsGiven) {
    v.zulAAdi.set(1);
    v.zulAMod.set(1);
    v.zulABor.set(1);
  }
  return std::nullopt;
}

// A database setting as the store takes it: a server URI as it stands, a file path made absolute.
std::string databaseLocation(const std::string& location, const std::string& workFolder) {
  return store::isServerLocation(location) ? location : absolute(location, workFolder);
}

// Opens the suite database, creating it with the sample suite (and, when asked, its working
// files) when it is missing.
std::optional<std::string> openDatabase(const HostSettings& settings, const std::string& workFolder,
                                        const SampleSuite& sample) {
  auto opened = store::Database::open(databaseLocation(settings.database, workFolder),
                                      [&](store::Connection& c) { seedSampleSuite(c, sample); });
  if (opened == store::Database::OpenResult::kCannotOpen ||
      opened == store::Database::OpenResult::kForeignSchema) {
    return store::Database::lastOpenError();
  }
  if (opened == store::Database::OpenResult::kCreated && settings.sampleFiles) {
    writeSampleFiles(workFolder);
  }
  // Other workstations on the same server announce their registry changes.
  suite::listenForRegistryChanges();
  return std::nullopt;
}

// The host's error handler, INI manager and launcher, for the run.
struct HostObjects {
  HostObjects(const HostSettings& settings, const std::string& workFolder,
              const std::string& programFolder)
      : batch(programFolder) {
    errors.init(&suite::threadErrorStatus());
    if (!settings.log.empty()) errors.setLogFile(absolute(settings.log, workFolder));
    ini.init("tavo-host.ini");
    setLauncher(settings.launcher == "record" ? static_cast<Launcher*>(&recording) : &batch);
  }

  suite::ErrorClass errors{"host"};
  suite::INIClass ini{"host"};
  RecordingLauncher recording;
  TranscribedBatchLauncher batch;
};

}  // namespace

bool parseHostOptions(const std::vector<std::string>& arguments, HostOptions& options,
                      std::string& error) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= arguments.size()) {
        error = a + " necesita un valor";
        return false;
      }
      into = arguments[++i];
      return true;
    };
    if (a == "--script") {
      if (!value(options.script)) return false;
    } else if (a == "--backend") {
      if (!value(options.backend)) return false;
      if (options.backend != "headless" && options.backend != "qt") {
        error = "--backend es headless o qt, no " + options.backend;
        return false;
      }
    } else if (a == "--screenshots") {
      if (!value(options.screenshots)) return false;
    } else if (a == "--data-folder" || a == "--settings") {
      if (options.workFolder != WorkFolderChoice::kCurrent) {
        error = "--data-folder y --settings se excluyen: la carpeta de trabajo es una sola";
        return false;
      }
      if (a == "--settings" && !value(options.settingsFile)) return false;
      options.workFolder =
          a == "--settings" ? WorkFolderChoice::kSettings : WorkFolderChoice::kUserData;
    } else if (a == "--copy-database") {
      if (!value(options.copyTarget)) return false;
    } else if (a == "--help" || a == "-h") {
      options.help = true;
    } else {
      error = "argumento desconocido " + a;
      return false;
    }
  }
  // Pictures need real windows: the desktop's, or a script's through the Qt backend.
  if (!options.screenshots.empty() && !options.script.empty() && options.backend != "qt") {
    error = "--screenshots necesita --backend qt";
    return false;
  }
  if (!options.copyTarget.empty() && (!options.script.empty() || !options.screenshots.empty())) {
    error = "--copy-database no va con --script ni con --screenshots";
    return false;
  }
  return true;
}

// Everything that can stop the run is checked before the database and the sample files are
// made, so that a failed start leaves nothing behind.
int runHost(const HostOptions& options, const std::string& programFolder) {
  becomeMainThread();
  std::string workFolder = std::filesystem::current_path().string();
  SettingsResult read = readHostSettings(absolute("tavo-host.ini", workFolder));
  if (!read.settings) return failWith(read.error);
  const HostSettings& settings = *read.settings;
  if (!options.copyTarget.empty()) {
    return copyDatabase(databaseLocation(settings.database, workFolder),
                        databaseLocation(options.copyTarget, workFolder));
  }
  std::ifstream scriptFile;
  if (auto missing = missingForTheRun(options, scriptFile)) return failWith(*missing);
  useDrives(settings);

  LoadedModule module;
  std::string loadError;
  if (!module.load(modulePath(settings.module, programFolder), loadError)) {
    return failWith(loadError);
  }
  SampleSuite sample = sampleSuite();
  if (auto wrong = setSharedValues(settings, sample)) return failWith(*wrong);
  if (auto wrong = openDatabase(settings, workFolder, sample)) return failWith(*wrong);

  HostObjects host(settings, workFolder, programFolder);
  int code = 1;
  if (options.script.empty()) {
#ifdef TAVO_WITH_DESKTOP
    host.batch.whenEnded(noticeBatchEnd);  // only the desktop: a script's transcript stays in order
    host.errors.showToUser(true);
    code = runDesktop(module, host.errors, host.ini, options.screenshots);
#endif
  } else {
    std::istream& script = options.script == "-" ? std::cin : scriptFile;
    code = runScript(options, settings, script, module, host.errors, host.ini);
  }
  waitForStartedThreads();
  rt::Transcript::flush();
  module.unload();
  store::Database::close();
  // An unattended run must not pass for a good one when a data file refused what it was given.
  if (code == 0 && host.errors.reported() > 0) code = kExitDataFileErrors;
  return code;
}

}  // namespace tavo::host
