// The player screen's input wiring and its choice sheets.
#include <QFileInfo>
#include <QUrl>

#include "core/platform/phone_to_tv_mirror.h"
#include "core/utils/background.h"
#include "core/utils/guarded_task.h"
#include "data/catalog/catalog_repository.h"
#include "engine/media_engine.h"
#include "features/navigation/parental_gate.h"
#include "features/player/cast_destination_sheet.h"
#include "features/player/player_frame_picker.h"
#include "features/player/player_overlay_parts.h"
#include "features/player/player_overlay_rules.h"
#include "features/player/player_screen.h"
#include "features/player/player_sheet_rows.h"
#include "player/playback_controller.h"
#include "state/app_settings.h"
#include "state/session_unlock_reset.h"
#include "ui/file_picker.h"
#include "state/setting_controllers.h"
#include "ui/choice_picker.h"
#include "ui/transient_notice.h"

namespace orvane {

namespace ps = player_sheets;
namespace po = player_overlay;

// Builds the Host callbacks through which the PlayerInputController drives the screen, creates the
// controller and then fills actions_. It dereferences core_, so core_ must exist before this runs.
// The action lambdas read input_ only when called, so they work once this method has finished.
void PlayerScreen::wireInput() {
  PlayerInputController::Host host;
  // Shows the controls and rebuilds right away; it does not start the hide countdown, which the
  // controller asks for separately through armHide.
  host.showControls = [this] {
    controlsVisible_ = true;
    rebuild();
  };
  host.armHide = [this] { armHide(); };
  // Stops the hide countdown so the controls stay up until armHide is called again.
  host.holdControls = [this] { hideTimer_.stop(); };
  host.toggleControls = [this] { toggleControls(); };
  host.setSeekHint = [this](std::optional<QString> hint, int direction) {
    setSeekHint(std::move(hint), direction);
  };
  // The preview text comes from po::zapText and goes through setZapHudText, so it stays until the
  // next write and is not flashed away.
  host.previewZap = [this](int index, int count, QString title) {
    setZapHudText(po::zapText(index, count, title, l10n_));
  };
  host.setZapText = [this](QString text) { setZapHudText(std::move(text)); };
  host.flashLevel = [this](QString kind, double value) { flashLevelHud(kind, value); };
  host.brightnessChanged = [this](double brightness) { applyBrightness(brightness); };
  host.exitFullscreen = [this] { exitFullscreen(); };
  // The host is moved into the controller, so from here on its callbacks live there. The playback
  // dependency comes from the injected core deps.
  input_ = std::make_unique<PlayerInputController>(*core_, in_.core.playback, in_.clock,
                                                   std::move(host));
  // Runs only after input_ is set, so any host callback it triggers already finds the controller
  // in place.
  input_->initBrightness();

  // When the tap timer runs out, the waiting tap is cleared and passed to the controller as a tap.
  connect(&tapTimer_, &ClockTimer::timeout, this, [this] {
    pendingTap_.reset();
    input_->tap();
  });
  connect(core_.get(), &PlayerCore::notice, this, &PlayerScreen::notify);

  // Seek actions go straight to the controller. Each sheet action starts its coroutine with
  // runDetached, so the button handler returns at once while the sheet runs on.
  actions_.seekOnce = [this](int direction) { input_->seekOnce(direction); };
  actions_.startHoldSeek = [this](int direction) { input_->startHoldSeek(direction); };
  actions_.stopHoldSeek = [this] { input_->stopHoldSeek(); };
  actions_.showSpeedSheet = [this] { runDetached(showSpeedSheet()); };
  actions_.showQualitySheet = [this] { runDetached(showQualitySheet()); };
  actions_.toggleSubs = [this] { runDetached(toggleSubs()); };
  actions_.showSubtitleSheet = [this] { runDetached(showSubtitleSheet()); };
  actions_.showAudioTrackSheet = [this] { runDetached(showAudioTrackSheet()); };
  actions_.showSleepTimerSheet = [this] { runDetached(showSleepTimerSheet()); };
  actions_.showChannelListSheet = [this] { runDetached(showChannelListSheet()); };
  actions_.showCatchUp = [this] { runDetached(showCatchUp()); };
  actions_.pickAspectMode = [this] { runDetached(pickAspectMode()); };
  actions_.castOrShareStream = [this] { runDetached(castOrShareStream()); };
}

// Core notices and the screen's own messages end up here as transient notices over the player.
void PlayerScreen::notify(const QString& text) { TransientNotice::showIn(this, text); }

// ---------------------------------------------------------------- speed, quality, tracks

QCoro::Task<void> PlayerScreen::showSpeedSheet() {
  // The rows are built around the current rate_, so the sheet can show the present speed.
  QCoro::Task<std::optional<double>> asking =
      showChoicePicker<double>(this, ps::speedRows(rate_, l10n_), t("playback_speed"));
  const std::optional<double> rate = co_await guarded(this, std::move(asking));
  // An empty result means the sheet closed without a choice, and nothing changes.
  if (!rate) co_return;
  // The screen's own rate is set before the core applies it.
  setRate(*rate);
  QCoro::Task<void> setting = core_->setRate(*rate);
  co_await guarded(this, std::move(setting));
  // The countdown restarts only after the core has finished applying the rate.
  armHide();
}

QCoro::Task<void> PlayerScreen::showQualitySheet() {
  // Held as a QPointer so that an engine that goes away while the sheet is open is noticed by the
  // second check after the pick.
  QPointer<MediaEngine> engine = core_->player();
  if (!engine) co_return;
  const MediaTracks tracks = engine->tracks();
  // A stream id turns into another container's URL only on a panel.
  const bool formats = !core_->isLive() && core_->media().streamId && core_->panelProfile();
  QCoro::Task<std::optional<ps::QualityPick>> asking = showChoicePicker<ps::QualityPick>(
      this, ps::qualityRows(tracks, core_->qualityChoice(), formats, l10n_), t("quality"));
  const std::optional<ps::QualityPick> pick = co_await guarded(this, std::move(asking));
  if (!pick || !engine) co_return;
  // A format pick reopens the stream through the core. It is awaited without guarded and returns
  // before armHide.
  if (pick->format) {
    QCoro::Task<void> reopening = core_->chooseFormat(*pick->format);
    co_await std::move(reopening);
    co_return;
  }
  QCoro::Task<void> choosing =
      core_->chooseVideoTrack(pick->track.value_or(QStringLiteral("auto")));
  co_await guarded(this, std::move(choosing));
  armHide();
}

QCoro::Task<void> PlayerScreen::showSubtitleSheet() {
  QPointer<MediaEngine> engine = core_->player();
  if (!engine) co_return;
  QCoro::Task<std::optional<QString>> asking = showChoicePicker<QString>(
      this, ps::subtitleRows(engine->tracks(), subsOn_, l10n_), t("subtitles"));
  const std::optional<QString> id = co_await guarded(this, std::move(asking));
  if (!id || !engine) co_return;
  // This marker row does not name a track; it leads to the subtitle file picker.
  if (*id == ps::kPickFileMarker) {
    QCoro::Task<void> loading = loadExternalSubtitle();
    co_await std::move(loading);
    co_return;
  }
  // The id "no" turns subtitles off; any other id turns them on before the engine switches track.
  setSubsOn(*id != u"no");
  QCoro::Task<void> choosing = engine->setTrack(TrackKind::subtitle, *id);
  co_await guarded(this, std::move(choosing));
  armHide();
}

QCoro::Task<void> PlayerScreen::loadExternalSubtitle() {
  // self lets the code find out whether the screen still exists after the picker returns, both
  // before the engine call and before armHide.
  QPointer<PlayerScreen> self(this);
  try {
    // An injected picker takes the place of the file dialog. An empty path means no file was
    // chosen and ends the load.
    const QString path =
        pickSubtitleFile_ ? pickSubtitleFile_()
                          : FilePicker::openFile(this, t("subtitles"),
                                                 QStringLiteral("*.srt *.vtt *.ass *.ssa"));
    if (path.isEmpty()) co_return;
    if (!self) co_return;
    QPointer<MediaEngine> engine = core_->player();
    if (!engine) co_return;
    setSubsOn(true);
    QCoro::Task<void> adding =
        engine->addSubtitle(QUrl::fromLocalFile(path).toString(), QFileInfo(path).fileName());
    co_await guarded(this, std::move(adding));
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    // A file that cannot be loaded is passed over quietly.
  }
  if (self) armHide();
}

QCoro::Task<void> PlayerScreen::toggleSubs() {
  QPointer<MediaEngine> engine = core_->player();
  if (!engine) co_return;
  // The toggle flips the screen's subsOn_ flag, not the engine's state. subtitleToggleTarget picks
  // the track id for the new state from the current tracks.
  const bool on = !subsOn_;
  setSubsOn(on);
  QCoro::Task<void> choosing =
      engine->setTrack(TrackKind::subtitle, ps::subtitleToggleTarget(engine->tracks(), on));
  co_await guarded(this, std::move(choosing));
  armHide();
}

QCoro::Task<void> PlayerScreen::showAudioTrackSheet() {
  QPointer<MediaEngine> engine = core_->player();
  if (!engine) co_return;
  QCoro::Task<std::optional<QString>> asking =
      showChoicePicker<QString>(this, ps::audioRows(engine->tracks(), l10n_), t("audio_tracks"));
  const std::optional<QString> id = co_await guarded(this, std::move(asking));
  if (!id || !engine) co_return;
  QCoro::Task<void> choosing = engine->setTrack(TrackKind::audio, *id);
  co_await guarded(this, std::move(choosing));
  // Rebuilds so the overlay reflects the newly chosen audio track.
  rebuild();
  armHide();
}

// ---------------------------------------------------------------- sleep, catch-up, list

QCoro::Task<void> PlayerScreen::showSleepTimerSheet() {
  // The rows are told whether a sleep deadline is already set.
  QCoro::Task<std::optional<int>> asking = showChoicePicker<int>(
      this, ps::sleepRows(core_->sleepDeadline().has_value(), l10n_), t("sleep_timer"));
  const std::optional<int> minutes = co_await guarded(this, std::move(asking));
  if (!minutes) co_return;
  // The minutes are stored in the settings before the core arms the timer with the same value.
  QCoro::Task<void> storing = in_.core.settings.sleepTimer().setMinutes(*minutes);
  co_await guarded(this, std::move(storing));
  core_->armSleepTimer(*minutes);
}

QCoro::Task<void> PlayerScreen::showCatchUp() {
  // Only programmes that have aired by the injected clock's time are offered. With none, no sheet
  // opens.
  const QList<EpgProgram> programmes = ps::airedProgrammes(core_->shortEpg(), in_.clock.now());
  if (programmes.isEmpty()) co_return;
  QCoro::Task<std::optional<int>> asking =
      showChoicePicker<int>(this, ps::catchUpRows(programmes, l10n_), t("catch_up"));
  const std::optional<int> index = co_await guarded(this, std::move(asking));
  // The index is checked against the snapshot taken above, so it cannot reach past the list the
  // rows came from.
  if (!index || *index < 0 || *index >= programmes.size()) co_return;
  const EpgProgram programme = programmes.at(*index);
  const MediaItem channel = core_->media();
  QCoro::Task<std::optional<QString>> building =
      in_.core.repository.catchUpUrl(channel, ps::catchUpMinutes(programme), programme.start);
  std::optional<QString> url;
  // Any failure other than OwnerGone leaves url empty, so the coroutine ends at the next check.
  try {
    url = co_await guarded(this, std::move(building));
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    // No archive address: nothing happens.
  }
  if (!url) co_return;
  QCoro::Task<void> opening = core_->openCatchUp(
      *url, programme.title + QStringLiteral(" (") + t("catch_up") + QStringLiteral(")"));
  co_await std::move(opening);
}

QCoro::Task<void> PlayerScreen::showChannelListSheet() {
  // The labels and marks are built in the same order as this snapshot, so the dialog's index
  // points straight into list. Only the current channel is marked.
  const QList<MediaItem> list = core_->zapList();
  if (list.isEmpty()) co_return;
  QStringList labels;
  QList<bool> marks;
  labels.reserve(list.size());
  marks.reserve(list.size());
  const QString current = core_->media().id;
  for (const MediaItem& item : list) {
    labels.push_back(item.name);
    marks.push_back(item.id == current);
  }
  // Without a gate the lock flags are empty, so the dialog marks nothing as locked.
  QList<bool> locks = in_.gate ? lockedFlagsFromRef(*in_.gate, list) : QList<bool>();
  QCoro::Task<int> asking =
      showSearchableDialog(this, ps::listTitle(core_->isLive(), int(list.size()), l10n_), labels,
                           marks, std::move(locks));
  const int index = co_await guarded(this, std::move(asking));
  if (index < 0 || index >= list.size()) co_return;
  const MediaItem picked = list.at(index);
  // Choosing the channel that is already playing does nothing.
  if (picked.id == core_->media().id) co_return;
  QCoro::Task<void> opening = openPickedChannel(picked);
  co_await std::move(opening);
}

// The move through the list passes over locked entries to the next open one: a locked pick
// opens only once the PIN unlocked it, and then that very entry.
QCoro::Task<void> PlayerScreen::openPickedChannel(MediaItem picked) {
  // Kept for the whole coroutine, so the reset object stays in place through the channel change
  // below.
  std::optional<SessionUnlockReset> resetUnlock;
  if (core_->isLockedEntry(picked)) {
    if (!in_.gate) {
      TransientNotice::showIn(this, l10n_.t(QStringLiteral("locked")));
      co_return;
    }
    // A PIN given here opens this channel only.
    resetUnlock.emplace(in_.gate->filters.parentalUnlocked);
    QCoro::Task<bool> asking = askParentalPin(this, *in_.gate);
    // A PIN that was refused or cancelled ends here without opening anything.
    if (!co_await guarded(this, std::move(asking))) co_return;
  }
  // Found by id in the list the player moves through now.
  const QList<MediaItem> now = core_->zapList();
  // The entry is looked up again in a fresh list because the zap list may have changed while the
  // PIN was being asked. If the id is no longer there, nothing opens.
  for (int i = 0; i < now.size(); ++i) {
    if (now.at(i).id != picked.id) continue;
    // An entry that is still locked would make the move pass on to another channel, so nothing
    // opens instead.
    if (core_->isLockedEntry(now.at(i))) co_return;
    QCoro::Task<bool> moving = core_->changeChannelTo(i);
    co_await std::move(moving);
    co_return;
  }
}

// ---------------------------------------------------------------- aspect and cast

QCoro::Task<void> PlayerScreen::pickAspectMode() {
  QCoro::Task<std::optional<PlayerAspectMode>> asking =
      showPlayerAspectPicker(this, core_->aspectMode(), l10n_);
  const std::optional<PlayerAspectMode> mode = co_await guarded(this, std::move(asking));
  // Choosing the mode already in use skips the relayout.
  if (!mode || *mode == core_->aspectMode()) co_return;
  core_->setAspectMode(*mode);
  QCoro::Task<void> relayout = relayoutVideoSurface();
  co_await std::move(relayout);
}

QCoro::Task<void> PlayerScreen::castOrShareStream() {
  QCoro::Task<std::optional<ps::CastDestination>> asking =
      showCastDestinationSheet(core_->castAvailable(), false, this, l10n_);
  const std::optional<ps::CastDestination> destination =
      co_await guarded(this, std::move(asking));
  if (destination != ps::CastDestination::mirror) co_return;
  QCoro::Task<void> mirroring = mirrorToTv();
  co_await std::move(mirroring);
}

QCoro::Task<void> PlayerScreen::mirrorToTv() {
  // An injected opener replaces the system's projection settings. Whichever one runs, the screen
  // then shows a hint or a failure notice.
  QCoro::Task<bool> opening = openMirror_ ? openMirror_() : openPhoneToTvMirror();
  const bool opened = co_await guarded(this, std::move(opening));
  notify(t(opened ? "cast_mirror_hint" : "cast_mirror_failed"));
}

}  // namespace orvane
