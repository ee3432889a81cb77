/*
 * Grabs a widget into a PNG whose name joins a running number and a cleaned name, so that files
 * sort in the order of the save calls.
 */
#include "runtime/qt/screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace tavo::rt::qt {

namespace {

// Letters and digits of any script stay, so "GLO:Año 1" becomes "GLO_Año_1".
QString safeName(const std::string& name) {
  QString out;
  for (QChar c : QString::fromStdString(name)) {
    out +=
        (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) ? c : QChar('_');
  }
  return out;
}

}  // namespace

ScreenshotFolder::ScreenshotFolder(const std::string& folder)
    : folder_(QString::fromStdString(folder)) {
  QDir().mkpath(folder_);
}

bool ScreenshotFolder::save(QWidget& widget, const std::string& name) {
  // Layouts that changed since the last event loop pass are settled before the picture.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // The number advances even when the write fails, leaving a gap instead of reusing it.
  QString file = QDir(folder_).filePath(
      QStringLiteral("%1-%2.png").arg(next_++, 4, 10, QLatin1Char('0')).arg(safeName(name)));
  return widget.grab().save(file, "PNG");
}

}  // namespace tavo::rt::qt
