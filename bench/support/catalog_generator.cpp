/*
 * Produces deterministic synthetic IPTV catalogues for benchmarks: plain GenEntry lists, M3U text,
 * Xtream-style JSON lists, and large live or poster panels. Everything draws from an Rng seeded by
 * the caller, and each generator's draws run in a fixed order, so inserting, removing or
 * reordering a draw changes every later entry. generateM3u and generateXtream build on
 * generateEntries, and generateXtream passes each finished list through styledJson. Quirk switches
 * inject irregularities such as ids written as numbers or strings, null fields and stray lines.
 */
#include "catalog_generator.h"

#include <algorithm>
#include <array>
#include <random>
#include <string_view>

namespace orvane::bench {

namespace {

constexpr std::array<std::string_view, 12> kCountries = {"TR", "DE", "UK", "US", "FR", "AR",
                                                         "NL", "IT", "ES", "PL", "AL", "RU"};
constexpr std::array<std::string_view, 16> kChannelWords = {
    "Sport", "News", "Cinema", "Kids", "Music", "Documentary", "Haber", "Spor", "Sinema",
    "Çocuk", "Belgesel", "Nachrichten", "Action", "Comedy", "Drama", "Müzik"};
constexpr std::array<std::string_view, 6> kQualities = {" HD", " FHD", " 4K", " SD", "", " HEVC"};
constexpr std::array<std::string_view, 24> kTitleWords = {
    "Dark", "Night", "Return", "Ölümsüz", "Aşk", "Gölge", "Last", "Empire", "Storm",
    "Kingdom", "Silent", "Yıldız", "Şehir", "Lost", "Golden", "Iron", "Secret", "River",
    "Winter", "Die", "Geheimnis", "Dünya", "Broken", "Wild"};
constexpr std::array<std::string_view, 10> kGenres = {
    "Action", "Drama", "Komedi", "Korku", "Sci-Fi", "Belgesel", "Family", "Thriller",
    "Romance", "Animation"};

// below(n) takes the raw mt19937 output modulo n, giving 0..n-1, so n must be positive. chance(p)
// is true when a uniform draw in [0,1) falls under p, for example on about 30 % of calls with p =
// 0.3.
struct Rng {
  std::mt19937 engine;
  explicit Rng(std::uint32_t seed) : engine(seed) {}
  int below(int n) { return static_cast<int>(engine() % static_cast<std::uint32_t>(n)); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(engine) < p; }
  template <typename A>
  std::string_view pick(const A& a) { return a[below(static_cast<int>(a.size()))]; }
};

// Adult names come at every 47th index (46, 93, ...) and are chosen by parity: 46 gives the
// Turkish name and 93 gives the ADULT one. Live names are fixed by the index, with the country
// from index % 12 and the word from (index / 12) % 16, so index 13 is "DE| News". Movie and series
// names consume one rng draw for the genre; live and adult names consume none.
std::string categoryName(GenKind kind, int index, Rng& rng) {
  const std::string country(kCountries[index % kCountries.size()]);
  if (index % 47 == 46) return index % 2 ? "XXX | ADULT +18" : "Yetişkin 18+";
  switch (kind) {
    case GenKind::Live:
      return country + "| " + std::string(kChannelWords[(index / 12) % kChannelWords.size()]);
    case GenKind::Movie:
      return "VOD " + country + " - " + std::string(rng.pick(kGenres));
    default:
      return "SERIES " + country + " | " + std::string(rng.pick(kGenres));
  }
}

std::string title(Rng& rng, int words) {
  std::string out;
  for (int i = 0; i < words; ++i) {
    if (i) out += ' ';
    out += rng.pick(kTitleWords);
  }
  return out;
}

// Escapes only quote, backslash and newline; every other byte, including UTF-8 sequences, is
// copied unchanged.
void appendEscaped(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  out += '"';
}

// Panels send ids as numbers or texts; `quirks` mixes both.
void appendId(std::string& out, const std::string& id, Rng& rng, bool quirks) {
  if (quirks && rng.chance(0.3)) {
    appendEscaped(out, id);
  } else {
    out += id;
  }
}

// Emits a leading comma, so it must follow an earlier member of the same object. With quirks on, a
// nullable field becomes null about 5 % of the time. Otherwise the value is quoted, and an undrawn
// empty value gives "".
void appendField(std::string& out, std::string_view key, std::string_view value, Rng& rng,
                 bool quirks, bool nullable = true) {
  out += ',';
  appendEscaped(out, key);
  out += ':';
  if (quirks && nullable && rng.chance(0.05)) {
    out += "null";
  } else {
    appendEscaped(out, value);
  }
}

// Ids run 1..count. Names go through appendField with quirks off, so a category name is never
// null.
std::string categoriesJson(GenKind kind, int count, Rng& rng, bool quirks) {
  std::string out = "[";
  for (int i = 0; i < count; ++i) {
    if (i) out += ',';
    out += "{\"category_id\":";
    appendId(out, std::to_string(i + 1), rng, quirks);
    appendField(out, "category_name", categoryName(kind, i, rng), rng, false);
    out += ",\"parent_id\":0}";
  }
  out += ']';
  return out;
}

// One category per 250 items, clamped to 1..400: 100 items give 1, 10 000 give 40, and 100 000 or
// more give 400.
int categoryCount(int items) { return std::max(1, std::min(400, items / 250)); }

}  // namespace

// Re-spaces compact JSON in one pass. Compact style without escaped slashes returns a plain copy.
// Otherwise, characters outside strings gain spacing, with four spaces per level when pretty.
// Inside strings, only '/' may gain a backslash. For example, pretty turns {"a":[]} into {, a
// newline, four spaces, "a": [], a newline, }, and a final newline.
std::string styledJson(std::string_view compact, const JsonStyle& style) {
  if (style.spacing == JsonSpacing::Compact && !style.escapedSlashes) return std::string(compact);
  const bool pretty = style.spacing == JsonSpacing::Pretty;
  const bool spaced = style.spacing != JsonSpacing::Compact;
  std::string out;
  out.reserve(compact.size() + compact.size() / (pretty ? 2 : 8));
  int depth = 0;
  const auto newline = [&](int level) {
    out += '\n';
    out.append(std::size_t(level) * 4, ' ');
  };
  bool inString = false, escaped = false;
  for (std::size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    // The escaped flag makes the character after a backslash skip both the end-of-string test and
    // slash escaping. As a result, an escaped quote does not close the string, and an already
    // escaped slash is not doubled.
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      } else if (c == '/' && style.escapedSlashes) {
        out += '\\';
      }
      out += c;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        out += c;
        break;
      case '{':
      case '[':
        out += c;
        ++depth;
        // Empty containers stay on one line: there is no newline after an opener that is directly
        // followed by its closer, and the matching check below applies before the closer.
        if (pretty && i + 1 < compact.size() && compact[i + 1] != '}' && compact[i + 1] != ']')
          newline(depth);
        break;
      case '}':
      case ']':
        --depth;
        if (pretty && compact[i - 1] != '{' && compact[i - 1] != '[') newline(depth);
        out += c;
        break;
      case ',':
        out += c;
        if (pretty) {
          newline(depth);
        } else if (spaced) {
          out += ' ';
        }
        break;
      case ':':
        out += c;
        if (spaced) out += ' ';
        break;
      default:
        out += c;
    }
  }
  if (pretty) out += '\n';
  return out;
}

