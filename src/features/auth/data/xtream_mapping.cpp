/*
 * Turns Xtream panel JSON answers, already parsed by simdjson, into the app's categories, list
 * items, series details, movie details and guide programs. The helpers in the anonymous namespace
 * read one optional element (a Slot) as text, integer, flag or time, and treat an absent key and a
 * JSON null alike. This lets each public mapper list only its keys and its fallbacks. List answers
 * go through listOf, which takes a bare array or the first array found inside an object, and
 * mapItems with collect reads each entry's wanted keys in one pass. Non-object entries are skipped
 * in lists but throw ParseException in seasons, episodes and guide listings.
 */
#include "features/auth/data/xtream_mapping.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "core/errors/network_exception.h"
#include "core/errors/parse_exception.h"
#include "core/utils/json_rules.h"
#include "core/utils/text_rules.h"
#include "core/utils/utf8_text.h"
#include "features/auth/data/xtream_json_document.h"

namespace orvane {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using Slot = std::optional<element>;

QString fromUtf8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The "text" rule: a value as text, none for absent or null.
std::optional<QString> text(const Slot& v) {
  // Absent gives none here, and so does JSON null below, so callers can fall back with value_or or
  // orElse.
  if (!v) return std::nullopt;
  switch (v->type()) {
    case element_type::STRING: return fromUtf8(v->get_string().value_unsafe());
    case element_type::INT64: return QString::number(v->get_int64().value_unsafe());
    case element_type::UINT64: return QString::number(v->get_uint64().value_unsafe());
    // Doubles, like arrays and objects below, take the shared JSON text form rather than
    // QString::number, so they read as their JSON spelling.
    case element_type::DOUBLE:
      return jsonTextForm(boost::json::value(v->get_double().value_unsafe()));
    case element_type::BOOL:
      return v->get_bool().value_unsafe() ? QStringLiteral("true") : QStringLiteral("false");
    case element_type::NULL_VALUE: return std::nullopt;
    case element_type::ARRAY:
    case element_type::OBJECT: return jsonTextForm(toBoostValue(*v));
  }
  return std::nullopt;
}

// Absent or null becomes the literal text "null", so ids always have some text; a list entry with
// no stream_id gets the id "live_null", for example.
QString forcedText(const Slot& v) { return text(v).value_or(QStringLiteral("null")); }
// Absent or null becomes an empty string, for names and titles that must not be unset.
QString nameText(const Slot& v) { return text(v).value_or(QString()); }

// Only a native INT64 is taken directly. UINT64, doubles and text go through their text and
// integerOf, so "42" and 42 both give 42, while 4.5 or "4.5" give none because integerOf accepts
// digits only.
std::optional<qint64> integer(const Slot& v) {
  if (v && v->type() == element_type::INT64) return v->get_int64().value_unsafe();
  const auto t = text(v);
  return t ? XtreamMapping::integerOf(*t) : std::nullopt;
}

std::optional<int> toInt(std::optional<qint64> n) {
  // Out-of-range values give none rather than wrapping: 3000000000 fits qint64 but not int, so it
  // yields none.
  if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*n);
}

std::optional<int> smallInteger(const Slot& v) { return toInt(integer(v)); }

