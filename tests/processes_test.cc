// The data processes end to end: the employee import, the calendar generation and the counters
// update, each run by a script on the sample suite and checked in its database and files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <thread>

#include "platform/codepage.h"
#include "platform/date.h"
#include "platform/fixed_text.h"
#include "runtime/transcript.h"
#include "store/records.h"
#include "tests/support/outside_sql.h"
#include "tests/support/suite_folder.h"

// A test builds its own suite folder, puts input files and rows into it, lets a host work through
// a text script, and then compares the returned transcript with the rows and files left behind.
// Small helpers build the fixed-width lines, the scripts and the text form of stored rows, so that
// expectations read as plain strings. Scripts give answers and file choices ahead of the accept
// that will need them. The last group runs several hosts at once on one folder, and so accepts
// every outcome that the timing allows.
extern char** environ;

namespace tavo::test {
namespace {

// ---------------------------------------------------------------------------------------------
// The employee import

constexpr std::size_t kLineWidth = 559;

// An employee line: blanks with texts placed at columns counted from 1 (in characters).
std::string employeeLine(std::initializer_list<std::pair<std::size_t, std::string>> fields) {
  std::string line(kLineWidth, ' ');
  for (const auto& [column, text] : fields) {
    // The line is rebuilt by characters, since an accented letter takes two bytes in UTF-8 and a
    // byte offset would shift the fields after it. "PEÑA" at column 13 keeps the first 12
    // characters, adds 4 (5 bytes) and goes on from character 16 counted from 0. The width stays
    // 559 characters as long as the text ends inside the line.
    line = std::string(columns(line, 0, column - 1)) + text +
           std::string(columns(line, column - 1 + charCount(text), kLineWidth));
  }
  return line;
}

std::string employeeFile(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets its line end too. A test that needs a file ending without one has to put
  // its text together itself.
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

// A file of `count` plain employees, codes from E0000001, written in pieces.
void writeLargeFile(const std::string& nativePath, int count) {
  // Binary mode keeps the CR LF pairs as written. Each line takes 561 bytes, so 50,000 employees
  // make a file of about 28 MB, large enough for a script or a signal to reach the import while it
  // still runs.
  std::ofstream out(nativePath, std::ios::binary);
  // The full line is built once, and the loop then changes nothing but the code. All its texts are
  // ASCII, so bytes and characters agree here; `writeEmployeeRange` counts on that when it cuts
  // the file by bytes.
  std::string line = employeeLine({{13, "APELLIDO PRIMERO SEGUNDO"},
                                   {38, "NOMBRE PRIMERO SEGUNDO"},
                                   {64, "05031998"},
                                   {84, "OFICIO LARGO"},
                                   {108, "GRUPO EMPLEADO"},
                                   {124, "SUBGRUPO UNO"},
                                   {195, "123456789012345"},
                                   {216, "543210987654321"},
                                   {450, "00000123456"}});
  for (int i = 1; i <= count; ++i) {
    char code[16];
    // The code is exactly 8 characters for counts up to 9,999,999: 1 gives "E0000001" and 20000
    // gives "E0020000". The zero padding makes text order the same as number order, which the
    // checks on the smallest and greatest code use.
    std::snprintf(code, sizeof code, "E%07d", i);
    // Replacing 8 bytes by 8 bytes leaves every later column where it was; the first text after
    // the code starts at column 13.
    line.replace(0, 8, code);
    out << line << "\r\n";
  }
}

// Opens the import window, picks the employee kind and fills in the file and the options, but
// stops short of the accept. Callers append what follows, usually "answer OK" when a message is
// expected and then "accept ?Button2".
std::string importScript(const std::string& file, bool borra = false, bool shared = false) {
  // The kind is typed before the file name, because choosing a kind puts that kind's default file
  // in the entry and would overwrite a name typed earlier. The quotes keep a path with blanks in
  // one piece.
  std::string script =
      "start TAVO:IMPINI\ntype ?GLO:ARHIMP Funcionarios\ntype ?GLO:OUPUT \"" + file + "\"\n";
  // With this option the import replaces the master's employees; without it, codes the master
  // already holds are refused.
  if (borra) script += "check ?LOC:BORRA 1\n";
  // Shared mode lets the window go on answering while the import runs, so the script moves on to
  // its next command before the import has ended.
  if (shared) script += "check ?LOC:PROCOMPARTE 1\n";
  return script;
}

// The employee master's rows: the code and the given columns ("*" for all), "|" between, NULL as
// "NULL".
std::vector<std::string> employees(const SuiteFolder& suite, const std::string& columns = "") {
  const store::TableDef& table = store::layoutOf<store::EmpRecord>().table();
  // The code comes first in every row, whatever columns are asked for. With "*" it therefore
  // appears twice, once here and once in its place among the table's columns.
  std::vector<std::size_t> shown = {table.columnIndex("empleado")};
  std::istringstream names(columns);
  // An empty list gives no names at all, so the rows are then just the codes. Blanks before a name
  // are dropped, which lets callers write "apellido, nombre".
  for (std::string name; std::getline(names, name, ',');) {
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (name == "*") {
      for (std::size_t i = 0; i < table.columns.size(); ++i) shown.push_back(i);
    } else {
      shown.push_back(table.columnIndex(name));
    }
  }
  std::vector<std::string> rows;
  // Rows are gathered in the cursor's order. The expected lists in the tests count on that being
  // code order: E9, inserted before the import ran, is still listed after E1 to E3.
  suite.withDatabase([&](store::Connection& connection) {
    auto cursor = connection.seek(table, {std::string()});
    for (store::Row row; cursor->next(row);) {
      std::string line;
      for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i > 0) line += "|";
        std::size_t index = shown[i];
        const store::Value& value = row.at(index);
        // A value holds one of four kinds, so exactly one of these tests adds text to the line. An
        // empty text adds nothing and so stays distinct from "NULL".
        if (const auto* text = std::get_if<std::string>(&value)) line += *text;
        if (const auto* integer = std::get_if<std::int64_t>(&value)) {
          line += std::to_string(*integer);
        }
        if (const auto* real = std::get_if<double>(&value)) {
          // As an SQL tool writes a real: with its decimal point.
          std::ostringstream number;
          // The stream's default of six significant digits is enough for the amounts used here,
          // such as 1234.56. A test with a longer amount would see it rounded.
          number << *real;
          std::string shown = number.str();
          // A whole number is printed bare, so 10 becomes "10.0". A text that already has a point
          // or an exponent is left as it is.
          if (shown.find_first_of(".e") == std::string::npos) shown += ".0";
          line += shown;
        }
        if (std::holds_alternative<std::monostate>(value)) line += "NULL";
      }
      rows.push_back(line);
    }
  });
  return rows;
}

// Puts one earlier employee in the master, to act as a repeated code or as the witness that a
// failed import changed nothing. Fields not set here keep the record's defaults, which read back
// as a NULL date and zero numbers.
void addEmployee(const SuiteFolder& suite, const std::string& code) {
  suite.withDatabase([&](store::Connection& c) {
    store::EmpRecord e;
    e.empleado = code;
    e.apellido = "ANTERIOR";
    store::Row row;
    store::layoutOf<store::EmpRecord>().toRow(e, row);
    // A failed ASSERT returns from this lambda alone. The calling test is marked as failed but
    // runs on.
    ASSERT_EQ(c.insert(store::layoutOf<store::EmpRecord>().table(), row), store::Status::kOk);
  });
}

TEST(EmployeeImport, OneFullLineGivesOneEmployeeFieldByField) {
  SuiteFolder suite;
  // The texts exercise the conversions: the code has leading blanks to be trimmed, dates are day,
  // month, year, an all-zero date means none, and amounts carry two decimals without a point, so
  // "01250" becomes 12.5 and "00000123456" becomes 1234.56.
  suite.writeOnC("C:\\IMP\\funx.txt", employeeFile({employeeLine({{1, "   A12"},
                                                                  {13, "PEÑA"},
                                                                  {38, "JOSÉ"},
                                                                  {64, "05031998"},
                                                                  {72, "00000000"},
                                                                  {167, "01250"},
                                                                  {240, "R"},
                                                                  {253, "31122020"},
                                                                  {446, "FP"},
                                                                  {448, "CC"},
                                                                  {450, "00000123456"}})}));
  // The progress value is read after the accept, when the window has already closed. No answer is
  // given, because an import without faults ends in a notice and not in a message.
  HostRun run = suite.run(importScript("C:\\IMP\\funx.txt") + "accept ?Button2\nvalue GLO:TREG\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_TRUE(run.lines("message ").empty()) << run.transcript;
  EXPECT_TRUE(run.has("notice Tavo:ImpIni \"1 empleado importado\"")) << run.transcript;
  EXPECT_TRUE(run.has("close Tavo:ImpIni response 2")) << run.transcript;
  // The suite's progress is back to 0 at the end.
  EXPECT_TRUE(run.has("value GLO:TREG \"0\"")) << run.transcript;
  // The columns are asked for by name, in an order of their own: "CC" at column 448 is listed
  // ahead of "FP" at column 446. The empty place near the end is `banco_g`, which is stored as
  // empty text and not as NULL.
  EXPECT_EQ(
      employees(suite,
                "apellido, nombre, f_ingreso, f_antiguedad, porc_rfte, estado, "
                "f_retiro, ind_ult_salar, cdg_ccf, fondo, banco_g, var_tra_01"),
      std::vector<std::string>{"A12|PEÑA|JOSÉ|1998-03-05|NULL|12.5|R|2020-12-31|1|CC|FP||1234.56"});
  // The log is written just when there is something to report, so its absence is part of a clean
  // result.
  EXPECT_FALSE(suite.exists("c/IMP/funx.txt.log"));
}

TEST(EmployeeImport, TheSampleFileImportsItsThreeEmployeesWhole) {
  SuiteFolder suite;
  // A new database with the sample suite's files beside it, funx.txt among them.
  suite.write("tavo-host.ini", "[Suite]\r\nLauncher=record\r\nSampleFiles=1\r\n[Drives]\r\nC=" +
                                   suite.at("c") + "\r\n");
  // The sample lies in the suite folder itself, outside the "c" folder mapped to drive C, so the
  // script reaches it through drive Z followed by the native path.
  std::string sample = "Z:" + suite.at("funx.txt");
  // The native path comes with slashes, and the script names files in the DOS manner.
  for (char& c : sample) c = c == '/' ? '\\' : c;
  HostRun run = suite.run(importScript(sample) + "accept ?Button2\n");
  ASSERT_EQ(run.exitCode, 0) << run.errors << run.transcript;
  EXPECT_TRUE(run.lines("message ").empty()) << run.transcript;
  // The third employee has state R and no retirement date in the result, so an R by itself does
  // not make a date up.
  EXPECT_EQ(employees(suite,
                      "apellido, nombre, sexo, f_ingreso, f_antiguedad, area, oficio, tipo_nom, "
                      "porc_rfte, docto_ident, clase_docto, estado, f_nace, p_cargo, nro_hijos, "
                      "f_retiro, f_ult_salar, ind_ult_salar, fact_prest, n_hrs_p, var_tra_01"),
            (std::vector<std::string>{
                "E001|GÓMEZ PEÑA|ANA MARÍA|F|2020-02-01|2020-02-01|ADM|AUXILIAR|01|10.0|80123456|"
                "C|A|1985-06-15|0|1|NULL|2020-02-01|1|1.0|48.0|1500.0",
                "E002|RUIZ|LUIS|M|2019-08-15|2019-08-15|ADM|AUXILIAR|01|10.0|80123456|C|A|"
                "1985-06-15|0|1|NULL|2019-08-15|1|1.0|48.0|1500.0",
                "E003|MUÑOZ|CARLOS|M|1998-03-01|1998-03-01|ADM|AUXILIAR|01|10.0|80123456|C|R|"
                "1985-06-15|0|1|NULL|1998-03-01|1|1.0|48.0|1500.0"}));
}

TEST(EmployeeImport, AUtf8FileWhoseFirstAccentComesLateIsReadAsUtf8) {
  SuiteFolder suite;
  // 130 lines of ASCII, more than 64 KiB, before the first letter that is not.
  std::vector<std::string> lines;
  // 130 lines of 561 bytes are 72,930 bytes, past the 65,536 of 64 KiB. A choice of encoding made
  // from the first 64 KiB alone would see nothing but ASCII and could then misread the accents
  // that follow.
  for (int n = 0; n < 130; ++n) {
    lines.push_back(employeeLine({{1, "A" + std::to_string(1000 + n)}, {13, "PEREZ"}}));
  }
  lines.push_back(employeeLine({{1, "Z1"}, {13, "PEÑA"}, {38, "JOSÉ"}, {64, "05031998"}}));
  suite.write("c/IMP/funx.txt", employeeFile(lines));  // UTF-8 as it stands
  HostRun run = suite.run(importScript("C:\\IMP\\funx.txt") + "accept ?Button2\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_TRUE(run.lines("message ").empty()) << run.transcript;
  std::vector<std::string> stored = employees(suite, "apellido, nombre, f_ingreso");
  ASSERT_EQ(stored.size(), 131u);
  // The codes A1000 to A1129 sort before Z1, so the accented employee is the last row.
  EXPECT_EQ(stored.back(), "Z1|PEÑA|JOSÉ|1998-03-05");
}

TEST(EmployeeImport, TheRetirementDateOnlyForAnUpperCaseR) {
  SuiteFolder suite;
  suite.writeOnC("C:\\IMP\\funx.txt",
                 employeeFile({employeeLine({{1, "E1"}, {240, "R"}, {253, "01022003"}}),
                               employeeLine({{1, "E2"}, {240, "r"}, {253, "01022003"}}),
                               employeeLine({{1, "E3"}, {253, "01022003"}})}));
  HostRun run = suite.run(importScript("C:\\IMP\\funx.txt") + "accept ?Button2\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  // The small r is stored as it came, yet its date is dropped just like the date of the line with
  // no state. The state is therefore compared with its case and is not corrected on the way in.
  EXPECT_EQ(employees(suite, "estado, f_retiro"),
            (std::vector<std::string>{"E1|R|2003-02-01", "E2|r|NULL", "E3||NULL"}));
}

TEST(EmployeeImport, MissingShortAndUnnamedFilesAreRefusedWithTheirMessages) {
  SuiteFolder suite;
  // One short line: less than the 559 bytes of one record.
  suite.writeOnC("C:\\IMP\\corto.txt", "E1          PEREZ\r\n");
  struct Case {
    const char* file;
    const char* message;
    // Tells whether the refusal closes the window by itself. A missing or too short file ends the
    // procedure, while a blank name leaves the window open so the user can fill it in.
    bool procedureEnds;
  };
  const Case cases[] = {
      {"C:\\IMP\\nada.txt",
       "message \"archivo C:\\IMP\\nada.txt No encontrado\" caption \"\" icon question buttons OK "
       "-> OK",
       true},
      {"C:\\IMP\\corto.txt",
       "message \"archivo C:\\IMP\\corto.txt Sin Registros\" caption \"\" icon question buttons "
       "OK -> OK",
       true},
      {"  ",
       "message \"Indique nombre del Archivo\" caption \"\" icon information buttons OK -> OK",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string script = importScript(c.file) + "answer OK\naccept ?Button2\n";
    // The window that stays open needs a close of its own, after which all three cases end with
    // the same close line.
    if (!c.procedureEnds) script += "close\n";
    HostRun run = suite.run(script);
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(run.has(c.message)) << run.transcript;
    if (!c.procedureEnds) {
      // The refusal of a blank name also takes the user back to the entry that has to be filled.
      EXPECT_TRUE(run.has("focus Tavo:ImpIni ?GLO:OUPUT")) << run.transcript;
    }
    EXPECT_TRUE(run.has("close Tavo:ImpIni response 2")) << run.transcript;
  }
  // The cases share one suite folder, so this one look at the end covers all three refusals.
  EXPECT_TRUE(employees(suite).empty());
}

TEST(EmployeeImport, OnlyFuncionariosImportsAndEachKindHasItsDefaultFile) {
  SuiteFolder suite;
  suite.writeOnC("C:\\IMP\\funx.txt", employeeFile({employeeLine({{1, "E1"}})}));
  // Each change of kind resets the file entry to that kind's default, so the real file is typed
  // after the last change. The file is a good one: if the refusal of "Cuentas" failed to stop the
  // import, an employee would be stored.
  HostRun run = suite.run(
      "start TAVO:IMPINI\nshow ?GLO:ARHIMP\nshow ?GLO:OUPUT\n"
      "type ?GLO:ARHIMP CxP\nshow ?GLO:OUPUT\ntype ?GLO:ARHIMP Terceros\nshow ?GLO:OUPUT\n"
      "type ?GLO:ARHIMP Funcionarios\nshow ?GLO:OUPUT\ntype ?GLO:ARHIMP Cuentas\n"
      "type ?GLO:OUPUT C:\\IMP\\funx.txt\nanswer OK\naccept ?Button2\nshow ?GLO:OUPUT\nclose\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  auto shown = run.lines("control ");
  ASSERT_EQ(shown.size(), 6u) << run.transcript;
  EXPECT_EQ(shown[0], "control ?GLO:ARHIMP value \"Cuentas\" visible 1 enabled 1");
  EXPECT_EQ(shown[1], "control ?GLO:OUPUT value \"a:\\cuex.txt\" visible 1 enabled 1");
  EXPECT_EQ(shown[2], "control ?GLO:OUPUT value \"a:\\fctx.txt\" visible 1 enabled 1");
  EXPECT_EQ(shown[3], "control ?GLO:OUPUT value \"a:\\prox.txt\" visible 1 enabled 1");
  EXPECT_EQ(shown[4], "control ?GLO:OUPUT value \"a:\\funx.txt\" visible 1 enabled 1");
  // The typed path is still in the entry after the refusal, so the user can change the kind
  // without losing it. The default would show here if the refusal reset the window.
  EXPECT_EQ(shown[5], "control ?GLO:OUPUT value \"C:\\IMP\\funx.txt\" visible 1 enabled 1");
  auto messages = run.lines("message ");
  ASSERT_EQ(messages.size(), 1u) << run.transcript;
  EXPECT_NE(messages[0].find("No hay importación de Cuentas"), std::string::npos) << messages[0];
  EXPECT_TRUE(employees(suite).empty());
}

TEST(EmployeeImport, TheFileDialogPutsThePickedFileInTheEntry) {
  SuiteFolder suite;
  // The choice is given before the button that opens the dialog. The second round cancels the
  // dialog and must leave the entry as the first one set it.
  HostRun run = suite.run(
      "start TAVO:IMPINI\nchoose C:\\IMP\\otro.txt\naccept ?LookupFile\nshow ?GLO:OUPUT\n"
      "choose cancel\naccept ?LookupFile\nshow ?GLO:OUPUT\nclose\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_TRUE(run.has("filedialog \"Buscar Archivos\" -> C:\\IMP\\otro.txt")) << run.transcript;
  // Two equal control lines, one for each show, prove both the pick and the cancel. If the cancel
  // cleared the entry, the count would be 1.
  EXPECT_EQ(run.lines("control ?GLO:OUPUT value \"C:\\IMP\\otro.txt\"").size(), 2u)
      << run.transcript;
}

TEST(EmployeeImport, BorraTwiceLeavesOnlyTheSecondRun) {
  SuiteFolder suite;
  // This employee is in neither file, so it has to be gone at the end.
  addEmployee(suite, "VIEJO");
  suite.writeOnC("C:\\IMP\\uno.txt", employeeFile({employeeLine({{1, "E1"}, {13, "PRIMERA"}}),
                                                   employeeLine({{1, "E2"}, {13, "PRIMERA"}})}));
  // E2 is in both files with different surnames. It must be stored again from the second file,
  // which can work only if the first run's E2 is removed before the check for repeated codes.
  suite.writeOnC("C:\\IMP\\dos.txt", employeeFile({employeeLine({{1, "E2"}, {13, "SEGUNDA"}}),
                                                   employeeLine({{1, "E3"}, {13, "SEGUNDA"}})}));
  for (const char* file : {"C:\\IMP\\uno.txt", "C:\\IMP\\dos.txt"}) {
    HostRun run = suite.run(importScript(file, true) + "accept ?Button2\n");
    ASSERT_EQ(run.exitCode, 0) << run;
  }
  EXPECT_EQ(employees(suite, "apellido"), (std::vector<std::string>{"E2|SEGUNDA", "E3|SEGUNDA"}));
}

// Lines with faults of each kind: emptied fields on stored lines, a code repeated in the file and
// one the master already holds (E9, with `addEmployee`).
std::vector<std::string> faultyLines() {
  return {employeeLine({{1, "E1"}, {64, "32011998"}}),
          employeeLine({{1, "E2"}, {249, "-1"}, {450, "12345678,90"}}),
          // repeated in the file; its bad date is not counted
          employeeLine({{1, "E1"}, {13, "REPETIDO"}, {64, "32131998"}}),
          employeeLine({{1, "E9"}, {13, "NUEVO"}}),  // already in the master
          employeeLine({{1, "E3"}})};
}

TEST(EmployeeImport, RefusedLinesAndEmptiedFieldsAreCountedAndLoggedBesideTheFile) {
  SuiteFolder suite;
  addEmployee(suite, "E9");
  // A path longer than 60 characters, opened whole.
  const std::string folder = "C:\\IMPORTACIONES\\EMPLEADOS DE LA COMPANIA\\ARCHIVOS RECIBIDOS\\";
  const std::string file = folder + "funx.txt";
  // The path has 69 characters, 61 for the folder and 8 for the name. The check keeps the test
  // meaningful if someone shortens the folder.
  ASSERT_GT(file.size(), 60u);
  suite.writeOnC(file, employeeFile(faultyLines()));
  HostRun run = suite.run(importScript(file) + "answer OK\naccept ?Button2\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  // The message, the log's last line and the table have to agree on the same three counts. The
  // exit code is still 0, so refused lines are a normal end and not a data-file error.
  EXPECT_TRUE(
      run.has("message \"Importación terminada: 3 empleados importados, 2 líneas rechazadas y 3 "
              "campos dejados vacíos|Detalle en " +
              file + ".log|Líneas rechazadas en " + file +
              ".rechazadas.txt\" caption \"\" icon information buttons OK -> OK"))
      << run.transcript;
  // An emptied date becomes NULL and an emptied number becomes 0. E9 keeps its earlier surname,
  // which shows that a refused line does not update the stored employee.
  EXPECT_EQ(employees(suite, "apellido, f_ingreso, p_cargo, var_tra_01"),
            (std::vector<std::string>{"E1||NULL|0|0.0", "E2||NULL|0|0.0", "E3||NULL|0|0.0",
                                      "E9|ANTERIOR|NULL|0|0.0"}));
  // The log is kept in Windows-1252, so it is converted before being compared with the UTF-8 text
  // of this source.
  std::string log = windows1252ToUtf8(suite.readOnC(file + ".log"));
  EXPECT_EQ(log,
            "Importación de " + file +
                "\r\n"
                "línea 1: EMS:F_INGRESO \"32011998\" fecha inexistente; el campo queda vacío\r\n"
                "línea 2: EMS:P_CARGO \"-1\" no son solo cifras; el campo queda vacío\r\n"
                "línea 2: EMS:VAR_TRA_01 \"12345678,90\" no son solo cifras; el campo queda "
                "vacío\r\n"
                "línea 3: EMS:EMPLEADO \"E1\" empleado repetido; la línea no se importó\r\n"
                "línea 4: EMS:EMPLEADO \"E9\" empleado repetido; la línea no se importó\r\n"
                "Importación terminada: 3 empleados importados, 2 líneas rechazadas y 3 campos "
                "dejados vacíos\r\n");

  // A clean import of the same file says nothing more and takes the old log and refused lines
  // away.
  suite.writeOnC(file, employeeFile({employeeLine({{1, "E4"}})}));
  // The file holds the new code E4 alone, so nothing is refused and no message needs an answer.
  HostRun clean = suite.run(importScript(file) + "accept ?Button2\n");
  ASSERT_EQ(clean.exitCode, 0) << clean;
  EXPECT_TRUE(clean.lines("message ").empty()) << clean.transcript;
  for (const char* beside : {".log", ".rechazadas.txt"}) {
    // `onC` gives a full native path, while `exists` takes one relative to the suite folder. The
    // substr cuts off the folder and the slash after it.
    EXPECT_FALSE(suite.exists(suite.onC(file + beside).substr(suite.path().size() + 1)));
  }
}

TEST(EmployeeImport, ADryRunStoresNothingAndCountsWhatTheImportThenStores) {
  struct Case {
    bool borra;
    const char* verified;  // the dry run's end message, before its file names
    const char* imported;  // the import's
  };
  const Case cases[] = {
      {false,
       "Verificación terminada: 3 empleados se importarían, 2 líneas rechazadas y 3 campos "
       "dejados vacíos",
       "Importación terminada: 3 empleados importados, 2 líneas rechazadas y 3 campos dejados "
       "vacíos"},
      // Emptied first, the master's E9 is no longer in the way.
      {true,
       "Verificación terminada: 4 empleados se importarían, 1 línea rechazada y 3 campos "
       "dejados vacíos",
       "Importación terminada: 4 empleados importados, 1 línea rechazada y 3 campos dejados "
       "vacíos"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.borra ? "Borra" : "no Borra");
    SuiteFolder suite;
    addEmployee(suite, "E9");
    addEmployee(suite, "VIEJO");
    suite.writeOnC("C:\\IMP\\funx.txt", employeeFile(faultyLines()));
    const std::string files =
        "|Detalle en C:\\IMP\\funx.txt.log|Líneas rechazadas en C:\\IMP\\funx.txt.rechazadas.txt";
    // All columns are read, so a changed field would be noticed as well as an added or removed
    // employee.
    auto before = employees(suite, "*");
    // The window stays open after the dry run, ready for the import.
    HostRun verify = suite.run(importScript("C:\\IMP\\funx.txt", c.borra) +
                               "check ?LOC:VERIFICAR 1\nanswer OK\naccept ?Button2\n"
                               "show ?Button2\nshow ?LOC:VERIFICAR\nclose\n");
    // The dry run has to come first: once the import has stored the codes, a check would refuse
    // them as repeated. The closing commands also show that the accept left the window open.
    ASSERT_EQ(verify.exitCode, 0) << verify;
    EXPECT_TRUE(verify.has("message \"" + std::string(c.verified) + files +
                           "\" caption \"\" icon information buttons OK -> OK"))
        << verify.transcript;
    EXPECT_TRUE(verify.has("control ?Button2 value \"Aceptar\" visible 1 enabled 1"))
        << verify.transcript;
    EXPECT_EQ(employees(suite, "*"), before);
    EXPECT_NE(windows1252ToUtf8(suite.readOnC("C:\\IMP\\funx.txt.log")).find(c.verified),
              std::string::npos);
    // The refused lines of the dry run are kept in memory because the import writes a file of the
    // same name.
    std::string refused = suite.readOnC("C:\\IMP\\funx.txt.rechazadas.txt");

    HostRun import =
        suite.run(importScript("C:\\IMP\\funx.txt", c.borra) + "answer OK\naccept ?Button2\n");
    ASSERT_EQ(import.exitCode, 0) << import;
    EXPECT_TRUE(import.has("message \"" + std::string(c.imported) + files +
                           "\" caption \"\" icon information buttons OK -> OK"))
        << import.transcript;
    // With Borra the two earlier employees go and E1, E2, E3 and E9 are stored, which makes 4.
    // Without it E9 and VIEJO stay and three are added, which makes 5.
    EXPECT_EQ(employees(suite).size(), c.borra ? 4u : 5u);
    // Equal bytes mean that the dry run refused the very lines the import refused, and not merely
    // the same number of them.
    EXPECT_EQ(suite.readOnC("C:\\IMP\\funx.txt.rechazadas.txt"), refused);
  }
}

TEST(EmployeeImport, TheRefusedLinesComeBackByteForByteAndImportAgainOnceMended) {
  struct Case {
    const char* what;
    Encoding encoding;
    std::string bom;
    std::string lineEnd;
  };
  const Case cases[] = {{"Windows-1252, CR LF", Encoding::kWindows1252, "", "\r\n"},
                        {"UTF-8 with its mark, LF", Encoding::kUtf8, "\xEF\xBB\xBF", "\n"},
                        {"UTF-16 LE with its mark, CR LF", Encoding::kUtf16Le, "\xFF\xFE", "\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SuiteFolder suite;
    addEmployee(suite, "E9");
    std::vector<std::string> lines = faultyLines();
    // The repeated line gets an accent, so that a conversion on the way to the refused file would
    // change its bytes. The same is done to the line for E9 below.
    lines[2] = employeeLine({{1, "E1"}, {13, "PEÑA REPETIDO"}});
    // The line end is encoded together with the line, since in UTF-16 each of its characters takes
    // two bytes as well.
    auto encoded = [&](const std::string& text) { return encode(text, c.encoding); };
    lines[3] = employeeLine({{1, "E9"}, {13, "ÚLTIMO"}});
    std::string text = c.bom;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i != 3) text += encoded(lines[i] + c.lineEnd);
    }
    // The refused E9 last, without a line end: it comes back as it stood.
    text += encoded(lines[3]);
    suite.write("c/IMP/funx.txt", text);
    HostRun run = suite.run(importScript("C:\\IMP\\funx.txt") + "answer OK\naccept ?Button2\n");
    ASSERT_EQ(run.exitCode, 0) << run;
    // The refused file starts with the same encoding mark as the source, so it can be read in the
    // same way when it is imported in its turn.
    EXPECT_EQ(suite.read("c/IMP/funx.txt.rechazadas.txt"),
              c.bom + encoded(lines[2] + c.lineEnd) + encoded(lines[3]));

    // Mended (new codes), the refused lines import as a file of their own: exactly those two.
    std::string mended = suite.read("c/IMP/funx.txt.rechazadas.txt");
    // The text to find is encoded too, and the new code has the same length, so every column stays
    // in place. The blank after the code makes sure a whole code is matched. If the code were
    // missing, `replace` would throw and fail the test.
    mended.replace(mended.find(encoded("E1 ")), encoded("E1 ").size(), encoded("E5 "));
    mended.replace(mended.find(encoded("E9 ")), encoded("E9 ").size(), encoded("E6 "));
    suite.write("c/IMP/arreglo.txt", mended);
    HostRun again = suite.run(importScript("C:\\IMP\\arreglo.txt") + "accept ?Button2\n");
    ASSERT_EQ(again.exitCode, 0) << again;
    EXPECT_TRUE(again.lines("message ").empty()) << again.transcript;
    // E1, E2 and E3 are from the first run and E9 is still the earlier one, so the second run
    // added E5 and E6 and nothing else.
    EXPECT_EQ(employees(suite, "apellido"),
              (std::vector<std::string>{"E1|", "E2|", "E3|", "E5|PEÑA REPETIDO", "E6|ÚLTIMO",
                                        "E9|ANTERIOR"}));
  }
}

TEST(EmployeeImport, RefusalsFarIntoTheFileKeepTheirLineNumbersAndOrder) {
  SuiteFolder suite;
  // Lines are read and stored many at a time: refusals in later batches still come in order.
  std::vector<std::string> lines;
  for (int i = 1; i <= 1500; ++i) lines.push_back(employeeLine({{1, "E" + std::to_string(i)}}));
  lines[699] = employeeLine({{1, "E5"}, {13, "SEGUNDO"}});
  lines[1499] = employeeLine({{1, "E1400"}, {13, "TERCERO"}});
  suite.writeOnC("C:\\IMP\\funx.txt", employeeFile(lines));
  HostRun run = suite.run(importScript("C:\\IMP\\funx.txt") + "answer OK\naccept ?Button2\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(employees(suite).size(), 1498u);
  std::string log = windows1252ToUtf8(suite.readOnC("C:\\IMP\\funx.txt.log"));
  // The two entries are searched as one text, so they must follow each other directly, in line
  // order and with nothing between them.
  EXPECT_NE(log.find("línea 700: EMS:EMPLEADO \"E5\" empleado repetido; la línea no se importó\r\n"
                     "línea 1500: EMS:EMPLEADO \"E1400\""),
            std::string::npos)
      << log;
  EXPECT_EQ(windows1252ToUtf8(suite.readOnC("C:\\IMP\\funx.txt.rechazadas.txt")),
            lines[699] + "\r\n" + lines[1499] + "\r\n");
}

TEST(EmployeeImport, CancelInSharedModeLeavesTheMasterAsItWas) {
  SuiteFolder suite;
  addEmployee(suite, "VIEJO");
  suite.makeFolder("c/IMP");
  // The file is large so that the import is still running when the script gets to its cancel
  // command. A short one could finish first and leave nothing to cancel.
  writeLargeFile(suite.at("c/IMP/funx.txt"), 50000);
  // "Borra" too: the emptying is undone with the rest.
  HostRun run = suite.run(importScript("C:\\IMP\\funx.txt", true, true) +
                          "accept ?Button2\nshow ?Button2\nanswer OK\naccept ?Close\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  // While the import runs the window answers, and what chooses the import is disabled.
  EXPECT_TRUE(run.has("control ?Button2 value \"Aceptar\" visible 1 enabled 0")) << run.transcript;
  EXPECT_TRUE(
      run.has("message \"Importación cancelada: el archivo de Empleados quedó como "
              "estaba\" caption \"\" icon information buttons OK -> OK"))
      << run.transcript;
  EXPECT_TRUE(run.has("close Tavo:ImpIni response 2")) << run.transcript;
  // The earlier employee is the witness: it would be missing if the emptying had been committed
  // apart from the rows, and new codes would show if part of the file had been kept.
  EXPECT_EQ(employees(suite, "apellido"), std::vector<std::string>{"VIEJO|ANTERIOR"});
  EXPECT_FALSE(suite.exists("c/IMP/funx.txt.log"));
}

TEST(EmployeeImport, AScriptWaitsForASharedModeImportToItsEnd) {
  SuiteFolder suite;
  suite.makeFolder("c/IMP");
  writeLargeFile(suite.at("c/IMP/funx.txt"), 20000);
  // In shared mode the accept returns while the import runs, so "wait" holds the script until the
  // work is done. The close line and the full count below show that nothing was cut short.
  HostRun run =
      suite.run(importScript("C:\\IMP\\funx.txt", false, true) + "accept ?Button2\nwait\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_TRUE(run.has("close Tavo:ImpIni response 2")) << run.transcript;
  EXPECT_EQ(employees(suite).size(), 20000u);
}

// These three are defined further down with the tests of their own processes. They are declared
// here because the next test runs all three processes together.
std::vector<std::string> calendarRows(const SuiteFolder& suite, const store::TableDef& table);
const store::TableDef& caiTable();
std::vector<std::string> counters(const SuiteFolder& suite);

TEST(EmployeeImport, AnImportPausedOnItsHelpLocksNoOtherWindowOut) {
  SuiteFolder suite;
  suite.makeFolder("c/IMP");
  writeLargeFile(suite.at("c/IMP/funx.txt"), 50000);
  // The import stops at its help window for as long as the user reads it; meanwhile the
  // calendar generation and the counters update write in windows of their own.
  HostRun run = suite.run(importScript("C:\\IMP\\funx.txt", true, true) +
                          "accept ?Button2\nkey Alt+F11\n"
                          "start TAVO:WINGENCPR\ntype ?LOC:FCHINIGEN 01.01.2001\n"
                          "type ?LOC:FCHFNLGEN 31.03.2001\naccept ?OkButton\n"
                          "start TAVO:GENCNS\naccept ?Button2\n"
                          "@Zul:Ayuda close\nwait\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_TRUE(run.has("open Zul:Ayuda \"Ayuda: Importacion de Archivos\"")) << run.transcript;
  EXPECT_TRUE(run.lines("error ").empty()) << run.transcript;
  // Exactly 50,000 shows that the pause cost the import nothing. January to March gives the three
  // calendar rows, and the counter is raised by the update that ran during the pause.
  EXPECT_EQ(employees(suite).size(), 50000u);
  EXPECT_EQ(calendarRows(suite, caiTable()).size(), 3u);
  EXPECT_EQ(counters(suite),
            std::vector<std::string>{"01|MCH|Comprobantes contables|1220|" + Date::today().iso()});
}

TEST(EmployeeImport, AKilledImportLeavesTheMasterAsItWas) {
  SuiteFolder suite;
  addEmployee(suite, "VIEJO");
  suite.makeFolder("c/IMP");
  writeLargeFile(suite.at("c/IMP/funx.txt"), 50000);
  // The script is written to a file since this host is started directly and not through `run`,
  // which gives its result once the host has ended and offers no process to kill.
  suite.write("import.txt", importScript("C:\\IMP\\funx.txt", true) + "accept ?Button2\n");

  std::string program = binFolder() + "/tavo-host";
  std::vector<std::string> args = {program, "--script", "import.txt"};
  std::vector<char*> argv;
  // The pointers lead into the strings of `args`, so that vector must not grow or go away before
  // the spawn. The list has to end with a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child starts inside the suite folder, which is how the relative name "import.txt" is
  // found.
  posix_spawn_file_actions_addchdir_np(&actions, suite.path().c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // `posix_spawn` returns the error number itself and 0 on success. The child gets this process's
  // environment through `environ`.
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Killed once the import has staged a good part of the file, well before its end: in its
  // scratch file, or on the server in the table itself.
  auto staged = [&] {
    if (testsOnServer()) {
      // The server reports rows copied so far while a COPY is running. The view has no row before
      // or after it, and coalesce turns that into 0, so the condition holds just while the copy is
      // under way and past 10,000 of its 50,000 rows.
      auto copied = suite.outsideRows(
          "SELECT coalesce(max(tuples_processed), 0) FROM pg_stat_progress_copy WHERE datname = "
          "current_database()");
      return !copied.empty() && std::stoll(copied.front()) >= 10000;
    }
    for (const auto& entry : std::filesystem::directory_iterator(suite.path())) {
      // 2 << 20 is 2,097,152 bytes, well below the 28 MB of input, so the import is caught with
      // much done and much still to do.
      if (entry.path().filename().string().find("staging") != std::string::npos &&
          entry.file_size() >= (2u << 20)) {
        return true;
      }
    }
    return false;
  };
  // The limit keeps the test from waiting forever if no staged data shows up; the kill and the
  // checks then run all the same.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline && !staged()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // SIGKILL cannot be caught, so the host gets no chance to tidy up or roll back. The child has
  // not been waited for yet, so its process number cannot have passed to another process.
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // A host that ended by itself first would leave an ordinary exit status, and the check on the
  // master would prove nothing about a killed import.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before it was killed";
  EXPECT_EQ(employees(suite, "apellido"), std::vector<std::string>{"VIEJO|ANTERIOR"});
}

// ---------------------------------------------------------------------------------------------
// The calendar generation

std::vector<std::string> calendarRows(const SuiteFolder& suite, const store::TableDef& table) {
  std::vector<std::string> rows;
  // An empty value shows as nothing between the bars in these rows, unlike in `employees`, which
  // writes "NULL".
  suite.withDatabase([&](store::Connection& c) { rows = tableRows(c, table); });
  return rows;
}

const store::TableDef& caiTable() {
  return store::layoutOf<store::CaiRecord>().table();
}

TEST(CalendarGeneration, TheDefaultsGiveTwelvePeriodsOfThisYear) {
  SuiteFolder suite;
  // The five shows come before the accept, so they give the defaults as the window opens. The
  // progress is read after it.
  HostRun run = suite.run(
      "start TAVO:WINGENCPR\nshow ?LOC:FCHINIGEN\nshow ?LOC:FCHFNLGEN\nshow ?LOC:CALENDARIO\n"
      "show ?LOC:TPPER\nshow ?LOC:CERRADO\naccept ?OkButton\nvalue GLO:TREG\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  std::string year = std::to_string(Date::today().year());
  auto shown = run.lines("control ");
  ASSERT_EQ(shown.size(), 5u) << run.transcript;
  EXPECT_EQ(shown[0], "control ?LOC:FCHINIGEN value \"01.01." + year + "\" visible 1 enabled 1");
  EXPECT_EQ(shown[1], "control ?LOC:FCHFNLGEN value \"31.12." + year + "\" visible 1 enabled 1");
  EXPECT_EQ(shown[2], "control ?LOC:CALENDARIO value \"1\" visible 1 enabled 1");
  EXPECT_EQ(shown[3], "control ?LOC:TPPER value \"1\" visible 1 enabled 1");
  EXPECT_EQ(shown[4], "control ?LOC:CERRADO value \"0\" visible 1 enabled 1");
  EXPECT_TRUE(run.has("value GLO:TREG \"100\"")) << run.transcript;
  auto rows = calendarRows(suite, caiTable());
  ASSERT_EQ(rows.size(), 12u);
  // The end of February depends on the year the test runs in, and so does the expected second row.
  bool leap = isLeapYear(Date::today().year());
  EXPECT_EQ(rows[0],
            "01||" + year + "|01|01 del Ano " + year + "|" + year + "-01-01|" + year + "-01-31|");
  EXPECT_EQ(rows[1], "01||" + year + "|02|02 del Ano " + year + "|" + year + "-02-01|" + year +
                         (leap ? "-02-29|" : "-02-28|"));
  EXPECT_EQ(rows[8],
            "01||" + year + "|09|09 del Ano " + year + "|" + year + "-09-01|" + year + "-09-30|");
  EXPECT_EQ(rows[11],
            "01||" + year + "|12|12 del Ano " + year + "|" + year + "-12-01|" + year + "-12-31|");
  // The other two calendars have options of their own, which are off by default, so they must stay
  // empty.
  EXPECT_TRUE(calendarRows(suite, store::layoutOf<store::CpcRecord>().table()).empty());
  EXPECT_TRUE(calendarRows(suite, store::layoutOf<store::CatRecord>().table()).empty());
}

TEST(CalendarGeneration, OptionsAndRanges) {
  struct Case {
    const char* what;
    const char* script;  // after the window opened
    // Company, warehouse, year, period, name, first day, last day and closed mark. An empty list
    // means that the run ends normally without making a period.
    std::vector<std::string> rows;
  };
  // With LOC:CALENDARIO at 0 a period ends on day 30, or on the month's last day where that comes
  // earlier: January 2004 ends on the 30th and February on the 29th. Single days in the range do
  // not matter, so 10 February alone gives the whole month.
  const Case cases[] = {
      {"blank-padded periods",
       "check ?LOC:TPPER 0\ntype ?LOC:FCHINIGEN 01.09.2001\ntype ?LOC:FCHFNLGEN 31.10.2001\n",
       {"01||2001| 9| 9 del Ano 2001|2001-09-01|2001-09-30|",
        "01||2001|10|10 del Ano 2001|2001-10-01|2001-10-31|"}},
      {"30-day months in a leap year",
       "check ?LOC:CALENDARIO 0\ntype ?LOC:FCHINIGEN 01.01.2004\ntype ?LOC:FCHFNLGEN 30.04.2004\n",
       {"01||2004|01|01 del Ano 2004|2004-01-01|2004-01-30|",
        "01||2004|02|02 del Ano 2004|2004-02-01|2004-02-29|",
        "01||2004|03|03 del Ano 2004|2004-03-01|2004-03-30|",
        "01||2004|04|04 del Ano 2004|2004-04-01|2004-04-30|"}},
      {"30-day February of a common year",
       "check ?LOC:CALENDARIO 0\ntype ?LOC:FCHINIGEN 10.02.2001\ntype ?LOC:FCHFNLGEN 10.02.2001\n",
       {"01||2001|02|02 del Ano 2001|2001-02-01|2001-02-28|"}},
      {"across a year end, closed periods of a warehouse",
       "type ?loc:Bodega 03\ncheck ?LOC:CERRADO 1\ntype ?LOC:FCHINIGEN 01.12.2001\n"
       "type ?LOC:FCHFNLGEN 15.01.2002\n",
       {"01|03|2001|12|12 del Ano 2001|2001-12-01|2001-12-31|1",
        "01|03|2002|01|01 del Ano 2002|2002-01-01|2002-01-31|1"}},
      {"the initial date after the final one",
       "type ?LOC:FCHINIGEN 01.12.2001\ntype ?LOC:FCHFNLGEN 30.11.2001\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh suite for each case keeps periods of one case from being refused as repeated in the
    // next.
    SuiteFolder suite;
    HostRun run =
        suite.run(std::string("start TAVO:WINGENCPR\n") + c.script + "accept ?OkButton\n");
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(run.has("close Tavo:WinGenCPR response 2")) << run.transcript;
    EXPECT_EQ(calendarRows(suite, caiTable()), c.rows);
  }
}

TEST(CalendarGeneration, ARangeInsideOneMonthGivesOnePeriodAndAFullBar) {
  SuiteFolder suite;
  // 10 to 20 May is widened to the whole month, and the single period takes the progress straight
  // to 100.
  HostRun run = suite.run(
      "start TAVO:WINGENCPR\ntype ?LOC:FCHINIGEN 10.05.2001\ntype ?LOC:FCHFNLGEN 20.05.2001\n"
      "accept ?OkButton\nvalue GLO:TREG\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_TRUE(run.has("value GLO:TREG \"100\"")) << run.transcript;
  EXPECT_EQ(calendarRows(suite, caiTable()),
            std::vector<std::string>{"01||2001|05|05 del Ano 2001|2001-05-01|2001-05-31|"});
}

TEST(CalendarGeneration, TheDateButtonsPickThroughTheCalendar) {
  SuiteFolder suite;
  // Picking 15.03.2030 moves the final date to 31.12.2030. Picking 15.03.2001 afterwards is
  // earlier than that, so the final date stays. Picking the final date leaves the initial one
  // alone. Commands that start with @Zul:Calendario go to the calendar window and not to the one
  // that opened it.
  HostRun run = suite.run(
      "start TAVO:WINGENCPR\n"
      // An initial date on or after the final one moves the final one to its year's end.
      "accept ?BtnFchIni\n@Zul:Calendario type ?LOC:FECHA 15.03.2030\n@Zul:Calendario accept "
      "?Ok\nshow ?LOC:FCHFNLGEN\n"
      "accept ?BtnFchIni\n@Zul:Calendario type ?LOC:FECHA 15.03.2001\n@Zul:Calendario accept "
      "?Ok\nshow ?LOC:FCHFNLGEN\n"
      "accept ?BtnFchFnl\n@Zul:Calendario type ?LOC:FECHA 10.06.2001\n@Zul:Calendario accept "
      "?Ok\nshow ?LOC:FCHINIGEN\nshow ?LOC:FCHFNLGEN\n"
      "check ?LOC:GENPRDCNT 1\naccept ?OkButton\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  auto shown = run.lines("control ");
  ASSERT_EQ(shown.size(), 4u) << run.transcript;
  EXPECT_EQ(shown[0], "control ?LOC:FCHFNLGEN value \"31.12.2030\" visible 1 enabled 1");
  EXPECT_EQ(shown[1], "control ?LOC:FCHFNLGEN value \"31.12.2030\" visible 1 enabled 1");
  EXPECT_EQ(shown[2], "control ?LOC:FCHINIGEN value \"15.03.2001\" visible 1 enabled 1");
  EXPECT_EQ(shown[3], "control ?LOC:FCHFNLGEN value \"10.06.2001\" visible 1 enabled 1");
  // 15 March to 10 June: the whole of March and the whole of June.
  EXPECT_EQ(calendarRows(suite, store::layoutOf<store::CpcRecord>().table()),
            (std::vector<std::string>{"01|2001|03|03 del Ano 2001|2001-03-01|2001-03-31|0",
                                      "01|2001|04|04 del Ano 2001|2001-04-01|2001-04-30|0",
                                      "01|2001|05|05 del Ano 2001|2001-05-01|2001-05-31|0",
                                      "01|2001|06|06 del Ano 2001|2001-06-01|2001-06-30|0"}));
}

TEST(CalendarGeneration, EachPeriodGoesToCaiThenCpcThenCat) {
  SuiteFolder suite;
  // The database notes the order of the inserts.
  suite.withDatabase([](store::Connection&) {});
  // Triggers write one numbered note for each row that goes in, so the order can be read back
  // later. PostgreSQL needs a function for every trigger, while SQLite takes the statement in the
  // trigger itself. The database was opened once just before, so that the tables the triggers hang
  // on exist.
  std::string notes =
      testsOnServer()
          ? "CREATE TABLE inserts(n SERIAL PRIMARY KEY, what TEXT);"
            "CREATE FUNCTION cai_in() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "INSERT INTO inserts(what) VALUES('cai ' || new.periodo); RETURN new; END $$;"
            "CREATE FUNCTION cpc_in() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "INSERT INTO inserts(what) VALUES('cpc ' || new.periodo || ' ' || new.cerrado); "
            "RETURN new; END $$;"
            "CREATE FUNCTION cat_in() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "INSERT INTO inserts(what) VALUES('cat ' || new.periodo || ' ' || new.cerrado); "
            "RETURN new; END $$;"
            "CREATE TRIGGER cai_in AFTER INSERT ON cai FOR EACH ROW EXECUTE FUNCTION cai_in();"
            "CREATE TRIGGER cpc_in AFTER INSERT ON cpc FOR EACH ROW EXECUTE FUNCTION cpc_in();"
            "CREATE TRIGGER cat_in AFTER INSERT ON cat FOR EACH ROW EXECUTE FUNCTION cat_in()"
          : "CREATE TABLE inserts(n INTEGER PRIMARY KEY, what TEXT);"
            "CREATE TRIGGER cai_in AFTER INSERT ON cai BEGIN INSERT INTO inserts(what)"
            " VALUES('cai ' || new.periodo); END;"
            "CREATE TRIGGER cpc_in AFTER INSERT ON cpc BEGIN INSERT INTO inserts(what)"
            " VALUES('cpc ' || new.periodo || ' ' || new.cerrado); END;"
            "CREATE TRIGGER cat_in AFTER INSERT ON cat BEGIN INSERT INTO inserts(what)"
            " VALUES('cat ' || new.periodo || ' ' || new.cerrado); END;";
  ASSERT_TRUE(suite.outsideExec(notes));
  HostRun run = suite.run(
      "start TAVO:WINGENCPR\ntype ?loc:Bodega 01\ncheck ?LOC:CERRADO 1\n"
      "check ?LOC:GENPRDCNT 1\ncheck ?LOC:GENCLDAUT 1\n"
      "type ?LOC:FCHINIGEN 01.01.2001\ntype ?LOC:FCHFNLGEN 28.02.2001\naccept ?OkButton\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  std::vector<std::string> order = suite.outsideRows("SELECT what FROM inserts ORDER BY n");
  // The order is by period first and by calendar second: all three rows of January come before the
  // first of February. Writing one calendar after another would give the same rows but fail here.
  EXPECT_EQ(order, (std::vector<std::string>{"cai 01", "cpc 01 1", "cat 01 1", "cai 02", "cpc 02 1",
                                             "cat 02 1"}));
  EXPECT_TRUE(
      run.has("notice Tavo:WinGenCPR \"2 periodos generados (CAI, CPC, CAT) para la bodega 01\""))
      << run.transcript;
  // A CAT row starts with 0 where the others have the company, has no warehouse, and gives the
  // period's last day three times after its first.
  EXPECT_EQ(calendarRows(suite, store::layoutOf<store::CatRecord>().table()),
            (std::vector<std::string>{
                "0|2001|01|01 del Ano 2001|2001-01-01|2001-01-31|2001-01-31|2001-01-31|1",
                "0|2001|02|02 del Ano 2001|2001-02-01|2001-02-28|2001-02-28|2001-02-28|1"}));

  // The same range again: each calendar refuses the period it holds and says so, and the run
  // ends with the exit code of data-file errors.
  HostRun again = suite.run(
      "start TAVO:WINGENCPR\ntype ?loc:Bodega 01\ncheck ?LOC:GENPRDCNT 1\n"
      "type ?LOC:FCHINIGEN 01.01.2001\ntype ?LOC:FCHFNLGEN 31.01.2001\naccept ?OkButton\n");
  // A refused CAI row does not stop the period: CPC is tried as well and reports its own error.
  // CAT is missing from the errors and from the notice because its option is not set this time.
  EXPECT_EQ(again.exitCode, 3) << again.errors;
  EXPECT_EQ(again.lines("error "),
            (std::vector<std::string>{"error host Tavo:WinGenCPR CAI Insert: registro repetido",
                                      "error host Tavo:WinGenCPR CPC Insert: registro repetido"}))
      << again.transcript;
  EXPECT_TRUE(
      again.has("notice Tavo:WinGenCPR \"0 periodos generados (CAI, CPC) para la bodega "
                "01; 1 ya estaban en CAI\""))
      << again.transcript;
}

TEST(CalendarGeneration, TheWarehouseEntryLooksUpWhatIsNoWarehouse) {
  SuiteFolder suite;
  // Code 02 is known and passes. Code 09 opens the lookup, where the third warehouse is chosen.
  // Code 77 opens it again and it is closed without a choice. The button opens it whatever the
  // entry holds.
  HostRun run = suite.run(
      "start TAVO:WINGENCPR\n"
      "type ?loc:Bodega 02\naccept ?loc:Bodega\n"  // a warehouse: no lookup
      "type ?loc:Bodega 09\naccept ?loc:Bodega\n"
      "@Fanu1:SlcBDG select ?QBDG 3\n@Fanu1:SlcBDG accept ?Select\nshow ?loc:Bodega\n"
      "type ?loc:Bodega 77\naccept ?loc:Bodega\n@Fanu1:SlcBDG close\nshow ?loc:Bodega\n"
      "accept ?CallLookup\n@Fanu1:SlcBDG select ?QBDG 1\n@Fanu1:SlcBDG accept ?Select\n"
      "show ?loc:Bodega\naccept ?CancelButton\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  // Three openings: for 09, for 77 and for the button. A fourth would mean that the valid code 02
  // had been looked up too.
  EXPECT_EQ(run.lines("open Fanu1:SlcBDG").size(), 3u) << run.transcript;
  auto shown = run.lines("control ");
  ASSERT_EQ(shown.size(), 3u) << run.transcript;
  EXPECT_EQ(shown[0], "control ?loc:Bodega value \"03\" visible 1 enabled 1");
  // A lookup left without choosing puts the focus back on the code, as typed.
  EXPECT_TRUE(run.has("focus Tavo:WinGenCPR ?LOC:BODEGA")) << run.transcript;
  EXPECT_EQ(shown[1], "control ?loc:Bodega value \"77\" visible 1 enabled 1");
  EXPECT_EQ(shown[2], "control ?loc:Bodega value \"01\" visible 1 enabled 1");
  EXPECT_TRUE(run.has("close Tavo:WinGenCPR response 2")) << run.transcript;
  // The window was left by its cancel button, so a valid warehouse and default dates must not
  // produce any period.
  EXPECT_TRUE(calendarRows(suite, caiTable()).empty());
}

TEST(CalendarGeneration, AUserWithoutRightsOnlyBrowsesTheWarehouses) {
  // The four rights are set to 0 when the suite is built, before the host starts.
  SuiteFolder suite({"ZUL:A_ADI=0", "ZUL:A_MOD=0", "ZUL:A_BOR=0", "ZUL:A_VERONLY=0"});
  HostRun run = suite.run(
      "start TAVO:WINGENCPR\naccept ?CallLookup\n@Fanu1:SlcBDG accept Seleccionar\n"
      "@Fanu1:SlcBDG close\nshow ?loc:Bodega\naccept ?CancelButton\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  // The select button is hidden, so the host refuses the command and notes it. This does not count
  // as a failed run, since the exit code above is still 0.
  EXPECT_TRUE(run.has("refused accept Seleccionar hidden")) << run.transcript;
  EXPECT_TRUE(run.has("control ?loc:Bodega value \"\" visible 1 enabled 1")) << run.transcript;
}

// ---------------------------------------------------------------------------------------------
// The counters update

std::vector<std::string> counters(const SuiteFolder& suite) {
  std::vector<std::string> rows;
  suite.withDatabase([&](store::Connection& c) {
    rows = tableRows(c, store::layoutOf<store::GcssRecord>().table());
  });
  return rows;
}

// Stores one accounting movement whose fields are fixed except for company, line and consecutive.
// Callers give the movements of one company different lines. The consecutives used are the type,
// the year and then the number, as in "CE-202600001000".
void addMovement(store::Connection& c, const std::string& company, int line,
                 const std::string& consecutivo) {
  store::MchRecord m;
  m.compania = company;
  m.ano = "2026";
  m.periodo = "03";
  m.tipo_cpb = "CE";
  m.comprobante = "9";
  m.linea = line;
  m.consecutivo = consecutivo;
  store::Row row;
  store::layoutOf<store::MchRecord>().toRow(m, row);
  ASSERT_EQ(c.insert(store::layoutOf<store::MchRecord>().table(), row), store::Status::kOk);
}

TEST(CountersUpdate, TheScanShowsProgressOverTheWholeFileAndStoresTheCounter) {
  SuiteFolder suite;
  // The sample suite: 40 movements of company 01 (consecutives 1201 to 1220) and 16 of 02, and
  // the counter of 01 at 1000.
  HostRun run = suite.run("start TAVO:GENCNS\naccept ?Button2\nvalue GLO:TREG\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  // The bar is measured against the whole file, while the scan covers one company: 40 of 56
  // movements are 71.4 percent, shown as 71.
  EXPECT_TRUE(run.has("value GLO:TREG \"71\"")) << run.transcript;
  std::string today = Date::today().iso();
  EXPECT_EQ(counters(suite),
            std::vector<std::string>{"01|MCH|Comprobantes contables|1220|" + today});
  EXPECT_EQ(run.lines("notice "), std::vector<std::string>{"notice Tavo:GenCNS \"Consecutivo de "
                                                           "MCH de la compañía 01: 1220\""});
}

TEST(CountersUpdate, CountersAreComparedAsNumbersAndNeverLowered) {
  SuiteFolder suite;
  suite.withDatabase([](store::Connection& c) {
    // Company 03: as text "999" would win; as numbers 1000 does. Not digits: left out.
    addMovement(c, "03", 1, "CE-2026999");
    addMovement(c, "03", 2, "CE-202600001000");
    addMovement(c, "03", 3, "CE-2026ABCDEFGH");
    // Company 04: a counter already higher than its movements.
    addMovement(c, "04", 1, "CE-202600000007");
    // The date is an old one so that an update which rewrote the row with the same number would
    // still be noticed.
    store::GcssRecord high{"04", "MCH", "Contador propio", 5000,
                           *Date::fromDayMonthYear(1, 1, 2020)};
    store::Row row;
    store::layoutOf<store::GcssRecord>().toRow(high, row);
    ASSERT_EQ(c.insert(store::layoutOf<store::GcssRecord>().table(), row), store::Status::kOk);
  });
  // The result line gives the counter as it stands afterwards, whoever raised it.
  const std::pair<const char*, const char*> results[] = {
      {"03", "Consecutivo de MCH de la compañía 03: 1000"},
      {"04", "Consecutivo de MCH de la compañía 04: 5000"},
      {"05",
       "Ningún movimiento contable de la compañía 05 lleva consecutivo: el contador no "
       "cambia"}};  // 05 has no movements at all
  // The company is set before the window starts, and the runs share one suite, so a run that
  // touched another company's counter would show in the final list.
  for (const auto& [company, result] : results) {
    HostRun run = suite.run(std::string("set GLO:CIAUSR ") + company +
                            "\nstart TAVO:GENCNS\naccept ?Button2\n");
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(run.lines("error ").empty()) << run.transcript;
    EXPECT_EQ(run.lines("notice "),
              std::vector<std::string>{"notice Tavo:GenCNS " + rt::quoted(result)});
  }
  std::string today = Date::today().iso();
  // Company 03 had no counter and gets one with the default name. Company 04 keeps its name,
  // number and date. Company 05 gets no row, and 01 is untouched since no run was made for it.
  EXPECT_EQ(counters(suite), (std::vector<std::string>{
                                 "01|MCH|Comprobantes contables|1000|",
                                 "03|MCH|Movimientos Contables|1000|" + today,
                                 "04|MCH|Contador propio|5000|2020-01-01",
                             }));
}

TEST(CountersUpdate, CancelarScansNothing) {
  SuiteFolder suite;
  HostRun run = suite.run("start TAVO:GENCNS\naccept ?Close\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_TRUE(run.has("close Tavo:GenCNS response 2")) << run.transcript;
  // The counter still has its starting number and no date, so opening and closing the window
  // writes nothing.
  EXPECT_EQ(counters(suite), std::vector<std::string>{"01|MCH|Comprobantes contables|1000|"});
}

}  // namespace
}  // namespace tavo::test

// ---------------------------------------------------------------------------------------------
// Several workstations at once: hosts of their own on one suite database

namespace tavo::test {
namespace {

// Employees `first` to `last` ("E0000001" ...), and the first once more, which the import refuses:
// so that every import of such a file ends with its message.
void writeEmployeeRange(const std::string& nativePath, int first, int last) {
  // The whole range from 1 is written first and the unwanted front cut off afterwards, which
  // reuses the line layout of `writeLargeFile`.
  writeLargeFile(nativePath, last);
  std::ifstream in(nativePath, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::size_t lineBytes = kLineWidth + 2;
  // Lines before `first` are skipped by bytes: for 4001 that is 4,000 lines of 561 bytes, or
  // 2,244,000. This holds because the lines are pure ASCII.
  std::string kept = all.substr(lineBytes * static_cast<std::size_t>(first - 1));
  std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
  // For 4001 to 9000 the file ends up with 5,001 lines, the last being the repeat.
  out << kept << kept.substr(0, lineBytes);
}

// What one import told its user: the employees it stored, or -1 when it stored none because the
// master refused them.
long long importedBy(const HostRun& run) {
  if (run.transcript.find("message \"No se pudo grabar el archivo de Empleados") !=
      std::string::npos) {
    return -1;
  }
  const std::string prefix = "message \"Importación terminada: ";
  std::size_t at = run.transcript.find(prefix);
  // -2 stands for neither message, which means the run broke off some other way. Callers have to
  // treat it as a failure and not add it up.
  if (at == std::string::npos) return -2;
  // The number stands right after the prefix and `stoll` stops at the blank that follows it.
  return std::stoll(run.transcript.substr(at + prefix.size()));
}

// Two workstations import files that share 1,000 codes into the same master. Whichever stores
// first, the other's repeated codes are never lost without a word: refused line by line when it
// sees the first's, or its whole import refused by the master, told to the user as a data-file
// error.
TEST(Workstations, TwoImportsRacingOnOneKeyLoseNothingAndReportEveryConflict) {
  SuiteFolder suite;
  // The database is made before the hosts start, so the race is about the employees and not about
  // creating the tables.
  suite.withDatabase([](store::Connection&) {});
  suite.makeFolder("c/IMP");
  writeEmployeeRange(suite.at("c/IMP/a.txt"), 1, 5000);
  writeEmployeeRange(suite.at("c/IMP/b.txt"), 4001, 9000);
  auto import = [&](const std::string& file) {
    // The file name is captured by copy because the parameter refers to a temporary that is gone
    // once this lambda returns. The suite can go by reference, since both futures are waited for
    // before it is destroyed. The async policy makes sure each host gets a thread of its own.
    return std::async(std::launch::async, [&suite, file] {
      return suite.run(importScript(file) + "answer OK\naccept ?Button2\n");
    });
  };
  auto a = import("C:\\IMP\\a.txt");
  auto b = import("C:\\IMP\\b.txt");
  std::vector<HostRun> runs = {a.get(), b.get()};
  long long stored = 0;
  for (const HostRun& run : runs) {
    long long imported = importedBy(run);
    ASSERT_NE(imported, -2) << run.transcript << run.errors;
    if (imported < 0) {
      EXPECT_NE(run.transcript.find("error host Tavo:ImpIni EMP Flush: "), std::string::npos)
          << run.transcript;
      EXPECT_NE(run.exitCode, 0);
    } else {
      stored += imported;
      // Its own repeated line, and the other's codes it saw already stored.
      EXPECT_TRUE(imported == 5000 || imported == 4000) << run.transcript;
    }
  }
  // The possible totals are 9,000, when the second import saw the first one's rows, and 5,000,
  // when the master refused one import whole. The table must match what the users were told.
  EXPECT_EQ(employees(suite).size(), static_cast<std::size_t>(stored));
  EXPECT_GE(stored, 5000);
}

// An import replaces the master while another workstation reads it: the reader sees the old
// employees until the import commits, then the new ones, never a mix.
TEST(Workstations, AReaderSeesTheOldEmployeesUntilTheImportCommits) {
  SuiteFolder suite;
  addEmployee(suite, "VIEJO");
  suite.makeFolder("c/IMP");
  writeLargeFile(suite.at("c/IMP/funx.txt"), 20000);
  auto import = std::async(std::launch::async, [&suite] {
    return suite.run(importScript("C:\\IMP\\funx.txt", true) + "accept ?Button2\n");
  });
  std::set<std::string> seen;
  // The wait doubles as the pause between two looks at the table, and ends the loop as soon as the
  // import has finished.
  while (import.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
    // Count, smallest and greatest code come from a single statement, so they describe one state
    // of the table. The set keeps each distinct state once.
    for (const std::string& row :
         suite.outsideRows("SELECT count(*), min(empleado), max(empleado) FROM emp")) {
      seen.insert(row);
    }
  }
  HostRun run = import.get();
  ASSERT_EQ(run.exitCode, 0) << run;
  // One more look after the end, because the import may have committed after the last look inside
  // the loop.
  for (const std::string& row :
       suite.outsideRows("SELECT count(*), min(empleado), max(empleado) FROM emp")) {
    seen.insert(row);
  }
  std::set<std::string> states = {"1|VIEJO|VIEJO", "20000|E0000001|E0020000"};
  for (const std::string& state : seen) EXPECT_TRUE(states.count(state)) << state;
  // The new state must have been seen. The old one is merely allowed, since the loop cannot
  // promise to look before the commit.
  EXPECT_TRUE(seen.count("20000|E0000001|E0020000"));
}

// The server drops the import's connections while its rows go in: the import is abandoned whole
// and the user told, the master is as it was, and the next import stores the file.
TEST(Workstations, AConnectionLostInTheImportAbandonsItAndTheMasterIsAsItWas) {
  // The test ends connections from the server's side, which has no counterpart when the suite uses
  // a database file.
  if (!testsOnServer()) GTEST_SKIP() << "needs a server";
  SuiteFolder suite;
  addEmployee(suite, "VIEJO");
  suite.makeFolder("c/IMP");
  writeLargeFile(suite.at("c/IMP/funx.txt"), 50000);
  const std::string script =
      importScript("C:\\IMP\\funx.txt", true, true) + "answer OK\naccept ?Button2\nwait\n";
  auto import = std::async(std::launch::async, [&] { return suite.run(script); });
  auto copied = [&] {
    auto rows = suite.outsideRows(
        "SELECT coalesce(max(tuples_processed), 0) FROM pg_stat_progress_copy WHERE datname = "
        "current_database()");
    return rows.empty() ? 0 : std::stoll(rows.front());
  };
  // Waits until 5,000 of the 50,000 rows are copied, so the connection is cut with work under way.
  // The loop also stops if the import ends early, and the checks below then fail instead of the
  // test hanging.
  while (import.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready &&
         copied() < 5000) {
  }
  // Ends each connection of this database that carries the application name 'tavo'. The query has
  // to survive to return its "t", so its own connection must not match that name. "t" means at
  // least one was ended.
  ASSERT_EQ(suite.outsideRows("SELECT count(pg_terminate_backend(pid)) > 0 FROM pg_stat_activity "
                              "WHERE datname = current_database() AND application_name = 'tavo'"),
            std::vector<std::string>{"t"});
  HostRun run = import.get();
  EXPECT_EQ(run.exitCode, 3) << run;
  std::vector<std::string> errors = run.lines("error host Tavo:ImpIni EMP ");
  ASSERT_FALSE(errors.empty()) << run;
  // The first error is the one that names the cause. Later ones may follow from it, so they are
  // not checked.
  EXPECT_NE(errors.front().find("conexión"), std::string::npos) << errors.front();
  EXPECT_TRUE(
      run.has("message \"No se pudo grabar el archivo de Empleados: no se importó ningún "
              "empleado\" caption \"\" icon exclamation buttons OK -> OK"))
      << run;
  EXPECT_TRUE(run.has("close Tavo:ImpIni response 2")) << run;
  EXPECT_EQ(employees(suite, "apellido"), std::vector<std::string>{"VIEJO|ANTERIOR"});
  EXPECT_FALSE(suite.exists("c/IMP/funx.txt.log"));

  // Run without shared mode on the same folder. The exact count shows that Borra now took effect
  // and that no rows of the broken import were left to collide with.
  HostRun again = suite.run(importScript("C:\\IMP\\funx.txt", true) + "accept ?Button2\n");
  ASSERT_EQ(again.exitCode, 0) << again;
  EXPECT_EQ(employees(suite).size(), 50000u);
}

// Four workstations update the counters of one company at once: one counter row, raised to the
// greatest consecutive and never lowered, and no error on any of them.
TEST(Workstations, CountersUpdatedAtOnceAreNeverLoweredNorLost) {
  SuiteFolder suite;
  suite.withDatabase([](store::Connection& c) {
    for (int line = 1; line <= 400; ++line) {
      char number[16];
      // Eight digits with leading zeros, 00005001 to 00005400, so the greatest consecutive the
      // hosts should find is 5400.
      std::snprintf(number, sizeof number, "%08d", 5000 + line);
      addMovement(c, "07", line, std::string("CE-2026") + number);
    }
  });
  const std::string script = "set GLO:CIAUSR 07\nstart TAVO:GENCNS\naccept ?Button2\n";
  // In the first round no counter exists for company 07, so the four hosts compete to create it.
  // In the second it exists with a higher number and must survive four updates.
  for (const char* round : {"new", "kept"}) {
    std::vector<std::future<HostRun>> hosts;
    for (int i = 0; i < 4; ++i) {
      // `suite` and `script` are captured by reference, which is fine because every future is read
      // before the round ends.
      hosts.push_back(std::async(std::launch::async, [&] { return suite.run(script); }));
    }
    for (auto& host : hosts) {
      HostRun run = host.get();
      EXPECT_EQ(run.exitCode, 0) << run;
      EXPECT_TRUE(run.lines("error ").empty()) << round << "\n" << run.transcript;
    }
    std::vector<std::string> rows;
    for (const std::string& row : counters(suite)) {
      // Keeps the rows of company 07, matched at the start of the text, and cuts off the date
      // after the last bar, so the comparison is on name and number.
      if (row.rfind("07|", 0) == 0) rows.push_back(row.substr(0, row.rfind('|')));
    }
    if (std::string(round) == "new") {
      // The list has to hold a single row. Two rows would mean that two hosts had each created the
      // counter.
      EXPECT_EQ(rows, std::vector<std::string>{"07|MCH|Movimientos Contables|5400"});
      // Higher than any movement: the next round must leave it.
      ASSERT_TRUE(suite.outsideExec("UPDATE gcss SET consecutivo = 999999 WHERE compania = '07'"));
    } else {
      EXPECT_EQ(rows, std::vector<std::string>{"07|MCH|Movimientos Contables|999999"});
    }
  }
}

}  // namespace
}  // namespace tavo::test
