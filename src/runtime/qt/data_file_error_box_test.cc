// On the desktop a data-file error reaches the user as a message box, shown by the GUI thread for
// the window's thread that met it, which waits for the answer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <future>
#include <thread>

#include "runtime/qt/qt_backend.h"
#include "runtime/qt/test_application.h"
#include "runtime/runtime.h"
#include "suite/error_class.h"

namespace tavo::rt::qt {
namespace {

// The backend in force while the test lasts, and no longer, however the test ends.
struct BackendInForce {
  explicit BackendInForce(Backend& backend) { Runtime::setBackend(&backend); }
  ~BackendInForce() { Runtime::setBackend(nullptr); }
  BackendInForce(const BackendInForce&) = delete;
  BackendInForce& operator=(const BackendInForce&) = delete;
};

TEST(DataFileErrorBox, AStepsErrorsAreOneBoxTheWindowsThreadWaitsFor) {
  ensureTestApplication();
  QtBackend backend;
  BackendInForce inForce(backend);
  suite::ErrorClass errors("host");
  errors.showToUser(true);
  auto step = std::async(std::launch::async, [&] {
    suite::DataFileStep periods("periodos de los calendarios");
    for (int month = 0; month < 12; ++month) errors.report("CAI", "Insert", "registro repetido");
  });

  QMessageBox* box = nullptr;
  QElapsedTimer clock;
  clock.start();
  while (!box && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
    }
  }
  ASSERT_TRUE(box);
  EXPECT_EQ(box->windowTitle(), "Error de archivo de datos");
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
  EXPECT_EQ(box->text(),
            "El archivo de datos CAI no pudo agregar un registro (registro repetido).\nY 11 "
            "errores más.\n12 de los periodos de los calendarios no se guardaron.");
  EXPECT_EQ(step.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  box->buttons().front()->click();
  clock.restart();
  while (step.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
         clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_EQ(step.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace tavo::rt::qt
