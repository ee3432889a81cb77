#include "host/qt_session.h"

#include <QApplication>
#include <QMetaObject>
#include <cstdlib>
#include <thread>

#include "platform/threads.h"
#include "runtime/qt/qt_application.h"
#include "runtime/qt/qt_backend.h"
#include "runtime/runtime.h"

namespace tavo::host {

int runScriptWithQt(const std::string& screenshots, const ScriptRun& script) {
  // A script needs no screen: where none is named the windows are drawn offscreen.
  if (!rt::qt::displayNamed()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc = 1;
  char name[] = "tavo-host";
  char* argv[] = {name, nullptr};
  auto application = rt::qt::startApplication(
      argc, argv,
      "tavo-host: no se puede abrir la pantalla; con QT_QPA_PLATFORM=offscreen el guion corre "
      "sin ella");
  rt::qt::QtBackend backend;
  backend.setScreenshotFolder(screenshots);
  backend.setUntitledCaption(kModuleTitle);
  rt::Runtime::setBackend(&backend);

  int code = 1;
  std::thread runner([&] {
    becomeMainThread();
    code = script([&] { backend.afterCommand(); });
    // No window procedure may still reach the backend once the GUI thread stops.
    waitForStartedThreads();
    QMetaObject::invokeMethod(
        application.get(), [] { QApplication::quit(); }, Qt::QueuedConnection);
  });
  application->exec();
  runner.join();
  rt::Runtime::setBackend(nullptr);
  return code;
}

}  // namespace tavo::host
