/*
 * Checks how storage notices are worded and how they appear in a window. The first test builds
 * notices of each kind and compares StorageNoticePresenter::textOf with the English table's text
 * after the same {file}, {lost} and {part} substitutions. The fixture then wires a presenter to a
 * shown window, the storage's notice stream and the scope's localisation. The tests raise notices
 * and read TransientNotice::current after spinning the event loop. They cover holding notices back
 * behind the start-up cover, merging repeats into one visible notice, telling again after
 * dismissal, and a damaged-file report that stays until removed and goes before save failures.
 */
#include "app/storage_notice_presenter.h"

#include <QWidget>

#include <gtest/gtest.h>

#include "core/utils/boot_progress.h"
#include "state/l10n_provider.h"
#include "state/scope_fixture.h"
#include "ui/transient_notice.h"

using namespace orvane;
using orvane::testkit::runTask;
using Notice = StorageNotices::Notice;
using Kind = StorageNotices::Notice::Kind;

namespace {

// Fault defaults to other, which for changeNotSaved and catalogNotSaved selects the plain text
// rather than the disk-full or damaged one.
Notice notice(Kind kind, StorageFault fault = StorageFault::other) {
  Notice n;
  n.kind = kind;
  n.fault = fault;
  return n;
}

TEST(StorageNoticeTexts, EachNoticeSaysWhatHappenedInTheViewersWords) {
  const I18nMaps maps = runTask(loadI18nMaps());
  const L10n en = L10n::forLanguage(maps, QStringLiteral("en"));
  const auto t = [&en](const char* key) { return en.t(QString::fromLatin1(key)); };
  // A file's name keeps its own direction inside the sentence.
  const auto isolated = [](const QString& name) -> QString {
    return QChar(0x2068) + name + QChar(0x2069);
  };

  // fromCopy picks the wording: true expects prefs_restored, false expects prefs_reset, both
  // naming the set-aside file.
  Notice prefsFromCopy = notice(Kind::preferencesRecovered);
  prefsFromCopy.fromCopy = true;
  prefsFromCopy.setAside = QStringLiteral("/home/v/.config/Orvane/preferences.json.damaged-1");
  Notice prefsLost = prefsFromCopy;
  prefsLost.fromCopy = false;
  // nothingRead selects database_recovered_nothing; with it false, non-empty lost lists give
  // database_recovered_lost and empty ones give database_recovered.
  Notice dbNothing = notice(Kind::databaseRecovered, StorageFault::damaged);
  dbNothing.nothingRead = true;
  dbNothing.setAside = QStringLiteral("/d/boxes.sqlite3.damaged-1");
  Notice dbSome = dbNothing;
  dbSome.nothingRead = false;
  // In the expected {lost} text, fully lost parts come first, then partly lost ones, joined by ",
  // ": "favorites" reads as t("favorites"), "secrets_vault" as storage_part_secrets, and
  // "watch_history" as t("history") wrapped in storage_part_partly.
  dbSome.lost = {QStringLiteral("favorites"), QStringLiteral("secrets_vault")};
  dbSome.partlyLost = {QStringLiteral("watch_history")};
  Notice dbAll = dbSome;
  dbAll.lost.clear();
  dbAll.partlyLost.clear();
  Notice logAside = notice(Kind::logSetAside, StorageFault::damaged);
  logAside.setAside = QStringLiteral("/d/boxes.sqlite3-wal.damaged-1");
  // valuesLeftOut names no file, so only {lost} is filled in its text.
  Notice leftOut = notice(Kind::valuesLeftOut, StorageFault::damaged);
  leftOut.partlyLost = {QStringLiteral("watch_history")};

  const struct {
    Notice notice;
    QString says;
  } cases[] = {
      {notice(Kind::changeNotSaved, StorageFault::diskFull), t("storage_not_saved_full")},
      {notice(Kind::changeNotSaved, StorageFault::damaged), t("storage_not_saved_damaged")},
      {notice(Kind::changeNotSaved), t("storage_not_saved")},
      {notice(Kind::catalogNotSaved, StorageFault::diskFull), t("catalog_not_saved_full")},
      {notice(Kind::catalogNotSaved), t("catalog_not_saved")},
      {prefsFromCopy, t("prefs_restored").replace(QStringLiteral("{file}"), isolated(prefsFromCopy.setAside))},
      {prefsLost, t("prefs_reset").replace(QStringLiteral("{file}"), isolated(prefsLost.setAside))},
      {dbNothing,
       t("database_recovered_nothing").replace(QStringLiteral("{file}"), isolated(dbNothing.setAside))},
      {dbAll, t("database_recovered").replace(QStringLiteral("{file}"), isolated(dbAll.setAside))},
      {logAside,
       t("database_log_set_aside").replace(QStringLiteral("{file}"), isolated(logAside.setAside))},
      {dbSome, t("database_recovered_lost")
                   .replace(QStringLiteral("{file}"), isolated(dbSome.setAside))
                   .replace(QStringLiteral("{lost}"),
                            t("favorites") + QStringLiteral(", ") + t("storage_part_secrets") +
                                QStringLiteral(", ") +
                                t("storage_part_partly").replace(QStringLiteral("{part}"),
                                                                 t("history")))},
      {leftOut, t("storage_values_left_out")
                    .replace(QStringLiteral("{lost}"),
                             t("storage_part_partly").replace(QStringLiteral("{part}"),
                                                              t("history")))},
  };
  for (const auto& c : cases) {
    const QString said = StorageNoticePresenter::textOf(c.notice, en);
    EXPECT_EQ(said, c.says);
    // A leftover brace would mean a placeholder went unfilled, even where the table text itself
    // matched.
    EXPECT_FALSE(said.contains(u'{')) << said.toStdString();
  }
}

class StorageNoticePresenterTest : public orvane::testing::ScopeTest {
 protected:
  // The scope is made before the presenter because the presenter takes its l10n. The cover is
  // hidden so raised notices show at once; the first test shows them waiting while it is up.
  void SetUp() override {
    ScopeTest::SetUp();
    makeScope(runTask(loadI18nMaps()));
    window.resize(800, 600);
    window.show();
    new StorageNoticePresenter(&window, storage_->notices(), scope_->l10n());
    BootProgress::hide();
  }
  // Resets the shared boot cover state so it does not carry into later tests.
  void TearDown() override {
    BootProgress::reset();
    ScopeTest::TearDown();
  }

