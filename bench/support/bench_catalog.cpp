/*
 * Converts generator records into the app's MediaItem and Category models, so benchmarks can build
 * a CatalogSnapshot or a panel item list without a network or parser. benchCatalog splits one
 * generated list by kind into the snapshot's three stream and category lists. benchLivePanel and
 * benchPosterTitles wrap generated panels through toBenchItems. Fixed seeds give the same items
 * for the same arguments.
 */
#include "bench_catalog.h"

#include <QSet>

#include "catalog_generator.h"

namespace orvane::bench {

namespace {

QString text(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

std::optional<QString> optionalText(const std::string& s) {
  return s.empty() ? std::nullopt : std::optional<QString>(text(s));
}

MediaItem toItem(const GenEntry& e) {
  MediaItem m;
  m.name = text(e.name);
  m.streamId = text(e.id);
  m.categoryId = text(e.categoryId);
  m.streamUrl = optionalText(e.url);
  switch (e.kind) {
    case GenKind::Live:
      m.id = QStringLiteral("live_") + text(e.id);
      m.type = ContentType::live;
      m.logo = optionalText(e.logo);
      m.epgChannelId = optionalText(e.tvgId);
      // Generated ids are consecutive numbers, so every tenth live entry (ids ending in 7, such as
      // 100007) has an archive, with a fixed duration of 3.
      m.tvArchive = e.id.back() == '7';
      if (m.tvArchive) m.tvArchiveDuration = 3;
      break;
    case GenKind::Movie:
      m.id = QStringLiteral("vod_") + text(e.id);
      m.type = ContentType::vod;
      m.logo = optionalText(e.logo);
      m.containerExtension = optionalText(e.extension);
      m.rating = optionalText(e.rating);
      m.releaseDate = QString::number(e.year);
      break;
    // Covers both Series and Episode kinds, so benchCatalog's third share, which arrives as
    // Episode entries, still becomes series items.
    default:
      m.id = QStringLiteral("series_") + text(e.id);
      m.type = ContentType::series;
      m.cover = optionalText(e.logo);
      m.plot =
          QStringLiteral("Bir ailenin üç kuşak boyunca süren hikâyesi; \"sır\" dolu bir dizi.");
      m.genre = QStringLiteral("Drama, Aile");
      m.releaseDate = QStringLiteral("2019-05-04");
      break;
  }
  return m;
}

}  // namespace

CatalogSnapshot benchCatalog(int entries, QString playlistId, DateTime fetchedAt) {
  CatalogSnapshot s;
  // One set per kind, indexed by k below (0 live, 1 movies, 2 series), so equal category ids of
  // different kinds stay separate.
  QSet<QString> seen[3];
  const auto generated = generateEntries(entries, 0.30, 0.45, 42);
  for (const GenEntry& e : generated) {
    const int k = e.kind == GenKind::Live ? 0 : (e.kind == GenKind::Movie ? 1 : 2);
    QList<Category>& categories =
        k == 0 ? s.liveCategories : (k == 1 ? s.vodCategories : s.seriesCategories);
    const QString categoryId = text(e.categoryId);
    // Only the first entry with an id adds its category, so the lists keep first-appearance order
    // and keep that entry's name; this matters because movie and series names draw a random genre
    // per entry.
    if (!seen[k].contains(categoryId)) {
      seen[k].insert(categoryId);
      categories.push_back(Category{categoryId, text(e.categoryName), std::nullopt});
    }
    (k == 0 ? s.liveStreams : (k == 1 ? s.vodStreams : s.seriesList)).push_back(toItem(e));
  }
  s.fetchedAt = fetchedAt;
  s.playlistId = std::move(playlistId);
  return s;
}

namespace {

BenchItems toBenchItems(const GenPanel& panel) {
  BenchItems out;
  for (const GenCategory& c : panel.categories) {
    out.categories.push_back(Category{text(c.id), text(c.name), std::nullopt});
  }
  out.items.reserve(qsizetype(panel.entries.size()));
  for (const GenEntry& e : panel.entries) out.items.push_back(toItem(e));
  return out;
}

}  // namespace

BenchItems benchLivePanel(int channels, int categories) {
  return toBenchItems(generateLivePanel({channels, categories, 42}));
}

BenchItems benchPosterTitles(int titles, bool series) {
  return toBenchItems(generatePosterTitles({titles, 400, series, series ? 43u : 42u}));
}

}  // namespace orvane::bench
