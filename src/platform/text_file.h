// A line text file, as the suite reads and writes models, batch files, INI files and the employee
// text file: lines end CR LF when written, LF or CR LF when read; the file is Windows-1252 unless
// it is UTF-8 (codepage.h) or starts with the UTF-16 LE byte-order mark, and lines are UTF-8
// inside the program.
//
// Starting a file afresh is an atomic replace: the lines go to a temporary file beside it, which
// takes the file's place when it is closed, so a crash in the middle leaves the old file whole.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace tavo {

class TextFile {
 public:
  enum class Access {
    kRead,                // reading; others may read and write
    kReadWriteDenyWrite,  // reading and writing, writing denied to others (the suite's default)
  };

  TextFile();
  ~TextFile();  // closes the file as `close` does
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Opens an existing file by its suite path. False when it is missing, is a folder, is the
  // suite database or a file of its engine (held_files.h), cannot be opened with that access, or
  // another open of it denies writing (any other open, in this process or another). Its encoding is
  // UTF-16 LE or UTF-8 after the byte-order mark of either (which is skipped), else as its first
  // byte that is not ASCII decides (codepage.h), wherever in the file that is.
  bool open(std::string_view suitePath, Access access = Access::kReadWriteDenyWrite);
  // Starts the file afresh: whatever it held is replaced, at close, by the lines written from
  // now on, in `encoding` (after a UTF-8 byte-order mark when `byteOrderMark`, after the UTF-16 LE
  // one always; a rewritten file keeps the encoding it was read in this way). False when the folder
  // does not exist or cannot be written, the file is the suite database or one of its engine's, or
  // another open of the file denies writing.
  bool create(std::string_view suitePath, Encoding encoding = Encoding::kWindows1252,
              bool byteOrderMark = false);
  // Ends the use of the file; a file being written afresh takes its new content now. False when
  // that final step failed (the old content is then still in place) or a line could not be
  // written; true when nothing was open.
  bool close();
  bool isOpen() const;

  // Reads the next line, without its line end, as UTF-8; false at end of file. With a record
  // width set, a shorter line reads as the line followed by blanks up to that width; a longer
  // line is never cut.
  bool readLine(std::string& line);
  void setRecordWidth(std::size_t width) { recordWidth_ = width; }
  // The bytes of the line last read as they stand in the file (its encoding, its line end
  // included when it had one); valid until the next read or close.
  std::string_view lineBytes() const;
  // The same without the line end: what `writeLineBytes` takes to write the line back unchanged.
  std::string_view lineContentBytes() const;

  // Appends a line and CR LF, in the file's encoding (Windows-1252 for a new file; both line and
  // line end in UTF-16 in a UTF-16 file): to a file
  // being written afresh, or at the end of one opened for reading and writing. False when the
  // file is not open for writing or writing failed. Lines are buffered until close.
  bool writeLine(std::string_view line);
  // The same for bytes already in the file's encoding, written as they stand: a line read and
  // left untouched goes back byte for byte, whatever its encoding made of it.
  bool writeLineBytes(std::string_view bytes);

  // The file's size in bytes when it was opened.
  long long size() const { return size_; }
  // The encoding of the file: of one opened, as its content decides (read as far as needed
  // when the lines read so far did not decide it).
  Encoding encoding() const;
  // True when the file opened began with a UTF-8 byte-order mark (a UTF-16 file always has its
  // own, which this does not count).
  bool byteOrderMark() const { return byteOrderMark_; }
  const std::string& nativePath() const { return nativePath_; }

 private:
  bool writeLineAs(std::string_view text, bool encoded);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string nativePath_;
  std::size_t recordWidth_ = 0;
  long long size_ = 0;
  bool byteOrderMark_ = false;
};

}  // namespace tavo
