// The batch file of the data-file utilities: which file a process type writes, and the command
// lines one data file of the list gives. The lines follow the utilities' own syntax, paths
// unquoted: each path goes in as it stands or by its short form, within its field
// (install/batch_text.h), and an entry with a value that cannot go in is left out (see
// unsafeValue).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install/file_list.h"

namespace tavo::filetools {

// The batch file's name for a process type (GLO:CLASE_M), compared ignoring case and trailing
// blanks: "filcfil.bat", "fildel.bat", "filcsrt.bat", "filcCVT.bat", or "filcscn.bat" for
// "Visualizar" and every other value.
std::string batchFileName(std::string_view processType);

// The lines of one entry for the process type, in order, each value without its trailing blanks:
// U the input file QBR:UBICACION, O the output file QBR:OUPUT, P the path QBR:PATH, N the name
// QBR:ARCHIVO, and S the structure source `structureSource` (GLO:PTHFILES); a path that cannot
// go in as it stands takes its short form. Lines are never cut. Meant for an entry that
// unsafeValue passes.
std::vector<std::string> batchLines(std::string_view processType, const install::QbrEntry& entry,
                                    std::string_view structureSource);

// A value that the entry's lines would carry and that cannot go in, in any form.
struct UnsafeValue {
  enum class Kind {
    kName,             // N
    kLocation,         // U, O or P: the entry's files
    kStructureSource,  // S, the same for every entry
  };
  Kind kind;
  std::string value;   // without trailing blanks
  std::string reason;  // why, to follow the value in a message
};

// The first value the process type's lines would take that cannot go in: S when the lines take
// it and it cannot, else the first of the entry's own values in the order the
// lines use them; nothing when every value may go in. Values the type's lines do not
// use are not looked at.
std::optional<UnsafeValue> unsafeValue(std::string_view processType, const install::QbrEntry& entry,
                                       std::string_view structureSource);

}  // namespace tavo::filetools
