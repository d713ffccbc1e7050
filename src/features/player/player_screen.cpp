/*
 * Builds the player page and pushes the player core's state into its widgets. A black box holds
 * the engine's video view, with a dim layer, busy spinner, zap, cast, seek-hint and level
 * displays, an error panel and a resume banner above it, topped by a control layer made of a top
 * bar, a programme strip, a seek bar, a transport row and two edge rails. The core's changed
 * signal and the settings, favourites, alert and language signals lead to rebuild or one of the
 * refresh methods, and each refresh ends in layoutOverlay. Timers on the injected clock hide the
 * controls, clear the displays and delay the picture's relayout. Pointer and key input go to
 * input_, and the toolbar buttons call through the function members of actions_.
 */
#include "features/player/player_screen.h"

#include "core/utils/background.h"
#include "features/player/picture_dim_layer.h"
#include "core/utils/guarded_task.h"
#include "ui/focus/remote_keys.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "engine/media_engine.h"
#include "features/player/player_keys.h"
#include "features/player/player_overlay_parts.h"
#include "features/player/player_overlay_rules.h"
#include "player/playback_controller.h"
#include "features/playlist_alerts/playlist_alert_vote_row.h"
#include "state/app_settings.h"
#include "state/playlist_alerts/playlist_alert_controller.h"
#include "state/playlist_alerts/playlist_alert_fp_provider.h"
#include "state/favorites_controller.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "ui/busy_spinner.h"
#include "ui/focus/focusable_tile.h"
#include "ui/focus/key_repeat_filter.h"
#include "ui/kit_parts.h"
#include "ui/layout/viewport_sync.h"
#include "ui/modal_overlay.h"
#include "ui/theme/app_theme.h"
#include "ui/transient_notice.h"

namespace orvane {

namespace po = player_overlay;
using std::chrono::milliseconds;

namespace {

// Black under the picture.
class BlackBox : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Fills its whole rect black, so the part of the picture box the video view does not cover shows
  // black.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

// The control layer: a scrim dark at the top, clear at 35 %, darkest at the bottom. Pointer
// events on the scrim itself go on to the screen.
class ControlLayer : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Gradient alphas run 170 at the top, 0 at 35 %, 40 at 62 % and 215 at the bottom, so the top
  // bar and the transport row sit on shade while the middle of the picture stays clear.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, themeColor(kThemeScrim, 170));
    g.setColorAt(0.35, themeColor(kThemeScrim, 0));
    g.setColorAt(0.62, themeColor(kThemeScrim, 40));
    g.setColorAt(1, themeColor(kThemeScrim, 215));
    p.fillRect(rect(), g);
  }
};

// A dark rounded panel that keeps the clicks that land on it.
class ControlPanel : public QWidget {
 public:
  // The border may be an invalid QColor, as for the resume banner, until setBorder gives it a
  // colour.
  ControlPanel(QWidget* parent, double radius, QColor border)
      : QWidget(parent), radius_(radius), border_(std::move(border)) {}
  void setBorder(const QColor& border) {
    border_ = border;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The panel is drawn inset from the widget: 3 px at each side, 1 px at the top and 5 px at the
    // bottom.
    paintOverlayPanel(p, QRectF(rect()).adjusted(3, 1, -3, -5), radius_, border_);
  }
  // Accepting the press and the release keeps them from reaching PlayerScreen, so a click on the
  // error panel or the banner neither starts a drag nor counts as a tap.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

 private:
  double radius_;
  QColor border_;
};

// Every top-bar button is 42 px with a 24 px icon; the caller sets the icon and name, or
// refreshTopBar sets the icon later.
OverlayButton* topButton(QWidget* parent, std::function<void()> onTap) {
  auto* button = new OverlayButton(42, parent);
  button->setIconSize(24);
  button->onTap = std::move(onTap);
  return button;
}

// The fixed-ratio modes (16:9, 4:3, 18:9, 21:9) fall to the default and share one generic icon.
PlayerIcon aspectIcon(PlayerAspectMode mode) {
  switch (mode) {
    case PlayerAspectMode::fit:
      return PlayerIcon::fitScreen;
    case PlayerAspectMode::fill:
      return PlayerIcon::crop;
    case PlayerAspectMode::stretch:
      return PlayerIcon::expand;
    default:
      return PlayerIcon::aspectRatio;
  }
}

// Translation key of the aspect tooltip; the switch has no default, so the trailing return covers
// a value outside the listed cases.
const char* aspectKey(PlayerAspectMode mode) {
  switch (mode) {
    case PlayerAspectMode::fit:
      return "player_aspect_fit";
    case PlayerAspectMode::fill:
      return "player_aspect_fill";
    case PlayerAspectMode::r16_9:
      return "player_aspect_16_9";
    case PlayerAspectMode::r4_3:
      return "player_aspect_4_3";
    case PlayerAspectMode::r18_9:
      return "player_aspect_18_9";
    case PlayerAspectMode::r21_9:
      return "player_aspect_21_9";
    case PlayerAspectMode::stretch:
      return "player_aspect_stretch";
  }
  return "player_aspect_fit";
}

}  // namespace

