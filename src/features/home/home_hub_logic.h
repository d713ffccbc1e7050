#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/utils/l10n.h"
#include "models/catalog_snapshot.h"
#include "models/favorite_entry.h"
#include "models/media_item.h"
#include "models/playlist_profile.h"
#include "models/watch_progress.h"

namespace orvane {

// The ids and stream ids of a whole catalogue, gathered once per catalogue so that testing the
// history against it costs two lookups per entry instead of a scan.
class CatalogIdSets {
 public:
  CatalogIdSets() = default;
  explicit CatalogIdSets(const CatalogSnapshot& catalog);

  // The entry stands for some item: by id, or by its resolved stream id as a stream id or an id.
  bool holds(const WatchProgress& entry) const;

 private:
  QSet<QString> ids_;
  QSet<QString> streamIds_;
};

// Whether a history entry is in the catalogue; false without one.
bool progressInCatalog(const WatchProgress& entry, const CatalogIdSets* catalog);

// Where the items of a list first appear by id and by stream id, gathered once per list so that
// the hero's rules cost lookups instead of scans.
class ItemPositions {
 public:
  ItemPositions() = default;
  explicit ItemPositions(const QList<MediaItem>& items);
  // -1 when no item has it.
  qsizetype firstWithId(const QString& id) const { return byId_.value(id, -1); }
  qsizetype firstWithStreamId(const QString& streamId) const {
    return byStreamId_.value(streamId, -1);
  }

 private:
  QHash<QString, qsizetype> byId_;
  QHash<QString, qsizetype> byStreamId_;
};

// The channel the live door shows: the playing live channel, else the newest live history entry,
// else the first favourite in the list, else the first channel without an adult label, else the
// first channel; none for an empty list.
std::optional<MediaItem> pickLiveHero(const QList<MediaItem>& live,
                                      const QList<WatchProgress>& history,
                                      const QList<FavoriteEntry>& favorites,
                                      const std::optional<MediaItem>& playing);
// The same with the positions of `live` gathered beforehand.
std::optional<MediaItem> pickLiveHero(const QList<MediaItem>& live, const ItemPositions& positions,
                                      const QList<WatchProgress>& history,
                                      const QList<FavoriteEntry>& favorites,
                                      const std::optional<MediaItem>& playing);

// Up to three distinct poster URLs of a kind: the history's pictures first, then the catalogue's
// covers (else logos) of items without an adult label.
QStringList pickPosters(const QList<MediaItem>& items, const QList<WatchProgress>& history,
                        ContentType kind);

// The continue strip's entries from the matched history: without adult titles when asked, at
// most ten.
QList<WatchProgress> continueEntries(const QList<WatchProgress>& matched, bool dropAdultTitles);
inline constexpr int kMaxContinueEntries = 10;

// A continue tile's badge: on air for live entries, else the time left in whole minutes.
QString continueBadge(const WatchProgress& entry, const L10n& l10n);
// A continue tile's category line: on air, movies, series, or "S2 · 5" for an episode.
QString continueCategory(const WatchProgress& entry, const L10n& l10n);

// The profile the hub shows: the stored active one, else the first, else none.
std::optional<PlaylistProfile> hubProfile(const QList<PlaylistProfile>& profiles,
                                          const std::optional<QString>& activeId);
// The footer's expiry text: "—" without a profile or a date, lifetime when unlimited, else the
// date in the app's language.
QString hubExpiryText(const std::optional<PlaylistProfile>& profile, const L10n& l10n,
                      const QString& languageCode);

// How the door area of the hub is split, in the area's own coordinates.
struct HubAreaLayout {
  double contentLeft = 0;
  double contentWidth = 0;
  double doorsHeight = 0;  // the doors with the action row under them
  double gap = 0;          // between the doors and the strip
  double stripHeight = 0;  // 0: no strip
};

// The window-wide choices of the hub's layout.
struct HubWindowShape {
  bool compact = false;  // narrower than 600
  bool stacked = false;  // narrower than 600 or taller than wide
  bool tall = false;     // the shorter side at least 600
  static HubWindowShape of(QSizeF window);
};

HubAreaLayout wideHubLayout(QSizeF area, bool hasEntries, bool tall);
HubAreaLayout stackedHubLayout(QSizeF area, bool hasEntries, bool tall);

// The continue tiles' sizes for a strip of `stripHeight`.
struct ContinueTileSize {
  double height = 0;
  double width = 0;
  double gap = 0;
  double removeIcon = 0;
  static ContinueTileSize forStrip(double stripHeight);
};

}  // namespace orvane
