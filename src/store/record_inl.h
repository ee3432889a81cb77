// Template bodies of record.h.
#pragma once

#include <cctype>
#include <stdexcept>

#include "platform/fixed_text.h"

namespace tavo::store {

namespace detail {
std::string lowerAscii(const char* name);
}  // namespace detail

// Turns the field list into the table description. The body reads fields_ because the parameter
// has already been moved from. Columns are finished before keys, since a key is kept as an index
// into the columns. Both pass through lowerAscii, so a key spelled like its field finds the same
// column.
template <class R>
RecordLayout<R>::RecordLayout(std::string table, std::string prefix, std::string keyName,
                              std::vector<FieldDef<R>> fields,
                              std::initializer_list<const char*> keyFields)
    : fields_(std::move(fields)) {
  table_.name = std::move(table);
  table_.prefix = std::move(prefix);
  table_.keyName = std::move(keyName);
  // Positions count from 1 and the fields are packed without padding: widths 20, 12 and 5 put a
  // fourth field at 38, wherever the compiler places that member in R.
  int offset = 1;
  for (const auto& f : fields_) {
    ColumnDef column{detail::lowerAscii(f.name), ColumnType::kText, 0, offset};
    // Only the member's type is used, as no record exists yet; the visit replaces the provisional
    // type and width given above.
    std::visit(
        [&](auto member) {
          using M = std::remove_reference_t<decltype(std::declval<R&>().*member)>;
          if constexpr (std::is_same_v<M, std::string>) {
            column.type = ColumnType::kText;
            column.width = f.width;
          } else if constexpr (std::is_same_v<M, Date>) {
            column.type = ColumnType::kDate;
            column.width = 4;
          } else if constexpr (std::is_same_v<M, double>) {
            column.type = ColumnType::kReal;
            column.width = 8;
          } else {
            // The remaining members are integers and take their own size: 2, 4 or 8 bytes.
            column.type = ColumnType::kInteger;
            column.width = static_cast<int>(sizeof(M));
          }
        },
        f.member);
    offset += column.width;
    table_.columns.push_back(std::move(column));
  }
  for (const char* k : keyFields) {
    std::size_t index = table_.columnIndex(detail::lowerAscii(k));
    // columnIndex answers columns.size() for an unknown name, so a misspelt key stops construction
    // here.
    if (index == table_.columns.size()) throw std::logic_error("key field not in record");
    table_.key.push_back(index);
  }
}

template <class R>
void RecordLayout<R>::toRow(const R& record, Row& row) const {
  row.resize(fields_.size());
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    std::visit(
        [&](auto member) {
          const auto& v = record.*member;
          using M = std::remove_cv_t<std::remove_reference_t<decltype(v)>>;
          if constexpr (std::is_same_v<M, std::string>) {
            // Into the row's own text when it has one: a row reused record after record (a
            // stream of adds) then needs no new buffers.
            auto width = static_cast<std::size_t>(fields_[i].width);
            std::string_view fitted = rtrim(v.size() <= width ? v : columns(v, 0, width));
            if (auto* text = std::get_if<std::string>(&row[i])) {
              text->assign(fitted);
            } else {
              row[i] = std::string(fitted);
            }
          } else if constexpr (std::is_same_v<M, Date>) {
            // An empty date goes in as NULL, whereas empty text stays an empty string.
            if (v.empty()) {
              row[i] = std::monostate{};
            } else {
              row[i] = v.iso();
            }
          } else if constexpr (std::is_same_v<M, double>) {
            row[i] = v;
          } else {
            row[i] = static_cast<std::int64_t>(v);
          }
        },
        fields_[i].member);
  }
}

// Builds the whole row first, so key values are cut and trimmed exactly as toRow stores them. The
// chosen values are then moved out, which is why a field may appear in the key only once.
template <class R>
void RecordLayout<R>::keyOf(const R& record, Row& key) const {
  Row full;
  toRow(record, full);
  key.clear();
  for (std::size_t index : table_.key) key.push_back(std::move(full[index]));
}

// Values are matched to fields by position, so the row must be in layout order. A short row leaves
// its last fields cleared, and surplus values are ignored.
template <class R>
void RecordLayout<R>::fromRow(const Row& row, R& record) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const Value* value = i < row.size() ? &row[i] : nullptr;
    std::visit(
        [&](auto member) {
          auto& v = record.*member;
          using M = std::remove_reference_t<decltype(v)>;
          if constexpr (std::is_same_v<M, std::string>) {
            const auto* s = value ? std::get_if<std::string>(value) : nullptr;
            v = s ? *s : std::string();
          } else if constexpr (std::is_same_v<M, Date>) {
            const auto* s = value ? std::get_if<std::string>(value) : nullptr;
            // Text that fromIso cannot read gives an empty date, the same result as NULL.
            v = s ? Date::fromIso(*s).value_or(Date()) : Date();
          } else if constexpr (std::is_same_v<M, double>) {
            if (const auto* d = value ? std::get_if<double>(value) : nullptr) {
              v = *d;
            } else if (const auto* n = value ? std::get_if<std::int64_t>(value) : nullptr) {
              v = static_cast<double>(*n);
            } else {
              v = 0;
            }
          } else {
            if (const auto* n = value ? std::get_if<std::int64_t>(value) : nullptr) {
              v = static_cast<M>(*n);
            } else if (const auto* d = value ? std::get_if<double>(value) : nullptr) {
              // A real read into an integer field loses its fraction: 12.9 becomes 12.
              v = static_cast<M>(*d);
            } else {
              v = 0;
            }
          }
        },
        fields_[i].member);
  }
}

}  // namespace tavo::store
