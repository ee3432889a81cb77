#include "runtime/qt/qt_application.h"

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
  std::_Exit(1);
}

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

}  // namespace

void useSpanish(QApplication& application) {
  // Dates, sizes and numbers as the suite writes them, whatever the machine's own locale; the C
  // library's locale is left alone, so no file the suite writes changes.
  QLocale spanish(QLocale::Spanish, QLocale::Spain);
  QLocale::setDefault(spanish);
  // Qt's own texts (the file dialog, the standard buttons) where its translations are installed
  // (qt6-translations-l10n), and English where they are not.
  auto* translator = new QTranslator(&application);
  if (translator->load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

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
  useSpanish(*application);
  return application;
}

}  // namespace tavo::rt::qt
