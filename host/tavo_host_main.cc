// tavo-host: the stand-in of the suite's host program.

#include <filesystem>
#include <iostream>

#include "host/host_app.h"
#include "platform/standard_streams.h"

namespace {

// Linux keeps a link to the running program in /proc/self/exe, which holds even when the shell
// found the program through PATH. Where the link can't be read, argv[0] is completed with the
// current folder, so the answer then depends on being asked before that folder changes.
std::string programFolder(const char* argv0) {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = std::filesystem::absolute(argv0);
  return self.parent_path().string();
}

const char kUsage[] =
    "uso: tavo-host [--data-folder | --settings tavo-host.ini] [--script GUION|-]\n"
    "                [--backend headless|qt] [--screenshots CARPETA]\n"
    "       tavo-host [--data-folder | --settings tavo-host.ini] --copy-database DESTINO\n"
    "  sin argumentos abre el escritorio de la suite con el árbol de asistentes;\n"
    "  --script corre un guion sin pantalla y escribe la transcripción en la salida;\n"
    "  --data-folder trabaja en la carpeta de datos del usuario ($XDG_DATA_HOME/tavo);\n"
    "  --settings trabaja en la carpeta del tavo-host.ini dado;\n"
    "  --copy-database copia la base de datos de la suite a DESTINO (un archivo o un URI\n"
    "    postgresql://), que debe estar vacío.\n";

}  // namespace

int main(int argc, char** argv) {
  tavo::useBinaryStandardStreams();
  tavo::host::HostOptions options;
  std::string error;
  // The braces build the argument list without the program's name. A refused line ends with code 2
  // and the usage on the error stream; asked for as help, the usage goes to standard output with
  // code 0.
  if (!tavo::host::parseHostOptions({argv + 1, argv + argc}, options, error)) {
    std::cerr << "tavo-host: " << error << "\n" << kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << kUsage;
    return 0;
  }
  // The program's own folder first: a relative argv[0] names it from the folder started in.
  std::string folder = programFolder(argv[0]);
  // From here on relative paths start at the chosen folder, so runHost is given the program's
  // folder separately.
  if (!tavo::host::enterWorkFolder(options.workFolder, options.settingsFile, error)) {
    std::cerr << "tavo-host: " << error << std::endl;
    return 1;
  }
  return tavo::host::runHost(options, folder);
}