// The first value that says something: panels write "0", "null" or blanks for nothing.
std::optional<QString> pick(std::initializer_list<Slot> slots) {
  for (const Slot& slot : slots) {
    const auto t = text(slot);
    if (!t) continue;
    QString value = trimText(*t);
    if (value.isEmpty() || value == QLatin1String("0") ||
        value.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
      continue;
    return value;
  }
  return std::nullopt;
}

// Keeps the first when it holds a value, even an empty string; unlike pick it does not skip "0" or
// blanks.
template <typename T>
std::optional<T> orElse(std::optional<T> first, std::optional<T> second) {
  return first ? std::move(first) : std::move(second);
}

// A missing key and an explicit JSON null both count as null.
bool isNull(const Slot& v) { return !v || v->type() == element_type::NULL_VALUE; }

Slot field(const std::optional<simdjson::dom::object>& obj, std::string_view key) {
  if (!obj) return std::nullopt;
  element value;
  // get returns a non-zero error code when the key is missing, which maps to none.
  if (obj->at_key(key).get(value)) return std::nullopt;
  return value;
}

std::optional<simdjson::dom::object> asObject(const Slot& v) {
  simdjson::dom::object obj;
  if (!v || v->get(obj)) return std::nullopt;
  return obj;
}

std::optional<simdjson::dom::array> asArray(const Slot& v) {
  simdjson::dom::array arr;
  if (!v || v->get(arr)) return std::nullopt;
  return arr;
}

// A document that failed to parse has no root, which makes every mapper return its empty or
// fallback result.
Slot rootOf(const XtreamJson& json) {
  if (!json.document()) return std::nullopt;
  return json.document()->root;
}

// A list answer's list: the answer itself, else the first list among an object's values.
std::optional<simdjson::dom::array> listOf(const XtreamJson& json) {
  const Slot root = rootOf(json);
  if (auto arr = asArray(root)) return arr;
  if (auto obj = asObject(root)) {
    for (auto member : *obj)
      if (auto arr = asArray(member.value)) return arr;
  }
  return std::nullopt;
}

// Reads the named members of an object in one pass; list entries are many, their keys few.
template <size_t N>
std::array<Slot, N> collect(simdjson::dom::object obj, const std::array<std::string_view, N>& keys) {
  // Slots whose key never appears stay empty. A key that repeats in one object is overwritten by
  // its later member, because the break only ends the inner key loop.
  std::array<Slot, N> out;
  for (auto member : obj) {
    for (size_t i = 0; i < N; ++i) {
      if (member.key == keys[i]) {
        out[i] = member.value;
        break;
      }
    }
  }
  return out;
}

// Calls `fill` with a fresh item and the collected members of every object in the list.
template <size_t N, typename Fill>
QList<MediaItem> mapItems(const XtreamJson& answer, const std::array<std::string_view, N>& keys,
                          Fill fill) {
  QList<MediaItem> out;
  const auto list = listOf(answer);
  if (!list) return out;
  // Reserves for every entry, including the non-object ones that the loop then skips.
  out.reserve(static_cast<qsizetype>(list->size()));
  for (element entry : *list) {
    simdjson::dom::object obj;
    if (entry.get(obj)) continue;
    // The item is appended first and filled in place, so fill writes straight into the returned
    // list.
    fill(out.emplace_back(), collect(obj, keys));
  }
  return out;
}

// Only numeric 1 or boolean true count: the text "1", as well as 2 or 0, gives false.
bool isArchiveFlag(const Slot& v) {
  if (!v) return false;
  switch (v->type()) {
    case element_type::INT64: return v->get_int64().value_unsafe() == 1;
    case element_type::UINT64: return v->get_uint64().value_unsafe() == 1;
    case element_type::DOUBLE: return v->get_double().value_unsafe() == 1.0;
    case element_type::BOOL: return v->get_bool().value_unsafe();
    default: return false;
  }
}

// Panels send seconds or milliseconds since the epoch, or a date-time text.
DateTime parseEpgTime(const Slot& v) {
  // An absent or null time becomes the current time rather than failing the entry.
  if (isNull(v)) return DateTime::now();
  std::optional<qint64> n;
  if (v->type() == element_type::INT64) {
    n = v->get_int64().value_unsafe();
  } else {
    const QString t = text(v).value_or(QString());
    n = XtreamMapping::integerOf(t);
    // Text that is not a plain integer is tried as a date-time, and unparseable text falls back to
    // now.
    if (!n) return DateTime::tryParse(t).value_or(DateTime::now());
  }
  // Values up to 9,999,999,999 are read as seconds and larger ones as milliseconds: 1700000000
  // becomes 1700000000000 ms, while 1700000000000 is used as it is.
  if (*n <= 9'999'999'999LL) {
    // Checks the lower bound before multiplying by 1000, so a very negative second count throws
    // out_of_range instead of overflowing.
    if (*n < -DateTime::kMaxMilliseconds / 1000) throw std::out_of_range("guide time");
    return DateTime::fromMillisecondsSinceEpoch(*n * 1000, false);
  }
  return DateTime::fromMillisecondsSinceEpoch(*n, false);
}

// Skips only absent and null slots; an empty string or 0 still counts as present.
Slot firstPresent(std::initializer_list<Slot> slots) {
  for (const Slot& s : slots)
    if (!isNull(s)) return s;
  return std::nullopt;
}

[[noreturn]] void failSeriesEntry() {
  throw ParseException(QStringLiteral("Failed to load series info"));
}

// A seasons value that is not an array gives an empty list. The number comes from season_number,
// else from id when that is null or absent, else 0.
QList<SeriesSeason> readSeasons(const Slot& seasons) {
  QList<SeriesSeason> out;
  const auto list = asArray(seasons);
  if (!list) return out;
  for (element entry : *list) {
    const auto obj = asObject(entry);
    if (!obj) failSeriesEntry();
    const Slot number = field(obj, "season_number");
    SeriesSeason& season = out.emplace_back();
    season.number = smallInteger(isNull(number) ? field(obj, "id") : number).value_or(0);
    season.name = text(field(obj, "name"));
    season.cover = text(field(obj, "cover"));
    season.episodeCount = smallInteger(field(obj, "episode_count"));
  }
  return out;
}

// Title falls back to "Episode " plus the episode_num text, the extension to "mp4", and the image
// to the entry's own cover when info has no movie_image.
SeriesEpisode readEpisode(const Slot& entry, int season) {
  const auto obj = asObject(entry);
  if (!obj) failSeriesEntry();
  const Slot num = field(obj, "episode_num");
  SeriesEpisode episode;
  episode.id = forcedText(field(obj, "id"));
  episode.title = text(field(obj, "title"))
                      .value_or(QStringLiteral("Episode ") + text(num).value_or(QString()));
  episode.season = season;
  episode.episodeNum = smallInteger(num).value_or(0);
  episode.containerExtension =
      text(field(obj, "container_extension")).value_or(QStringLiteral("mp4"));
  const auto info = asObject(field(obj, "info"));
  episode.plot = text(field(info, "plot"));
  episode.duration = text(field(info, "duration"));
  episode.image = orElse(text(field(info, "movie_image")), text(field(obj, "cover")));
  return episode;
}

// Episodes come as an object keyed by season; members that are not arrays are skipped, and a key
// that is not an integer puts its episodes in season 0.
void readEpisodes(const Slot& episodes, SeriesInfo& out) {
  const auto byKey = asObject(episodes);
  if (!byKey) return;
  for (auto member : *byKey) {
    const auto list = asArray(member.value);
    if (!list) continue;
    const QString key = fromUtf8(member.key);
    const std::optional<int> number = toInt(XtreamMapping::integerOf(key));
    QList<SeriesEpisode> season;
    for (element entry : *list) season.append(readEpisode(entry, number.value_or(0)));
    // Stable sort keeps the panel's order among episodes sharing a number.
    std::stable_sort(season.begin(), season.end(),
                     [](const auto& a, const auto& b) { return a.episodeNum < b.episodeNum; });
    // Stored under the key text as sent, not the parsed number.
    out.episodes.insert(key, season);
    const bool known = number && std::any_of(out.seasons.begin(), out.seasons.end(),
                                             [&](const auto& s) { return s.number == *number; });
    // A season that only the episodes mention gets a bare entry with no name, cover or count; a
    // key "2" with no season 2 in the seasons list appends season 2.
    if (!known) out.seasons.append(SeriesSeason{number.value_or(0), {}, {}, {}});
  }
}

}  // namespace

