/*
 * Tests the adult-content classifiers and the orderings built on them. isAdultLabel combines three
 * checks on folded text: a word-list substring test, age marks such as 18+ and FSK 18, and sex
 * words matched only as whole words. isAdultCategory also consults the label check. Both keep
 * per-thread memos of their answers, and a memo holding 10,001 entries is cleared when a new key
 * arrives. The ordering helpers stably move adult entries to the end, and adultLastCatalog applies
 * that to a whole CatalogSnapshot, where each content type is judged against its own category list
 * and the item's own name and genre.
 */
#include "catalog/adult_content.h"
#include "test_texts.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvane;

namespace {

// One classifier input together with the answer the tables expect for it.
struct FlagCase {
  const char16_t* text;
  bool adult;
};


}  // namespace

TEST(AdultContent, LabelTable) {
  // Folding makes "YETİŞKİN", "YETISKIN" and "Yetıskın" all match. "Kanal 121+" stays plain
  // because the age mark must begin a word. "Seksen" stays plain because sex words count only as
  // whole words.
  const FlagCase cases[] = {
      // word list: substring test on folded text
      {u"Adult Swim", true},
      {u"Erotik Filmler", true},
      {u"ADULTÈRE", true},
      {u"Âdult", true},
      {u"XXX Box", true},
      {u"PORNHUB", true},
      {u"For Adults", true},
      {u"YETİŞKİN", true},
      {u"YETISKIN", true},
      {u"Yetıskın", true},
      {u"Yetişkin", true},
      // age marks
      {u"+18", true},
      {u"18 +", true},
      {u"18plus", true},
      {u"Plus 18", true},
      {u"FSK 18", true},
      {u"fsk18", true},
      {u"Kanal 21+", true},
      {u"Kanal 21 +", true},
      {u"18\u00A0+", true},
      {u"Kanalü21+", true},  // \b is ASCII-only: ü is no word character
      {u"2018", false},
      {u"Movie (2018)", false},
      {u"Kanal 121+", false},
      {u"TR: Haber 21 HD", false},
      {u"Dark Night S02 E18", false},
      // sex words: whole words only, Turkish letters count as letters
      {u"Sexy Hits", true},
      {u"TR: SEX", true},
      {u"Seks Kanalı", true},
      {u"sex-tv", true},
      {u"Middlesex", false},
      {u"Essex", false},
      {u"Sussex News", false},
      {u"Sexton", false},
      {u"Unisex", false},
      {u"Seksen Yıl", false},
      {u"şseks", false},
      {u"çsex", false},
      // plain labels
      {u"", false},
      {u"TR: Spor 1 HD", false},
      {u"Belgesel", false},
  };
  for (const auto& c : cases) {
    // The label is printed so that a failing row can be identified.
    EXPECT_EQ(isAdultLabel(str(c.text)), c.adult) << str(c.text).toStdString();
    // a second call answers from the memo and must agree
    EXPECT_EQ(isAdultLabel(str(c.text)), c.adult) << str(c.text).toStdString();
  }
}

