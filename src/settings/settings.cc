/*
 * Reads each settings key from its INI file with a computed default, and writes the values back.
 * Reads pass through readPath, which trims trailing blanks and brings the path within kPathWidth;
 * writes trim but do not shorten here, so a long value meets the limit at its next read. Defaults
 * and the company section are worked out at each call from the working folder and suite::values(),
 * which must therefore describe the current company beforehand.
 */
#include "settings/settings.h"

#include "platform/fixed_text.h"
#include "platform/ini_file.h"
#include "platform/suite_path.h"
#include "suite/shared_values.h"

namespace tavo::settings {

namespace {

// A path for a 60-character value: its short form when it is longer, cut only when even that is.
std::string withinField(const std::string& path) {
  // An empty result from pathFitting selects the cut, so a 74-character path with no short form
  // keeps its first 60 characters.
  return pathFitting(path, kPathWidth).value_or(fit(path, kPathWidth));
}

}  // namespace

std::string readPath(std::string_view section, std::string_view key, std::string_view fallback,
                     std::string_view file) {
  // The fallback takes the same route as a stored value, so defaults obey the width too. Trimming
  // first keeps trailing blanks from counting towards the 60 characters.
  return withinField(std::string(rtrim(readIniKey(section, key, fallback, file))));
}

bool writePath(std::string_view section, std::string_view key, std::string_view value,
               std::string_view file) {
  return writeIniKey(section, key, rtrim(value), file);
}

std::string currentFolder() {
  return currentShortFolder();
}

std::string companySection() {
  return std::string(rtrim(suite::values().gloCompania.get()));
}

FileInstallationSettings readFileInstallationSettings() {
  std::string here = currentFolder();
  std::string companyFolder(rtrim(suite::values().gloPath.get()));
  std::string libraryFolder(rtrim(suite::values().gloPathdll.get()));
  FileInstallationSettings s;
  s.model = readPath("MODELOS", "MdlArchivos", here + "\\ZulDat\\Archivos.mdl", kZulIni);
  s.systemFolder = readPath("MODELOS", "PathModelos", here + "\\zuldat\\", kZulIni);
  // Both company keys default to gloPath, so a company without a section gets the same folder
  // twice.
  s.companyFolder = readPath(companySection(), "PathEmpresa", companyFolder, kZulEmprIni);
  s.generalFolder = readPath(companySection(), "PathCia", companyFolder, kZulEmprIni);
  s.clarionFolder = readPath("MODELOS", "PathClarion", here + "\\datos\\", kZulIni);
  s.libraryFolder = readPath("MODELOS", "PathDll", libraryFolder, kZulIni);
  return s;
}

std::optional<std::string_view> writeFileInstallationSettings(const FileInstallationSettings& s) {
  const std::string company = companySection();
  // Each file is written whatever became of the other.
  bool general = writeIniKeys({{"MODELOS", "MdlArchivos", rtrim(s.model)},
                               {"MODELOS", "PathModelos", rtrim(s.systemFolder)},
                               {"MODELOS", "PathClarion", rtrim(s.clarionFolder)},
                               {"MODELOS", "PathDll", rtrim(s.libraryFolder)}},
                              kZulIni);
  bool companies = writeIniKeys({{company, "PathEmpresa", rtrim(s.companyFolder)},
                                 {company, "PathCia", rtrim(s.generalFolder)}},
                                kZulEmprIni);
  // When both writes fail, the result names only kZulIni.
  if (!general) return kZulIni;
  if (!companies) return kZulEmprIni;
  return std::nullopt;
}

ApplicationInstallationSettings readApplicationInstallationSettings() {
  std::string here = currentFolder();
  ApplicationInstallationSettings s;
  s.model = readPath("INSTALAAPL", "MdlInst", here + "\\ZulDat\\DzipMdl.mdl", kZulIni);
  s.generalFolder = readPath("INSTALAAPL", "PathCia", here + "\\", kZulIni);
  // Key lookup ignores case, so this finds what the write below stores as PathModelos.
  s.systemFolder = readPath("INSTALAAPL", "Pathmodelos", here + "\\zuldat\\", kZulIni);
  s.zipFolder = readPath("INSTALAAPL", "PathZip", here + "\\QuesmorZip\\", kZulIni);
  s.clarionFolder = readPath("INSTALAAPL", "PathCw20", here + "\\cw20\\obj\\", kZulIni);
  return s;
}

std::optional<std::string_view> writeApplicationInstallationSettings(
    const ApplicationInstallationSettings& s) {
  if (!writeIniKeys({{"INSTALAAPL", "MdlInst", rtrim(s.model)},
                     {"INSTALAAPL", "PathCia", rtrim(s.generalFolder)},
                     {"INSTALAAPL", "PathModelos", rtrim(s.systemFolder)},
                     {"INSTALAAPL", "PathZip", rtrim(s.zipFolder)},
                     {"INSTALAAPL", "PathCw20", rtrim(s.clarionFolder)}},
                    kZulIni)) {
    return kZulIni;
  }
  return std::nullopt;
}

std::string readDataFileListPath() {
  return readPath("MODELOS", "Ofiles", defaultDataFileListPath(), kZulIni);
}

std::optional<std::string_view> writeDataFileListPath(std::string_view path) {
  if (!writePath("MODELOS", "Ofiles", path, kZulIni)) return kZulIni;
  return std::nullopt;
}

std::string defaultBesideCompanyFolder(std::string_view companyFolder, std::string_view current,
                                       std::string_view nameAbove, std::string_view nameHere) {
  std::string_view folder = rtrim(companyFolder);
  std::size_t last = folder.rfind('\\');
  if (last != std::string_view::npos && last > 0) {
    std::size_t above = folder.substr(0, last).rfind('\\');
    if (above != std::string_view::npos) {
      // Keeping above + 1 characters includes the backslash, so nameAbove comes without one, while
      // nameHere brings its own.
      return std::string(folder.substr(0, above + 1)) + std::string(nameAbove);
    }
  }
  // No folder above the company folder (none, or a single "\"): the working folder, so that the
  // default still names a file.
  return std::string(current) + std::string(nameHere);
}

std::string defaultDataFileListPath() {
  return withinField(defaultBesideCompanyFolder(suite::values().gloPath.get(), currentFolder(),
                                                "O_files.cla", "\\o_files.cla"));
}

std::string defaultInstallationIniPath() {
  // Fitted here because this default is returned directly, without passing through readPath.
  return withinField(defaultBesideCompanyFolder(suite::values().gloPath.get(), currentFolder(),
                                                "Zul.Ini", "\\Zul.Ini"));
}

}  // namespace tavo::settings
