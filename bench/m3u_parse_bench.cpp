// Parsing a large M3U playlist into a catalogue.
//
// BM_M3uParse150k parses a generated 150,000-entry playlist from its UTF-8 bytes, the path that
// downloads and files take. BM_M3uParseText150k starts from text already decoded to QString.
// With ORVANE_M3U_FILE set, BM_M3uParseFile and BM_M3uParseFileCold parse that file's bytes
// instead, and BM_M3uFromFile and BM_M3uFromFileCold take the app's whole path from the file:
// the read, the UTF-8 check, the hop to a worker and back, and freeing the catalogue
// (compare_m3u.sh runs those beside two npm parsers, under /usr/bin/time for the peak memory).
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <benchmark/benchmark.h>

#include "catalog_generator.h"
#include "run_to_end.h"
#include "data/catalog/m3u_parser.h"

namespace {

const std::string& generatedPlaylist() {
  static const std::string text = orvane::bench::generateM3u(orvane::bench::M3uShape{});
  return text;
}

qsizetype entryCount(const orvane::CatalogSnapshot& s) {
  return s.liveStreams.size() + s.vodStreams.size() + s.seriesList.size();
}

// Freeing the catalogue is not part of parsing it.
void releaseUntimed(benchmark::State& state, orvane::CatalogSnapshot& snapshot) {
  benchmark::DoNotOptimize(snapshot);
  state.PauseTiming();
  snapshot = orvane::CatalogSnapshot();
  state.ResumeTiming();
}

void reportSize(benchmark::State& state, qsizetype bytes, qsizetype entries) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_M3uParse150k(benchmark::State& state) {
  const std::string& text = generatedPlaylist();
  const orvane::M3uParser parser;
  qsizetype entries = 0;
  for (auto _ : state) {
    orvane::CatalogSnapshot snapshot =
        parser.parseUtf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    entries = entryCount(snapshot);
    releaseUntimed(state, snapshot);
  }
  reportSize(state, static_cast<qsizetype>(text.size()), entries);
}
BENCHMARK(BM_M3uParse150k)->Unit(benchmark::kMillisecond);

void BM_M3uParseText150k(benchmark::State& state) {
  const std::string& bytes = generatedPlaylist();
  const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  const orvane::M3uParser parser;
  qsizetype entries = 0;
  for (auto _ : state) {
    orvane::CatalogSnapshot snapshot = parser.parse(text);
    entries = entryCount(snapshot);
    releaseUntimed(state, snapshot);
  }
  reportSize(state, static_cast<qsizetype>(bytes.size()), entries);
}
BENCHMARK(BM_M3uParseText150k)->Unit(benchmark::kMillisecond);

QByteArray readNamedFile() {
  QFile file(qEnvironmentVariable("ORVANE_M3U_FILE"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The playlist of ORVANE_M3U_FILE; `warm` parses it once untimed first, so that the timed runs
// find the allocator's memory already mapped, as in a process that has parsed before.
void parseNamedFile(benchmark::State& state, bool warm) {
  if (qEnvironmentVariableIsEmpty("ORVANE_M3U_FILE")) return state.SkipWithError("no file");
  const QByteArray data = readNamedFile();
  const orvane::M3uParser parser;
  if (warm) benchmark::DoNotOptimize(entryCount(parser.parseUtf8(data)));
  qsizetype entries = 0;
  for (auto _ : state) {
    orvane::CatalogSnapshot snapshot = parser.parseUtf8(data);
    entries = entryCount(snapshot);
    releaseUntimed(state, snapshot);
  }
  reportSize(state, data.size(), entries);
}

void BM_M3uParseFile(benchmark::State& state) { parseNamedFile(state, true); }
BENCHMARK(BM_M3uParseFile)->Unit(benchmark::kMillisecond);

// The first parse of a fresh process: every page of the catalogue is touched for the first time.
void BM_M3uParseFileCold(benchmark::State& state) { parseNamedFile(state, false); }
BENCHMARK(BM_M3uParseFileCold)->Unit(benchmark::kMillisecond)->Iterations(1);

// M3uParser::fromFile as the app calls it, freeing the catalogue inside the timing.
void fromNamedFile(benchmark::State& state) {
  const QString path = qEnvironmentVariable("ORVANE_M3U_FILE");
  if (path.isEmpty()) return state.SkipWithError("no file");
  orvane::M3uParser parser;
  qsizetype entries = 0;
  for (auto _ : state) {
    const orvane::CatalogSnapshot snapshot = orvane::bench::runToEnd(parser.fromFile(path));
    entries = entryCount(snapshot);
  }
  reportSize(state, QFileInfo(path).size(), entries);
}

// The first load in a fresh process.
void BM_M3uFromFileCold(benchmark::State& state) { fromNamedFile(state); }
BENCHMARK(BM_M3uFromFileCold)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_M3uFromFile(benchmark::State& state) { fromNamedFile(state); }
BENCHMARK(BM_M3uFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
