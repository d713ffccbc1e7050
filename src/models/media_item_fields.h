#pragma once

#include "models/media_item.h"

#include <array>
#include <string_view>

// The JSON keys of MediaItem in the order toJson writes them, shared by its readers and writers.
namespace orvane::media_item_fields {

enum class Kind { id, name, type, text, flag, integer };

struct Field {
  constexpr Field(std::string_view k, Kind d) : key(k), kind(d) {}
  constexpr Field(std::string_view k, PackedText MediaItem::*t)
      : key(k), kind(Kind::text), text(t) {}

  std::string_view key;
  Kind kind;
  // For Kind::text.
  PackedText MediaItem::*text = nullptr;
};

inline constexpr std::array<Field, 19> kFields{{
    {"id", Kind::id},
    {"name", Kind::name},
    {"type", Kind::type},
    {"streamId", &MediaItem::streamId},
    {"categoryId", &MediaItem::categoryId},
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
    {"tvArchive", Kind::flag},
    {"tvArchiveDuration", Kind::integer},
}};

// Index in kFields of `key`, trying `expected` first (the usual order); -1 when unknown.
inline int indexOf(std::string_view key, int expected) {
  if (expected >= 0 && expected < int(kFields.size()) && kFields[size_t(expected)].key == key)
    return expected;
  for (size_t i = 0; i < kFields.size(); ++i)
    if (kFields[i].key == key) return int(i);
  return -1;
}

}  // namespace orvane::media_item_fields