std::size_t XtreamLists::totalBytes() const {
  return liveCategories.size() + liveStreams.size() + vodCategories.size() + vodStreams.size() +
         seriesCategories.size() + series.size();
}

std::vector<GenEntry> generateEntries(int count, double liveShare, double movieShare,
                                      std::uint32_t seed) {
  Rng rng(seed);
  std::vector<GenEntry> out;
  out.reserve(static_cast<std::size_t>(count));
  const int live = static_cast<int>(count * liveShare);
  const int movies = static_cast<int>(count * movieShare);
  for (int i = 0; i < count; ++i) {
    GenEntry e;
    e.kind = i < live ? GenKind::Live : (i < live + movies ? GenKind::Movie : GenKind::Episode);
    const int categories = categoryCount(e.kind == GenKind::Live ? live : (e.kind == GenKind::Movie ? movies : count - live - movies));
    const int cat = rng.below(categories);
    e.categoryId = std::to_string(cat + 1);
    e.categoryName = categoryName(e.kind, cat, rng);
    e.id = std::to_string(100000 + i);
    // About 80 % of entries get a logo. The rest keep an empty string, which toItem and
    // generateM3u treat as absent.
    if (rng.chance(0.8)) e.logo = "http://img.provider-example.invalid/images/logos/" + e.id + ".png";
    switch (e.kind) {
      case GenKind::Live:
        // The name is the category's country, a channel word, a number 1..30 and a quality suffix,
        // such as "TR: Sport 12 HD".
        e.name = std::string(kCountries[cat % kCountries.size()]) + ": " +
                 std::string(rng.pick(kChannelWords)) + ' ' + std::to_string(rng.below(30) + 1) +
                 std::string(rng.pick(kQualities));
        if (rng.chance(0.7)) e.tvgId = "ch" + e.id + ".tv";
        break;
      case GenKind::Movie:
        // Years run 1970..2025. The rating is "0" for about 20 % of entries and otherwise ranges
        // from 1.0 to 9.9, a valid bare JSON number either way, which generateXtream relies on
        // when it leaves ratings unquoted.
        e.year = 1970 + rng.below(56);
        e.name = title(rng, 2 + rng.below(3)) + " (" + std::to_string(e.year) + ")";
        e.extension = rng.chance(0.6) ? "mkv" : "mp4";
        e.rating = rng.chance(0.2) ? "0" : std::to_string(rng.below(9) + 1) + "." + std::to_string(rng.below(10));
        break;
      default:
        // Gives names like "Dark Night S03 E17": a season 1..9 and an episode 1..24.
        e.name = title(rng, 2) + " S0" + std::to_string(rng.below(9) + 1) + " E" +
                 std::to_string(rng.below(24) + 1);
        e.extension = "mp4";
        break;
    }
    out.push_back(std::move(e));
  }
  return out;
}

