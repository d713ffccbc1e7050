/*
 * Checks LiveBrowseIndex, which turns live channels and their categories into rows labelled with a
 * country and a content group. It drops repeated ids and stream ids, merges quality variants by
 * canonical name within one country, and places adult rows last. Queries filter rows by country,
 * group, search text and an adult switch. A skeleton index lists channels unclassified under
 * Ulusal. Builds of 180 or more channels run in a worker, and finished indexes are remembered
 * under a key made from the catalogue and the build settings.
 */
#include "catalog/category_labels.h"
#include "test_texts.h"
#include "catalog/live_browse_index.h"

#include "run_task.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Makes a live channel with just the fields these tests read; the stream id is optional so that
// id-only duplicates can be built.
MediaItem liveChannel(QString id, QString name, QString categoryId,
                  std::optional<QString> streamId = std::nullopt) {
  MediaItem m;
  m.id = std::move(id);
  m.name = std::move(name);
  m.type = ContentType::live;
  m.categoryId = std::move(categoryId);
  m.streamId = std::move(streamId);
  return m;
}

Category liveCategory(QString id, QString name) { return Category{std::move(id), std::move(name), {}}; }


// Collects each row's channel id in row order, which is the order the assertions compare.
QStringList rowIds(const LiveBrowseIndex& index) {
  QStringList out;
  for (const LiveIndexRow& row : index.rows()) out << index.channelOf(row).id;
  return out;
}

// Each category name carries a country marker and a group, and these decide a channel's facets; xx
// is the adult category.
const QList<Category> kLiveCategories = {liveCategory("tr", "TR | Ulusal"), liveCategory("sp", "TR | Spor"),
                                     liveCategory("de", "DE | Kanallar"), liveCategory("xx", "XXX | Gece"),
                                     liveCategory("uk", "UK | News")};

}  // namespace

// The first a claims both id a and stream id 7. The second a repeats the id, and b's stream id
// matches 7 after trimming, so both are dropped; c keeps its own stream id.
TEST(LiveBrowseIndex, FirstChannelOfAnIdOrStreamIdWins) {
  const LiveBrowseIndex index({liveChannel("a", "Kanal Mavi", "tr", "7"),
                               liveChannel("a", "Kanal Yeşil", "tr"),
                               liveChannel("b", "Kanal Kırmızı", "tr", " 7 "),
                               liveChannel("c", "Kanal Sarı", "tr", "8")},
                              kLiveCategories);
  EXPECT_EQ(rowIds(index), (QStringList{"a", "c"}));
}

TEST(LiveBrowseIndex, VariantsMergeByCanonicalName) {
  const LiveBrowseIndex index({liveChannel("sd", "Show TV SD", "tr"), liveChannel("hd", "Show TV HD", "tr"),
                               liveChannel("plain1", "Kanal Mavi", "tr"),
                               liveChannel("plain2", "KANAL MAVI", "tr"),
                               liveChannel("t1", "TV", "tr"), liveChannel("t2", "T.V.", "tr"),
                               liveChannel("de", "Kanal Mavi HD", "de")},
                              kLiveCategories);
  // HD beats SD; equal scores keep the earlier; canonical names under 3 characters never merge;
  // the same name in another country is another channel
  const QStringList kept = rowIds(index);
  EXPECT_TRUE(kept.contains("hd"));
  EXPECT_FALSE(kept.contains("sd"));
  EXPECT_TRUE(kept.contains("plain1"));
  EXPECT_FALSE(kept.contains("plain2"));
  EXPECT_TRUE(kept.contains("t1"));
  EXPECT_TRUE(kept.contains("t2"));
  // Five rows remain: hd, plain1, t1, t2 and the Almanya channel; sd and plain2 merged into hd and
  // plain1.
  EXPECT_EQ(kept.size(), 5);
  // The DE marker in the category name gives the Almanya country, which keeps the channel apart
  // from plain1 despite the shared name.
  EXPECT_EQ(index.facetsOf("de")->country, QStringLiteral("Almanya"));
}

