/*
 * Keeps the saved playlist profiles. Each task that changes the list edits it through ProfileStore
 * and adjusts the stored active id. It then publishes the saved list and starts an upload when a
 * cloud sync binding exists. reload reads the list back and is the only path here that publishes a
 * failure state. The list is capped at kMaxProfiles, and add and restore compare sources so that
 * one source keeps one profile.
 */
#include "state/playlists_controller.h"

#include <algorithm>

#include "core/errors/app_exception.h"
#include "core/utils/guarded_task.h"
#include "data/auth/playlist_cloud_sync_binding.h"
#include "storage/profile_store.h"

namespace orvane {

PlaylistsController::PlaylistsController(std::shared_ptr<AppStorage> storage, QObject* parent)
    : QObject(parent), storage_(std::move(storage)) {}

void PlaylistsController::publish(State state) {
  state_ = std::move(state);
  // Emits on every publish, even for an unchanged list; ActivePlaylistProvider then recomputes and
  // signals only on a real change.
  Q_EMIT playlistsChanged();
}

void PlaylistsController::publishSaved(const QList<PlaylistProfile>& profiles) {
  publish(State::data(profiles));
  // The upload is not awaited and starts after the local state is published, so its outcome does
  // not hold back the saved change.
  if (PlaylistCloudSync* sync = PlaylistCloudSyncBinding::current())
    fireAndForget(sync->push(profiles), "playlist upload");
}

std::optional<AddressAccount> PlaylistsController::addressAccountOf(
    const std::optional<QString>& playlistId) const {
  const QList<PlaylistProfile>* profiles = state_.valueOrNull();
  // An empty id counts as none, as does a list that is still loading or has failed.
  if (!profiles || !playlistId || playlistId->isEmpty()) return std::nullopt;
  for (const PlaylistProfile& profile : *profiles)
    if (profile.id == *playlistId) return orvane::addressAccountOf(profile);
  return std::nullopt;
}

QCoro::Task<void> PlaylistsController::reload() {
  const std::shared_ptr<AppStorage> storage = storage_;
  try {
    // OwnerGone is rethrown below instead of being published as a failure state.
    QList<PlaylistProfile> profiles = co_await guarded(this, storage->profiles().loadPlaylists());
    if (!profiles.isEmpty() && !storage->profiles().activePlaylistId())
      co_await guarded(this, storage->profiles().setActivePlaylistId(profiles.first().id));
    publish(State::data(std::move(profiles)));
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    publish(State::failure(AsyncError::current()));
  }
}

PlaylistProfile PlaylistsController::merged(const PlaylistProfile& stored,
                                            const PlaylistProfile& incoming) {
  // Starts from incoming so its values win, and stored fills only what incoming lacks. For
  // example, stored name "A" and an incoming empty name with a host set give name "A", the
  // incoming host and the stored id.
  PlaylistProfile m = incoming;
  m.id = stored.id;
  if (m.name.isEmpty()) m.name = stored.name;
  for (auto field : {&PlaylistProfile::host, &PlaylistProfile::username, &PlaylistProfile::password,
                     &PlaylistProfile::m3uUrl, &PlaylistProfile::m3uPath}) {
    if (!(m.*field)) m.*field = stored.*field;
  }
  if (!m.panelExpiresAt) m.panelExpiresAt = stored.panelExpiresAt;
  // The creation time stays the stored one when it exists; panelUnlimited stays true once either
  // side sets it.
  m.createdAt = stored.createdAt ? stored.createdAt : incoming.createdAt;
  m.panelUnlimited = incoming.panelUnlimited || stored.panelUnlimited;
  return m;
}

namespace {

// An M3U URL stored without its password (a run whose vault lived in memory) is the same
// playlist as its full URL given again.
bool givesWithheldPassword(const PlaylistProfile& stored, const PlaylistProfile& given) {
  // Matches only when both are M3U URLs, the given URL carries a password, and the stored URL
  // equals the given one with its password withheld.
  return stored.type == PlaylistType::m3uUrl && given.type == PlaylistType::m3uUrl &&
         stored.m3uUrl && given.m3uUrl && ProfileStore::carriesPassword(*given.m3uUrl) &&
         *stored.m3uUrl == ProfileStore::withheldPassword(*given.m3uUrl);
}

}  // namespace

QCoro::Task<void> PlaylistsController::add(PlaylistProfile profile) {
  const std::shared_ptr<AppStorage> storage = storage_;
  // Clears the deleted mark on this source first, so a source removed earlier is no longer
  // remembered as deleted.
  co_await guarded(this, storage->profiles().forgetDeletedPlaylist(profile));
  QString activeId;
  // The change runs inside updatePlaylists on the current stored list. It records the id to
  // activate in activeId through the reference capture, and activeId is read only after the update
  // completes.
  const ProfileStore::PlaylistsChange change =
      [&activeId,
       profile](QList<PlaylistProfile> profiles) -> std::optional<QList<PlaylistProfile>> {
    qsizetype match = -1;
    // Stops at the first match, so when several rows share the source only the earliest is merged.
    for (qsizetype i = 0; i < profiles.size() && match < 0; ++i) {
      if (profiles[i].sameSourceAs(profile) || givesWithheldPassword(profiles[i], profile))
        match = i;
    }
    if (match < 0) {
      // The cap applies only to new sources: with 4 stored, a fifth source throws, while a known
      // source still merges.
      if (profiles.size() >= kMaxProfiles)
        throw AppException(QString::fromLatin1(kMaxPlaylistsMessage),
                           QString::fromLatin1(kMaxPlaylistsCode), ErrorKind::maxProfiles);
      activeId = profile.id;
      profiles.append(profile);
    } else {
      profiles[match] = merged(profiles[match], profile);
      // The merged profile keeps the stored id, so the stored id becomes active, not the incoming
      // one.
      activeId = profiles[match].id;
    }
    return profiles;
  };
  QCoro::Task<QList<PlaylistProfile>> update = storage->profiles().updatePlaylists(change);
  const QList<PlaylistProfile> profiles = co_await guarded(this, std::move(update));
  co_await guarded(this, storage->profiles().setActivePlaylistId(activeId));
  publishSaved(profiles);
}

QCoro::Task<void> PlaylistsController::remove(QString id) {
  const std::shared_ptr<AppStorage> storage = storage_;
  const QList<PlaylistProfile> before = co_await guarded(this, storage->profiles().loadPlaylists());
  for (const PlaylistProfile& p : before) {
    // Each row with this id is remembered as deleted before the list is saved.
    if (p.id == id) co_await guarded(this, storage->profiles().rememberDeletedPlaylist(p));
  }
  // Saving the list also drops the removed profile's password and URL from the vault.
  const ProfileStore::PlaylistsChange change =
      [id](QList<PlaylistProfile> profiles) -> std::optional<QList<PlaylistProfile>> {
    profiles.removeIf([&id](const PlaylistProfile& p) { return p.id == id; });
    return profiles;
  };
  QCoro::Task<QList<PlaylistProfile>> update = storage->profiles().updatePlaylists(change);
  const QList<PlaylistProfile> profiles = co_await guarded(this, std::move(update));
  // When the removed profile was active, the first remaining profile becomes active, or the active
  // id is cleared when none remain.
  if (storage->profiles().activePlaylistId() == id) {
    // Computed outside the co_await: GCC 12 destroys a temporary made by a conditional inside
    // a co_await expression twice.
    std::optional<QString> next;
    if (!profiles.isEmpty()) next = profiles.first().id;
    co_await guarded(this, storage->profiles().setActivePlaylistId(std::move(next)));
  }
  publishSaved(profiles);
}

QCoro::Task<void> PlaylistsController::restore(PlaylistProfile profile, qsizetype index,
                                               bool makeActive) {
  const std::shared_ptr<AppStorage> storage = storage_;
  co_await guarded(this, storage->profiles().forgetDeletedPlaylist(profile));
  const ProfileStore::PlaylistsChange change =
      [profile, index](QList<PlaylistProfile> profiles) -> std::optional<QList<PlaylistProfile>> {
    // Returning none asks for no change when the id or the source is already stored again.
    for (const PlaylistProfile& p : profiles)
      if (p.id == profile.id || p.sameSourceAs(profile)) return std::nullopt;
    if (profiles.size() >= kMaxProfiles)
      throw AppException(QString::fromLatin1(kMaxPlaylistsMessage),
                         QString::fromLatin1(kMaxPlaylistsCode), ErrorKind::maxProfiles);
    // Clamped so an index that no longer fits still works. For example, index 7 on a 2-item list
    // appends at 2, and -1 inserts at 0.
    profiles.insert(std::clamp<qsizetype>(index, 0, profiles.size()), profile);
    return profiles;
  };
  QCoro::Task<QList<PlaylistProfile>> update = storage->profiles().updatePlaylists(change);
  const QList<PlaylistProfile> profiles = co_await guarded(this, std::move(update));
  // true also when the id was already present; a match by source alone under another id leaves it
  // false, so the active id never points to an id not in the list.
  const bool back =
      std::any_of(profiles.begin(), profiles.end(),
                  [&profile](const PlaylistProfile& p) { return p.id == profile.id; });
  if (makeActive && back)
    co_await guarded(this, storage->profiles().setActivePlaylistId(profile.id));
  publishSaved(profiles);
}

QCoro::Task<void> PlaylistsController::setActive(std::optional<QString> id) {
  const std::shared_ptr<AppStorage> storage = storage_;
  co_await guarded(this, storage->profiles().setActivePlaylistId(std::move(id)));
  // Reloads instead of publishing directly, so the state is read back from storage after the id
  // changes.
  co_await reload();
}

}  // namespace orvane
