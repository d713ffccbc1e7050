#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include "data/catalog/catalog_repository.h"
#include "models/catalog_snapshot.h"
#include "models/saved_address_key.h"
#include "state/async_value.h"

namespace orvane {

class AppStorage;
class Clock;
class FavoritesController;
class FlagProvider;
class LockedChannelsController;
class PlaybackActivity;
class PlaylistsController;
class WatchlistController;

// A refresh that did not bring the whole catalogue, for the viewer to be told of: why, and which
// kinds are missing or shown from their last good copy.
struct CatalogRefreshIssue {
  std::exception_ptr error;     // the first failure
  QList<ContentType> parts;     // the kinds that failed; empty when the whole refresh failed
  bool savedCopyShown = false;  // a catalogue of this profile (or kept kinds of it) is still shown
  bool loginFailed = false;     // the panel's login failed and its playlist export stood in
};

// What a refresh removed of the viewer's saved entries, whose items its catalogue no longer
// holds: how many favourites and watchlist entries, and the channels whose locks went.
struct SavedEntriesDropped {
  int favorites = 0;
  int watchlist = 0;
  QStringList locks;

  bool isEmpty() const { return favorites == 0 && watchlist == 0 && locks.isEmpty(); }
};

// The active profile's catalogue. Once started it shows the cached copy at once (checking its
// freshness 8 s later, put off in steps of 25 s while a player exists) or, without one, loads it
// from the source with partial results.
class CatalogController : public QObject {
  Q_OBJECT
 public:
  using State = AsyncValue<CatalogSnapshot>;
  static constexpr std::chrono::milliseconds kBackgroundRefreshDelay{8'000};
  static constexpr std::chrono::milliseconds kSessionRetryDelay{25'000};

  // What the controller works with; every reference must outlive it.
  struct Inputs {
    std::shared_ptr<CatalogRepository> repo;
    std::shared_ptr<AppStorage> storage;  // the stored active profile id
    PlaylistsController& playlists;       // reloaded after a refresh
    FavoritesController& favorites;       // pruned after a forced refresh
    WatchlistController& watchlist;
    LockedChannelsController& lockedChannels;  // follow their channels at a refresh
    PlaybackActivity& playback;                // no background download while a player exists
    FlagProvider& extrasLoading;               // set while a forced refresh runs behind a catalogue
    Clock& clock;
  };

  explicit CatalogController(Inputs inputs, QObject* parent = nullptr);
  // The refreshes it started end with it.
  ~CatalogController() override;

  const State& state() const { return state_; }
  // What the last refresh could not bring, until a refresh brings everything or another profile
  // is bound.
  const std::optional<CatalogRefreshIssue>& refreshIssue() const { return issue_; }
  // The profile whose catalogue the state shows.
  const std::optional<QString>& boundPlaylistId() const { return boundPlaylistId_; }
  // The account the shown catalogue's addresses carry, while its profile is known.
  std::optional<AddressAccount> addressAccount() const;
  // What the last refresh that removed saved entries removed.
  const SavedEntriesDropped& savedEntriesDropped() const { return dropped_; }

  // The bootstrap, once; later calls do nothing.
  void start();
  // The first load; does nothing while one runs. Failures become the error state.
  QCoro::Task<void> bootstrap();
  // Reloads the active profile's catalogue from its source. A visible catalogue of the same
  // profile stays visible (also when the reload fails); the failure is not passed on.
  QCoro::Task<void> forceRefresh();
  // Shows another profile's cached catalogue, or loading when it has none; downloads nothing.
  QCoro::Task<void> bindPlaylist(QString playlistId);

 Q_SIGNALS:
  void catalogChanged();
  void refreshIssueChanged();
  // A refresh removed saved entries (savedEntriesDropped()).
  void savedEntriesDroppedChanged();

 private:
  QCoro::Task<void> backgroundRefreshIfNeeded();
  // After a refresh that brought every kind: the channel locks follow their channels from
  // `previous` (the profile's catalogue before it), and with `prune` the favourites and the
  // watchlist drop what finds no item. The viewer is told what went.
  QCoro::Task<void> placeSavedEntries(std::optional<CatalogSnapshot> previous,
                                      CatalogSnapshot fresh, bool prune);
  // The catalogue shown now when it is the active profile's.
  std::optional<CatalogSnapshot> shownOf(const std::optional<QString>& active) const;
  void scheduleBackgroundRefresh(std::chrono::milliseconds delay);
  void publish(State state);
  // Publishes a refresh's partial catalogues while no other profile has been bound since.
  CatalogPartial partialPublisher();
  // Collects what a refresh reports it could not load.
  static CatalogShortfallSink shortfallCollector(
      std::shared_ptr<std::optional<CatalogShortfall>> into);
  void setIssue(std::optional<CatalogRefreshIssue> issue);
  void reportShortfall(const std::optional<CatalogShortfall>& shortfall);
  void reloadPlaylists();

  Inputs in_;
  State state_;
  std::optional<CatalogRefreshIssue> issue_;
  SavedEntriesDropped dropped_;
  bool started_ = false;
  bool bootstrapping_ = false;
  std::optional<QString> boundPlaylistId_;
  // Counts bindings to another profile: a refresh that ends after one has nothing to show.
  quint64 binding_ = 0;
};

}  // namespace orvane