// TRT 1 in Ulusal leads, matching the group order asserted below. hd, b1 and sd share one family
// key, so they sit together ranked HD, untagged, then SD, and b2's family follows. The short alias
// B1 reaches the same key as the full SD name.
TEST(LiveBrowseIndex, SportsVariantsStayTogetherBestFirst) {
  const LiveBrowseIndex index({liveChannel("b2", "beIN Sports 2 HD", "sp"),
                               liveChannel("sd", "beIN Sports 1 SD", "sp"),
                               liveChannel("n", "TRT 1", "tr"),
                               liveChannel("b1", "B1", "sp"),
                               liveChannel("hd", "beIN Sports 1 HD", "sp")},
                              kLiveCategories);
  EXPECT_EQ(rowIds(index), (QStringList{"n", "hd", "b1", "sd", "b2"}));
  EXPECT_EQ(liveFamilyKey("B1"), QStringLiteral("beinsport1"));
  EXPECT_EQ(liveFamilyKey("beIN Sports 1 SD"), QStringLiteral("beinsport1"));
  EXPECT_EQ(index.groups(QStringLiteral("Türkiye"), false),
            (QStringList{"Ulusal", "beIN Spor"}));
}

TEST(LiveBrowseIndex, QualityScoreAndCanonicalName) {
  // The third case spells its score as a base plus and minus terms for its tags and the flag. A
  // 45-character name with no tag scores 149.
  EXPECT_EQ(liveQualityScore("Kanal 4K", false), 400);
  EXPECT_EQ(liveQualityScore("Kanal Full HD HEVC", false), 315);
  EXPECT_EQ(liveQualityScore("Kanal HD VIP mobile backup", true), 200 + 10 - 40 - 80 + 8);
  EXPECT_EQ(liveQualityScore(QString(45, u'x'), false), 149);
  MediaItem withCover = liveChannel("c", "Kanal", "tr");
  withCover.cover = QStringLiteral(" http://127.0.0.1/c.png ");
  EXPECT_EQ(liveQualityScore(withCover), 158);
  // Canonical names drop the country prefix, quality and backup tags, emoji and brackets, fold Ş
  // to s, lower-case the text and remove spaces.
  EXPECT_EQ(canonicalLiveName("TR: Show TV HD backup"), QStringLiteral("showtv"));
  EXPECT_EQ(canonicalLiveName("Şov 📺 TV [FHD] mobil"), QStringLiteral("sovtv"));
}

TEST(LiveBrowseIndex, QueriesCountriesAndGroups) {
  const LiveBrowseIndex index({liveChannel("de1", "DE: Kanal 1", "de"),
                               liveChannel("tr1", "Kanal Mavi", "tr"),
                               liveChannel("x1", "Gece 1", "xx"),
                               liveChannel("uk1", "UK: World News", "uk"),
                               liveChannel("x2", "Brazzers Gece", "xx")},
                              kLiveCategories);
  // Countries follow row order with Yetişkin last, and hiding adult content removes it from the
  // list.
  EXPECT_EQ(index.countries(false),
            (QStringList{"Türkiye", "İngiltere", "Almanya", "Yetişkin"}));
  EXPECT_EQ(index.countries(true), (QStringList{"Türkiye", "İngiltere", "Almanya"}));
  EXPECT_EQ(ids(index.channels(false, QStringLiteral("Türkiye"))), QStringList{"tr1"});
  // A search for turkey reaches the Türkiye channel, whose name lacks that word, so the search
  // text holds more than the channel name; kanal returns tr1 before de1, following row order.
  EXPECT_EQ(ids(index.channels(false, std::nullopt, std::nullopt, u"turkey")), QStringList{"tr1"});
  EXPECT_EQ(ids(index.channels(false, std::nullopt, std::nullopt, u"kanal")),
            (QStringList{"tr1", "de1"}));
  EXPECT_EQ(ids(index.channels(false, QStringLiteral("İngiltere"), QStringLiteral("Ulusal"))),
            QStringList{"uk1"});
  EXPECT_TRUE(index.channels(false, QStringLiteral("Fransa")).isEmpty());
  EXPECT_TRUE(index.groups(QStringLiteral("Fransa"), false).isEmpty());
  // adult rows last, and gone from every query when hidden
  EXPECT_EQ(ids(index.channels(false)), (QStringList{"tr1", "uk1", "de1", "x1", "x2"}));
  EXPECT_EQ(ids(index.channels(true)).size(), 3);
  EXPECT_TRUE(index.channels(true, QStringLiteral("Yetişkin")).isEmpty());
  // The adult groups are the Gece pack from the category name and a second label taken from a
  // channel name.
  EXPECT_EQ(index.groups(QStringLiteral("Yetişkin"), false), (QStringList{"Gece", "Brazzers"}));
  EXPECT_TRUE(index.groups(QStringLiteral("Yetişkin"), true).isEmpty());
  // With adult rows hidden, the UK channel's News category gives Ulusal, and the DE category,
  // which has no known group, gives Diğer.
  EXPECT_EQ(index.groups(std::nullopt, true), (QStringList{"Ulusal", "Diğer"}));
  EXPECT_EQ(index.facetsOf("x2"), (LiveChannelFacets{"Yetişkin", "Brazzers"}));
  EXPECT_FALSE(index.facetsOf("nope"));
}

