// What the atomic rewrite is on every platform; the system's part is atomic_file_posix.cc.
#include "platform/atomic_file.h"

namespace tavo {

AtomicFileWriter::~AtomicFileWriter() {
  abandon();
}

bool writeFileAtomically(const std::string& nativePath, std::string_view bytes) {
  AtomicFileWriter writer;
  return writer.begin(nativePath) && writer.write(bytes) && writer.commit();
}

}  // namespace tavo
