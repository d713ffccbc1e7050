#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "models/playlist_profile.h"
#include "models/saved_address_key.h"
#include "state/async_value.h"
#include "storage/app_storage.h"

namespace orvane {

// The saved playlist profiles, in stored order, and the operations that add, remove and
// activate them. Every change is saved before the state is replaced.
class PlaylistsController : public QObject {
  Q_OBJECT
 public:
  using State = AsyncValue<QList<PlaylistProfile>>;
  static constexpr int kMaxProfiles = 4;

  // The state is loading until reload() first ends; nothing starts here.
  explicit PlaylistsController(std::shared_ptr<AppStorage> storage, QObject* parent = nullptr);

  const State& state() const { return state_; }

  // Reads the stored list; a failure becomes the error state and is not thrown. With profiles
  // stored but none active, the first one is made active, so a ready session always has one.
  QCoro::Task<void> reload();
  // Adds the profile, or merges it into the stored profile of the same source, and makes it
  // active. A fifth source fails with AppException "max_playlists".
  QCoro::Task<void> add(PlaylistProfile profile);
  // Deletes every profile with this id and remembers its source as deleted.
  QCoro::Task<void> remove(QString id);
  // Puts a removed profile back as it was: at its former place `index` in the list, with its
  // secrets, its source no longer remembered as deleted, and active again when `makeActive`.
  // Its favourites, folders, watchlist and history stay stored under its id meanwhile. Nothing
  // changes when the list holds its id or source again; a list that filled up meanwhile fails
  // with AppException "max_playlists".
  QCoro::Task<void> restore(PlaylistProfile profile, qsizetype index, bool makeActive);
  // Stores the active profile id (none clears it), then reloads.
  QCoro::Task<void> setActive(std::optional<QString> id);

  // The account the addresses of a profile's catalogue may carry; none while the list is not
  // read or does not hold the profile.
  std::optional<AddressAccount> addressAccountOf(const std::optional<QString>& playlistId) const;

  // The profile `incoming` makes of `stored` when both name the same source.
  static PlaylistProfile merged(const PlaylistProfile& stored, const PlaylistProfile& incoming);

 Q_SIGNALS:
  void playlistsChanged();

 private:
  void publish(State state);
  void publishSaved(const QList<PlaylistProfile>& profiles);

  std::shared_ptr<AppStorage> storage_;
  State state_;
};

}  // namespace orvane
