/*
 * Moves calls made on procedure threads over to the GUI thread and keeps the widgets there. Calls
 * about windows and notices post their work and return, while questions and scripted dialogs that
 * are pictured make the caller wait. Posted work runs in the order it was posted, so a window's
 * opening comes before its changes and its closing when they are reported in that order. The table
 * of pending repaints is touched directly by the calling threads, under mutex_; the windows,
 * pictures and places are used on the GUI thread.
 */
#include "runtime/qt/qt_backend.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QMetaObject>
#include <QTimer>
#include <cstdio>
#include <future>

#include "platform/threads.h"
#include "runtime/qt/layout_check.h"
#include "runtime/qt/qt_dialogs.h"
#include "runtime/qt/screenshots.h"
#include "runtime/qt/window_widget.h"
#include "runtime/window.h"

namespace tavo::rt::qt {

// context_ belongs to the constructing thread, and that is what sends posted work there;
// guiThread_ must name the same thread, or runAndWait would end up waiting for itself.
QtBackend::QtBackend()
    : guiThread_(std::this_thread::get_id()), context_(std::make_unique<QObject>()) {}

QtBackend::~QtBackend() {
  for (WindowWidget* window : windows_) delete window;
}

void QtBackend::setScreenshotFolder(const std::string& folder) {
  screenshots_ = folder.empty() ? nullptr : std::make_unique<ScreenshotFolder>(folder);
  picturing_ = screenshots_ != nullptr;
}

// Queued even when called on the GUI thread, so the work does not run inside the caller but at a
// later turn of the event loop.
void QtBackend::post(std::function<void()> work) {
  QMetaObject::invokeMethod(context_.get(), std::move(work), Qt::QueuedConnection);
}

void QtBackend::runAndWait(const std::function<void()>& work) {
  // Waiting here for posted work would stop the loop that has to run it, so the GUI thread does
  // the work directly. On other threads the wait also keeps alive what the work captured by
  // reference.
  if (onGuiThread()) {
    work();
    return;
  }
  std::promise<void> done;
  post([&] {
    work();
    done.set_value();
  });
  done.get_future().wait();
}

WindowWidget* QtBackend::windowOf(const WindowCore* core) const {
  for (WindowWidget* window : windows_) {
    if (window->core().get() == core) return window;
  }
  return nullptr;
}

QWidget* QtBackend::ownerFor(int thread) const {
  for (auto w = windows_.rbegin(); w != windows_.rend(); ++w) {
    if ((*w)->core()->thread() == thread) return *w;
  }
  return nullptr;
}

void QtBackend::picture(QWidget& widget, const std::string& name, bool opening) {
  if (!screenshots_) return;
  if (!screenshots_->save(widget, name)) {
    std::fprintf(stderr, "tavo-host: no se pudo guardar la captura de %s en %s\n", name.c_str(),
                 screenshots_->folder().toStdString().c_str());
  }
  // The layout is checked even when the picture could not be saved.
  for (const std::string& problem : layoutProblems(widget, opening)) {
    std::fprintf(stderr, "tavo-host: ventana %s: %s\n", name.c_str(), problem.c_str());
  }
}

void QtBackend::windowOpened(const std::shared_ptr<WindowCore>& window) {
  auto pending = std::make_shared<std::atomic<bool>>(false);
  {
    std::lock_guard lock(mutex_);
    pending_[window.get()] = pending;
  }
  post([this, window, pending] {
    auto* widget = new WindowWidget(window, pending);
    // Placed before it joins windows_, so the new window is not listed among the others it is
    // placed against.
    places_.place(*widget, window->procedure(),
                  std::vector<QWidget*>(windows_.begin(), windows_.end()));
    windows_.push_back(widget);
    widget->open();
    if (screenshots_ && widget->isVisible()) {
      picture(*widget, window->procedure(), true);
      pictured_[widget] = widget->shownRevision();
    }
  });
}

void QtBackend::windowChanged(const std::shared_ptr<WindowCore>& window) {
  {
    std::lock_guard lock(mutex_);
    auto found = pending_.find(window.get());
    if (found == pending_.end()) return;        // not open yet: its opening shows it whole
    if (found->second->exchange(true)) return;  // a repaint is on its way already
  }
  // The captured pointer keeps the core alive until this runs, so its address still identifies one
  // window; a change that runs after the closing finds no widget and does nothing.
  post([this, window] {
    if (WindowWidget* widget = windowOf(window.get())) widget->scheduleRefresh();
  });
}

void QtBackend::windowClosed(const std::shared_ptr<WindowCore>& window) {
  {
    std::lock_guard lock(mutex_);
    // Erased before the widget goes, so changes reported from now on post nothing.
    pending_.erase(window.get());
  }
  post([this, window] {
    WindowWidget* widget = windowOf(window.get());
    if (!widget) return;
    std::erase(windows_, widget);
    pictured_.erase(widget);
    // The place is taken before the widget is hidden, and deleteLater leaves the deletion to the
    // event loop.
    places_.keep(*widget, window->procedure());
    widget->hide();
    widget->deleteLater();
  });
}

void QtBackend::setNoticeShower(std::function<void(const Notice&)> shower) {
  noticeShower_ = std::move(shower);
}

void QtBackend::notice(const Notice& notice) {
  post([this, notice] {
    if (noticeShower_) noticeShower_(notice);
  });
}

void QtBackend::afterCommand() {
  runAndWait([this] {
    for (WindowWidget* window : windows_) {
      window->refresh();
      if (!screenshots_ || !window->isVisible()) continue;
      auto shot = pictured_.find(window);
      // The same revision means nothing new was shown since the last picture, which may be the one
      // taken at opening.
      if (shot != pictured_.end() && shot->second == window->shownRevision()) continue;
      picture(*window, window->core()->procedure(), false);
      pictured_[window] = window->shownRevision();
    }
  });
}

namespace {

// Delivers a dialog's answer to the thread that waits for it. When the dialog goes without an
// answer (the program ends under it), the waiting thread gets the fallback.
template <class Answer>
struct Delivery {
  explicit Delivery(Answer fallback) : fallback_(std::move(fallback)) {}
  ~Delivery() {
    if (!given_) promise_.set_value(fallback_);
  }
  void give(Answer answer) {
    // A promise takes one value and throws on a second, so the first answer wins.
    if (given_) return;
    given_ = true;
    promise_.set_value(std::move(answer));
  }
  std::future<Answer> future() { return promise_.get_future(); }

