#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "core/platform/app_lifecycle.h"
#include "core/utils/clock.h"
#include "core/utils/date_time.h"
#include "core/utils/l10n.h"
#include "engine/media_engine.h"
#include "engine/video_controller.h"
#include "models/catalog_snapshot.h"
#include "models/epg_program.h"
#include "models/player_args.h"
#include "models/watch_progress.h"
#include "player/player_picture_fill.h"
#include "player/player_resume.h"
#include "player/player_sleep_timer.h"
#include "player/stream_opener.h"
#include "player/watch_history.h"
#include "player/zap_list.h"
#include "state/content_filters.h"

namespace orvane {

class AppSettings;
class AppStorage;
class BackendApi;
class CatalogRepository;
class HistoryController;
class PlaybackController;

// The full-screen player without its widgets: it takes the playback session, keeps the engine
// when it already shows the address asked for and otherwise resolves the item's address and has
// the StreamOpener open it, resumes on-demand items and saves progress (PlayerResume,
// WatchHistory; player_core_progress.cpp), changes channels through the zap list (ZapList;
// player_core_channels.cpp), runs the sleep timer (PlayerSleepTimer) and hands the session on
// when it closes. The player screen draws its state (changed) and forwards input to it.
//
// "Mounted" runs from start() to dispose(); timers, engine events and awaited steps that come
// back later change nothing. Each open holds the opener's ticket: a superseded open, its resume,
// its guide and its live-watch memory stop at their next check. A stream that dies after its
// picture (ends, fails or stalls) is opened again through the same rules. All on the UI thread;
// timers run on the injected clock.
class PlayerCore : public QObject {
  Q_OBJECT
 public:
  struct Deps {
    PlaybackController& playback;
    CatalogRepository& repository;
    BackendApi& backend;
    HistoryController& history;
    WatchHistory& watchHistory;
    AppStorage& storage;
    // The locks, the run's unlock and the dead-stream marks, as every page filters by them.
    ContentFilters filters;
    // Resume, autoplay, guide, buffer, audio boost and sleep timer settings.
    AppSettings& settings;
    // The catalogue shown now, none while it loads; the translations of the current language.
    std::function<std::optional<CatalogSnapshot>()> catalog;
    std::function<L10n()> l10n;
    AppLifecycle& lifecycle;
    Clock& clock;
  };

  static constexpr std::chrono::milliseconds kProgressEvery{12000};
  static constexpr std::chrono::milliseconds kLiveWatchAfter{1800};

  PlayerCore(PlayerArgs args, Deps deps, QObject* parent = nullptr);
  ~PlayerCore() override;

  // Takes the session and opens the item (or, when the engine already shows its address,
  // opens nothing).
  void start();
  // Closing: saves progress by the player's rule and hands the session to the mini player or
  // lets it stop.
  void dispose();
  bool mounted() const { return mounted_; }

  // ---- State the screen draws
  const MediaItem& media() const { return media_; }
  const QString& title() const { return title_; }
  bool isLive() const;
  bool opening() const { return opener_.opening(); }
  // From an open until its first picture (or first sound without a picture), unless it failed:
  // what the spinner shows.
  bool loading() const { return !opener_.error() && (opening() || !videoReady()); }
  bool buffering() const { return opener_.buffering(); }
  std::optional<QString> errorText() const { return opener_.errorText(); }
  // The facts under the error's text (scheme and host of the stream, its status); may be empty.
  QString errorFacts() const { return opener_.errorFacts(); }
  bool videoReady() const { return opener_.videoReady(); }
  std::optional<double> videoAspect() const { return opener_.videoAspect(); }
  const QList<EpgProgram>& shortEpg() const { return shortEpg_; }
  PlayerAspectMode aspectMode() const { return aspectMode_; }
  std::optional<qint64> requestedResumeMs() const { return resume_.requested(); }
  bool resumeApplied() const { return resume_.applied(); }
  bool resumeBannerVisible() const { return resume_.bannerVisible(); }
  std::optional<DateTime> sleepDeadline() const { return sleep_.deadline(); }
  const std::optional<QList<MediaItem>>& playlistItems() const { return playlistItems_; }
  int playlistIndex() const { return playlistIndex_; }
  const std::optional<QString>& currentUrl() const { return opener_.currentUrl(); }
  const QStringList& playQueue() const { return opener_.playQueue(); }
  bool castAvailable() const { return castAvailable_; }
  // The active profile is a panel account: only there can a stream id be turned into a URL of
  // another container.
  bool panelProfile() const { return panelProfile_; }
  const std::optional<QString>& castDevice() const { return castDevice_; }
  double volume() const { return volume_; }
  bool muted() const { return muted_; }
  double rate() const { return rate_; }
  // "auto", the id of the chosen video track, or "fmt:" and a container extension.
  const QString& qualityChoice() const { return qualityChoice_; }
  const std::optional<QString>& formatOverride() const { return formatOverride_; }
  MediaEngine* player() const { return player_; }
  VideoController* videoController() const { return controller_; }
  // The list zapping moves through: the player's list, else the catalogue's channels or movies
  // without hidden dead streams.
  QList<MediaItem> zapList() const;
  bool hasPlaylist() const { return playlistItems_ && playlistItems_->size() > 1; }
  // Where what plays now stands in `list` (found by id), else the player's own position kept
  // inside the list.
  int currentIndexIn(const QList<MediaItem>& list) const;
  // The session's args for what plays now.
  PlayerArgs currentArgs() const;

