// What a list or tree control shows: rows of columns, with a mark per row for lists that keep
// marks, and a level and colours per row for trees. The control reads its source on the window's
// thread when the window is redisplayed, and only when `version` changed since the last time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavo::rt {

// Colours are 0x00BBGGRR; -1 is the control's default colour.
struct RowColours {
  std::int32_t normalForeground = -1;
  std::int32_t normalBackground = -1;
  std::int32_t selectedForeground = -1;
  std::int32_t selectedBackground = -1;
  bool operator==(const RowColours&) const = default;
};

class ListSource {
 public:
  virtual ~ListSource() = default;
  virtual std::size_t rowCount() const = 0;
  // `row` counts from 0.
  virtual std::string cell(std::size_t row, std::size_t column) const = 0;
  virtual bool marked(std::size_t /*row*/) const { return false; }
  virtual void setMarked(std::size_t /*row*/, bool /*marked*/) {}
  // Tree depth, 1 for a root; negative when the row is contracted.
  virtual int level(std::size_t /*row*/) const { return 1; }
  // The user expanded (positive) or contracted (negative) the row of a tree.
  virtual void setLevel(std::size_t /*row*/, int /*level*/) {}
  virtual RowColours colours(std::size_t /*row*/) const { return {}; }
  // Changes whenever anything a control shows of the source changes.
  virtual unsigned long long version() const = 0;
};

}  // namespace tavo::rt
