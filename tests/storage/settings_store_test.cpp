/*
 * Exercises the settings side of AppStorage: typed settings with defaults and read rules,
 * preference-backed values written through to the preferences file, size-bounded lists, tolerant
 * reading of older or foreign JSON forms, and catalog browse values that drop empty entries. Each
 * test obtains storage from start() and checks persistence by reading again after restart().
 * Values are written with runTask, which drives each returned task before the next check.
 */
#include "storage/settings_store.h"

#include "app_storage_fixture.h"
#include "storage/app_storage.h"
#include "storage/library_store.h"

using namespace orvane;
using orvane::testing::AppStorageTest;
using testkit::runTask;

namespace {

// Builds prefix plus index for each index below count; numbered(3) gives k0, k1, k2, and a count
// of zero gives an empty list.
QStringList numbered(int count, const char* prefix = "k") {
  QStringList out;
  for (int i = 0; i < count; ++i) out.append(QString::fromLatin1(prefix) + QString::number(i));
  return out;
}

}  // namespace

// ---- preference-backed settings

TEST_F(AppStorageTest, PreferenceBackedValues) {
  AppStorage& storage = start();
  // With nothing stored, the stream format reads as its default, ts.
  EXPECT_EQ(storage.settings().setting(settings::streamFormat), StreamFormat::ts);
  // The enum is persisted as its text form under the stream_format preference key, as the next
  // check shows.
  runTask(storage.settings().writeSetting(settings::streamFormat, StreamFormat::m3u8));
  EXPECT_EQ(prefs_->getString(QStringLiteral("stream_format")), QStringLiteral("m3u8"));
  EXPECT_EQ(storage.settings().setting(settings::streamFormat), StreamFormat::m3u8);
  // A value written straight into the preferences that names no known format reads back as the
  // default ts rather than failing.
  runTask(prefs_->setString(QStringLiteral("stream_format"), QStringLiteral("hls")));
  EXPECT_EQ(storage.settings().setting(settings::streamFormat), StreamFormat::ts);

  EXPECT_TRUE(storage.settings().setting(settings::lockedChannels).isEmpty());
  runTask(storage.settings().writeSetting(
      settings::lockedChannels, QStringList{QStringLiteral("live_1"), QStringLiteral("live_2")}));
  runTask(storage.settings().writeSetting(settings::lockedCategories,
                                          QStringList{QStringLiteral("9")}));
  runTask(storage.settings().writeSetting(settings::epgEnabled, false));
  runTask(storage.settings().writeSetting(settings::accentIndex, 3));
  runTask(storage.settings().writeSetting(settings::locale, QStringLiteral("de")));
  // Loading the file into a separate PreferenceStore shows the writes reached disk, not only an
  // in-memory copy.
  auto reloaded = PreferenceStore::load(prefsFile());
  EXPECT_EQ(reloaded->getStringList(QStringLiteral("locked_channels")),
            QStringList({QStringLiteral("live_1"), QStringLiteral("live_2")}));
  EXPECT_EQ(reloaded->getStringList(QStringLiteral("locked_categories")),
            QStringList({QStringLiteral("9")}));
  EXPECT_EQ(reloaded->getBool(QStringLiteral("epg_enabled")), false);
  EXPECT_EQ(reloaded->getInt(QStringLiteral("accent_index")), 3);
  EXPECT_EQ(reloaded->getString(QStringLiteral("locale")), QStringLiteral("de"));
}

// ---- the settings box