std::string generateM3u(const M3uShape& shape) {
  // A separate generator, derived from the seed, handles layout choices. This way the entries
  // match generateEntries with the same seed, whatever quirks the shape asks for.
  Rng rng(shape.seed ^ 0x5eedu);
  const auto entries = generateEntries(shape.entries, shape.liveShare, shape.movieShare, shape.seed);
  const char* nl = shape.crlf ? "\r\n" : "\n";
  std::string out;
  out.reserve(entries.size() * 260);
  out += "#EXTM3U url-tvg=\"http://epg.example.invalid/guide.xml\"";
  out += nl;
  const std::string creds = "/user123/pass456/";
  for (const GenEntry& e : entries) {
    // The oddLines draws sit behind && and ||, so with oddLines off they are skipped, and the
    // later logo and path draws come out differently.
    if (shape.oddLines && rng.chance(0.01)) out += nl;  // blank line
    if (shape.oddLines && rng.chance(0.005)) {
      out += "#EXTINF:-1,Orphan title";  // a second #EXTINF before one URL: the last one counts
      out += nl;
    }
    // Slots are tvg-id, tvg-name, logo and group-title. An empty slot adds nothing, so reversing
    // keeps omitted attributes omitted. About 10 % of logos use a bare logo attribute.
    std::array<std::string, 4> attributes;
    if (!e.tvgId.empty()) attributes[0] = " tvg-id=\"" + e.tvgId + "\"";
    attributes[1] = " tvg-name=\"" + e.name + "\"";
    if (!e.logo.empty())
      attributes[2] = (rng.chance(0.1) ? " logo=\"" : " tvg-logo=\"") + e.logo + "\"";
    if (!shape.oddLines || !rng.chance(0.01))
      attributes[3] = " group-title=\"" + e.categoryName + "\"";
    if (shape.attributeOrder == M3uAttributeOrder::Reversed)
      std::reverse(attributes.begin(), attributes.end());
    out += "#EXTINF:-1";
    for (const std::string& a : attributes) out += a;
    out += ",";
    out += e.name;
    out += nl;
    if (shape.oddLines && rng.chance(0.02)) {
      out += "#EXTVLCOPT:http-user-agent=VLC/3.0.20";
      out += nl;
    }
    out += shape.host;
    switch (e.kind) {
      // Half of live URLs carry a /live segment and half do not. Movie and series URLs end in the
      // entry's extension.
      case GenKind::Live: out += (rng.chance(0.5) ? "/live" : "") + creds + e.id + ".ts"; break;
      case GenKind::Movie: out += "/movie" + creds + e.id + "." + e.extension; break;
      default: out += "/series" + creds + e.id + "." + e.extension; break;
    }
    out += nl;
  }
  return out;
}

