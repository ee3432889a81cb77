// tavo-batch: runs a batch file the module wrote, as the command interpreter runs it on the
// suite's own system. The launcher starts it detached, in the host's working folder.
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "batch/batch_runner.h"
#include "batch/runner_settings.h"
#include "platform/suite_path.h"

namespace {

const char kUsage[] =
    "uso: tavo-batch ARCHIVO\n"
    "  Ejecuta en orden las líneas del archivo de órdenes ARCHIVO (ruta nativa): copy ORIGEN\n"
    "  DESTINO /y, Pkunzip -o ARCHIVO CARPETA, Del ARCHIVOS, if exist RUTA ORDEN y los programas\n"
    "  externos (CFIL, CSrt, CScn, CCVT), que se buscan en la carpeta de librerías y luego en\n"
    "  PATH. Cada línea queda anotada en ARCHIVO.log, junto a él.\n"
    "  Las rutas de la suite se resuelven con la tabla de unidades [Drives] de tavo-host.ini en\n"
    "  la carpeta de trabajo; la carpeta de librerías es GLO:PATHDLL de [Values] (si falta, la\n"
    "  carpeta de trabajo y \\DLL\\).\n"
    "  Sale con 0 cuando ejecutó el archivo (aunque fallaran líneas), 1 cuando no pudo leerlo y\n"
    "  2 ante argumentos erróneos.\n";

}  // namespace

int main(int argc, char** argv) {
  // Help that was asked for goes to standard output with status 0; the same text after wrong
  // arguments goes to standard error with 2.
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  // The count is tested first, so argv[1] is read only when it exists. An empty name is turned
  // down as a wrong argument, not as an unreadable file.
  if (argc != 2 || argv[1][0] == '\0') {
    std::cerr << kUsage;
    return 2;
  }
  tavo::batch::RunnerSettings settings = tavo::batch::readRunnerSettings("tavo-host.ini");
  tavo::batch::RunnerContext context;
  // The drives must be in the context before the next line resolves the library folder with them.
  context.drives = settings.drives;
  // A library folder that cannot be resolved becomes empty and the batch still runs.
  context.libraryFolder = tavo::toNativePath(settings.libraryFolder, context.drives).value_or("");
  // getenv gives null when PATH is not set; the context then keeps its initial search path.
  if (const char* path = std::getenv("PATH")) context.searchPath = path;
  if (!tavo::batch::runBatchFile(argv[1], context)) {
    std::cerr << "tavo-batch: no se puede leer " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
