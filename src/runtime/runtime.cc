/*
 * Holds the process's one window state behind a mutex: the backend, the dialog answerer and the
 * list of open windows. Dialogs go to the answerer when one is set, with the backend merely told
 * of the answer; otherwise the backend asks, and either way the transcript gets one line. Opening
 * and closing change the list first and inform the backend afterwards. Except in `notice`, the
 * lock is let go before the backend or the answerer is called.
 */
#include "runtime/runtime.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/threads.h"
#include "runtime/transcript.h"
#include "runtime/window.h"

namespace tavo::rt {

namespace {

// Both pointers are borrowed, so whoever sets one must clear or replace it before the object dies.
// The list shares ownership and keeps its windows alive until `windowClosed`.
struct State {
  std::mutex mutex;
  Backend* backend = nullptr;
  DialogAnswerer* answerer = nullptr;
  std::vector<std::shared_ptr<WindowCore>> open;
};

State& state() {
  static State s;
  return s;
}

HeadlessBackend& headless() {
  static HeadlessBackend b;
  return b;
}

// Comma-separated without blanks, in the request's order; an empty list gives an empty string.
std::string joinButtons(const std::vector<Button>& buttons) {
  std::string out;
  for (Button b : buttons) {
    if (!out.empty()) out += ',';
    out += buttonName(b);
  }
  return out;
}

}  // namespace

void Runtime::setBackend(Backend* backend) {
  std::lock_guard lock(state().mutex);
  state().backend = backend;
}

// The lock covers the choice of backend, not the use the caller makes of the reference.
Backend& Runtime::backend() {
  std::lock_guard lock(state().mutex);
  return state().backend ? *state().backend : headless();
}

void Runtime::setAnswerer(DialogAnswerer* answerer) {
  std::lock_guard lock(state().mutex);
  state().answerer = answerer;
}

Button Runtime::message(const MessageRequest& request) {
  DialogAnswerer* answerer;
  {
    // Copied out because the answerer may block until a script replies, and `backend()` below
    // locks the same non-recursive mutex.
    std::lock_guard lock(state().mutex);
    answerer = state().answerer;
  }
  Button answer;
  if (answerer) {
    answer = answerer->answerMessage(request);
    backend().scriptedMessage(request, answer);
  } else {
    // Marks the thread as waiting just while the user is asked; a scripted answerer does its own
    // marking.
    IdleScope idle;
    answer = backend().askMessage(request);
  }
  Transcript::write("message " + quoted(request.text) + " caption " + quoted(request.caption) +
                    " icon " + iconName(request.icon) + " buttons " + joinButtons(request.buttons) +
                    " -> " + buttonName(answer));
  return answer;
}

std::optional<std::string> Runtime::fileDialog(const FileDialogRequest& request) {
  DialogAnswerer* answerer;
  {
    std::lock_guard lock(state().mutex);
    answerer = state().answerer;
  }
  std::optional<std::string> answer;
  if (answerer) {
    answer = answerer->answerFileDialog(request);
    backend().scriptedFile(request, answer);
  } else {
    IdleScope idle;
    answer = backend().askFile(request);
  }
  Transcript::write("filedialog " + quoted(request.title) + " -> " +
                    (answer ? *answer : std::string("cancel")));
  return answer;
}

// The backend is picked by hand since `backend()` would lock the mutex again. For the same reason
// a backend's `notice` must not call back into these locking members.
void Runtime::notice(const Notice& notice) {
  Transcript::write("notice " + notice.procedure + " " + quoted(notice.text));
  // Under the lock: a batch run may end from a thread of its own as the host changes backends.
  std::lock_guard lock(state().mutex);
  (state().backend ? *state().backend : headless()).notice(notice);
}

std::vector<std::shared_ptr<WindowCore>> Runtime::openWindows() {
  std::lock_guard lock(state().mutex);
  return state().open;
}

void Runtime::windowOpened(const std::shared_ptr<WindowCore>& window) {
  {
    // Listed before the backend hears of it, so a backend that reads `openWindows` finds the new
    // window.
    std::lock_guard lock(state().mutex);
    state().open.push_back(window);
  }
  backend().windowOpened(window);
}

void Runtime::windowClosed(const std::shared_ptr<WindowCore>& window) {
  {
    std::lock_guard lock(state().mutex);
    auto& open = state().open;
    // A window that is not listed leaves the list as it was, and the backend is told all the same.
    open.erase(std::remove(open.begin(), open.end(), window), open.end());
  }
  backend().windowClosed(window);
}

void Runtime::windowChanged(const std::shared_ptr<WindowCore>& window) {
  backend().windowChanged(window);
}

Button HeadlessBackend::askMessage(const MessageRequest& request) {
  std::fprintf(stderr, "tavo: sin pantalla nadie puede responder el mensaje \"%s\"\n",
               request.text.c_str());
  // The caller carries on with the default button, which the transcript then records as the
  // answer.
  return request.defaultButton;
}

std::optional<std::string> HeadlessBackend::askFile(const FileDialogRequest& request) {
  std::fprintf(stderr, "tavo: sin pantalla nadie puede elegir un archivo en \"%s\"\n",
               request.title.c_str());
  return std::nullopt;
}

}  // namespace tavo::rt