  // ---- Actions
  // Opens the current item again (retry, quality change); `resumeOverride` replaces the pending
  // resume point.
  QCoro::Task<void> open(std::optional<qint64> resumeOverride = std::nullopt);
  // Moves `step` entries through the zap list, skipping locked entries, wrapping around unless
  // `wrap` is false. Returns whether it moved.
  QCoro::Task<bool> changeChannel(int step, bool wrap = true);
  // Moves straight to the entry `index` of the zap list (the first unlocked one from there on).
  QCoro::Task<bool> changeChannelTo(int index);
  // Whether the parental locks keep the entry from playing now (the rule the moves skip by).
  bool isLockedEntry(const MediaItem& item) const;
  // Sets the engine's rate; fallbacks apply it again.
  QCoro::Task<void> setRate(double rate);
  // A video track (its id) or "auto" (the engine's own choice) chosen in the quality sheet.
  QCoro::Task<void> chooseVideoTrack(QString choice);
  // Reopens the item as a stream of container `extension`, resuming where it plays now.
  QCoro::Task<void> chooseFormat(QString extension);
  // Opens a catch-up archive of the current channel as a new open (so an older open's watchdog,
  // fallback or failure cannot replace it); `title` is shown meanwhile.
  QCoro::Task<void> openCatchUp(QString url, QString title);
  // The viewer's aspect mode; stored as the last choice.
  void setAspectMode(PlayerAspectMode mode);
  // Hands the session to the mini player; `minimised` follows unless the player went meanwhile.
  QCoro::Task<void> minify();
  QCoro::Task<void> saveProgress();
  void armSleepTimer(int minutes);
  // A seek the viewer made: a pending resume no longer applies.
  void clearResumeRequest();
  // The resume banner's action: back to the start, banner and resume request gone.
  void restartFromStart();
  // Volume 0..100 (0 mutes); the engine gets it through the audio boost, now and at every open.
  void setVolume(double volume);
  // Mutes keeping the volume, or unmutes to the volume before (50 when there was none).
  void toggleMute();
  void didChangeAppLifecycleState(AppLifecycleState state);
  // The texts of the viewer's language now.
  L10n l10n() const { return deps_.l10n(); }

 Q_SIGNALS:
  void changed();
  // A short notice for the viewer (translated text).
  void notice(QString text);
  // A channel change moved to a new item (the zap display shows it).
  void channelChanged();
  // An open began: another item, a catch-up or the same item again.
  void openBegan();
  // The first picture of the current open arrived.
  void firstPicture();
  // The session went to the mini player: the player's route may go.
  void minimised();

 private:
  void rebuild() { Q_EMIT changed(); }
  void wireOpener();
  void subscribe();
  void unsubscribe();
  QCoro::Task<void> openingStep();
  // A new open: the session shows no picture of it until its first one.
  StreamOpener::Ticket beginOpen();
  // The item's address as the repository makes it (the override, the chosen container).
  QCoro::Task<QString> resolveAddress();
  void scheduleProgressSave();
  QCoro::Task<void> loadShortEpg(StreamOpener::Ticket ticket, MediaItem item);
  void startWatch();

  void onFirstPicture();
  void onPlaying(bool playing);
  void onCompleted();
  // What plays stopped after its picture: it goes through the open's rules again.
  void reopenAfterLoss();

  void checkResume();
  WatchHistory::Watched watched() const;
  QCoro::Task<void> saveProgressFor(WatchHistory::Moment moment);
  QCoro::Task<void> rememberLiveWatch(int watchGeneration);
  QCoro::Task<void> onPlaybackCompleted();
  QCoro::Task<void> onSleepElapsed();
  void onNativeEvent(const QVariantMap& event);
  void reloadCast();
  void applyRate();
  void applyVolume();
  void storeLevels();
  // The zap list with `playlistItems_` and `playlistIndex_` made to follow it.
  QList<MediaItem> alignToZapList();
  QCoro::Task<bool> moveWithin(QList<MediaItem> list, int start, int skip, bool wrap);
  QString t(const char* key) const;

  PlayerArgs args_;
  Deps deps_;
  // The session and the history belong to the app's scope, which may end first.
  QPointer<PlaybackController> playback_;
  QPointer<HistoryController> history_;
  QPointer<WatchHistory> watchHistory_;
  bool mounted_ = false;
  QList<QMetaObject::Connection> subscriptions_;

  QPointer<MediaEngine> player_;
  QPointer<VideoController> controller_;
  MediaItem media_;
  QString title_;
  std::optional<QList<MediaItem>> playlistItems_;
  int playlistIndex_ = 0;
  std::optional<QString> streamUrlOverride_;
  std::optional<QString> formatOverride_;
  QString qualityChoice_ = QStringLiteral("auto");
  // What plays is a catch-up archive; `catchUpUrl_` while it is one opened in the player.
  bool catchUp_ = false;
  std::optional<QString> catchUpUrl_;
  QList<EpgProgram> shortEpg_;
  PlayerAspectMode aspectMode_ = PlayerAspectMode::r16_9;
  double rate_ = 1.0;
  double volume_ = 100;
  double volumeBeforeMute_ = 100;
  bool muted_ = false;
  bool castAvailable_ = false;
  bool panelProfile_ = false;
  std::optional<QString> castDevice_;
  bool pausedForCast_ = false;
  bool minimising_ = false;
  bool completing_ = false;
  // Counts the items the player moves to (start, channel change, catch-up): the live-watch
  // memory of one is dropped once another plays.
  int watchGeneration_ = 0;

  PlayerResume resume_;
  StreamOpener opener_;
  PlayerSleepTimer sleep_;
  mutable ZapList zap_;
  ClockTimer progressTimer_;
};

}  // namespace orvane
