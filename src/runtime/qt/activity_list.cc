/*
 * Puts each text at the bottom, stamped with the time it is added, and scrolls to it. A notice is
 * first joined into one text, without the colon when its caption is empty.
 */
#include "runtime/qt/activity_list.h"

#include <QTime>

namespace tavo::rt::qt {

ActivityList::ActivityList(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("actividad"));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setWordWrap(true);
}

void ActivityList::add(const std::string& text) {
  addItem(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") +
          QString::fromStdString(text));
  scrollToBottom();
}

void ActivityList::add(const Notice& notice) {
  add(notice.caption.empty() ? notice.text : notice.caption + ": " + notice.text);
}

}  // namespace tavo::rt::qt
