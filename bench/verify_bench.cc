// "Verificar" of the file installation (TAVO:INSTARH) over models of 2,500, 10,000 and 20,000
// lines, driven in-process through its headless window, against reading the same model's lines
// into a file list with the model reader alone, without a window, in the same run. The target:
// the window's "Verificar" within 2 x that reading for every size, so that its time grows with
// the model's length and not with its square.
//
//   verify_bench [--lines N ...] [--rounds R]
//
// The suite database and the models live in a scratch folder removed afterwards.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "host/sample_suite.h"
#include "install/file_list.h"
#include "install/model_reader.h"
#include "module/vervrf.h"
#include "module/window_procedures.h"
#include "platform/text_file.h"
#include "platform/threads.h"
#include "runtime/runtime.h"
#include "runtime/window_core.h"
#include "store/database.h"
#include "suite/shared_values.h"

namespace tavo::bench {
namespace {

using namespace std::chrono_literals;

// A file-installation model of `lines` lines: names of eight characters in an order that is not
// theirs, a location word, the folder-only mark on every other line, and a comment now and then.
std::string writeModel(const ScratchFolder& folder, long lines) {
  std::string path = folder.at("Arch" + std::to_string(lines) + ".mdl");
  std::ofstream out(path, std::ios::binary);
  const char* const kWords[] = {"PathDll", "PathEmp", "PathSyf", "PathClarion", "General"};
  for (long i = 0; i < lines; ++i) {
    if (i % 50 == 49) {
      out << "! grupo " << i / 50 << "\r\n";
      continue;
    }
    long n = (i * 7919) % lines;  // a permutation of 0 .. lines-1 when lines is not a multiple
    char line[64];
    std::snprintf(line, sizeof line, "F%07ld%-25s %s", n, kWords[n % 5], n % 2 ? "X" : "");
    out << line << "\r\n";
  }
  return path;
}

// The native path as the suite writes it: drive Z: is the root by default.
std::string suitePath(const std::string& native) {
  std::string path = "Z:" + native;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Waits until every started thread waits for its next event with none queued. The queue is read
// between two quiet moments with no activity in between: a thread that took the last event right
// after the first would otherwise pass for settled.
void settle() {
  auto deadline = std::chrono::steady_clock::now() + 120s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!waitUntilQuiet(50ms)) continue;
    unsigned long long stamp = activityStamp();
    if (rt::queuedEvents() == 0 && waitUntilQuiet(0ms) && activityStamp() == stamp) return;
  }
  die("the window did not settle");
}

// The module's reader alone: the model's lines into a file list, with the same driver check.
double readModelLines(const std::string& model) {
  TextFile file;
  install::FileList list;
  install::FileModelFolders folders{"C:\\DAT\\", "C:\\DLL\\", "C:\\SYF\\", "C:\\EMP\\",
                                    "C:\\CLA\\"};
  double start = now();
  std::size_t lines =
      install::readFileModel(file, model, folders, module::usesClarionDriver, list, [](int) {});
  double seconds = now() - start;
  if (lines == 0 || list.empty()) die("the model read as nothing: " + model);
  return seconds;
}

// "Verificar" in the window: the model typed into its entry, then the button, timed until the
// window waits again.
double verifyInWindow(const std::string& model) {
  const module::WindowProcedure* procedure = module::findProcedure("TAVO:INSTARH");
  if (procedure == nullptr) die("no TAVO:INSTARH");
  int thread = startThread(procedure->entry, 0, "TAVO:INSTARH");
  if (thread == 0) die("TAVO:INSTARH did not start");
  settle();
  auto open = rt::Runtime::openWindows();
  if (open.size() != 1) die("TAVO:INSTARH did not open");
  rt::WindowCore& window = *open.front();
  window.userType(*window.find("?GLO:MODELOTPWI"), model);
  window.userAccept(*window.find("?GLO:MODELOTPWI"));
  settle();
  double start = now();
  if (window.userAccept(*window.find("?Button4")) != rt::Refusal::kNone) die("Verificar refused");
  settle();
  double seconds = now() - start;
  if (window.control(*window.find("?QBR")).rows.empty()) {
    die("Verificar listed nothing; the model " +
        window.control(*window.find("?GLO:MODELOTPWI")).value);
  }
  window.userClose();
  settle();
  return seconds;
}

}  // namespace
}  // namespace tavo::bench

int main(int argc, char** argv) {
  using namespace tavo;
  using namespace tavo::bench;
  std::vector<long> sizes;
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--lines" && i + 1 < argc) {
      sizes.push_back(std::atol(argv[++i]));
    } else if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      die("usage: verify_bench [--lines N ...] [--rounds R]");
    }
  }
  if (sizes.empty()) sizes = {2500, 10000, 20000};

  ScratchFolder folder;
  std::error_code entered;
  std::filesystem::current_path(folder.path(), entered);
  if (entered) die("cannot enter " + folder.path());
  host::SampleSuite sample;
  sample.companyFolder = "C:\\EMP01\\";
  sample.otherCompanyFolder = "C:\\EMP02\\";
  if (store::Database::open(folder.at("suite.db"), [&](store::Connection& c) {
        host::seedSampleSuite(c, sample);
      }) != store::Database::OpenResult::kCreated) {
    die("cannot create the suite database");
  }
  auto& v = suite::values();
  v.zulUsuario.set(sample.user);
  v.zulAplicacion.set(sample.application);
  v.gloAplicacion.set(sample.application);
  v.gloCompania.set(sample.company);

  std::printf("Verificar of the file installation against the model reader alone, fastest of %d\n",
              rounds);
  std::printf("%8s %12s %12s %8s\n", "lines", "reader s", "Verificar s", "ratio");
  bool met = true;
  for (long lines : sizes) {
    std::string model = suitePath(writeModel(folder, lines));
    double reader = 1e9, verify = 1e9;
    // Rounds of each in turn, the fastest of each compared.
    for (int r = 0; r < rounds; ++r) {
      reader = std::min(reader, readModelLines(model));
      verify = std::min(verify, verifyInWindow(model));
    }
    double ratio = verify / reader;
    met = met && ratio <= 2.0;
    std::printf("%8ld %12.4f %12.4f %8.2f\n", lines, reader, verify, ratio);
  }
  std::printf("  target: Verificar within 2 x the reader for every size (%s)\n",
              met ? "met" : "NOT met");
  store::Database::close();
  return met ? 0 : 1;
}
