/*
 * Tests the setting controllers that StateScope exposes. Each setter writes through AppStorage,
 * either to the settings box or to the preference file, and the controller's state() must match
 * what was stored. The tests check that values outside an allowed set fall back to a default, that
 * stored values are read back both when a scope is created and after a restart, and that a failed
 * write changes nothing and throws to the caller. They also check that translations switch with
 * the locale, and that the packaged tables cover the English keys.
 */
#include "state/setting_controllers.h"

#include <QSignalSpy>

#include "storage/settings_store.h"
#include "core/utils/l10n.h"
#include "scope_fixture.h"
#include "state/l10n_provider.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

using SettingControllersTest = ScopeTest;

// Each case sets a value, then reads it back from the controller and from storage, and the two
// must agree. Boost 175 becomes 100 while 125 and 200 are kept. Auto-hide 10 becomes 4 while 8 is
// kept.
TEST_F(SettingControllersTest, ValuesOutsideTheirSetsBecomeTheDefault) {
  struct IntCase {
    const char* what;
    std::function<QCoro::Task<void>(StateScope&, int)> set;
    std::function<int(StateScope&)> shown;
    std::function<int(AppStorage&)> stored;
    int given;
    int expected;
  };
  const auto boostSet = [](StateScope& s, int v) {
    return s.audioBoost().setBoost(v);
  };
  const auto boostShown = [](StateScope& s) { return s.audioBoost().state(); };
  const auto boostStored = [](AppStorage& st) {
    return *st.settings().getSetting<int>("audio_boost_percent");
  };
  const auto hideSet = [](StateScope& s, int v) {
    return s.autoHideControls().setSeconds(v);
  };
  const auto hideShown = [](StateScope& s) { return s.autoHideControls().state(); };
  const auto hideStored = [](AppStorage& st) {
    return *st.settings().getSetting<int>("auto_hide_controls");
  };
  const auto sleepSet = [](StateScope& s, int v) {
    return s.sleepTimer().setMinutes(v);
  };
  const auto sleepShown = [](StateScope& s) { return s.sleepTimer().state(); };
  const auto sleepStored = [](AppStorage& st) {
    return *st.settings().getSetting<int>("sleep_timer_minutes");
  };
  const IntCase cases[] = {
      {"boost 175", boostSet, boostShown, boostStored, 175, 100},
      {"boost 125", boostSet, boostShown, boostStored, 125, 125},
      {"boost 200", boostSet, boostShown, boostStored, 200, 200},
      {"auto-hide 4", hideSet, hideShown, hideStored, 4, 4},
      {"auto-hide 10", hideSet, hideShown, hideStored, 10, 4},
      {"auto-hide 8", hideSet, hideShown, hideStored, 8, 8},
      {"sleep 45", sleepSet, sleepShown, sleepStored, 45, 45},
  };
  // One scope runs every case in turn, so each case sees the value the previous case left behind.
  makeScope();
  for (const IntCase& c : cases) {
    runTask(c.set(*scope_, c.given));
    EXPECT_EQ(c.shown(*scope_), c.expected) << c.what;
    EXPECT_EQ(c.stored(*storage_), c.expected) << c.what;
  }

  struct TextCase {
    const char* what;
    bool buffer;  // else the screen layout
    const char* given;
    const char* expected;
  };
  // Text values are matched case-sensitively. "High" and "Portrait" fall back to "normal" and
  // "auto", while the lowercase forms are kept as given.
  const TextCase texts[] = {
      {"buffer High", true, "High", "normal"},
      {"buffer high", true, "high", "high"},
      {"buffer low", true, "low", "low"},
      {"layout landscape", false, "landscape", "landscape"},
      {"layout Portrait", false, "Portrait", "auto"},
      {"layout portrait", false, "portrait", "portrait"},
  };
  for (const TextCase& c : texts) {
    const QString given = QString::fromLatin1(c.given);
    const QString expected = QString::fromLatin1(c.expected);
    if (c.buffer) {
      runTask(scope_->bufferProfile().setProfile(given));
      EXPECT_EQ(scope_->bufferProfile().state(), expected) << c.what;
      EXPECT_EQ(storage_->settings().getSetting<QString>("buffer_profile"), expected) << c.what;
    } else {
      runTask(scope_->screenLayout().setLayout(given));
      EXPECT_EQ(scope_->screenLayout().state(), expected) << c.what;
      EXPECT_EQ(storage_->settings().getSetting<QString>("screen_layout"), expected) << c.what;
    }
  }
}

