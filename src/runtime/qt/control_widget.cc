/*
 * Turns a control's definition into a Qt widget and carries later state changes to it.
 * makeControlWidget picks the maker by kind, and adopt must have stored the widget before show
 * runs, since show uses it unchecked. Each show compares the new view with the last one, kept in
 * shown_, and putBack replays that kept view through the same path.
 */
#include "runtime/qt/control_widget.h"

#include <algorithm>

#include "platform/fixed_text.h"
#include "runtime/qt/rows_model.h"

namespace tavo::rt::qt {

QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool sameRows(const std::vector<RowView>& a, const std::vector<RowView>& b) {
  // Sizes are compared first because this std::equal takes no end for `b`: with three rows against
  // two it would read past the shorter list.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameRow);
}

// Holds references to the context and the definition, copying neither, so both must outlive the
// control; `index` must lie within the flat list, as nothing here checks it.
ControlWidget::ControlWidget(const ControlContext& context, int index)
    : context_(context),
      index_(index),
      def_(*(*context.flat)[static_cast<std::size_t>(index)].def) {}

void ControlWidget::adopt(QWidget* widget) {
  widget_ = widget;
  widget->setObjectName(qs(def_.effectiveName()));
  // How the control is named to whoever checks the layout: its name, else the text it shows.
  std::string known =
      def_.effectiveName().empty() ? withoutAccessMark(def_.text) : def_.effectiveName();
  widget->setProperty("tavoControl", qs(known));
  if (!def_.tip.empty()) widget->setToolTip(qs(def_.tip));
  if (!def_.font.empty()) {
    QFont font = widget->font();
    font.setFamily(qs(def_.font));
    widget->setFont(font);
  }
  bool rows = def_.kind == ControlKind::kList || def_.kind == ControlKind::kTree;
  // Whatever cursor the definition names, the widget gets the pointing hand; lists and trees are
  // left as they are.
  if (!def_.cursor.empty() && !rows) widget->setCursor(Qt::PointingHandCursor);
}

void ControlWidget::show(ControlView view, bool first) {
  const ControlView& was = shown_;
  if (first || view.visible != was.visible) widget_->setVisible(view.visible);
  if (first || view.enabled != was.enabled) widget_->setEnabled(view.enabled);
  showOwn(view, was, first);
  // Stored last because `was` refers to shown_ itself: any earlier, showOwn would compare the new
  // view with itself and find no change.
  shown_ = std::move(view);
}

std::unique_ptr<ControlWidget> makeControlWidget(
    const ControlContext& context, int index, QWidget* parent,
    const std::function<void(int index, std::unique_ptr<ControlWidget>)>& tabs) {
  const ControlDef& def = *(*context.flat)[static_cast<std::size_t>(index)].def;
  switch (def.kind) {
    case ControlKind::kPrompt:
      return makePrompt(context, index, parent);
    case ControlKind::kEntry:
      return makeEntry(context, index, parent);
    case ControlKind::kText:
      return def.textView ? makeTextView(context, index, parent) : makeText(context, index, parent);
    case ControlKind::kCheck:
      return makeCheck(context, index, parent);
    case ControlKind::kButton:
      return makeButton(context, index, parent);
    case ControlKind::kDropList:
      return makeDropList(context, index, parent);
    case ControlKind::kGroup:
      return makeGroup(context, index, parent);
    case ControlKind::kSheet:
      return makeSheet(context, index, parent, tabs);
    case ControlKind::kTab:
      return nullptr;  // made by its sheet
    case ControlKind::kProgress:
      return makeProgress(context, index, parent);
    case ControlKind::kList:
      return def.month ? makeMonth(context, index, parent) : makeRows(context, index, parent);
    case ControlKind::kTree:
      return makeRows(context, index, parent);
  }
  return nullptr;
}

}  // namespace tavo::rt::qt
