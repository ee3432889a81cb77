#include "runtime/qt/qt_dialogs.h"

#include <QAbstractButton>
#include <QDir>
#include <QPushButton>
#include <algorithm>

#include "platform/suite_path.h"
#include "runtime/qt/file_dialog_columns.h"

namespace tavo::rt::qt {

namespace {

QMessageBox::Icon qtIcon(Icon icon) {
  switch (icon) {
    case Icon::kInformation:
      return QMessageBox::Information;
    case Icon::kQuestion:
      return QMessageBox::Question;
    case Icon::kExclamation:
      return QMessageBox::Warning;
    case Icon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole roleOf(Button button) {
  switch (button) {
    case Button::kOk:
    case Button::kYes:
      return QMessageBox::AcceptRole;
    case Button::kNo:
    case Button::kCancel:
      return QMessageBox::RejectRole;
  }
  return QMessageBox::AcceptRole;
}

const char kButtonProperty[] = "tavoButton";

bool offers(const MessageRequest& request, Button button) {
  return std::find(request.buttons.begin(), request.buttons.end(), button) != request.buttons.end();
}

}  // namespace

QString messageText(const std::string& text) {
  return QString::fromStdString(text).replace(QLatin1Char('|'), QLatin1Char('\n'));
}

QMessageBox* makeMessageBox(const MessageRequest& request, QWidget* parent) {
  auto* box = new QMessageBox(parent);
  box->setIcon(qtIcon(request.icon));
  box->setWindowTitle(QString::fromStdString(request.caption));
  box->setText(messageText(request.text));
  box->setTextFormat(Qt::PlainText);
  QAbstractButton* escape = nullptr;
  for (Button b : request.buttons) {
    QPushButton* added = box->addButton(QString::fromStdString(buttonCaption(b)), roleOf(b));
    added->setProperty(kButtonProperty, static_cast<int>(b));
    if (b == request.defaultButton) box->setDefaultButton(added);
    // Escape answers as the box's way out: Cancel, else No, else a lone button.
    if (b == Button::kCancel || (b == Button::kNo && !offers(request, Button::kCancel))) {
      escape = added;
    }
  }
  if (!escape && request.buttons.size() == 1) escape = box->buttons().value(0);
  if (escape) box->setEscapeButton(escape);
  return box;
}

Button answerOf(const QMessageBox& box, const MessageRequest& request) {
  if (QAbstractButton* clicked = box.clickedButton()) {
    QVariant button = clicked->property(kButtonProperty);
    if (button.isValid()) return static_cast<Button>(button.toInt());
  }
  return request.defaultButton;
}

QFileDialog* makeFileDialog(const FileDialogRequest& request, QWidget* parent, bool native) {
  auto* dialog =
      new QFileDialog(parent, QString::fromStdString(request.title), QDir::currentPath());
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  if (!native) dialog->setOption(QFileDialog::DontUseNativeDialog);
  showColumnsInSpanish(*dialog);
  QStringList filters;
  for (const auto& filter : request.filters) {
    // The suite separates the patterns of one filter with ";", Qt with blanks.
    QString patterns =
        QString::fromStdString(filter.pattern).replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << QString::fromStdString(filter.description) + " (" + patterns + ")";
  }
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  return dialog;
}

std::optional<std::string> chosenFile(const QFileDialog& dialog) {
  if (dialog.result() != QDialog::Accepted) return std::nullopt;
  QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  std::string native = QDir::cleanPath(files.front()).toStdString();
  return toSuitePath(native);
}

}  // namespace tavo::rt::qt
