#include <benchmark/benchmark.h>

#include "catalog_generator.h"
#include "core/utils/adult_content.h"

#include <map>

namespace {

using orvane::CatalogSnapshot;
using orvane::Category;
using orvane::ContentType;
using orvane::MediaItem;
using orvane::bench::GenEntry;
using orvane::bench::GenKind;

QString text(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

std::optional<QString> optionalText(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return text(s);
}

MediaItem toItem(const GenEntry& e, ContentType type, const char* prefix) {
  MediaItem m;
  m.id = QString::fromLatin1(prefix) + text(e.id);
  m.name = text(e.name);
  m.type = type;
  m.streamId = text(e.id);
  m.categoryId = text(e.categoryId);
  m.logo = optionalText(e.logo);
  m.containerExtension = optionalText(e.extension);
  m.rating = optionalText(e.rating);
  if (e.year) m.releaseDate = QString::number(e.year);
  return m;
}

// 150,000 entries: 30 % live channels, 45 % movies, the rest series, in realistic categories
// (country-prefixed, a few adult ones).
const CatalogSnapshot& catalog() {
  static const CatalogSnapshot snapshot = [] {
    CatalogSnapshot s;
    std::map<std::pair<GenKind, std::string>, std::string> categories;
    for (const GenEntry& e : orvane::bench::generateEntries(150'000, 0.30, 0.45, 42)) {
      categories.emplace(std::pair(e.kind, e.categoryId), e.categoryName);
      switch (e.kind) {
        case GenKind::Live:
          s.liveStreams.append(toItem(e, ContentType::live, "live_"));
          break;
        case GenKind::Movie:
          s.vodStreams.append(toItem(e, ContentType::vod, "vod_"));
          break;
        default:
          s.seriesList.append(toItem(e, ContentType::series, "series_"));
          break;
      }
    }
    for (const auto& [key, name] : categories) {
      const Category c{text(key.second), text(name), std::nullopt};
      switch (key.first) {
        case GenKind::Live:
          s.liveCategories.append(c);
          break;
        case GenKind::Movie:
          s.vodCategories.append(c);
          break;
        default:
          s.seriesCategories.append(c);
          break;
      }
    }
    s.playlistId = QStringLiteral("bench");
    return s;
  }();
  return snapshot;
}

CatalogSnapshot unsharedCopy(const CatalogSnapshot& input) {
  CatalogSnapshot copy = input;
  copy.liveStreams.detach();
  copy.vodStreams.detach();
  copy.seriesList.detach();
  copy.liveCategories.detach();
  copy.vodCategories.detach();
  copy.seriesCategories.detach();
  return copy;
}

// `handOver`: the catalogue is passed as an rvalue, as the repository does with one it has just
// loaded; otherwise the input is kept and every item is copied. Disposing of the previous result
// and preparing the input are left out of the timing.
void run(benchmark::State& state, bool cold, bool handOver) {
  const CatalogSnapshot& input = catalog();
  orvane::clearAdultMemos();
  benchmark::DoNotOptimize(orvane::adultLastCatalog(input));
  CatalogSnapshot out;
  for (auto _ : state) {
    state.PauseTiming();
    out = CatalogSnapshot();
    if (cold) orvane::clearAdultMemos();
    CatalogSnapshot owned = handOver ? unsharedCopy(input) : CatalogSnapshot();
    state.ResumeTiming();
    out = handOver ? orvane::adultLastCatalog(std::move(owned)) : orvane::adultLastCatalog(input);
    benchmark::DoNotOptimize(out);
  }
  state.counters["entries"] =
      double(input.liveStreams.size() + input.vodStreams.size() + input.seriesList.size());
}

void BM_AdultLastCatalog150kHandedOverCold(benchmark::State& state) { run(state, true, true); }
void BM_AdultLastCatalog150kHandedOverWarm(benchmark::State& state) { run(state, false, true); }
void BM_AdultLastCatalog150kCopiedCold(benchmark::State& state) { run(state, true, false); }
void BM_AdultLastCatalog150kCopiedWarm(benchmark::State& state) { run(state, false, false); }

}  // namespace

BENCHMARK(BM_AdultLastCatalog150kHandedOverCold)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AdultLastCatalog150kHandedOverWarm)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AdultLastCatalog150kCopiedCold)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AdultLastCatalog150kCopiedWarm)->Unit(benchmark::kMillisecond)->Iterations(20);
