// One control of a runtime window as a Qt widget, one class for each kind of control: how the
// widget is made from the definition, how what the user does with it reaches the procedure (the
// window's user actions, as a script's commands), and how it shows what the mirror holds. GUI
// thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/window.h"

namespace tavo::rt::qt {

// What a control knows of the window it is in.
struct ControlContext {
  std::shared_ptr<WindowCore> core;
  const std::vector<FlatControl>* flat = nullptr;
  int charWidth = 8;  // the window font's mean character width, in pixels
  // Makes the children of control `index` inside `container` and lays them out (groups, tabs).
  std::function<void(QWidget* container, int index)> makeChildren;
  // Enter presses a default button of the window now (so that an entry leaves Enter to it).
  std::function<bool()> enterPressesButton;
  // An entry took this Enter for itself: the window presses no button with it.
  std::function<void()> enterTaken;
  // Presses the window's default button, as Enter does.
  std::function<void()> pressDefault;
};

class ControlWidget {
 public:
  virtual ~ControlWidget() = default;
  ControlWidget(const ControlWidget&) = delete;
  ControlWidget& operator=(const ControlWidget&) = delete;

  // The widget that shows the control (for a tab: its page); owned by its parent widget.
  QWidget* widget() const { return widget_; }
  const ControlDef& def() const { return def_; }

  // Passes the user's doing to the procedure.
  virtual void connectUser() {}
  // Shows `view`; `first` shows every part of it, else only what moved since the last.
  virtual void show(ControlView view, bool first);
  // The shown state again, after the runtime refused what the user did.
  void putBack() { show(shown_, true); }

 protected:
  ControlWidget(const ControlContext& context, int index);
  // Adopts the widget: its name, tooltip, font and cursor from the definition.
  void adopt(QWidget* widget);
  // What the kind itself shows, after the visibility and enabled state.
  virtual void showOwn(const ControlView& view, const ControlView& was, bool first) = 0;
  // Puts the shown state back when the runtime refused.
  void unlessRefused(Refusal refusal) {
    if (refusal != Refusal::kNone) putBack();
  }
  int pixelsOfChars(int characters) const { return characters * context_.charWidth; }

  const ControlContext& context_;
  const int index_;
  const ControlDef& def_;
  QWidget* widget_ = nullptr;
  ControlView shown_;
};

// The control `index` of the window, made inside `parent`; null for a tab, made by its sheet.
// `tabs` receives the sheet's tabs as they are made, by their indices.
std::unique_ptr<ControlWidget> makeControlWidget(
    const ControlContext& context, int index, QWidget* parent,
    const std::function<void(int index, std::unique_ptr<ControlWidget>)>& tabs);

// The kinds, each in the file of its family.
std::unique_ptr<ControlWidget> makePrompt(const ControlContext&, int, QWidget*);
std::unique_ptr<ControlWidget> makeEntry(const ControlContext&, int, QWidget*);
std::unique_ptr<ControlWidget> makeText(const ControlContext&, int, QWidget*);
std::unique_ptr<ControlWidget> makeCheck(const ControlContext&, int, QWidget*);
std::unique_ptr<ControlWidget> makeButton(const ControlContext&, int, QWidget*);
std::unique_ptr<ControlWidget> makeDropList(const ControlContext&, int, QWidget*);
std::unique_ptr<ControlWidget> makeGroup(const ControlContext&, int, QWidget*);
std::unique_ptr<ControlWidget> makeSheet(
    const ControlContext&, int, QWidget*,
    const std::function<void(int index, std::unique_ptr<ControlWidget>)>& tabs);
std::unique_ptr<ControlWidget> makeProgress(const ControlContext&, int, QWidget*);
std::unique_ptr<ControlWidget> makeRows(const ControlContext&, int, QWidget*);
std::unique_ptr<ControlWidget> makeMonth(const ControlContext&, int, QWidget*);
std::unique_ptr<ControlWidget> makeTextView(const ControlContext&, int, QWidget*);

// Space a line edit or a button needs around its text: frame and margins.
constexpr int kEntryPadding = 16;

QString qs(std::string_view text);
bool sameRows(const std::vector<RowView>& a, const std::vector<RowView>& b);

}  // namespace tavo::rt::qt
