/*
 * Builds Qt's widget file dialog for picking one existing file and runs it modally. A proxy model
 * sits between the dialog and its file model and rewrites only the display text of the size and
 * date columns through QLocale. openFile runs the dialog's own loop, reads the selection and then
 * deletes the dialog.
 */
#include "ui/file_picker.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>

namespace orvane {

namespace {

// The file model's size and date columns, written in the default locale.
class LocaleFileColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid() ||
        (index.column() != kSize && index.column() != kDate))
      return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    if (index.column() == kDate)
      return QLocale().toString(info.lastModified(), QLocale::ShortFormat);
    // Folders have no byte size to format, so their cell keeps the source model's text.
    if (info.isDir()) return QIdentityProxyModel::data(index, role);
    return QLocale().formattedDataSize(info.size());
  }

 private:
  // These are QFileSystemModel's column positions: 1 is the size and 3 is the last-modified date.
  static constexpr int kSize = 1;
  static constexpr int kDate = 3;
};

}  // namespace

QFileDialog* FilePicker::make(QWidget* parent, const QString& title, const QString& filter) {
  auto* dialog = new QFileDialog(parent, title, QString(), filter);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setProxyModel(new LocaleFileColumns(dialog));
  return dialog;
}

QString FilePicker::openFile(QWidget* parent, const QString& title, const QString& filter) {
  // The window may close while the dialog runs its own loop, and take the dialog with it.
  QPointer<QFileDialog> dialog = make(parent ? parent->window() : nullptr, title, filter);
  dialog->setWindowModality(Qt::ApplicationModal);
  const bool chosen = dialog->exec() == QDialog::Accepted;
  // The guard reads null once the dialog went down with its window; the selection is then lost and
  // the result is empty.
  if (!dialog) return {};
  const QStringList files = dialog->selectedFiles();
  // The dialog has a parent window or none; deleting it here ends it either way instead of leaving
  // it alive until that window goes.
  delete dialog.data();
  return chosen && !files.isEmpty() ? files.first() : QString();
}

}  // namespace orvane
