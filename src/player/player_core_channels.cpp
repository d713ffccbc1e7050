// The player core's channel change: the zap list, moving through it past locked entries,
// completion and the sheets' reopening choices (see player_core.h).
#include "player/player_core.h"

#include <algorithm>

#include "catalog/adult_content.h"
#include "catalog/media_lock.h"
#include "core/errors/app_exception.h"
#include "core/utils/background.h"
#include "core/utils/guarded_task.h"
#include "player/catalog_item_now.h"
#include "player/playback_controller.h"
#include "state/app_settings.h"
#include "state/async_value.h"
#include "state/flag_provider.h"
#include "state/history_controller.h"
#include "state/setting_controllers.h"

namespace orvane {

namespace {

int wrapIndex(int index, int size) { return ((index % size) + size) % size; }

}  // namespace

QList<MediaItem> PlayerCore::zapList() const {
  QList<MediaItem> list;
  if (playlistItems_ && playlistItems_->size() >= 2) {
    list = *playlistItems_;
  } else if (isLive() || media_.type == ContentType::vod) {
    if (const std::optional<CatalogSnapshot> catalog = deps_.catalog())
      list = isLive() ? catalog->liveStreams : catalog->vodStreams;
  } else {
    return playlistItems_.value_or(QList<MediaItem>());
  }
  // Filtered once per list and dead-key change: screen updates and zap keys ask often.
  return zap_.visible(list);
}

PlayerArgs PlayerCore::currentArgs() const {
  PlayerArgs args;
  args.title = title_;
  args.item = media_;
  // The container chosen in the quality sheet is what the session saves and reopens.
  if (formatOverride_) args.item.containerExtension = formatOverride_;
  args.streamUrl =
      streamUrlOverride_ ? streamUrlOverride_ : std::optional<QString>(media_.streamUrl);
  args.playlist = playlistItems_;
  args.index = playlistIndex_;
  if (!isLive() && player_) args.startPositionMs = player_->positionMs();
  args.catchUp = catchUp_;
  // A catch-up opened here is what plays: the mini player and its expansion keep it.
  if (catchUpUrl_) args.streamUrl = catchUpUrl_;
  return args;
}

int PlayerCore::currentIndexIn(const QList<MediaItem>& list) const {
  if (const std::optional<int> at = zap_.indexOf(list, media_.id)) return *at;
  // What plays is not in the list (a hidden dead stream): keep the old place.
  return list.isEmpty() ? 0 : std::clamp(playlistIndex_, 0, int(list.size()) - 1);
}

QList<MediaItem> PlayerCore::alignToZapList() {
  QList<MediaItem> list = zapList();
  if (list.size() <= 1) return list;
  if (!playlistItems_ || !playlistItems_->isSharedWith(list)) {
    playlistItems_ = list;
    playlistIndex_ = currentIndexIn(list);
  }
  return list;
}

QCoro::Task<bool> PlayerCore::changeChannel(int step, bool wrap) {
  if (!mounted_) co_return false;
  QList<MediaItem> list = alignToZapList();
  if (list.size() <= 1) co_return false;
  co_return co_await moveWithin(std::move(list), playlistIndex_ + step, step, wrap);
}

QCoro::Task<bool> PlayerCore::changeChannelTo(int index) {
  if (!mounted_) co_return false;
  QList<MediaItem> list = alignToZapList();
  if (list.size() <= 1 || index < 0 || index >= list.size()) co_return false;
  co_return co_await moveWithin(std::move(list), index, 1, true);
}

bool PlayerCore::isLockedEntry(const MediaItem& item) const {
  const ContentFilters& filters = deps_.filters;
  return isMediaLocked(adultCategoryIdsFor(deps_.catalog(), item.type), item,
                       adultLockActive(filters.lockAdult.state()), filters.lockedCategories.state(),
                       filters.lockedChannels.state(), filters.parentalUnlocked.state());
}

QCoro::Task<bool> PlayerCore::moveWithin(QList<MediaItem> list, int start, int skip, bool wrap) {
  const int size = int(list.size());
  // The list was taken from the catalogue when it was opened; a refresh since may have moved a
  // playlist's rows. Each entry is checked and opened as the catalogue lists it now, and one it
  // no longer lists is passed over like a locked one.
  QList<std::optional<MediaItem>> now;
  if (const std::optional<CatalogSnapshot> catalog = deps_.catalog())
    now = catalogItemsNow(list, *catalog);
  bool moved = false;
  for (int i = 0; i < now.size(); ++i) {
    // Unchanged entries leave the list shared, as the zap list's filter keeps it.
    if (now[i] && (!(*now[i] == list.at(i)) || now[i]->streamUrl != list.at(i).streamUrl)) {
      list[i] = *now[i];
      moved = true;
    }
  }
  const auto listed = [&now](int i) { return now.isEmpty() || now[i].has_value(); };
  int index = start;
  std::optional<int> found;
  for (int tries = 0; tries < size; ++tries) {
    // Without wrapping (the next episode after the last one ends), the list simply ends.
    if (!wrap && (index < 0 || index >= size)) break;
    index = wrapIndex(index, size);
    if (listed(index) && !isLockedEntry(list.at(index))) {
      found = index;
      break;
    }
    index += skip;
  }
  if (!found) co_return false;

  // The item left behind is saved where it stands (read now, before anything moves), and the
  // move happens at once: a second press counts from the new place, on a film as on a channel.
  if (!isLive()) fireAndForget(saveProgress(), "progress save before a move");
  // A list left as the zap list has it stays shared with it, so the next press counts from here.
  if (moved) playlistItems_ = list;
  playlistIndex_ = *found;
  media_ = list.at(*found);
  title_ = media_.name;
  streamUrlOverride_ = media_.streamUrl;
  formatOverride_ = media_.containerExtension;
  qualityChoice_ = QStringLiteral("auto");
  catchUp_ = false;
  catchUpUrl_.reset();
  // The resume point was chosen for the item the player started with.
  resume_.takePending();
  startWatch();
  shortEpg_.clear();
  rebuild();
  Q_EMIT channelChanged();
  deps_.playback.updateSessionMeta(currentArgs(), title_);

  std::optional<qint64> resume;
  if (!isLive() && deps_.settings.flag(settings::resumePlayback).state()) {
    for (const WatchProgress& entry : deps_.history.state()) {
      if (entry.id != media_.id) continue;
      resume = WatchHistory::resumePointOf(entry);
      break;
    }
  }
  co_await open(resume);
  co_return true;
}

QCoro::Task<void> PlayerCore::onPlaybackCompleted() {
  if (!mounted_ || isLive() || completing_) co_return;
  if (!deps_.settings.flag(settings::autoplayNext).state()) {
    Q_EMIT notice(t("playback_finished"));
    co_return;
  }
  completing_ = true;
  bool moved = false;
  try {
    if (hasPlaylist() && playlistIndex_ < playlistItems_->size() - 1)
      moved = co_await guarded(this, changeChannel(+1, false));
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    completing_ = false;
    throw;
  }
  completing_ = false;
  if (!moved && mounted_) Q_EMIT notice(t("playback_finished"));
}

// ---------------------------------------------------------------- sheet choices

QCoro::Task<void> PlayerCore::chooseVideoTrack(QString choice) {
  QPointer<MediaEngine> engine = player_;
  if (!engine) co_return;
  // "auto" gives the engine back its own choice.
  QCoro::Task<void> choosing = engine->setTrack(TrackKind::video, choice);
  co_await guarded(this, std::move(choosing));
  qualityChoice_ = std::move(choice);
  rebuild();
}

QCoro::Task<void> PlayerCore::chooseFormat(QString extension) {
  if (!mounted_) co_return;
  const qint64 position = player_ ? player_->positionMs() : 0;
  formatOverride_ = extension;
  qualityChoice_ = QStringLiteral("fmt:") + extension;
  rebuild();
  co_await open(position);
}

QCoro::Task<void> PlayerCore::openCatchUp(QString url, QString title) {
  if (!mounted_) co_return;
  // A new open: whatever the previous one still has running stops at its next check, and the
  // live channel's pending memory with it.
  const StreamOpener::Ticket ticket = beginOpen();
  ++watchGeneration_;
  resume_.takePending();
  resume_.begin(std::nullopt);
  title_ = std::move(title);
  catchUp_ = true;
  catchUpUrl_ = url;
  if (playback_) playback_->setPlayingAddress(url);
  rebuild();
  QCoro::Task<void> playing = opener_.playDirect(ticket, std::move(url));
  co_await guarded(this, std::move(playing));
}

}  // namespace orvane