TEST_F(AppStorageTest, TypedSettingsReadByTheirRules) {
  AppStorage& storage = start();
  // Defaults with nothing stored; these are the values a later check falls back to when a stored
  // value is rejected.
  EXPECT_FALSE(storage.settings().setting(settings::lockAdult));
  EXPECT_FALSE(storage.settings().setting(settings::hideAdult));
  EXPECT_TRUE(storage.settings().setting(settings::hideDeadStreams));
  EXPECT_FALSE(storage.settings().setting(settings::compactChannels));
  EXPECT_TRUE(storage.settings().setting(settings::resumePlayback));
  EXPECT_TRUE(storage.settings().setting(settings::autoplayNext));
  EXPECT_TRUE(storage.settings().setting(settings::hwDecode));
  EXPECT_EQ(storage.settings().setting(settings::autoHideControlsSec), 4);
  EXPECT_EQ(storage.settings().setting(settings::audioBoostPercent), 100);
  EXPECT_EQ(storage.settings().setting(settings::bufferProfile), QStringLiteral("normal"));
  EXPECT_EQ(storage.settings().setting(settings::screenLayout), QStringLiteral("auto"));
  // An unset generic key reads as nullopt rather than a zero value.
  EXPECT_EQ(storage.settings().getSetting<qint64>(QStringLiteral("sleep_timer_minutes")),
            std::nullopt);

  runTask(storage.settings().writeSetting(settings::lockAdult, true));
  runTask(storage.settings().writeSetting(settings::hideDeadStreams, false));
  runTask(storage.settings().writeSetting(settings::hwDecode, false));
  runTask(storage.settings().setSetting(QStringLiteral("sleep_timer_minutes"), 30));
  // Pairs a writer and a reader with the value written and the value expected back, so rejected
  // and accepted writes share one loop.
  struct IntCase {
    std::function<QCoro::Task<void>(int)> set;
    std::function<int()> get;
    int stored;
    int read;
  };
  const auto hide = [&](int v) {
    return storage.settings().writeSetting(settings::autoHideControlsSec, v);
  };
  const auto hideRead = [&] { return storage.settings().setting(settings::autoHideControlsSec); };
  const auto boost = [&](int v) {
    return storage.settings().writeSetting(settings::audioBoostPercent, v);
  };
  const auto boostRead = [&] { return storage.settings().setting(settings::audioBoostPercent); };
  // Auto-hide 6 reads as the default 4 while 8 and 3 read back unchanged, so acceptance is not a
  // simple range; audio boost 110 reads as 100 but 150 is kept, and after the loop boost holds
  // 150.
  for (const IntCase& c :
       {IntCase{hide, hideRead, 6, 4}, IntCase{hide, hideRead, 8, 8}, IntCase{hide, hideRead, 3, 3},
        IntCase{boost, boostRead, 110, 100}, IntCase{boost, boostRead, 150, 150}}) {
    runTask(c.set(c.stored));
    EXPECT_EQ(c.get(), c.read) << c.stored;
  }
  // An unknown buffer profile reads as the default normal instead of the stored text.
  runTask(storage.settings().writeSetting(settings::bufferProfile, QStringLiteral("huge")));
  EXPECT_EQ(storage.settings().setting(settings::bufferProfile), QStringLiteral("normal"));
  runTask(storage.settings().writeSetting(settings::bufferProfile, QStringLiteral("high")));
  runTask(storage.settings().writeSetting(settings::screenLayout, QStringLiteral("portrait")));
  // Stores text under a boolean key; after the restart it reads as the default false.
  runTask(storage.settings().setSetting(QStringLiteral("hide_adult"),
                                        QStringLiteral("yes")));  // wrong type

  AppStorage& again = restart();
  EXPECT_TRUE(again.settings().setting(settings::lockAdult));
  EXPECT_FALSE(again.settings().setting(settings::hideDeadStreams));
  EXPECT_FALSE(again.settings().setting(settings::hwDecode));
  EXPECT_FALSE(again.settings().setting(settings::hideAdult));
  // The generic getter returns a stored value only when its type matches: the integer 30 reads as
  // qint64 but as nullopt when asked for QString.
  EXPECT_EQ(again.settings().getSetting<qint64>(QStringLiteral("sleep_timer_minutes")), 30);
  EXPECT_EQ(again.settings().getSetting<QString>(QStringLiteral("sleep_timer_minutes")),
            std::nullopt);
  EXPECT_EQ(again.settings().setting(settings::audioBoostPercent), 150);
  EXPECT_EQ(again.settings().setting(settings::bufferProfile), QStringLiteral("high"));
  EXPECT_EQ(again.settings().setting(settings::screenLayout), QStringLiteral("portrait"));
}

TEST_F(AppStorageTest, BoundedListsKeepTheirEnds) {
  AppStorage& storage = start();
  // 25001 distinct keys plus a repeated live_0; after de-duplication the bound keeps live_0
  // through live_24999, so the trailing live_25000 is the one dropped.
  QStringList dead = numbered(25001, "live_");
  dead.insert(1, QStringLiteral("live_0"));  // a set: counted once
  runTask(storage.library().setDeadStreamKeys(dead));
  // 251 read ids; after restart only the last 250 remain, with k0 dropped from the front.
  runTask(storage.settings().setInboxReadIds(numbered(251)));
  InboxDismissed dismissed;
  // Names run from n200 down to n0, paired with 0 through 200, so the kept order follows insertion
  // rather than name; the first pair, n200 with 0, is the one dropped.
  for (int i = 0; i < 201; ++i)
    dismissed.emplace_back(QStringLiteral("n") + QString::number(200 - i), i);
  runTask(storage.settings().setInboxDismissed(dismissed));

  AppStorage& again = restart();
  const QStringList keptDead = again.library().deadStreamKeys();
  EXPECT_EQ(keptDead, numbered(25000, "live_"));
  const QStringList read = again.settings().getInboxReadIds();
  EXPECT_EQ(read, numbered(251).mid(1));
  const InboxDismissed keptDismissed = again.settings().getInboxDismissed();
  EXPECT_EQ(keptDismissed, InboxDismissed(dismissed.begin() + 1, dismissed.end()));
}