TEST(LiveBrowseIndex, AdultPacksFollowTheCountryOrder) {
  // Each XXX category gives one pack: DE yields the country Almanya, a bare XXX yields Genel, 4K
  // and Gece come from the rest of the name, and the last label comes from a channel name.
  const LiveBrowseIndex index({liveChannel("a", "Gece 1", "xg"), liveChannel("b", "Brazzers Gece", "xx"),
                               liveChannel("c", "Gece 3", "xd"), liveChannel("d", "Gece 4", "xf"),
                               liveChannel("e", "Gece 5", "xx")},
                              {liveCategory("xg", "XXX"), liveCategory("xx", "XXX | Gece"),
                               liveCategory("xd", "DE | XXX"), liveCategory("xf", "XXX 4K")});
  // countries first, then "Genel", then the other packs in row order, adult labels last
  EXPECT_EQ(index.groups(QStringLiteral("Yetişkin"), false),
            (QStringList{"Almanya", "Genel", "4K", "Gece", "Brazzers"}));
}

// The skeleton keeps every item, duplicates included, with no countries or facets. It puts them
// all under Ulusal and does not hide the adult channel.
TEST(LiveBrowseIndex, SkeletonListsEveryChannelUnderUlusal) {
  const QList<MediaItem> items = {liveChannel("a", "Kanal 1", "tr"), liveChannel("a", "Kanal 1", "tr"),
                                  liveChannel("x", "XXX Gece", "xx")};
  const LiveBrowseIndex skeleton = LiveBrowseIndex::skeleton(items);
  EXPECT_TRUE(skeleton.isSkeleton());
  EXPECT_EQ(ids(skeleton.channels(true)), (QStringList{"a", "a", "x"}));
  EXPECT_EQ(ids(skeleton.channels(false, std::nullopt, QStringLiteral("Ulusal"))).size(), 3);
  EXPECT_TRUE(skeleton.countries(false).isEmpty());
  EXPECT_FALSE(skeleton.facetsOf("a"));
}