TEST(AdultContent, CategoryTable) {
  // A bare "XX", "X" or "18" token marks a category as adult, as does a token after a separator.
  // The same token followed by "Sport", "Haber" or an L, as in "XXL Kids", does not.
  const FlagCase cases[] = {
      {u"DE | XX", true},      {u"ES| X", true},        {u"XX Sports", true},
      {u"XX", true},           {u"18", true},           {u"UK: XX", true},
      {u"USA XX", true},       {u"Turkiye | 18", true}, {u"A18", true},
      {u"TR | FSK18", true},   {u"[DE] (XX)", true},    {u"XXX | ADULT +18", true},
      {u"Yetişkin 18+", true}, {u"XX Sport", false},    {u"XX Haber", false},
      {u"TR | Ulusal", false}, {u"DE | News", false},   {u"EX-YU | Kids", false},
      {u"TR| Sport", false},   {u"XXL Kids", false},    {u"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isAdultCategory(str(c.text)), c.adult) << str(c.text).toStdString();
    // The second call exercises the memo path for categories and must agree with the first.
    EXPECT_EQ(isAdultCategory(str(c.text)), c.adult) << str(c.text).toStdString();
  }
}

TEST(AdultContent, GroupNames) {
  EXPECT_TRUE(isAdultGroupName(QStringLiteral("Yetişkin")));
  EXPECT_TRUE(isAdultGroupName(QStringLiteral("Erotica")));
  EXPECT_FALSE(isAdultGroupName(QStringLiteral("Diğer")));
}

TEST(AdultContent, MemoBoundAndEmptyText) {
  clearAdultMemos();
  // Empty text returns false without storing anything, so both memos stay at zero.
  EXPECT_FALSE(isAdultLabel(QString()));
  EXPECT_FALSE(isAdultCategory(QString()));
  EXPECT_EQ(adultLabelMemoSize(), 0);
  EXPECT_EQ(adultCategoryMemoSize(), 0);

  // 10,001 distinct labels fill the label memo to exactly 10,001 entries.
  for (int i = 0; i < 10'001; ++i) isAdultLabel(QStringLiteral("label %1").arg(i));
  EXPECT_EQ(adultLabelMemoSize(), 10'001);
  isAdultLabel(QStringLiteral("label 0"));  // a hit stores nothing
  EXPECT_EQ(adultLabelMemoSize(), 10'001);
  // A new key arriving at 10,001 entries clears the memo first and then stores the new key, which
  // leaves one entry.
  isAdultLabel(QStringLiteral("one more"));
  EXPECT_EQ(adultLabelMemoSize(), 1);

  // A category name goes through the label memo too.
  clearAdultMemos();
  // A single category lookup stores one entry in the category memo and one in the label memo.
  isAdultCategory(QStringLiteral("DE | XX"));
  EXPECT_EQ(adultCategoryMemoSize(), 1);
  EXPECT_EQ(adultLabelMemoSize(), 1);
}

TEST(AdultContent, MemosArePerThread) {
  clearAdultMemos();
  isAdultLabel(QStringLiteral("main thread label"));
  qsizetype otherSize = -1;
  bool otherResult = false;
  // The worker thread starts with its own empty memo, so it ends with one entry while the main
  // thread's memo keeps only its own label.
  std::thread worker([&] {
    otherResult = isAdultLabel(QStringLiteral("Erotik"));
    otherSize = adultLabelMemoSize();
  });
  worker.join();
  EXPECT_TRUE(otherResult);
  EXPECT_EQ(otherSize, 1);
  EXPECT_EQ(adultLabelMemoSize(), 1);
}

TEST(AdultContent, ItemsLastIsStableAndCallsPredicateOnce) {
  const QList<int> items = {1, 8, 2, 9, 3, 7};
  int calls = 0;
  const auto big = [&calls](int v) {
    ++calls;
    return v > 5;
  };
  // The sort is stable: plain values keep the order 1, 2, 3 and adult values keep 8, 9, 7. The
  // predicate is called once per item, six times in all.
  EXPECT_EQ(adultItemsLast(items, big), (QList<int>{1, 2, 3, 8, 9, 7}));
  EXPECT_EQ(calls, items.size());

  const QList<int> plain = {1, 2, 3};
  const QList<int> same = adultItemsLast(plain, big);
  // When no item is adult, the input list itself is returned and its data stays shared, so nothing
  // is copied.
  EXPECT_TRUE(same.isSharedWith(plain));
  EXPECT_TRUE(adultItemsLast(QList<int>{}, big).isEmpty());
}

TEST(AdultContent, LabelOrderings) {
  const QStringList present = {QStringLiteral("Diğer"), QStringLiteral("Yetişkin"),
                               QStringLiteral("Komedi"), QStringLiteral("Netflix"),
                               QStringLiteral("Komedi")};
  const QStringList preferred = {QStringLiteral("Netflix"), QStringLiteral("Yetişkin"),
                                 QStringLiteral("Komedi"), QStringLiteral("Absent")};
  // Preferred labels that are present come first, in preferred order. "Absent" is skipped and the
  // duplicate "Komedi" appears once. The remaining labels such as "Diğer" follow, and "Yetişkin"
  // goes last even though it is preferred.
  EXPECT_EQ(orderLabelsAdultLast(present, preferred),
            (QStringList{QStringLiteral("Netflix"), QStringLiteral("Komedi"),
                         QStringLiteral("Diğer"), QStringLiteral("Yetişkin")}));
  // Without a preferred list, the adult labels "XXX" and "Yetişkin" move to the end in their
  // original order.
  EXPECT_EQ(adultLabelsLast({QStringLiteral("XXX"), QStringLiteral("Aile"),
                             QStringLiteral("Yetişkin"), QStringLiteral("Spor")}),
            (QStringList{QStringLiteral("Aile"), QStringLiteral("Spor"), QStringLiteral("XXX"),
                         QStringLiteral("Yetişkin")}));
}

namespace {

Category adultCategory(const char* id, const char16_t* name) {
  return Category{QString::fromLatin1(id), str(name), std::nullopt};
}

MediaItem adultItem(const char* id, const char16_t* name, std::optional<QString> categoryId,
               ContentType type = ContentType::live) {
  MediaItem m;
  m.id = QString::fromLatin1(id);
  m.name = str(name);
  m.type = type;
  m.categoryId = std::move(categoryId);
  return m;
}

QStringList idsOf(const QList<MediaItem>& items) {
  QStringList ids;
  for (const MediaItem& m : items) ids.append(m.id);
  return ids;
}

QStringList idsOf(const QList<Category>& categories) {
  QStringList ids;
  for (const Category& c : categories) ids.append(c.id);
  return ids;
}

// The fixture is built to hit edge cases. Live category "2" is listed twice; "c" is adult by name
// inside a plain category; "e" has no category. The movie "m3" points at live category id "2" but
// is adult only through its genre. fetchedAt is fixed, so equality checks cover it.
CatalogSnapshot mixedCatalog() {
  CatalogSnapshot s;
  s.liveCategories = {adultCategory("1", u"TR | Ulusal"), adultCategory("2", u"DE | XX"),
                      adultCategory("3", u"TR | Spor"), adultCategory("2", u"DE | XX")};
  s.liveStreams = {
      adultItem("a", u"TRT 1", QStringLiteral("1")), adultItem("b", u"Hot Box", QStringLiteral("2")),
      adultItem("c", u"XXX Stray", QStringLiteral("3")), adultItem("d", u"Spor 1", QStringLiteral("3")),
      adultItem("e", u"No category", std::nullopt)};
  s.vodCategories = {adultCategory("10", u"Filmler"), adultCategory("11", u"Yetişkin 18+")};
  s.vodStreams = {adultItem("m1", u"Movie", QStringLiteral("11"), ContentType::vod),
                  adultItem("m2", u"Other", QStringLiteral("10"), ContentType::vod),
                  adultItem("m3", u"Third", QStringLiteral("2"), ContentType::vod)};
  s.vodStreams[2].genre = QStringLiteral("Erotik");
  s.seriesCategories = {adultCategory("20", u"Diziler")};
  s.seriesList = {adultItem("s1", u"Dizi", QStringLiteral("20"), ContentType::series)};
  s.playlistId = QStringLiteral("p1");
  s.fetchedAt = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000, true);
  return s;
}

}  // namespace

TEST(AdultContent, CategoryIdSets) {
  const CatalogSnapshot s = mixedCatalog();
  // Category "2" appears once although it is listed twice.
  EXPECT_EQ(adultCategoryIds(s.liveCategories), QStringList{QStringLiteral("2")});
  EXPECT_EQ(adultCategoryIdsFor(s, ContentType::vod), QSet<QString>{QStringLiteral("11")});
  EXPECT_TRUE(adultCategoryIdsFor(s, ContentType::series).isEmpty());
  EXPECT_EQ(allAdultCategoryIds(s), (QSet<QString>{QStringLiteral("2"), QStringLiteral("11")}));
  // An absent snapshot yields an empty id set rather than failing.
  EXPECT_TRUE(allAdultCategoryIds(std::optional<CatalogSnapshot>()).isEmpty());
  EXPECT_TRUE(adultCategoryIdsFor(std::optional<CatalogSnapshot>(), ContentType::live).isEmpty());
}

TEST(AdultContent, ItemAndContentFlags) {
  const QSet<QString> adultIds = {QStringLiteral("2")};
  MediaItem byGenre = adultItem("g", u"Plain", QStringLiteral("1"));
  byGenre.genre = QStringLiteral("XXX");
  EXPECT_TRUE(isAdultItem(byGenre));
  EXPECT_TRUE(isAdultContent(adultItem("x", u"Plain", QStringLiteral("2")), adultIds));
  EXPECT_FALSE(isAdultContent(adultItem("x", u"Plain", QStringLiteral("1")), adultIds));
  // An item whose category id is empty is not matched even when the adult set contains an empty
  // id.
  EXPECT_FALSE(isAdultContent(adultItem("x", u"Plain", QString()), {QString()}));
  // An item with no category can still be adult by its name alone.
  EXPECT_TRUE(isAdultContent(adultItem("x", u"Porno", std::nullopt), adultIds));
}

TEST(AdultContent, LockRules) {
  EXPECT_FALSE(adultLockActive(false));
  EXPECT_TRUE(adultLockActive(true));

  const QList<Category> categories = mixedCatalog().liveCategories;
  const QStringList locked = {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("3")};
  // With the lock off, the locked list comes back unchanged, including its duplicate "3".
  EXPECT_EQ(mergedLockedCategoryIds(categories, false, locked), locked);
  // With the lock on, duplicates are dropped, and each adult category id that is missing is
  // appended. So {"3","2","3"} becomes {"3","2"}, and {"1"} becomes {"1","2"}.
  EXPECT_EQ(mergedLockedCategoryIds(categories, true, locked),
            (QStringList{QStringLiteral("3"), QStringLiteral("2")}));
  EXPECT_EQ(mergedLockedCategoryIds(categories, true, {QStringLiteral("1")}),
            (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST(AdultContent, CatalogAdultLastIsStableAndIdempotent) {
  const CatalogSnapshot input = mixedCatalog();
  const CatalogSnapshot before = input;
  const CatalogSnapshot once = adultLastCatalog(input);
  // Both copies of the duplicated adult category "2" move to the end, in order.
  EXPECT_EQ(idsOf(once.liveCategories), (QStringList{"1", "3", "2", "2"}));
  // "XXX Stray" is adult by name although its category is not.
  EXPECT_EQ(idsOf(once.liveStreams), (QStringList{"a", "d", "e", "b", "c"}));
  // Movies use the movie categories only: "m3" sits in live category 2 but is adult by genre.
  EXPECT_EQ(idsOf(once.vodStreams), (QStringList{"m2", "m1", "m3"}));
  EXPECT_EQ(idsOf(once.seriesList), QStringList{"s1"});
  EXPECT_EQ(once.playlistId, input.playlistId);
  EXPECT_EQ(once.fetchedAt, input.fetchedAt);
  // Running the function on its own output changes nothing, and the input snapshot stays as it
  // was.
  EXPECT_EQ(adultLastCatalog(once), once);
  EXPECT_EQ(input, before);

  // Handed over: same result; a snapshot sharing its lists with another leaves that one intact.
  CatalogSnapshot sharing = input;
  // The moved-from copy still shares its list data with input, so the reordering must leave input
  // intact.
  EXPECT_EQ(adultLastCatalog(std::move(sharing)), once);
  EXPECT_EQ(input, before);
  CatalogSnapshot owned = input;
  // After detach the lists are owned outright, so they can be reordered in place. Fields such as
  // genre must survive the move.
  owned.liveStreams.detach();
  owned.vodStreams.detach();
  const CatalogSnapshot moved = adultLastCatalog(std::move(owned));
  EXPECT_EQ(moved, once);
  EXPECT_EQ(moved.playlistId, input.playlistId);
  EXPECT_EQ(moved.vodStreams[2].genre, QStringLiteral("Erotik"));

  CatalogSnapshot clean;
  clean.liveCategories = {adultCategory("1", u"Haber"), adultCategory("3", u"Spor")};
  clean.liveStreams = {adultItem("a", u"TRT 1", QStringLiteral("1")), adultItem("d", u"Spor", std::nullopt)};
  const CatalogSnapshot same = adultLastCatalog(clean);
  EXPECT_EQ(same, clean);
  // A catalog with nothing adult comes back sharing its original lists, with no copy made.
  EXPECT_TRUE(same.liveStreams.isSharedWith(clean.liveStreams));
  EXPECT_EQ(adultLastCatalog(CatalogSnapshot()), CatalogSnapshot());
}

TEST(AdultContent, StrayAdultLiveKeptOnlyInAdultCategories) {
  const QSet<QString> adultIds = {QStringLiteral("2")};
  const QList<MediaItem> items = {
      adultItem("in", u"XXX Box", QStringLiteral("2")), adultItem("out", u"XXX Box", QStringLiteral("3")),
      adultItem("none", u"XXX Box", std::nullopt), adultItem("plain", u"Haber", QStringLiteral("3"))};
  // An adult-named live item is kept only inside an adult category. "out" sits in a plain category
  // and "none" has no category, so both are dropped, while "plain" is kept.
  EXPECT_EQ(idsOf(withoutStrayAdultLive(items, adultIds)), (QStringList{"in", "plain"}));
  const QList<MediaItem> empty;
  EXPECT_TRUE(withoutStrayAdultLive(empty, adultIds).isEmpty());
}
