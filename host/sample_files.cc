/*
 * Fills a folder with a small working set of files, adding what is missing and keeping what is
 * there, so a second run restores a deleted file without undoing edits. Loose texts pass through
 * writeText, which turns UTF-8 lines into Windows-1252; archives pass through writeZip, which
 * writes storedZip's bytes as they come. The model and employee lines have fixed columns and are
 * put together by helpers before they reach writeText. Both writers make the parent folders they
 * need, so the files can be written in whatever order.
 */
#include "host/sample_files.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "host/stored_zip.h"
#include "platform/codepage.h"
#include "platform/fixed_text.h"

namespace tavo::host {

namespace {

namespace fs = std::filesystem;

// Existence alone decides: an empty or half-written file also counts as present and is not written
// again. Binary mode matters on Windows, where text mode would expand the "\n" of each "\r\n" once
// more. Lines must come in as UTF-8 and without their line ends.
void writeText(const fs::path& file, const std::vector<std::string>& lines) {
  if (fs::exists(file)) return;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  for (const auto& line : lines) out << utf8ToWindows1252(line) << "\r\n";
}

// Entry contents are not converted as in writeText: they stay UTF-8 and must bring their own
// "\r\n".
void writeZip(const fs::path& file, const std::vector<StoredEntry>& entries) {
  if (fs::exists(file)) return;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << storedZip(entries);
}

// Columns 1-8 the file, 9-33 the location word, 35 the folder-only mark.
std::string fileModelLine(const std::string& name, const std::string& word, bool folderOnly) {
  // For CUE this gives the name and five blanks, then PathEmp and 18 blanks, then the blank of
  // column 34. The mark, when there is one, thus falls on column 35; without it the line ends at
  // 34.
  return pad(name, 8) + pad(word, 25) + " " + (folderOnly ? "X" : "");
}

// Columns 1-20 the archive, 21-30 the location word, 31-40 the function, 41-50 the mark that
// skips it when reinstalling.
std::string applicationModelLine(const std::string& name, const std::string& word,
                                 const std::string& function, bool skipOnReinstall) {
  return pad(name, 20) + pad(word, 10) + pad(function, 10) + (skipOnReinstall ? "X" : "");
}

// `value` (UTF-8) placed at `column` of a Windows-1252 line, where a character is a byte.
void put(std::string& line, std::size_t column, const std::string& value) {
  // The conversion comes before the measuring: "Ñ" is two bytes in UTF-8 but one in the line, and
  // a count of UTF-8 bytes would wipe out part of the next field.
  std::string bytes = utf8ToWindows1252(value);
  // Columns count from 1 and string offsets from 0. As many bytes are replaced as put in, so the
  // line keeps its length while the value ends inside it: 11 bytes at column 450 take offsets 449
  // to 459.
  line.replace(column - 1, bytes.size(), bytes);
}

}  // namespace

// The line starts all blank, so columns that no call names, and the rest of a short value, stay
// blank. Values given without pad must have their exact width: `hired` is eight digits, day first,
// filling 64-71 and 72-79 right up to the field at 80.
std::string employeeLine(const SampleEmployee& e) {
  // Built in the file's code page, so that each field takes its width in bytes whatever its
  // letters; given back as UTF-8, as every line written here.
  std::string line(559, ' ');
  put(line, 1, pad(e.code, 12));
  put(line, 13, pad(e.lastName, 25));
  put(line, 38, pad(e.firstName, 25));
  put(line, 63, pad(e.sex, 1));
  put(line, 64, e.hired);
  put(line, 72, e.hired);
  put(line, 80, "ADM ");
  put(line, 84, pad("AUXILIAR", 12));
  put(line, 96, "01");
  put(line, 167, "01000");
  put(line, 172, pad("80123456", 12));
  put(line, 184, "C");
  put(line, 240, pad(e.state, 1));
  put(line, 241, "15061985");
  put(line, 249, "0001");
  put(line, 275, e.hired);
  put(line, 320, "00100");
  put(line, 334, "04800");
  put(line, 450, "00000150000");
  // writeText converts each line to Windows-1252 when it writes, so returning the code page's
  // bytes here would convert them twice.
  return windows1252ToUtf8(line);
}

void writeSampleFiles(const std::string& folder) {
  fs::path here(folder);
  writeText(here / "ZulDat" / "Archivos.mdl",
            {"! Modelo de instalación de archivos de la suite",
             fileModelLine("CUE", "PathEmp", false), fileModelLine("TER", "", true),
             fileModelLine("ART", "PathEmp", false), fileModelLine("EMP", "PathClarion", false),
             fileModelLine("MCH", "PathEmp", false), fileModelLine("BDG", "PathSyf", false),
             fileModelLine("CAI", "PathSyf", true), fileModelLine("FCT", "", true)});
  writeText(here / "ZulDat" / "DzipMdl.mdl",
            {"! Modelo de instalación de la aplicación",
             applicationModelLine("progs.zip", "\\", "unzip", false),
             applicationModelLine("utiles.zip", "dll", "unzip", false),
             applicationModelLine("leame.txt", "\\", "copy", true),
             applicationModelLine("datos.zip", "datos", "unzip", true)});
  // These archive names are the ones DzipMdl.mdl lists above, with leame.txt as its "copy" line;
  // rename them in both places.
  writeZip(here / "QuesmorZip" / "progs.zip",
           {{"suite.exe.txt", "Programa principal de la suite\r\n"},
            {"ayuda/indice.txt", "Índice de la ayuda\r\n"}});
  writeZip(here / "QuesmorZip" / "utiles.zip", {{"utiles.txt", "Utilidades de archivos\r\n"}});
  writeZip(here / "QuesmorZip" / "datos.zip", {{"inicial.txt", "Datos iniciales\r\n"}});
  writeText(here / "QuesmorZip" / "leame.txt", {"Léame: instalación de la suite de ejemplo."});
  writeText(here / "Zul.Ini",
            {"[MODELOS]", "! rutas de los modelos de instalación", "Ofiles=O_files.cla",
             "[INSTALAAPL]", "MdlInst=ZulDat\\DzipMdl.mdl"});
  writeText(here / "O_files.cla",
            {"! estructuras de los archivos de datos", "CUE FILE,DRIVER('CLARION'),PRE(CUE)",
             "ART FILE,DRIVER('CLARION'),PRE(ART)"});
  writeText(here / "funx.txt",
            {employeeLine({"E001", "GÓMEZ PEÑA", "ANA MARÍA", "F", "01022020", "A"}),
             employeeLine({"E002", "RUIZ", "LUIS", "M", "15082019", "A"}),
             employeeLine({"E003", "MUÑOZ", "CARLOS", "M", "01031998", "R"})});
  const std::pair<const char*, const char*> help[] = {
      {"Pelux_TreeApp", "El árbol de asistentes: elija una fila y pulse Intro para abrirla."},
      {"Tavo_InstARH", "Registra dónde está cada archivo de datos de la compañía."},
      {"Tavo_InstAPL", "Instala la aplicación desde sus archivos comprimidos."},
      {"Tavo_CONVotros", "Convierte, revisa y reconstruye los archivos de datos marcados."},
      {"Tavo_BrwINI", "Edita línea por línea el archivo Zul.Ini de la instalación."},
      {"Tavo_FrmINI", "Agrega, cambia o borra una línea del archivo Zul.Ini."},
      {"Tavo_ImpIni", "Importa los funcionarios desde un archivo de texto de ancho fijo."},
      {"Tavo_WinGenCPR", "Genera los periodos mensuales de los calendarios."},
      {"Tavo_GenCNS", "Actualiza el consecutivo de los comprobantes contables."},
  };
  // Each topic becomes a one-line file named after it, such as AYUDA/Pelux_TreeApp.txt.
  for (const auto& [topic, text] : help) {
    writeText(here / "AYUDA" / (std::string(topic) + ".txt"), {text});
  }
  // No file is written into these folders, so they have to be made explicitly; one that exists
  // already is no error.
  fs::create_directories(here / "EMP01");
  fs::create_directories(here / "EMP02");
  fs::create_directories(here / "DLL");
}

}  // namespace tavo::host
