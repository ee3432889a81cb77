// The script's answers to message boxes and file dialogs. An answer given before the dialog
// appears waits for it; a dialog that appears before its answer waits (its thread counts as
// waiting) until the script answers it, or until the run ends it as unanswered.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "runtime/dialogs.h"

namespace tavo::rt {

class ScriptDialogs : public DialogAnswerer {
 public:
  // `fail` ends the run with a message (it does not return).
  explicit ScriptDialogs(std::function<void(const std::string&)> fail);

  Button answerMessage(const MessageRequest& request) override;
  std::optional<std::string> answerFileDialog(const FileDialogRequest& request) override;

  // From the script.
  void answer(Button button);
  void choose(std::optional<std::string> file);

  // The dialog that waits for an answer, described for a message ("el mensaje \"...\" de
  // Tavo:InstARH"); empty when none waits.
  std::string waiting() const;
  // Answers the script gave that no dialog took.
  std::string unused() const;
  // True while a waiting dialog has been answered but its thread has not taken the answer yet:
  // the run is not quiet then.
  bool answerInFlight() const;

 private:
  std::function<void(const std::string&)> fail_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Button> buttons_;
  std::deque<std::optional<std::string>> files_;
  std::string waitingMessage_;
  std::string waitingFile_;
  // Answers given to a dialog that was waiting, not yet taken by its thread.
  int inFlight_ = 0;
};

}  // namespace tavo::rt
