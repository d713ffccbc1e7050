#include "catalog/poster_browse_index.h"
#include "test_texts.h"

#include "run_task.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {


MediaItem title(QString id, QString name, std::optional<QString> categoryId) {
  MediaItem m;
  m.id = std::move(id);
  m.name = std::move(name);
  m.type = ContentType::vod;
  m.categoryId = std::move(categoryId);
  return m;
}


const QList<Category> kCategories = {
    Category{"ak", "VOD TR - Aksiyon", {}}, Category{"de", "DE | Filme", {}},
    Category{"xx", "XXX | Filmler", {}},    Category{"xd", "DE | XXX", {}},
    Category{"we", "TR | Western", {}},     Category{"nf", "NETFLIX DIZILER", {}}};

BrowseIndexKey keyFor(const char* playlist) {
  CatalogSnapshot catalog;
  catalog.playlistId = QString::fromUtf8(playlist);
  catalog.fetchedAt = DateTime::utc(2024, 5, 1);
  return BrowseIndexKey::of(catalog, ContentType::vod, 3, 6, true, 0);
}

}  // namespace

TEST(PosterBrand, GroupTable) {
  struct Case {
    const char16_t* name;
    const char16_t* category;
    const char16_t* group;
  };
  const Case cases[] = {
      {u"Kırmızı Oda", u"NETFLIX DIZILER", u"Netflix"},
      {u"Max Kadar", u"Aksiyon", u"HBO"},  // "max " is the brand's, tested before the genres
      {u"Maxi Kadar", u"Aksiyon", u"Aksiyon"},
      {u"Tabii Special", u"", u"Tabi"},
      {u"Tabiat", u"", u"Diğer"},
      {u"Gain Özel", u"", u"Gain"},
      {u"Gainsville", u"", u"Diğer"},
      {u"Sessiz Ev", u"Korku Filmleri", u"Korku"},
      {u"Korkunç Gece", u"", u"Korku"},
      {u"Uzak Yıldız", u"Bilim Kurgu", u"Bilim Kurgu"},
      {u"Türk Filmi", u"", u"Yerli"},
      {u"Netflix Gece", u"XXX | Filmler", u"Yetişkin"},
      {u"Yalnız Atlı", u"TR | Western", u"Western"},
      {u"Yalnız Atlı", u"", u"Diğer"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classifyPosterBrand(str(c.name), str(c.category)), str(c.group))
        << str(c.name).toStdString() << " / " << str(c.category).toStdString();
  }
}

