#pragma once

#include <QList>
#include <QString>
#include <boost/json/fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/utils/date_time.h"
#include "models/category.h"
#include "models/media_item.h"

namespace orvane {

// The whole catalogue of one profile. The lists share their data between copies
// (Qt implicit sharing), so a snapshot is cheap to copy and safe to read from
// several threads at once.
struct CatalogSnapshot {
  QList<Category> liveCategories{};
  QList<MediaItem> liveStreams{};
  QList<Category> vodCategories{};
  QList<MediaItem> vodStreams{};
  QList<Category> seriesCategories{};
  QList<MediaItem> seriesList{};
  std::optional<DateTime> fetchedAt{};
  std::optional<QString> playlistId{};

  // The list or the categories of one kind.
  const QList<MediaItem>& items(ContentType kind) const;
  QList<MediaItem>& items(ContentType kind);
  const QList<Category>& categories(ContentType kind) const;

  // The one shared snapshot that stands for a catalogue that yielded nothing.
  static const CatalogSnapshot& empty();

  // Strict: throws ParseException when a list or an element breaks its rules. A
  // "fetchedAt" text that is not a date gives no date.
  static CatalogSnapshot fromJson(const boost::json::object& json);
  boost::json::object toJson() const;
  // The catalogue cache's text form; same text as serialising toJson(), made
  // directly.
  std::string toJsonText() const;
  // Throws ParseException when the text is not JSON or breaks the rules of
  // fromJson.
  static CatalogSnapshot fromJsonText(std::string_view text);

  // A given playlistId replaces the current one; std::nullopt keeps it.
  CatalogSnapshot copyWith(std::optional<QString> playlistId) const;

  // Over the six lists and playlistId (fetchedAt does not take part).
  bool operator==(const CatalogSnapshot& other) const;
};

}  // namespace orvane
