#pragma once

#include <QList>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/utils/clock.h"
#include "core/utils/date_time.h"
#include "data/catalog/xtream_client.h"
#include "models/catalog_snapshot.h"
#include "models/epg_program.h"
#include "models/media_item.h"
#include "models/series_info.h"
#include "models/stream_format.h"

namespace orvane {

class AppStorage;

// The live stream format chosen in the settings at the moment of the call.
using ReadStreamFormat = std::function<StreamFormat()>;
// Fetches a playlist's text through the backend's M3U proxy.
using M3uProxyFetch = std::function<QCoro::Task<QString>(QString url)>;
// Receives each partial catalogue of a refresh that is still loading.
using CatalogPartial = std::function<void(const CatalogSnapshot& partial)>;

// What a refresh that succeeded could still not bring: the kinds whose lists failed (cut short,
// too large, not answered, or missing from the panel's export that stood in for a failed login);
// the last good copy of each stands in when there is one.
struct CatalogShortfall {
  QList<ContentType> parts;
  bool keptSaved = false;    // some failed kind shows its last good copy
  std::exception_ptr cause;  // the first of the failures
  bool loginFailed = false;  // the panel refused or broke off the login: its export stood in
};
using CatalogShortfallSink = std::function<void(const CatalogShortfall& shortfall)>;

// The bound on one whole refresh, and the clock that measures it (and tells which programmes
// have begun).
struct CatalogRefreshLimits {
  std::chrono::milliseconds bound = std::chrono::minutes(5);
  Clock* clock = &Clock::system();
};

// The one path to the active playlist profile's catalogue and to the playable URLs of its items.
// Decides per profile kind where the catalogue comes from (an Xtream panel, an M3U playlist by
// URL, an M3U file), falls back from one source to another, publishes partial catalogues while a
// large panel loads, and saves the result. Also serves the guide, series and movie details and
// the reachability probe of single items.
//
// Every catalogue handed out has its adult categories and items last. All work runs on the
// calling thread's event loop. The repository may be destroyed while its tasks run; they keep the
// storage alive until they end.
class CatalogRepository {
 public:
  // `onPlaylistsRewritten` runs after a refresh has rewritten the stored profile list (a panel
  // account's end date), so that the owner of the list can read it again.
  CatalogRepository(ReadStreamFormat readStreamFormat, M3uProxyFetch m3uProxyFetch,
                    XtreamRelay xtreamRelay, std::shared_ptr<AppStorage> storage,
                    std::function<void()> onPlaylistsRewritten = {},
                    CatalogRefreshLimits limits = {});
  ~CatalogRepository();
  CatalogRepository(const CatalogRepository&) = delete;
  CatalogRepository& operator=(const CatalogRepository&) = delete;

  // ---- Catalogue
  // The active profile's fresh catalogue, saved as the cached one; none without an active
  // profile. `onPartial` receives the partial catalogues of panels and playlist URLs: over a
  // stored catalogue of the profile each partial is that catalogue with the lists that have
  // arrived in place of theirs, so that no list shows less while another still loads. A panel
  // whose login fails falls back to its playlist export, which replaces only the lists it holds;
  // the others keep their stored copy and are reported as a shortfall.
  // `onShortfall` hears of the lists a successful refresh could not load. The whole refresh is
  // bounded (CatalogRefreshLimits): past the bound it fails as the panel not answering, naming
  // its host. A failed refresh leaves the stored profile, the saved catalogue and the one in
  // memory as they were; a refresh never changes a stored profile's kind or address.
  QCoro::Task<std::optional<CatalogSnapshot>> refresh(CatalogPartial onPartial = {},
                                                      CatalogShortfallSink onShortfall = {});
  // The in-memory catalogue while it is under 6 hours old and belongs to the active profile,
  // else refresh().
  QCoro::Task<std::optional<CatalogSnapshot>> refreshIfNeeded(
      CatalogShortfallSink onShortfall = {});
  // For an owner of refreshes that is going: every refresh still running ends with OwnerGone,
  // its requests cancelled on the next turn of the event loop (never inside the owner's
  // destruction), so that nothing it holds waits on a panel that may never answer.
  void endRefreshes();
  // No id: the active profile's. The in-memory catalogue only.
  std::optional<CatalogSnapshot> loadCached(std::optional<QString> playlistId = std::nullopt) const;
  // Memory, else disk; an unreadable stored catalogue counts as none. A load for an `owner` that
  // goes before the disk is read ends with OwnerGone and frees what it holds.
  QCoro::Task<std::optional<CatalogSnapshot>> loadCachedAsync(
      std::optional<QString> playlistId = std::nullopt, const QObject* owner = nullptr);
  // The catalogue cache, then the guide cache.
  QCoro::Task<void> clearCache();

  // ---- Panel client and playable URLs
  // The client of the active Xtream profile (made on demand, no login), or none for other
  // profiles. A held client made for another profile or other credentials is replaced.
  QCoro::Task<std::shared_ptr<XtreamClient>> ensureXtream();
  void resetXtream();
  // Throws PlaybackException "No stream URL".
  QCoro::Task<QString> resolveStreamUrl(MediaItem item);
  // The panel's timeshift URL, or none without a panel, a stream id or an archive, or for a
  // start that has not come yet.
  QCoro::Task<std::optional<QString>> catchUpUrl(MediaItem item, int minutes, DateTime start);

  // ---- Guide, details and probe
  // Both serve only a channel of the active profile's catalogue in memory (same id and stream
  // id), from that profile's own kept lists and panel; any other channel, and one whose answer
  // arrives after another profile was bound, gets an empty list.
  // What is on now and next; served from the guide cache while any cached programme is on or
  // to come.
  QCoro::Task<QList<EpgProgram>> loadShortEpg(MediaItem channel);
  // The programmes that overlap the calendar date of `day` (local time), sorted by start.
  QCoro::Task<QList<EpgProgram>> loadEpgForDay(MediaItem channel, DateTime day);
  // A playlist series without a panel gets one season holding the item as its only episode.
  QCoro::Task<SeriesInfo> loadSeriesInfo(MediaItem series);
  // Never fails: the movie unchanged when no details arrive.
  QCoro::Task<MediaItem> loadVodInfo(MediaItem movie);
  // Whether the item's stream leads to media (a few redirects, the first 4096 bytes). Never
  // fails.
  QCoro::Task<bool> probeReachable(MediaItem item);

  struct State;

 private:
  // Shared with running tasks so that they outlive the repository.
  std::shared_ptr<State> state_;
};

}  // namespace orvane
