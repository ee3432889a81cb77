// A runtime window as a real Qt Widgets window, built from its definition. GUI thread only.
//
// It shows the window's mirror (WindowCore::controls) and nothing else: `refresh` reads the
// mirror and changes only the widgets whose part of it moved. What the user does goes to the
// window's procedure through WindowCore's user actions, exactly as a script's commands do, so
// both backends keep one behaviour; a widget the runtime refuses (a control hidden or disabled
// in the meantime) is put back as the mirror shows it.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/qt/control_widget.h"

class QGridLayout;
#include "runtime/window.h"

namespace tavo::rt::qt {

class WindowWidget : public QWidget {
 public:
  // Repaints a second at most, however often the procedure redisplays.
  static constexpr int kRefreshesPerSecond = 30;

  // `pending` is set by the backend when the window changed and cleared here when the mirror is
  // read, so that the procedure's side posts at most one repaint at a time.
  WindowWidget(std::shared_ptr<WindowCore> core, std::shared_ptr<std::atomic<bool>> pending);
  ~WindowWidget() override;

  const std::shared_ptr<WindowCore>& core() const { return core_; }
  // Shows the window for the first time, unless its procedure hid it; once it has its place.
  void open();

  // Shows the mirror soon: now, or when the last refresh is old enough.
  void scheduleRefresh();
  // Shows the mirror now, when it moved since the last refresh.
  void refresh();
  // The mirror's revision the widgets show, and how many refreshes read it.
  unsigned long long shownRevision() const { return shownRevision_; }
  int refreshCount() const { return refreshes_; }

  // The widget that shows control `index` (for a tab: its page).
  QWidget* controlWidget(int index) const;

 protected:
  // Esc presses the window's way out ("Cancelar", "Salir", "Cerrar"), Enter its default button
  // ("Aceptar", "Verificar", ...), as they show now.
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void build();
  // Makes control `index` and, for a container, what it holds.
  void makeControl(int index, QWidget* parent);
  void layOut(QWidget* container, int index);
  void initialSize();
  // Puts the fields of every form line (prompt, field) at one left edge, whatever group or tab
  // holds them. True when a field moved.
  bool alignForms();
  // The first visible, enabled command button showing one of `texts`; -1 when none.
  int buttonShowing(std::initializer_list<std::string_view> texts) const;
  int cancelButton() const;
  int defaultButton() const;

  std::shared_ptr<WindowCore> core_;
  std::shared_ptr<std::atomic<bool>> pending_;
  std::vector<FlatControl> flat_;
  ControlContext context_;
  struct Form {
    QGridLayout* grid;
    int row;
    QWidget* field;
  };
  std::vector<Form> forms_;
  bool enterTaken_ = false;                               // an entry took the Enter on its way here
  std::vector<std::unique_ptr<ControlWidget>> controls_;  // by index; null for none
  QTimer refreshTimer_;
  QElapsedTimer sinceRefresh_;
  unsigned long long shownRevision_ = 0;
  int refreshes_ = 0;
  std::string caption_;
  bool hidden_ = false;
  int focus_ = -1;
  QSize reportedSize_;
};

}  // namespace tavo::rt::qt
