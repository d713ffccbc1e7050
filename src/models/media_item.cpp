/*
 * Reads and writes a catalogue entry as JSON, either as a boost::json object or directly as JSON
 * text. Both writers walk kFields in order and switch on each field's kind, so their outputs have
 * the same members in the same order. The reader fetches the fixed members by key and reaches
 * every text member through the member pointer kFields holds for it. copyWith applies the present
 * members of a MediaItemChanges to a copy.
 */
#include "models/media_item.h"

#include "core/utils/json_rules.h"
#include "core/utils/json_text_writer.h"
#include "models/media_item_fields.h"

#include <QHashFunctions>

namespace orvane {

namespace json = boost::json;
using media_item_fields::kFields;
using media_item_fields::Kind;

MediaItem MediaItem::fromJson(const json::object& json) {
  MediaItem item;
  item.id = readText(json, "id");
  item.name = readText(json, "name");
  item.type = contentTypeFromJson(jsonMember(json, "type"));
  for (const auto& f : kFields)
    if (f.kind == Kind::text) item.*f.text = readOptionalText(json, f.key);
  item.tvArchive = readBool(json, "tvArchive");
  item.tvArchiveDuration = readOptionalInt(json, "tvArchiveDuration");
  return item;
}

json::object MediaItem::toJson() const {
  json::object o;
  // Every field gets a member, whether or not its text is present, so the object always has
  // kFields.size() members.
  o.reserve(kFields.size());
  for (const auto& f : kFields) {
    switch (f.kind) {
      case Kind::id:
        o.emplace(f.key, toJsonString(id));
        break;
      case Kind::name:
        o.emplace(f.key, toJsonString(name));
        break;
      case Kind::type:
        o.emplace(f.key, contentTypeName(type));
        break;
      case Kind::text:
        o.emplace(f.key, toJsonValue(this->*f.text));
        break;
      case Kind::flag:
        o.emplace(f.key, tvArchive);
        break;
      case Kind::integer:
        o.emplace(f.key, toJsonValue(tvArchiveDuration));
        break;
    }
  }
  return o;
}

void MediaItem::appendJsonText(JsonTextWriter& out) const {
  // {"id": then ,"name": and so on.
  static const auto kPrefixes = [] {
    std::array<std::string, kFields.size()> prefixes;
    for (size_t i = 0; i < kFields.size(); ++i)
      prefixes[i] = (i == 0 ? "{\"" : ",\"") + std::string(kFields[i].key) + "\":";
    return prefixes;
  }();
  for (size_t i = 0; i < kFields.size(); ++i) {
    const auto& f = kFields[i];
    out.raw(kPrefixes[i]);
    switch (f.kind) {
      case Kind::id:
        out.string(id);
        break;
      case Kind::name:
        out.string(name);
        break;
      case Kind::type:
        // contentTypeName gives a bare member name, so it is written between quotes without going
        // through string escaping.
        out.raw('"');
        out.raw(contentTypeName(type));
        out.raw('"');
        break;
      case Kind::text:
        out.optionalString(this->*f.text);
        break;
      case Kind::flag:
        out.raw(tvArchive ? "true" : "false");
        break;
      case Kind::integer:
        out.optionalInteger(tvArchiveDuration);
        break;
    }
  }
  out.raw('}');
}

void MediaItem::appendJsonText(std::string& out) const {
  JsonTextWriter writer(out);
  appendJsonText(writer);
}

// A present change replaces the value even when it is an empty text, since a PackedText given a
// value is present. An absent change keeps the current value.
MediaItem MediaItem::copyWith(const MediaItemChanges& c) const {
  MediaItem copy = *this;
  if (c.name) copy.name = *c.name;
  if (c.categoryId) copy.categoryId = c.categoryId;
  if (c.logo) copy.logo = c.logo;
  if (c.containerExtension) copy.containerExtension = c.containerExtension;
  if (c.plot) copy.plot = c.plot;
  if (c.rating) copy.rating = c.rating;
  if (c.releaseDate) copy.releaseDate = c.releaseDate;
  if (c.duration) copy.duration = c.duration;
  if (c.genre) copy.genre = c.genre;
  if (c.cover) copy.cover = c.cover;
  if (c.director) copy.director = c.director;
  if (c.cast) copy.cast = c.cast;
  return copy;
}

bool MediaItem::operator==(const MediaItem& o) const {
  return id == o.id && name == o.name && type == o.type && streamId == o.streamId &&
         categoryId == o.categoryId;
}

// Hashes exactly the fields operator== compares, so equal items hash alike. Absent stream and
// category ids hash as null texts.
size_t qHash(const MediaItem& m, size_t seed) noexcept {
  return qHashMulti(seed, m.id, m.name, m.type, m.streamId.value_or(QString()),
                    m.categoryId.value_or(QString()));
}

}  // namespace orvane
