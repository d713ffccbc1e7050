/*
 * Holds the stored playlist profiles as an async value and performs adds, removals and activation
 * through storage. Each change loads the list from storage, edits it, saves it and updates the
 * active profile id. It then publishes the saved list and pushes it to the cloud sync when one is
 * bound. Construction starts a reload, and a reload makes the first profile active when none is. A
 * profile added again from the same source is merged into the stored one instead of appended.
 */
#include "shared/providers/playlists_controller.h"

#include <QPointer>

#include "core/errors/app_exception.h"
#include "features/auth/data/playlist_cloud_sync_binding.h"

namespace orvane {

PlaylistsController::PlaylistsController(std::shared_ptr<AppStorage> storage, QObject* parent)
    : QObject(parent), storage_(std::move(storage)) {
  // Not awaited; the state fills in when storage answers.
  reload();
}

void PlaylistsController::publish(State state) {
  state_ = std::move(state);
  Q_EMIT changed();
}

void PlaylistsController::publishSaved(const QList<PlaylistProfile>& profiles) {
  publish(State::data(profiles));
  // Not awaited: the upload runs on its own and never fails.
  if (PlaylistCloudSync* sync = PlaylistCloudSyncBinding::current()) sync->push(profiles);
}

QCoro::Task<void> PlaylistsController::reload() {
  QPointer<PlaylistsController> self(this);
  const std::shared_ptr<AppStorage> storage = storage_;
  try {
    QList<PlaylistProfile> profiles = co_await storage->loadPlaylists();
    // Keeps an active id whenever at least one profile exists.
    if (!profiles.isEmpty() && !storage->activePlaylistId())
      co_await storage->setActivePlaylistId(profiles.first().id);
    if (self) self->publish(State::data(std::move(profiles)));
  } catch (...) {
    if (self) self->publish(State::failure(AsyncError::current()));
  }
}

PlaylistProfile PlaylistsController::merged(const PlaylistProfile& stored,
                                            const PlaylistProfile& incoming) {
  // Incoming values win. The stored id always stays, and an empty name, unset connection fields
  // and an unset expiry fall back to the stored profile. Example: an incoming profile with a new
  // host and no password keeps the new host and the stored password.
  PlaylistProfile m = incoming;
  m.id = stored.id;
  if (m.name.isEmpty()) m.name = stored.name;
  for (auto field : {&PlaylistProfile::host, &PlaylistProfile::username, &PlaylistProfile::password,
                     &PlaylistProfile::m3uUrl, &PlaylistProfile::m3uPath}) {
    if (!(m.*field)) m.*field = stored.*field;
  }
  if (!m.panelExpiresAt) m.panelExpiresAt = stored.panelExpiresAt;
  // The first known creation time is kept.
  m.createdAt = stored.createdAt ? stored.createdAt : incoming.createdAt;
  // Unlimited stays set once either side has it.
  m.panelUnlimited = incoming.panelUnlimited || stored.panelUnlimited;
  return m;
}

QCoro::Task<void> PlaylistsController::add(PlaylistProfile profile) {
  QPointer<PlaylistsController> self(this);
  const std::shared_ptr<AppStorage> storage = storage_;
  // Clears any deleted-profile record for this profile before it is stored again.
  co_await storage->forgetDeletedPlaylist(profile);
  QList<PlaylistProfile> profiles = co_await storage->loadPlaylists();
  qsizetype match = -1;
  // Only the first profile with the same source is merged.
  for (qsizetype i = 0; i < profiles.size() && match < 0; ++i) {
    if (profiles[i].sameSourceAs(profile)) match = i;
  }
  QString activeId;
  if (match < 0) {
    // The limit applies only to new sources, and the throw comes before anything is saved.
    if (profiles.size() >= kMaxProfiles)
      throw AppException(QString::fromLatin1(kMaxPlaylistsMessage),
                         QString::fromLatin1(kMaxPlaylistsCode));
    activeId = profile.id;
    profiles.append(std::move(profile));
  } else {
    profiles[match] = merged(profiles[match], profile);
    // A merged profile keeps its stored id and becomes the active one.
    activeId = profiles[match].id;
  }
  co_await storage->savePlaylists(profiles);
  co_await storage->setActivePlaylistId(activeId);
  if (self) self->publishSaved(profiles);
}

QCoro::Task<void> PlaylistsController::remove(QString id) {
  QPointer<PlaylistsController> self(this);
  const std::shared_ptr<AppStorage> storage = storage_;
  QList<PlaylistProfile> profiles = co_await storage->loadPlaylists();
  for (const PlaylistProfile& p : profiles) {
    // Recorded as deleted before it leaves the list.
    if (p.id == id) co_await storage->rememberDeletedPlaylist(p);
  }
  profiles.removeIf([&id](const PlaylistProfile& p) { return p.id == id; });
  // Saving the list also drops the removed profile's password and URL from the vault.
  co_await storage->savePlaylists(profiles);
  if (storage->activePlaylistId() == id) {
    // Computed outside the co_await: GCC 12 destroys a temporary made by a conditional inside
    // a co_await expression twice.
    std::optional<QString> next;
    // The first remaining profile becomes active, or none when the list is empty.
    if (!profiles.isEmpty()) next = profiles.first().id;
    co_await storage->setActivePlaylistId(std::move(next));
  }
  if (self) self->publishSaved(profiles);
}

QCoro::Task<void> PlaylistsController::setActive(std::optional<QString> id) {
  QPointer<PlaylistsController> self(this);
  co_await storage_->setActivePlaylistId(std::move(id));
  // The reload republishes the list after the change.
  if (self) co_await self->reload();
}

}  // namespace orvane
