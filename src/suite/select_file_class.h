// The class library's file-choice dialog: a title, masks, and the mode that restores the working
// folder when the dialog closes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/dialogs.h"

namespace tavo::suite {

class SelectFileClass {
 public:
  void init(std::string title, bool restoreFolder = true) {
    request_ = {};
    request_.title = std::move(title);
    request_.restoreFolder = restoreFolder;
  }
  // Replaces the masks by one.
  void setMask(std::string description, std::string pattern) {
    request_.filters = {{std::move(description), std::move(pattern)}};
  }
  void addMask(std::string description, std::string pattern) {
    request_.filters.push_back({std::move(description), std::move(pattern)});
  }
  // The chosen file as a suite path, or nothing when the user cancelled.
  std::optional<std::string> ask(const std::string& procedure) const;

 private:
  rt::FileDialogRequest request_;
};

}  // namespace tavo::suite
