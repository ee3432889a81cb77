// Pictures of windows for a reviewer: every window as a numbered PNG named by its procedure, in
// the order the run showed them. GUI thread only.
#pragma once

#include <QString>
#include <string>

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

}  // namespace tavo::rt::qt
