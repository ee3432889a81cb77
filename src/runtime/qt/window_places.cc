#include "runtime/qt/window_places.h"

#include <QScreen>
#include <QSettings>

namespace tavo::rt::qt {

namespace {

// A step of the cascade, and the gap beside the first window.
constexpr int kStep = 28;
constexpr int kGap = 12;

QString keyOf(const std::string& procedure) {
  QString key = QStringLiteral("ventanas/") + QString::fromStdString(procedure);
  return key.replace(QLatin1Char(':'), QLatin1Char('_'));
}

// The user's settings of the suite's desktop: ~/.config/tavo/tavo-host.conf on Linux.
const char kOrganization[] = "tavo";
const char kApplication[] = "tavo-host";

}  // namespace

void WindowPlaces::place(QWidget& window, const std::string& procedure,
                         const std::vector<QWidget*>& open) const {
  if (remember_) {
    QSettings settings(QSettings::UserScope, kOrganization, kApplication);
    QByteArray kept = settings.value(keyOf(procedure)).toByteArray();
    if (!kept.isEmpty() && window.restoreGeometry(kept)) {
      // A window's controls may need more than the size kept with an older definition.
      window.resize(window.size().expandedTo(window.minimumSizeHint()));
      // A second window of the same procedure goes a step off the first rather than under it.
      for (bool taken = true; taken;) {
        taken = false;
        for (const QWidget* other : open) {
          // Within a step: a window not shown yet counts its frame apart from one that is.
          if (other != &window && other->isVisible() &&
              (other->pos() - window.pos()).manhattanLength() < kStep) {
            window.move(window.pos() + QPoint(kStep, kStep));
            taken = true;
          }
        }
      }
      return;
    }
  }
  QRect screen = window.screen() ? window.screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  std::vector<const QWidget*> shown;
  for (const QWidget* other : open) {
    if (other != &window && other->isVisible()) shown.push_back(other);
  }
  QRect frame(QPoint(), window.size());
  if (shown.empty()) {
    frame.moveCenter(screen.center());
    window.move(frame.topLeft());
    return;
  }
  const QRect first = shown.front()->frameGeometry();
  auto fits = [&](const QRect& r) { return screen.contains(r); };
  auto clear = [&](const QRect& r) { return fits(r) && !r.intersects(first); };
  // A step down and across from the newest window (the first, when it is the only one).
  QRect stepped = frame.translated(shown.back()->frameGeometry().topLeft() + QPoint(kStep, kStep));
  std::vector<QRect> candidates;
  if (shown.size() > 1) candidates.push_back(stepped);
  // Beside the first window: right, left, below, above.
  candidates.push_back(frame.translated(first.right() + kGap, first.top()));
  candidates.push_back(frame.translated(first.left() - kGap - frame.width(), first.top()));
  candidates.push_back(frame.translated(first.left(), first.bottom() + kGap));
  candidates.push_back(frame.translated(first.left(), first.top() - kGap - frame.height()));
  for (const QRect& candidate : candidates) {
    if (clear(candidate)) {
      window.move(candidate.topLeft());
      return;
    }
  }
  // No room off the first window: the cascade goes on over it, inside the screen.
  QRect placed = stepped;
  if (placed.right() > screen.right()) placed.moveRight(screen.right());
  if (placed.bottom() > screen.bottom()) placed.moveBottom(screen.bottom());
  if (placed.left() < screen.left()) placed.moveLeft(screen.left());
  if (placed.top() < screen.top()) placed.moveTop(screen.top());
  window.move(placed.topLeft());
}

void WindowPlaces::keep(const QWidget& window, const std::string& procedure) const {
  if (!remember_) return;
  QSettings settings(QSettings::UserScope, kOrganization, kApplication);
  settings.setValue(keyOf(procedure), window.saveGeometry());
}

}  // namespace tavo::rt::qt
