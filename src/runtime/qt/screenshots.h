// Pictures of windows for a reviewer: every window as a numbered PNG named by its procedure, in
// the order the run showed them. GUI thread only.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace tavo::rt::qt {

class ScreenshotFolder {
 public:
  // Creates the folder when it is missing.
  explicit ScreenshotFolder(const std::string& folder);

  // Saves a picture of `widget` as "NNNN-NAME.png" (NAME made safe for a file name, ":" as "_");
  // false when it could not be written.
  bool save(QWidget& widget, const std::string& name);
  const QString& folder() const { return folder_; }

 private:
  QString folder_;
  int next_ = 1;
};

// What is wrong with the arrangement of a shown window: a control cut (smaller than it needs to
// show its text), outside its container, or overlapping a sibling. One sentence each.
std::vector<std::string> layoutProblems(QWidget& window);

}  // namespace tavo::rt::qt
