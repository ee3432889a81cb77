#include "platform/text_file.h"

#include <cstring>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/fixed_text.h"
#include "platform/held_files.h"
#include "platform/suite_path.h"
#include "platform/system_file.h"
#include "platform/utf8.h"

namespace tavo {
namespace {

// Reads and writes go through buffers of this size, whatever the file's size.
constexpr std::size_t kBufferSize = 1u << 20;
constexpr std::size_t kDetectionSample = 64u << 10;
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

struct TextFile::Impl {
  enum class Mode { kClosed, kReading, kReadWrite, kWritingAfresh };
  Mode mode = Mode::kClosed;
  SystemFile file;  // kReading and kReadWrite; the lock of kReadWriteDenyWrite lives with it

  std::vector<char> buffer;  // bytes read, [begin, filled) not yet taken
  std::size_t begin = 0;
  std::size_t filled = 0;
  long long readOffset = 0;
  std::string partial;    // the start of a line that runs past the buffer
  std::string lineBytes;  // the last line read as it stands in the file, line end included

  // Until the first byte that is not ASCII is met, every byte before `asciiUpTo` was ASCII and
  // the encoding is not decided yet.
  Encoding encoding = Encoding::kWindows1252;
  bool encodingUndecided = false;
  long long asciiUpTo = 0;
  long long fileSize = 0;

  std::string pendingWrites;
  long long appendOffset = 0;
  bool needsLineEndFirst = false;  // an existing last line has no line end
  bool writeFailed = false;
  AtomicFileWriter writer;

  void flushWrites() {
    if (pendingWrites.empty() || writeFailed) {
      pendingWrites.clear();
      return;
    }
    bool ok = mode == Mode::kWritingAfresh ? writer.write(pendingWrites)
                                           : file.writeAt(pendingWrites, appendOffset);
    if (!ok) writeFailed = true;
    pendingWrites.clear();
  }

  // Moves unread bytes into the buffer; false at the end of the file or on a read error.
  bool refill() {
    if (mode == Mode::kReadWrite) flushWrites();  // a reader may reach the lines it appended
    if (buffer.size() != kBufferSize) buffer.resize(kBufferSize);
    std::size_t got = 0;
    if (!file.readAt(buffer.data(), buffer.size(), readOffset, got) || got == 0) return false;
    readOffset += static_cast<long long>(got);
    begin = 0;
    filled = got;
    return true;
  }

  // Reads on from `asciiUpTo` until a byte that is not ASCII decides the encoding, or the file
  // ends all ASCII (Windows-1252).
  void settleEncoding() {
    std::vector<char> chunk;
    while (encodingUndecided) {
      chunk.resize(kBufferSize);
      std::size_t got = 0;
      if (!file.readAt(chunk.data(), chunk.size(), asciiUpTo, got) || got == 0) break;
      std::string_view bytes(chunk.data(), got);
      if (auto decided =
              encodingDecidedBy(bytes, asciiUpTo + static_cast<long long>(got) >= fileSize)) {
        encoding = *decided;
        break;
      }
      // All ASCII, or a character cut by the chunk's end, which the next chunk starts with.
      asciiUpTo += static_cast<long long>(utf8::asciiPrefix(bytes));
    }
    encodingUndecided = false;
  }

