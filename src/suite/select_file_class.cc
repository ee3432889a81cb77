/*
 * Shows the dialog from a copy of the prepared request, so one object can ask repeatedly.
 */
#include "suite/select_file_class.h"

#include "runtime/runtime.h"

namespace tavo::suite {

std::optional<std::string> SelectFileClass::ask(const std::string& procedure) const {
  rt::FileDialogRequest request = request_;
  request.procedure = procedure;
  return rt::Runtime::fileDialog(request);
}

}  // namespace tavo::suite
