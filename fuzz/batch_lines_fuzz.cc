// The data-file utilities' batch lines on any entry: never a crash, and whenever no value is
// refused as unsafe, no line carries a character the command interpreter would take as its own.
#include <cstdlib>

#include "filetools/batch_commands.h"
#include "fuzz/fuzz_input.h"
#include "install/batch_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto f = tavo::fuzz::fields(data, size, 6);
  tavo::install::QbrEntry entry;
  entry.archivo = f[1];
  entry.ubicacion = f[2];
  entry.ouput = f[3];
  entry.path = f[4];
  tavo::filetools::batchFileName(f[0]);
  auto lines = tavo::filetools::batchLines(f[0], entry, f[5]);
  if (tavo::filetools::unsafeValue(f[0], entry, f[5])) return 0;
  for (const auto& line : lines) {
    if (tavo::install::commandCharacter(line)) std::abort();
  }
  return 0;
}
