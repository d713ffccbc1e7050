#include "data/auth/playlist_cloud_sync.h"

#include <QCoreApplication>
#include <QTimer>

#include <coroutine>
#include <optional>
#include <vector>

#include "backend/backend_api.h"
#include "storage/app_storage.h"
#include "storage/profile_store.h"
#include "core/utils/log.h"
#include "core/utils/text_rules.h"

namespace orvane {

// Shared by the sync object and the uploads it started, so that an upload can finish after the
// session (and the object) ended.
struct PlaylistCloudSync::UploadQueue {
  QPointer<BackendApi> api;
  std::optional<QList<PlaylistProfile>> waiting;  // the newest list not yet sent
  quint64 issued = 0;                             // tickets handed out, one per upload asked for
  quint64 waitingTicket = 0;                      // ticket of `waiting`
  quint64 settled = 0;  // every ticket up to this one is sent or has failed
  bool sending = false;
  bool closed = false;
  std::vector<std::coroutine_handle<>> sleepers;

  void wakeAll() {
    std::vector<std::coroutine_handle<>> woken;
    woken.swap(sleepers);
    for (auto handle : woken) handle.resume();
  }
  bool done(quint64 ticket) const { return closed || !api || settled >= ticket; }
};

namespace {

using UploadQueue = PlaylistCloudSync::UploadQueue;

// Suspends until the queue wakes its sleepers.
struct NextSettle {
  UploadQueue& queue;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) { queue.sleepers.push_back(handle); }
  void await_resume() const noexcept {}
};

// Asks for one upload of `profiles`. The first caller while nothing is sending becomes the
// sender and keeps sending the newest waiting list until none is left; the others only wait.
QCoro::Task<void> upload(std::shared_ptr<UploadQueue> queue, QList<PlaylistProfile> profiles) {
  if (queue->closed) co_return;
  const quint64 ticket = ++queue->issued;
  queue->waiting = std::move(profiles);
  queue->waitingTicket = ticket;
  if (queue->sending) {
    while (!queue->done(ticket)) co_await NextSettle{*queue};
    co_return;
  }
  queue->sending = true;
  while (queue->waiting && !queue->closed && queue->api) {
    QList<PlaylistProfile> list = std::move(*queue->waiting);
    queue->waiting.reset();
    const quint64 sent = queue->waitingTicket;
    try {
      co_await queue->api->savePlaylists(std::move(list));
    } catch (...) {
      // The account's copy stays as it was; the next change sends the whole list again.
    }
    queue->settled = sent;
    queue->wakeAll();
  }
  queue->sending = false;
  queue->wakeAll();
}

PlaylistProfile mergedProfile(const PlaylistProfile& local, const PlaylistProfile& cloud) {
  PlaylistProfile merged = local;
  if (merged.name.isEmpty()) merged.name = cloud.name;
  if (!merged.host || isBlankText(*merged.host)) merged.host = cloud.host;
  if (!merged.m3uUrl || isBlankText(*merged.m3uUrl)) merged.m3uUrl = cloud.m3uUrl;
  if (!merged.username) merged.username = cloud.username;
  if (!merged.createdAt) merged.createdAt = cloud.createdAt;
  if (!merged.panelExpiresAt) merged.panelExpiresAt = cloud.panelExpiresAt;
  if (!merged.password || merged.password->isEmpty())
    merged.password = cloud.password.value_or(QString());
  merged.panelUnlimited = local.panelUnlimited || cloud.panelUnlimited;
  return merged;
}

}  // namespace

QList<PlaylistProfile> mergePlaylists(const QList<PlaylistProfile>& local,
                                      const QList<PlaylistProfile>& cloud,
                                      const QSet<QString>& tombstones) {
  QList<PlaylistProfile> merged = local;
  for (const PlaylistProfile& remote : cloud) {
    if (remote.type == PlaylistType::m3uFile) continue;
    auto match = std::find_if(merged.begin(), merged.end(), [&remote](const PlaylistProfile& p) {
      return p.sameSourceAs(remote);
    });
    if (match != merged.end()) {
      *match = mergedProfile(*match, remote);
      continue;
    }
    // A source the viewer deleted here stays deleted, whatever the account still holds.
    const std::optional<QString> key = remote.sourceKey();
    if (key && ProfileStore::isTombstoned(*key, tombstones)) continue;
    merged.append(remote);
  }
  return merged;
}

PlaylistCloudSync::PlaylistCloudSync(AppStorage& storage, BackendApi& api)
    : storage_(&storage), uploads_(std::make_shared<UploadQueue>()) {
  uploads_->api = &api;
}

PlaylistCloudSync::~PlaylistCloudSync() {
  uploads_->closed = true;
  uploads_->waiting.reset();
  // Wake the waiting pushes from the event loop, not from inside this destructor.
  if (auto* app = QCoreApplication::instance()) {
    QTimer::singleShot(0, app, [queue = uploads_] { queue->wakeAll(); });
  } else {
    uploads_->wakeAll();
  }
}

QList<PlaylistProfile> PlaylistCloudSync::cloudSafe(const QList<PlaylistProfile>& profiles) {
  QList<PlaylistProfile> safe;
  for (const PlaylistProfile& profile : profiles)
    if (profile.type != PlaylistType::m3uFile) safe.append(profile);
  return safe;
}

QCoro::Task<void> PlaylistCloudSync::push(QList<PlaylistProfile> local) {
  co_await upload(uploads_, cloudSafe(local));
}

QCoro::Task<QList<PlaylistProfile>> PlaylistCloudSync::pullAndMerge() {
  // Only locals from here on: the session may end, and this object go, while this runs.
  AppStorage* storage = storage_;
  std::shared_ptr<UploadQueue> uploads = uploads_;
  QPointer<BackendApi> api = uploads->api;

  std::optional<QList<PlaylistProfile>> cloud;
  try {
    if (api) cloud = co_await api->fetchPlaylists();
  } catch (...) {
    qCWarning(lcPanel, "the account's playlists did not load, this device's are used: %s",
              qUtf8Printable(failureText(std::current_exception())));
  }
  if (!cloud) co_return co_await storage->profiles().loadPlaylists();

  const QSet<QString> tombstones = co_await storage->profiles().playlistTombstones();
  // Merged and saved in one step with the local list, so no local change in between is lost.
  const ProfileStore::PlaylistsChange change =
      [&cloud, &tombstones](QList<PlaylistProfile> local) -> std::optional<QList<PlaylistProfile>> {
    return mergePlaylists(local, *cloud, tombstones);
  };
  QCoro::Task<QList<PlaylistProfile>> update = storage->profiles().updatePlaylists(change);
  const QList<PlaylistProfile> merged = co_await std::move(update);

  const std::optional<QString> active = storage->profiles().activePlaylistId();
  const bool activeKnown =
      active && std::any_of(merged.cbegin(), merged.cend(),
                            [&active](const PlaylistProfile& p) { return p.id == *active; });
  if (!activeKnown && !merged.isEmpty())
    co_await storage->profiles().setActivePlaylistId(merged.first().id);

  co_await upload(uploads, cloudSafe(merged));
  co_return merged;
}

}  // namespace orvane
