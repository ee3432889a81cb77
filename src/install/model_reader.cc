#include "install/model_reader.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "frame/progress.h"
#include "platform/fixed_text.h"
#include "platform/suite_path.h"
#include "suite/shared_values.h"

namespace tavo::install {

namespace {

constexpr std::size_t kLineWidth = 220;  // OUT:LINE
constexpr std::size_t kTabStop = 8;
constexpr long long kBytesPerLine = 260;
constexpr std::size_t kNameWidth = 16;      // QBR:ARCHIVO
constexpr std::size_t kLocationWidth = 60;  // QBR:UBICACION
constexpr std::size_t kFunctionWidth = 20;  // QBR:FUNCION

bool startsCharacter(unsigned char byte) {
  return (byte & 0xC0) != 0x80;
}

// A location for the list's field: its short form when it is too long, never cut; one that does
// not fit even so stays whole, for the assistant to refuse by name.
std::string fieldPath(const std::string& location) {
  return pathFitting(location, kLocationWidth).value_or(location);
}

// The folder a file-installation model's location word names.
const std::string& fileModelFolder(std::string_view word, const FileModelFolders& folders) {
  if (sameName(word, "pathdll")) return folders.library;
  if (sameName(word, "pathemp")) return folders.company;
  if (sameName(word, "pathsyf")) return folders.system;
  if (sameName(word, "pathclarion")) return folders.clarion;
  return folders.general;
}

// The folder an application model's location word names; null for a word that names none.
const std::string* applicationModelFolder(std::string_view word,
                                          const ApplicationModelFolders& folders) {
  if (sameName(word, "\\")) return &folders.general;
  if (sameName(word, "dll")) return &folders.library;
  if (sameName(word, "zuldat")) return &folders.system;
  if (sameName(word, "cw20")) return &folders.clarion;
  if (sameName(word, "datos")) return &folders.data;
  return nullptr;
}

// The entries are gathered in reading order, each name once, and put into the list in name order
// at the end: no line's work grows with the lines before it, so a long model reads in time
// proportional to its length.
template <class EntryOfLine>
std::size_t readModel(TextFile& file, std::string_view modelPath, FileList& list,
                      const ModelProgress& progress, EntryOfLine entryOfLine) {
  list.clear();
  std::string path(rtrim(modelPath));
  suite::values().gloOuput.set(path);
  bool opened = file.open(path, TextFile::Access::kReadWriteDenyWrite);
  progress(0);
  std::size_t linesRead = 0;
  std::vector<QbrEntry> entries;
  std::unordered_set<std::string> names;
  if (opened) {
    long long estimate = file.size() / kBytesPerLine;
    for (std::string read; file.readLine(read);) {
      // A model saved with a carriage return alone between lines reads as one line of the text
      // file: its lines are taken apart here.
      std::string_view rest = read;
      for (;;) {
        std::size_t end = rest.find('\r');
        std::string_view line = rest.substr(0, end);
        ++linesRead;
        progress(frame::progressPercent(static_cast<long long>(linesRead), estimate));
        std::optional<QbrEntry> entry = entryOfLine(line);
        if (entry && names.insert(entry->archivo).second) entries.push_back(std::move(*entry));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
      }
    }
    file.close();
  }
  // Stable, so that the list is as adding each entry at its sorted place would have made it.
  std::stable_sort(entries.begin(), entries.end(), byName);
  list.assign(std::move(entries));
  progress(0);
  return linesRead;
}

}  // namespace

std::string modelColumns(std::string_view line) {
  std::string columns;
  std::size_t count = 0;
  for (char c : line) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      if (count == kLineWidth) break;
      std::size_t stop = std::min((count / kTabStop + 1) * kTabStop, kLineWidth);
      columns.append(stop - count, ' ');
      count = stop;
      continue;
    }
    if (startsCharacter(byte)) {
      if (count == kLineWidth) break;
      ++count;
    }
    columns += c;
  }
  return columns;
}

std::optional<QbrEntry> fileModelEntry(std::string_view line, const FileModelFolders& folders,
                                       const DriverCheck& clarionDriver) {
  std::string text = modelColumns(line);
  if (text.starts_with('!')) return std::nullopt;
  std::string name = lower(columns(text, 0, 8));
  std::string word = lower(columns(text, 8, 25));
  if (isBlank(name)) return std::nullopt;
  bool byFolderAndName = clarionDriver(upper(rtrim(name))) || isBlank(columns(text, 34, 1));
  std::string location(rtrim(fileModelFolder(word, folders)));
  if (byFolderAndName) location += rtrim(name);
  QbrEntry entry;
  entry.archivo = fit(name, kNameWidth);
  entry.ubicacion = fieldPath(location);
  return entry;
}

std::optional<QbrEntry> applicationModelEntry(std::string_view line,
                                              const ApplicationModelFolders& folders,
                                              bool reinstalling) {
  std::string text = modelColumns(line);
  if (text.starts_with('!')) return std::nullopt;
  std::string name = lower(columns(text, 0, 20));
  std::string word = lower(columns(text, 20, 10));
  if (reinstalling && !isBlank(columns(text, 40, 10))) return std::nullopt;
  if (isBlank(name)) return std::nullopt;
  // A word that names none of the five folders is dropped like an empty folder: it must not
  // borrow the location of whatever entry came before it.
  const std::string* folder = applicationModelFolder(word, folders);
  if (folder == nullptr || isBlank(*folder)) return std::nullopt;
  QbrEntry entry;
  entry.archivo = fit(name, kNameWidth);
  // A name whose first 16 characters are blank would be listed, and written, as no name at all.
  if (isBlank(entry.archivo)) return std::nullopt;
  entry.ubicacion = fieldPath(std::string(rtrim(*folder)));
  entry.funcion = fit(lower(columns(text, 30, 10)), kFunctionWidth);
  return entry;
}

std::size_t readFileModel(TextFile& file, std::string_view modelPath,
                          const FileModelFolders& folders, const DriverCheck& clarionDriver,
                          FileList& list, const ModelProgress& progress) {
  return readModel(file, modelPath, list, progress, [&](std::string_view line) {
    return fileModelEntry(line, folders, clarionDriver);
  });
}

std::size_t readApplicationModel(TextFile& file, std::string_view modelPath,
                                 std::string_view installationType,
                                 const ApplicationModelFolders& folders, FileList& list,
                                 const ModelProgress& progress) {
  bool reinstalling = sameName(installationType, "Reinstalacion");
  return readModel(file, modelPath, list, progress, [&](std::string_view line) {
    return applicationModelEntry(line, folders, reinstalling);
  });
}

}  // namespace tavo::install
