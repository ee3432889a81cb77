// Writing a whole file so that a failure never leaves it half-written or gone: the bytes go to a
// temporary file beside it, flushed to disk, then renamed over the old one.
#pragma once

#include <string>
#include <string_view>

namespace tavo {

// `nativePath` is a native path. False when any step failed; the old file is then untouched.
bool writeFileAtomically(const std::string& nativePath, std::string_view bytes);

// The whole content of a native file; false when it cannot be read.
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

  // Starts the temporary file for `nativePath`; false when its folder is missing or cannot be
  // written, or when the target is a folder.
  bool begin(const std::string& nativePath);
  // Appends bytes, unbuffered; false when the write failed (the commit will then fail too).
  bool write(std::string_view bytes);
  // Makes the written bytes the target's content; false when any step failed.
  bool commit();
  // Drops the temporary file; the target stays as it was.
  void abandon();
  bool active() const { return fd_ >= 0; }

 private:
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool failed_ = false;
};

}  // namespace tavo
