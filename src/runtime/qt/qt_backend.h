// The window backend on Qt 6 Widgets: every runtime window as a real window.
//
// Widgets live on the GUI thread, the thread that made the QApplication and this backend. The
// backend's calls come from the windows' procedure threads and are marshalled to it: an opened
// window is built there from its definition, a change only marks the window and posts at most one
// repaint at a time (the window paints at most a few dozen times a second), a closed window goes.
// A message box or file dialog is shown there while only the asking procedure thread waits.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "runtime/backend.h"
#include "runtime/qt/window_places.h"

namespace tavo::rt::qt {

class WindowWidget;
class ScreenshotFolder;

class QtBackend : public Backend {
 public:
  // Made on the GUI thread, once the QApplication exists; destroyed there, after it stops being
  // the runtime's backend.
  QtBackend();
  ~QtBackend() override;
  QtBackend(const QtBackend&) = delete;
  QtBackend& operator=(const QtBackend&) = delete;

  // Pictures every window into `folder` as it opens, every message box and file dialog a script
  // answers, and, at `afterCommand`, every window whose content moved since its last picture.
  // Layout problems of a pictured window are said on standard error. GUI thread.
  void setScreenshotFolder(const std::string& folder);

  // Pictures a window of the host's own (the desktop's main window) into the screenshot folder,
  // when there is one. GUI thread.
  void pictureHostWindow(QWidget& window, const std::string& name) {
    if (screenshots_) picture(window, name, false);
  }

  // Shows every window as its mirror stands now (and pictures it, see above). From any thread;
  // returns when done.
  void afterCommand();

  // Who shows the processes' result lines (the desktop's activity list); called on the GUI
  // thread. Without one they go nowhere but the transcript. GUI thread.
  void setNoticeShower(std::function<void(const Notice&)> shower);

  // The title of a message box whose request has no caption (Qt would show the program's name).
  // GUI thread, before any window opens.
  void setUntitledCaption(std::string caption) { untitledCaption_ = std::move(caption); }

  // Remembers each window's size and place between runs (the desktop); off for scripts. GUI
  // thread.
  void rememberPlaces(bool on) { places_.remember(on); }

  // The windows shown, oldest first. GUI thread.
  const std::vector<WindowWidget*>& windows() const { return windows_; }
  WindowWidget* windowOf(const WindowCore* core) const;

  void windowOpened(const std::shared_ptr<WindowCore>& window) override;
  void windowChanged(const std::shared_ptr<WindowCore>& window) override;
  void windowClosed(const std::shared_ptr<WindowCore>& window) override;
  Button askMessage(const MessageRequest& request) override;
  std::optional<std::string> askFile(const FileDialogRequest& request) override;
  void notice(const Notice& notice) override;
  void scriptedMessage(const MessageRequest& request, Button answer) override;
  void scriptedFile(const FileDialogRequest& request,
                    const std::optional<std::string>& answer) override;

 private:
  bool onGuiThread() const { return std::this_thread::get_id() == guiThread_; }
  // Runs `work` on the GUI thread later.
  void post(std::function<void()> work);
  // Runs `work` on the GUI thread and waits for it (at once when called there).
  void runAndWait(const std::function<void()>& work);
  // The newest window of procedure thread `thread`, to own its dialogs; null when none.
  QWidget* ownerFor(int thread) const;
  // Saves a picture of `widget` and says its layout problems; `opening`: it has just opened.
  void picture(QWidget& widget, const std::string& name, bool opening);
  MessageRequest titled(MessageRequest request) const;

  const std::thread::id guiThread_;
  std::unique_ptr<QObject> context_;  // GUI thread; posted work runs in its name

  std::mutex mutex_;
  // Per open window: set while a repaint is posted and not yet done. Guarded by mutex_.
  std::unordered_map<const WindowCore*, std::shared_ptr<std::atomic<bool>>> pending_;

  // GUI thread only, but for picturing_.
  std::vector<WindowWidget*> windows_;
  std::unique_ptr<ScreenshotFolder> screenshots_;
  std::atomic<bool> picturing_{false};  // screenshots_ is set; read from any thread
  std::unordered_map<const WindowWidget*, unsigned long long> pictured_;
  std::function<void(const Notice&)> noticeShower_;
  std::string untitledCaption_;
  WindowPlaces places_;
};

}  // namespace tavo::rt::qt