// A null pointer and a JSON null both give none; every other value gets its JSON text form.
std::optional<QString> XtreamMapping::textOf(const boost::json::value* value) {
  if (!value || value->is_null()) return std::nullopt;
  return jsonTextForm(*value);
}

// Accepts only an optional sign and ASCII digits after trimming, so "1.0", "1e3" and "1 000" all
// give none.
std::optional<qint64> XtreamMapping::integerOf(QStringView text) {
  const QString t = trimText(text);
  qsizetype i = 0;
  const bool negative = t.startsWith(QLatin1Char('-'));
  if (negative || t.startsWith(QLatin1Char('+'))) i = 1;
  // An empty string or a lone sign gives none.
  if (i >= t.size()) return std::nullopt;
  quint64 n = 0;
  // The negative limit is one higher, so "-9223372036854775808" is accepted while
  // "9223372036854775808" gives none.
  const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                 : quint64(std::numeric_limits<qint64>::max());
  for (; i < t.size(); ++i) {
    const char16_t c = t[i].unicode();
    if (c < '0' || c > '9') return std::nullopt;
    const quint64 digit = c - '0';
    // Rejects before multiplying whenever the next step would pass the limit, so overflow never
    // happens.
    if (n > (limit - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  // Unsigned negation wraps to the two's complement value, which is how the qint64 minimum is
  // reached without overflow.
  return negative ? static_cast<qint64>(0 - n) : static_cast<qint64>(n);
}

// Non-object entries are skipped; parent_id is read only when withParent is set, else it stays
// none.
QList<Category> XtreamMapping::categories(const XtreamJson& answer, bool withParent) {
  static constexpr std::array<std::string_view, 3> kKeys{"category_id", "category_name",
                                                         "parent_id"};
  QList<Category> out;
  const auto list = listOf(answer);
  if (!list) return out;
  for (element entry : *list) {
    simdjson::dom::object obj;
    if (entry.get(obj)) continue;
    const auto f = collect(obj, kKeys);
    out.append(Category{forcedText(f[0]), nameText(f[1]),
                        withParent ? text(f[2]) : std::nullopt});
  }
  return out;
}

// f holds the slots in kKeys order, so f[1] is stream_id and f[6] is tv_archive_duration; the id
// is "live_" plus the stream id.
QList<MediaItem> XtreamMapping::liveStreams(const XtreamJson& answer) {
  static constexpr std::array<std::string_view, 7> kKeys{
      "name",           "stream_id",  "category_id",        "stream_icon",
      "epg_channel_id", "tv_archive", "tv_archive_duration"};
  return mapItems(answer, kKeys, [](MediaItem& item, const auto& f) {
    item.streamId = forcedText(f[1]);
    item.id = QStringLiteral("live_") + *item.streamId;
    item.name = nameText(f[0]);
    item.type = ContentType::live;
    item.categoryId = text(f[2]);
    item.logo = text(f[3]);
    item.epgChannelId = text(f[4]);
    item.tvArchive = isArchiveFlag(f[5]);
    item.tvArchiveDuration = integer(f[6]);
  });
}

// Rating prefers rating and falls to rating_5based when that is absent, blank, "0" or "null";
// release date tries year, then both releaseDate spellings; the cover copies the icon.
QList<MediaItem> XtreamMapping::vodStreams(const XtreamJson& answer) {
  static constexpr std::array<std::string_view, 10> kKeys{
      "name",   "stream_id",     "category_id", "stream_icon", "container_extension",
      "rating", "rating_5based", "year",        "releaseDate", "releasedate"};
  return mapItems(answer, kKeys, [](MediaItem& item, const auto& f) {
    item.streamId = forcedText(f[1]);
    item.id = QStringLiteral("vod_") + *item.streamId;
    item.name = nameText(f[0]);
    item.type = ContentType::vod;
    item.categoryId = text(f[2]);
    item.logo = text(f[3]);
    item.cover = item.logo;
    item.containerExtension = text(f[4]).value_or(QStringLiteral("mp4"));
    item.rating = pick({f[5], f[6]});
    item.releaseDate = pick({f[7], f[8], f[9]});
  });
}

// Unlike vodStreams, rating and release date use text rather than pick, so a "0" from the panel is
// kept.
QList<MediaItem> XtreamMapping::series(const XtreamJson& answer) {
  static constexpr std::array<std::string_view, 9> kKeys{
      "name",   "series_id", "category_id", "cover",       "plot",
      "rating", "genre",     "releaseDate", "release_date"};
  return mapItems(answer, kKeys, [](MediaItem& item, const auto& f) {
    item.streamId = forcedText(f[1]);
    item.id = QStringLiteral("series_") + *item.streamId;
    item.name = nameText(f[0]);
    item.type = ContentType::series;
    item.categoryId = text(f[2]);
    item.logo = text(f[3]);
    item.cover = item.logo;
    item.plot = text(f[4]);
    item.rating = text(f[5]);
    item.genre = text(f[6]);
    item.releaseDate = orElse(text(f[7]), text(f[8]));
  });
}

// A root that is not an object throws NetworkException. Info fields override the list item and
// fall back to it field by field; the id, stream id and category always come from the given item.
SeriesInfo XtreamMapping::seriesInfo(const XtreamJson& answer, const MediaItem& series) {
  const auto root = asObject(rootOf(answer));
  if (!root) throw NetworkException(QStringLiteral("Failed to load series info"));
  const auto info = asObject(field(root, "info"));
  const auto infoText = [&](std::string_view key) { return text(field(info, key)); };

  SeriesInfo out;
  MediaItem& item = out.item;
  item.id = series.id;
  item.streamId = series.streamId;
  item.categoryId = series.categoryId;
  item.type = ContentType::series;
  item.name = infoText("name").value_or(series.name);
  item.logo = orElse(infoText("cover"), series.logo);
  item.cover = orElse(infoText("cover"), series.cover);
  item.plot = orElse(infoText("plot"), series.plot);
  item.rating = orElse(infoText("rating"), series.rating);
  item.genre = orElse(infoText("genre"), series.genre);
  item.releaseDate =
      orElse(orElse(infoText("releaseDate"), infoText("release_date")), series.releaseDate);
  item.duration = pick({field(info, "episode_run_time"), field(info, "duration")});
  item.director = pick({field(info, "director")});
  item.cast = pick({field(info, "cast"), field(info, "actors")});
  item.tvArchive = false;

  out.seasons = readSeasons(field(root, "seasons"));
  readEpisodes(field(root, "episodes"), out);
  // Sorted after readEpisodes so that seasons appended there also fall into number order.
  std::stable_sort(out.seasons.begin(), out.seasons.end(),
                   [](const auto& a, const auto& b) { return a.number < b.number; });
  return out;
}

// A root that is not an object returns the movie untouched. Each change comes from info through
// pick, so blanks, "0" and "null" are left as none.
MediaItem XtreamMapping::vodInfo(const XtreamJson& answer, const MediaItem& movie) {
  const auto root = asObject(rootOf(answer));
  if (!root) return movie;
  const auto info = asObject(field(root, "info"));
  const auto data = asObject(field(root, "movie_data"));
  const auto in = [&](std::string_view key) { return field(info, key); };

  std::optional<QString> image = pick({in("movie_image"), in("cover_big"), in("cover")});
  if (!image) {
    const auto backdrops = asArray(in("backdrop_path"));
    // Only when no image key has a value is the first backdrop used, and only if the array is
    // non-empty.
    if (backdrops && backdrops->size() > 0) image = text(backdrops->at(0).value_unsafe());
  }
  MediaItemChanges changes;
  changes.name = orElse(pick({in("name")}), pick({field(data, "name")}));
  changes.logo = image;
  changes.cover = image;
  changes.plot = pick({in("plot"), in("description")});
  changes.rating = pick({in("rating"), in("rating_5based")});
  changes.genre = pick({in("genre")});
  changes.releaseDate =
      pick({in("releasedate"), in("releaseDate"), in("release_date"), in("year")});
  changes.director = pick({in("director")});
  changes.cast = pick({in("cast"), in("actors")});
  // duration_secs is a raw text fallback, so unlike the other keys a "0" there is kept.
  changes.duration = orElse(pick({in("duration")}), text(in("duration_secs")));
  changes.containerExtension = pick({field(data, "container_extension")});
  changes.categoryId = pick({field(data, "category_id")});
  return movie.copyWith(changes);
}

// The root may be the list itself or an object holding it under epg_listings; an object without
// that key gives an empty list.
QList<EpgProgram> XtreamMapping::epgListings(const XtreamJson& answer, const QString& streamId) {
  QList<EpgProgram> out;
  const Slot root = rootOf(answer);
  std::optional<simdjson::dom::array> entries = asArray(root);
  if (const auto obj = asObject(root)) entries = asArray(field(obj, "epg_listings"));
  if (!entries) return out;
  for (element entry : *entries) {
    const auto obj = asObject(entry);
    // One unreadable entry fails the whole listing rather than being skipped.
    if (!obj) throw ParseException(QStringLiteral("Unreadable guide entry"));
    EpgProgram& program = out.emplace_back();
    program.title = decodeMaybeBase64(nameText(field(obj, "title")));
    program.start = parseEpgTime(firstPresent({field(obj, "start"), field(obj, "start_timestamp")}));
    program.end = parseEpgTime(
        firstPresent({field(obj, "end"), field(obj, "stop"), field(obj, "stop_timestamp")}));
    program.description = decodeMaybeBase64(nameText(field(obj, "description")));
    // The channel comes from the caller's stream id, never from the entry.
    program.channelId = streamId;
  }
  return out;
}

// Returns the text unchanged when any character lies outside the base64 alphabets (a space, for
// example), when the length cannot hold whole bytes, when decoding fails, or when the result is
// not strict UTF-8 or is blank. A plain word made only of letters and digits is also valid input,
// so it stays as it is only through those last checks.
QString XtreamMapping::decodeMaybeBase64(const QString& text) {
  if (text.isEmpty()) return {};
  QByteArray bytes;
  // Three extra bytes leave room for the padding added below.
  bytes.reserve(text.size() + 3);
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
    if (plain || u == '+' || u == '/' || u == '=') {
      bytes.append(static_cast<char>(u));
    } else if (u == '-' || u == '_') {
      bytes.append(u == '-' ? '+' : '/');  // URL-safe alphabet
    } else {
      return text;
    }
  }
  qsizetype data = bytes.size();
  while (data > 0 && bytes[data - 1] == '=') --data;
  // After stripping '=', six data characters pad to eight and decode; five characters leave 5 % 4
  // == 1 and the text is returned as it is.
  if (data % 4 == 1) return text;  // a last group too short to hold a byte
  while (bytes.size() % 4 != 0) bytes.append('=');
  const auto decoded = QByteArray::fromBase64Encoding(
      bytes, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) return text;
  const std::optional<QString> result = decodeUtf8Strict(decoded.decoded);
  if (!result || isBlankText(*result)) return text;
  return *result;
}

}  // namespace orvane
