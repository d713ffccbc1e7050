/*
 * Tests search folding and matching, CatalogSearchIndex and the catalog metadata formatters.
 * foldSearchText lowercases text and maps Turkish and accented letters to plain ASCII.
 * matchesSearchQuery checks a folded name against a query word by word and ignores punctuation.
 * The index must return exactly what a linear scan with matchesSearchQuery returns, capped at
 * kMaxResults and in catalogue order, except that a blank query finds nothing. catalogDuration,
 * catalogYear and catalogMetaLine turn raw metadata into short display text.
 */
#include "catalog/catalog_meta.h"
#include "test_texts.h"
#include "catalog/catalog_search_index.h"
#include "catalog/search_text.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace orvane;
using namespace Qt::Literals::StringLiterals;

namespace {


MediaItem searchItem(QString id, QString name, ContentType type = ContentType::vod) {
  MediaItem m;
  m.id = std::move(id);
  m.name = std::move(name);
  m.type = type;
  return m;
}

QStringList names(const QList<MediaItem>& items) {
  QStringList out;
  for (const MediaItem& m : items) out << m.name;
  return out;
}

// What the index must give: the first 40 names, in order, that matchesSearchQuery accepts.
QStringList linearScan(const QList<MediaItem>& items, const QString& query) {
  QStringList out;
  // A blank query yields nothing here to match the index, even though matchesSearchQuery accepts
  // any name for a blank query.
  if (query.trimmed().isEmpty()) return out;
  for (const MediaItem& m : items) {
    // Scanning stops at the cap, so items after the first kMaxResults matches are never checked.
    if (out.size() == CatalogSearchIndex::kMaxResults) break;
    if (matchesSearchQuery(foldSearchText(m.name), query)) out << m.name;
  }
  return out;
}

}  // namespace

TEST(SearchText, FoldsTurkishLetters) {
  EXPECT_EQ(foldSearchText(u"İSTANBUL"), QStringLiteral("istanbul"));
  EXPECT_EQ(foldSearchText(u"Çağ Işığı Şölen Âlem Ünlü"), QStringLiteral("cag isigi solen alem unlu"));
}

TEST(SearchText, MatchTable) {
  struct Case {
    const char16_t* name;
    const char16_t* query;
    bool match;
  };
  const Case cases[] = {
      {u"Kara-Kedi 2", u"kara kedi", true},    // punctuation ignored
      {u"Kara-Kedi 2", u"kedi kara", true},    // word by word
      {u"Kara Kedi", u"kara-kedi", true},
      {u"Kara Kedi", u"KARA", true},
      {u"Çağ", u"cag", true},
      {u"Çağ", u"ÇAĞ", true},
      {u"Kara Kedi", u"kara köpek", false},
      {u"Kara Kedi", u"k", true},
      {u"Kara Kedi", u"-", false},             // strips to nothing: no bare match
      {u"A-B", u"a b", true},
      {u"Kara Kedi", u"   ", true},            // blank query matches everything
      {u"Kara Kedi", u"e  d", true},           // "e" and "d" both occur
      {u"Kara Kedi", u"x.", false},
  };
  for (const auto& c : cases) {
    // Names are folded first, as the index does, while the query is passed raw.
    EXPECT_EQ(matchesSearchQuery(foldSearchText(str(c.name)), str(c.query)), c.match)
        << str(c.name).toStdString() << " / " << str(c.query).toStdString();
  }
}

TEST(CatalogSearchIndex, BlankQueryFindsNothing) {
  CatalogSnapshot snapshot;
  snapshot.liveStreams = {searchItem("l1", "Kanal 1", ContentType::live)};
  snapshot.vodStreams = {searchItem("v1", "Kara Kedi")};
  snapshot.seriesList = {searchItem("s1", "Uzun Yol", ContentType::series)};
  const CatalogSearchIndex index(snapshot);
  // A query made only of spaces and a no-break space counts as blank.
  for (const QString& blank : {QString(), QStringLiteral("  \u00A0 ")}) {
    EXPECT_TRUE(index.live(blank).isEmpty());
    EXPECT_TRUE(index.vod(blank).isEmpty());
    EXPECT_TRUE(index.series(blank).isEmpty());
  }
  EXPECT_EQ(names(index.vod(u"kedi")), QStringList{"Kara Kedi"});
  EXPECT_EQ(names(index.series(u"YOL")), QStringList{"Uzun Yol"});
  // The index finds "Kanal 1" for the query "kanal1", which has no space between the word and the
  // number.
  EXPECT_EQ(names(index.live(u"kanal1")), QStringList{"Kanal 1"});
}

