#include "catalog/live_pack_selection.h"
#include "test_texts.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

MediaItem packChannel(QString id, QString name, QString categoryId,
                  std::optional<QString> streamId = std::nullopt) {
  MediaItem m;
  m.id = std::move(id);
  m.name = std::move(name);
  m.type = ContentType::live;
  m.categoryId = std::move(categoryId);
  m.streamId = std::move(streamId);
  return m;
}

WatchProgress watched(QString id, ContentType type = ContentType::live,
                      std::optional<QString> streamId = std::nullopt) {
  WatchProgress p;
  p.id = std::move(id);
  p.type = type;
  p.streamId = std::move(streamId);
  return p;
}


std::optional<QString> opt(const char* text) {
  return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

LiveBrowseIndex sampleIndex() {
  return LiveBrowseIndex(
      {packChannel("tr1", "Kanal Mavi", "tr", "41"), packChannel("de1", "DE: Kanal 1", "de", "42"),
       packChannel("tr2", "TRT 1", "tr", "43"), packChannel("x1", "Gece 1", "xx", "44")},
      {Category{"tr", "TR | Ulusal", {}}, Category{"de", "DE | Kanallar", {}},
       Category{"xx", "XXX | Gece", {}}});
}

}  // namespace

TEST(LivePacks, UserCountriesInFront) {
  EXPECT_EQ(withLiveUserCountries({"Türkiye", "Favoriler", "ABD"}, true, true),
            (QStringList{"Favoriler", "Son izlenen", "Türkiye", "ABD"}));
  EXPECT_EQ(withLiveUserCountries({"Türkiye"}, false, true), (QStringList{"Son izlenen", "Türkiye"}));
  EXPECT_TRUE(isLiveUserPack(u"Son izlenen"));
  EXPECT_FALSE(isLiveUserPack(u"Türkiye"));
}

TEST(LivePacks, PickCountry) {
  struct Case {
    QStringList countries;
    const char* remembered;
    const char* expected;
  };
  const Case cases[] = {
      {{"Favoriler", "Son izlenen", "ABD"}, nullptr, "ABD"},
      {{"Yetişkin"}, nullptr, "Yetişkin"},
      {{"Favoriler", "Yetişkin"}, nullptr, "Favoriler"},
      {{"ABD", "Türkiye"}, nullptr, "Türkiye"},
      {{"ABD", "Türkiye"}, "ABD", "ABD"},
      {{"ABD", "Türkiye"}, "Fransa", "Türkiye"},
      {{}, "ABD", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pickLiveCountry(c.countries, opt(c.remembered)), opt(c.expected))
        << c.countries.join(',').toStdString();
  }
}

TEST(LivePacks, PickPack) {
  struct Case {
    QStringList packs;
    const char* remembered;
    const char* expected;
  };
  const Case cases[] = {
      {{"Diğer", "Spor", "Ulusal"}, nullptr, "Ulusal"},
      {{"Diğer", "Spor", "Ulusal"}, "Sinema", "Ulusal"},
      {{"Diğer", "Spor", "Ulusal"}, "Diğer", "Diğer"},
      {{"Genel", "Brazzers", "Almanya", "Türkiye"}, nullptr, "Türkiye"},
      {{"Genel", "4K", "Brazzers"}, nullptr, "4K"},
      {{"Brazzers", "Genel"}, nullptr, "Genel"},
      {{"Brazzers"}, nullptr, "Brazzers"},
      {{}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pickLivePack(c.packs, opt(c.remembered)), opt(c.expected))
        << c.packs.join(',').toStdString();
  }
}

TEST(LivePacks, ChannelsOfUserPacks) {
  const LiveBrowseIndex index = sampleIndex();
  const QSet<QString> favorites = {"x1", "de1", "tr2"};
  const QList<WatchProgress> history = {
      watched("tr2"),                               // newest
      watched("ep_42"),                             // resolved stream id 42: de1
      watched("vod_41", ContentType::vod, "41"),    // movies never match
      watched("tr2"),                               // listed once, at its newest place
      watched("other", ContentType::live, " 44 "),  // x1 by stream id
  };
  const auto pick = [&](const char* pack, const char* country, bool hideAdult,
                        QStringView query = {}) {
    return ids(channelsForLivePack(opt(pack), opt(country), favorites, hideAdult, history, index,
                                   query));
  };
  EXPECT_EQ(pick(nullptr, "Favoriler", false), (QStringList{"tr2", "de1", "x1"}));
  EXPECT_EQ(pick("Ulusal", "Favoriler", true), (QStringList{"tr2", "de1"}));
  EXPECT_EQ(pick(nullptr, "Son izlenen", false), (QStringList{"tr2", "de1", "x1"}));
  EXPECT_EQ(pick(nullptr, "Son izlenen", true), (QStringList{"tr2", "de1"}));
  EXPECT_EQ(pick("Son izlenen", "Türkiye", false), (QStringList{"tr2", "de1", "x1"}));
  // a query searches every country, whatever the choice
  EXPECT_EQ(pick(nullptr, "Favoriler", false, u" kanal "), (QStringList{"tr1", "de1"}));
  EXPECT_EQ(pick("Ulusal", "Türkiye", false), (QStringList{"tr1", "tr2"}));
  EXPECT_TRUE(pick(nullptr, "Yetişkin", true).isEmpty());
}

TEST(LivePacks, LastWatched) {
  const QList<MediaItem> channels = sampleIndex().channels(false);
  EXPECT_EQ(lastWatchedIn({watched("vod_1", ContentType::vod, "42"), watched("ep_43")}, channels)->id,
            QStringLiteral("tr2"));
  EXPECT_FALSE(lastWatchedIn({watched("nope")}, channels));
  EXPECT_FALSE(lastWatchedIn({}, channels));
  EXPECT_FALSE(lastWatchedIn({watched("tr1")}, {}));
  EXPECT_EQ(formatLiveInPack("Türkiye", "Spor", "{place} — {place}"),
            QStringLiteral("Türkiye · Spor — Türkiye · Spor"));
}
