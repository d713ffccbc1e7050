#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

// The order of an #EXTINF line's attributes: as most exports write them (tvg-id, tvg-name, logo,
// group-title) or the other way round.
enum class M3uAttributeOrder { Usual, Reversed };

struct M3uShape {
  int entries = 150'000;
  double liveShare = 0.30;
  double movieShare = 0.45;  // the rest are series episodes
  std::uint32_t seed = 42;
  bool crlf = false;
  M3uAttributeOrder attributeOrder = M3uAttributeOrder::Usual;
  bool oddLines = true;  // blank lines, #EXTVLCOPT, a doubled #EXTINF, missing attributes
  std::string host = "http://line.provider-example.invalid:8080";
};

// How a panel lays out its JSON: compact; a blank after each comma and colon (as script
// languages' default encoders write, "}, {" between entries); or pretty-printed with line breaks
// and indents. Slashes may come escaped ("http:\/\/"), as some server languages write them.
enum class JsonSpacing { Compact, Spaced, Pretty };

struct JsonStyle {
  JsonSpacing spacing = JsonSpacing::Compact;
  bool escapedSlashes = false;
};

// Compact JSON text laid out in the given style; the values stay the same.
std::string styledJson(std::string_view compact, const JsonStyle& style);

struct XtreamShape {
  int live = 20'000;
  int movies = 100'000;
  int series = 20'000;
  std::uint32_t seed = 42;
  bool quirks = true;  // ids as numbers or texts, nulls, blanks, "0" ratings
  JsonStyle style;
};

struct XtreamLists {
  std::string liveCategories, liveStreams;
  std::string vodCategories, vodStreams;
  std::string seriesCategories, series;
  std::size_t totalBytes() const;
};

std::vector<GenEntry> generateEntries(int count, double liveShare, double movieShare,
                                      std::uint32_t seed);

// A live panel as large providers send it: country folders in many spellings ("TR | SPOR 3",
// "[DE] Sport", flag emoji), national brands, beIN shorthands, the same channel in several
// qualities and backup folders, numbered lists, foreign and adult folders.
struct LivePanelShape {
  int channels = 50'000;
  int categories = 3'000;
  std::uint32_t seed = 42;
};

// Movies or series in streaming-brand, genre, country and adult folders.
struct PosterShape {
  int titles = 100'000;
  int categories = 400;
  bool series = false;
  std::uint32_t seed = 42;
};

struct GenCategory {
  std::string id;
  std::string name;
};

struct GenPanel {
  std::vector<GenCategory> categories;
  std::vector<GenEntry> entries;
};

GenPanel generateLivePanel(const LivePanelShape& shape);
GenPanel generatePosterTitles(const PosterShape& shape);
std::string generateM3u(const M3uShape& shape);
XtreamLists generateXtream(const XtreamShape& shape);

}  // namespace orvane::bench
