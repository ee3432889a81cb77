/*
 * Turns one line of fixed columns into a record by walking a single table once. Each row gives a
 * width, a way of reading and the record member that receives the value, so the loop itself knows
 * no field by name except the status that decides the retirement date. Widths count characters
 * while the position is carried in bytes, which lets plain ASCII fields be cut without decoding. A
 * fault does not stop the walk: the member gets a zero or empty value and the raw text goes to the
 * caller's list.
 */
#include "processes/employee_line.h"

#include <cstdint>
#include <optional>

#include "platform/date.h"
#include "platform/fixed_text.h"
#include "platform/utf8.h"

namespace tavo::processes {

namespace {

using store::EmpRecord;

// How a column's characters become a value. kCode differs from kText only in dropping leading
// blanks too, and kRetirementDate from kDate only in depending on the status read earlier in the
// line. kNotStored columns have no target, but still take up their width.
enum class Read { kCode, kText, kInteger, kDecimal, kDate, kRetirementDate, kNotStored };

// One field of the line, in column order: the fields follow each other without gaps, so the
// table's widths place them.
struct Column {
  // Reported with a field that had to be emptied; it plays no part in finding the column.
  const char* name;
  std::size_t width;
  // Decides which one of the member pointers below is used. The others stay null and the reading
  // loop does not test them, so a row must be built with the helper that matches its kind.
  Read read;
  std::string EmpRecord::*text = nullptr;
  std::size_t textWidth = 0;  // of the master's field
  std::int16_t EmpRecord::*integer = nullptr;
  double EmpRecord::*real = nullptr;
  std::size_t wholeDigits = 0;  // of a decimal; two digits of hundredths follow
  Date EmpRecord::*date = nullptr;
};

// This helper and those after it fill Column by position, with null or 0 for the members they
// skip. Changing the order of Column's members means changing all of them.
constexpr Column code(const char* name, std::size_t width, std::string EmpRecord::*member,
                      std::size_t targetWidth) {
  return {name, width, Read::kCode, member, targetWidth};
}
constexpr Column text(const char* name, std::size_t width, std::string EmpRecord::*member,
                      std::size_t targetWidth) {
  return {name, width, Read::kText, member, targetWidth};
}
constexpr Column integer(const char* name, std::size_t width, std::int16_t EmpRecord::*member) {
  return {name, width, Read::kInteger, nullptr, 0, member};
}
// The width may exceed wholeDigits + 2. EMS:N_HRS_P has width 6 and 3 whole digits, so its sixth
// character is stepped over without being read.
constexpr Column decimal(const char* name, std::size_t width, std::size_t wholeDigits,
                         double EmpRecord::*member) {
  return {name, width, Read::kDecimal, nullptr, 0, nullptr, member, wholeDigits};
}
// The width is fixed at 8 because dateValue cuts the field as two, two and four digits.
constexpr Column date(const char* name, Date EmpRecord::*member) {
  return {name, 8, Read::kDate, nullptr, 0, nullptr, nullptr, 0, member};
}
constexpr Column retirementDate(const char* name, Date EmpRecord::*member) {
  return {name, 8, Read::kRetirementDate, nullptr, 0, nullptr, nullptr, 0, member};
}
constexpr Column notStored(const char* name, std::size_t width) {
  return {name, width, Read::kNotStored};
}

// A column starts where the widths before it end: EMS:APELLIDO follows 12 characters, so it starts
// at column 13, and EMS:NOMBRE at 13 + 25 = 38. Columns that are not stored must therefore stay in
// the table, or everything after them would shift. EMS:ESTADO has to come before EMS:F_RETIRO,
// whose reading looks at the status already stored.
constexpr Column kColumns[] = {
    code("EMS:EMPLEADO", 12, &EmpRecord::empleado, 20),
    text("EMS:APELLIDO", 25, &EmpRecord::apellido, 160),
    text("EMS:NOMBRE", 25, &EmpRecord::nombre, 160),
    text("EMS:SEXO", 1, &EmpRecord::sexo, 1),
    date("EMS:F_INGRESO", &EmpRecord::f_ingreso),
    date("EMS:F_ANTIGUEDAD", &EmpRecord::f_antiguedad),
    text("EMS:AREA", 4, &EmpRecord::area, 20),
    text("EMS:OFICIO", 12, &EmpRecord::oficio, 20),
    text("EMS:TIPO_NOM", 2, &EmpRecord::tipo_nom, 4),
    text("EMS:CLASE_NOM", 2, &EmpRecord::clase_nom, 4),
    text("EMS:TURNO", 2, &EmpRecord::turno, 4),
    text("EMS:HORARIO", 2, &EmpRecord::horario, 4),
    text("EMS:REL_LABORAL", 2, &EmpRecord::rel_laboral, 20),
    text("EMS:REL_SINDICAL", 2, &EmpRecord::rel_sindical, 20),
    text("EMS:GRUPO", 16, &EmpRecord::grupo, 20),
    text("EMS:SUBGRUPO", 16, &EmpRecord::subgrupo, 20),
    notStored("EMS:NRO_AFILIAC", 14),
    notStored("EMS:PATRONAL", 12),
    text("EMS:PROCEDIMTO", 1, &EmpRecord::procedimto, 1),
    decimal("EMS:PORC_RFTE", 5, 3, &EmpRecord::porc_rfte),
    text("EMS:DOCTO_IDENT", 12, &EmpRecord::docto_ident, 20),
    text("EMS:CLASE_DOCTO", 1, &EmpRecord::clase_docto, 6),
    text("EMS:EXPEDIDO_EN", 5, &EmpRecord::expedido_en, 5),
    text("EMS:FORMA_PAGO", 1, &EmpRecord::forma_pago, 16),
    text("EMS:BANCO", 2, &EmpRecord::banco, 4),
    text("EMS:SUCURSAL", 2, &EmpRecord::sucursal, 20),
    text("EMS:CTA_BCO", 15, &EmpRecord::cta_bco, 20),
    text("EMS:TIPO_CTA", 1, &EmpRecord::tipo_cta, 1),
    text("EMS:PROP_CTA", 1, &EmpRecord::prop_cta, 1),
    text("EMS:BANCO_G", 2, &EmpRecord::banco_g, 4),
    text("EMS:SUCURSAL_G", 2, &EmpRecord::sucursal_g, 20),
    text("EMS:CTA_BCO_G", 15, &EmpRecord::cta_bco_g, 20),
    text("EMS:DPTO", 3, &EmpRecord::dpto, 20),
    text("EMS:CCOSTO", 6, &EmpRecord::ccosto, 20),
    text("EMS:ESTADO", 1, &EmpRecord::estado, 1),
    date("EMS:F_NACE", &EmpRecord::f_nace),
    integer("EMS:P_CARGO", 2, &EmpRecord::p_cargo),
    integer("EMS:NRO_HIJOS", 2, &EmpRecord::nro_hijos),
    retirementDate("EMS:F_RETIRO", &EmpRecord::f_retiro),
    text("EMS:EST_CIVIL", 2, &EmpRecord::est_civil, 2),
    notStored("EMS:TELEFONO", 12),
    date("EMS:F_ULT_SALAR", &EmpRecord::f_ult_salar),
    date("EMS:F_JUBILADO", &EmpRecord::f_jubilado),
    text("EMS:TP_CONTR", 2, &EmpRecord::tp_contr, 4),
    date("EMS:F_VCMT_CONTR", &EmpRecord::f_vcmt_contr),
    text("EMS:GRUPO_RH", 3, &EmpRecord::grupo_rh, 3),
    date("EMS:F_ULT_RETIRO", &EmpRecord::f_ult_retiro),
    date("EMS:F_VAC", &EmpRecord::f_vac),
    decimal("EMS:FACT_PREST", 5, 3, &EmpRecord::fact_prest),
    notStored("EMS:SALARIO", 8),
    text("EMS:JORNADA", 1, &EmpRecord::jornada, 1),
    decimal("EMS:N_HRS_P", 6, 3, &EmpRecord::n_hrs_p),
    notStored("EMS:DIRECCION", 30),
    notStored("EMS:EXTENSION", 8),
    notStored("EMS:LIBRETA", 15),
    notStored("EMS:DISTRITO", 4),
    notStored("EMS:CLASE", 2),
    notStored("EMS:CARNET_EMPR", 1),
    notStored("EMS:CIUDAD", 5),
    notStored("EMS:BARRIO", 2),
    date("EMS:FCH_L50", &EmpRecord::fch_l50),
    notStored("EMS:EPREPS", 2),
    notStored("EMS:SUCEPS", 3),
    notStored("EMS:EPRAFP", 2),
    notStored("EMS:SUCAFP", 3),
    notStored("EMS:EPRARP", 2),
    notStored("EMS:SUCARP", 3),
    notStored("EMS:UBICACION", 16),
    text("EMS:FONDO", 2, &EmpRecord::fondo, 20),
    text("EMS:CDG_CCF", 2, &EmpRecord::cdg_ccf, 4),
    decimal("EMS:VAR_TRA_01", 11, 9, &EmpRecord::var_tra_01),
    decimal("EMS:VAR_TRA_02", 11, 9, &EmpRecord::var_tra_02),
    decimal("EMS:VAR_TRA_03", 11, 9, &EmpRecord::var_tra_03),
    decimal("EMS:VAR_TRA_04", 11, 9, &EmpRecord::var_tra_04),
    decimal("EMS:VAR_TRA_05", 11, 9, &EmpRecord::var_tra_05),
    decimal("EMS:VAR_TRA_06", 11, 9, &EmpRecord::var_tra_06),
    decimal("EMS:VAR_TRA_07", 11, 9, &EmpRecord::var_tra_07),
    decimal("EMS:VAR_TRA_08", 11, 9, &EmpRecord::var_tra_08),
    decimal("EMS:VAR_TRA_09", 11, 9, &EmpRecord::var_tra_09),
    decimal("EMS:VAR_TRA_10", 11, 9, &EmpRecord::var_tra_10),
};

// Evaluated at compile time. Only rows with a text target are compared with the master's width;
// numbers and dates count towards the total alone.
constexpr bool columnsFit() {
  std::size_t total = 0;
  for (const Column& c : kColumns) {
    total += c.width;
    // A text is never wider than the master's field, so it needs no cutting.
    if (c.text && c.width > c.textWidth) return false;
  }
  return total == kEmployeeLineWidth;
}
// A wrong width stops the build here unless another one makes up for it; the total alone does not
// prove where each column starts.
static_assert(columnsFit(), "the columns must cover the whole line and fit the master's fields");

// Reads the bytes of `part` as a whole number into `value`, blanks skipped (none at all reads as
// 0); false when it holds anything but digits and blanks. A letter outside ASCII is never a
// digit, so splitting a field by bytes can only turn a fault into the same fault.
bool readDigits(std::string_view part, std::int64_t& value) {
  // On failure this holds whatever was added up before the bad character, so callers must drop it.
  // There is no overflow check: the longest part read is nine digits, far below the limit of 64
  // bits.
  value = 0;
  for (char c : part) {
    // Blanks are passed over wherever they stand, so " 4", "4 " and "04" all read as 4.
    if (c == ' ') continue;
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// substr throws when the start lies past the end, which happens when a short line cuts a field.
// The empty view returned instead reads as 0 in readDigits.
std::string_view bytes(std::string_view text, std::size_t first, std::size_t count) {
  return first < text.size() ? text.substr(first, count) : std::string_view();
}

// A decimal with `wholeDigits` digits and two of hundredths; nothing when they are not digits.
std::optional<double> decimalValue(std::string_view field, std::size_t wholeDigits) {
  std::int64_t whole, hundredths;
  // For "01250" with three whole digits the parts are 12 and 50, giving 1250 / 100 = 12.5. The
  // second part is read only if the first succeeds, and neither is used after a failure.
  if (!readDigits(bytes(field, 0, wholeDigits), whole) ||
      !readDigits(bytes(field, wholeDigits, 2), hundredths)) {
    return std::nullopt;
  }
  // Dividing the whole count of hundredths rounds once, so 00000123456 is exactly 1234.56.
  return static_cast<double>(whole * 100 + hundredths) / 100.0;
}

// DDMMYYYY; the empty date for eight blanks or zeros.
Date dateValue(std::string_view field, std::optional<FieldFault>& fault) {
  // The fault is only ever set here, never cleared, so the caller must pass it in empty.
  std::int64_t day, month, year;
  if (!readDigits(bytes(field, 0, 2), day) || !readDigits(bytes(field, 2, 2), month) ||
      !readDigits(bytes(field, 4, 4), year)) {
    fault = FieldFault::kNotDigits;
    return Date();
  }
  // Tested before composing because day 0 of month 0 is no calendar date and would be reported.
  // All three must be 0: "00002020" goes on and ends as kNoSuchDate.
  if (day == 0 && month == 0 && year == 0) return Date();
  auto composed = Date::fromDayMonthYear(static_cast<int>(day), static_cast<int>(month),
                                         static_cast<int>(year));
  if (!composed) fault = FieldFault::kNoSuchDate;
  return composed.value_or(Date());
}

}  // namespace

// The switch covers both faults; the empty text after it serves only a value outside the
// enumeration.
std::string faultText(FieldFault fault) {
  switch (fault) {
    case FieldFault::kNotDigits:
      return "no son solo cifras";
    case FieldFault::kNoSuchDate:
      return "fecha inexistente";
  }
  return {};
}

void readEmployeeLine(std::string_view line, store::EmpRecord& record,
                      std::vector<EmptiedField>& emptied) {
  // Cleared first so that a caller can reuse one list for many lines without carrying over the
  // faults of the line before.
  emptied.clear();
  // Columns count characters; up to the next byte that is not ASCII they are bytes, so only a
  // field that holds such a letter is walked character by character.
  std::size_t pos = 0;
  // Byte offset of the next character outside ASCII, or the line's size when none is left.
  std::size_t nextWide = utf8::asciiPrefix(line);
  for (const Column& c : kColumns) {
    // With É at byte 13, the 25-character field that starts at byte 12 reaches past it and is cut
    // by characters. Once nextWide equals the line's size, the remaining fields are cut by bytes,
    // and one that runs past the end comes out short or empty.
    std::string_view field = pos + c.width <= nextWide || nextWide == line.size()
                                 ? line.substr(pos, c.width)
                                 : columns(line.substr(pos), 0, c.width);
    // Advances by the bytes taken, not by the width: 25 characters with two accented letters of
    // two bytes each move it by 27. It also keeps pos from passing the line's end, where substr
    // would throw.
    pos += field.size();
    // Searched again only after a field has gone past the last wide character found; until then
    // the old offset still holds.
    if (pos > nextWide) nextWide = pos + utf8::asciiPrefix(line.substr(pos));
    std::optional<FieldFault> fault;
    switch (c.read) {
      case Read::kCode:
        (record.*c.text).assign(rtrim(ltrim(field)));
        break;
      case Read::kText:
        (record.*c.text).assign(rtrim(field));
        break;
      case Read::kInteger: {
        std::int64_t value;
        bool digits = readDigits(field, value);
        // The narrowing loses nothing because the integer columns are two characters wide, so the
        // value is at most 99.
        record.*c.integer = digits ? static_cast<std::int16_t>(value) : 0;
        if (!digits) fault = FieldFault::kNotDigits;
        break;
      }
      case Read::kDecimal:
        if (auto value = decimalValue(field, c.wholeDigits)) {
          record.*c.real = *value;
        } else {
          record.*c.real = 0;
          fault = FieldFault::kNotDigits;
        }
        break;
      case Read::kRetirementDate:
        // Uses the status this same line stored a few rows earlier. For any other status the text
        // is not even read, so a malformed retirement date is then emptied without being reported.
        if (record.estado != "R") {
          record.*c.date = Date();
          break;
        }
        [[fallthrough]];
      case Read::kDate:
        record.*c.date = dateValue(field, fault);
        break;
      // Nothing to convert; pos has already moved past the field, whatever it holds.
      case Read::kNotStored:
        break;
    }
    // The text is copied, since the view points into the caller's line and the list may outlive
    // it.
    if (fault) emptied.push_back({c.name, std::string(field), *fault});
  }
  // No column supplies this member; it is set for every line, even a blank one.
  record.ind_ult_salar = "1";
}

}  // namespace tavo::processes
