#include "player/player_core.h"

#include <algorithm>

#include "backend/backend_api.h"
#include "core/errors/app_exception.h"
#include "core/utils/background.h"
#include "core/utils/guarded_task.h"
#include "data/catalog/catalog_repository.h"
#include "data/player/playback_urls.h"
#include "data/player/player_native.h"
#include "engine/player_session.h"
#include "models/media_matching.h"
#include "player/playback_controller.h"
#include "state/app_settings.h"
#include "state/async_value.h"
#include "state/dead_streams_controller.h"
#include "state/history_controller.h"
#include "state/setting_controllers.h"
#include "storage/app_storage.h"
#include "storage/profile_store.h"
#include "storage/settings_store.h"

namespace orvane {

PlayerCore::PlayerCore(PlayerArgs args, Deps deps, QObject* parent)
    : QObject(parent),
      args_(std::move(args)),
      deps_(std::move(deps)),
      resume_(deps_.clock),
      opener_(
          {deps_.backend, deps_.playback, deps_.settings.bufferProfile(), deps_.l10n, deps_.clock}),
      sleep_(deps_.clock),
      zap_(deps_.filters.visible),
      progressTimer_(deps_.clock) {
  media_ = args_.item;
  title_ = args_.title;
  playback_ = &deps_.playback;
  history_ = &deps_.history;
  watchHistory_ = &deps_.watchHistory;
  wireOpener();
  connect(&progressTimer_, &ClockTimer::timeout, this, [this] {
    if (!mounted_) return;
    if (player_ && player_->isPlaying()) runDetached(saveProgress());
    scheduleProgressSave();
  });
  connect(&resume_, &PlayerResume::changed, this, [this] {
    if (mounted_) rebuild();
  });
  connect(&sleep_, &PlayerSleepTimer::changed, this, [this] {
    if (mounted_) rebuild();
  });
  connect(&sleep_, &PlayerSleepTimer::elapsed, this, [this] {
    if (mounted_) runDetached(onSleepElapsed());
  });
}

PlayerCore::~PlayerCore() { dispose(); }

void PlayerCore::wireOpener() {
  // The first picture counts once a resume point asked for is reached or given up.
  opener_.setPictureGate([this] { return resume_.settled(); });
  connect(&resume_, &PlayerResume::settledNow, &opener_, &StreamOpener::pictureMayCount);
  connect(&opener_, &StreamOpener::pictureArrived, this, &PlayerCore::checkResume);
  connect(&opener_, &StreamOpener::changed, this, [this] {
    if (mounted_) rebuild();
  });
  connect(&opener_, &StreamOpener::handedOver, this, [this] {
    if (playback_ && opener_.address() == playback_->playingAddress())
      playback_->setStreamTaken();
    applyRate();
    applyVolume();
  });
  connect(&opener_, &StreamOpener::failedToShow, this, [this] {
    if (playback_ && opener_.address() == playback_->playingAddress())
      playback_->setStreamFailed();
  });
  connect(&opener_, &StreamOpener::firstPicture, this, &PlayerCore::onFirstPicture);
  connect(&opener_, &StreamOpener::gaveUp, this,
          [this] { runDetached(deps_.filters.deadStreams.markDead(media_)); });
  connect(&opener_, &StreamOpener::lost, this, &PlayerCore::reopenAfterLoss);
}

bool PlayerCore::isLive() const { return media_.type == ContentType::live; }

QString PlayerCore::t(const char* key) const { return deps_.l10n().t(QString::fromLatin1(key)); }

// ---------------------------------------------------------------- start and close

void PlayerCore::start() {
  if (mounted_) return;
  mounted_ = true;
  subscriptions_ << connect(&deps_.lifecycle, &AppLifecycle::stateChanged, this,
                            &PlayerCore::didChangeAppLifecycleState);
  PlaybackController::Session session;
  try {
    session = deps_.playback.acquire(args_);
  } catch (...) {
    // No engine could be made: there is nothing to play.
    opener_.fail(opener_.begin(isLive()), std::current_exception());
    return;
  }
  player_ = session.player;
  controller_ = session.videoController;
  opener_.attach(player_, controller_);
  // What the viewer set on this engine before, until the open finds another address.
  const PlayerLevels levels = deps_.playback.levels();
  rate_ = levels.rate;
  volume_ = levels.volume;
  volumeBeforeMute_ = levels.volumeBeforeMute;
  muted_ = levels.muted;

  media_ = args_.item;
  title_ = args_.title;
  playlistItems_ = args_.playlist;
  playlistIndex_ = args_.index;
  streamUrlOverride_ =
      args_.streamUrl ? args_.streamUrl : std::optional<QString>(args_.item.streamUrl);
  catchUp_ = args_.catchUp;

  startWatch();

  if (args_.startPositionMs) {
    resume_.setPending(args_.startPositionMs);
  } else if (deps_.settings.flag(settings::resumePlayback).state()) {
    if (const auto entry = findProgressForMedia(deps_.history.state(), media_))
      resume_.setPending(entry->positionMs);
  }

  aspectMode_ = PlayerAspectMode::fit;
  runDetached(deps_.storage.settings().writeSetting(settings::playerAspectMode,
                                                    storedAspectMode(aspectMode_)));
  formatOverride_ = media_.containerExtension;

  runDetached(deps_.playback.holdScreenOn());
  runDetached(deps_.playback.holdScreenOn());

  QPointer<PlayerCore> self(this);
  runDetached([](QPointer<PlayerCore> me) -> QCoro::Task<void> {
    const bool available = co_await guarded(me, PlayerNative::castAvailable());
    me->castAvailable_ = available;
  }(self));
  runDetached([](QPointer<PlayerCore> me, AppStorage& storage) -> QCoro::Task<void> {
    QCoro::Task<std::optional<PlaylistProfile>> reading = storage.profiles().getActivePlaylist();
    const std::optional<PlaylistProfile> profile = co_await guarded(me, std::move(reading));
    me->panelProfile_ = profile && profile->type == PlaylistType::xtream;
    me->rebuild();
  }(self, deps_.storage));
  subscriptions_ << connect(&PlayerNative::events(), &PlayerNativeEvents::event, this,
                            &PlayerCore::onNativeEvent);

  if (const int minutes = deps_.settings.sleepTimer().state(); minutes > 0) armSleepTimer(minutes);

  subscribe();
  scheduleProgressSave();
  // The zap list of a big catalogue is filtered and indexed while the player opens, not at the
  // first zap key.
  zapList();
  zap_.index();
  runDetached(openingStep());
}

void PlayerCore::scheduleProgressSave() { progressTimer_.start(kProgressEvery); }

void PlayerCore::subscribe() {
  MediaEngine* engine = player_;
  if (!engine) return;
  subscriptions_ << connect(engine, &MediaEngine::playingChanged, this, &PlayerCore::onPlaying);
  subscriptions_ << connect(engine, &MediaEngine::positionChanged, this, [this] { checkResume(); });
  subscriptions_ << connect(engine, &MediaEngine::durationChanged, this, [this](qint64 duration) {
    if (duration > 0) checkResume();
  });
  subscriptions_ << connect(engine, &MediaEngine::completed, this, &PlayerCore::onCompleted);
}

void PlayerCore::unsubscribe() {
  for (const QMetaObject::Connection& c : subscriptions_) disconnect(c);
  subscriptions_.clear();
}

QCoro::Task<void> PlayerCore::openingStep() {
  const StreamOpener::Ticket before = opener_.latest();
  // The engine plays on as it is only when it shows, or still opens, the very address asked
  // for: an item's id says nothing of its address (ids repeat across profiles, a catch-up shares
  // its channel's), and a stream that failed is opened anew.
  const std::optional<QString> held = deps_.playback.playingAddress();
  std::optional<QString> wanted;
  if (held) {
    try {
      QCoro::Task<QString> resolving = resolveAddress();
      wanted = co_await guarded(this, std::move(resolving));
    } catch (const OwnerGone&) {
      throw;
    } catch (...) {
      // The open below says why.
    }
    // Someone else opened meanwhile (a channel change).
    if (!mounted_ || opener_.latest() != before) co_return;
  }
  const bool sameAddress = held && wanted == deps_.playback.playingAddress();
  if (sameAddress && (deps_.playback.pictureShown() || deps_.playback.streamUnderWay())) {
    const StreamOpener::Ticket ticket = opener_.begin(isLive());
    co_await guarded(this, opener_.configure());
    if (!opener_.current(ticket)) co_return;
    // Read again: the first picture may have come, or the stream failed, meanwhile.
    const bool shown = deps_.playback.pictureShown();
    if (!shown && !deps_.playback.streamUnderWay()) {
      co_await open();
      co_return;
    }
    // The route's resume point was chosen for this item and must not start another item later.
    // The audio boost may have changed since: the levels apply.
    resume_.takePending();
    if (shown) {
      opener_.adopt(ticket, *wanted);
    } else {
      opener_.follow(ticket, *wanted);
    }
    if (player_ && !player_->isPlaying()) runDetached(player_->play());
    applyVolume();
    co_return;
  }
  // Another address starts from the default levels.
  if (!sameAddress) {
    const PlayerLevels levels;
    rate_ = levels.rate;
    volume_ = levels.volume;
    volumeBeforeMute_ = levels.volumeBeforeMute;
    muted_ = levels.muted;
    storeLevels();
  }
  co_await open();
}

void PlayerCore::dispose() {
  if (!mounted_) return;
  mounted_ = false;
  opener_.stop();
  progressTimer_.stop();
  resume_.stop();
  sleep_.stop();
  ++watchGeneration_;
  unsubscribe();
  if (!playback_) return;
  const bool keepMini = minimising_ || playback_->mode() == PlaybackMode::mini;
  // Position and duration are read now, before the session may let the engine go; closing
  // saves once, by the closing rule, and the session does not save again.
  runDetached(
      saveProgressFor(keepMini ? WatchHistory::Moment::playing : WatchHistory::Moment::closing));
  // The picture's brightness stays with the mini player and goes with the player otherwise.
  if (!keepMini) playback_->resetAppBrightness();
  playback_->onFullscreenClosed(keepMini);
}

// ---------------------------------------------------------------- opening

StreamOpener::Ticket PlayerCore::beginOpen() {
  const StreamOpener::Ticket ticket = opener_.begin(isLive());
  if (playback_) playback_->setPictureShown(false);
  Q_EMIT openBegan();
  return ticket;
}

QCoro::Task<QString> PlayerCore::resolveAddress() {
  std::optional<QString> url =
      streamUrlOverride_ ? streamUrlOverride_ : std::optional<QString>(media_.streamUrl);
  bool numericId = false;
  if (media_.streamId) media_.streamId->toLongLong(&numericId);
  if (qualityChoice_.startsWith(u"fmt:") && numericId) url.reset();
  MediaItem request = media_;
  request.streamUrl = url;
  request.containerExtension =
      formatOverride_ ? formatOverride_ : std::optional<QString>(media_.containerExtension);
  request.tvArchive = false;
  return deps_.repository.resolveStreamUrl(std::move(request));
}

QCoro::Task<void> PlayerCore::open(std::optional<qint64> resumeOverride) {
  const StreamOpener::Ticket ticket = beginOpen();
  // After a catch-up opened here, the item's own address plays again.
  if (catchUpUrl_) {
    catchUpUrl_.reset();
    catchUp_ = false;
  }
  try {
    co_await guarded(this, opener_.configure());
    if (!opener_.current(ticket)) co_return;
    QCoro::Task<QString> resolving = resolveAddress();
    const QString resolved = co_await guarded(this, std::move(resolving));
    if (!opener_.current(ticket)) co_return;
    if (playback_) playback_->setPlayingAddress(resolved);

    std::optional<qint64> resume = resumeOverride ? resumeOverride : resume_.takePending();
    if (!resume || *resume <= PlayerResume::kFromMs || isLive()) resume.reset();
    resume_.begin(resume);

    QCoro::Task<void> playing = opener_.play(ticket, resolved, resume);
    co_await guarded(this, std::move(playing));
    if (!opener_.current(ticket)) co_return;
    if (castDevice_) reloadCast();
    checkResume();
    if (isLive() && deps_.settings.epgEnabled().state()) {
      runDetached(loadShortEpg(ticket, media_));
    } else {
      shortEpg_.clear();
    }
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    // A failure of an open that a newer one replaced does not overwrite the newer one's state.
    opener_.fail(ticket, std::current_exception());
  }
}

QCoro::Task<void> PlayerCore::loadShortEpg(StreamOpener::Ticket ticket, MediaItem item) {
  try {
    QCoro::Task<QList<EpgProgram>> loading = deps_.repository.loadShortEpg(item);
    QList<EpgProgram> programs = co_await guarded(this, std::move(loading));
    // A guide that arrives after a newer open belongs to another item.
    if (!mounted_ || !opener_.current(ticket)) co_return;
    shortEpg_ = std::move(programs);
    rebuild();
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    // The programme strip stays empty; the guide's own client has logged why.
  }
}

// ---------------------------------------------------------------- engine events

void PlayerCore::onFirstPicture() {
  runDetached(deps_.filters.deadStreams.markAlive(media_));
  if (!mounted_) return;
  if (playback_ && opener_.address() == playback_->playingAddress())
    playback_->setPictureShown(true);
  Q_EMIT firstPicture();
}

void PlayerCore::onPlaying(bool playing) {
  if (mounted_ && !playing) runDetached(saveProgress());
}

void PlayerCore::onCompleted() {
  // A live stream that ends has stopped: the opener reports it lost.
  if (!mounted_ || isLive()) return;
  runDetached(onPlaybackCompleted());
}

void PlayerCore::reopenAfterLoss() {
  if (!mounted_) return;
  // The same item goes through the open's rules again: its queue, watchdog, fallbacks and
  // failure; an on-demand item from where it stopped.
  std::optional<qint64> from;
  if (!isLive() && player_) from = player_->positionMs();
  runDetached(open(from));
}

}  // namespace orvane
