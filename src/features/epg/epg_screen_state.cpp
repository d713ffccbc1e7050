/*
 * Keeps the programme guide's state without any widget: the channel list rebuilt from the
 * catalogue and the visibility filter, the chosen channel, the day shown with its loaded
 * programmes, and the live and catch-up play paths. Provider signals connected in the constructor
 * call rebuildChannels and emit channelsChanged or viewChanged, and the screen listens to these.
 * loadEpg and shiftDay share loadGeneration_, so only the newest load writes the pane's fields,
 * which pane() then reads in a fixed order. Both play paths look the channel up again in the
 * current catalogue, pass the parental gate, and only then build PlayerArgs for pushPlayer.
 */
#include "features/epg/epg_screen_state.h"

#include <algorithm>

#include "catalog/adult_content.h"
#include "core/errors/error_text.h"
#include "core/utils/clock.h"
#include "core/utils/guarded_task.h"
#include "player/catalog_item_now.h"
#include "state/app_settings.h"
#include "state/catalog_controller.h"
#include "state/flag_provider.h"
#include "state/l10n_provider.h"
#include "state/session_unlock_reset.h"
#include "state/setting_controllers.h"
#include "state/visible_catalog.h"

namespace orvane {

namespace {

// The bounds of a catch-up request: a programme shorter than a minute, or one ending before it
// starts, still asks for 1 minute, and one longer than six hours asks for 360.
constexpr int kMinCatchUpMinutes = 1;
constexpr int kMaxCatchUpMinutes = 360;

}  // namespace

// Truncates first, then clamps. 09:00:00 to 10:29:59 is 5399 seconds, so 89 minutes. 05:00 to
// 13:00 is 480, clamped to 360. An end 30 seconds before the start gives -30 / 60 = 0, clamped to
// 1.
int catchUpMinutes(const DateTime& start, const DateTime& end) {
  const qint64 minutes = start.wholeSecondsTo(end) / 60;
  return int(std::clamp<qint64>(minutes, kMinCatchUpMinutes, kMaxCatchUpMinutes));
}

bool offersCatchUp(const MediaItem& channel, const EpgProgram& programme, const DateTime& now) {
  return channel.tvArchive && programme.hasAiredBy(now);
}

// QDateTime::addDays on the local time keeps the wall-clock time across a daylight-saving change;
// converting to local again keeps day_ in the form the constructor gives it.
DateTime shiftedDay(const DateTime& day, int days) {
  return DateTime::fromQDateTime(day.toLocal().toQDateTime().addDays(days)).toLocal();
}

QList<MediaItem> filterChannels(const QList<MediaItem>& channels, const QString& filter) {
  const QString needle = filter.trimmed().toLower();
  // A blank filter returns the whole list and skips the loop.
  if (needle.isEmpty()) return channels;
  QList<MediaItem> out;
  // A plain substring test on lower-cased names: the filter "  BBC " matches both "BBC One" and
  // "CBBC".
  for (const MediaItem& c : channels)
    if (c.name.toLower().contains(needle)) out.append(c);
  return out;
}

// day_ starts at the injected clock's current local time. The rebuildChannels call at the end
// fills the list without emitting anything.
EpgScreenState::EpgScreenState(Inputs inputs, QObject* parent)
    : QObject(parent), in_(std::move(inputs)), day_(in_.clock.now().toLocal()) {
  connect(&in_.catalog, &CatalogController::catalogChanged, this, [this] {
    rebuildChannels();
    Q_EMIT channelsChanged();
  });
  // Hidden or shown streams change which live items pass the filter, so the list is rebuilt.
  connect(&in_.filters.visible, &VisibleCatalog::visibilityChanged, this, [this] {
    rebuildChannels();
    Q_EMIT channelsChanged();
  });
  // Switched on from the page's own settings button: the list was empty while it was off.
  connect(&in_.settings.epgEnabled(), &SettingNotifier::valueChanged, this, [this] {
    rebuildChannels();
    Q_EMIT channelsChanged();
    Q_EMIT viewChanged();
  });
  // A language change only alters wording, so the channel list is left alone.
  connect(&in_.l10n, &L10nProvider::l10nChanged, this, [this] { Q_EMIT viewChanged(); });
  rebuildChannels();
}

EpgScreenState::~EpgScreenState() = default;

bool EpgScreenState::enabled() const { return in_.settings.epgEnabled().state(); }

L10n EpgScreenState::l10n() const { return in_.l10n.state(); }

DateTime EpgScreenState::now() const { return in_.clock.now(); }

// The order decides the case. No selection wins over a load in flight, and a failure is checked
// before the empty case, so a failed load never shows as an empty day.
EpgScreenState::Pane EpgScreenState::pane() const {
  if (!channel_) return Pane::noChannel;
  if (loading_) return Pane::loading;
  if (failed_) return Pane::failed;
  return programs_.isEmpty() ? Pane::empty : Pane::programmes;
}

void EpgScreenState::rebuildChannels() {
  all_.clear();
  // With the guide setting off, the list stays empty. This is why the setting's own signal
  // rebuilds it.
  if (enabled()) {
    // Until a catalogue snapshot exists, all_ stays empty too.
    if (const CatalogSnapshot* catalog = in_.catalog.state().valueOrNull()) {
      const QStringList adult = adultCategoryIds(catalog->liveCategories);
      const QSet<QString> adultIds(adult.begin(), adult.end());
      // Visible live items only, with withoutStrayAdultLive given the ids of the adult live
      // categories.
      all_ = withoutStrayAdultLive(in_.filters.visible.items(ContentType::live), adultIds);
    }
  }
  // The current filter is applied again to the new list, so a catalogue refresh keeps what the
  // user typed.
  shown_ = filterChannels(all_, filter_);
}

void EpgScreenState::setFilter(const QString& text) {
  // Unchanged text emits nothing, so the list view is not rebuilt for no change.
  if (text == filter_) return;
  filter_ = text;
  shown_ = filterChannels(all_, filter_);
  Q_EMIT channelsChanged();
}

QCoro::Task<void> EpgScreenState::loadEpg(MediaItem channel) {
  // Each call takes a fresh generation. The comparison after the await decides whether this load
  // may still write its result.
  const int generation = ++loadGeneration_;
  channel_ = channel;
  loading_ = true;
  failed_ = false;
  loadError_.clear();
  // The pane switches to loading at once, before anything is awaited.
  Q_EMIT viewChanged();

  QList<EpgProgram> programmes;
  QString error;
  bool ok = true;
  try {
    auto load = in_.loadDay;
    const DateTime day = day_;
    QCoro::Task<QList<EpgProgram>> loading = load(std::move(channel), day);
    // OwnerGone is rethrown below as it comes, so it is never turned into an error shown in the
    // pane.
    programmes = co_await guarded(this, std::move(loading));
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    // Worded by the failure's kind, in the app's language; never the error's own English.
    ok = false;
    error = describeError(std::current_exception(), l10n()).headline;
  }
  // Another channel or day was chosen meanwhile: that load owns the pane.
  if (generation != loadGeneration_) co_return;
  loading_ = false;
  failed_ = !ok;
  loadError_ = error;
  // A failure also clears programs_, so the previous channel's or day's list never remains under
  // an error.
  programs_ = ok ? std::move(programmes) : QList<EpgProgram>{};
  Q_EMIT viewChanged();
}

QCoro::Task<void> EpgScreenState::shiftDay(int days) {
  // The day moves even with no channel selected, so the header still shows the new date.
  day_ = shiftedDay(day_, days);
  if (!channel_) {
    // Nothing to reload, but a load under way was for the old day.
    ++loadGeneration_;
    Q_EMIT viewChanged();
    co_return;
  }
  // Copied out before loadEpg takes the channel by value and writes channel_ itself. loadEpg bumps
  // the generation too, so any older load is dropped.
  MediaItem channel = *channel_;
  co_await loadEpg(std::move(channel));
}

std::optional<MediaItem> EpgScreenState::channelNow() const {
  if (!channel_) return std::nullopt;
  // The channel was chosen from the list of an earlier catalogue: a refresh since may have given
  // its place to another row, whose lock the gate would check instead.
  const CatalogSnapshot* catalog = in_.catalog.state().valueOrNull();
  // Without a snapshot, the channel is used as it was when chosen.
  return catalog ? catalogItemNow(*channel_, *catalog) : channel_;
}

QCoro::Task<void> EpgScreenState::playLive() {
  const std::optional<MediaItem> now = channelNow();
  // Either no channel is selected, or the catalogue no longer lists it: nothing plays.
  if (!now) co_return;
  const MediaItem channel = *now;
  // However the opening ends (player shown, failure, page gone), the unlock goes with it.
  const SessionUnlockReset resetUnlock(in_.filters.parentalUnlocked);
  auto unlock = in_.unlock;
  // A refused gate ends the call here, and the reset above still runs.
  if (!co_await guarded(this, unlock(channel))) co_return;
  PlayerArgs args;
  args.title = channel.name;
  args.item = channel;
  auto push = in_.pushPlayer;
  co_await guarded(this, push(std::move(args)));
}

QCoro::Task<void> EpgScreenState::playCatchUp(EpgProgram programme) {
  const std::optional<MediaItem> now = channelNow();
  if (!now) co_return;
  const MediaItem channel = *now;
  // Checked again when tapped, against the current clock and the channel's current tvArchive flag:
  // a programme that has not aired by now offers nothing, whatever its row showed earlier.
  if (!offersCatchUp(channel, programme, in_.clock.now())) co_return;
  // Also when no catch-up address comes or making it fails after the right PIN.
  const SessionUnlockReset resetUnlock(in_.filters.parentalUnlocked);
  auto unlock = in_.unlock;
  if (!co_await guarded(this, unlock(channel))) co_return;
  // For example, a programme from 20:00 to 20:30 asks for 30 minutes starting at 20:00.
  const int minutes = catchUpMinutes(programme.start, programme.end);
  auto makeUrl = in_.catchUpUrl;
  const std::optional<QString> url =
      co_await guarded(this, makeUrl(channel, minutes, programme.start));
  if (!url) co_return;
  PlayerArgs args;
  args.title = programme.title;
  args.item = channel;
  args.streamUrl = *url;
  args.catchUp = true;
  auto push = in_.pushPlayer;
  co_await guarded(this, push(std::move(args)));
}

}  // namespace orvane