TEST(PosterBrand, MemoIsEmptiedWholeWhenFull) {
  clearPosterBrandMemo();
  for (int i = 0; i <= 24'000; ++i) classifyPosterBrand(QStringLiteral("Film %1").arg(i), {});
  EXPECT_EQ(posterBrandMemoSize(), 24'001);
  classifyPosterBrand(QStringLiteral("Film"), QStringLiteral("Aksiyon"));
  EXPECT_EQ(posterBrandMemoSize(), 1);
}

TEST(PosterBrowseIndex, GroupsPacksAndItems) {
  const PosterBrowseIndex index({title("a", "Zor Yol", "ak"), title("b", "Alman Gecesi", "de"),
                                 title("c", "Gece 1", "xx"), title("d", "Gece 2", "xd"),
                                 title("e", "Yalnız Atlı", "we"), title("f", "Kırmızı Oda", "nf"),
                                 title("g", "Bilinmez", std::nullopt)},
                                kCategories);
  // adult titles last, then by lower-case name
  QStringList order;
  for (const PosterIndexRow& row : index.rows()) order << index.titleOf(row).id;
  EXPECT_EQ(order, (QStringList{"b", "g", "f", "e", "a", "c", "d"}));
  EXPECT_EQ(index.groups(false),
            (QStringList{"Netflix", "Aksiyon", "Diğer", "Filme", "Western", "Yetişkin"}));
  EXPECT_EQ(index.groups(true), (QStringList{"Netflix", "Aksiyon", "Diğer", "Filme", "Western"}));
  EXPECT_EQ(index.countries(), (QStringList{"Almanya", "Filmler"}));
  EXPECT_EQ(index.packs(QStringLiteral("Yetişkin"), false), index.countries());
  EXPECT_TRUE(index.packs(QStringLiteral("Yetişkin"), true).isEmpty());
  EXPECT_TRUE(index.packs(QStringLiteral("Aksiyon"), false).isEmpty());
  EXPECT_EQ(ids(index.items(std::nullopt, true, QStringLiteral("Almanya"))), QStringList{"b"});
  EXPECT_EQ(ids(index.items(std::nullopt, false, QStringLiteral("Yetişkin"))),
            (QStringList{"c", "d"}));
  EXPECT_EQ(ids(index.items(QStringLiteral("Yetişkin"), false, QStringLiteral("Almanya"))),
            QStringList{"d"});
  EXPECT_TRUE(index.items(QStringLiteral("Yetişkin"), true).isEmpty());
  EXPECT_EQ(ids(index.items(std::nullopt, true)), (QStringList{"b", "g", "f", "e", "a"}));
  EXPECT_EQ(ids(index.items(QStringLiteral("Aksiyon"), false)), QStringList{"a"});
  EXPECT_EQ(index.groupOf("d"), QStringLiteral("Yetişkin"));
  EXPECT_EQ(index.countryOf("d"), QStringLiteral("Almanya"));
  EXPECT_EQ(index.countryOf("a"), QStringLiteral("Türkiye"));
  EXPECT_FALSE(index.groupOf("nope"));
}

TEST(PosterBrowseIndex, SkeletonShowsEveryTitleUngrouped) {
  const QList<MediaItem> titles = {title("a", "Zor Yol", "ak"), title("c", "Gece 1", "xx")};
  const PosterBrowseIndex skeleton = PosterBrowseIndex::skeleton(titles);
  EXPECT_TRUE(skeleton.isSkeleton());
  EXPECT_EQ(skeleton.groups(false), QStringList{"Diğer"});
  EXPECT_EQ(ids(skeleton.items(std::nullopt, true)), (QStringList{"a", "c"}));
  EXPECT_TRUE(skeleton.packs(QStringLiteral("Yetişkin"), false).isEmpty());
  EXPECT_EQ(skeleton.groupOf("c"), QStringLiteral("Diğer"));
}

TEST(PosterBrowseIndex, WorkerFrom280Titles) {
  QList<MediaItem> titles;
  const QStringList cats = {"ak", "de", "xx", "xd", "we", "nf", "missing"};
  for (int i = 0; i < 280; ++i) {
    titles << title(QStringLiteral("t%1").arg(i), QStringLiteral("Film %1 Gece").arg(i % 97),
                    cats[i % cats.size()]);
  }
  const auto rowsOf = [](const PosterBrowseIndex& index) {
    QStringList out;
    for (const PosterIndexRow& row : index.rows()) {
      out << index.titleOf(row).id + u'|' + row.country + u'|' + row.group + u'|' + row.lowerName;
    }
    return out;
  };
  const QList<MediaItem> below = titles.mid(0, 279);
  clearPosterBrandMemo();
  const PosterBrowseIndex small = testkit::runTask(PosterBrowseIndex::buildAsync(below, kCategories));
  EXPECT_GT(posterBrandMemoSize(), 0) << "279 titles build on the calling thread";
  EXPECT_EQ(rowsOf(small), rowsOf(PosterBrowseIndex(below, kCategories)));

  clearPosterBrandMemo();
  const PosterBrowseIndex large = testkit::runTask(PosterBrowseIndex::buildAsync(titles, kCategories));
  EXPECT_EQ(posterBrandMemoSize(), 0) << "280 titles build in the worker";
  EXPECT_FALSE(large.isSkeleton());
  EXPECT_EQ(rowsOf(large), rowsOf(PosterBrowseIndex(titles, kCategories)));
}

TEST(PosterBrowseIndex, RemembersFourInInsertionOrder) {
  const PosterBrowseIndex index({title("a", "Zor Yol", "ak")}, kCategories);
  for (const char* key : {"p1", "p2", "p3", "p4"}) PosterBrowseIndex::remember(keyFor(key), index);
  PosterBrowseIndex::remember(keyFor("p1"), index);  // keeps its first place
  PosterBrowseIndex::remember(keyFor("p5"), index);
  EXPECT_FALSE(PosterBrowseIndex::cached(keyFor("p1")));
  for (const char* key : {"p2", "p3", "p4", "p5"}) {
    EXPECT_TRUE(PosterBrowseIndex::cached(keyFor(key))) << key;
  }
  PosterBrowseIndex::remember(keyFor("p6"), PosterBrowseIndex::skeleton({}));
  EXPECT_FALSE(PosterBrowseIndex::cached(keyFor("p6")));
  EXPECT_TRUE(PosterBrowseIndex::cached(keyFor("p2")));
  BrowseIndexKey series = keyFor("p2");
  series.kind = ContentType::series;
  EXPECT_FALSE(PosterBrowseIndex::cached(series));
}
