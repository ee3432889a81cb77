/*
 * Lays a proxy over the dialog's file model that rewrites the displayed text of the size, kind and
 * date columns, then sets how the detail view shares out its width. Names, and roles other than
 * the displayed text, pass through from the source model unchanged.
 */
#include "runtime/qt/file_dialog_columns.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QTreeView>

namespace tavo::rt::qt {

namespace {

// The columns of Qt's file model: name, size, kind, date.
enum Column { kName = 0, kSize = 1, kKind = 2, kDate = 3 };

class SpanishColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || index.column() == kName) {
      return QIdentityProxyModel::data(index, role);
    }
    QFileInfo file = files->fileInfo(mapToSource(index));
    // A default QLocale follows the locale set for the application; under a Spanish one, 1536
    // bytes read "1,5 kB", as the traditional format divides by 1024.
    QLocale spanish;
    switch (index.column()) {
      case kSize:
        return file.isDir()
                   ? QString()
                   : spanish.formattedDataSize(file.size(), 1, QLocale::DataSizeTraditionalFormat);
      case kKind: {
        if (file.isDir()) return QStringLiteral("Carpeta");
        QMimeType kind =
            QMimeDatabase().mimeTypeForFile(file.fileName(), QMimeDatabase::MatchExtension);
        // The suite's own kinds ("O_files.cla", "Archivos.mdl") are known by their extension.
        if (kind.isDefault() && !file.suffix().isEmpty()) {
          return QStringLiteral("Archivo ") + file.suffix().toUpper();
        }
        // A name of unknown type with no suffix also ends here, with the default type's
        // description.
        return kind.comment();
      }
      case kDate:
        return spanish.toString(file.lastModified(), QStringLiteral("dd/MM/yyyy HH:mm"));
      default:
        return QIdentityProxyModel::data(index, role);
    }
  }
};

}  // namespace

void showColumnsInSpanish(QFileDialog& dialog) {
  // The dialog, as parent, owns the proxy. It goes in before the header is set up, so the modes
  // below apply to the sections of the model shown.
  dialog.setProxyModel(new SpanishColumns(&dialog));
  auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!details) return;
  QHeaderView* header = details->header();
  // Otherwise the last column, the date, would take the spare width and ignore its own mode.
  header->setStretchLastSection(false);
  header->setSectionResizeMode(kName, QHeaderView::Stretch);
  for (int column : {kSize, kKind, kDate}) {
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

}  // namespace tavo::rt::qt