XtreamLists generateXtream(const XtreamShape& shape) {
  // One rng serves all categories and quirk choices, in list order. The entries of each list come
  // from generateEntries with seed + 1, + 2 and + 3, so ids and names do not depend on earlier
  // quirk draws.
  Rng rng(shape.seed);
  XtreamLists lists;
  const bool q = shape.quirks;
  // These counts use the same categoryCount as generateEntries with a single kind, so every
  // stream's category_id falls within its own category list.
  const int liveCats = categoryCount(shape.live), vodCats = categoryCount(shape.movies),
            seriesCats = categoryCount(shape.series);
  lists.liveCategories = categoriesJson(GenKind::Live, liveCats, rng, q);
  lists.vodCategories = categoriesJson(GenKind::Movie, vodCats, rng, q);
  lists.seriesCategories = categoriesJson(GenKind::Series, seriesCats, rng, q);

  const auto live = generateEntries(shape.live, 1.0, 0.0, shape.seed + 1);
  std::string& ls = lists.liveStreams;
  ls.reserve(live.size() * 330);
  ls += '[';
  for (std::size_t i = 0; i < live.size(); ++i) {
    const GenEntry& e = live[i];
    if (i) ls += ',';
    ls += "{\"num\":" + std::to_string(i + 1);
    appendField(ls, "name", e.name, rng, q, false);
    ls += ",\"stream_type\":\"live\",\"stream_id\":";
    appendId(ls, e.id, rng, q);
    appendField(ls, "stream_icon", e.logo, rng, q);
    appendField(ls, "epg_channel_id", e.tvgId, rng, q);
    ls += ",\"added\":\"" + std::to_string(1600000000 + i) + "\"";
    // Only categoryName's adult names contain "18", so is_adult is 1 exactly for entries in those
    // categories.
    ls += ",\"is_adult\":" + std::string(e.categoryName.find("18") != std::string::npos ? "1" : "0");
    ls += ",\"category_id\":";
    // With quirks on, about 1 % of category ids are null, while category_ids always keeps the bare
    // number.
    if (q && rng.chance(0.01)) ls += "null"; else appendEscaped(ls, e.categoryId);
    ls += ",\"category_ids\":[" + e.categoryId + "]";
    // The archive duration 0..7 is drawn separately from tv_archive, so it can be nonzero when the
    // archive is off.
    ls += ",\"custom_sid\":\"\",\"tv_archive\":" + std::string(rng.chance(0.1) ? "1" : "0");
    ls += ",\"direct_source\":\"\",\"tv_archive_duration\":" + std::to_string(rng.below(8)) + "}";
  }
  ls += ']';

  const auto movies = generateEntries(shape.movies, 0.0, 1.0, shape.seed + 2);
  std::string& vs = lists.vodStreams;
  vs.reserve(movies.size() * 380);
  vs += '[';
  for (std::size_t i = 0; i < movies.size(); ++i) {
    const GenEntry& e = movies[i];
    if (i) vs += ',';
    vs += "{\"num\":" + std::to_string(i + 1);
    appendField(vs, "name", e.name, rng, q, false);
    vs += ",\"title\":";
    appendEscaped(vs, e.name);
    vs += ",\"year\":\"" + std::to_string(e.year) + "\"";
    vs += ",\"stream_type\":\"movie\",\"stream_id\":";
    appendId(vs, e.id, rng, q);
    appendField(vs, "stream_icon", e.logo, rng, q);
    vs += ",\"rating\":";
    if (q && rng.chance(0.3)) vs += e.rating; else appendEscaped(vs, e.rating);
    vs += ",\"rating_5based\":" + std::to_string(rng.below(5));
    vs += ",\"added\":\"" + std::to_string(1600000000 + i) + "\"";
    vs += ",\"is_adult\":0,\"category_id\":";
    appendEscaped(vs, e.categoryId);
    vs += ",\"category_ids\":[" + e.categoryId + "]";
    vs += ",\"container_extension\":\"" + e.extension + "\"";
    vs += ",\"custom_sid\":null,\"direct_source\":\"\"}";
  }
  vs += ']';

  const auto shows = generateEntries(shape.series, 0.0, 0.0, shape.seed + 3);
  std::string& ss = lists.series;
  ss.reserve(shows.size() * 700);
  ss += '[';
  for (std::size_t i = 0; i < shows.size(); ++i) {
    const GenEntry& e = shows[i];
    if (i) ss += ',';
    // The name is drawn here as two or three title words, not taken from the Episode name, so it
    // has no season or episode suffix.
    const std::string name = title(rng, 2 + rng.below(2));
    ss += "{\"num\":" + std::to_string(i + 1);
    appendField(ss, "name", name, rng, q, false);
    ss += ",\"title\":";
    appendEscaped(ss, name);
    ss += ",\"year\":\"" + std::to_string(1990 + rng.below(36)) + "\"";
    ss += ",\"stream_type\":\"series\",\"series_id\":";
    appendId(ss, e.id, rng, q);
    appendField(ss, "cover", e.logo, rng, q);
    appendField(ss, "plot", "A story of " + title(rng, 4) + " in a city of " + title(rng, 2) + ".", rng, q);
    appendField(ss, "cast", title(rng, 2) + ", " + title(rng, 2), rng, q);
    appendField(ss, "director", title(rng, 2), rng, q);
    appendField(ss, "genre", std::string(rng.pick(kGenres)), rng, q);
    appendField(ss, "releaseDate", std::to_string(1990 + rng.below(36)) + "-0" + std::to_string(rng.below(9) + 1) + "-1" + std::to_string(rng.below(9)), rng, q);
    ss += ",\"last_modified\":\"" + std::to_string(1600000000 + i) + "\"";
    ss += ",\"rating\":\"" + std::to_string(rng.below(10)) + "\"";
    ss += ",\"rating_5based\":" + std::to_string(rng.below(5)) + ".5";
    ss += ",\"backdrop_path\":[\"http://img.example.invalid/bd/" + e.id + ".jpg\"]";
    ss += ",\"youtube_trailer\":\"\",\"episode_run_time\":\"" + std::to_string(20 + rng.below(40)) + "\"";
    ss += ",\"category_id\":";
    appendEscaped(ss, e.categoryId);
    ss += ",\"category_ids\":[" + e.categoryId + "]}";
  }
  ss += ']';
  // Styling runs last, over every finished list.
  for (std::string* list : {&lists.liveCategories, &lists.liveStreams, &lists.vodCategories,
                            &lists.vodStreams, &lists.seriesCategories, &lists.series})
    *list = styledJson(*list, shape.style);
  return lists;
}

