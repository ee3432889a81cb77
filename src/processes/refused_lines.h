// The file of the lines an import refused, "<text file>.rechazadas.txt" beside its text file:
// each refused line byte for byte as it stands in the text file (its encoding, its line end), in
// file order, so that the user can mend them and import that file again.
//
// Like the log, the file is begun by its first line and written to a temporary file beside its
// place as it grows; only `commit` puts it in place, replacing an older one whole, and a file
// abandoned, or destroyed uncommitted, leaves nothing behind. One thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/atomic_file.h"

namespace tavo::processes {

class RefusedLines {
 public:
  // `suitePath`: where the file goes; `byteOrderMark`: the bytes of the mark the text file began
  // with (UTF-8's or UTF-16 LE's), or none, which the refused lines then begin with too.
  RefusedLines(std::string suitePath, std::string byteOrderMark);

  // One refused line, its line end included.
  void add(std::string_view lineBytes);
  long long count() const { return count_; }

  // Puts the file in place; false when it could not be written.
  bool commit();
  void abandon();
  // Takes away the file an earlier import left, for an import that refused nothing.
  void removeOlder() const;
  const std::string& path() const { return path_; }

 private:
  void flushPending();

  std::string path_;
  std::string byteOrderMark_;
  AtomicFileWriter writer_;
  std::string pending_;  // lines not yet written
  bool failed_ = false;
  long long count_ = 0;
};

// The path of the refused lines of the text file `suitePath`.
std::string refusedLinesPath(const std::string& suitePath);

}  // namespace tavo::processes
