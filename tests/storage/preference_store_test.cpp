#include "storage/preference_store.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "run_task.h"
#include "temp_dir.h"

using namespace orvane;
using testkit::runTask;

namespace {

class PreferenceStoreTest : public testkit::TempDirTest {
 protected:
  QString file() const { return tempPath(QStringLiteral("config/preferences.json")); }
};

}  // namespace

TEST_F(PreferenceStoreTest, TypedValuesSurviveReloadAndOtherTypesReadAsNone) {
  auto prefs = PreferenceStore::load(file());
  runTask(prefs->setString(QStringLiteral("locale"), QStringLiteral("tr")));
  runTask(prefs->setInt(QStringLiteral("accent_index"), 9007199254740993LL));
  runTask(prefs->setBool(QStringLiteral("epg_enabled"), false));
  runTask(prefs->setStringList(QStringLiteral("locked_channels"),
                               {QStringLiteral("live_1"), QString(), QStringLiteral("ç")}));
  runTask(prefs->setStringList(QStringLiteral("empty"), {}));

  auto again = PreferenceStore::load(file());
  EXPECT_EQ(again->getString(QStringLiteral("locale")), QStringLiteral("tr"));
  EXPECT_EQ(again->getInt(QStringLiteral("accent_index")), 9007199254740993LL);
  EXPECT_EQ(again->getBool(QStringLiteral("epg_enabled")), false);
  EXPECT_EQ(again->getStringList(QStringLiteral("locked_channels")),
            QStringList({QStringLiteral("live_1"), QString(), QStringLiteral("ç")}));
  EXPECT_EQ(again->getStringList(QStringLiteral("empty")), QStringList());

  EXPECT_EQ(again->getInt(QStringLiteral("locale")), std::nullopt);
  EXPECT_EQ(again->getString(QStringLiteral("accent_index")), std::nullopt);
  EXPECT_EQ(again->getBool(QStringLiteral("locked_channels")), std::nullopt);
  EXPECT_EQ(again->getString(QStringLiteral("absent")), std::nullopt);
}

TEST_F(PreferenceStoreTest, LastChangeWinsAndRemoveSticks) {
  auto prefs = PreferenceStore::load(file());
  auto a = prefs->setString(QStringLiteral("k"), QStringLiteral("1"));
  auto b = prefs->setString(QStringLiteral("k"), QStringLiteral("2"));
  auto c = prefs->setString(QStringLiteral("gone"), QStringLiteral("x"));
  auto d = prefs->remove(QStringLiteral("gone"));
  EXPECT_EQ(prefs->getString(QStringLiteral("k")), QStringLiteral("2"));  // memory first
  EXPECT_FALSE(prefs->containsKey(QStringLiteral("gone")));
  runTask(std::move(a));
  runTask(std::move(b));
  runTask(std::move(c));
  runTask(std::move(d));

  auto again = PreferenceStore::load(file());
  EXPECT_EQ(again->getString(QStringLiteral("k")), QStringLiteral("2"));
  EXPECT_FALSE(again->containsKey(QStringLiteral("gone")));
  // The file and its last good copy are left: the atomic writes leave no temporary files
  // behind.
  EXPECT_EQ(QDir(tempPath(QStringLiteral("config"))).entryList(QDir::Files),
            QStringList({QStringLiteral("preferences.json"), QStringLiteral("preferences.json.bak")}));
  EXPECT_EQ(PreferenceStore::load(file() + QStringLiteral(".bak"))
                ->getString(QStringLiteral("gone")),
            QStringLiteral("x"));  // one change behind
}

TEST_F(PreferenceStoreTest, UnreadableFileGivesEmptyStoreThatCanBeWritten) {
  QDir().mkpath(tempPath(QStringLiteral("config")));
  for (const char* content : {"{broken", "[1,2]", ""}) {
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    auto prefs = PreferenceStore::load(file());
    EXPECT_TRUE(prefs->keys().isEmpty()) << content;
  }
  auto prefs = PreferenceStore::load(file());
  runTask(prefs->setBool(QStringLiteral("secrets_migrated_v1"), true));
  EXPECT_EQ(PreferenceStore::load(file())->getBool(QStringLiteral("secrets_migrated_v1")), true);
}
