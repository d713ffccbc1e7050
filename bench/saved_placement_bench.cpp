#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include "data/catalog/m3u_parser.h"
#include "run_to_end.h"
#include "state/saved_placement.h"
#include "storage/library_store.h"

// Placing the saved lists on a published catalogue: 150,000 playlist rows whose addresses carry
// the profile's account, 10,000 entries in each of the history, the favourites and the
// watchlist. Every publish alternates between two orders of the rows, so every entry's row has
// another id each time and every entry moves (the most a placement writes).
// - BM_SavedPlacementWhole: the worker's whole placement (the lists read as stored, one matcher,
//   three placements), on this thread;
// - BM_SavedPlacementWholeListsRead: the same with the lists read already;
// - BM_SavedPlacementPhases: where the whole placement's time goes;
// - BM_SavedPlacementParseBaseline: the app's path to that catalogue, M3uParser::fromFile of the
//   same rows, for the ratio.

namespace {

using namespace orvane;

constexpr int kRows = 150'000;
constexpr int kEntries = 10'000;
const QString kProfile = QStringLiteral("bench");

QString rowAddress(int n) {
  const char* kind = n % 3 == 0 ? "live" : "movie";
  return QStringLiteral("http://127.0.0.1:9/%1/user/pass/%2.ts").arg(QLatin1String(kind)).arg(n);
}

QString rowName(int n) { return QStringLiteral("Row %1 %2").arg(n % 7).arg(n); }

// The M3U text of the rows, in their order or the reverse.
QByteArray playlistText(bool reversed) {
  QByteArray text = "#EXTM3U\n";
  text.reserve(kRows * 90);
  for (int i = 0; i < kRows; ++i) {
    const int n = reversed ? kRows - 1 - i : i;
    text += "#EXTINF:-1 group-title=\"" + QByteArray(n % 3 == 0 ? "News" : "Movies") + "\"," +
            rowName(n).toUtf8() + "\n" + rowAddress(n).toUtf8() + "\n";
  }
  return text;
}

struct Inputs {
  QTemporaryDir dir;
  QString files[2];
  CatalogSnapshot catalogs[2];
  LibraryStore::StoredLists stored;  // entries saved on catalogue 0, keyed as it numbers them
};

const Inputs& inputs() {
  static Inputs* made = [] {
    auto* in = new Inputs;
    M3uParser parser;
    for (int order = 0; order < 2; ++order) {
      in->files[order] = in->dir.filePath(QStringLiteral("rows%1.m3u").arg(order));
      QFile file(in->files[order]);
      if (!file.open(QIODevice::WriteOnly)) std::abort();
      file.write(playlistText(order == 1));
      file.close();
      in->catalogs[order] = bench::runToEnd(parser.fromFile(in->files[order]));
      in->catalogs[order].playlistId = kProfile;
    }
    const AddressAccount account{QStringLiteral("user"), QStringLiteral("pass")};
    const CatalogSnapshot& first = in->catalogs[0];
    const auto rowOf = [&first](int n) -> const MediaItem& {
      const QList<MediaItem>& live = first.liveStreams;
      return n < live.size() ? live[n] : first.vodStreams[n - live.size()];
    };
    const qsizetype rows = first.liveStreams.size() + first.vodStreams.size();
    for (int i = 0; i < kEntries; ++i) {
      const DateTime at = DateTime::local(2026, 1, 1, 0, 0).addSeconds(i);
      for (int list = 0; list < 3; ++list) {
        const MediaItem& item = rowOf(int((qsizetype(i) * 13 + list * 5) % rows));
        const QString key = profileScopedKey(item.id, kProfile);
        const QString addressKey = savedAddressKey(item.streamUrl.view(), account);
        if (list == 0) {
          WatchProgress p;
          p.id = item.id;
          p.type = item.type;
          p.title = item.name;
          p.positionMs = 60'000;
          p.durationMs = 3'600'000;
          p.updatedAt = at;
          p.playlistId = kProfile;
          p.addressKey = addressKey;
          in->stored.history.insert(key, p.toJson());
        } else {
          FavoriteEntry e{item.id, item.type, at, std::nullopt, kProfile};
          e.name = item.name;
          e.addressKey = addressKey;
          (list == 1 ? in->stored.favorites : in->stored.watchlist).insert(key, e.toJson());
        }
      }
    }
    return in;
  }();
  return *made;
}

void BM_SavedPlacementWhole(benchmark::State& state) {
  const Inputs& in = inputs();
  const AddressAccount account{QStringLiteral("user"), QStringLiteral("pass")};
  int order = 1;
  qsizetype moves = 0;
  for (auto _ : state) {
    const SavedListsPlacement placed =
        placeSavedLists(in.catalogs[order], account, kProfile, in.stored);
    moves = placed.historyPlacement.moves.size() + placed.favoritesPlacement.moves.size() +
            placed.watchlistPlacement.moves.size();
    benchmark::DoNotOptimize(moves);
  }
  state.counters["moves"] = double(moves);
}
BENCHMARK(BM_SavedPlacementWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the lists read already (the store keeps what it read until a list changes).
void BM_SavedPlacementWholeListsRead(benchmark::State& state) {
  const Inputs& in = inputs();
  const AddressAccount account{QStringLiteral("user"), QStringLiteral("pass")};
  LibraryStore::StoredLists stored = in.stored;
  stored.historyRead = LibraryStore::historyEntriesIn(in.stored.history);
  stored.favoritesRead = LibraryStore::favoriteEntriesIn(in.stored.favorites);
  stored.watchlistRead = LibraryStore::favoriteEntriesIn(in.stored.watchlist);
  for (auto _ : state) {
    const SavedListsPlacement placed = placeSavedLists(in.catalogs[1], account, kProfile, stored);
    benchmark::DoNotOptimize(placed.favoritesPlacement.moves.size());
  }
}
BENCHMARK(BM_SavedPlacementWholeListsRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading the lists, their references, the matcher, matching alone, the three placements.
void BM_SavedPlacementPhases(benchmark::State& state) {
  const Inputs& in = inputs();
  const AddressAccount account{QStringLiteral("user"), QStringLiteral("pass")};
  const std::optional<QString> active = kProfile;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    auto history = LibraryStore::historyEntriesIn(in.stored.history);
    auto favorites = LibraryStore::favoriteEntriesIn(in.stored.favorites);
    auto watchlist = LibraryStore::favoriteEntriesIn(in.stored.watchlist);
    const double read = t.nsecsElapsed() / 1e6;
    t.restart();
    QList<SavedRef> refs = savedRefsOf(history, account);
    refs += savedRefsOf(favorites, account);
    refs += savedRefsOf(watchlist, account);
    const double refsMs = t.nsecsElapsed() / 1e6;
    t.restart();
    SavedEntryMatcher matcher(in.catalogs[1], account, refs);
    const double build = t.nsecsElapsed() / 1e6;
    t.restart();
    int found = 0;
    for (const SavedRef& r : refs) found += matcher.find(r) != nullptr;
    const double match = t.nsecsElapsed() / 1e6;
    t.restart();
    auto h = placeEntries(history, active, &matcher);
    auto f = placeEntries(favorites, active, &matcher);
    auto w = placeEntries(watchlist, active, &matcher);
    const double place = t.nsecsElapsed() / 1e6;
    state.counters["read"] = read;
    state.counters["refs"] = refsMs;
    state.counters["build"] = build;
    state.counters["match"] = match;
    state.counters["place"] = place;
    state.counters["found"] = found;
  }
}
BENCHMARK(BM_SavedPlacementPhases)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_SavedPlacementParseBaseline(benchmark::State& state) {
  const Inputs& in = inputs();
  M3uParser parser;
  for (auto _ : state) {
    const CatalogSnapshot snapshot = bench::runToEnd(parser.fromFile(in.files[1]));
    benchmark::DoNotOptimize(snapshot.vodStreams.size());
  }
}
BENCHMARK(BM_SavedPlacementParseBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
