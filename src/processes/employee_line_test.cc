/*
 * Checks the reading of employee lines against column numbers written out by hand, independently
 * of the widths in the table under test. Lines are built by placing texts on a blank line, then
 * read into a record and a list of emptied fields, and both are examined. The tests go from a full
 * line through single conversions, short lines and bad fields to a record used twice. Accented
 * letters appear in several of them because columns count characters while the line is stored as
 * bytes.
 */
#include "processes/employee_line.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/fixed_text.h"

namespace tavo::processes {
namespace {

// A line of blanks with texts placed at columns counted from 1, as the file's layout gives them.
class Line {
 public:
  // Replaces as many characters as the text has, not bytes, so the line keeps its 559 characters:
  // "PÉREZ GÓMEZ" at 13 covers columns 13 to 23 though it takes 13 bytes. Nothing stops a text
  // from running into the next field, and a later call overwrites an earlier one. Returning the
  // line lets calls be chained.
  Line& at(std::size_t column, std::string_view text) {
    std::string before(columns(text_, 0, column - 1));
    std::string after(columns(text_, column - 1 + charCount(text), kEmployeeLineWidth));
    text_ = before + std::string(text) + after;
    return *this;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_ = std::string(kEmployeeLineWidth, ' ');
};

// Starts from a new record each time, so it cannot show values left over from an earlier line; the
// test of a reused record calls readEmployeeLine directly.
store::EmpRecord read(std::string_view line, std::vector<EmptiedField>& emptied) {
  store::EmpRecord record;
  readEmployeeLine(line, record, emptied);
  return record;
}

// The day must exist, as the optional is unwrapped without a check.
Date day(int d, int m, int y) {
  return *Date::fromDayMonthYear(d, m, y);
}

// Neighbouring fields get different values, so a column that is off by one shows up as a wrong or
// cut text.
TEST(EmployeeLine, AFullLineFillsEveryStoredFieldFromItsColumns) {
  Line line;
  line.at(1, "E0001").at(13, "PÉREZ GÓMEZ").at(38, "ANA MARÍA").at(63, "F");
  line.at(64, "05031998").at(72, "01011997").at(80, "ADM").at(84, "CONTADOR");
  line.at(96, "01").at(98, "02").at(100, "03").at(102, "04").at(104, "05").at(106, "06");
  // AFILIAC and PATRONAL, like the telephone and address further down, fill columns that are not
  // stored. They prove that such columns are stepped over and raise no fault.
  line.at(108, "GRUPO UNO").at(124, "SUBGRUPO DOS").at(140, "AFILIAC").at(154, "PATRONAL");
  line.at(166, "1").at(167, "01250").at(172, "52123456").at(184, "C").at(185, "BOGOT");
  line.at(190, "T").at(191, "07").at(193, "08").at(195, "123456789012345").at(210, "A");
  line.at(211, "P").at(212, "09").at(214, "10").at(216, "543210987654321").at(231, "DPT");
  line.at(234, "CC0001").at(240, "R").at(241, "29021980").at(249, "02").at(251, "03");
  line.at(253, "31122020").at(261, "SO").at(263, "3001234567").at(275, "15062019");
  line.at(283, "01012030").at(291, "IN").at(293, "30062025").at(301, "O+");
  line.at(304, "01022003").at(312, "20122024").at(320, "00833").at(325, "12345678");
  line.at(333, "D").at(334, "00480X").at(340, "CALLE 1").at(407, "01011990");
  // Column 549 is where the last field starts: 549 + 11 - 1 = 559, the end of the line.
  line.at(446, "FP").at(448, "CC").at(450, "00000123456").at(549, "99999999999");

  std::vector<EmptiedField> emptied;
  store::EmpRecord r = read(line.text(), emptied);
  EXPECT_TRUE(emptied.empty());
  EXPECT_EQ(r.empleado, "E0001");
  EXPECT_EQ(r.apellido, "PÉREZ GÓMEZ");  // columns count characters, not bytes
  EXPECT_EQ(r.nombre, "ANA MARÍA");
  EXPECT_EQ(r.sexo, "F");
  EXPECT_EQ(r.f_ingreso, day(5, 3, 1998));
  EXPECT_EQ(r.f_antiguedad, day(1, 1, 1997));
  EXPECT_EQ(r.area, "ADM");
  EXPECT_EQ(r.oficio, "CONTADOR");
  // Six neighbouring two-character fields joined, so one comparison shows both their contents and
  // their order.
  EXPECT_EQ(r.tipo_nom + r.clase_nom + r.turno + r.horario + r.rel_laboral + r.rel_sindical,
            "010203040506");
  EXPECT_EQ(r.grupo, "GRUPO UNO");
  EXPECT_EQ(r.subgrupo, "SUBGRUPO DOS");
  EXPECT_EQ(r.procedimto, "1");
  // Exact comparison of doubles holds here because the value comes from one division of whole
  // numbers, 1250 / 100, which rounds the same way as the literal.
  EXPECT_EQ(r.porc_rfte, 12.5);
  EXPECT_EQ(r.docto_ident, "52123456");
  EXPECT_EQ(r.clase_docto, "C");
  EXPECT_EQ(r.expedido_en, "BOGOT");
  EXPECT_EQ(r.forma_pago, "T");
  EXPECT_EQ(r.banco + "|" + r.sucursal + "|" + r.cta_bco, "07|08|123456789012345");
  EXPECT_EQ(r.tipo_cta + r.prop_cta, "AP");
  EXPECT_EQ(r.banco_g + "|" + r.sucursal_g + "|" + r.cta_bco_g, "09|10|543210987654321");
  EXPECT_EQ(r.dpto, "DPT");
  EXPECT_EQ(r.ccosto, "CC0001");
  EXPECT_EQ(r.estado, "R");
  EXPECT_EQ(r.f_nace, day(29, 2, 1980));
  EXPECT_EQ(r.p_cargo, 2);
  EXPECT_EQ(r.nro_hijos, 3);
  EXPECT_EQ(r.f_retiro, day(31, 12, 2020));
  EXPECT_EQ(r.est_civil, "SO");
  EXPECT_EQ(r.f_ult_salar, day(15, 6, 2019));
  // The line holds no such field; the reader sets it itself.
  EXPECT_EQ(r.ind_ult_salar, "1");
  EXPECT_EQ(r.f_jubilado, day(1, 1, 2030));
  EXPECT_EQ(r.tp_contr, "IN");
  EXPECT_EQ(r.f_vcmt_contr, day(30, 6, 2025));
  EXPECT_EQ(r.grupo_rh, "O+");
  EXPECT_EQ(r.f_ult_retiro, day(1, 2, 2003));
  EXPECT_EQ(r.f_vac, day(20, 12, 2024));
  EXPECT_EQ(r.fact_prest, 8.33);
  EXPECT_EQ(r.jornada, "D");
  EXPECT_EQ(r.n_hrs_p, 4.8);  // the sixth character is not read, so "X" does no harm
  EXPECT_EQ(r.fch_l50, day(1, 1, 1990));
  EXPECT_EQ(r.fondo, "FP");
  EXPECT_EQ(r.cdg_ccf, "CC");
  EXPECT_EQ(r.var_tra_01, 1234.56);
  // Left blank in the line, and blanks read as 0 without a fault.
  EXPECT_EQ(r.var_tra_02, 0);
  EXPECT_EQ(r.var_tra_10, 999999999.99);
}

TEST(EmployeeLine, ConversionsOfSingleFields) {
  // Each case carries its own expectation as a function, since the cases look at different
  // members. The line is held by value: at() returns a reference to a temporary that is gone once
  // the table is built.
  struct Check {
    const char* what;
    Line line;
    std::function<void(const store::EmpRecord&)> expect;
  };
  const Check checks[] = {
      {"code: leading blanks removed", Line().at(1, "   A12"),
       [](const store::EmpRecord& r) { EXPECT_EQ(r.empleado, "A12"); }},
      {"text: leading blanks kept", Line().at(84, "  SOLDADOR"),
       [](const store::EmpRecord& r) { EXPECT_EQ(r.oficio, "  SOLDADOR"); }},
      {"date of eight zeros is empty", Line().at(64, "00000000"),
       [](const store::EmpRecord& r) { EXPECT_TRUE(r.f_ingreso.empty()); }},
      {"date of blanks is empty", Line(),
       [](const store::EmpRecord& r) { EXPECT_TRUE(r.f_nace.empty()); }},
      {"retirement only for R", Line().at(240, "R").at(253, "01022003"),
       [](const store::EmpRecord& r) { EXPECT_EQ(r.f_retiro, day(1, 2, 2003)); }},
      {"a lower-case r is not retired", Line().at(240, "r").at(253, "01022003"),
       [](const store::EmpRecord& r) {
         // The date is valid and still dropped, because the status is compared exactly; the status
         // itself is stored as it stands.
         EXPECT_TRUE(r.f_retiro.empty());
         EXPECT_EQ(r.estado, "r");
       }},
      {"blanks around digits", Line().at(249, " 4").at(167, " 5 25"),
       [](const store::EmpRecord& r) {
         // " 5 25" splits into " 5 " and "25", so the blank inside the field belongs to the whole
         // part and the result is 5.25.
         EXPECT_EQ(r.p_cargo, 4);
         EXPECT_EQ(r.porc_rfte, 5.25);
       }},
      {"a blank whole part reads as 0", Line().at(320, "   75"),
       [](const store::EmpRecord& r) { EXPECT_EQ(r.fact_prest, 0.75); }},
  };
  for (const auto& c : checks) {
    SCOPED_TRACE(c.what);
    std::vector<EmptiedField> emptied;
    store::EmpRecord r = read(c.line.text(), emptied);
    // None of these inputs counts as a fault, not even a retirement date that was dropped for its
    // status.
    EXPECT_TRUE(emptied.empty()) << (emptied.empty() ? "" : emptied.front().field);
    c.expect(r);
  }
}

TEST(EmployeeLine, AShortLineReadsAsIfFilledWithBlanks) {
  std::vector<EmptiedField> emptied;
  // The line ends inside EMS:NOMBRE. Í takes two bytes, so cutting by bytes would start that field
  // one blank early and give " LUIS", as leading blanks of a text are kept.
  store::EmpRecord r = read("E7          GARCÍA                   LUIS", emptied);
  EXPECT_TRUE(emptied.empty());
  EXPECT_EQ(r.empleado, "E7");
  EXPECT_EQ(r.apellido, "GARCÍA");
  EXPECT_EQ(r.nombre, "LUIS");
  EXPECT_TRUE(r.f_ingreso.empty());
  EXPECT_EQ(r.var_tra_10, 0);
  EXPECT_EQ(r.ind_ult_salar, "1");
  // A line that ends inside a number reads the missing characters as blanks.
  Line cut;
  cut.at(450, "00000123");
  // 457 bytes are 457 columns here, as the line is all ASCII. The cut leaves 8 of the field's 11
  // characters: the whole part reads "00000123" and the hundredths are missing, so the value is
  // 123, not 1.23.
  r = read(std::string_view(cut.text()).substr(0, 457), emptied);
  EXPECT_TRUE(emptied.empty());
  EXPECT_EQ(r.var_tra_01, 123);
}

TEST(EmployeeLine, FieldsThatCannotBeTakenAreLeftEmptyAndListed) {
  // One text per field, each breaking a different rule. "12,50" fails in its whole part "12,", and
  // "0000012345O" only in its hundredths "5O", so both parts of a decimal are covered. 29021981
  // has good digits but names 29 February of a common year.
  struct Bad {
    std::size_t column;
    const char* text;
    const char* field;
    FieldFault fault;
  };
  const Bad bad[] = {
      {64, "32011998", "EMS:F_INGRESO", FieldFault::kNoSuchDate},
      {72, "01131998", "EMS:F_ANTIGUEDAD", FieldFault::kNoSuchDate},
      {241, "29021981", "EMS:F_NACE", FieldFault::kNoSuchDate},
      {275, "0506199A", "EMS:F_ULT_SALAR", FieldFault::kNotDigits},
      {283, "05.03.98", "EMS:F_JUBILADO", FieldFault::kNotDigits},
      {320, "0Ñ833", "EMS:FACT_PREST", FieldFault::kNotDigits},
      {249, "-1", "EMS:P_CARGO", FieldFault::kNotDigits},
      {167, "12,50", "EMS:PORC_RFTE", FieldFault::kNotDigits},
      {334, "1.5", "EMS:N_HRS_P", FieldFault::kNotDigits},
      {450, "0000012345O", "EMS:VAR_TRA_01", FieldFault::kNotDigits},
  };
  Line line;
  // The status R is needed for the retirement date to be read at all; without it the bad date
  // would be dropped unreported.
  line.at(1, "E1").at(240, "R").at(253, "00002020");  // a retirement date without day or month
  for (const auto& b : bad) line.at(b.column, b.text);

  std::vector<EmptiedField> emptied;
  store::EmpRecord r = read(line.text(), emptied);
  // The extra one is the retirement date, which is set outside the table. An exact count also
  // shows that no good field was reported.
  ASSERT_EQ(emptied.size(), std::size(bad) + 1);
  // Finds an entry by field name, so the test does not depend on the order of the list. The
  // pointer leads into emptied and holds only while that vector is unchanged.
  auto listed = [&](const std::string& field) -> const EmptiedField* {
    for (const auto& e : emptied) {
      if (e.field == field) return &e;
    }
    return nullptr;
  };
  for (const auto& b : bad) {
    const EmptiedField* e = listed(b.field);
    ASSERT_NE(e, nullptr) << b.field;
    // The reported text is the whole field with its blanks: "1.5" comes back as six characters,
    // and the trailing ones are trimmed before comparing.
    EXPECT_EQ(rtrim(e->text), b.text) << b.field;
    EXPECT_EQ(e->fault, b.fault) << b.field;
  }
  ASSERT_NE(listed("EMS:F_RETIRO"), nullptr);
  EXPECT_EQ(listed("EMS:F_RETIRO")->fault, FieldFault::kNoSuchDate);
  EXPECT_TRUE(r.f_ingreso.empty());
  EXPECT_TRUE(r.f_retiro.empty());
  EXPECT_EQ(r.p_cargo, 0);
  EXPECT_EQ(r.porc_rfte, 0);
  EXPECT_EQ(r.var_tra_01, 0);
  EXPECT_EQ(r.empleado, "E1");  // the rest of the line is still taken
  EXPECT_EQ(faultText(FieldFault::kNoSuchDate), "fecha inexistente");
}

// Every member checked was filled by the first line and is blank in the second, so a conversion
// that skipped blank fields would leave the old value and fail here.
TEST(EmployeeLine, AReusedRecordKeepsNothingOfTheLineBefore) {
  Line full;
  full.at(1, "E1").at(13, "RUIZ").at(64, "05031998").at(240, "R").at(253, "01022003");
  full.at(249, "02").at(450, "00000123456").at(446, "FP");
  store::EmpRecord record;
  std::vector<EmptiedField> emptied;
  readEmployeeLine(full.text(), record, emptied);
  // The temporary line lives until the call returns, which is long enough because the record and
  // the list keep copies of the text.
  readEmployeeLine(Line().at(1, "E2").text(), record, emptied);
  EXPECT_EQ(record.empleado, "E2");
  EXPECT_EQ(record.apellido, "");
  EXPECT_TRUE(record.f_ingreso.empty());
  EXPECT_TRUE(record.f_retiro.empty());
  EXPECT_EQ(record.p_cargo, 0);
  EXPECT_EQ(record.var_tra_01, 0);
  EXPECT_EQ(record.fondo, "");
}

}  // namespace
}  // namespace tavo::processes
