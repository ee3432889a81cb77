#include "host/host_app.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#include "host/batch_end.h"
#include "host/host_settings.h"
#include "host/install_layout.h"
#include "host/module_loader.h"
#include "host/sample_files.h"
#include "host/sample_suite.h"
#include "host/script_host.h"
#include "platform/launcher.h"
#include "platform/suite_path.h"
#include "platform/threads.h"
#include "runtime/runtime.h"
#include "runtime/script/script_runner.h"
#include "runtime/transcript.h"
#include "store/database.h"
#include "suite/error_class.h"
#include "suite/ini_class.h"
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
int runScript(const HostOptions& options, const HostSettings& settings, LoadedModule& module,
              suite::ErrorClass& errors, suite::INIClass& ini) {
  std::ifstream file;
  std::istream* script = &std::cin;
  if (options.script != "-") {
    file.open(options.script);
    if (!file) return failWith("no se puede leer el guion " + options.script);
    script = &file;
  }

  rt::Transcript::enable(stdout);
  HostScript host(module, errors, ini);
  auto run = [&](const std::function<void()>& afterCommand) {
    rt::ScriptRunner runner(host, std::chrono::seconds(settings.patienceSeconds));
    runner.setAfterCommand(afterCommand);
    if (auto init = reinterpret_cast<tavo_init_fn>(module.resolve("TAVO:INIT"))) {
      init(&errors, &ini);
    }
    int code = runner.run(*script, options.script == "-" ? "guion" : options.script);
    if (auto kill = reinterpret_cast<tavo_kill_fn>(module.resolve("TAVO:KILL"))) kill();
    return code;
  };
  if (options.backend == "qt") {
#ifdef TAVO_WITH_DESKTOP
    return runScriptWithQt(options.screenshots, run);
#else
    return failWith("esta compilación no tiene ventanas: --backend qt no está disponible");
#endif
  }
  return run({});
}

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
  return true;
}

int runHost(const HostOptions& options, const std::string& programFolder) {
  becomeMainThread();
  std::string workFolder = std::filesystem::current_path().string();

  SettingsResult read = readHostSettings(absolute("tavo-host.ini", workFolder));
  if (!read.settings) return failWith(read.error);
  const HostSettings& settings = *read.settings;

  DriveTable drives;
  for (const auto& [letter, folder] : settings.drives) drives.map(letter, folder);
  setDriveTable(drives);

  // The suite's values: the sample suite's unless the settings give them.
  SampleSuite sample;
  // The short form, as the suite's defaults are: no blank or foreign letter reaches a batch line.
  std::string here = currentShortFolder();
  sample.companyFolder = here + "\\EMP01\\";
  sample.otherCompanyFolder = here + "\\EMP02\\";
  auto& v = suite::values();
  for (const auto& [name, value] : settings.values) {
    rt::Variable* variable = suite::ValueRegistry::find(name);
    if (!variable) return failWith("tavo-host.ini: valor compartido desconocido " + name);
    variable->take(value);
  }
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
  for (const auto& [name, value] : settings.values) {
    std::string n = name;
    for (auto& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (n.rfind("ZUL:A_", 0) == 0) rightsGiven = true;
  }
  if (!rightsGiven) {
    v.zulAAdi.set(1);
    v.zulAMod.set(1);
    v.zulABor.set(1);
  }

  std::string databasePath = absolute(settings.database, workFolder);
  auto opened = store::Database::open(databasePath,
                                      [&](store::Connection& c) { seedSampleSuite(c, sample); });
  if (opened == store::Database::OpenResult::kCannotOpen ||
      opened == store::Database::OpenResult::kForeignSchema) {
    return failWith(store::Database::lastOpenError());
  }
  if (opened == store::Database::OpenResult::kCreated && settings.sampleFiles) {
    writeSampleFiles(workFolder);
  }

  suite::ErrorClass errors("host");
  errors.init(&suite::threadErrorStatus());
  if (!settings.log.empty()) errors.setLogFile(absolute(settings.log, workFolder));
  suite::INIClass ini("host");
  ini.init("tavo-host.ini");

  RecordingLauncher recording;
  TranscribedBatchLauncher batch(programFolder);
  setLauncher(settings.launcher == "record" ? static_cast<Launcher*>(&recording) : &batch);

  LoadedModule module;
  std::string loadError;
  if (!module.load(modulePath(settings.module, programFolder), loadError)) {
    return failWith(loadError);
  }

  int code;
  if (options.script.empty()) {
#ifdef TAVO_WITH_DESKTOP
    batch.whenEnded(noticeBatchEnd);  // only the desktop: a script's transcript stays in order
    errors.showToUser(true);
    code = runDesktop(module, errors, ini, options.screenshots);
#else
    std::cerr << "tavo-host: esta compilación no tiene ventanas; use --script GUION para correr "
                 "un asistente sin pantalla"
              << std::endl;
    return 1;
#endif
  } else {
    code = runScript(options, settings, module, errors, ini);
  }
  waitForStartedThreads();
  rt::Transcript::flush();
  module.unload();
  store::Database::close();
  // An unattended run must not pass for a good one when a data file refused what it was given.
  if (code == 0 && errors.reported() > 0) code = kExitDataFileErrors;
  return code;
}

}  // namespace tavo::host