TEST_F(SettingControllersTest, StoredValuesAreReadBackByTheirRules) {
  // These values are written before any scope exists, so the controllers must apply their rules to
  // what they load. Boost 175 reads as 100, auto-hide 10 reads as 4, and the unknown format "hls"
  // reads as ts.
  runTask(storage_->settings().setSetting(QStringLiteral("audio_boost_percent"), BoxValue(175)));
  runTask(storage_->settings().setSetting(QStringLiteral("auto_hide_controls"), BoxValue(10)));
  runTask(prefs_->setString(QStringLiteral("stream_format"), QStringLiteral("hls")));
  makeScope();
  EXPECT_EQ(scope_->audioBoost().state(), 100);
  EXPECT_EQ(scope_->autoHideControls().state(), 4);
  EXPECT_EQ(scope_->streamFormat().state(), StreamFormat::ts);
  // Nothing was stored for these settings, so each controller shows its own default: locale "tr",
  // accent 0, EPG and dead-stream hiding on, adult lock off.
  EXPECT_EQ(scope_->locale().state(), QStringLiteral("tr"));
  EXPECT_EQ(scope_->accent().state(), 0);
  EXPECT_TRUE(scope_->epgEnabled().state());
  EXPECT_TRUE(scope_->hideDeadStreams().state());
  EXPECT_FALSE(scope_->lockAdult().state());

  runTask(scope_->streamFormat().setFormat(StreamFormat::m3u8));
  runTask(scope_->accent().setIndex(7));
  runTask(scope_->epgEnabled().setEnabled(false));
  runTask(scope_->lockAdult().setEnabled(true));
  runTask(scope_->compactChannels().setEnabled(true));
  // restart() closes every box and reloads preferences from disk. The values below therefore prove
  // that the setters persisted their changes rather than only changing memory.
  restart();
  makeScope();
  EXPECT_EQ(scope_->streamFormat().state(), StreamFormat::m3u8);
  EXPECT_EQ(scope_->accent().state(), 7);
  EXPECT_FALSE(scope_->epgEnabled().state());
  EXPECT_TRUE(scope_->lockAdult().state());
  EXPECT_TRUE(scope_->compactChannels().state());
  EXPECT_FALSE(scope_->hideAdult().state());  // each flag keeps its own key
}

TEST_F(SettingControllersTest, LockedListsKeepACopy) {
  makeScope();
  QStringList ids = {QStringLiteral("live_1"), QStringLiteral("live_2")};
  runTask(scope_->lockedChannels().setIds(ids));
  runTask(scope_->lockedCategories().setIds({QStringLiteral("c9")}));
  // Appending to the caller's list after setIds must reach neither the controller nor storage, so
  // both still hold two ids.
  ids.append(QStringLiteral("live_3"));
  EXPECT_EQ(scope_->lockedChannels().state().size(), 2);
  EXPECT_EQ(storage_->settings().setting(settings::lockedChannels).size(), 2);
  EXPECT_EQ(storage_->settings().setting(settings::lockedCategories),
            QStringList{QStringLiteral("c9")});
}

TEST_F(SettingControllersTest, AFailedWriteLeavesTheStateAndReachesTheCaller) {
  makeScope();
  AudioBoostController& boost = scope_->audioBoost();
  QSignalSpy changed(&boost, &AudioBoostController::valueChanged);
  // Closing every box under the live scope makes the next write fail. setBoost must throw, keep
  // the earlier 100 and emit no valueChanged.
  runTask(BoxStore::instance().closeAll());
  EXPECT_ANY_THROW(runTask(boost.setBoost(150)));
  EXPECT_EQ(boost.state(), 100);
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(SettingControllersTest, TranslationsFollowTheLocale) {
  I18nMaps maps;
  // "tr" lacks "only_en" while "en" and "de" have it. Under the default locale "tr", "live" is
  // translated, but "only_en" falls back to the key itself rather than to the English text.
  maps.insert(QStringLiteral("en"), {{QStringLiteral("live"), QStringLiteral("Live TV")},
                                     {QStringLiteral("only_en"), QStringLiteral("English")}});
  maps.insert(QStringLiteral("tr"), {{QStringLiteral("live"), QStringLiteral("Canlı TV")}});
  maps.insert(QStringLiteral("de"), {{QStringLiteral("live"), QStringLiteral("Live-TV")},
                                     {QStringLiteral("only_en"), QStringLiteral("English")}});
  makeScope(maps);
  EXPECT_EQ(scope_->l10n().state().t(QStringLiteral("live")), QStringLiteral("Canlı TV"));
  EXPECT_EQ(scope_->l10n().state()(QStringLiteral("only_en")), QStringLiteral("only_en"));

  QSignalSpy rebuilt(&scope_->l10n(), &L10nProvider::l10nChanged);
  // "fr" has no table, so lookups fall back to English. The provider rebuilds once for the change
  // and emits l10nChanged exactly once.
  runTask(scope_->locale().setLocale(QStringLiteral("fr")));
  EXPECT_EQ(rebuilt.count(), 1);
  EXPECT_EQ(scope_->l10n().state().t(QStringLiteral("live")), QStringLiteral("Live TV"));
  runTask(scope_->locale().setLocale(QStringLiteral("de")));
  EXPECT_EQ(scope_->l10n().state().t(QStringLiteral("only_en")), QStringLiteral("English"));
  // The locale lives in the preference file, not in the settings box.
  EXPECT_EQ(prefs_->getString(QStringLiteral("locale")), QStringLiteral("de"));
}

TEST_F(SettingControllersTest, PackagedTablesTranslateEveryEnglishKey) {
  // Every English key must exist, non-empty, in the "tr", "de" and "ar" tables.
  const I18nMaps maps = runTask(loadI18nMaps());
  const TranslationTable english = maps.value(QStringLiteral("en"));
  ASSERT_FALSE(english.isEmpty());
  for (const char* code : {"tr", "de", "ar"}) {
    const TranslationTable table = maps.value(QLatin1String(code));
    int sameAsEnglish = 0;
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
      ASSERT_TRUE(table.contains(it.key())) << code << " lacks " << it.key().toStdString();
      EXPECT_FALSE(table.value(it.key()).isEmpty()) << code << " " << it.key().toStdString();
      if (table.value(it.key()) == it.value()) ++sameAsEnglish;
    }
    // Some entries may match English, but fewer than a fifth of the keys. With 200 English keys,
    // at most 39 may be identical.
    EXPECT_LT(sameAsEnglish, english.size() / 5) << code << " reads mostly as English";
  }
}

}  // namespace
