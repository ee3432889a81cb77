// The file dialogs list the working folder, which holds the suite database, while the program
// keeps working on it: listing it must not cost the database its locks. On Linux, closing any
// descriptor of a file drops every lock the process holds on that file; without its lock on the
// shared-memory file, an outside reader takes itself for the last user and removes the
// write-ahead log under the program, and the writes that follow are lost or corrupt the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <thread>

#include "runtime/qt/qt_dialogs.h"
#include "runtime/qt/test_application.h"
#include "store/database.h"
#include "store/file.h"
#include "store/records.h"
#include "tests/support/suite_folder.h"
#include "tests/support/temp_folder.h"

namespace tavo::rt::qt {
namespace {

// The POSIX locks this process holds on the files with the given inode numbers, without their
// ordinal. Each descriptor's fdinfo lists the locks taken through it, and is read in one go;
// /proc/locks lists every process's locks a page at a time, so while other processes take and
// drop locks between two of its pages a reading of it repeats or skips lines.
std::multiset<std::string> ourLocks(const std::set<unsigned long>& inodes) {
  std::multiset<std::string> held;
  for (const auto& descriptor : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::ifstream in("/proc/self/fdinfo/" + descriptor.path().filename().string());
    for (std::string line; std::getline(in, line);) {
      // "lock:\t1: POSIX  ADVISORY  READ 4242 fe:00:1234 128 128"
      if (!line.starts_with("lock:")) continue;
      std::istringstream fields(line);
      std::string label, ordinal, kind, advisory, mode, owner, device;
      if (!(fields >> label >> ordinal >> kind >> advisory >> mode >> owner >> device)) continue;
      if (owner != std::to_string(getpid())) continue;
      unsigned long inode = std::stoul(device.substr(device.rfind(':') + 1));
      if (inodes.contains(inode)) held.insert(line.substr(line.find(' ') + 1));
    }
  }
  return held;
}

std::set<unsigned long> inodesOf(const std::string& database) {
  std::set<unsigned long> inodes;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    struct stat info {};
    if (::stat((database + suffix).c_str(), &info) == 0) inodes.insert(info.st_ino);
  }
  return inodes;
}

// What an outside sqlite3 prints for `sql`, or what went wrong.
std::string outsideQuery(const std::string& database, const std::string& sql) {
  std::string command = "sqlite3 -cmd '.timeout 10000' '" + database + "' \"" + sql + "\" 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "no se pudo correr sqlite3";
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  int status = pclose(pipe);
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return status == 0 ? output : "sqlite3 falló: " + output;
}

// Shows the dialog until its folder is listed and every row's name, type and icon were asked
// for, as a view showing them all does; then closes it.
void listFully(QFileDialog& dialog) {
  dialog.setViewMode(QFileDialog::Detail);
  dialog.show();
  auto* files = dialog.findChild<QFileSystemModel*>();
  ASSERT_TRUE(files);
  bool listed = false;
  QObject::connect(files, &QFileSystemModel::directoryLoaded, &dialog,
                   [&](const QString& folder) { listed = listed || folder == files->rootPath(); });
  QElapsedTimer clock;
  clock.start();
  while (!listed && clock.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  QModelIndex root = files->index(files->rootPath());
  ASSERT_GE(files->rowCount(root), 1);
  for (int row = 0; row < files->rowCount(root); ++row) {
    for (int column = 0; column < files->columnCount(root); ++column) {
      QModelIndex cell = files->index(row, column, root);
      (void)files->data(cell, Qt::DisplayRole);
      (void)files->data(cell, Qt::DecorationRole);
    }
  }
  for (auto* view : dialog.findChildren<QTreeView*>()) view->grab();
  // Icons are gathered on a thread of their own; give it time to reach every file.
  clock.restart();
  while (clock.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  dialog.reject();
}

// A window's thread: it keeps its connection to the database open from its first read, and
// writes the calendar's twelve periods when told to.
class CalendarWindowThread {
 public:
  CalendarWindowThread() : thread_([this] { run(); }) { opened_.get_future().wait(); }
  ~CalendarWindowThread() {
    if (thread_.joinable()) {
      write_.set_value();
      thread_.join();
    }
  }
  // The number of periods it stored.
  int writePeriods() {
    write_.set_value();
    thread_.join();
    return written_;
  }

 private:
  void run() {
    store::File<store::CaiRecord> cai;
    (void)cai.records();
    opened_.set_value();
    write_future_.wait();
    for (int month = 1; month <= 12; ++month) {
      store::CaiRecord period;
      period.compania = "01";
      period.ano = "2030";
      period.periodo = (month < 10 ? "0" : "") + std::to_string(month);
      if (cai.add(period) == store::Status::kOk) ++written_;
    }
  }

  std::promise<void> opened_;
  std::promise<void> write_;
  std::shared_future<void> write_future_ = write_.get_future().share();
  int written_ = 0;
  std::thread thread_;
};

class FileDialogLocks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureTestApplication(); }

  FileDialogLocks() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder_.path());
  }
  ~FileDialogLocks() override {
    store::Database::close();
    std::filesystem::current_path(previous_);
  }

  test::TempFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(FileDialogLocks, ListingTheDatabaseFolderKeepsItsLocksAndEveryRow) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3";
  const std::string database = folder_.at("suite.db");
  ASSERT_TRUE(test::openSampleDatabase(database));
  folder_.write("Archivos.mdl", "cue C:\\DAT\\\r\n");
  folder_.write("O_files.cla", "CUE\r\n");
  folder_.write("Zul.Ini", "[Zul]\r\n");
  folder_.write("funx.txt", "E1\r\n");
  CalendarWindowThread window;
  std::set<unsigned long> inodes = inodesOf(database);
  std::multiset<std::string> before = ourLocks(inodes);
  ASSERT_FALSE(before.empty());

  // The lookups' dialogs: the models', the data-file list's, the INI file's, the text files'.
  const std::vector<std::pair<std::string, std::vector<FileFilter>>> lookups = {
      {"Buscar Modelo", {{"Modelos", "arch*.mdl"}, {"Todos los Modelos", "*.mdl"}}},
      {"Buscar Archivo", {{"O_files.cla", "*.cla"}}},
      {"Buscar Archivo", {{"Zul.Ini", "*.ini"}}},
      {"Buscar Archivos", {{"Archivos TXT", "*.txt"}, {"Todos", "*.*"}}},
  };
  for (const auto& [title, filters] : lookups) {
    FileDialogRequest lookup;
    lookup.title = title;
    lookup.filters = filters;
    // Each of its filters shown from the start, as a fresh dialog lists the folder.
    for (std::size_t chosen = 0; chosen < filters.size(); ++chosen) {
      std::unique_ptr<QFileDialog> dialog(makeFileDialog(lookup, nullptr));
      dialog->selectNameFilter(dialog->nameFilters().value(static_cast<int>(chosen)));
      listFully(*dialog);
      EXPECT_EQ(ourLocks(inodes), before) << title << " " << filters[chosen].pattern;
    }
  }

  EXPECT_EQ(outsideQuery(database, "SELECT count(*) FROM zus"), "1");
  EXPECT_EQ(window.writePeriods(), 12);
  EXPECT_EQ(outsideQuery(database, "SELECT count(*) FROM cai WHERE ano = '2030'"), "12");
  EXPECT_EQ(outsideQuery(database, "PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace tavo::rt::qt
