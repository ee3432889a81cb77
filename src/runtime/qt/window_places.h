// Where a window opens: where the user left it last time, when places are remembered; else
// cascaded from the windows already open (beside the first, the tree, and then each a step down
// from the one before), never on top of them; the first window centred. Places are remembered per
// procedure in the user's configuration folder, Qt's settings of "tavo"/"tavo-host". GUI thread.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

namespace tavo::rt::qt {

class WindowPlaces {
 public:
  // Off by default: a scripted run opens every window where the cascade puts it, and writes
  // nothing of the user's.
  void remember(bool on) { remember_ = on; }

  // Moves (and, when remembered, sizes) `window` before it is first shown; `open` are the windows
  // already open, oldest first (`window` may be among them).
  void place(QWidget& window, const std::string& procedure,
             const std::vector<QWidget*>& open) const;
  // Keeps the window's size and place for the next time; nothing when not remembering.
  void keep(const QWidget& window, const std::string& procedure) const;

 private:
  bool remember_ = false;
};

}  // namespace tavo::rt::qt