namespace {

struct CountryStyle {
  std::string_view code;     // as providers write it in folder names
  std::string_view flag;     // regional indicator pair
  std::string_view word;     // spelled out
};

constexpr std::array<CountryStyle, 16> kPanelCountries = {{
    {"TR", "🇹🇷", "TURKIYE"},  {"DE", "🇩🇪", "GERMANY"},  {"UK", "🇬🇧", "UNITED KINGDOM"},
    {"US", "🇺🇸", "USA"},      {"FR", "🇫🇷", "FRANCE"},   {"IT", "🇮🇹", "ITALIA"},
    {"ES", "🇪🇸", "SPAIN"},    {"NL", "🇳🇱", "NETHERLANDS"}, {"AR", "🇸🇦", "ARABIC"},
    {"PL", "🇵🇱", "POLAND"},   {"AL", "🇦🇱", "ALBANIA"},  {"EX-YU", "", "BALKAN"},
    {"RO", "🇷🇴", "ROMANIA"},  {"PT", "🇵🇹", "PORTUGAL"}, {"IN", "🇮🇳", "INDIA"},
    {"AZ", "🇦🇿", "AZERBAIJAN"},
}};

constexpr std::array<std::string_view, 14> kFolderGenres = {
    "ULUSAL", "SPOR", "SPORT", "NEWS", "HABER", "BELGESEL", "DOCUMENTARY", "COCUK", "KIDS",
    "MUZIK", "MUSIC", "SINEMA", "CINEMA", "GENEL"};

// Channels of Turkish folders: national brands, sports brands and local stations.
constexpr std::array<std::string_view, 36> kTurkishChannels = {
    "TRT 1", "TRT Haber", "TRT Spor", "TRT Spor Yildiz", "TRT Cocuk", "TRT Belgesel", "Show TV",
    "Star TV", "Kanal D", "ATV", "TV8", "NOW", "NTV", "CNN Turk", "Haberturk", "Halk TV",
    "Beyaz TV", "Kanal 7", "TV100", "A Haber", "A Spor", "S Sport", "S Sport 2", "Exxen Spor 1",
    "Tivibu Spor 1", "Tabii Spor", "Minika Cocuk", "Kral Pop", "Power Turk", "Number1",
    "DMAX", "TLC", "Bloomberg HT", "Tele 1", "Ankara TV", "Izmir Kanal 35"};

constexpr std::array<std::string_view, 24> kForeignChannels = {
    "Sky Sport", "Sky News", "BBC One", "BBC Two", "ESPN", "DAZN", "Eurosport", "RTL", "ZDF",
    "Canal+ Sport", "Rai Uno", "Movistar Futbol", "NOS", "Al Jazeera", "MBC", "Polsat",
    "Top Channel", "Arena Sport", "Pro TV", "RTP", "Star Plus", "AzTV", "CNN", "Discovery"};

constexpr std::array<std::string_view, 8> kPanelQualities = {" HD", " FHD", " 4K", " SD", "",
                                                             " HEVC", " HD backup", " mobile"};

// Every 61st index (60, 121, ...) is an adult folder. Otherwise every 53rd index (52, 105, ...) is
// a foreign-channel folder. Neither draws from rng. Other folders pair the country at index % 16
// with the genre at (index / 16) % 14, and the number rises once every 224 indexes. For example,
// index 17 is Germany with SPOR, number 1, in one of six random styles such as "DE | SPOR 1".
std::string folderName(int index, Rng& rng) {
  if (index % 61 == 60) {
    constexpr std::array<std::string_view, 5> adult = {"XXX | ADULT", "XXX 4K", "FOR ADULTS 18+",
                                                       "DE | XX", "XXX Brazzers"};
    return std::string(adult[std::size_t(index / 61) % adult.size()]) + " " +
           std::to_string(index / 300 + 1);
  }
  if (index % 53 == 52) return "YABANCI KANALLAR " + std::to_string(index / 53);
  const CountryStyle& c = kPanelCountries[std::size_t(index) % kPanelCountries.size()];
  const std::string genre(kFolderGenres[std::size_t(index / 16) % kFolderGenres.size()]);
  const std::string number = " " + std::to_string(index / 224 + 1);
  switch (rng.below(6)) {
    case 0: return std::string(c.code) + " | " + genre + number;
    case 1: return "[" + std::string(c.code) + "] " + genre + number;
    case 2: return c.flag.empty() ? std::string(c.word) + " " + genre + number
                                  : std::string(c.flag) + " " + genre + number;
    case 3: return std::string(c.word) + " - " + genre + number;
    case 4: return std::string(c.code) + ": " + genre + " ★" + number;
    default: return std::string(c.code) + "- " + genre + number;
  }
}

// The country comes from the folder index, as in folderName. Adult folders are recognised by XX or
// ADULT in their name. Turkish folders give 20 % beIN or B numbers, 60 % known brands and 20 %
// numbered local stations. A prefix is added in three of five cases.
std::string liveName(const std::string& folder, int folderIndex, Rng& rng) {
  const CountryStyle& c = kPanelCountries[std::size_t(folderIndex) % kPanelCountries.size()];
  std::string base;
  if (folder.find("XX") != std::string::npos || folder.find("ADULT") != std::string::npos) {
    base = std::string(rng.pick(std::array<std::string_view, 4>{"Private", "Hot", "Night", "Red"})) +
           " " + std::to_string(rng.below(40) + 1);
  } else if (c.code == "TR") {
    const int roll = rng.below(10);
    if (roll < 2) {
      base = rng.chance(0.5) ? "beIN Sports " + std::to_string(rng.below(5) + 1)
                             : "B" + std::to_string(rng.below(5) + 1);
    } else if (roll < 8) {
      base = std::string(rng.pick(kTurkishChannels));
    } else {
      base = "Kanal " + std::to_string(rng.below(300) + 1);
    }
  } else {
    base = rng.chance(0.6) ? std::string(rng.pick(kForeignChannels))
                           : std::string(rng.pick(kChannelWords)) + " " +
                                 std::to_string(rng.below(60) + 1);
  }
  std::string name;
  switch (rng.below(5)) {
    case 0: name = std::string(c.code) + ": " + base; break;
    case 1: name = std::string(c.code) + " | " + base; break;
    case 2: name = std::to_string(rng.below(500) + 1) + ". " + base; break;
    default: name = base; break;
  }
  return name + std::string(rng.pick(kPanelQualities));
}

constexpr std::array<std::string_view, 20> kPosterFolders = {
    "NETFLIX FILMLER", "DISNEY+ DIZILER", "PRIME VIDEO", "HBO MAX", "EXXEN DIZILER",
    "BLUTV FILMLER", "VOD TR - Aksiyon", "VOD TR - Komedi", "VOD TR - Dram", "TR | Korku",
    "Gerilim Filmleri", "Bilim Kurgu", "Animasyon", "Belgesel", "Aile Filmleri",
    "Romantik", "Yerli Filmler", "DE | Filme", "EN | Movies 4K", "TR | Western"};

}  // namespace

