#include <benchmark/benchmark.h>

#include <QFile>
#include <QSet>

#include "catalog_generator.h"
#include "shared/models/catalog_snapshot.h"

#include <boost/json.hpp>

// The catalogue cache is written after each fetch and read at every start: 150,000 entries as
// JSON text, both ways.
namespace {

using orvane::CatalogSnapshot;
using orvane::Category;
using orvane::ContentType;
using orvane::MediaItem;
using orvane::bench::GenEntry;
using orvane::bench::GenKind;

QString text(const std::string& s) { return QString::fromStdString(s); }
std::optional<QString> optionalText(const std::string& s) {
  return s.empty() ? std::nullopt : std::optional<QString>(text(s));
}

// An entry as the panel mapping fills it.
MediaItem toItem(const GenEntry& e) {
  MediaItem m;
  m.name = text(e.name);
  m.streamId = text(e.id);
  m.categoryId = text(e.categoryId);
  switch (e.kind) {
    case GenKind::Live:
      m.id = QStringLiteral("live_") + text(e.id);
      m.type = ContentType::live;
      m.logo = optionalText(e.logo);
      m.epgChannelId = optionalText(e.tvgId);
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

const CatalogSnapshot& catalog() {
  static const CatalogSnapshot snapshot = [] {
    CatalogSnapshot s;
    QSet<QString> seen[3];
    const auto entries = orvane::bench::generateEntries(150'000, 0.30, 0.45, 42);
    for (QList<MediaItem>* list : {&s.liveStreams, &s.vodStreams, &s.seriesList})
      list->reserve(qsizetype(entries.size()));
    for (const GenEntry& e : entries) {
      const int k = e.kind == GenKind::Live ? 0 : (e.kind == GenKind::Movie ? 1 : 2);
      QList<Category>& categories =
          k == 0 ? s.liveCategories : (k == 1 ? s.vodCategories : s.seriesCategories);
      if (!seen[k].contains(text(e.categoryId))) {
        seen[k].insert(text(e.categoryId));
        categories.push_back(Category{text(e.categoryId), text(e.categoryName), std::nullopt});
      }
      (k == 0 ? s.liveStreams : (k == 1 ? s.vodStreams : s.seriesList)).push_back(toItem(e));
    }
    s.fetchedAt = orvane::DateTime::utc(2024, 6, 1, 12, 0, 0, 123, 456);
    s.playlistId = QStringLiteral("5f0c3a52-8a8e-4c55-9d0e-8d2f3c1b7a10");
    return s;
  }();
  return snapshot;
}

// The text, also written to ORVANE_CATALOG_JSON_OUT so a script can time other readers on it.
const std::string& catalogText() {
  static const std::string json = [] {
    std::string t = catalog().toJsonText();
    if (const QString path = qEnvironmentVariable("ORVANE_CATALOG_JSON_OUT"); !path.isEmpty()) {
      QFile file(path);
      if (file.open(QIODevice::WriteOnly)) file.write(t.data(), qint64(t.size()));
    }
    return t;
  }();
  return json;
}

void setCounters(benchmark::State& state) {
  state.counters["bytes"] = double(catalogText().size());
  state.counters["entries"] = double(catalog().liveStreams.size() + catalog().vodStreams.size() +
                                     catalog().seriesList.size());
}

void BM_CatalogJsonWrite150k(benchmark::State& state) {
  catalogText();
  for (auto _ : state) {
    std::string out = catalog().toJsonText();
    benchmark::DoNotOptimize(out.data());
  }
  setCounters(state);
}
BENCHMARK(BM_CatalogJsonWrite150k)->Unit(benchmark::kMillisecond);

void BM_CatalogJsonRead150k(benchmark::State& state) {
  const std::string& json = catalogText();
  for (auto _ : state) {
    CatalogSnapshot back = CatalogSnapshot::fromJsonText(json);
    benchmark::DoNotOptimize(back.vodStreams.constData());
  }
  setCounters(state);
}
BENCHMARK(BM_CatalogJsonRead150k)->Unit(benchmark::kMillisecond);

void BM_CatalogJsonWriteRead150k(benchmark::State& state) {
  catalogText();
  for (auto _ : state) {
    const std::string out = catalog().toJsonText();
    CatalogSnapshot back = CatalogSnapshot::fromJsonText(out);
    benchmark::DoNotOptimize(back.vodStreams.constData());
  }
  setCounters(state);
}
BENCHMARK(BM_CatalogJsonWriteRead150k)->Unit(benchmark::kMillisecond);

// Reference: the same text made by building the map and serialising it.
void BM_CatalogJsonWriteViaMap150k(benchmark::State& state) {
  catalogText();
  for (auto _ : state) {
    std::string out = boost::json::serialize(catalog().toJson());
    benchmark::DoNotOptimize(out.data());
  }
  setCounters(state);
}
BENCHMARK(BM_CatalogJsonWriteViaMap150k)->Unit(benchmark::kMillisecond);

}  // namespace