// All five timers run on in_.clock, the same clock onPosition and the pointer handlers read.
PlayerScreen::PlayerScreen(Inputs inputs, QWidget* parent)
    : QWidget(parent),
      in_(std::move(inputs)),
      l10n_(in_.l10n.state()),
      hideTimer_(in_.clock),
      relayoutTimer_(in_.clock),
      levelHudTimer_(in_.clock),
      zapHudTimer_(in_.clock),
      tapTimer_(in_.clock) {
  setObjectName(QStringLiteral("playerKeys"));
  setLocale(l10n_.locale());  // the numbers its parts draw
  setFocusPolicy(Qt::StrongFocus);
  // A held key acts once here, also where the window system reports its repeats as presses.
  KeyRepeatFilter::ensureInstalled();
  setAutoFillBackground(false);
  setMouseTracking(true);

  // The core is created from the page's arguments; its changed signal rebuilds every widget from
  // its state.
  core_ = std::make_unique<PlayerCore>(in_.args, in_.core);
  connect(core_.get(), &PlayerCore::changed, this, &PlayerScreen::rebuild);
  connect(core_.get(), &PlayerCore::channelChanged, this, &PlayerScreen::flashZapHud);
  connect(core_.get(), &PlayerCore::minimised, this, [this] {
    // The route goes after this signal has returned: the page is deleted with it.
    QMetaObject::invokeMethod(
        this,
        [this] {
          const std::function<void()> leave = in_.leave;  // the page may go inside it
          if (leave) leave();
        },
        Qt::QueuedConnection);
  });
  // A language change replaces the copied l10n_ and the widget locale before the rebuild, so every
  // text is looked up again in the new language.
  connect(&in_.l10n, &L10nProvider::l10nChanged, this, [this] {
    l10n_ = in_.l10n.state();
    setLocale(l10n_.locale());
    rebuild();
  });
  // A change to the favourites only touches the star button in the top bar.
  connect(&in_.favorites, &FavoritesController::entriesChanged, this, &PlayerScreen::refreshTopBar);
  connect(&in_.settings.epgEnabled(), &SettingNotifier::valueChanged, this,
          &PlayerScreen::refreshTransport);
  connect(&in_.alertFingerprint, &PlaylistAlertFpProvider::fingerprintChanged, this,
          &PlayerScreen::refreshDisplays);
  connect(&in_.alerts, &PlaylistAlertController::snapshotChanged, this,
          &PlayerScreen::refreshDisplays);

  // Auto-hide: the controls go, and the keys return to the screen unless a sheet holds them.
  connect(&hideTimer_, &ClockTimer::timeout, this, [this] {
    controlsVisible_ = false;
    rebuild();
    takeKeys();
  });
  // The delayed relayout started by didChangeMetrics runs detached, so the timer callback does not
  // wait for it.
  connect(&relayoutTimer_, &ClockTimer::timeout, this,
          [this] { runDetached(relayoutVideoSurface()); });
  // Each display timer clears its state and redraws the displays, which hides that display.
  connect(&levelHudTimer_, &ClockTimer::timeout, this, [this] {
    levelHudKind_.reset();
    refreshDisplays();
  });
  connect(&zapHudTimer_, &ClockTimer::timeout, this, [this] {
    zapHudText_.reset();
    refreshDisplays();
  });

  // rebuild and the refresh methods use the widget pointers without checks, so the overlay is
  // built before the core starts and before the first rebuild.
  buildOverlay();
  core_->start();
  // A player that takes over the session's engine shows the rate it plays at.
  rate_ = core_->rate();
  wireInput();
  // Without an engine there is no position, play state or sound signal to follow; the seek bar and
  // play button then show zero and the play icon.
  if (MediaEngine* engine = core_->player()) {
    // Position updates come often; onPosition throttles them before the seek bar is refreshed.
    connect(engine, &MediaEngine::positionChanged, this, &PlayerScreen::onPosition);
    connect(engine, &MediaEngine::playingChanged, this, &PlayerScreen::refreshTransport);
    // The picture plays on; the viewer hears why there is no sound once.
    connect(engine, &MediaEngine::soundUnavailable, this,
            [this] { TransientNotice::showIn(this, t("player_err_audio")); });
  }
  // The view is placed after start, once the core can hand over its video controller; the subtitle
  // style, the first rebuild, the auto-hide countdown and a relayout follow.
  placeVideoView();
  applySubtitleStyle();
  rebuild();
  armHide();
  runDetached(relayoutVideoSurface());
}

// The gesture timer and input_ go first and the other timers are stopped before the widgets are
// destroyed, so no timeout or input handler runs against a screen in teardown.
PlayerScreen::~PlayerScreen() {
  tapTimer_.stop();
  input_.reset();
  hideTimer_.stop();
  relayoutTimer_.stop();
  levelHudTimer_.stop();
  zapHudTimer_.stop();
  // The session's one view outlives this screen: hand it back before the tree goes.
  if (videoView_ && videoView_->parentWidget() == videoBox_) videoView_->setParent(nullptr);
  // The core's signals to this screen are cut before dispose, so nothing emitted while it disposes
  // calls rebuild or the display methods.
  if (core_) {
    core_->disconnect(this);
    core_->dispose();
  }
}

// Keys are plain Latin-1 names looked up in the screen's own copy of the language state.
QString PlayerScreen::t(const char* key) const { return l10n_.t(QString::fromLatin1(key)); }

QColor PlayerScreen::accent() const { return paletteAccent(palette()); }

// Video on demand can always seek; live only when the page was opened with catch-up.
bool PlayerScreen::canSeek() const {
  if (!core_->isLive()) return true;
  return in_.args.catchUp;
}

// ---------------------------------------------------------------- building

void PlayerScreen::buildOverlay() {
  // The picture box ignores the pointer, so presses on the picture reach the screen's tap and drag
  // handling.
  videoBox_ = new BlackBox(this);
  videoBox_->setObjectName(QStringLiteral("orv-player-surface"));
  videoBox_->setAttribute(Qt::WA_TransparentForMouseEvents);
  dim_ = new PictureDimLayer(this);
  dim_->setLevel(brightness_);

  // 52 px spinner; layoutOverlay centres it with a 26 px offset that matches this size.
  spinner_ = new BusySpinner(52, accent(), 3.5, this);
  spinner_->setObjectName(QStringLiteral("playerSpinner"));
  spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
  zapHud_ = new HudBox(kitFont(type::headlineBold), this);
  zapHud_->setObjectName(QStringLiteral("zapHud"));
  castChip_ = new HudBox(kitFont(type::captionSemibold), this);
  castChip_->setObjectName(QStringLiteral("castChip"));
  seekHintBox_ = new HudBox(kitFont(type::displayHeavy), this);
  seekHintBox_->setObjectName(QStringLiteral("seekHint"));
  levelHud_ = new LevelHud(this);
  levelHud_->setObjectName(QStringLiteral("levelHud"));
  // The error panel and the resume banner are children of the screen itself, not of the control
  // layer, so they show while the controls are hidden.
  buildErrorPanel();
  buildResumeBanner();

  // The control column runs top bar, stretch, programme strip, 8 px gap, seek bar and transport
  // row, so everything but the top bar sits at the bottom.
  controls_ = new ControlLayer(this);
  controls_->setObjectName(QStringLiteral("playerControls"));
  controlColumn_ = new QVBoxLayout(controls_);
  controlColumn_->setSpacing(0);
  topBar_ = buildTopBar();
  controlColumn_->addWidget(topBar_);
  controlColumn_->addStretch(1);

  // The programme strip lets clicks through to the screen, as it has nothing to press.
  programme_ = new QWidget(controls_);
  programme_->setObjectName(QStringLiteral("programmeStrip"));
  programme_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* strip = new QVBoxLayout(programme_);
  strip->setSpacing(6);
  programmeLine_ = new ProgressLine(programme_);
  strip->addWidget(programmeLine_);
  nextLine_ =
      new OverlayText(kitFont(type::captionMedium), QColor::fromRgba(kThemeTextMuted), programme_);
  strip->addWidget(nextLine_);
  controlColumn_->addWidget(programme_);
  controlColumn_->addSpacing(8);

  seekBar_ = new QWidget(controls_);
  seekBar_->setObjectName(QStringLiteral("seekBar"));
  seekRow_ = new QHBoxLayout(seekBar_);
  seekRow_->setSpacing(10);
  positionChip_ = new OverlayText(kitFont(type::captionBold), Qt::white, seekBar_);
  positionChip_->setChip(true);
  durationChip_ = new OverlayText(kitFont(type::captionBold), Qt::white, seekBar_);
  durationChip_->setChip(true);
  slider_ = new SeekSlider(seekBar_);
  // A slider seek drops any pending resume request, seeks the engine when there is one and
  // restarts the auto-hide countdown.
  slider_->onChanged = [this](qint64 ms) {
    core_->clearResumeRequest();
    if (MediaEngine* engine = core_->player()) runDetached(engine->seek(ms));
    armHide();
  };
  seekRow_->addWidget(positionChip_, 0, Qt::AlignVCenter);
  seekRow_->addWidget(slider_, 1);
  seekRow_->addWidget(durationChip_, 0, Qt::AlignVCenter);
  controlColumn_->addWidget(seekBar_);
  controlColumn_->addWidget(buildTransportRow());

  // Rails work on 0..1: brightness is used as is, the volume is scaled to 0..100, so a rail at
  // 0.35 calls setVolume(35).
  leftRail_ = new EdgeLevelRail(controls_);
  leftRail_->setObjectName(QStringLiteral("brightnessRail"));
  leftRail_->setIcon(PlayerIcon::sun);
  leftRail_->onChanged = [this](double v) { setBrightness(v); };
  rightRail_ = new EdgeLevelRail(controls_);
  rightRail_->setObjectName(QStringLiteral("volumeRail"));
  rightRail_->onChanged = [this](double v) { setVolume(v * 100); };

  // Every child built so far refuses focus, so the keys stay with the screen and reach
  // keyPressEvent rather than a button.
  for (QWidget* w : findChildren<QWidget*>()) w->setFocusPolicy(Qt::NoFocus);
}