TEST(CatalogSearchIndex, FirstFortyInCatalogueOrder) {
  CatalogSnapshot snapshot;
  for (int i = 0; i < 150; ++i) {
    // Every index with i % 3 == 2 gets a "Mavi Deniz" name, so only two of every three names match
    // "cag".
    snapshot.vodStreams << searchItem(QString::number(i), i % 3 == 2 ? QStringLiteral("Mavi Deniz %1").arg(i)
                                                               : QStringLiteral("Çağ Yolu %1").arg(i));
  }
  const CatalogSearchIndex index(snapshot);
  const QList<MediaItem> found = index.vod(u"cag");
  ASSERT_EQ(found.size(), 40);
  EXPECT_EQ(found.first().name, QStringLiteral("Çağ Yolu 0"));
  // Forty matches take twenty groups of three indices, so the last match is index 58: the pairs
  // run 0 and 1, 3 and 4, through 57 and 58.
  EXPECT_EQ(found.last().name, QStringLiteral("Çağ Yolu 58"));
  EXPECT_EQ(names(found), linearScan(snapshot.vodStreams, QStringLiteral("cag")));
}

TEST(CatalogSearchIndex, SignatureFollowsFetchTimeAndCounts) {
  CatalogSnapshot a;
  a.fetchedAt = DateTime::utc(2024, 3, 1);
  a.vodStreams = {searchItem("v1", "Kara Kedi")};
  CatalogSnapshot b = a;
  // Equal snapshots give equal signatures, whether taken from a built index or from signatureOf.
  EXPECT_EQ(CatalogSearchIndex(a).signature(), CatalogSearchIndex::signatureOf(b));
  b.fetchedAt = DateTime::utc(2024, 3, 2);
  EXPECT_NE(CatalogSearchIndex::signatureOf(a), CatalogSearchIndex::signatureOf(b));
  b = a;
  // A different fetch time changes the signature, and so does a changed series count.
  b.seriesList = {searchItem("s1", "Uzun Yol", ContentType::series)};
  EXPECT_NE(CatalogSearchIndex::signatureOf(a), CatalogSearchIndex::signatureOf(b));
}

// The packed search must answer exactly as walking the names one by one does, for names and
// queries with Turkish and other letters, punctuation, several words, supplementary characters
// and NUL.
TEST(CatalogSearchIndex, AgreesWithLinearScan) {
  const QStringList words = {u"kara"_s, u"KEDİ"_s, u"çağ"_s, u"yol"_s, u"ışık"_s,
                             u"2"_s,    u"Ωmega"_s, u"-"_s,   u"a.b"_s, u"😀"_s,
                             QString(QChar(0)) + u"x"_s, u"мир"_s, u"Şen"_s, u"k"_s};
  // A fixed seed makes the random names and queries the same on every run.
  QRandomGenerator rng(7);
  QList<MediaItem> items;
  for (int i = 0; i < 3000; ++i) {
    QStringList parts;
    const int n = 1 + int(rng.bounded(4));
    for (int j = 0; j < n; ++j) parts << words[int(rng.bounded(words.size()))];
    // About one name in three is joined with hyphens rather than spaces.
    items << searchItem(QString::number(i), parts.join(rng.bounded(3) == 0 ? u"-"_s : u" "_s));
  }
  CatalogSnapshot snapshot;
  snapshot.vodStreams = items;
  const CatalogSearchIndex index(snapshot);
  QStringList queries = {u"kara kedi"_s, u"kedi-kara"_s, u"CAG"_s, u"ışık 2"_s, u"a.b"_s,
                         u"ab"_s, u"😀"_s, u"mir"_s, u"мир"_s, u"k"_s, u"- -"_s,
                         QString(QChar(0)), u"sen kara yol"_s, u"Ωmega2"_s, u"zzz"_s};
  for (int i = 0; i < 200; ++i) {
    queries << words[int(rng.bounded(words.size()))] + (rng.bounded(2) ? u" "_s : u""_s) +
                   words[int(rng.bounded(words.size()))];
  }
  for (const QString& q : queries) {
    EXPECT_EQ(names(index.vod(q)), linearScan(items, q)) << q.toStdString();
  }
}