// From 180 channels the worker classifies; both ways give the same rows from the same fields,
// also for a channel whose category is unknown and one whose artwork is a cover.
TEST(LiveBrowseIndex, WorkerAndInlineBuildsAgree) {
  QList<MediaItem> items;
  for (int i = 0; i < 180; ++i) {
    const QStringList cats = {"tr", "sp", "de", "xx", "uk", "unknown"};
    MediaItem m = liveChannel(QStringLiteral("c%1").arg(i),
                          QStringLiteral("Kanal %1 %2").arg(i % 40).arg(i % 3 ? "HD" : "SD"),
                          cats[i % cats.size()]);
    if (i % 5 == 0) m.cover = QStringLiteral("http://127.0.0.1/%1.png").arg(i);
    if (i % 7 == 0) m.genre = QStringLiteral("Erotik");
    items << m;
  }
  // 179 channels stay one short of the worker threshold.
  const QList<MediaItem> below = items.mid(0, 179);

  // Clearing the memos first lets the memo size show where classification ran: work on the calling
  // thread leaves entries here, while the worker's work leaves none.
  clearCategoryLabelMemos();
  const LiveBrowseIndex small = testkit::runTask(LiveBrowseIndex::buildAsync(below, kLiveCategories));
  EXPECT_GT(countryMemoSize(), 0) << "179 channels build on the calling thread";
  EXPECT_EQ(rowIds(small), rowIds(LiveBrowseIndex(below, kLiveCategories)));

  clearCategoryLabelMemos();
  const LiveBrowseIndex large = testkit::runTask(LiveBrowseIndex::buildAsync(items, kLiveCategories));
  EXPECT_EQ(countryMemoSize(), 0) << "180 channels build in the worker";
  EXPECT_FALSE(large.isSkeleton());
  const LiveBrowseIndex inlineBuilt(items, kLiveCategories);
  ASSERT_EQ(large.rows().size(), inlineBuilt.rows().size());
  // Rows are compared place by place, so the worker must produce the same channel, country,
  // content group and search text at each position as the inline build.
  for (std::size_t i = 0; i < large.rows().size(); ++i) {
    const LiveIndexRow& a = large.rows()[i];
    const LiveIndexRow& b = inlineBuilt.rows()[i];
    EXPECT_EQ(large.channelOf(a).id, inlineBuilt.channelOf(b).id) << i;
    EXPECT_EQ(a.country, b.country) << i;
    EXPECT_EQ(a.content, b.content) << i;
    EXPECT_EQ(a.searchText, b.searchText) << i;
  }
  EXPECT_EQ(large.countries(false), inlineBuilt.countries(false));
}

// The key takes in the playlist id, the fetch time, the kind and further build settings; changing
// any of the checked parts misses the cache.
TEST(LiveBrowseIndex, RememberedUnderItsWholeKey) {
  CatalogSnapshot catalog;
  catalog.playlistId = QStringLiteral("p1");
  catalog.fetchedAt = DateTime::utc(2024, 5, 1);
  const QList<MediaItem> items = {liveChannel("a", "Kanal 1", "tr")};
  const LiveBrowseIndex index(items, kLiveCategories);
  const BrowseIndexKey key = BrowseIndexKey::of(catalog, ContentType::live, 1, 5, true, 0);
  LiveBrowseIndex::remember(key, index);
  ASSERT_TRUE(LiveBrowseIndex::cached(key));
  EXPECT_EQ(rowIds(*LiveBrowseIndex::cached(key)), QStringList{"a"});

  CatalogSnapshot other = catalog;
  other.playlistId = QStringLiteral("p2");
  EXPECT_FALSE(LiveBrowseIndex::cached(BrowseIndexKey::of(other, ContentType::live, 1, 5, true, 0)));
  other = catalog;
  other.fetchedAt = DateTime::utc(2024, 5, 2);
  EXPECT_FALSE(LiveBrowseIndex::cached(BrowseIndexKey::of(other, ContentType::live, 1, 5, true, 0)));
  EXPECT_FALSE(LiveBrowseIndex::cached(BrowseIndexKey::of(catalog, ContentType::live, 1, 5, true, 1)));

  // The skeleton is offered under the changed-date key, and the original entry must still be found
  // afterwards.
  LiveBrowseIndex::remember(BrowseIndexKey::of(other, ContentType::live, 1, 5, true, 0),
                            LiveBrowseIndex::skeleton(items));
  EXPECT_TRUE(LiveBrowseIndex::cached(key)) << "a skeleton is never remembered";
}
