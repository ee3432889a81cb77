/*
 * Runs the suite's desktop under one Qt event loop on the main thread. The main window starts the
 * tree as a procedure on a thread of its own and finds it again among the runtime's open windows.
 * Notifications sent to the main thread wake the loop and become lines of the activity list.
 * Closing the main window only begins the exit: a timer then polls until no window and no
 * procedure thread remains, and the loop ends. The backend is set before TAVO:INIT and taken away
 * after TAVO:KILL, so both run with it in place.
 */
#include "host/desktop.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <iostream>
#include <optional>

#include "host/qt_session.h"
#include "host/script_host.h"
#include "platform/fixed_text.h"
#include "platform/threads.h"
#include "runtime/qt/activity_list.h"
#include "runtime/qt/qt_application.h"
#include "runtime/qt/qt_backend.h"
#include "runtime/qt/window_places.h"
#include "runtime/runtime.h"
#include "runtime/window.h"
#include "suite/shared_values.h"

namespace tavo::host {

namespace {

// Kept without the program's name, because runHost puts "tavo-host: " before the reason it gets
// from desktopUnavailable(). kNoDisplay is the same text with the prefix, for output written
// directly.
const char kNoDisplayReason[] =
    "no hay pantalla donde abrir las ventanas (DISPLAY, WAYLAND_DISPLAY); sin ella un asistente "
    "corre con un guion: printf 'start TAVO:GENCNS\\nclose\\n' | tavo-host --script -";
const std::string kNoDisplay = std::string("tavo-host: ") + kNoDisplayReason;

const char kTree[] = "Pelux:TreeApp";
const char kMainWindow[] = "Suite";
constexpr int kShowTree = 99999;

QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "SUITE" as a title: "Suite".
std::string titled(std::string_view name) {
  std::string lowered = lower(rtrim(name));
  std::string first = upper(lowered.substr(0, 1));
  return first + lowered.substr(1);
}

// The tree is looked up by its procedure each time and no pointer is stored, so one that was
// closed and started again is still found. The shared pointer keeps the window object alive while
// the caller uses it.
std::shared_ptr<rt::WindowCore> openTree() {
  for (const auto& window : rt::Runtime::openWindows()) {
    if (sameName(window->procedure(), kTree)) return window;
  }
  return nullptr;
}

// The caption of the window that procedure thread `thread` shows, newest first; empty when none.
std::string captionOfThread(int thread) {
  auto open = rt::Runtime::openWindows();
  for (auto w = open.rbegin(); w != open.rend(); ++w) {
    if ((*w)->thread() == thread) return (*w)->caption();
  }
  return {};
}

class DesktopWindow : public QMainWindow {
 public:
  DesktopWindow(const LoadedModule& module, rt::qt::QtBackend& backend)
      : module_(module), backend_(backend) {
    auto& values = suite::values();
    setWindowTitle(qs(titled(values.gloAplicacion.get()) + " - tavo"));

    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Asistentes"));
    QAction* tree = menu->addAction(QStringLiteral("Árbol de &Asistentes"));
    QAction* show = menu->addAction(QStringLiteral("&Mostrar Asistente"));
    menu->addSeparator();
    QAction* quit = menu->addAction(QStringLiteral("&Salir"));
    connect(tree, &QAction::triggered, this, [this] { startTree(); });
    connect(show, &QAction::triggered, this, [this] { showTree(); });
    connect(quit, &QAction::triggered, this, [this] { close(); });
    actions_ = {tree, show};

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    auto* buttons = new QHBoxLayout;
    auto* treeButton = new QPushButton(QStringLiteral("Árbol de Asistentes"), central);
    auto* showButton = new QPushButton(QStringLiteral("Mostrar Asistente"), central);
    // The buttons go through the menu's actions, so button and menu entry share one path.
    connect(treeButton, &QPushButton::clicked, tree, &QAction::trigger);
    connect(showButton, &QPushButton::clicked, show, &QAction::trigger);
    buttons->addWidget(treeButton);
    buttons->addWidget(showButton);
    buttons->addStretch(1);
    column->addLayout(buttons);
    auto* heading = new QLabel(QStringLiteral("A&ctividad:"), central);
    log_ = new rt::qt::ActivityList(central);
    heading->setBuddy(log_);
    column->addWidget(heading);
    column->addWidget(log_, 1);
    // The list must exist by now, since a notice writes to log_ as soon as it comes.
    backend.setNoticeShower([this](const rt::Notice& notice) {
      log_->add(notice);
      pictured();
    });
    setCentralWidget(central);
    buttons_ = {treeButton, showButton};

    statusBar()->addPermanentWidget(
        new QLabel(qs("Compañía " + std::string(rtrim(values.gloCompania.get())) + " · Usuario " +
                      std::string(rtrim(values.zulUsuario.get())))));
    resize(460, 260);
    // Where the user left it the last time, as the module's windows.
    places_.remember(true);
    places_.place(*this, kMainWindow, {});

    // The tree's notifications come to thread 1, this thread: the sender wakes the event loop.
    setMainThreadWakeup([this] {
      QMetaObject::invokeMethod(
          this, [this] { takeNotifications(); }, Qt::QueuedConnection);
    });
    exitCheck_.setInterval(100);
    connect(&exitCheck_, &QTimer::timeout, this, [this] { checkExit(); });
  }

  // Both callbacks hold `this`, so they are withdrawn before the members go. The backend outlives
  // the window in runDesktop.
  ~DesktopWindow() override {
    setMainThreadWakeup(nullptr);
    backend_.setNoticeShower(nullptr);
  }

