/*
 * Keeps one group of comments per editable line, plus a closing group that doubles as the buffer
 * while reading: editable() turns whatever has gathered there into the new line's group, so calls
 * must follow file order.
 */
#include "filetools/ini_comments.h"

namespace tavo::filetools {

void IniComments::clear() {
  before_.clear();
  trailing_.clear();
}

void IniComments::comment(std::string line) {
  trailing_.push_back(std::move(line));
}

void IniComments::editable() {
  before_.push_back(std::move(trailing_));
  trailing_.clear();
}

void IniComments::removed(std::size_t position) {
  if (position < 1 || position > before_.size()) return;
  std::vector<std::string> orphans = std::move(before_[position - 1]);
  before_.erase(before_.begin() + static_cast<std::ptrdiff_t>(position - 1));
  // After the erase this index holds the following line; if the last line was deleted there is
  // none, and the closing comments inherit.
  auto& heir = position - 1 < before_.size() ? before_[position - 1] : trailing_;
  // In front, because the orphans stood earlier in the file.
  heir.insert(heir.begin(), orphans.begin(), orphans.end());
}

void IniComments::appended() {
  before_.emplace_back();
}

std::vector<std::string> IniComments::join(const std::vector<std::string>& editableLines) const {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < editableLines.size(); ++i) {
    if (i < before_.size()) lines.insert(lines.end(), before_[i].begin(), before_[i].end());
    lines.push_back(editableLines[i]);
  }
  for (std::size_t i = editableLines.size(); i < before_.size(); ++i) {
    lines.insert(lines.end(), before_[i].begin(), before_[i].end());
  }
  lines.insert(lines.end(), trailing_.begin(), trailing_.end());
  return lines;
}

}  // namespace tavo::filetools
