// Writing a whole file so that a failure never leaves it half-written or gone: the bytes go to a
// temporary file beside it, flushed to disk, then renamed over the old one.
//
// A replaced file keeps what it is: a symbolic link stays a link and the write reaches the file
// it leads to (through any chain of links), which keeps its permissions and, where the writer may
// give them, its owner and group. Anything but a plain file where the file should be (a folder, a
// FIFO, a device) is refused and never opened, and so is a file without its owner's write bit,
// the suite's read-only attribute, whoever the writer is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavo {

// Why a file cannot be replaced, or kNone when it can (it is a plain file that its owner may
// write, or it does not exist yet).
enum class ReplaceRefusal { kNone, kNotAFile, kReadOnly };
ReplaceRefusal replaceRefusal(const std::string& nativePath);

// The file a write to `nativePath` reaches: the path itself, or the end of its chain of links
// (which need not exist yet).
std::string writeTarget(const std::string& nativePath);

// `nativePath` is a native path. False when any step failed; the old file is then untouched.
bool writeFileAtomically(const std::string& nativePath, std::string_view bytes);

// The whole content of a native file; false when it cannot be read or is not a plain file (a FIFO
// is never waited on).
bool readWholeFile(const std::string& nativePath, std::string& bytes);

// A file being written afresh piece by piece: the pieces go to a hidden temporary file in the
// target's folder (".NAME.XXXXXX"), which `commit` flushes to disk and renames over the target.
// Until then, and whenever a step fails, the target keeps its old content; a writer destroyed
// without a commit removes its temporary file. The new file keeps the old one's permissions.
// One thread at a time.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Starts the temporary file for `nativePath` (for a link, beside the file it leads to); false
  // when its folder is missing or cannot be written, or when replaceRefusal refuses the target.
  bool begin(const std::string& nativePath);
  // Appends bytes, unbuffered; false when the write failed (the commit will then fail too).
  bool write(std::string_view bytes);
  // Makes the written bytes the target's content; false when any step failed.
  bool commit();
  // Drops the temporary file; the target stays as it was.
  void abandon();
  bool active() const { return file_ != -1; }

 private:
  std::string target_;
  std::string temporary_;
  std::intptr_t file_ = -1;  // the temporary's descriptor, or its system handle
  bool failed_ = false;
};

}  // namespace tavo
