/*
 * Copies a suite between two connections and checks the result by comparing what each side reads
 * back. copySuite first makes sure that the target holds no records, then opens a transaction on
 * each side and goes table by table: insertAll draws on a source cursor, and sumOf rereads both
 * tables into a row count and a checksum that must agree. The first failure ends the loop and both
 * transactions are rolled back; the commit is reached only after every table has matched.
 */
#include "store/database_copy.h"

#include <cstring>

namespace tavo::store {

namespace {

// FNV-1a over each value's kind and bytes: equal sums on two engines mean equal values, each in
// its column and row, in the same order.
class Checksum {
 public:
  // The kind goes in before the bytes, and 0xff, a byte UTF-8 never uses, ends each text. So (ab,
  // c) and (a, bc) give different sequences: the first 0xff falls after two letters in one and
  // after one in the other. A value that is neither text nor number adds its kind alone.
  void add(const Row& row) {
    for (const Value& value : row) {
      mixByte(static_cast<unsigned char>(value.index()));
      if (const auto* text = std::get_if<std::string>(&value)) {
        mix(text->data(), text->size());
        mixByte(0xff);
      } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        mix(integer, sizeof *integer);
      } else if (const auto* real = std::get_if<double>(&value)) {
        mix(real, sizeof *real);
      }
    }
  }
  std::uint64_t value() const { return hash_; }

 private:
  void mixByte(unsigned char byte) {
    hash_ ^= byte;
    hash_ *= 1099511628211ull;
  }
  void mix(const void* bytes, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) mixByte(p[i]);
  }
  std::uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace

TableSum sumOf(Connection& connection, const TableDef& table) {
  TableSum sum;
  Checksum checksum;
  auto cursor = connection.seek(table, firstKey(table));
  for (Row row; cursor->next(row);) {
    checksum.add(row);
    ++sum.rows;
  }
  sum.checksum = checksum.value();
  // A cursor ends early, without a word, when its engine fails: the count tells.
  long long counted = connection.count(table);
  // A failed count gives -1, which no tally of rows equals, so it ends here too.
  if (counted != sum.rows) sum.rows = -1;
  return sum;
}

std::string copySuite(Connection& from, Connection& to,
                      const std::function<void(const TableDef&, const TableSum&)>& copied) {
  for (const TableDef* table : suiteTables()) {
    long long held = to.count(*table);
    if (held < 0) return "no se pudo leer la base de datos destino: " + to.lastError();
    if (held > 0) {
      return "la base de datos destino no está vacía (la tabla " + table->name + " tiene " +
             std::to_string(held) + (held == 1 ? " registro)" : " registros)");
    }
  }
  // The source's transaction takes its write turn, so that nobody changes it while it is read.
  if (from.begin() != Status::kOk) {
    return "no se pudo leer la base de datos de origen: " + from.lastError();
  }
  if (to.begin() != Status::kOk) {
    from.rollback();
    return "no se pudo escribir en la base de datos destino: " + to.lastError();
  }
  std::string failure;
  for (const TableDef* table : suiteTables()) {
    auto rows = from.seek(*table, firstKey(*table));
    Status status = to.insertAll(*table, *rows);
    if (status != Status::kOk) {
      failure = "no se pudo copiar la tabla " + table->name + ": " + to.lastError();
      break;
    }
    TableSum source = sumOf(from, *table);
    TableSum target = sumOf(to, *table);
    if (source.rows < 0 || target.rows < 0) {
      failure = "no se pudo releer la tabla " + table->name + ": " +
                (source.rows < 0 ? from.lastError() : to.lastError());
      break;
    }
    if (source.rows != target.rows || source.checksum != target.checksum) {
      failure = "la tabla " + table->name + " no quedó igual en el destino (" +
                std::to_string(source.rows) + " registros en el origen, " +
                std::to_string(target.rows) + " en el destino)";
      break;
    }
    // Heard before the commit: a later table can still fail and undo the one reported here.
    if (copied) copied(*table, target);
  }
  // Nothing was written to the source, so a rollback ends its transaction without losing anything.
  from.rollback();
  if (!failure.empty()) {
    to.rollback();
    return failure;
  }
  if (to.commit() != Status::kOk) return "la copia quedó sin terminar: " + to.lastError();
  return {};
}

}  // namespace tavo::store
