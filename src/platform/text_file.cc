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
constexpr std::string_view kUtf16Bom = "\xFF\xFE";

std::string_view lineEndIn(Encoding encoding) {
  using namespace std::string_view_literals;
  return encoding == Encoding::kUtf16Le ? "\r\0\n\0"sv : "\r\n"sv;
}

// The line feed that ends the next line in [data, data + size), or null: a byte of 8-bit text,
// a unit of UTF-16 LE (whose lines start at even offsets from the file's start, as `data` does).
const char* findLineFeed(const char* data, std::size_t size, Encoding encoding) {
  if (encoding != Encoding::kUtf16Le)
    return static_cast<const char*>(std::memchr(data, '\n', size));
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    if (data[i] == '\n' && data[i + 1] == '\0') return data + i;
  }
  return nullptr;
}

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
  std::size_t lineContentSize = 0;  // of lineBytes, without the line end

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
    lineContentSize = 0;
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
  const bool utf16 = sample.starts_with(kUtf16Bom);
  f.readOffset = hasUtf8Bom(sample) ? 3 : utf16 ? 2 : 0;
  f.appendOffset = fileSize;
  const std::size_t unit = utf16 ? 2 : 1;
  if (fileSize > f.readOffset) {
    char last[2] = {};
    std::size_t read = 0;
    if (file.readAt(last, unit, fileSize - static_cast<long long>(unit), read) && read == unit) {
      f.needsLineEndFirst = (last[0] != '\n' && last[0] != '\r') || (utf16 && last[1] != '\0');
    }
  }
  f.fileSize = fileSize;
  f.encodingUndecided = false;
  f.encoding = Encoding::kWindows1252;
  if (utf16) {
    f.encoding = Encoding::kUtf16Le;
  } else if (f.readOffset == 3) {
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
  if (encoding == Encoding::kUtf16Le) impl_->pendingWrites = kUtf16Bom;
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
  const std::size_t unit = f.encoding == Encoding::kUtf16Le ? 2 : 1;  // bytes of a line feed
  for (;;) {
    const char* start = f.buffer.data() + f.begin;
    std::size_t available = f.filled - f.begin;
    const char* newline = available > 0 ? findLineFeed(start, available, f.encoding) : nullptr;
    if (newline != nullptr) {
      const std::size_t taken = static_cast<std::size_t>(newline - start) + unit;
      f.begin += taken;
      if (f.partial.empty()) {
        f.lineBytes.assign(start, taken);
      } else {
        f.partial.append(start, taken);
        f.lineBytes.swap(f.partial);
      }
      raw = std::string_view(f.lineBytes).substr(0, f.lineBytes.size() - unit);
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
  if (raw.size() >= unit && raw[raw.size() - unit] == '\r' && (unit == 1 || raw.back() == '\0')) {
    raw.remove_suffix(unit);
  }
  f.lineContentSize = raw.size();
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

std::string_view TextFile::lineContentBytes() const {
  return std::string_view(impl_->lineBytes).substr(0, impl_->lineContentSize);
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
    f.pendingWrites += lineEndIn(f.encoding);
    f.needsLineEndFirst = false;
  }
  if (encoded) {
    // Appended lines take the file's own encoding, decided by all of it.
    if (f.mode == Impl::Mode::kReadWrite) f.settleEncoding();
    appendEncoded(text, f.encoding, f.pendingWrites);
  } else {
    f.pendingWrites += text;
  }
  f.pendingWrites += lineEndIn(f.encoding);
  if (f.pendingWrites.size() >= kBufferSize) f.flushWrites();
  return !f.writeFailed;
}

}  // namespace tavo
