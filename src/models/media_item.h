#pragma once

#include <QString>
#include <QTypeInfo>
#include <QtGlobal>
#include <boost/json/fwd.hpp>
#include <optional>
#include <string>

#include "models/content_type.h"
#include "models/optional_count.h"
#include "models/packed_text.h"

namespace orvane {

class JsonTextWriter;

// The fields MediaItem::copyWith may change; a field left empty keeps the
// current value.
struct MediaItemChanges {
  std::optional<QString> name{};
  std::optional<QString> categoryId{};
  std::optional<QString> logo{};
  std::optional<QString> containerExtension{};
  std::optional<QString> plot{};
  std::optional<QString> rating{};
  std::optional<QString> releaseDate{};
  std::optional<QString> duration{};
  std::optional<QString> genre{};
  std::optional<QString> cover{};
  std::optional<QString> director{};
  std::optional<QString> cast{};
};

// One entry of a catalogue: a live channel, a movie, a series, or an episode
// made playable. The id is "live_", "vod_" or "series_" + the panel's id,
// "m3u_" + n, or "ep_" + episode id. The optional texts are packed into a word each: a
// catalogue holds 150,000 of these.
struct MediaItem {
  QString id{};
  QString name{};
  ContentType type = ContentType::live;
  bool tvArchive = false;  // beside the type, in its padding
  PackedText streamId{};
  PackedText categoryId{};
  PackedText logo{};
  PackedText streamUrl{};
  PackedText containerExtension{};
  PackedText plot{};
  PackedText rating{};
  PackedText releaseDate{};
  PackedText duration{};
  PackedText genre{};
  PackedText cover{};
  PackedText director{};
  PackedText cast{};
  PackedText epgChannelId{};
  OptionalCount tvArchiveDuration{};

  // Strict: throws ParseException on a missing id, name or type, or a value of
  // the wrong type.
  static MediaItem fromJson(const boost::json::object& json);
  boost::json::object toJson() const;
  // Appends the same object as toJson, already encoded as JSON text.
  void appendJsonText(std::string& out) const;
  void appendJsonText(JsonTextWriter& out) const;

  // id, type, streamId, streamUrl, epgChannelId and the archive fields are
  // always kept.
  MediaItem copyWith(const MediaItemChanges& changes) const;

  // Over id, name, type, streamId and categoryId only.
  bool operator==(const MediaItem& other) const;
};

size_t qHash(const MediaItem& item, size_t seed = 0) noexcept;

}  // namespace orvane

// Moved by plain copying in lists: every member is a Qt value, a PackedText or a plain value,
// none of which points into itself. Lets lists of 150,000 entries grow without moving each one.
Q_DECLARE_TYPEINFO(orvane::MediaItem, Q_RELOCATABLE_TYPE);
