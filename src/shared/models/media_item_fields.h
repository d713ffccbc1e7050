#pragma once

#include "shared/models/media_item.h"

#include <array>
#include <string_view>

// The JSON keys of MediaItem in the order toJson writes them, shared by its readers and writers.
namespace orvane::media_item_fields {

enum class Kind { id, name, type, text, flag, integer };

struct Field {
  std::string_view key;
  Kind kind;
  OptionalText MediaItem::*text = nullptr;  // for Kind::text
};

inline constexpr std::array<Field, 19> kFields{{
    {"id", Kind::id},
    {"name", Kind::name},
    {"type", Kind::type},
    {"streamId", Kind::text, &MediaItem::streamId},
    {"categoryId", Kind::text, &MediaItem::categoryId},
    {"logo", Kind::text, &MediaItem::logo},
    {"streamUrl", Kind::text, &MediaItem::streamUrl},
    {"containerExtension", Kind::text, &MediaItem::containerExtension},
    {"plot", Kind::text, &MediaItem::plot},
    {"rating", Kind::text, &MediaItem::rating},
    {"releaseDate", Kind::text, &MediaItem::releaseDate},
    {"duration", Kind::text, &MediaItem::duration},
    {"genre", Kind::text, &MediaItem::genre},
    {"cover", Kind::text, &MediaItem::cover},
    {"director", Kind::text, &MediaItem::director},
    {"cast", Kind::text, &MediaItem::cast},
    {"epgChannelId", Kind::text, &MediaItem::epgChannelId},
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
