/*
 * Turns the text of an INI file into a HostSettings, beginning with the struct's defaults and
 * replacing what the text gives. The reader loads the whole file and hands it to the parser, which
 * carries the current section from line to line and stops at the first line it cannot accept. A
 * result has settings or an error, so callers test the settings first.
 */
#include "host/host_settings.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fixed_text.h"

namespace tavo::host {

namespace {

std::string trim(std::string_view text) {
  // The carriage return counts as blank because the file is read in binary, where a CRLF line
  // keeps it after getline.
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

SettingsResult parseHostSettings(const std::string& text, const std::string& fileName) {
  HostSettings settings;
  settings.file = fileName;
  SettingsResult result;
  // An editor may have put a UTF-8 byte-order mark before the first line.
  std::istringstream in(text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text);
  std::string section;
  int number = 0;
  // Leaves result.settings empty, which is what marks the failure. The line number is taken by
  // reference, so it is the one being read.
  auto fail = [&](const std::string& what) {
    result.error = fileName + ", línea " + std::to_string(number) + ": " + what;
    return result;
  };
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    std::string line = trim(raw);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // A lone "[" fails here too, so size() - 2 below cannot wrap.
      if (line.back() != ']') return fail("falta el ']' de la sección");
      section = upper(trim(line.substr(1, line.size() - 2)));
      if (section != "SUITE" && section != "DRIVES" && section != "VALUES") {
        return fail("sección desconocida [" + trim(line.substr(1, line.size() - 2)) +
                    "] (se esperan [Suite], [Drives] y [Values])");
      }
      continue;
    }
    // The first '=' divides the line: "A=b=c" gives the key "A" and the value "b=c".
    auto equals = line.find('=');
    if (equals == std::string::npos) return fail("se esperaba clave=valor: " + line);
    std::string key = trim(line.substr(0, equals));
    std::string value = trim(line.substr(equals + 1));
    if (key.empty()) return fail("falta la clave antes de '='");
    if (section.empty()) return fail("la clave " + key + " está fuera de toda sección");
    if (section == "SUITE") {
      std::string k = upper(key);
      if (k == "DATABASE") {
        if (value.empty()) return fail("Database está vacía");
        settings.database = value;
      } else if (k == "MODULE") {
        if (value.empty()) return fail("Module está vacía");
        settings.module = value;
      } else if (k == "LOG") {
        settings.log = value;
      } else if (k == "LAUNCHER") {
        std::string v = lower(value);
        if (v != "batch" && v != "record") {
          return fail("Launcher debe ser batch o record, no '" + value + "'");
        }
        settings.launcher = v;
      } else if (k == "PATIENCE") {
        int seconds = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        // from_chars stops at the first character that is no digit, so "90s" yields 90 with `end`
        // short of the text and is refused. Empty and overflowing values come back as an error.
        if (error != std::errc() || end != value.data() + value.size() || seconds <= 0) {
          return fail("Patience debe ser un número de segundos, no '" + value + "'");
        }
        settings.patienceSeconds = seconds;
      } else if (k == "SAMPLEFILES") {
        if (value != "0" && value != "1") return fail("SampleFiles debe ser 0 o 1");
        settings.sampleFiles = value == "1";
      } else {
        return fail("clave desconocida " + key + " en [Suite]");
      }
    } else if (section == "DRIVES") {
      if (key.size() != 1 || !std::isalpha(static_cast<unsigned char>(key[0]))) {
        return fail("'" + key + "' no es una letra de unidad");
      }
      if (!std::filesystem::path(value).is_absolute()) {
        return fail("la unidad " + key + ": debe ser una carpeta absoluta, no '" + value + "'");
      }
      // "c" and "C" are the same drive, and the later line wins.
      settings.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])))] = value;
    } else {
      // Names are not checked here, since the module's own values are known only once it is
      // loaded; the line number lets setSharedValues() point at a wrong one.
      settings.values.push_back({key, value, number});
    }
  }
  result.settings = std::move(settings);
  return result;
}

SettingsResult readHostSettings(const std::string& nativePath) {
  std::ifstream in(nativePath, std::ios::binary);
  // Whatever keeps the file from opening, the defaults are used.
  if (!in) return {HostSettings{}, {}};
  std::ostringstream text;
  text << in.rdbuf();
  return parseHostSettings(text.str(), nativePath);
}

}  // namespace tavo::host
