/*
 * Copies a suite database to another location, each a file or a server, and returns 0, or 1 after
 * a message on stderr. The source is checked and opened before the target, so a bad source fails
 * before the target is opened.
 */
#include "host/copy_database.h"

#include <filesystem>
#include <iostream>

#include "store/database.h"
#include "store/database_copy.h"
#include "store/location.h"

namespace tavo::host {

namespace {

int fail(const std::string& message) {
  std::cerr << "tavo-host: " << message << std::endl;
  return 1;
}

std::string quoted(const std::string& location) {
  return "'" + store::shownLocation(location) + "'";
}

}  // namespace

int copyDatabase(const std::string& source, const std::string& target) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // equivalent() catches one file under two spellings; with `ec`, a target that does not exist yet
  // gives false instead of throwing.
  if (target == source ||
      (!store::isServerLocation(target) && fs::equivalent(source, target, ec))) {
    return fail("la base de datos destino " + quoted(target) + " es la misma de origen");
  }
  if (!store::isServerLocation(source) && !fs::exists(source, ec)) {
    return fail("la base de datos " + quoted(source) + " no existe: no hay nada que copiar");
  }
  std::string error;
  auto from = store::Database::connectTo(source, false, error);
  if (!from) return fail(error);
  // Taken before the target is opened, which may create it; a failed copy deletes only a file that
  // was not there before.
  const bool newFile = !store::isServerLocation(target) && !fs::exists(target, ec);
  auto to = store::Database::connectTo(target, true, error);
  if (!to) return fail(error);

  error =
      store::copySuite(*from, *to, [](const store::TableDef& table, const store::TableSum& sum) {
        std::cout << table.name << ": " << sum.rows << (sum.rows == 1 ? " registro" : " registros")
                  << ", suma " << std::hex << sum.checksum << std::dec << std::endl;
      });
  // Lets go of the target before its files are removed.
  to.reset();
  if (!error.empty()) {
    if (newFile) {
      // A leftover SQLite journal could be taken for a later database's own.
      for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(target + suffix, ec);
    }
    return fail("no se copió la base de datos a " + quoted(target) + ": " + error);
  }
  std::cout << "copiada " << quoted(source) << " a " << quoted(target) << std::endl;
  return 0;
}

}  // namespace tavo::host
