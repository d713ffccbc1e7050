/*
 * Decision and geometry helpers for the home hub, with no widgets of their own. CatalogIdSets and
 * ItemPositions index a catalogue or a list once, so the history and hero rules cost hash lookups
 * instead of scans. pickLiveHero tries its sources in a fixed order: the playing channel, then
 * live history, then favourites, then the first channel without an adult label. The continue-strip
 * helpers filter the matched history and format each tile's badge and category line, while
 * hubProfile and hubExpiryText feed the footer. wideHubLayout and stackedHubLayout split the door
 * area between doors, gap and strip, and ContinueTileSize derives tile sizes from the strip's
 * height.
 */
#include "features/home/home_hub_logic.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

#include "catalog/adult_content.h"
#include "models/media_matching.h"
#include "ui/layout/layout_queries.h"

namespace orvane {

namespace {

// Only a leading "ep_" is cut, and only once: "ep_ep_7" becomes "ep_7", and "x_ep_7" stays as it
// is.
QString withoutEpPrefix(const QString& id) {
  return id.startsWith(QLatin1String("ep_")) ? id.mid(3) : id;
}

// The id an entry resolves to for the hero rule: its stream id when non-empty, else its id
// without a leading "ep_".
QString heroStreamId(const WatchProgress& entry) {
  // A stream id that is present but empty counts as absent, so the id is used instead.
  if (entry.streamId && !entry.streamId->isEmpty()) return *entry.streamId;
  return withoutEpPrefix(entry.id);
}

// Every occurrence of the key is replaced by the number as l10n formats it; for example, "{n}" in
// "{n} min" with 5 becomes l10n.number(5) followed by " min".
QString replaced(QString text, const char* key, qint64 value, const L10n& l10n) {
  return text.replace(QLatin1String(key), l10n.number(value));
}

}  // namespace

// All three lists feed the same two sets, so duplicates across live, films and series collapse.
// Items without a stream id add only their id.
CatalogIdSets::CatalogIdSets(const CatalogSnapshot& catalog) {
  for (const QList<MediaItem>* list :
       {&catalog.liveStreams, &catalog.vodStreams, &catalog.seriesList}) {
    for (const MediaItem& item : *list) {
      ids_.insert(item.id);
      if (item.streamId) streamIds_.insert(*item.streamId);
    }
  }
}

// The id is tried first. After that, the resolved stream id is tried both as a stream id and as a
// plain id. An empty resolved id never matches.
bool CatalogIdSets::holds(const WatchProgress& entry) const {
  if (ids_.contains(entry.id)) return true;
  const QString resolved = entry.resolvedStreamId();
  if (resolved.isEmpty()) return false;
  return streamIds_.contains(resolved) || ids_.contains(resolved);
}

// A null index means no catalogue yet, so every entry counts as missing.
bool progressInCatalog(const WatchProgress& entry, const CatalogIdSets* catalog) {
  return catalog && catalog->holds(entry);
}

// Only the first index of each id and each stream id is kept, so a later duplicate never wins.
// pickLiveHero's "first in list order" rule depends on this.
ItemPositions::ItemPositions(const QList<MediaItem>& items) {
  byId_.reserve(items.size());
  for (qsizetype i = 0; i < items.size(); ++i) {
    const MediaItem& item = items[i];
    if (!byId_.contains(item.id)) byId_.insert(item.id, i);
    if (item.streamId) {
      const QString streamId = *item.streamId;
      if (!byStreamId_.contains(streamId)) byStreamId_.insert(streamId, i);
    }
  }
}

// Builds the positions on each call. Callers that ask often about the same list should build
// ItemPositions once and use the other overload.
std::optional<MediaItem> pickLiveHero(const QList<MediaItem>& live,
                                      const QList<WatchProgress>& history,
                                      const QList<FavoriteEntry>& favorites,
                                      const std::optional<MediaItem>& playing) {
  if (live.isEmpty()) return std::nullopt;
  return pickLiveHero(live, ItemPositions(live), history, favorites, playing);
}

std::optional<MediaItem> pickLiveHero(const QList<MediaItem>& live, const ItemPositions& positions,
                                      const QList<WatchProgress>& history,
                                      const QList<FavoriteEntry>& favorites,
                                      const std::optional<MediaItem>& playing) {
  if (live.isEmpty()) return std::nullopt;
  // Only a live item that is playing counts; a playing film or episode falls through to history.
  if (playing && playing->type == ContentType::live) {
    // Mostly the row of its id still plays it; a scan only when a reload moved the address.
    const qsizetype byId = positions.firstWithId(playing->id);
    // The row must also carry the same stream URL. Otherwise the scan below looks for the row that
    // now plays that address.
    if (byId >= 0 && live[byId].streamUrl.view() == playing->streamUrl.view()) return live[byId];
    if (const qsizetype at = playingRowIn(live, *playing); at >= 0) return live[at];
  }
  for (const WatchProgress& entry : history) {
    if (entry.type != ContentType::live) continue;
    // The first item in list order that has the entry's id or its stream id.
    const qsizetype byId = positions.firstWithId(entry.id);
    const qsizetype byStream = positions.firstWithStreamId(heroStreamId(entry));
    // Takes the earlier of the two hits. For example, id at 7 and stream id at 3 gives row 3; id
    // missing and stream id at 4 gives row 4.
    const qsizetype at = byId < 0 ? byStream : byStream < 0 ? byId : std::min(byId, byStream);
    if (at >= 0) return live[at];
  }
  // Favourites are matched by id only, in the favourites list's order, not the channel list's.
  for (const FavoriteEntry& favorite : favorites)
    if (const qsizetype at = positions.firstWithId(favorite.id); at >= 0) return live[at];
  for (const MediaItem& item : live)
    if (!isAdultItem(item)) return item;
  // Reached only when every channel carries an adult label: the first channel is shown anyway.
  return live.first();
}

QStringList pickPosters(const QList<MediaItem>& items, const QList<WatchProgress>& history,
                        ContentType kind) {
  QStringList taken;
  // Each URL is trimmed, and blank or already-taken URLs are skipped. The lambda returns true once
  // three are held, which lets both loops stop early.
  const auto offer = [&taken](const QString& url) {
    const QString trimmed = url.trimmed();
    if (!trimmed.isEmpty() && !taken.contains(trimmed)) taken.append(trimmed);
    return taken.size() >= 3;
  };
  for (const WatchProgress& entry : history)
    if (entry.type == kind && entry.imageUrl && offer(*entry.imageUrl)) return taken;
  for (const MediaItem& item : items) {
    if (isAdultItem(item)) continue;
    // The cover wins whenever it is set, even if blank, in which case offer rejects it and the
    // logo is not tried.
    const std::optional<QString>& picture = item.cover ? item.cover : item.logo;
    if (picture && offer(*picture)) return taken;
  }
  return taken;
}

QList<WatchProgress> continueEntries(const QList<WatchProgress>& matched, bool dropAdultTitles) {
  QList<WatchProgress> out;
  for (const WatchProgress& entry : matched) {
    if (dropAdultTitles && isAdultLabel(entry.title)) continue;
    out.append(entry);
    // Filtering happens before counting, so dropped adult titles do not use up any of the ten
    // places.
    if (out.size() == kMaxContinueEntries) break;
  }
  return out;
}

QString continueBadge(const WatchProgress& entry, const L10n& l10n) {
  if (entry.type == ContentType::live) return l10n.upper(l10n.t(QStringLiteral("live_on_air")));
  // Clamped so a position past the duration reads as nothing left.
  const qint64 remaining = std::max<qint64>(0, entry.durationMs - entry.positionMs);
  // Whole minutes, halves away from zero (remaining is never negative).
  const qint64 minutes = (remaining + 30'000) / 60'000;
  if (minutes <= 0) return l10n.t(QStringLiteral("percent_done"));
  if (minutes < 60) return replaced(l10n.t(QStringLiteral("remaining_m")), "{n}", minutes, l10n);
  return replaced(replaced(l10n.t(QStringLiteral("remaining_hm")), "{h}", minutes / 60, l10n), "{m}",
                  minutes % 60, l10n);
}

QString continueCategory(const WatchProgress& entry, const L10n& l10n) {
  switch (entry.type) {
    case ContentType::live:
      return l10n.t(QStringLiteral("live_on_air"));
    case ContentType::vod:
      return l10n.t(QStringLiteral("movies"));
    case ContentType::series:
      break;
  }
  // A series entry without a season gets the plain series label. A missing episode number defaults
  // to 1, so season 2 with no episode reads "S2 · 1".
  if (!entry.seasonNumber) return l10n.t(QStringLiteral("series"));
  return l10n.digits(QStringLiteral("S") + QString::number(*entry.seasonNumber) +
                     QStringLiteral(" · ") + QString::number(entry.episodeNumber.value_or(1)));
}

std::optional<PlaylistProfile> hubProfile(const QList<PlaylistProfile>& profiles,
                                          const std::optional<QString>& activeId) {
  // An active id that matches no profile falls back to the first profile, the same as having no
  // active id.
  if (activeId)
    for (const PlaylistProfile& p : profiles)
      if (p.id == *activeId) return p;
  if (profiles.isEmpty()) return std::nullopt;
  return profiles.first();
}

QString hubExpiryText(const std::optional<PlaylistProfile>& profile, const L10n& l10n,
                      const QString& languageCode) {
  static const QString dash = QStringLiteral("—");
  if (!profile) return dash;
  // Unlimited wins over any stored expiry date.
  if (profile->panelUnlimited) return l10n.t(QStringLiteral("hub_lifetime"));
  if (!profile->panelExpiresAt) return dash;
  // Converted to local time before taking the date, so the shown day matches the user's clock.
  const QDate date = profile->panelExpiresAt->toLocal().toQDateTime().date();
  // "yMMMd" (abbreviated month, day, year) as each of the app's languages writes it.
  const QLocale locale(languageCode);
  QString pattern = QStringLiteral("MMM d, yyyy");
  // Every other language code keeps "MMM d, yyyy". The month name itself always comes from the
  // QLocale of the code.
  if (languageCode == QLatin1String("tr") || languageCode == QLatin1String("ar"))
    pattern = QStringLiteral("d MMM yyyy");
  else if (languageCode == QLatin1String("de"))
    pattern = QStringLiteral("d. MMM yyyy");
  return locale.toString(date, pattern);
}

HubWindowShape HubWindowShape::of(QSizeF window) {
  HubWindowShape shape;
  // For example, 800×500 is not compact, and not tall, because its shorter side is 500.
  shape.compact = window.width() < 600;
  shape.stacked = hubUsesStackedDoors(window);
  shape.tall = std::min(window.width(), window.height()) >= 600;
  return shape;
}

HubAreaLayout wideHubLayout(QSizeF area, bool hasEntries, bool tall) {
  const double w = area.width();
  const double h = area.height();
  HubAreaLayout out;
  // Content is capped at 1180 wide and centred: an area 1400 wide gives contentLeft 110.
  out.contentWidth = std::clamp(w, 0.0, 1180.0);
  out.contentLeft = (w - out.contentWidth) / 2;
  double s = 0;
  double g = 0;
  if (hasEntries) {
    // The strip takes 36% of the height, within 176–300. It shrinks toward a 72 minimum when the
    // doors would keep less than 220. For example, h=380 first gives 176; since 176+12+220 is over
    // 380, the strip becomes 148 and the doors get 220.
    s = std::clamp(0.36 * h, 176.0, 300.0);
    g = 12;
    if (h < s + g + 220) s = std::clamp(h - g - 220, 72.0, s);
  }
  // Never negative, so a tiny area yields zero-height doors rather than a negative size.
  const double d = std::clamp(h - s - g, 0.0, std::max(0.0, h));
  // In tall windows, hubDoorBlockMaxHeight bounds the doors block; otherwise the doors take all
  // the remaining height.
  out.doorsHeight = tall ? hubDoorBlockMaxHeight(false, d, out.contentWidth) : d;
  out.gap = g;
  out.stripHeight = s;
  return out;
}

HubAreaLayout stackedHubLayout(QSizeF area, bool hasEntries, bool tall) {
  const double w = area.width();
  const double h = area.height();
  HubAreaLayout out;
  out.contentWidth = std::max(0.0, w);
  // The stacked strip has a fixed height rather than a share of the area.
  const double s = hasEntries ? (tall ? 168 : 152) : 0;
  const double g = hasEntries ? 8 : 0;
  const double c = std::clamp(h - s - g, 0.0, std::max(0.0, h));
  out.doorsHeight = tall ? hubDoorBlockMaxHeight(true, c, w) : c;
  out.gap = g;
  out.stripHeight = s;
  return out;
}

ContinueTileSize ContinueTileSize::forStrip(double stripHeight) {
  ContinueTileSize size;
  // For example, a 186 strip gives tiles 152 high and about 246 wide, with gap 10 (under 160) and
  // a 16 remove icon (from 140).
  size.height = std::clamp(stripHeight - 34, 64.0, 320.0);
  size.width = 1.62 * size.height;
  size.gap = size.height >= 160 ? 12 : 10;
  size.removeIcon = size.height >= 180 ? 20 : size.height >= 140 ? 16 : 14;
  return size;
}

}  // namespace orvane
