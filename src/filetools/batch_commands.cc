#include "filetools/batch_commands.h"

#include <vector>

#include "install/batch_text.h"
#include "platform/fixed_text.h"

namespace tavo::filetools {

namespace {

constexpr std::size_t kNameWidth = 16;      // QBR:ARCHIVO
constexpr std::size_t kLocationWidth = 60;  // QBR:UBICACION, QBR:OUPUT, GLO:PTHFILES
constexpr std::size_t kPathWidth = 120;     // QBR:PATH

enum class Value { kNone, kInput, kOutput, kPath, kName, kSource };

// A piece of a line: fixed text, or one of the values.
struct Piece {
  std::string_view text;
  Value value = Value::kNone;
};
constexpr Piece lit(std::string_view text) {
  return {text, Value::kNone};
}
constexpr Piece U{{}, Value::kInput};
constexpr Piece O{{}, Value::kOutput};
constexpr Piece P{{}, Value::kPath};
constexpr Piece N{{}, Value::kName};
constexpr Piece S{{}, Value::kSource};

using Line = std::vector<Piece>;

struct ProcessType {
  std::string_view name;  // as the window offers it; empty for "any other value"
  std::string_view batchFile;
  std::vector<Line> lines;
};

// The last one stands for every other value, "Visualizar" included. One table gives both the
// lines and the values they take, so that the check for command characters looks at exactly
// what goes in.
const ProcessType kTypes[] = {
    {"Convertir Estructura",
     "filcfil.bat",
     {{lit("if exist "), U, lit(" CFIL S="), S, lit(" L="), N, lit(" I="), U, lit(" O="), O},
      {lit("if exist "), U, lit(" Del "), P, lit(".k*")}}},
    {"Borrar Llaves", "fildel.bat", {{lit("if exist "), U, lit(" Del "), P, lit(".k*")}}},
    {"Crear Llaves", "filcsrt.bat", {{lit("if exist "), U, lit(" CSrt I="), U, lit(" O="), O}}},
    {"Convertir BASIC",
     "filcCVT.bat",
     {{lit("if exist "), U, lit(" CCVT IT=Clarion I="), U, lit(" O=BASIC F="), P, lit(".BAS")}}},
    {{}, "filcscn.bat", {{lit("if exist "), U, lit(" CScn I="), U}}},
};

const ProcessType& typeOf(std::string_view processType) {
  for (const auto& type : kTypes) {
    if (!type.name.empty() && sameName(type.name, processType)) return type;
  }
  return kTypes[std::size(kTypes) - 1];
}

std::string_view valueOf(Value value, const install::QbrEntry& entry,
                         std::string_view structureSource) {
  switch (value) {
    case Value::kInput:
      return rtrim(entry.ubicacion);
    case Value::kOutput:
      return rtrim(entry.ouput);
    case Value::kPath:
      return rtrim(entry.path);
    case Value::kName:
      return rtrim(entry.archivo);
    case Value::kSource:
      return rtrim(structureSource);
    case Value::kNone:
      break;
  }
  return {};
}

// The value as it goes into a line: a path as it stands or by its short form, within its field.
install::BatchValue batchValueOf(Value value, const install::QbrEntry& entry,
                                 std::string_view structureSource) {
  std::string_view text = valueOf(value, entry, structureSource);
  switch (value) {
    case Value::kName:
      return install::batchWord(text, kNameWidth);
    case Value::kPath:
      return install::batchPath(text, kPathWidth);
    default:
      return install::batchPath(text, kLocationWidth);
  }
}

}  // namespace

std::string batchFileName(std::string_view processType) {
  return std::string(typeOf(processType).batchFile);
}

std::vector<std::string> batchLines(std::string_view processType, const install::QbrEntry& entry,
                                    std::string_view structureSource) {
  std::vector<std::string> lines;
  for (const Line& line : typeOf(processType).lines) {
    std::string text;
    for (const Piece& piece : line) {
      text += piece.value == Value::kNone ? std::string(piece.text)
                                          : batchValueOf(piece.value, entry, structureSource).text;
    }
    lines.push_back(std::move(text));
  }
  return lines;
}

std::optional<UnsafeValue> unsafeValue(std::string_view processType, const install::QbrEntry& entry,
                                       std::string_view structureSource) {
  // S first: it is the same for every entry, and said once for a whole run.
  for (bool shared : {true, false}) {
    for (const Line& line : typeOf(processType).lines) {
      for (const Piece& piece : line) {
        if (piece.value == Value::kNone || (piece.value == Value::kSource) != shared) continue;
        install::BatchValue value = batchValueOf(piece.value, entry, structureSource);
        if (value.refused()) {
          using Kind = UnsafeValue::Kind;
          Kind kind = shared                        ? Kind::kStructureSource
                      : piece.value == Value::kName ? Kind::kName
                                                    : Kind::kLocation;
          return UnsafeValue{kind, std::string(valueOf(piece.value, entry, structureSource)),
                             value.refusal};
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace tavo::filetools
