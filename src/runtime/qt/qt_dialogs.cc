#include "runtime/qt/qt_dialogs.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileIconProvider>
#include <QMimeDatabase>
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

// Names a file's type and picks its icon by its name and kind alone, never by its content. Qt's
// own provider asks the MIME database, which opens every file of the folder to read its first
// bytes; the working folder holds the suite database, and closing any descriptor of a file drops
// every POSIX lock the process holds on it, SQLite's included.
class NameOnlyIconProvider final : public QAbstractFileIconProvider {
 public:
  NameOnlyIconProvider()
      : folder_(standard_.icon(QAbstractFileIconProvider::Folder)),
        file_(standard_.icon(QAbstractFileIconProvider::File)) {}

  QIcon icon(IconType type) const override { return standard_.icon(type); }
  // Called from the dialog's listing thread too: it hands out icons made on the GUI thread.
  QIcon icon(const QFileInfo& info) const override { return info.isDir() ? folder_ : file_; }
  QString type(const QFileInfo& info) const override {
    QMimeDatabase types;
    if (info.isDir()) return types.mimeTypeForName("inode/directory").comment();
    QList<QMimeType> byName = types.mimeTypesForFileName(info.fileName());
    return byName.isEmpty() ? types.mimeTypeForName("application/octet-stream").comment()
                            : byName.front().comment();
  }

 private:
  QFileIconProvider standard_;
  QIcon folder_;
  QIcon file_;
};

// Made on the GUI thread by the first dialog; it outlives every dialog, and the application.
QAbstractFileIconProvider* nameOnlyIcons() {
  static auto* provider = new NameOnlyIconProvider;
  return provider;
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

QFileDialog* makeFileDialog(const FileDialogRequest& request, QWidget* parent) {
  auto* dialog =
      new QFileDialog(parent, QString::fromStdString(request.title), QDir::currentPath());
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // Qt's own dialog, whose icon provider can be chosen: a platform's dialog may read the files.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setIconProvider(nameOnlyIcons());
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
