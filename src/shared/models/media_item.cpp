/*
 * Converts MediaItem to and from JSON and provides copies with changes, equality and hashing. Two
 * tables of member pointers list the optional text fields with their keys. This way fromJson,
 * toJson and appendJsonText walk the same fields in the same key order: id, name, type, the
 * leading texts, the trailing texts, then tvArchive and tvArchiveDuration.
 */
#include "shared/models/media_item.h"

#include <QHashFunctions>
#include <array>

#include "core/errors/parse_exception.h"
#include "core/utils/json_rules.h"

namespace orvane {

namespace json = boost::json;

namespace {

using OptionalText = std::optional<QString> MediaItem::*;

// One optional text field: its JSON key and a pointer to the member, read as item.*member or
// this->*member.
struct TextField {
  const char* key;
  OptionalText member;
};

// The optional texts in their JSON order: after "type" ...
constexpr std::array<TextField, 2> kLeadingTexts{{
    {"streamId", &MediaItem::streamId},
    {"categoryId", &MediaItem::categoryId},
}};

// ... and then up to "epgChannelId", before "tvArchive".
constexpr std::array<TextField, 12> kTrailingTexts{{
    {"logo", &MediaItem::logo},
    {"streamUrl", &MediaItem::streamUrl},
    {"containerExtension", &MediaItem::containerExtension},
    {"plot", &MediaItem::plot},
    {"rating", &MediaItem::rating},
    {"releaseDate", &MediaItem::releaseDate},
    {"duration", &MediaItem::duration},
    {"genre", &MediaItem::genre},
    {"cover", &MediaItem::cover},
    {"director", &MediaItem::director},
    {"cast", &MediaItem::cast},
    {"epgChannelId", &MediaItem::epgChannelId},
}};

// Writes ,"key":value including the leading comma, so at least one member must already have been
// written; an absent text becomes null.
void appendKeyedText(std::string& out, const char* key, const std::optional<QString>& text) {
  out += ",\"";
  out += key;
  out += "\":";
  if (text)
    appendJsonString(out, *text);
  else
    out += "null";
}

}  // namespace

MediaItem MediaItem::fromJson(const json::object& json) {
  MediaItem item;
  item.id = readText(json, "id");
  item.name = readText(json, "name");
  item.type = contentTypeFromJson(jsonMember(json, "type"));
  for (const auto& f : kLeadingTexts) item.*f.member = readOptionalText(json, f.key);
  for (const auto& f : kTrailingTexts) item.*f.member = readOptionalText(json, f.key);
  item.tvArchive = readBool(json, "tvArchive");
  item.tvArchiveDuration = readOptionalInt(json, "tvArchiveDuration");
  return item;
}

json::object MediaItem::toJson() const {
  json::object o;
  // 19 keys: id, name, type, 2 leading texts, 12 trailing texts, tvArchive and tvArchiveDuration.
  o.reserve(19);
  o.emplace("id", toJsonString(id));
  o.emplace("name", toJsonString(name));
  o.emplace("type", contentTypeName(type));
  for (const auto& f : kLeadingTexts) o.emplace(f.key, toJsonValue(this->*f.member));
  for (const auto& f : kTrailingTexts) o.emplace(f.key, toJsonValue(this->*f.member));
  o.emplace("tvArchive", tvArchive);
  o.emplace("tvArchiveDuration", toJsonValue(tvArchiveDuration));
  return o;
}

void MediaItem::appendJsonText(std::string& out) const {
  out += "{\"id\":";
  appendJsonString(out, id);
  out += ",\"name\":";
  appendJsonString(out, name);
  // The type name is written as contentTypeName gives it, between literal quotes.
  out += ",\"type\":\"";
  out += contentTypeName(type);
  out.push_back('"');
  for (const auto& f : kLeadingTexts) appendKeyedText(out, f.key, this->*f.member);
  for (const auto& f : kTrailingTexts) appendKeyedText(out, f.key, this->*f.member);
  out += tvArchive ? ",\"tvArchive\":true" : ",\"tvArchive\":false";
  out += ",\"tvArchiveDuration\":";
  // An absent duration becomes null; a duration of 7 gives "tvArchiveDuration":7.
  out += tvArchiveDuration ? std::to_string(*tvArchiveDuration) : std::string("null");
  out.push_back('}');
}

// Only the changes that are set replace the copy's values. id, type, streamId, streamUrl,
// epgChannelId and the archive fields are not handled here and keep their values.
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

// Equality looks only at identity fields, so two items that differ only in logo or plot compare
// equal.
bool MediaItem::operator==(const MediaItem& o) const {
  return id == o.id && name == o.name && type == o.type && streamId == o.streamId &&
         categoryId == o.categoryId;
}

// Hashes the same five fields that operator== compares, so equal items hash alike. Absent and
// empty ids hash the same, while operator== still tells them apart.
size_t qHash(const MediaItem& m, size_t seed) noexcept {
  return qHashMulti(seed, m.id, m.name, m.type, m.streamId.value_or(QString()),
                    m.categoryId.value_or(QString()));
}

}  // namespace orvane