QWidget* PlayerScreen::buildTopBar() {
  auto* bar = new QWidget(controls_);
  bar->setObjectName(QStringLiteral("playerTopBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(10, 4, 10, 0);
  row->setSpacing(2);

  back_ = new OverlayButton(46, bar);
  back_->setObjectName(QStringLiteral("playerBack"));
  back_->setIcon(PlayerIcon::back);
  back_->setIconSize(24);
  back_->setDisc(true);
  // The back button minimises the player through exitFullscreen.
  back_->onTap = [this] { exitFullscreen(); };
  row->addWidget(back_);
  row->addSpacing(10);

  auto* titles = new QVBoxLayout();
  titles->setSpacing(2);
  title_ = new OverlayText(kitFont(type::titleBoldHeading), Qt::white, bar);
  title_->setObjectName(QStringLiteral("playerTitle"));
  nowLine_ = new OverlayText(kitFont(type::labelMedium), QColor::fromRgba(kThemeTextMuted), bar);
  nowLine_->setObjectName(QStringLiteral("playerNow"));
  titles->addStretch(1);
  titles->addWidget(title_);
  titles->addWidget(nowLine_);
  titles->addStretch(1);
  row->addLayout(titles, 1);
  row->addSpacing(8);

  // Wraps a pointer to a member of actions_; the member is read at tap time, so actions set after
  // the buttons are built still work, and an empty one does nothing.
  const auto action = [this](std::function<void()> Actions::*member) {
    return [this, member] {
      if (actions_.*member) (actions_.*member)();
    };
  };
  speed_ = topButton(bar, action(&Actions::showSpeedSheet));
  speed_->setObjectName(QStringLiteral("playerSpeed"));
  quality_ = topButton(bar, action(&Actions::showQualitySheet));
  quality_->setObjectName(QStringLiteral("playerQuality"));
  quality_->setIcon(PlayerIcon::highQuality);
  subtitles_ = topButton(bar, action(&Actions::toggleSubs));
  subtitles_->setObjectName(QStringLiteral("playerSubtitles"));
  // A tap toggles subtitles; a long press opens the subtitle sheet instead.
  subtitles_->onLongPress = action(&Actions::showSubtitleSheet);
  audio_ = topButton(bar, action(&Actions::showAudioTrackSheet));
  audio_->setObjectName(QStringLiteral("playerAudio"));
  audio_->setIcon(PlayerIcon::audioTrack);
  sleep_ = topButton(bar, action(&Actions::showSleepTimerSheet));
  sleep_->setObjectName(QStringLiteral("playerSleep"));
  sleep_->setIcon(PlayerIcon::moon);
  cast_ = topButton(bar, action(&Actions::castOrShareStream));
  cast_->setObjectName(QStringLiteral("playerCast"));
  // The toggle runs detached, and the star is refreshed at once; entriesChanged refreshes it again
  // once the favourites change.
  favourite_ = topButton(bar, [this] {
    runDetached(in_.favorites.toggle(core_->media()));
    refreshTopBar();
  });
  favourite_->setObjectName(QStringLiteral("playerFavourite"));
  fullscreen_ = topButton(bar, [this] { toggleCinemaFullscreen(); });
  fullscreen_->setObjectName(QStringLiteral("playerFullscreen"));
  aspect_ = topButton(bar, action(&Actions::pickAspectMode));
  aspect_->setObjectName(QStringLiteral("playerAspect"));
  minimise_ = topButton(bar, [this] { runDetached(core_->minify()); });
  minimise_->setObjectName(QStringLiteral("playerMinimise"));
  minimise_->setIcon(PlayerIcon::minimise);
  // The row shows the buttons in this order; refreshTopBar hides some of them on live or compact
  // layouts.
  for (OverlayButton* b : {speed_, quality_, subtitles_, audio_, sleep_, cast_, favourite_,
                           fullscreen_, aspect_, minimise_})
    row->addWidget(b);
  return bar;
}

QWidget* PlayerScreen::buildTransportRow() {
  transport_ = new QWidget(controls_);
  transport_->setObjectName(QStringLiteral("transportRow"));
  auto* row = new QHBoxLayout(transport_);
  row->setSpacing(14);
  row->addStretch(1);

  previous_ = new OverlayButton(58, transport_);
  previous_->setObjectName(QStringLiteral("playerPrevious"));
  previous_->setIcon(PlayerIcon::skipPrevious);
  previous_->setIconSize(38);
  // The coroutine holds the screen as a QPointer and checks it before asking the core for the
  // previous entry of the zap list.
  previous_->onTap = [this] {
    runDetached([](QPointer<PlayerScreen> self) -> QCoro::Task<void> {
      if (self) co_await self->core_->changeChannel(-1);
    }(this));
  };
  seekBack_ = new SeekHoldControl(-1, transport_);
  seekBack_->setObjectName(QStringLiteral("seekBack"));
  playPause_ = new OverlayButton(76, transport_);
  playPause_->setObjectName(QStringLiteral("playerPlayPause"));
  playPause_->setDisc(true);
  // Play and pause go to the session's shared playback controller, not to core_, and restart the
  // auto-hide countdown.
  playPause_->onTap = [this] {
    runDetached(in_.core.playback.togglePlay());
    armHide();
  };
  seekForward_ = new SeekHoldControl(+1, transport_);
  seekForward_->setObjectName(QStringLiteral("seekForward"));
  // Each hold control carries its direction (−1 back, +1 forward); a tap seeks once, and a hold
  // starts and stops a continuous seek through actions_.
  for (SeekHoldControl* seek : {seekBack_, seekForward_}) {
    const int direction = seek->direction();
    seek->onTap = [this, direction] {
      if (actions_.seekOnce) actions_.seekOnce(direction);
    };
    seek->onHoldStart = [this, direction] {
      if (actions_.startHoldSeek) actions_.startHoldSeek(direction);
    };
    seek->onHoldEnd = [this] {
      if (actions_.stopHoldSeek) actions_.stopHoldSeek();
    };
  }
  next_ = new OverlayButton(58, transport_);
  next_->setObjectName(QStringLiteral("playerNext"));
  next_->setIcon(PlayerIcon::skipNext);
  next_->setIconSize(38);
  next_->onTap = [this] {
    runDetached([](QPointer<PlayerScreen> self) -> QCoro::Task<void> {
      if (self) co_await self->core_->changeChannel(+1);
    }(this));
  };
  list_ = new OverlayButton(50, transport_);
  list_->setObjectName(QStringLiteral("playerList"));
  list_->setIcon(PlayerIcon::list);
  list_->setIconSize(26);
  list_->onTap = [this] {
    if (actions_.showChannelListSheet) actions_.showChannelListSheet();
  };
  mute_ = new OverlayButton(50, transport_);
  mute_->setObjectName(QStringLiteral("playerMute"));
  mute_->setIconSize(26);
  mute_->onTap = [this] { toggleMute(); };
  catchUp_ = new OverlayButton(40, transport_);
  catchUp_->setObjectName(QStringLiteral("playerCatchUp"));
  catchUp_->onTap = [this] {
    if (actions_.showCatchUp) actions_.showCatchUp();
  };
  // Buttons of 58, 76, 50 and 40 px share one bottom line in the row.
  for (QWidget* w : std::initializer_list<QWidget*>{previous_, seekBack_, playPause_, seekForward_,
                                                    next_, list_, mute_, catchUp_})
    row->addWidget(w, 0, Qt::AlignBottom);
  row->addStretch(1);
  return transport_;
}

void PlayerScreen::buildErrorPanel() {
  // A 20 px rounded panel with a faint glass border, centred by layoutOverlay.
  auto* panel = new ControlPanel(this, 20, themeColor(kThemeGlass, 30));
  errorPanel_ = panel;
  panel->setObjectName(QStringLiteral("playerErrorPanel"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(28, 22, 28, 26);
  column->setSpacing(10);
  errorTitle_ = new OverlayText(kitFont(type::titleBoldHeading), Qt::white, panel);
  errorTitle_->setAlignment(Qt::AlignCenter);
  errorTitle_->setWrap(true);
  errorText_ =
      new OverlayText(kitFont(type::labelMedium), QColor::fromRgba(kThemeTextMuted), panel);
  errorText_->setObjectName(QStringLiteral("playerErrorText"));
  errorText_->setAlignment(Qt::AlignCenter);
  errorText_->setWrap(true);
  errorFacts_ =
      new OverlayText(kitFont(type::captionMedium), QColor::fromRgba(kThemeTextMuted), panel);
  errorFacts_->setObjectName(QStringLiteral("playerErrorFacts"));
  errorFacts_->setAlignment(Qt::AlignCenter);
  errorFacts_->setWrap(true);
  retry_ = new OverlayButton(44, panel);
  retry_->setObjectName(QStringLiteral("playerRetry"));
  retry_->setDisc(true);
  // Retry reopens the current media through the core.
  retry_->onTap = [this] { runDetached(core_->open()); };
  alertHint_ =
      new OverlayText(kitFont(type::captionMedium), QColor::fromRgba(kThemeTextMuted), panel);
  alertHint_->setAlignment(Qt::AlignCenter);
  alertHint_->setWrap(true);
  // The vote row starts from the current alert snapshot; refreshDisplays hands it later snapshots
  // and language changes.
  voteRow_ = new PlaylistAlertVoteRow(in_.alerts.state(), true, in_.alerts, in_.alertFingerprint,
                                      l10n_, panel);
  // The vote chips refuse focus like every other part, so the keys stay with the screen.
  for (FocusableTile* chip : voteRow_->chips()) chip->setFocusPolicy(Qt::NoFocus);
  column->addWidget(errorTitle_);
  column->addWidget(errorText_);
  column->addWidget(errorFacts_);
  column->addSpacing(6);
  column->addWidget(retry_, 0, Qt::AlignHCenter);
  column->addSpacing(6);
  column->addWidget(alertHint_);
  column->addWidget(voteRow_, 0, Qt::AlignHCenter);
}

void PlayerScreen::buildResumeBanner() {
  // Starts with an invalid border colour; refreshDisplays gives it the accent at 60 % opacity
  // whenever the banner shows.
  auto* banner = new ControlPanel(this, 22, QColor());
  resumeBanner_ = banner;
  banner->setObjectName(QStringLiteral("resumeBanner"));
  auto* row = new QHBoxLayout(banner);
  row->setContentsMargins(18, 8, 12, 12);
  row->setSpacing(10);
  auto* icon = new OverlayButton(22, banner);
  icon->setIcon(PlayerIcon::history);
  icon->setIconSize(16);
  icon->setRing(false);
  // The history icon is only decoration; refreshDisplays finds it again by the object name set on
  // the next line, so that name must stay the same in both places.
  icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  icon->setObjectName(QStringLiteral("resumeIcon"));
  resumeText_ = new OverlayText(kitFont(type::captionSemibold), Qt::white, banner);
  restart_ = new OverlayButton(30, banner);
  restart_->setObjectName(QStringLiteral("restartFromStart"));
  // Restarts playback from the beginning instead of the resume point.
  restart_->onTap = [this] { core_->restartFromStart(); };
  row->addWidget(icon);
  row->addWidget(resumeText_, 1);
  row->addWidget(restart_);
}

// ---------------------------------------------------------------- state to widgets

void PlayerScreen::rebuild() {
  // The accent is read once here and reused for both rails.
  const QColor a = accent();
  // The fit is sent to the engine on the first rebuild and again only when the aspect mode
  // changes; while there is no engine applyPictureFit leaves fitApplied_ false, so each rebuild
  // tries again.
  if (fitApplied_ == false || appliedFit_ != core_->aspectMode()) applyPictureFit();
  refreshTopBar();
  refreshProgramme();
  refreshSeekBar();
  refreshTransport();
  refreshDisplays();
  leftRail_->setAccent(a);
  leftRail_->setValue(brightness_);
  rightRail_->setAccent(a);
  // Mute shows an empty rail; otherwise volume 0..100 maps to 0..1, so 60 shows as 0.6.
  rightRail_->setValue(core_->muted() ? 0 : core_->volume() / 100);
  rightRail_->setIcon(speakerIcon(po::speakerLevel(core_->volume(), core_->muted())));
  // Visibility follows controlsVisible_, which only the hide timer, toggleControls and
  // toggleCinemaFullscreen change.
  controls_->setVisible(controlsVisible_);
  layoutOverlay();
}

void PlayerScreen::refreshTopBar() {
  const QColor a = accent();
  const bool live = core_->isLive();
  const bool small = compact();
  back_->setToolTip(t("back"));
  title_->setFont(kitFont(small ? type::bodyLargeBoldHeading : type::titleBoldHeading));
  title_->setText(core_->title());
  std::optional<EpgProgram> now;
  // The first programme in the short guide that reports itself as now gives the second line;
  // without one that line is hidden.
  for (const EpgProgram& p : core_->shortEpg())
    if (p.isNow()) {
      now = p;
      break;
    }
  nowLine_->setVisible(now.has_value());
  if (now) nowLine_->setText(t("now") + QStringLiteral(": ") + now->title);

  // Speed, quality, subtitles and audio show only for non-live media in the full layout; sleep and
  // minimise hide only in the compact layout.
  for (OverlayButton* b : {speed_, quality_, subtitles_, audio_}) b->setVisible(!live && !small);
  sleep_->setVisible(!small);
  minimise_->setVisible(!small);

  speed_->setText(po::rateLabel(rate_, l10n_), kitFont(type::labelHeavy));
  speed_->setIconColor(a);
  speed_->setToolTip(t("playback_speed"));
  quality_->setToolTip(t("quality"));
  subtitles_->setIcon(subsOn_ ? PlayerIcon::captions : PlayerIcon::captionsOff);
  subtitles_->setIconColor(subsOn_ ? a : QColor(Qt::white));
  subtitles_->setToolTip(t(subsOn_ ? "subtitles_on" : "subtitles_off"));
  audio_->setToolTip(t("audio_tracks"));
  // The moon turns the accent colour while a sleep deadline is set.
  sleep_->setIconColor(core_->sleepDeadline() ? a : QColor(Qt::white));
  sleep_->setToolTip(t("sleep_timer"));
  const bool casting = core_->castDevice().has_value();
  cast_->setIcon(casting ? PlayerIcon::castConnected : PlayerIcon::cast);
  cast_->setIconColor(casting ? a : QColor(Qt::white));
  cast_->setToolTip(t("cast_to_tv"));
  // The star reads the favourites controller directly, so it reflects entries toggled elsewhere
  // too.
  const bool favourite = in_.favorites.isFavorite(core_->media().id);
  favourite_->setIcon(favourite ? PlayerIcon::starFilled : PlayerIcon::star);
  favourite_->setIconColor(favourite ? a : QColor(Qt::white));
  fullscreen_->setIcon(cinemaFullscreen_ ? PlayerIcon::fullscreenExit : PlayerIcon::fullscreen);
  fullscreen_->setToolTip(t(cinemaFullscreen_ ? "player_exit_fullscreen" : "player_fullscreen"));
  aspect_->setIcon(aspectIcon(core_->aspectMode()));
  aspect_->setToolTip(t(aspectKey(core_->aspectMode())));
  minimise_->setToolTip(t("player_minify"));
}

// One pass takes the first programme that is now and the first that starts after the clock's
// current time, in guide order.
void PlayerScreen::refreshProgramme() {
  const QList<EpgProgram>& epg = core_->shortEpg();
  std::optional<EpgProgram> now;
  std::optional<EpgProgram> next;
  const DateTime at = in_.clock.now();
  for (const EpgProgram& p : epg) {
    if (!now && p.isNow()) now = p;
    if (!next && p.start.isAfter(at)) next = p;
  }
  // Without a current programme the whole strip hides, even when a next one is known.
  programme_->setVisible(now.has_value());
  if (!now) return;
  programmeLine_->setProgress(now->progress(), accent());
  nextLine_->setVisible(next.has_value());
  if (next) nextLine_->setText(t("next") + QStringLiteral(": ") + next->title);
}

// The seek bar is hidden when seeking is not allowed but its values are still updated, so it is
// current when it shows.
void PlayerScreen::refreshSeekBar() {
  seekBar_->setVisible(canSeek());
  MediaEngine* engine = core_->player();
  const qint64 p = engine ? engine->positionMs() : 0;
  const qint64 d = engine ? engine->durationMs() : 0;
  // With no duration the slider gets maximum 1 and value 0; times show as mm:ss below an hour, so
  // 75000 ms reads 01:15 in the language's digits.
  const po::SliderRange range = po::sliderRange(p, d);
  slider_->setAccent(accent());
  slider_->setRange(range.maximum, range.value);
  positionChip_->setText(l10n_.digits(po::formatTimeMs(p)));
  durationChip_->setText(l10n_.digits(po::formatTimeMs(d)));
}

void PlayerScreen::onPosition() {
  const std::chrono::microseconds now = in_.clock.steadyNow();
  // At most one seek-bar refresh per 250 ms: updates at 0, 100 and 260 ms refresh at 0 and 260;
  // the first update always passes.
  if (lastSeekBarBuildAt_ && now - *lastSeekBarBuildAt_ < milliseconds(po::kSeekBarEveryMs)) return;
  lastSeekBarBuildAt_ = now;
  refreshSeekBar();
}

void PlayerScreen::refreshTransport() {
  const bool live = core_->isLive();
  // Previous, next and the list button appear only when the zap list holds more than one entry.
  const bool several = core_->zapList().size() > 1;
  previous_->setVisible(several);
  next_->setVisible(several);
  list_->setVisible(several);
  list_->setToolTip(t(live ? "channels" : "episodes"));
  seekBack_->setVisible(!live);
  seekForward_->setVisible(!live);
  seekBack_->setAccent(accent());
  seekForward_->setAccent(accent());
  for (SeekHoldControl* seek : {seekBack_, seekForward_})
    seek->setFigure(l10n_.digits(QStringLiteral("10")));
  // The hint shows on the back control for a negative direction and on the forward control for 1
  // or more; direction 0 shows it on neither.
  seekBack_->setHint(seekDirection_ < 0 ? seekHint_ : std::nullopt);
  seekForward_->setHint(seekDirection_ >= 1 ? seekHint_ : std::nullopt);
  MediaEngine* engine = core_->player();
  // Shows pause only while an engine exists and reports playing.
  playPause_->setIcon(engine && engine->isPlaying() ? PlayerIcon::pause : PlayerIcon::play);
  playPause_->setIconSize(landscape() ? 56 : 48);
  mute_->setIcon(speakerIcon(po::speakerLevel(core_->volume(), core_->muted())));
  mute_->setToolTip(t("player_sound"));
  catchUp_->setText(t("catch_up"), kitFont(type::bodyBold));
  // Catch-up shows only for archived media while the guide setting is on and the short guide has
  // entries.
  catchUp_->setVisible(core_->media().tvArchive && in_.settings.epgEnabled().state() &&
                       !core_->shortEpg().isEmpty());

  // Shrink the row as a whole when it is wider than the screen.
  const QList<QWidget*> parts{previous_, seekBack_, playPause_, seekForward_,
                              next_,     list_,     mute_,      catchUp_};
  // Natural width is the size hints of the parts not explicitly hidden, plus the row's 14 px
  // spacing per gap; isHidden is used so the count holds before the screen is shown.
  const auto naturalWidth = [&] {
    double sum = 0;
    int shown = 0;
    for (QWidget* w : parts)
      if (!w->isHidden()) {
        sum += w->sizeHint().width();
        ++shown;
      }
    return sum + 14.0 * std::max(0, shown - 1);
  };
  // Scales go back to 1 before measuring, so the hints are full size and a wider screen can grow
  // the row again.
  for (OverlayButton* b : {previous_, playPause_, next_, list_, mute_, catchUp_}) b->setScale(1);
  seekBack_->setScale(1);
  seekForward_->setScale(1);
  // 12 px margin each side; with width 524 and a natural width of 700 the scale is 500 / 700 ≈
  // 0.71, applied to every part alike.
  const double available = std::max(1, width() - 24);
  const double natural = naturalWidth();
  if (natural > available) {
    const double scale = available / natural;
    for (OverlayButton* b : {previous_, playPause_, next_, list_, mute_, catchUp_})
      b->setScale(scale);
    seekBack_->setScale(scale);
    seekForward_->setScale(scale);
  }
}

void PlayerScreen::refreshDisplays() {
  const QColor a = accent();
  const std::optional<QString> error = core_->errorText();
  // From the open until the first picture (or first sound of a radio channel).
  const bool showSpinner = core_->loading();
  spinner_->setColor(a);
  spinner_->setVisible(showSpinner);

  zapHud_->setColors(Qt::white, withOpacity(a, 0.7));
  zapHud_->setVisible(zapHudText_.has_value());
  if (zapHudText_) zapHud_->setText(*zapHudText_);

  const std::optional<QString>& device = core_->castDevice();
  castChip_->setColors(Qt::white, withOpacity(a, 0.5));
  castChip_->setVisible(device.has_value());
  // The localised text holds a {device} placeholder that takes the device name.
  if (device) castChip_->setText(t("cast_connected").replace(QStringLiteral("{device}"), *device));

  seekHintBox_->setColors(a, withOpacity(a, 0.7));
  seekHintBox_->setVisible(seekHint_.has_value());
  if (seekHint_) seekHintBox_->setText(*seekHint_);

  levelHud_->setVisible(levelHudKind_.has_value());
  // The level display is redrawn with the kind, value and accent each time the displays refresh
  // while its kind is set.
  if (levelHudKind_) levelHud_->show(*levelHudKind_, levelHudValue_, a);

  // The panel shows exactly while the core reports an error text; its texts and colours are only
  // refreshed then.
  errorPanel_->setVisible(error.has_value());
  if (error) {
    errorTitle_->setText(t("error_playback"));
    errorText_->setText(*error);
    const QString facts = core_->errorFacts();
    // The facts line hides when the core has none.
    errorFacts_->setVisible(!facts.isEmpty());
    errorFacts_->setText(facts);
    retry_->setText(t("retry"), kitFont(type::bodyHeavy));
    retry_->setFill(a);
    retry_->setIconColor(QColor::fromRgba(kThemeBackground));
    // The alert hint and vote row show only once the alert fingerprint exists.
    const bool fingerprint = in_.alertFingerprint.state().has_value();
    alertHint_->setVisible(fingerprint);
    alertHint_->setText(t("plist_player_hint"));
    voteRow_->setVisible(fingerprint);
    voteRow_->setL10n(l10n_);
    voteRow_->setSnapshot(in_.alerts.state());
    // After each new snapshot the chips' focus policy is cleared again, as at build time, so focus
    // stays on the screen.
    for (FocusableTile* chip : voteRow_->chips()) chip->setFocusPolicy(Qt::NoFocus);
  }

  const auto requested = core_->requestedResumeMs();
  // The banner needs both the core's request to show it and a requested resume position.
  const bool banner = core_->resumeBannerVisible() && requested.has_value();
  resumeBanner_->setVisible(banner);
  if (banner) {
    static_cast<ControlPanel*>(resumeBanner_)->setBorder(withOpacity(a, 0.6));
    resumeText_->setText(
        t("resume_from").replace(QLatin1String("{time}"), l10n_.digits(po::formatTimeMs(*requested))));
    // Looks the icon up by the object name given in buildResumeBanner; a different name there
    // would make this a null pointer.
    resumeBanner_->findChild<OverlayButton*>(QStringLiteral("resumeIcon"))->setIconColor(a);
    restart_->setText(t("restart_from_start"), kitFont(type::noteBold));
    restart_->setFill(withOpacity(a, 0.16));
    restart_->setIconColor(a);
  }
  // Texts and visibilities changed above, so the displays are sized and placed again.
  layoutOverlay();
}

// ---------------------------------------------------------------- layout

QRect PlayerScreen::videoRect() const {
  // An unknown stream aspect goes in as 0; toAlignedRect rounds the box outwards to whole pixels.
  const double aspect = core_->videoAspect().value_or(0);
  return po::videoRect(core_->aspectMode(), QRectF(rect()), aspect).toAlignedRect();
}

// The session's view is reparented into the picture box and fills it; without a video controller
// videoView_ is left as it was.
void PlayerScreen::placeVideoView() {
  VideoController* controller = core_->videoController();
  if (!controller) return;
  videoView_ = controller->view();
  videoView_->setParent(videoBox_);
  videoView_->setFocusPolicy(Qt::NoFocus);
  videoView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  videoView_->setGeometry(videoBox_->rect());
  videoView_->show();
}

void PlayerScreen::layoutOverlay() {
  // Returns until buildOverlay has made the control layer, since every widget below is placed
  // unchecked.
  if (!controls_) return;
  const QRect area = rect();
  const int w = area.width();
  const int h = area.height();
  videoBox_->setGeometry(videoRect());
  // The mini player may hold the view already while this screen goes.
  if (videoView_ && videoView_->parentWidget() == videoBox_)
    videoView_->setGeometry(videoBox_->rect());
  dim_->setGeometry(area);

  const QPoint centre = area.center();
  // A 52 px square centred on the screen.
  spinner_->setGeometry(QRect(centre - QPoint(26, 26), QSize(52, 52)));
  seekHintBox_->resize(seekHintBox_->sizeHint());
  seekHintBox_->move(centre - QPoint(seekHintBox_->width() / 2, seekHintBox_->height() / 2));
  levelHud_->resize(levelHud_->sizeHint());
  levelHud_->move(centre - QPoint(levelHud_->width() / 2, levelHud_->height() / 2));

  // The panel is at most 520 px wide with 20 px kept clear on each side, and as tall as its layout
  // needs for that width, within 20 px of each edge: on a 400 px wide screen it is 360 px wide.
  const int panelWidth = std::min(520, std::max(0, w - 40));
  const int panelHeight =
      std::min(errorPanel_->layout()->totalHeightForWidth(panelWidth), std::max(0, h - 40));
  errorPanel_->setGeometry(centre.x() - panelWidth / 2, centre.y() - panelHeight / 2, panelWidth,
                           panelHeight);

  controls_->setGeometry(area);
  const bool land = landscape();
  // Landscape drops the side margins and adds a little more top and bottom room than portrait.
  controlColumn_->setContentsMargins(land ? 0 : 6, land ? 8 : 4, land ? 0 : 6, land ? 10 : 6);
  const int side = land ? 56 : 48;
  // The seek row is inset 56 px in landscape and 48 px in portrait; the programme strip 8 px
  // further.
  seekRow_->setContentsMargins(side, 0, side, 4);
  programme_->layout()->setContentsMargins(side + 8, 0, side + 8, 0);
  // Activating the column now gives the top bar its current geometry, which the next step reads.
  controlColumn_->activate();

  // The displays at the top edge move below the top bar while it shows, clear of its title and
  // buttons.
  const int below = controlsVisible_ ? topBar_->geometry().bottom() + 1 + 8 : 0;
  // The zap font follows the overlay height; the box is capped at the width less 40 px and 200 px
  // high.
  zapHud_->setTextFont(kitFont(po::zapFontSize(h), QFont::Bold));
  zapHud_->resize(zapHud_->sizeHint().boundedTo(QSize(std::max(0, w - 40), 200)));
  zapHud_->move(20, std::max(20, below));
  castChip_->resize(castChip_->sizeHint().boundedTo(QSize(std::max(0, w - 32), 100)));
  // The cast chip is right aligned 16 px from the edge, at least 16 px from the top.
  castChip_->move(w - 16 - castChip_->width(), std::max(16, below));
  const int bannerWidth = std::min(resumeBanner_->sizeHint().width(), std::max(0, w - 40));
  // The banner is centred horizontally, at most the width less 40 px, and at least 48 px from the
  // top.
  resumeBanner_->setGeometry((w - bannerWidth) / 2, std::max(48, below), bannerWidth,
                             resumeBanner_->sizeHint().height());

  // Rails are placed 40 % of the way down the free height: h 720 with a 300 px rail gives a top of
  // 168; the inset is 14 px in landscape, 6 px in portrait.
  const int railHeight = static_cast<int>(std::lround(po::railHeightFor(land, h)));
  const int inset = land ? 14 : 6;
  const int railTop = static_cast<int>(std::lround((h - railHeight) * 0.4));
  leftRail_->setGeometry(inset, railTop, EdgeLevelRail::kWidth, railHeight);
  rightRail_->setGeometry(w - inset - EdgeLevelRail::kWidth, railTop, EdgeLevelRail::kWidth,
                          railHeight);

  // Layers bottom up; the controls cover the displays where they overlap, except those at the
  // top edge, which are placed clear of the top bar and stay out of the controls' shade (the
  // banner's restart chip takes clicks while the controls show).
  for (QWidget* layer :
       std::initializer_list<QWidget*>{dim_, spinner_, seekHintBox_, levelHud_, errorPanel_,
                                       controls_, resumeBanner_, zapHud_, castChip_})
    layer->raise();
  // When the player is the window itself, its sheets and notices are its children: they stay
  // above the layers it raises.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (qobject_cast<ModalOverlay*>(child) || qobject_cast<TransientNotice*>(child)) child->raise();
  }
}

void PlayerScreen::applyPictureFit() {
  MediaEngine* engine = core_->player();
  // Returns before marking the fit as applied, so rebuild tries again once an engine exists.
  if (!engine) return;
  fitApplied_ = true;
  appliedFit_ = core_->aspectMode();
  // Inside its box the picture is stretched to the box; fill covers the area and crops.
  const bool cover = appliedFit_ == PlayerAspectMode::fill;
  // Except in fill, the engine ignores the stream's aspect and stretches the picture to the box
  // that videoRect already sized; fill keeps the aspect and scans fully to cover.
  runDetached(engine->setProperty(QStringLiteral("keepaspect"),
                                  cover ? QStringLiteral("yes") : QStringLiteral("no")));
  runDetached(engine->setProperty(QStringLiteral("panscan"),
                                  cover ? QStringLiteral("1.0") : QStringLiteral("0.0")));
}

void PlayerScreen::applySubtitleStyle() {
  // The style is set once, at construction, and only when an engine exists then.
  MediaEngine* engine = core_->player();
  if (!engine) return;
  // White text on a translucent black box, 32 size, no border or shadow, centred at the bottom
  // with 16 by 24 margins.
  const QList<QPair<QString, QString>> style{
      {QStringLiteral("sub-color"), QStringLiteral("#FFFFFFFF")},
      {QStringLiteral("sub-back-color"), QStringLiteral("#AA000000")},
      {QStringLiteral("sub-border-size"), QStringLiteral("0")},
      {QStringLiteral("sub-shadow-offset"), QStringLiteral("0")},
      {QStringLiteral("sub-font-size"), QStringLiteral("32")},
      {QStringLiteral("sub-bold"), QStringLiteral("no")},
      {QStringLiteral("sub-spacing"), QStringLiteral("0")},
      {QStringLiteral("sub-align-x"), QStringLiteral("center")},
      {QStringLiteral("sub-align-y"), QStringLiteral("bottom")},
      {QStringLiteral("sub-margin-x"), QStringLiteral("16")},
      {QStringLiteral("sub-margin-y"), QStringLiteral("24")},
  };
  for (const auto& [name, value] : style) runDetached(engine->setProperty(name, value));
}

// ---------------------------------------------------------------- operations

void PlayerScreen::toggleControls() {
  // Showing the controls restarts the auto-hide countdown; hiding them returns the keys to the
  // screen.
  controlsVisible_ = !controlsVisible_;
  rebuild();
  if (controlsVisible_) {
    armHide();
  } else {
    takeKeys();
  }
}

void PlayerScreen::takeKeys() {
  // A sheet or dialog over the player keeps the keys until it closes.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
    if (qobject_cast<ModalOverlay*>(w) && w->isVisible()) return;
  }
  setFocus(Qt::OtherFocusReason);
}

// Stopping before starting restarts the countdown; the setting is kept inside 2..12 seconds.
void PlayerScreen::armHide() {
  hideTimer_.stop();
  hideTimer_.start(
      std::chrono::seconds(po::autoHideSeconds(in_.settings.autoHideControls().state())));
}

// The value is clamped to 0..1 before display, and the display clears 1400 ms after the timer
// starts.
void PlayerScreen::flashLevelHud(const QString& kind, double value) {
  levelHudKind_ = kind;
  levelHudValue_ = std::clamp(value, 0.0, 1.0);
  refreshDisplays();
  levelHudTimer_.start(milliseconds(po::kLevelHudMs));
}

// Shows the position in the zap list and the title for 2 seconds, the timer stopped first so the
// full time runs from now.
void PlayerScreen::flashZapHud() {
  const QList<MediaItem> list = core_->zapList();
  zapHudTimer_.stop();
  zapHudText_ =
      po::zapText(core_->playlistIndex(), static_cast<int>(list.size()), core_->title(), l10n_);
  refreshDisplays();
  zapHudTimer_.start(milliseconds(po::kZapHudMs));
}

// The timer is stopped and not restarted, so this text stays until it is replaced or cleared with
// nullopt.
void PlayerScreen::setZapHudText(std::optional<QString> text) {
  zapHudTimer_.stop();
  zapHudText_ = std::move(text);
  refreshDisplays();
}

// Both the transport row, which puts the hint on one seek control, and the centre display show the
// hint.
void PlayerScreen::setSeekHint(std::optional<QString> hint, int direction) {
  seekHint_ = std::move(hint);
  seekDirection_ = direction;
  refreshTransport();
  refreshDisplays();
}

// Brightness, volume and mute go through input_; applyBrightness is the path that changes the dim
// layer and the rail.
void PlayerScreen::setBrightness(double brightness) { input_->setBrightness(brightness); }

// Stores the level and updates the dim layer and the left rail without a full rebuild.
void PlayerScreen::applyBrightness(double brightness) {
  brightness_ = brightness;
  dim_->setLevel(brightness_);
  leftRail_->setValue(brightness_);
}

void PlayerScreen::setVolume(double volume) { input_->setVolume(volume); }

void PlayerScreen::toggleMute() { input_->toggleMute(); }

void PlayerScreen::setSubsOn(bool on) {
  subsOn_ = on;
  refreshTopBar();
}

void PlayerScreen::setRate(double rate) {
  rate_ = rate;
  refreshTopBar();
}

// The controls show after the switch; an embedded screen changes its top window's state, a screen
// that is its own window changes itself.
void PlayerScreen::toggleCinemaFullscreen() {
  cinemaFullscreen_ = !cinemaFullscreen_;
  controlsVisible_ = true;
  rebuild();
  if (QWidget* top = window(); top && top != this) {
    cinemaFullscreen_ ? top->showFullScreen() : top->showNormal();
  } else if (top) {
    cinemaFullscreen_ ? showFullScreen() : showNormal();
  }
  // After the window change a relayout runs, and auto-hide is armed only after that, so the
  // controls stay while the picture settles.
  runDetached([](QPointer<PlayerScreen> me) -> QCoro::Task<void> {
    if (!me) co_return;
    QCoro::Task<void> relayout = me->relayoutVideoSurface();
    co_await guarded(me, std::move(relayout));
    me->armHide();
  }(this));
}

// Leaving the full player means handing playback to the mini player through the core.
void PlayerScreen::exitFullscreen() { runDetached(core_->minify()); }

void PlayerScreen::didChangeMetrics(const QSizeF& size) {
  // The first size is always taken; later ones pass only when needsRelayout judges the change
  // large enough.
  if (!lastViewSize_.isNull() && !po::needsRelayout(lastViewSize_, size)) return;
  lastViewSize_ = size;
  ViewportSync::bump();
  // Each accepted size bumps the viewport sync and starts the 50 ms timer that runs
  // relayoutVideoSurface.
  relayoutTimer_.start(milliseconds(po::kRelayoutDelayMs));
}

QCoro::Task<void> PlayerScreen::relayoutVideoSurface() {
  // Each call takes a new generation; only the newest finished sync rebuilds: with calls 1 and 2
  // pending, call 1 resumes with generation 2 and returns.
  const int generation = ++relayoutGeneration_;
  co_await guarded(this, syncViewportToWindow());
  if (relayoutGeneration_ != generation) co_return;
  // Counts the relayouts that got as far as a rebuild.
  ++relayouts_;
  rebuild();
}

// ---------------------------------------------------------------- events

void PlayerScreen::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Qt::black); }

