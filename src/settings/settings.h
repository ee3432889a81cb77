// The settings the assistants keep between runs, in ".\ZUL.INI" and ".\ZULempr.INI" in the working
// folder: every key with its default, read when a window opens and written back at the moments
// its window says. Every value is a path of at most 60 characters: a longer stored value takes
// its short form when that fits, and is cut only when even that does not.
// A missing or unreadable file reads as every key absent. The keys one window writes to one file
// are stored together or not at all; a write says which file it could not write, and the windows
// tell the user.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavo::settings {

inline constexpr std::string_view kZulIni = ".\\ZUL.INI";
inline constexpr std::string_view kZulEmprIni = ".\\ZULempr.INI";
inline constexpr std::size_t kPathWidth = 60;

// One key read with its default, within 60 characters.
std::string readPath(std::string_view section, std::string_view key, std::string_view fallback,
                     std::string_view file);
// One key written, its trailing blanks removed; false when it was not stored.
bool writePath(std::string_view section, std::string_view key, std::string_view value,
               std::string_view file);

// The working folder in its short (8.3) form, without a trailing "\": the defaults built on it
// hold no blank, no letter the code page lacks and no more characters than needed.
std::string currentFolder();

// The company section of ".\ZULempr.INI": the current company's code, trailing blanks removed.
std::string companySection();

// The keys of the file-installation assistant, in the order they are read and written.
struct FileInstallationSettings {
  std::string model;          // MODELOS MdlArchivos
  std::string systemFolder;   // MODELOS PathModelos
  std::string companyFolder;  // <company> PathEmpresa
  std::string generalFolder;  // <company> PathCia
  std::string clarionFolder;  // MODELOS PathClarion
  std::string libraryFolder;  // MODELOS PathDll
};
FileInstallationSettings readFileInstallationSettings();
// The file that could not be written (kZulIni or kZulEmprIni), or nothing when every key was
// stored.
std::optional<std::string_view> writeFileInstallationSettings(
    const FileInstallationSettings& settings);

// The keys of the application-installation assistant, section INSTALAAPL.
struct ApplicationInstallationSettings {
  std::string model;          // MdlInst
  std::string generalFolder;  // PathCia
  std::string systemFolder;   // PathModelos (read as "Pathmodelos")
  std::string zipFolder;      // PathZip
  std::string clarionFolder;  // PathCw20
};
ApplicationInstallationSettings readApplicationInstallationSettings();
std::optional<std::string_view> writeApplicationInstallationSettings(
    const ApplicationInstallationSettings& settings);

// The path of the data-file list "O_files.cla" (MODELOS Ofiles), with its default.
std::string readDataFileListPath();
std::optional<std::string_view> writeDataFileListPath(std::string_view path);

// The defaults worked out from the company data folder GLO:PATH: the folder above it followed by
// "O_files.cla" or "Zul.Ini"; the current folder followed by "\o_files.cla" or "\Zul.Ini" when
// the company folder has no folder above it.
std::string defaultDataFileListPath();
std::string defaultInstallationIniPath();
// The rule itself, for a given company folder and current folder.
std::string defaultBesideCompanyFolder(std::string_view companyFolder, std::string_view current,
                                       std::string_view nameAbove, std::string_view nameHere);

}  // namespace tavo::settings
