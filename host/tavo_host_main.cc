// tavo-host: the stand-in of the suite's host program.
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "host/host_app.h"

namespace {

std::string programFolder(const char* argv0) {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = std::filesystem::absolute(argv0);
  return self.parent_path().string();
}

const char kUsage[] =
    "uso: tavo-host [--script GUION|-] [--backend headless|qt] [--screenshots CARPETA]\n"
    "  sin argumentos abre el escritorio de la suite con el árbol de asistentes;\n"
    "  --script corre un guion sin pantalla y escribe la transcripción en la salida.\n";

}  // namespace

int main(int argc, char** argv) {
  tavo::host::HostOptions options;
  std::string error;
  if (!tavo::host::parseHostOptions({argv + 1, argv + argc}, options, error)) {
    std::cerr << "tavo-host: " << error << "\n" << kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << kUsage;
    return 0;
  }
  return tavo::host::runHost(options, programFolder(argv[0]));
}
