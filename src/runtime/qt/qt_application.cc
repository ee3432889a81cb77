#include "runtime/qt/qt_application.h"

#include <unistd.h>

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

namespace tavo::rt::qt {

namespace {

std::string& noDisplayLine() {
  static std::string line;
  return line;
}

void duringStart(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type != QtFatalMsg) return;
  std::fprintf(stderr, "%s\n", noDisplayLine().c_str());
  std::fflush(stderr);
  _exit(1);
}

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

}  // namespace

bool displayNamed() {
  return named("DISPLAY") || named("WAYLAND_DISPLAY") || named("QT_QPA_PLATFORM");
}

std::unique_ptr<QApplication> startApplication(int& argc, char** argv, std::string noDisplay) {
  noDisplayLine() = std::move(noDisplay);
  QtMessageHandler previous = qInstallMessageHandler(duringStart);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  QApplication::setApplicationName(QStringLiteral("tavo-host"));
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's own dialogs (the file dialog) speak the suite's Spanish where its translations are
  // installed, and English where they are not.
  auto* spanish = new QTranslator(application.get());
  if (spanish->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(spanish);
  }
  return application;
}

}  // namespace tavo::rt::qt