  // Starts the tree, or shows it when it is open already.
  void startTree() {
    if (openTree()) {
      showTree();
      return;
    }
    std::string error;
    // Zero means the procedure did not start; the reason goes to the activity list and the main
    // window stays usable.
    if (startNamedProcedure(module_, "PELUX:TREEAPP", error) == 0) note(error);
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Set by checkExit() alone. Until then a close request is refused and only starts the wait.
    if (mayEnd_) {
      places_.keep(*this, kMainWindow);
      event->accept();
      return;
    }
    event->ignore();
    // A further click on the close button while the wait is on must not ask the tree to close
    // again.
    if (exitCheck_.isActive()) return;
    // The tree is the host's own window: it is asked to close as its close button would. The
    // assistants are the user's to finish.
    for (QAction* action : actions_) action->setEnabled(false);
    for (QPushButton* button : buttons_) button->setEnabled(false);
    if (auto tree = openTree()) tree->userClose();
    exitCheck_.start();
    // The first check comes at once, so the user sees what is still open without waiting for the
    // timer's first tick.
    checkExit();
  }

 private:
  void showTree() {
    auto tree = openTree();
    if (!tree) {
      note("El árbol no está abierto");
      return;
    }
    tree->postNumbered(kShowTree);
  }

  void takeNotifications() {
    // A zero wait empties the queue without blocking the event loop. One call may take several
    // notifications, and the wakeups queued for them then find nothing to do.
    while (auto n = takeNotification(std::chrono::milliseconds(0))) {
      if (n->code == 1) {
        note("Árbol abierto");
      } else if (n->code == 2) {
        // The parameter is the number of the thread the tree gave way to, zero for none. With 5,
        // the window of thread 5 is named; if that thread shows no window the caption is empty and
        // the shorter line is used, as for zero.
        std::string started = n->parameter == 0 ? "" : captionOfThread(n->parameter);
        note(started.empty() ? "El árbol se apartó"
                             : "El árbol se apartó para dar paso a " + started);
      } else {
        std::string from = captionOfThread(n->sender);
        note("Aviso " + std::to_string(n->code) + " " + std::to_string(n->parameter) +
             (from.empty() ? "" : " de " + from));
      }
    }
  }

  // Ends the program once every window has closed and every procedure's thread has ended.
  void checkExit() {
    std::string waiting;
    for (const auto& window : rt::Runtime::openWindows()) {
      waiting += (waiting.empty() ? "" : ", ") + window->caption();
    }
    // No open window is not enough: a procedure's thread can still be finishing after its window
    // has closed, and the module must not be shut down under it.
    if (waiting.empty() && liveThreadCount() == 0) {
      exitCheck_.stop();
      // Must come before close(), or closeEvent() would refuse this request too.
      mayEnd_ = true;
      close();
      QApplication::quit();
      return;
    }
    if (waiting.empty()) waiting = "los procesos que terminan";
    // The check runs ten times a second, so a line is written only when the list changes. With
    // "Clientes" and "Pagos" open it says "Clientes, Pagos" once, then "Pagos" when the first has
    // closed.
    if (waiting != waitingFor_) {
      waitingFor_ = waiting;
      std::string line = "Para salir, cierre: " + waiting;
      note(line);
      statusBar()->showMessage(qs(line));
    }
  }

  void note(const std::string& line) {
    log_->add(line);
    pictured();
  }

  // With --screenshots, the main window is pictured each time its activity list grows.
  void pictured() {
    // Lines added before the window is shown are not pictured.
    if (isVisible()) backend_.pictureHostWindow(*this, "Suite");
  }

  // Held by reference: the module and the backend must outlive the window.
  const LoadedModule& module_;
  rt::qt::QtBackend& backend_;
  rt::qt::ActivityList* log_ = nullptr;
  rt::qt::WindowPlaces places_;
  std::vector<QAction*> actions_;
  std::vector<QPushButton*> buttons_;
  QTimer exitCheck_;
  std::string waitingFor_;
  bool mayEnd_ = false;
};

}  // namespace

std::optional<std::string> desktopUnavailable() {
  if (!rt::qt::displayNamed()) return kNoDisplayReason;
  return std::nullopt;
}

int runDesktop(LoadedModule& module, suite::ErrorClass& errors, suite::INIClass& ini,
               const std::string& screenshots) {
  if (!rt::qt::displayNamed()) {
    std::cerr << kNoDisplay << std::endl;
    return 1;
  }
  int argc = 1;
  // QApplication keeps referring to argc and argv while it lives, so they are locals declared
  // ahead of it. The name is an array because argv needs writable characters.
  char name[] = "tavo-host";
  char* argv[] = {name, nullptr};
  auto application = rt::qt::startApplication(argc, argv, kNoDisplay);
  rt::qt::QtBackend backend;
  backend.setScreenshotFolder(screenshots);
  backend.setUntitledCaption(kModuleTitle);
  backend.rememberPlaces(true);
  rt::Runtime::setBackend(&backend);
  // A module that does not export the name is run without the call; the same goes for TAVO:KILL
  // below.
  if (auto init = reinterpret_cast<tavo_init_fn>(module.resolve("TAVO:INIT"))) {
    init(&errors, &ini);
  }
  int code;
  {
    // The block destroys the window, and with it the callbacks it registered, before TAVO:KILL
    // runs and the backend is taken away.
    DesktopWindow window(module, backend);
    window.show();
    window.startTree();
    code = application->exec();
  }
  if (auto kill = reinterpret_cast<tavo_kill_fn>(module.resolve("TAVO:KILL"))) kill();
  rt::Runtime::setBackend(nullptr);
  return code;
}

}  // namespace tavo::host
