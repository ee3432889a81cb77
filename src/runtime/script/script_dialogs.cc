/*
 * Two queues, one of buttons and one of files, pair the script's answers with dialogs first in,
 * first out. A dialog takes the front answer at once or sleeps on the shared condition variable
 * until the script's thread pushes one. The waiting texts and the in-flight count let the runner
 * tell a blocked dialog from one about to go on.
 */
#include "runtime/script/script_dialogs.h"

#include <algorithm>

#include "platform/threads.h"
#include "runtime/transcript.h"

namespace tavo::rt {

ScriptDialogs::ScriptDialogs(std::function<void(const std::string&)> fail)
    : fail_(std::move(fail)) {}

Button ScriptDialogs::answerMessage(const MessageRequest& request) {
  Button answer;
  {
    std::unique_lock lock(mutex_);
    if (buttons_.empty()) {
      waitingMessage_ = "el mensaje " + quoted(request.text) + " de " + request.procedure;
      {
        IdleScope idle;
        changed_.wait(lock, [&] { return !buttons_.empty(); });
      }
      // Busy again: only now may the driver see the answer as taken.
      waitingMessage_.clear();
      // Pairs with the increment in `answer`, which happened because this thread was found waiting
      // on an empty queue.
      --inFlight_;
    }
    answer = buttons_.front();
    buttons_.pop_front();
  }
  // An answer that the box does not offer ends the run instead of reaching the procedure.
  if (std::find(request.buttons.begin(), request.buttons.end(), answer) == request.buttons.end()) {
    std::string offered;
    for (Button b : request.buttons) offered += (offered.empty() ? "" : ",") + buttonName(b);
    fail_("la respuesta " + buttonName(answer) + " no es un botón del mensaje " +
          quoted(request.text) + " (botones " + offered + ")");
  }
  return answer;
}

std::optional<std::string> ScriptDialogs::answerFileDialog(const FileDialogRequest& request) {
  std::unique_lock lock(mutex_);
  if (files_.empty()) {
    waitingFile_ = "el diálogo de archivos " + quoted(request.title) + " de " + request.procedure;
    {
      IdleScope idle;
      changed_.wait(lock, [&] { return !files_.empty(); });
    }
    waitingFile_.clear();
    --inFlight_;
  }
  auto answer = files_.front();
  files_.pop_front();
  return answer;
}

void ScriptDialogs::answer(Button button) {
  std::lock_guard lock(mutex_);
  // Counts just the answer that wakes the waiting dialog. With a box waiting, a first answer makes
  // the count 1; a second finds the queue filled and is left for a later box.
  if (buttons_.empty() && !waitingMessage_.empty()) ++inFlight_;
  buttons_.push_back(button);
  // Message and file dialogs wait on the same variable, so waking a single thread could pick the
  // one whose queue is still empty.
  changed_.notify_all();
}

void ScriptDialogs::choose(std::optional<std::string> file) {
  std::lock_guard lock(mutex_);
  if (files_.empty() && !waitingFile_.empty()) ++inFlight_;
  files_.push_back(std::move(file));
  changed_.notify_all();
}

bool ScriptDialogs::answerInFlight() const {
  std::lock_guard lock(mutex_);
  return inFlight_ > 0;
}

std::string ScriptDialogs::waiting() const {
  std::lock_guard lock(mutex_);
  return !waitingMessage_.empty() ? waitingMessage_ : waitingFile_;
}

std::string ScriptDialogs::unused() const {
  std::lock_guard lock(mutex_);
  std::string out;
  for (Button b : buttons_) out += (out.empty() ? "answer " : ", answer ") + buttonName(b);
  for (const auto& f : files_) {
    out += (out.empty() ? "choose " : ", choose ") + (f ? *f : std::string("cancel"));
  }
  return out;
}

}  // namespace tavo::rt
