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
    return s.audioBoostProvider().setBoost(v);
  };
  const auto boostShown = [](StateScope& s) { return s.audioBoostProvider().state(); };
  const auto boostStored = [](AppStorage& st) {
    return *st.settings().getSetting<int>("audio_boost_percent");
  };
  const auto hideSet = [](StateScope& s, int v) {
    return s.autoHideControlsProvider().setSeconds(v);
  };
  const auto hideShown = [](StateScope& s) { return s.autoHideControlsProvider().state(); };
  const auto hideStored = [](AppStorage& st) {
    return *st.settings().getSetting<int>("auto_hide_controls");
  };
  const auto sleepSet = [](StateScope& s, int v) {
    return s.sleepTimerMinutesProvider().setMinutes(v);
  };
  const auto sleepShown = [](StateScope& s) { return s.sleepTimerMinutesProvider().state(); };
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
      runTask(scope_->bufferProfileProvider().setProfile(given));
      EXPECT_EQ(scope_->bufferProfileProvider().state(), expected) << c.what;
      EXPECT_EQ(storage_->settings().getSetting<QString>("buffer_profile"), expected) << c.what;
    } else {
      runTask(scope_->screenLayoutProvider().setLayout(given));
      EXPECT_EQ(scope_->screenLayoutProvider().state(), expected) << c.what;
      EXPECT_EQ(storage_->settings().getSetting<QString>("screen_layout"), expected) << c.what;
    }
  }
}

TEST_F(SettingControllersTest, StoredValuesAreReadBackByTheirRules) {
  runTask(storage_->settings().setSetting(QStringLiteral("audio_boost_percent"), BoxValue(175)));
  runTask(storage_->settings().setSetting(QStringLiteral("auto_hide_controls"), BoxValue(10)));
  runTask(prefs_->setString(QStringLiteral("stream_format"), QStringLiteral("hls")));
  makeScope();
  EXPECT_EQ(scope_->audioBoostProvider().state(), 100);
  EXPECT_EQ(scope_->autoHideControlsProvider().state(), 4);
  EXPECT_EQ(scope_->streamFormatProvider().state(), StreamFormat::ts);
  EXPECT_EQ(scope_->localeProvider().state(), QStringLiteral("tr"));
  EXPECT_EQ(scope_->accentIndexProvider().state(), 0);
  EXPECT_TRUE(scope_->epgEnabledProvider().state());
  EXPECT_TRUE(scope_->hideDeadStreamsProvider().state());
  EXPECT_FALSE(scope_->lockAdultProvider().state());

  runTask(scope_->streamFormatProvider().setFormat(StreamFormat::m3u8));
  runTask(scope_->accentIndexProvider().setIndex(7));
  runTask(scope_->epgEnabledProvider().setEnabled(false));
  runTask(scope_->lockAdultProvider().setEnabled(true));
  runTask(scope_->compactChannelsProvider().setEnabled(true));
  restart();
  makeScope();
  EXPECT_EQ(scope_->streamFormatProvider().state(), StreamFormat::m3u8);
  EXPECT_EQ(scope_->accentIndexProvider().state(), 7);
  EXPECT_FALSE(scope_->epgEnabledProvider().state());
  EXPECT_TRUE(scope_->lockAdultProvider().state());
  EXPECT_TRUE(scope_->compactChannelsProvider().state());
  EXPECT_FALSE(scope_->hideAdultProvider().state());  // each flag keeps its own key
}

TEST_F(SettingControllersTest, LockedListsKeepACopy) {
  makeScope();
  QStringList ids = {QStringLiteral("live_1"), QStringLiteral("live_2")};
  runTask(scope_->lockedChannelsProvider().setIds(ids));
  runTask(scope_->lockedCategoriesProvider().setIds({QStringLiteral("c9")}));
  ids.append(QStringLiteral("live_3"));
  EXPECT_EQ(scope_->lockedChannelsProvider().state().size(), 2);
  EXPECT_EQ(storage_->settings().setting(settings::lockedChannels).size(), 2);
  EXPECT_EQ(storage_->settings().setting(settings::lockedCategories),
            QStringList{QStringLiteral("c9")});
}

TEST_F(SettingControllersTest, AFailedWriteLeavesTheStateAndReachesTheCaller) {
  makeScope();
  AudioBoostController& boost = scope_->audioBoostProvider();
  QSignalSpy changed(&boost, &AudioBoostController::valueChanged);
  runTask(BoxStore::instance().closeAll());
  EXPECT_ANY_THROW(runTask(boost.setBoost(150)));
  EXPECT_EQ(boost.state(), 100);
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(SettingControllersTest, TranslationsFollowTheLocale) {
  I18nMaps maps;
  maps.insert(QStringLiteral("en"), {{QStringLiteral("live"), QStringLiteral("Live TV")},
                                     {QStringLiteral("only_en"), QStringLiteral("English")}});
  maps.insert(QStringLiteral("tr"), {{QStringLiteral("live"), QStringLiteral("Canlı TV")}});
  maps.insert(QStringLiteral("de"), {{QStringLiteral("live"), QStringLiteral("Live-TV")},
                                     {QStringLiteral("only_en"), QStringLiteral("English")}});
  makeScope(maps);
  EXPECT_EQ(scope_->l10nProvider().state().t(QStringLiteral("live")), QStringLiteral("Canlı TV"));
  EXPECT_EQ(scope_->l10nProvider().state()(QStringLiteral("only_en")), QStringLiteral("only_en"));

  QSignalSpy rebuilt(&scope_->l10nProvider(), &L10nProvider::l10nChanged);
  runTask(scope_->localeProvider().setLocale(QStringLiteral("fr")));
  EXPECT_EQ(rebuilt.count(), 1);
  EXPECT_EQ(scope_->l10nProvider().state().t(QStringLiteral("live")), QStringLiteral("Live TV"));
  runTask(scope_->localeProvider().setLocale(QStringLiteral("de")));
  EXPECT_EQ(scope_->l10nProvider().state().t(QStringLiteral("only_en")), QStringLiteral("English"));
  EXPECT_EQ(prefs_->getString(QStringLiteral("locale")), QStringLiteral("de"));
}

TEST_F(SettingControllersTest, PackagedTablesTranslateEveryEnglishKey) {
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
    EXPECT_LT(sameAsEnglish, english.size() / 5) << code << " reads mostly as English";
  }
}

}  // namespace