// The top bar and transport depend on the size and are redone at once; the metrics use the top
// window's size when there is one.
void PlayerScreen::resizeEvent(QResizeEvent*) {
  // Compact and landscape follow the new size at once; the picture follows after the delay.
  refreshTopBar();
  refreshTransport();
  layoutOverlay();
  const QWidget* top = window();
  didChangeMetrics(QSizeF(top ? top->size() : size()));
}

void PlayerScreen::showEvent(QShowEvent*) {
  // The full-screen flag follows the real window state when shown, so the fullscreen icon matches
  // it.
  if (const QWidget* top = window(); top && top != this) cinemaFullscreen_ = top->isFullScreen();
  refreshTopBar();
  setFocus(Qt::OtherFocusReason);
}

void PlayerScreen::keyPressEvent(QKeyEvent* event) {
  // A held seek whose button release went astray ends with any key.
  if (input_->holdSeeking()) input_->stopHoldSeek();
  // A handler set in keyHandler_ sees every key first and takes it when it returns true.
  if (keyHandler_ && keyHandler_(event)) {
    event->accept();
    return;
  }
  // A held key acts once: repeats travel on like unhandled keys.
  const PlayerKeyPress key = playerKeyOf(*event);
  // Autorepeats and keys input_ does not handle are ignored, so they propagate to the parent
  // widgets.
  if (event->isAutoRepeat() || !input_->handleKey(key.key, key.digit)) {
    event->ignore();
    return;
  }
  event->accept();
}