  void reset() {
    mode = Mode::kClosed;
    encodingUndecided = false;
    begin = filled = 0;
    readOffset = appendOffset = 0;
    partial.clear();
    lineBytes.clear();
    pendingWrites.clear();
    needsLineEndFirst = false;
    writeFailed = false;
  }
};

TextFile::TextFile() : impl_(std::make_unique<Impl>()) {}

TextFile::~TextFile() {
  close();
}

bool TextFile::isOpen() const {
  return impl_->mode != Impl::Mode::kClosed;
}

bool TextFile::open(std::string_view suitePath, Access access) {
  close();
  auto native = toNativePath(suitePath);
  // Closing a descriptor of the suite database would cost it its locks.
  if (!native || isHeldFile(*native)) return false;
  Impl& f = *impl_;
  SystemFile& file = f.file;
  if (!file.open(
          *native,
          access == Access::kRead ? SystemFile::Access::kRead : SystemFile::Access::kReadWrite,
          access == Access::kReadWriteDenyWrite)) {
    return false;
  }
  std::string sample(kDetectionSample, '\0');
  std::size_t got = 0;
  if (!file.readAt(sample.data(), sample.size(), 0, got)) {
    file.close();
    return false;
  }
  sample.resize(got);
  const long long fileSize = file.size();

  f.mode = access == Access::kRead ? Impl::Mode::kReading : Impl::Mode::kReadWrite;
  f.readOffset = hasUtf8Bom(sample) ? 3 : 0;
  f.appendOffset = fileSize;
  if (fileSize > 0) {
    char last = 0;
    std::size_t one = 0;
    if (file.readAt(&last, 1, fileSize - 1, one) && one == 1) {
      f.needsLineEndFirst = last != '\n' && last != '\r';
    }
  }
  f.fileSize = fileSize;
  f.encodingUndecided = false;
  f.encoding = Encoding::kWindows1252;
  if (f.readOffset == 3) {
    f.encoding = Encoding::kUtf8;
  } else if (auto decided = encodingDecidedBy(sample, got >= static_cast<std::size_t>(fileSize))) {
    f.encoding = *decided;
  } else if (got < static_cast<std::size_t>(fileSize)) {
    // The first 64 KiB are ASCII (or end inside the first character that is not): the lines
    // read later decide.
    f.encodingUndecided = true;
    f.asciiUpTo = static_cast<long long>(utf8::asciiPrefix(sample));
  }
  byteOrderMark_ = f.readOffset == 3;
  size_ = fileSize;
  nativePath_ = *native;
  return true;
}

bool TextFile::create(std::string_view suitePath, Encoding encoding, bool byteOrderMark) {
  close();
  auto native = toNativePath(suitePath);
  if (!native || isHeldFile(*native) || deniedToWriters(*native)) return false;
  if (!impl_->writer.begin(*native)) return false;
  impl_->mode = Impl::Mode::kWritingAfresh;
  impl_->encoding = encoding;
  impl_->encodingUndecided = false;
  byteOrderMark_ = byteOrderMark && encoding == Encoding::kUtf8;
  if (byteOrderMark_) impl_->pendingWrites = "\xEF\xBB\xBF";
  size_ = 0;
  nativePath_ = *native;
  return true;
}

bool TextFile::close() {
  Impl& f = *impl_;
  bool ok = true;
  switch (f.mode) {
    case Impl::Mode::kClosed:
      return true;
    case Impl::Mode::kWritingAfresh:
      f.flushWrites();
      if (f.writeFailed) {
        f.writer.abandon();
        ok = false;
      } else {
        ok = f.writer.commit();
      }
      break;
    case Impl::Mode::kReadWrite:
      f.flushWrites();
      ok = !f.writeFailed;
      f.file.close();
      break;
    case Impl::Mode::kReading:
      f.file.close();
      break;
  }
  f.reset();
  return ok;
}

bool TextFile::readLine(std::string& line) {
  Impl& f = *impl_;
  if (f.mode != Impl::Mode::kReading && f.mode != Impl::Mode::kReadWrite) return false;
  std::string_view raw;
  for (;;) {
    const char* start = f.buffer.data() + f.begin;
    std::size_t available = f.filled - f.begin;
    const void* newline = available > 0 ? std::memchr(start, '\n', available) : nullptr;
    if (newline != nullptr) {
      auto length = static_cast<std::size_t>(static_cast<const char*>(newline) - start);
      f.begin += length + 1;
      if (f.partial.empty()) {
        f.lineBytes.assign(start, length + 1);
      } else {
        f.partial.append(start, length + 1);
        f.lineBytes.swap(f.partial);
      }
      raw = std::string_view(f.lineBytes).substr(0, f.lineBytes.size() - 1);
      break;
    }
    f.partial.append(start, available);
    f.begin = f.filled;
    if (!f.refill()) {
      if (f.partial.empty()) return false;
      f.lineBytes.swap(f.partial);
      raw = f.lineBytes;  // the last line, without a line end
      break;
    }
  }
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  line.clear();
  if (f.encodingUndecided) {
    // Every line before this one was ASCII: this one's first byte that is not ASCII, if any,
    // decides for the whole file. A line end never falls inside a character.
    if (auto decided = encodingDecidedBy(raw, true)) {
      f.encoding = *decided;
      f.encodingUndecided = false;
    }
  }
  appendDecoded(raw, f.encoding, line);
  f.partial.clear();
  if (recordWidth_ > 0) {
    std::size_t count = charCount(line);
    if (count < recordWidth_) line.append(recordWidth_ - count, ' ');
  }
  return true;
}

Encoding TextFile::encoding() const {
  if (impl_->mode != Impl::Mode::kClosed) impl_->settleEncoding();
  return impl_->encoding;
}

std::string_view TextFile::lineBytes() const {
  return impl_->lineBytes;
}

bool TextFile::writeLine(std::string_view line) {
  return writeLineAs(line, true);
}

bool TextFile::writeLineBytes(std::string_view bytes) {
  return writeLineAs(bytes, false);
}

bool TextFile::writeLineAs(std::string_view text, bool encoded) {
  Impl& f = *impl_;
  if (f.mode != Impl::Mode::kWritingAfresh && f.mode != Impl::Mode::kReadWrite) return false;
  if (f.needsLineEndFirst) {
    f.pendingWrites += kLineEnd;
    f.needsLineEndFirst = false;
  }
  if (encoded) {
    // Appended lines take the file's own encoding, decided by all of it.
    if (f.mode == Impl::Mode::kReadWrite) f.settleEncoding();
    appendEncoded(text, f.encoding, f.pendingWrites);
  } else {
    f.pendingWrites += text;
  }
  f.pendingWrites += kLineEnd;
  if (f.pendingWrites.size() >= kBufferSize) f.flushWrites();
  return !f.writeFailed;
}

}  // namespace tavo
