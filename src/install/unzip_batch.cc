#include "install/unzip_batch.h"

#include "install/batch_text.h"
#include "platform/fixed_text.h"

namespace tavo::install {

namespace {

constexpr std::size_t kNameWidth = 16;  // QBR:ARCHIVO, blanks included

std::string becauseOf(char c) {
  return " lleva " + describeCommandCharacter(c) +
         ", que el intérprete de órdenes toma como propio";
}

}  // namespace

std::optional<std::string> unzipCommand(const QbrEntry& entry, std::string_view zipFolder) {
  if (entryRefusal(entry) || zipFolderRefusal(zipFolder)) return std::nullopt;
  std::string from = std::string(rtrim(zipFolder)) + pad(entry.archivo, kNameWidth);
  std::string to(rtrim(entry.ubicacion));
  if (sameName(entry.funcion, "copy")) return "copy " + from + " " + to + " /y";
  return "Pkunzip -o " + from + " " + to;
}

std::optional<std::string> entryRefusal(const QbrEntry& entry) {
  std::string name(rtrim(entry.archivo));
  if (auto c = commandCharacter(name)) {
    return "No se instalará " + name + ": su nombre" + becauseOf(*c);
  }
  std::string location(rtrim(entry.ubicacion));
  if (auto c = commandCharacter(location)) {
    return "No se instalará " + name + ": su ubicación " + location + becauseOf(*c);
  }
  return std::nullopt;
}

std::optional<std::string> zipFolderRefusal(std::string_view zipFolder) {
  std::string folder(rtrim(zipFolder));
  if (auto c = commandCharacter(folder)) {
    return "La Ubicacion de Fuentes (ZIP) " + folder + becauseOf(*c) +
           ": no se instalará nada desde ella";
  }
  return std::nullopt;
}

}  // namespace tavo::install
