// Starting Qt's application object for the window backend, or telling in one line why it cannot
// start (there is no display to show windows on) instead of Qt's abort.
#pragma once

#include <QApplication>
#include <memory>
#include <string>

namespace tavo::rt::qt {

// True when the environment names somewhere to show windows: a display (DISPLAY,
// WAYLAND_DISPLAY) or a Qt platform (QT_QPA_PLATFORM, "offscreen" among them).
bool displayNamed();

// Makes the QApplication on the calling thread, which becomes the GUI thread. When Qt cannot
// reach the display it was given, `noDisplay` goes to standard error as one line and the process
// ends with exit code 1: Qt offers no way back from that. Qt's own start-up chatter is not shown.
// The application does not quit when its last window closes: the host decides when it ends.
// It speaks Spanish (useSpanish).
std::unique_ptr<QApplication> startApplication(int& argc, char** argv, std::string noDisplay);

// Spanish for the whole application: the default locale (dates, sizes, numbers) and Qt's own
// texts where their translations are installed.
void useSpanish(QApplication& application);

}  // namespace tavo::rt::qt
