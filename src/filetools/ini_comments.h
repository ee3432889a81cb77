// The comment lines of an installation INI file while its other lines are edited. A line whose
// first character is "!" is never shown for editing, yet it belongs to the file: each comment is
// kept with the editable line that follows it (or with the end of the file, after the last one),
// and goes back in front of that line when the file is written. Deleting an editable line hands
// its comments on to the line that followed it, so that no comment is ever lost; a line added at
// the end of the list comes before the comments that closed the file.
//
// One editor's own record, used on its thread only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::filetools {

class IniComments {
 public:
  // True for a comment line.
  static bool isComment(std::string_view line) { return !line.empty() && line.front() == '!'; }

  void clear();
  // While the file is read, in file order: a comment line (kept exactly as read), and the place
  // of an editable line.
  void comment(std::string line);
  void editable();

  // The editable line at `position` (from 1) was deleted; nothing for a position past the end.
  void removed(std::size_t position);
  // An editable line was added at the end.
  void appended();

  // The file's lines: each editable line with its comments in front, then the closing comments.
  // Editable lines this record does not know of come before the closing comments, without
  // comments of their own; comments of lines the list no longer holds come there too.
  std::vector<std::string> join(const std::vector<std::string>& editableLines) const;

 private:
  std::vector<std::vector<std::string>> before_;  // per editable line, in order
  std::vector<std::string> trailing_;             // after the last editable line
};

}  // namespace tavo::filetools
