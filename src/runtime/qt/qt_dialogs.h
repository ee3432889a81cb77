// The runtime's message boxes and file dialogs as Qt dialogs: the message's lines ("|" starts a
// new one), its icon and its buttons with their Spanish captions; the file dialog's title and
// filters, starting in the working folder. GUI thread only; the caller shows the dialog.
#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <optional>
#include <string>

#include "runtime/dialogs.h"

namespace tavo::rt::qt {

// A message box for `request`, owned by `parent` (may be null).
QMessageBox* makeMessageBox(const MessageRequest& request, QWidget* parent);
// The runtime's button the box was closed with; the request's default when none was pressed.
Button answerOf(const QMessageBox& box, const MessageRequest& request);

// A file dialog for `request`: Qt's own, which tells the files it lists apart by their names
// only and never opens one.
QFileDialog* makeFileDialog(const FileDialogRequest& request, QWidget* parent);
// The chosen file as a suite path; nothing when the dialog was cancelled.
std::optional<std::string> chosenFile(const QFileDialog& dialog);

// The message's text with its lines broken where "|" says.
QString messageText(const std::string& text);

}  // namespace tavo::rt::qt
