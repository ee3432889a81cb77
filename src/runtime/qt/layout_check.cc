/*
 * Measures a window's laid-out controls and turns what does not fit into Spanish sentences. It
 * gathers the visible descendants that carry the tavoControl property, compares them one at a time
 * with the size they need, their container, the window and, at opening, the width of their text,
 * and then compares siblings in pairs. Nothing is moved or resized, so the result holds for the
 * layout at the moment of the call.
 */
#include "runtime/qt/layout_check.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

namespace tavo::rt::qt {

namespace {

std::string sizeText(QSize size) {
  return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// What the control needs to show itself whole: a button its text and icon, texts their natural
// size, every other control its minimum, and wrapped text its height at the width it got.
QSize needed(QWidget& widget) {
  // A push button is also a QAbstractButton, so this test must come first; further down it would
  // be measured by its size hint, which includes the style's margins.
  if (auto* button = qobject_cast<QPushButton*>(&widget)) {
    return {textWidthOf(*button) + 8, button->minimumSizeHint().height()};
  }
  auto* label = qobject_cast<QLabel*>(&widget);
  bool natural = qobject_cast<QAbstractButton*>(&widget) || (label && !label->wordWrap());
  auto* combo = qobject_cast<QComboBox*>(&widget);
  if (combo && combo->sizeAdjustPolicy() == QComboBox::AdjustToContents) natural = true;
  QSize need = natural ? widget.sizeHint() : widget.minimumSizeHint();
  if (widget.hasHeightForWidth()) need.setHeight(widget.heightForWidth(widget.width()));
  return need;
}

}  // namespace

int textWidthOf(const QAbstractButton& button) {
  QString text = button.text();
  // Drops an ampersand unless another follows it: "&Ir" is measured as "Ir", and "A && B" as "A &
  // B", since the first of the pair stays.
  text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  int width = button.fontMetrics().horizontalAdvance(text);
  if (!button.icon().isNull()) width += button.iconSize().width() + (text.isEmpty() ? 0 : 4);
  return width;
}

std::vector<std::string> layoutProblems(QWidget& window, bool opening) {
  std::vector<std::string> problems;
  QList<QWidget*> controls;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (w->property("tavoControl").isValid() && w->isVisibleTo(&window)) controls << w;
  }
  auto nameOf = [](QWidget* w) { return w->property("tavoControl").toString().toStdString(); };
  for (QWidget* w : controls) {
    QSize need = needed(*w);
    if (w->width() < need.width() || w->height() < need.height()) {
      problems.push_back(nameOf(w) + " queda cortado: " + sizeText(w->size()) + ", necesita " +
                         sizeText(need));
    }
    if (QWidget* container = w->parentWidget();
        container && !container->rect().contains(w->geometry())) {
      problems.push_back(nameOf(w) + " sale de su contenedor");
    }
    // A control's geometry is relative to its parent, so its corner is mapped to the window before
    // comparing; a control can fit its container while that container sticks out.
    if (!window.rect().contains(QRect(w->mapTo(&window, QPoint()), w->size()))) {
      problems.push_back(nameOf(w) + " sale de la ventana");
    }
    auto* entry = qobject_cast<QLineEdit*>(w);
    if (opening && entry && !entry->text().isEmpty()) {
      // The text's room: the box less its frame and the margins around the text.
      QStyleOptionFrame frame;
      frame.initFrom(entry);
      int room =
          entry->style()->subElementRect(QStyle::SE_LineEditContents, &frame, entry).width() -
          entry->textMargins().left() - entry->textMargins().right() - 4;
      int text = entry->fontMetrics().horizontalAdvance(entry->text());
      if (room < text) {
        problems.push_back(nameOf(w) + " no muestra entero su valor: " + std::to_string(room) +
                           " de ancho, necesita " + std::to_string(text));
      }
    }
  }
  // Starting j after i reports a pair once. Rectangles under different parents have different
  // origins, so the parents are compared first.
  for (qsizetype i = 0; i < controls.size(); ++i) {
    for (qsizetype j = i + 1; j < controls.size(); ++j) {
      QWidget* a = controls[i];
      QWidget* b = controls[j];
      if (a->parentWidget() == b->parentWidget() && a->geometry().intersects(b->geometry())) {
        problems.push_back(nameOf(a) + " se superpone con " + nameOf(b));
      }
    }
  }
  return problems;
}

}  // namespace tavo::rt::qt