 private:
  Answer fallback_;
  std::promise<Answer> promise_;
  bool given_ = false;
};

}  // namespace

MessageRequest QtBackend::titled(MessageRequest request) const {
  if (request.caption.empty()) request.caption = untitledCaption_;
  return request;
}

Button QtBackend::askMessage(const MessageRequest& asked) {
  const MessageRequest request = titled(asked);
  // Read here because inside the posted work it would be the GUI thread's number, and ownerFor
  // would look for the wrong window.
  int thread = currentThreadNumber();
  // exec() runs an event loop of its own, so posted work still gets done; blocking on a future
  // here would stop the thread that has to show the box.
  if (onGuiThread()) {
    std::unique_ptr<QMessageBox> box(makeMessageBox(request, ownerFor(thread)));
    box->exec();
    return answerOf(*box, request);
  }
  auto delivery = std::make_shared<Delivery<Button>>(request.defaultButton);
  auto answer = delivery->future();
  post([this, request, thread, delivery]() mutable {
    QWidget* owner = ownerFor(thread);
    QMessageBox* box = makeMessageBox(request, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(owner ? Qt::WindowModal : Qt::NonModal);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, request, delivery] { delivery->give(answerOf(*box, request)); });
    delivery.reset();  // the box's connection holds it now
    box->show();
  });
  return answer.get();
}

std::optional<std::string> QtBackend::askFile(const FileDialogRequest& request) {
  int thread = currentThreadNumber();
  if (onGuiThread()) {
    std::unique_ptr<QFileDialog> dialog(makeFileDialog(request, ownerFor(thread)));
    dialog->exec();
    return chosenFile(*dialog);
  }
  auto delivery = std::make_shared<Delivery<std::optional<std::string>>>(std::nullopt);
  auto answer = delivery->future();
  post([this, request, thread, delivery]() mutable {
    QWidget* owner = ownerFor(thread);
    QFileDialog* dialog = makeFileDialog(request, owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(owner ? Qt::WindowModal : Qt::NonModal);
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, delivery] { delivery->give(chosenFile(*dialog)); });
    delivery.reset();
    dialog->show();
  });
  return answer.get();
}

void QtBackend::scriptedMessage(const MessageRequest& asked, Button) {
  // picturing_ stands in for screenshots_, which belongs to the GUI thread and cannot be read from
  // here.
  if (!picturing_) return;
  const MessageRequest request = titled(asked);
  int thread = currentThreadNumber();
  runAndWait([&] {
    std::unique_ptr<QMessageBox> box(makeMessageBox(request, ownerFor(thread)));
    box->show();
    picture(*box, request.procedure + "-mensaje", false);
  });
}

void QtBackend::scriptedFile(const FileDialogRequest& request, const std::optional<std::string>&) {
  if (!picturing_) return;
  int thread = currentThreadNumber();
  runAndWait([&] {
    std::unique_ptr<QFileDialog> dialog(makeFileDialog(request, ownerFor(thread)));
    dialog->show();
    // The dialog lists its folder from a thread of its own: the picture waits for the list.
    if (auto* files = dialog->findChild<QFileSystemModel*>()) {
      // Ends when a folder is loaded or after 1000 ms, whichever comes first, so a signal that
      // does not come delays the picture by a second and does not hang it.
      QEventLoop listed;
      QObject::connect(files, &QFileSystemModel::directoryLoaded, &listed, &QEventLoop::quit);
      QTimer::singleShot(1000, &listed, &QEventLoop::quit);
      listed.exec();
    }
    picture(*dialog, request.procedure + "-archivo", false);
  });
}

}  // namespace tavo::rt::qt
