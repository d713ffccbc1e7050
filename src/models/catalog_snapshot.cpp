/*
 * Converts a catalogue snapshot to and from JSON in two ways. One builds and reads a JSON object
 * tree through list helpers. The other writes the text directly, piece by piece, and hands reading
 * to readCatalogText. Both writers emit the same eight keys in the same order. The snapshot also
 * gives typed access to the item and category lists for each content type, with the live lists as
 * the fallback.
 */
#include "models/catalog_snapshot.h"

#include <utility>

#include "core/errors/parse_exception.h"
#include "core/utils/json_rules.h"
#include "core/utils/json_text_writer.h"
#include "models/catalog_text_reader.h"

namespace orvane {

namespace json = boost::json;

namespace {

template <typename T>
QList<T> readList(const json::object& object, std::string_view key) {
  const json::value* v = jsonMember(object, key);
  // A missing or null member gives an empty list. Any other non-array value throws, naming the
  // key.
  if (!v || v->is_null()) return {};
  if (!v->is_array()) {
    throw ParseException(QStringLiteral("Unreadable JSON: \"%1\" must be a list")
                             .arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
  }
  const json::array& array = v->get_array();
  QList<T> list;
  list.reserve(qsizetype(array.size()));
  for (const json::value& element : array) list.push_back(T::fromJson(requireObject(element, key)));
  return list;
}

template <typename T>
json::array writeList(const QList<T>& list) {
  json::array array;
  array.reserve(size_t(list.size()));
  for (const T& element : list) array.emplace_back(element.toJson());
  return array;
}

template <typename T>
void appendList(JsonTextWriter& out, std::string_view keyAndOpen, const QList<T>& list) {
  // keyAndOpen carries the leading comma or brace, the key and the opening bracket, for example
  // ",\"liveStreams\":[".
  out.raw(keyAndOpen);
  bool first = true;
  for (const T& element : list) {
    // A comma goes before every element but the first, so an empty list gives "[]".
    if (!first) out.raw(',');
    first = false;
    element.appendJsonText(out);
  }
  out.raw(']');
}

}  // namespace

const CatalogSnapshot& CatalogSnapshot::empty() {
  // A function-local static, built once on first use and shared by every caller.
  static const CatalogSnapshot kEmpty;
  return kEmpty;
}

CatalogSnapshot CatalogSnapshot::fromJson(const json::object& json) {
  CatalogSnapshot s;
  s.liveCategories = readList<Category>(json, "liveCategories");
  s.liveStreams = readList<MediaItem>(json, "liveStreams");
  s.vodCategories = readList<Category>(json, "vodCategories");
  s.vodStreams = readList<MediaItem>(json, "vodStreams");
  s.seriesCategories = readList<Category>(json, "seriesCategories");
  s.seriesList = readList<MediaItem>(json, "seriesList");
  s.fetchedAt = readOptionalDateText(json, "fetchedAt");
  s.playlistId = readOptionalText(json, "playlistId");
  return s;
}

json::object CatalogSnapshot::toJson() const {
  json::object o;
  o.reserve(8);
  o.emplace("liveCategories", writeList(liveCategories));
  o.emplace("liveStreams", writeList(liveStreams));
  o.emplace("vodCategories", writeList(vodCategories));
  o.emplace("vodStreams", writeList(vodStreams));
  o.emplace("seriesCategories", writeList(seriesCategories));
  o.emplace("seriesList", writeList(seriesList));
  o.emplace("fetchedAt", toJsonValue(fetchedAt));
  o.emplace("playlistId", toJsonValue(playlistId));
  return o;
}

std::string CatalogSnapshot::toJsonText() const {
  std::string text;
  const qsizetype items = liveStreams.size() + vodStreams.size() + seriesList.size();
  // The capacity estimate is 480 bytes per item plus 65536. For 10,000 items that is 4,865,536
  // bytes; categories are not counted.
  JsonTextWriter out(text, size_t(items) * 480 + 65536);
  appendList(out, "{\"liveCategories\":[", liveCategories);
  appendList(out, ",\"liveStreams\":[", liveStreams);
  appendList(out, ",\"vodCategories\":[", vodCategories);
  appendList(out, ",\"vodStreams\":[", vodStreams);
  appendList(out, ",\"seriesCategories\":[", seriesCategories);
  appendList(out, ",\"seriesList\":[", seriesList);
  out.raw(",\"fetchedAt\":");
  out.optionalDate(fetchedAt);
  out.raw(",\"playlistId\":");
  out.optionalString(playlistId);
  out.raw('}');
  return text;
}

CatalogSnapshot CatalogSnapshot::fromJsonText(std::string_view text) {
  return readCatalogText(text);
}

CatalogSnapshot CatalogSnapshot::copyWith(std::optional<QString> newPlaylistId) const {
  CatalogSnapshot copy = *this;
  // A null argument keeps the current playlist id, so this cannot clear it.
  if (newPlaylistId) copy.playlistId = std::move(newPlaylistId);
  return copy;
}

// fetchedAt is not compared, so two snapshots that differ only in fetch time are equal.
bool CatalogSnapshot::operator==(const CatalogSnapshot& o) const {
  return liveCategories == o.liveCategories && liveStreams == o.liveStreams &&
         vodCategories == o.vodCategories && vodStreams == o.vodStreams &&
         seriesCategories == o.seriesCategories && seriesList == o.seriesList &&
         playlistId == o.playlistId;
}

const QList<MediaItem>& CatalogSnapshot::items(ContentType kind) const {
  switch (kind) {
    case ContentType::vod:
      return vodStreams;
    case ContentType::series:
      return seriesList;
    case ContentType::live:
      break;
  }
  // Live, and any value outside the switch, returns liveStreams.
  return liveStreams;
}

QList<MediaItem>& CatalogSnapshot::items(ContentType kind) {
  // The non-const overload reuses the const one and casts the const away, which is valid because
  // *this is not const here.
  return const_cast<QList<MediaItem>&>(std::as_const(*this).items(kind));
}

const QList<Category>& CatalogSnapshot::categories(ContentType kind) const {
  switch (kind) {
    case ContentType::vod:
      return vodCategories;
    case ContentType::series:
      return seriesCategories;
    case ContentType::live:
      break;
  }
  return liveCategories;
}

}  // namespace orvane
