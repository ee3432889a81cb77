/*
 * Decides whether a server database can be opened as the suite's, and builds it when it holds no
 * tables. The check counts the tables of the current schema, then refuses, creates, or goes on to
 * read the marker row. Creation counts again inside its own transaction, because another program
 * may have made the tables after the first count; control then returns to the check, which treats
 * the database as one that was already there. A connection is handed over only on success; a
 * refusal carries a result and a message instead.
 */
#include "store/postgres_database.h"

#include <exception>

#include "store/location.h"
#include "store/postgres_statements.h"

namespace tavo::store::postgres {

namespace {

constexpr const char* kSuiteName = "tavo-suite";

std::string quotedLocation(const std::string& location) {
  return "'" + shownLocation(location) + "'";
}

Checked refused(Database::OpenResult result, std::string error) {
  Checked checked;
  checked.result = result;
  checked.error = std::move(error);
  return checked;
}

struct Tables {
  long long count = -1;  // -1: the server did not answer
  bool marker = false;
};

Tables tablesOf(PgConnection& connection) {
  Tables tables;
  // An aggregate without GROUP BY gives exactly one row, even over no tables, so row 0 can be read
  // without a check. Over no tables bool_or is null, and coalesce turns that into false.
  PGresult* result = connection.query(
      "SELECT count(*), coalesce(bool_or(tablename = $1), false) FROM pg_catalog.pg_tables "
      "WHERE schemaname = current_schema()",
      {"suite_schema"});
  if (!result) return tables;
  tables.count = std::stoll(PQgetvalue(result, 0, 0));
  tables.marker = PQgetvalue(result, 0, 1)[0] == 't';
  PQclear(result);
  return tables;
}

// Empty when it all committed, otherwise why not.
std::string buildSchemaAndSeed(PgConnection& building, const std::function<void(Connection&)>& seed,
                               bool& madeMeanwhile) {
  if (building.begin() != Status::kOk) return building.lastError();
  Tables tables = tablesOf(building);
  // A count of -1 means the query failed and its error is returned. A count above 0, say 5, means
  // another program built the schema first: the result is an empty string with madeMeanwhile set,
  // which tells the caller to check again.
  if (tables.count != 0) {
    std::string error = building.lastError();
    building.rollback();
    madeMeanwhile = tables.count > 0;
    return madeMeanwhile ? std::string() : error;
  }
  bool ok = true;
  for (const TableDef* table : suiteTables()) {
    // The && chain sends nothing more after the first failure, so lastError below still belongs to
    // the statement that failed.
    ok = ok && building.execute(createTable(*table)) == Status::kOk &&
         building.execute(createKeyIndex(*table)) == Status::kOk;
  }
  ok = ok && building.execute(
                 "CREATE TABLE suite_schema (name TEXT NOT NULL, version INTEGER NOT NULL)") ==
                 Status::kOk;
  if (ok) {
    std::string version = std::to_string(kSchemaVersion);
    PGresult* marker = building.query("INSERT INTO suite_schema (name, version) VALUES ($1, $2)",
                                      {kSuiteName, version.c_str()});
    ok = marker != nullptr;
    // PQclear accepts null, so the failed insert needs no branch of its own.
    PQclear(marker);
  }
  if (!ok) {
    std::string error = building.lastError();
    building.rollback();
    return error;
  }
  // The seed runs with the transaction still open, so its rows commit or vanish together with the
  // tables. Exceptions stop here so that the rollback is reached and the caller gets a message.
  if (seed) {
    std::string failure;
    try {
      seed(building);
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "excepción desconocida";
    }
    if (!failure.empty()) {
      building.rollback();
      return "la carga de los datos iniciales falló (" + failure + ")";
    }
  }
  if (building.commit() != Status::kOk) {
    return "la carga de los datos iniciales quedó sin terminar (" + building.lastError() + ")";
  }
  return {};
}

}  // namespace

Checked check(const std::string& location, const std::function<void(Connection&)>& seed,
              bool create) {
  std::unique_ptr<PgConnection> connection = PgConnection::open(location);
  if (!connection->connected()) {
    return refused(Database::OpenResult::kCannotOpen, connection->lastError());
  }
  const std::string name = quotedLocation(location);
  Tables tables = tablesOf(*connection);
  // Only a negative count is a failure to read. Zero is a valid answer and leads to creation.
  if (tables.count < 0) {
    return refused(Database::OpenResult::kCannotOpen,
                   "no se pudo leer la base de datos " + name + ": " + connection->lastError());
  }
  Database::OpenResult made = Database::OpenResult::kOpened;
  // With `create` unset, an empty database falls through to the marker test and is refused as
  // foreign, since no tables means no marker.
  if (tables.count == 0 && create) {
    bool madeMeanwhile = false;
    std::string failure = buildSchemaAndSeed(*connection, seed, madeMeanwhile);
    if (!failure.empty()) {
      return refused(Database::OpenResult::kCannotOpen,
                     "no se pudo crear la base de datos " + name + ": " + failure);
    }
    // The transaction just committed wrote the marker, so it isn't read back.
    if (!madeMeanwhile) {
      Checked checked;
      checked.result = Database::OpenResult::kCreated;
      checked.connection = std::move(connection);
      return checked;
    }
    // The first count still says there is no marker, so it must be taken again before the test
    // below.
    tables = tablesOf(*connection);
  }
  if (!tables.marker) {
    return refused(Database::OpenResult::kForeignSchema,
                   "la base de datos " + name + " no es de la suite (falta la tabla suite_schema)");
  }
  PGresult* rows = connection->query("SELECT name, version FROM suite_schema", {});
  if (!rows) {
    return refused(Database::OpenResult::kForeignSchema,
                   "la base de datos " + name +
                       " no es de la suite (la tabla suite_schema no tiene las columnas name y "
                       "version)");
  }
  std::string otherName;
  bool found = false;
  long long version = 0;
  // The suite's name may be in any row, and the first match ends the search. Rows 'otra' and
  // 'tavo-suite' give a match, and otherName then goes unused; it serves only the refusal message.
  for (int i = 0; i < PQntuples(rows) && !found; ++i) {
    std::string rowName = PQgetvalue(rows, i, 0);
    if (rowName == kSuiteName) {
      found = true;
      version = std::stoll(PQgetvalue(rows, i, 1));
    } else if (otherName.empty()) {
      otherName = rowName;
    }
  }
  PQclear(rows);
  if (!found) {
    return refused(
        Database::OpenResult::kForeignSchema,
        "la base de datos " + name + " no es de la suite (suite_schema " +
            (otherName.empty() ? std::string("está vacía") : "la declara de '" + otherName + "'") +
            ")");
  }
  // The versions must be equal: an older schema is refused just as a newer one is.
  if (version != kSchemaVersion) {
    return refused(Database::OpenResult::kForeignSchema,
                   "la base de datos " + name + " tiene la versión " + std::to_string(version) +
                       " del esquema de la suite, y este programa usa la versión " +
                       std::to_string(kSchemaVersion));
  }
  Checked checked;
  // This is kOpened even when another program created the tables a moment ago, because this
  // program's seed did not run.
  checked.result = made;
  checked.connection = std::move(connection);
  return checked;
}

}  // namespace tavo::store::postgres
