// The installation models: text files of fixed columns, one line a file, read into a window's
// file list. A file-installation model says in which folder each of the suite's data files lives;
// an application-installation model which archive goes into which folder, and whether it is
// copied or unpacked. Each line's location is resolved from the folder fields of the reading
// window; the list keeps one entry a name, in name order, the first line for a name winning.
//
// Columns are counted in characters from 1. A tab moves on to the next tab stop, one every 8
// columns (to column 9, 17, 25, ...), as an editor shows the line, so a model lined up with tabs
// reads as it looks. A line is read whole, however long: its characters past column 220 are not
// read, and never spill into a line of their own. Lines end with CR LF, LF or a CR alone.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "install/file_list.h"
#include "platform/text_file.h"

namespace tavo::install {

// The folder fields of the file-installation window, each ending in "\".
struct FileModelFolders {
  std::string general;  // GLO:PATHCIA, for any other location word
  std::string library;  // LOC:PATHDLL, "PathDll"
  std::string system;   // GLO:PATHSYF, "PathSyf"
  std::string company;  // GLO:PATHEMP, "PathEmp"
  std::string clarion;  // LOC:PATHCLARION, "PathClarion"
};

// The target folder fields of the application-installation window, each ending in "\".
struct ApplicationModelFolders {
  std::string general;  // GLO:PATHCIA, "\"
  std::string library;  // LOC:PATHDLL, "dll"
  std::string system;   // GLO:PATHSYF, "Zuldat"
  std::string clarion;  // GLO:PATHCLARION, "Cw20"
  std::string data;     // LOC:PATHDATOS, "datos"
};

// Whether a data file, named in upper case without trailing blanks, is registered with the
// "CLARION" driver (O_VERVRF).
using DriverCheck = std::function<bool(std::string_view name)>;

// Told the progress bar's value (0 to 100) at the start, after each line and at the end of a
// reading; the window shows it.
using ModelProgress = std::function<void(int percent)>;

// A model line as its columns stand: tabs expanded to their tab stops, cut after column 220.
std::string modelColumns(std::string_view line);

// The entry one line of a file-installation model lists (name in lower case, location), or
// nothing for a comment or a line without a name. A file registered with the "CLARION" driver,
// or one whose column 35 is blank, is located by folder and name; any other by its folder alone.
std::optional<QbrEntry> fileModelEntry(std::string_view line, const FileModelFolders& folders,
                                       const DriverCheck& clarionDriver);

// The entry one line of an application-installation model lists (name and function in lower
// case, target folder), or nothing for a comment, a line without a name, a line carrying the
// reinstall-skip mark while `reinstalling`, and a line whose location word names no folder or
// an empty one.
std::optional<QbrEntry> applicationModelEntry(std::string_view line,
                                              const ApplicationModelFolders& folders,
                                              bool reinstalling);

// Reads a whole model into `list` (emptied first) through the window's text file, and puts the
// model's path into the suite's output-file name GLO:OUPUT. A model that cannot be opened, for
// reading and writing with writing denied to others as the suite opens its files, reads as no
// lines. The progress goes from 0 by lines read against an estimate of one line every 260 bytes
// (it stays 0 for a smaller file), and back to 0 at the end. Returns the number of lines read,
// comments and ignored lines included.
std::size_t readFileModel(TextFile& file, std::string_view modelPath,
                          const FileModelFolders& folders, const DriverCheck& clarionDriver,
                          FileList& list, const ModelProgress& progress);
// The same for an application model; `installationType` "Reinstalacion" (in any case) leaves out
// the lines that carry the reinstall-skip mark.
std::size_t readApplicationModel(TextFile& file, std::string_view modelPath,
                                 std::string_view installationType,
                                 const ApplicationModelFolders& folders, FileList& list,
                                 const ModelProgress& progress);

}  // namespace tavo::install