// Leaving the window or losing keys ends any held seek before the default handling.
void PlayerScreen::focusOutEvent(QFocusEvent* event) {
  // The button's release may never come once the keys or the window went elsewhere.
  if (input_) input_->stopHoldSeek();
  QWidget::focusOutEvent(event);
}

void PlayerScreen::hideEvent(QHideEvent* event) {
  // A hidden screen stops any held seek too, as does losing window activation below.
  if (input_) input_->stopHoldSeek();
  QWidget::hideEvent(event);
}

void PlayerScreen::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && input_)
    input_->stopHoldSeek();
  QWidget::changeEvent(event);
}

// Every press is accepted; only the left button starts tracking, with its point stored as both the
// start and the last point.
void PlayerScreen::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  press_ = Press{event->position(), event->position(), in_.clock.steadyNow()};
}

void PlayerScreen::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  // Moves without a tracked left-button press are ignored.
  if (!press_ || !(event->buttons() & Qt::LeftButton)) return;
  Press& press = *press_;
  const QPointF at = event->position();
  const QPointF moved = at - press.at;
  if (press.axis == DragAxis::none) {
    // The axis is chosen once the travel reaches 8 px in Manhattan length; dx 5, dy 4 gives 9,
    // horizontal, as ties also go horizontal.
    if (moved.manhattanLength() < po::kDragSlop) return;
    press.axis =
        std::abs(moved.x()) >= std::abs(moved.y()) ? DragAxis::horizontal : DragAxis::vertical;
    if (press.axis == DragAxis::horizontal) {
      input_->horizontalDragStart();
    } else {
      // A vertical drag is told where on the screen's width it began.
      input_->verticalDragStart(press.at.x(), width());
    }
    // Resetting the last point to the press point makes the first delta include the slop travel.
    press.last = press.at;
  }
  const QPointF delta = at - press.last;
  const std::chrono::microseconds now = in_.clock.steadyNow();
  // Velocity is pixels per second over the last move only; a move with no elapsed time keeps the
  // previous velocity.
  const double seconds = std::chrono::duration<double>(now - press.lastAt).count();
  if (seconds > 0) press.velocityX = delta.x() / seconds;
  press.last = at;
  press.lastAt = now;
  if (press.axis == DragAxis::horizontal) {
    input_->horizontalDragUpdate(delta.x());
  } else {
    input_->verticalDragUpdate(delta.y(), height());
  }
}

void PlayerScreen::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !press_) return;
  // The press is copied and cleared before input_ runs, so a handler that causes another press
  // starts fresh.
  const Press press = *press_;
  press_.reset();
  // A drag ends with its last horizontal velocity or as a vertical drag, and never counts as a
  // tap.
  if (press.axis == DragAxis::horizontal) {
    input_->horizontalDragEnd(press.velocityX);
    return;
  }
  if (press.axis == DragAxis::vertical) {
    input_->verticalDragEnd();
    return;
  }
  // A double tap does nothing on live: there a tap acts at once.
  if (core_->isLive()) {
    tapTimer_.stop();
    pendingTap_.reset();
    input_->tap();
    return;
  }
  // A second tap soon after the first is a double tap; a lone tap counts once that time is up.
  if (pendingTap_) {
    tapTimer_.stop();
    pendingTap_.reset();
    // The double tap carries its x position and the width, so input_ can tell which side was
    // tapped.
    input_->doubleTap(event->position().x(), width());
    return;
  }
  // The first tap waits up to 300 ms on the tap timer for a second one.
  pendingTap_ = event->position();
  tapTimer_.start(milliseconds(po::kDoubleTapMs));
}

}  // namespace orvane
