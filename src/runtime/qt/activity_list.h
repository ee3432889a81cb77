// The desktop's activity list: what happened, newest last, each line with the time it came. The
// processes' result lines come here from the backend (QtBackend::setNoticeShower). GUI thread.
#pragma once

#include <QListWidget>
#include <string>

#include "runtime/dialogs.h"

namespace tavo::rt::qt {

class ActivityList : public QListWidget {
 public:
  explicit ActivityList(QWidget* parent = nullptr);

  // "10:42:07  text".
  void add(const std::string& text);
  // "10:42:07  Actualizar Consecutivos: Consecutivo de MCH de la compañía 01: 1220".
  void add(const Notice& notice);
};

}  // namespace tavo::rt::qt
