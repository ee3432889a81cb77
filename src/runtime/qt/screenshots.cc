#include "runtime/qt/screenshots.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace tavo::rt::qt {

namespace {

QString safeName(const std::string& name) {
  QString out;
  for (QChar c : QString::fromStdString(name)) {
    out +=
        (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) ? c : QChar('_');
  }
  return out;
}

std::string sizeText(QSize size) {
  return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// What the control needs to show itself whole: texts and buttons their natural size, every
// other control its minimum, and wrapped text its height at the width it got.
QSize needed(QWidget& widget) {
  auto* label = qobject_cast<QLabel*>(&widget);
  bool natural = qobject_cast<QAbstractButton*>(&widget) || (label && !label->wordWrap());
  auto* combo = qobject_cast<QComboBox*>(&widget);
  if (combo && combo->sizeAdjustPolicy() == QComboBox::AdjustToContents) natural = true;
  QSize need = natural ? widget.sizeHint() : widget.minimumSizeHint();
  if (widget.hasHeightForWidth()) need.setHeight(widget.heightForWidth(widget.width()));
  return need;
}

}  // namespace

ScreenshotFolder::ScreenshotFolder(const std::string& folder)
    : folder_(QString::fromStdString(folder)) {
  QDir().mkpath(folder_);
}

bool ScreenshotFolder::save(QWidget& widget, const std::string& name) {
  // Layouts that changed since the last event loop pass are settled before the picture.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QString file = QDir(folder_).filePath(
      QStringLiteral("%1-%2.png").arg(next_++, 4, 10, QLatin1Char('0')).arg(safeName(name)));
  return widget.grab().save(file, "PNG");
}

std::vector<std::string> layoutProblems(QWidget& window) {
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
  }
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
