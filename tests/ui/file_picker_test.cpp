/*
 * Checks that a file dialog from FilePicker::make shows its columns in the app's language. For
 * each language the test applies toolkit texts, which also switch QLocale's default, then opens
 * the dialog on a temp folder holding one subfolder and one small playlist. It waits for the file
 * system model to list the folder, then reads the size, kind and date cells through the dialog's
 * proxy model and compares them with that locale's formatting.
 */
#include "ui/file_picker.h"

#include <QAbstractProxyModel>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>

#include <gtest/gtest.h>

#include "core/utils/l10n.h"
#include "run_task.h"
#include "temp_dir.h"
#include "ui/toolkit_texts.h"

using namespace orvane;
using namespace orvane::testkit;

namespace {

class FilePickerTest : public TempDirTest {
 protected:
  // Saves the default locale because each case's toolkit.use changes it (checked below); TearDown
  // restores it so later tests start from the same default.
  void SetUp() override { before_ = QLocale(); }
  void TearDown() override { QLocale::setDefault(before_); }
  QLocale before_;
};

// The file dialog speaks the app's language: its header, the kind of a folder (which the
// packaged Turkish and Arabic translations leave in English) and the dates of its entries.
TEST_F(FilePickerTest, TheFileDialogFollowsTheAppsLanguage) {
  ASSERT_TRUE(QDir().mkpath(tempPath(QStringLiteral("lists/sub"))));
  {
    QFile file(tempPath(QStringLiteral("lists/tv.m3u")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The eight bytes written here are the size later expected from formattedDataSize(8).
    file.write("#EXTM3U\n");
  }
  const I18nMaps maps = runTask(loadI18nMaps());
  for (const char* language : {"tr", "de", "ar", "en"}) {
    SCOPED_TRACE(language);
    const L10n texts = L10n::forLanguage(maps, QLatin1String(language));
    ToolkitTexts toolkit;
    toolkit.use(QLatin1String(language), texts);
    const QLocale locale{QLatin1String(language)};
    EXPECT_EQ(QLocale().language(), locale.language());

    std::unique_ptr<QFileDialog> dialog(
        FilePicker::make(nullptr, QString(), QStringLiteral("M3U (*.m3u *.m3u8)")));
    QAbstractProxyModel* columns = dialog->proxyModel();
    ASSERT_NE(columns, nullptr);
    auto* files = qobject_cast<QFileSystemModel*>(columns->sourceModel());
    ASSERT_NE(files, nullptr);
    dialog->setDirectory(tempPath(QStringLiteral("lists")));
    dialog->show();
    // The model reads the folder on a thread of its own.
    ASSERT_TRUE(spinUntil(
        [&] { return files->rowCount(files->index(tempPath(QStringLiteral("lists")))) >= 2; },
        std::chrono::seconds(30)));
    // Indices come from the source model and are mapped into the proxy, so each read gives the
    // text the dialog shows rather than the raw model's.
    const QModelIndex folder = columns->mapFromSource(files->index(tempPath(QStringLiteral("lists/sub"))));
    const QModelIndex list = columns->mapFromSource(files->index(tempPath(QStringLiteral("lists/tv.m3u"))));
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(list.isValid());

    // Column 1 holds the size, 2 the kind and 3 the modified date.
    const QString kind = columns->index(folder.row(), 2, folder.parent()).data().toString();
    const QString date = columns->index(folder.row(), 3, folder.parent()).data().toString();
    const QString dateHeader = columns->headerData(3, Qt::Horizontal).toString();
    const QDateTime modified = QFileInfo(tempPath(QStringLiteral("lists/sub"))).lastModified();
    EXPECT_EQ(date, locale.toString(modified, QLocale::ShortFormat));
    const QString size = columns->index(list.row(), 1, list.parent()).data().toString();
    EXPECT_EQ(size, locale.formattedDataSize(8));
    // English only confirms the plain word; every other language must differ from the English kind
    // and header and from the C locale's date.
    if (QLatin1String(language) == QLatin1String("en")) {
      EXPECT_EQ(kind, QStringLiteral("Folder"));
      continue;
    }
    EXPECT_NE(kind, QStringLiteral("Folder"));
    EXPECT_NE(dateHeader, QStringLiteral("Date Modified"));
    EXPECT_NE(date, QLocale::c().toString(modified, QLocale::ShortFormat));
    // Where the toolkit has no word of its own, the app's table gives it.
    if (QLatin1String(language) != QLatin1String("de"))
      EXPECT_EQ(kind, texts.t(QStringLiteral("toolkit_folder")));
  }
}

}  // namespace
