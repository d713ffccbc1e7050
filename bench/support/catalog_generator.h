#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Deterministic generators of large catalogue inputs that look like real providers' data:
// country-prefixed channel names, Turkish letters, adult groups, odd lines and panel quirks.
namespace orvane::bench {

enum class GenKind { Live, Movie, Episode, Series };

// One generated catalogue entry, neutral of the app's own records.
struct GenEntry {
  GenKind kind;
  std::string id;          // stream or series id
  std::string name;
  std::string categoryId;
  std::string categoryName;
  std::string logo;        // may be empty
  std::string tvgId;       // live only; may be empty
  std::string url;         // M3U form
  std::string extension;   // movies and episodes
  std::string rating;      // movies and series; may be empty
  int year = 0;
};

struct M3uShape {
  int entries = 150'000;
  double liveShare = 0.30;
  double movieShare = 0.45;  // the rest are series episodes
  std::uint32_t seed = 42;
  bool crlf = false;
  bool oddLines = true;  // blank lines, #EXTVLCOPT, a doubled #EXTINF, missing attributes
  std::string host = "http://line.provider-example.invalid:8080";
};

struct XtreamShape {
  int live = 20'000;
  int movies = 100'000;
  int series = 20'000;
  std::uint32_t seed = 42;
  bool quirks = true;  // ids as numbers or texts, nulls, blanks, "0" ratings
};

struct XtreamLists {
  std::string liveCategories, liveStreams;
  std::string vodCategories, vodStreams;
  std::string seriesCategories, series;
  std::size_t totalBytes() const;
};

std::vector<GenEntry> generateEntries(int count, double liveShare, double movieShare,
                                      std::uint32_t seed);
std::string generateM3u(const M3uShape& shape);
XtreamLists generateXtream(const XtreamShape& shape);

}  // namespace orvane::bench