TEST(CatalogMeta, DurationTable) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"125", u"2 sa 5 dk"},      {u"120", u"2 sa"},          {u"45", u"45 dk"},
      {u"0", nullptr},             {u"01:45:00", u"1 sa 45 dk"}, {u"0:45", u"45 dk"},
      {u"00:00:59", nullptr},      {u"0:00", nullptr},         {u"00:00:75", u"1 dk"},
      {u"1:75", u"2 sa 15 dk"},    {u"95 min", u"95 min"},     {u" 1h 35m ", u"1h 35m"},
      {u"  ", nullptr},            {u"99999999999999999999", nullptr},
      {u"123:45", u"123:45"},
  };
  for (const auto& [text, expected] : cases) {
    const std::optional<QString> got =
        catalogDuration(str(text), QStringLiteral("sa"), QStringLiteral("dk"));
    if (expected) {
      EXPECT_EQ(got, str(expected)) << str(text).toStdString();
    } else {
      // The failure message is built only when the check fails, which means got holds a value, so
      // the dereference is valid there.
      EXPECT_FALSE(got) << str(text).toStdString() << " gave " << got->toStdString();
    }
  }
  EXPECT_FALSE(catalogDuration(std::nullopt, QStringLiteral("sa"), QStringLiteral("dk")));
}

TEST(CatalogMeta, YearTable) {
  EXPECT_EQ(catalogYear(u"2019-05-01"_s), u"2019"_s);
  EXPECT_EQ(catalogYear(u"May 1987"_s), u"1987"_s);
  // Year-like text below the accepted range, such as 1850, gives no year.
  EXPECT_FALSE(catalogYear(u"1850"_s));
  EXPECT_FALSE(catalogYear(u"   "_s));
  EXPECT_FALSE(catalogYear(std::nullopt));
}

TEST(CatalogMeta, MetaLineFallsBackInOrder) {
  const QString h = QStringLiteral("sa"), m = QStringLiteral("dk");
  MediaItem movie = searchItem("v1", "Kara Kedi");
  movie.releaseDate = QStringLiteral("2019-05-01");
  movie.duration = QStringLiteral("105");
  // 105 minutes is formatted as "1 sa 45 dk" and joined to the year with a middle dot.
  EXPECT_EQ(catalogMetaLine(movie, h, m), u"2019 · 1 sa 45 dk"_s);
  movie.releaseDate.reset();
  EXPECT_EQ(catalogMetaLine(movie, h, m), u"1 sa 45 dk"_s);
  movie.duration.reset();
  movie.genre = QStringLiteral(" Drama, Suç ");
  movie.rating = QStringLiteral("7.1");
  // With no year and no duration, the first comma-separated genre is used, trimmed.
  EXPECT_EQ(catalogMetaLine(movie, h, m), u"Drama"_s);
  movie.genre = QStringLiteral("/Drama");
  // A genre that begins with a slash yields a present but empty string, not an absent value.
  EXPECT_EQ(catalogMetaLine(movie, h, m), QString());
  movie.genre = QStringLiteral("  ");
  // A blank genre falls through to the rating, and a rating of " 0 " gives no line at all.
  EXPECT_EQ(catalogMetaLine(movie, h, m), u"7.1"_s);
  movie.rating = QStringLiteral(" 0 ");
  EXPECT_FALSE(catalogMetaLine(movie, h, m));
}