// Category ids are "1".."n". shape.categories must be at least 1 whenever channels are requested,
// because rng.below uses it as the modulus.
GenPanel generateLivePanel(const LivePanelShape& shape) {
  Rng rng(shape.seed);
  GenPanel panel;
  panel.categories.reserve(std::size_t(shape.categories));
  for (int i = 0; i < shape.categories; ++i) {
    panel.categories.push_back({std::to_string(i + 1), folderName(i, rng)});
  }
  panel.entries.reserve(std::size_t(shape.channels));
  for (int i = 0; i < shape.channels; ++i) {
    // Folders hold few channels each, the Turkish ones more.
    int folder = rng.below(shape.categories);
    if (rng.chance(0.3)) folder -= folder % int(kPanelCountries.size());
    GenEntry e;
    e.kind = GenKind::Live;
    e.id = std::to_string(200000 + i);
    e.categoryId = panel.categories[std::size_t(folder)].id;
    e.categoryName = panel.categories[std::size_t(folder)].name;
    e.name = liveName(e.categoryName, folder, rng);
    if (rng.chance(0.75)) e.logo = "http://img.provider-example.invalid/l/" + e.id + ".png";
    panel.entries.push_back(std::move(e));
  }
  return panel;
}

// Folder names cycle through kPosterFolders, with an adult name every 47th index. From index 20 on
// they gain a round number: index 25 is "BLUTV FILMLER 2" and index 46 is "Yetişkin 18+ 3".
GenPanel generatePosterTitles(const PosterShape& shape) {
  Rng rng(shape.seed);
  GenPanel panel;
  for (int i = 0; i < shape.categories; ++i) {
    std::string name = i % 47 == 46 ? std::string(i % 2 ? "XXX | ADULT +18" : "Yetişkin 18+")
                                    : std::string(kPosterFolders[std::size_t(i) % kPosterFolders.size()]);
    if (i >= int(kPosterFolders.size())) name += " " + std::to_string(i / int(kPosterFolders.size()) + 1);
    panel.categories.push_back({std::to_string(i + 1), std::move(name)});
  }
  panel.entries.reserve(std::size_t(shape.titles));
  for (int i = 0; i < shape.titles; ++i) {
    const GenCategory& category = panel.categories[std::size_t(rng.below(shape.categories))];
    GenEntry e;
    e.kind = shape.series ? GenKind::Series : GenKind::Movie;
    e.id = std::to_string(300000 + i);
    e.categoryId = category.id;
    e.categoryName = category.name;
    e.year = 1970 + rng.below(56);
    e.name = title(rng, 1 + rng.below(4));
    if (!shape.series) e.name += " (" + std::to_string(e.year) + ")";
    if (rng.chance(0.8)) e.logo = "http://img.provider-example.invalid/p/" + e.id + ".jpg";
    panel.entries.push_back(std::move(e));
  }
  return panel;
}

}  // namespace orvane::bench