  // Each call spins the event loop first, so queued notices are delivered before the current one
  // is read.
  TransientNotice* shown() {
    testkit::spin(10);
    return TransientNotice::current(&window);
  }

  QWidget window;
};

TEST_F(StorageNoticePresenterTest, EveryFailedSaveIsToldAndRepeatsMergeIntoOneNotice) {
  const L10n& t = scope_->l10n().state();
  const QString full = t.t(QStringLiteral("storage_not_saved_full"));
  // Counts only visible direct children, so a replaced or hidden notice does not add to the count.
  const auto notices = [this] {
    int visible = 0;
    for (TransientNotice* n :
         window.findChildren<TransientNotice*>(QString(), Qt::FindDirectChildrenOnly))
      visible += n->isVisible() ? 1 : 0;
    return visible;
  };
  // The notice raised under the cover is held, not dropped: hiding the cover makes it appear.
  BootProgress::show();
  storage_->notices().raise(notice(Kind::changeNotSaved, StorageFault::diskFull));
  EXPECT_EQ(shown(), nullptr);  // not over the start-up cover
  BootProgress::hide();
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown()->text(), full);
  EXPECT_TRUE(shown()->closesByItself());

  // Failures that come together, and a repeat while the notice is up: one notice, in view.
  storage_->notices().raise(notice(Kind::changeNotSaved, StorageFault::diskFull));
  storage_->notices().raise(notice(Kind::changeNotSaved, StorageFault::diskFull));
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown()->text(), full);
  EXPECT_EQ(notices(), 1);

  // Gone, then the next save fails at once (well within the time a notice lasts): told again.
  delete shown();
  ASSERT_EQ(shown(), nullptr);
  storage_->notices().raise(notice(Kind::changeNotSaved, StorageFault::diskFull));
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown()->text(), full);
  // A notice of another page in between does not swallow the next failure either.
  TransientNotice::showIn(&window, QStringLiteral("something else"));
  storage_->notices().raise(notice(Kind::changeNotSaved, StorageFault::diskFull));
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown()->text(), full);
  EXPECT_EQ(notices(), 1);
}

// The recovery report is raised first and does not close by itself, so the disk-full catalogue
// failure raised after it stays hidden behind it.
TEST_F(StorageNoticePresenterTest, ADamagedFileIsReportedUntilDismissedBeforeAnythingElse) {
  const L10n& t = scope_->l10n().state();
  Notice recovered = notice(Kind::preferencesRecovered);
  recovered.setAside = QStringLiteral("prefs.damaged");
  storage_->notices().raise(recovered);
  storage_->notices().raise(notice(Kind::catalogNotSaved, StorageFault::diskFull));
  TransientNotice* report = shown();
  ASSERT_NE(report, nullptr);
  EXPECT_FALSE(report->closesByItself());
  EXPECT_TRUE(report->text().contains(QStringLiteral("prefs.damaged")));

  storage_->notices().raise(notice(Kind::changeNotSaved));
  EXPECT_EQ(shown(), report);  // the report stays
  // After the report goes, the latest waiting failure (storage_not_saved) appears, not the
  // catalogue one raised earlier.
  delete report;
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown()->text(), t.t(QStringLiteral("storage_not_saved")));
}

}  // namespace
