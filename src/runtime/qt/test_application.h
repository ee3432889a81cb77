// The one Qt application of the Qt test program, made by whichever test comes first: drawn
// offscreen, so no test shows a window on the developer's desktop, and kept when its last window
// closes.
#pragma once

#include <QApplication>

namespace tavo::rt::qt {

inline void ensureTestApplication() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "qt_test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace tavo::rt::qt
