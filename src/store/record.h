// Typed records over the engine's rows: a record struct names its fields as members, and its
// layout lists them in record order with their widths, so that a record and a row convert both
// ways and the table's description comes from the same list.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "platform/date.h"
#include "store/schema.h"

namespace tavo::store {

template <class R>
struct FieldDef {
  using Member = std::variant<std::string R::*, std::int16_t R::*, std::int32_t R::*,
                              std::int64_t R::*, double R::*, Date R::*>;
  const char* name;  // the suite's field name, upper case, without prefix ("UBICACION")
  Member member;
  int width;  // characters, for text fields; ignored otherwise
};

template <class R>
FieldDef<R> text(const char* name, std::string R::*member, int width) {
  return {name, member, width};
}
template <class R, class M>
FieldDef<R> field(const char* name, M R::*member) {
  return {name, member, 0};
}

template <class R>
class RecordLayout {
 public:
  RecordLayout(std::string table, std::string prefix, std::string keyName,
               std::vector<FieldDef<R>> fields, std::initializer_list<const char*> keyFields);

  const TableDef& table() const { return table_; }
  const std::vector<FieldDef<R>>& fields() const { return fields_; }

  // The record's fields as a row; text cut to its width, trailing blanks removed.
  void toRow(const R& record, Row& row) const;
  // The key fields, in key order.
  void keyOf(const R& record, Row& key) const;
  // The row's values into the record; missing or NULL values leave the field cleared.
  void fromRow(const Row& row, R& record) const;

 private:
  TableDef table_;
  std::vector<FieldDef<R>> fields_;
};

// Specialised for each record type in records.h.
template <class R>
const RecordLayout<R>& layoutOf();

}  // namespace tavo::store

#include "store/record_inl.h"
