#include "install/unzip_batch.h"

#include "install/batch_text.h"
#include "platform/fixed_text.h"

namespace tavo::install {

namespace {

constexpr std::size_t kNameWidth = 16;    // QBR:ARCHIVO, blanks included
constexpr std::size_t kFolderWidth = 60;  // the folder fields and QBR:UBICACION
constexpr std::size_t kSourceWidth = kFolderWidth + kNameWidth;

bool copies(const QbrEntry& entry) {
  return sameName(entry.funcion, "copy");
}

// The operands of an entry's command, each as it goes in or refused; the name is refused only
// for what no short form helps with, so that the message names it rather than the whole source.
struct Operands {
  std::optional<std::string> nameRefusal;
  BatchValue source;
  BatchValue location;
};

Operands operandsOf(const QbrEntry& entry, std::string_view zipFolder) {
  std::string name(rtrim(entry.archivo));
  return {forbiddenCharacter(name, copies(entry)),
          batchPath(std::string(rtrim(zipFolder)) + name, kSourceWidth, copies(entry)),
          batchPath(entry.ubicacion, kFolderWidth)};
}

// The source with its last component padded to 16 characters, as the list's name field is.
std::string paddedSource(const std::string& source) {
  std::size_t last = source.find_last_of("\\/");
  std::size_t nameLength = charCount(last == std::string::npos ? source : source.substr(last + 1));
  return nameLength < kNameWidth ? source + std::string(kNameWidth - nameLength, ' ') : source;
}

}  // namespace

std::optional<std::string> unzipCommand(const QbrEntry& entry, std::string_view zipFolder) {
  if (entryRefusal(entry, zipFolder) || zipFolderRefusal(zipFolder)) return std::nullopt;
  Operands operands = operandsOf(entry, zipFolder);
  std::string from = paddedSource(operands.source.text);
  if (copies(entry)) return "copy " + from + " " + operands.location.text + " /y";
  return "Pkunzip -o " + from + " " + operands.location.text;
}

std::optional<std::string> entryRefusal(const QbrEntry& entry, std::string_view zipFolder) {
  std::string name(rtrim(entry.archivo));
  Operands operands = operandsOf(entry, zipFolder);
  if (operands.nameRefusal) {
    return "No se instalará " + name + ": su nombre " + *operands.nameRefusal;
  }
  if (operands.location.refused()) {
    return "No se instalará " + name + ": su ubicación " + std::string(rtrim(entry.ubicacion)) +
           " " + operands.location.refusal;
  }
  if (operands.source.refused() && !zipFolderRefusal(zipFolder)) {
    return "No se instalará " + name + ": su origen " + std::string(rtrim(zipFolder)) + name + " " +
           operands.source.refusal;
  }
  return std::nullopt;
}

std::optional<std::string> zipFolderRefusal(std::string_view zipFolder) {
  std::string folder(rtrim(zipFolder));
  BatchValue value = batchPath(folder, kFolderWidth);
  if (value.refused()) {
    return "La Ubicacion de Fuentes (ZIP) " + folder + " " + value.refusal +
           ": no se instalará nada desde ella";
  }
  return std::nullopt;
}

}  // namespace tavo::install