TEST_F(AppStorageTest, OlderAndForeignFormsOfListValues) {
  AppStorage& storage = start();
  const auto set = [&](const char* key, BoxValue value) {
    runTask(storage.settings().setSetting(QString::fromLatin1(key), std::move(value)));
  };
  set("dead_stream_keys_v1", boost::json::string(R"(["a","",3])"));
  // A string holding a JSON array is parsed: the empty element is skipped and the number 3 becomes
  // the text 3.
  EXPECT_EQ(storage.library().deadStreamKeys(),
            QStringList({QStringLiteral("a"), QStringLiteral("3")}));
  set("dead_stream_keys_v1", boost::json::array{"b", ""});
  // A real JSON array is read the same way, again skipping the empty element.
  EXPECT_EQ(storage.library().deadStreamKeys(), QStringList({QStringLiteral("b")}));
  // Malformed JSON text, a bare number and an empty string each read as an empty list rather than
  // an error.
  for (BoxValue odd :
       {BoxValue(boost::json::string("{bad")), BoxValue(5), BoxValue(boost::json::string(""))}) {
    set("dead_stream_keys_v1", odd);
    EXPECT_TRUE(storage.library().deadStreamKeys().isEmpty());
  }

  set("inbox_read_ids_v1", boost::json::array{"x", 2});
  // A numeric element is turned into its text, so 2 reads as 2 alongside x.
  EXPECT_EQ(storage.settings().getInboxReadIds(),
            QStringList({QStringLiteral("x"), QStringLiteral("2")}));
  set("inbox_read_ids_v1", boost::json::string("nope"));
  EXPECT_TRUE(storage.settings().getInboxReadIds().isEmpty());

  set("inbox_dismissed_v1", boost::json::object{{"a", 1.9}, {"b", nullptr}, {"c", -2}});
  // Object values become integers: 1.9 reads as 1, null as 0 and -2 is kept.
  EXPECT_EQ(storage.settings().getInboxDismissed(),
            (InboxDismissed{
                {QStringLiteral("a"), 1}, {QStringLiteral("b"), 0}, {QStringLiteral("c"), -2}}));
  set("inbox_dismissed_v1", boost::json::string("[1]"));
  // A string holding an array, not an object, gives no dismissed entries.
  EXPECT_TRUE(storage.settings().getInboxDismissed().empty());
}

TEST_F(AppStorageTest, BrowseValuesKeepOnlyNonEmptyOnes) {
  AppStorage& storage = start();
  // No browse values are stored at first.
  EXPECT_TRUE(storage.settings().catalogBrowse().isEmpty());
  QMap<QString, std::optional<QString>> values;
  values.insert(QStringLiteral("liveCountry"), QStringLiteral("TR"));
  values.insert(QStringLiteral("vodGroup"), QStringLiteral("7"));
  // An empty string is treated like no value, so livePack is never stored.
  values.insert(QStringLiteral("livePack"), QString());
  runTask(storage.settings().setCatalogBrowseValues(values));
  // The single-argument setter writes the seriesGroup entry, which the next check reads after a
  // restart.
  runTask(storage.settings().setCatalogBrowseValue(QStringLiteral("12")));
  EXPECT_EQ(restart().settings().catalogBrowseValue(QStringLiteral("seriesGroup")),
            QStringLiteral("12"));
  // Three entries remain: liveCountry, vodGroup and seriesGroup, without livePack.
  EXPECT_EQ(storage_->settings().catalogBrowse().size(), 3);

  values.clear();
  // nullopt removes the key from the stored browse values.
  values.insert(QStringLiteral("liveCountry"), std::nullopt);
  runTask(storage_->settings().setCatalogBrowseValues(values));
  // An empty value clears the seriesGroup entry, leaving only vodGroup.
  runTask(storage_->settings().setCatalogBrowseValue(QString()));
  QMap<QString, QString> expected;
  expected.insert(QStringLiteral("vodGroup"), QStringLiteral("7"));
  EXPECT_EQ(storage_->settings().catalogBrowse(), expected);
  // A removed key reads as nullopt rather than an empty string.
  EXPECT_EQ(storage_->settings().catalogBrowseValue(QStringLiteral("liveCountry")), std::nullopt);

  // Raw JSON is filtered: null and empty entries are dropped and the number 5 becomes the text 5.
  runTask(
      storage_->settings().setSetting(QStringLiteral("catalog_browse_v1"),
                                      boost::json::string(R"({"a":null,"b":"","c":5,"d":"x"})")));
  expected.clear();
  expected.insert(QStringLiteral("c"), QStringLiteral("5"));
  expected.insert(QStringLiteral("d"), QStringLiteral("x"));
  EXPECT_EQ(storage_->settings().catalogBrowse(), expected);
  // A JSON array instead of an object yields no browse values.
  runTask(storage_->settings().setSetting(QStringLiteral("catalog_browse_v1"),
                                          boost::json::string("[]")));
  EXPECT_TRUE(storage_->settings().catalogBrowse().isEmpty());
}
