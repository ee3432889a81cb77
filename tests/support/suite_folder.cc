/*
 * Prepares a suite folder for end-to-end tests and opens its database for looking inside. The
 * constructor writes tavo-host.ini, and database() reads that file again on each call, so SQL
 * helpers and withDatabase follow a test's later changes to it. Paths on C: are translated to the
 * folder's "c" subfolder before files are read or written. withDatabase and openSampleDatabase
 * work in the test process through the shared store::Database, seeding the sample suite through a
 * callback.
 */
#include "tests/support/suite_folder.h"

#include <sstream>
#include <stdexcept>

#include "host/sample_suite.h"
#include "platform/codepage.h"
#include "platform/fixed_text.h"
#include "platform/suite_path.h"

namespace tavo::test {

// The TempFolder base is already built when database_ receives *this.
SuiteFolder::SuiteFolder(const std::vector<std::string>& values, const std::string& launcher)
    : database_(*this) {
  makeFolder("c");
  std::ostringstream ini;
  ini << "[Suite]\r\n";
  // Without this line database() falls back to the folder's suite.db.
  if (testsOnServer()) ini << "Database=" << database_.location() << "\r\n";
  ini << "Launcher=" << launcher << "\r\nPatience=120\r\nSampleFiles=0\r\n"
      << "[Drives]\r\nC=" << at("c") << "\r\n[Values]\r\n";
  for (const auto& v : values) ini << v << "\r\n";
  write("tavo-host.ini", ini.str());
}

std::string SuiteFolder::database() const {
  std::istringstream ini(exists("tavo-host.ini") ? read("tavo-host.ini") : "");
  for (std::string line; std::getline(ini, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "DATABASE=" has 9 characters, so a line with nothing after it is passed over and `location`
    // is never empty. The name matches in either case.
    if (line.size() > 9 && upper(line.substr(0, 9)) == "DATABASE=") {
      std::string location = line.substr(9);
      if (store::isServerLocation(location) || location.front() == '/') return location;
      return at(location);
    }
  }
  return at("suite.db");
}

std::string SuiteFolder::onC(std::string_view suitePath) const {
  std::string path(suitePath);
  if (path.size() < 2 || (path[0] != 'C' && path[0] != 'c') || path[1] != ':') {
    throw std::invalid_argument("not a C: path: " + path);
  }
  std::string native = at("c");
  // Skipping two characters keeps the separator: "C:\APP\x" adds "/APP/x", and "C:" alone gives
  // the folder itself.
  for (char c : path.substr(2)) native += c == '\\' ? '/' : c;
  return native;
}

void SuiteFolder::writeOnC(std::string_view suitePath, std::string_view utf8Text) const {
  std::string native = onC(suitePath);
  // Cuts off the folder and the slash after it, as write is given names relative to the folder.
  write(native.substr(path().size() + 1), utf8ToWindows1252(utf8Text));
}

std::string SuiteFolder::readOnC(std::string_view suitePath) const {
  std::string native = onC(suitePath);
  return read(native.substr(path().size() + 1));
}

HostRun SuiteFolder::run(const std::string& script,
                         const std::vector<std::string>& environment) const {
  return runHost(path(), script, {}, 120, environment);
}

void SuiteFolder::withDatabase(const std::function<void(store::Connection&)>& work) const {
  // The sample's company folders are those the host gives when the settings name none.
  DriveTable drives;
  // Gives this process the same C: mapping that the ini file gives the host.
  drives.map('C', at("c"));
  setDriveTable(drives);
  host::SampleSuite sample;
  std::string here = toSuitePath(path()).value_or(path());
  sample.companyFolder = here + "\\EMP01\\";
  sample.otherCompanyFolder = here + "\\EMP02\\";
  auto opened = store::Database::open(
      database(), [&](store::Connection& c) { host::seedSampleSuite(c, sample); });
  // An existing database and a newly made one are both fine here, unlike in openSampleDatabase.
  if (opened != store::Database::OpenResult::kOpened &&
      opened != store::Database::OpenResult::kCreated) {
    throw std::runtime_error(store::Database::lastOpenError());
  }
  work(store::Database::connection());
  store::Database::close();
}

// On success the database stays open for the caller, who has to close it.
bool openSampleDatabase(const std::string& nativePath) {
  host::SampleSuite sample;
  sample.companyFolder = "C:\\EMP01\\";
  sample.otherCompanyFolder = "C:\\EMP02\\";
  return store::Database::open(nativePath, [&](store::Connection& c) {
           host::seedSampleSuite(c, sample);
         }) == store::Database::OpenResult::kCreated;
}

std::vector<std::string> tableRows(store::Connection& connection, const store::TableDef& table) {
  std::vector<std::string> rows;
  // Builds a key below ordinary values, the smallest integer or an empty string per key column, so
  // that the seek starts at the beginning of the table.
  store::Row key(table.key.size());
  for (std::size_t i = 0; i < table.key.size(); ++i) {
    const auto& column = table.columns[table.key[i]];
    if (column.type == store::ColumnType::kInteger) {
      key[i] = std::int64_t{INT64_MIN};
    } else {
      key[i] = std::string();
    }
  }
  auto cursor = connection.seek(table, key);
  for (store::Row row; cursor && cursor->next(row);) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i) line += "|";
      if (const auto* s = std::get_if<std::string>(&row[i])) line += *s;
      if (const auto* n = std::get_if<std::int64_t>(&row[i])) line += std::to_string(*n);
      if (const auto* d = std::get_if<double>(&row[i])) {
        std::ostringstream number;
        // Default stream formatting keeps six significant digits: 0.1234567 is shown as 0.123457.
        number << *d;
        line += number.str();
      }
    }
    rows.push_back(line);
  }
  return rows;
}

}  // namespace tavo::test
