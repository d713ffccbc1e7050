/*
 * Derives the live page's view from the catalogue, favourites, history, filters and language,
 * rebuilding it on each of their change signals and emitting viewChanged. A browse index keyed by
 * the catalogue and filters is cached; a large channel list gets a skeleton first and a background
 * build, accepted only while its generation is still current. Country and pack choices are seeded
 * from the last watched channel, fall back through the pick functions, and are stored only when
 * the viewer chooses. After a browse build, a zero-delay step asks for the on-air titles of the
 * hero and the first channels, a few at a time, batching the answers through a timer. Opening a
 * channel passes the parental unlock, records it in history, then pushes the player.
 */
#include "features/live/live_screen_state.h"

#include "player/watch_history.h"

#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "catalog/adult_content.h"
#include "catalog/live_channel_facets.h"
#include "catalog/live_pack_selection.h"
#include "catalog/media_lock.h"
#include "models/media_matching.h"
#include "storage/app_storage.h"
#include "storage/profile_store.h"
#include "storage/settings_store.h"
#include "core/utils/clock.h"
#include "core/utils/guarded_task.h"
#include "features/navigation/catalog_nav.h"
#include "state/app_settings.h"
#include "state/catalog_controller.h"
#include "state/dead_streams_controller.h"
#include "state/favorites_controller.h"
#include "state/flag_provider.h"
#include "state/history_controller.h"
#include "state/l10n_provider.h"
#include "state/on_air_titles.h"
#include "state/session_unlock_reset.h"
#include "state/setting_controllers.h"
#include "state/visible_catalog.h"

namespace orvane {

namespace {

// The stored choices are read and written under these keys of the catalogue browse settings.
const QString kCountryKey = QStringLiteral("liveCountry");
const QString kPackKey = QStringLiteral("livePack");

// Gives -1 for no id or no match; the first row with the id wins.
int rowPositionOf(const QList<MediaItem>& list, const std::optional<QString>& id) {
  if (!id) return -1;
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list[i].id == *id) return static_cast<int>(i);
  return -1;
}

// None when the channel has no category id or its id is not among the categories.
std::optional<Category> categoryOf(const QList<Category>& categories, const MediaItem& channel) {
  if (!channel.categoryId) return std::nullopt;
  for (const Category& c : categories)
    if (c.id == *channel.categoryId) return c;
  return std::nullopt;
}

// The first programme on air at that time is taken, so the guide's order decides between
// overlapping ones.
std::optional<EpgProgram> programmeOnNow(const QList<EpgProgram>& programmes, const DateTime& now) {
  for (const EpgProgram& p : programmes)
    if (p.isNowAt(now)) return p;
  return std::nullopt;
}

QString countLabel(qsizetype count, const L10n& l10n) {
  return l10n.upper(l10n.counted(QStringLiteral("count_channels"), count));
}

}  // namespace

// The stored choices are read before the first build, which may replace missing ones with the last
// watched channel's facets.
LiveScreenState::LiveScreenState(Inputs inputs, QObject* parent)
    : QObject(parent),
      in_(std::move(inputs)),
      liveCountry_(in_.storage->settings().catalogBrowseValue(kCountryKey)),
      livePack_(in_.storage->settings().catalogBrowseValue(kPackKey)) {
  // Restarted by each title that arrives, so a batch is flushed only after a quiet spell of
  // kEpgBatch.
  epgFlushTimer_ = new ClockTimer(in_.clock, this);
  connect(epgFlushTimer_, &ClockTimer::timeout, this, &LiveScreenState::flushEpgBatch);
  nowTitles_ = new OnAirTitles(in_.clock, this);
  heroNow_ = new OnAirTitles(in_.clock, this);
  connect(nowTitles_, &OnAirTitles::expired, this, &LiveScreenState::titlesExpired);
  // loadHeroEpg returns early for the channel in heroEpgFor_, so clearing it lets the next build
  // fetch the programme that follows.
  connect(heroNow_, &OnAirTitles::expired, this, [this] {
    // The hero's next programme is asked for on the next build.
    heroEpgFor_.reset();
    refresh();
  });

  const auto rebuild = [this] { refresh(); };
  connect(&in_.catalog, &CatalogController::catalogChanged, this, rebuild);
  connect(&in_.favorites, &FavoritesController::entriesChanged, this, rebuild);
  // Memos keyed on the history revision are made again on the next build.
  connect(&in_.history, &HistoryController::entriesChanged, this, [this] {
    ++historyRevision_;
    refresh();
  });
  connect(&in_.filters.lockedCategories, &SettingNotifier::valueChanged, this, rebuild);
  connect(&in_.filters.lockedChannels, &SettingNotifier::valueChanged, this, rebuild);
  connect(&in_.filters.parentalUnlocked, &FlagProvider::flagChanged, this, rebuild);
  connect(&in_.filters.hideAdult, &SettingNotifier::valueChanged, this, rebuild);
  connect(&in_.filters.lockAdult, &SettingNotifier::valueChanged, this, rebuild);
  connect(&in_.filters.visible, &VisibleCatalog::visibilityChanged, this, rebuild);
  connect(&in_.l10n, &L10nProvider::l10nChanged, this, rebuild);
  // Builds once so view() holds a view before any signal arrives.
  build();
}

LiveScreenState::~LiveScreenState() = default;

// build alone does not notify; the page only rebuilds on viewChanged.
void LiveScreenState::refresh() {
  build();
  Q_EMIT viewChanged();
}

L10n LiveScreenState::l10n() const { return in_.l10n.state(); }

bool LiveScreenState::isLocked(const MediaItem& channel) const {
  return isMediaLocked(adultCategoryIds_, channel, adultLock_, in_.filters.lockedCategories.state(),
                       in_.filters.lockedChannels.state(), in_.filters.parentalUnlocked.state());
}

// Without a catalogue value the phase is failed, with the error described in the current language,
// or loading.
void LiveScreenState::build() {
  const CatalogController::State& state = in_.catalog.state();
  if (const CatalogSnapshot* catalog = state.valueOrNull()) {
    buildBrowse(*catalog);
    return;
  }
  LiveBrowseView next;
  next.phase = state.hasError() ? LiveBrowseView::Phase::failed : LiveBrowseView::Phase::loading;
  if (state.hasError()) next.errorMessage = describeError(state.error().error, l10n());
  view_ = std::move(next);
}

void LiveScreenState::buildBrowse(const CatalogSnapshot& catalog) {
  const QList<Category>& categories = catalog.liveCategories;
  const QStringList adultIds = adultCategoryIds(categories);
  adultCategoryIds_ = QSet<QString>(adultIds.begin(), adultIds.end());
  adultLock_ = adultLockActive(in_.filters.lockAdult.state());
  // Adult channels are hidden only while the adult lock is active, whatever the hide setting says.
  hideAdult_ = in_.filters.hideAdult.state() && adultLock_;
  // Runs before any title is looked up, so another playlist's titles and pending answers are
  // dropped first.
  forgetTitlesOfOtherProfile(catalog);
  const QList<MediaItem> visible = in_.filters.visible.items(ContentType::live);

  ensureIndex(catalog, visible);
  LiveBrowseView next;
  if (!index_) {
    view_ = std::move(next);  // loading
    return;
  }
  const LiveBrowseIndex& index = *index_;
  next.phase = LiveBrowseView::Phase::browse;

  QSet<QString> liveFavoriteIds;
  for (const FavoriteEntry& entry : in_.favorites.state()) {
    next.favoriteIds.insert(entry.id);
    if (entry.type == ContentType::live) liveFavoriteIds.insert(entry.id);
  }
  const QList<WatchProgress>& history = in_.history.state();
  // The last watched channel depends only on the index, the adult hiding and the history, so a
  // change of country or pack reuses it.
  ListInputs watchedInputs{indexRevision_, hideAdult_, {}, {}, {}, historyRevision_};
  if (!lastWatchedMemo_ || lastWatchedMemo_->first != watchedInputs) {
    // The search through the index runs only when the history holds a live entry.
    const bool anyLive = std::any_of(history.cbegin(), history.cend(), [](const WatchProgress& e) {
      return e.type == ContentType::live;
    });
    lastWatchedMemo_.emplace(watchedInputs, anyLive ? lastWatchedIn(history, index.channels(hideAdult_))
                                                    : std::nullopt);
  }
  const std::optional<MediaItem> lastWatched = lastWatchedMemo_->second;

  // The skeleton has no countries or packs, so the selection stays untouched until the full index
  // arrives.
  if (!index.isSkeleton()) {
    // Seeded once for this state's life, and only when no country was stored.
    if (!facetsSeeded_) {
      facetsSeeded_ = true;
      // The first visit opens where the viewer last watched; nothing is stored for it.
      if (!liveCountry_ && lastWatched) {
        const LiveChannelFacets facets = facetsForLive(*lastWatched, categoryOf(categories, *lastWatched));
        liveCountry_ = facets.country;
        livePack_ = facets.content;
      }
    }
    next.countries = countriesFor(index, hideAdult_, liveFavoriteIds);
    next.selectedCountry = pickLiveCountry(next.countries, liveCountry_);
    next.packs = packsFor(index, next.selectedCountry, hideAdult_);
    next.selectedPack = pickLivePack(next.packs, livePack_);
    // A remembered choice that is gone falls back here; only the viewer's choices are stored.
    liveCountry_ = next.selectedCountry;
    livePack_ = next.selectedPack;
  }

  // Favourites and recents lists depend on the favourites and the history, so these join the memo
  // key only for a user pack; elsewhere an empty set and -1 keep a history change from rebuilding
  // a country's list.
  const bool userPack = next.selectedCountry && isLiveUserPack(*next.selectedCountry);
  ListInputs listInputs{indexRevision_,
                        hideAdult_,
                        next.selectedCountry,
                        next.selectedPack,
                        userPack ? liveFavoriteIds : QSet<QString>(),
                        userPack ? historyRevision_ : -1};
  if (!channelsMemo_ || channelsMemo_->first != listInputs) {
    // The skeleton lists every visible channel in catalogue order: its own list, shared.
    channelsMemo_.emplace(listInputs,
                          index.isSkeleton()
                              ? index.sourceItems()
                              : channelsForLivePack(next.selectedPack, next.selectedCountry,
                                                    liveFavoriteIds, hideAdult_, history, index, {}));
  }
  next.channels = channelsMemo_->second;
  // Kept apart from the view for the zap keys.
  shownChannels_ = next.channels;
  next.playingId = playingRowId(next.channels);
  // The hero is the playing row when it is in the list, else the last watched channel, else the
  // first row, else none.
  if (const int playing = rowPositionOf(next.channels, next.playingId); playing >= 0) {
    next.hero = next.channels[playing];
  } else if (lastWatched) {
    next.hero = lastWatched;
  } else if (!next.channels.isEmpty()) {
    next.hero = next.channels.first();
  }
  if (next.hero) next.heroNowTitle = nowTitleFor(*next.hero);
  if (lastWatched) next.lastWatchedId = lastWatched->id;
  next.channelCountLabel = countLabel(next.channels.size(), in_.l10n.state());
  next.recentsActions = next.selectedCountry && *next.selectedCountry == kRecentPack;
  next.indexLoading = index.isSkeleton();
  next.nowTitles = nowTitles_->titles();
  view_ = std::move(next);
  // Queued after every browse build, including those the guide's own answers cause.
  scheduleAfterFrame();
}

std::optional<QString> LiveScreenState::playingRowId(const QList<MediaItem>& channels) const {
  const std::optional<MediaItem> playing = in_.playing ? in_.playing() : std::nullopt;
  // Only a live item present in the shown list counts as playing; the returned id is the list
  // row's.
  if (!playing || playing->type != ContentType::live) return std::nullopt;
  const qsizetype row = playingRowIn(channels, *playing);
  if (row < 0) return std::nullopt;
  return channels[row].id;
}

void LiveScreenState::ensureIndex(const CatalogSnapshot& catalog, const QList<MediaItem>& visible) {
  // The key names the playlist and its fetch time besides the counts, so a refreshed catalogue
  // or another profile with equal counts never shows the previous channels.
  const BrowseIndexKey key = BrowseIndexKey::of(
      catalog, ContentType::live, visible.size(), catalog.liveCategories.size(),
      in_.filters.hideDeadStreams.state(), in_.filters.deadStreams.state().size());
  // A new key takes a cached index if there is one, bumps the revision so the channel memos are
  // made again, and bumps the generation so a running build is dropped.
  if (!indexKey_ || *indexKey_ != key) {
    indexKey_ = key;
    index_ = LiveBrowseIndex::cached(key);
    ++indexRevision_;
    indexBuilding_ = false;
    ++indexGeneration_;
  }
  if (index_ || indexBuilding_) return;
  // A large list shows a skeleton of every visible channel now and builds the full index after it.
  if (visible.size() >= LiveBrowseIndex::kWorkerThreshold) {
    indexBuilding_ = true;
    const int generation = ++indexGeneration_;
    index_ = LiveBrowseIndex::skeleton(visible);
    ++indexRevision_;
    const QList<Category> categories = catalog.liveCategories;
    // After the skeleton's first frame.
    QTimer::singleShot(0, this, [this, generation, key, visible, categories] {
      fireAndForget(loadIndex(generation, key, visible, categories), "live index build");
    });
    return;
  }
  // A small list is built at once and cached under its key.
  index_ = LiveBrowseIndex(visible, catalog.liveCategories);
  ++indexRevision_;
  LiveBrowseIndex::remember(key, *index_);
}

QCoro::Task<void> LiveScreenState::loadIndex(int generation, BrowseIndexKey key,
                                             QList<MediaItem> channels,
                                             QList<Category> categories) {
  std::optional<LiveBrowseIndex> built;
  try {
    QCoro::Task<LiveBrowseIndex> worker = LiveBrowseIndex::buildAsync(channels, categories);
    built.emplace(co_await guarded(this, std::move(worker)));
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    built.reset();
  }
  // A changed key or a later build has moved the generation on; this result is neither cached nor
  // shown.
  if (indexGeneration_ != generation) {
    Q_EMIT indexBuildSettled(false);
    co_return;
  }
  // A failed worker still ends with a complete index, built here.
  if (!built) built.emplace(channels, categories);
  LiveBrowseIndex::remember(key, *built);
  index_ = std::move(built);
  ++indexRevision_;
  indexBuilding_ = false;
  // Replaces the skeleton's view with the full one.
  refresh();
  Q_EMIT indexBuildSettled(true);
}

QStringList LiveScreenState::countriesFor(const LiveBrowseIndex& index, bool hideAdult,
                                          const QSet<QString>& liveFavoriteIds) const {
  bool hasRecents = false;
  for (const WatchProgress& entry : in_.history.state()) {
    if (entry.type == ContentType::live) {
      hasRecents = true;
      break;
    }
  }
  return withLiveUserCountries(index.countries(hideAdult), !liveFavoriteIds.isEmpty(), hasRecents);
}

QStringList LiveScreenState::packsFor(const LiveBrowseIndex& index,
                                      const std::optional<QString>& country,
                                      bool hideAdult) const {
  // The user packs (favourites, recents) have no groups.
  if (country && isLiveUserPack(*country)) return {};
  return index.groups(country, hideAdult);
}

void LiveScreenState::chooseCountry(const QString& label) {
  // Ignored while the skeleton shows, since no countries are offered then.
  if (!index_ || index_->isSkeleton()) return;
  liveCountry_ = pickLiveCountry(view_.countries, label);
  // The pack is picked again among the new country's packs, keeping the previous one when it is
  // there.
  livePack_ = pickLivePack(packsFor(*index_, liveCountry_, hideAdult_), livePack_);
  persistLiveBrowse();
  refresh();
}

void LiveScreenState::choosePack(const QString& label) {
  if (!index_ || index_->isSkeleton()) return;
  livePack_ = pickLivePack(view_.packs, label);
  persistLiveBrowse();
  refresh();
}

void LiveScreenState::persistLiveBrowse() {
  QMap<QString, std::optional<QString>> values;
  values.insert(kCountryKey, liveCountry_);
  values.insert(kPackKey, livePack_);
  fireAndForget(in_.storage->settings().setCatalogBrowseValues(std::move(values)),
                "store live browse choice");
}

// Several builds in one turn of the event loop lead to a single afterFrame.
void LiveScreenState::scheduleAfterFrame() {
  if (afterFrameQueued_) return;
  afterFrameQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    afterFrameQueued_ = false;
    afterFrame();
  });
}

void LiveScreenState::afterFrame() {
  if (view_.phase != LiveBrowseView::Phase::browse) return;
  QList<MediaItem> wanted;
  if (view_.hero) {
    fireAndForget(loadHeroEpg(*view_.hero), "hero programme");
    wanted.append(*view_.hero);
  }
  // The hero may also be among the first rows; queueNowEpg skips channels already queued.
  wanted.append(view_.channels.mid(0, kEpgLead));
  queueNowEpg(wanted);
}

void LiveScreenState::queueNowEpg(const QList<MediaItem>& channels) {
  // With the guide off or no loader nothing is queued, so a later afterFrame can still ask for
  // them.
  if (!in_.settings.epgEnabled().state() || !in_.loadShortEpg) return;
  for (const MediaItem& channel : channels) {
    // A channel stays in epgQueued_ after its answer, so it is asked only once until its title
    // expires or the playlist changes.
    if (nowTitles_->contains(channel.id) || epgQueued_.contains(channel.id)) continue;
    epgQueued_.insert(channel.id);
    epgQueue_.append(channel);
  }
  pumpNowEpg();
}

void LiveScreenState::pumpNowEpg() {
  // At most kEpgInFlight requests run at once; each finished one starts the next.
  while (epgInFlight_ < kEpgInFlight && !epgQueue_.isEmpty()) {
    MediaItem channel = epgQueue_.takeFirst();
    ++epgInFlight_;
    fireAndForget(fetchNowTitle(std::move(channel), epgGeneration_), "now-playing title");
  }
}

// A channel's short guide, or none when it could not be read. This state gone meanwhile ends the
// caller too (OwnerGone).
QCoro::Task<std::optional<QList<EpgProgram>>> LiveScreenState::shortEpgOf(MediaItem channel) {
  std::optional<QList<EpgProgram>> programmes;
  try {
    QCoro::Task<QList<EpgProgram>> load = in_.loadShortEpg(std::move(channel));
    programmes.emplace(co_await guarded(this, std::move(load)));
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    // No guide for it: the hero shows without one.
  }
  co_return programmes;
}

QCoro::Task<void> LiveScreenState::fetchNowTitle(MediaItem channel, int generation) {
  // A failed one frees its slot too; the channel is not asked again.
  const std::optional<QList<EpgProgram>> programmes = co_await shortEpgOf(channel);
  // An answer for the previous profile's channels: its slot was given back when they went.
  if (generation != epgGeneration_) co_return;
  --epgInFlight_;
  if (programmes) {
    if (const auto now = programmeOnNow(*programmes, in_.clock.now())) {
      const QString title = now->title.trimmed();
      // A blank or missing title is not stored, and the channel stays queued, so it is not asked
      // again.
      if (!title.isEmpty()) scheduleEpgTitle(channel.id, title, now->end);
    }
  }
  pumpNowEpg();
}

void LiveScreenState::scheduleEpgTitle(const QString& channelId, const QString& title,
                                       const DateTime& end) {
  // A later title for the same channel replaces the pending one.
  pendingTitles_.insert(channelId, {title, end});
  epgFlushTimer_->start(kEpgBatch);
}

void LiveScreenState::flushEpgBatch() {
  epgFlushTimer_->stop();
  if (pendingTitles_.isEmpty()) return;
  // All pending titles go in at once, followed by a single refresh.
  for (auto it = pendingTitles_.cbegin(); it != pendingTitles_.cend(); ++it)
    nowTitles_->put(it.key(), it->title, it->end);
  pendingTitles_.clear();
  refresh();
}

QCoro::Task<void> LiveScreenState::loadHeroEpg(MediaItem channel) {
  // One fetch per hero channel until its programme ends or the playlist changes.
  if (heroEpgFor_ == channel.id) co_return;
  heroEpgFor_ = channel.id;
  heroNow_->clear();
  if (!in_.settings.epgEnabled().state() || !in_.loadShortEpg) co_return;
  const std::optional<QList<EpgProgram>> programmes = co_await shortEpgOf(channel);
  // The hero changed during the fetch; its answer is dropped.
  if (!programmes || heroEpgFor_ != channel.id) co_return;
  if (const auto now = programmeOnNow(*programmes, in_.clock.now()))
    heroNow_->put(channel.id, now->title, now->end);
  // The refresh schedules another afterFrame, whose loadHeroEpg returns at once for the same id,
  // so this does not loop.
  refresh();
}

std::optional<QString> LiveScreenState::nowTitleFor(const MediaItem& channel) const {
  if (const auto title = nowTitles_->titleOf(channel.id); title && !title->isEmpty()) return title;
  // The hero's own fetch is used only when it was made for this channel.
  if (heroEpgFor_ == channel.id) return heroNow_->titleOf(channel.id);
  return std::nullopt;
}

void LiveScreenState::forgetTitlesOfOtherProfile(const CatalogSnapshot& catalog) {
  // Runs only when the catalogue's playlist differs from the one the titles belong to.
  if (titlesPlaylist_ == catalog.playlistId) return;
  titlesPlaylist_ = catalog.playlistId;
  // Answers still in flight carry the old generation and are dropped in fetchNowTitle.
  ++epgGeneration_;
  epgInFlight_ = 0;
  epgQueue_.clear();
  epgQueued_.clear();
  pendingTitles_.clear();
  epgFlushTimer_->stop();
  nowTitles_->clear();
  heroNow_->clear();
  heroEpgFor_.reset();
}

void LiveScreenState::titlesExpired(const QStringList& channelIds) {
  // Their next programmes are asked for when they are among the channels the page asks for.
  for (const QString& id : channelIds) epgQueued_.remove(id);
  refresh();
}

QCoro::Task<void> LiveScreenState::rememberLive(const MediaItem& channel) {
  // The channel is a row of the catalogue shown, which belongs to its profile.
  const CatalogSnapshot* catalog = in_.catalog.state().valueOrNull();
  // The shown catalogue's playlist, else the active one from storage.
  std::optional<QString> profile = catalog ? catalog->playlistId : std::nullopt;
  if (!profile) profile = in_.storage->profiles().activePlaylistId();
  return in_.watchHistory.rememberLive(WatchHistory::Watched{
      channel, channel.name, channel.streamUrl, channel.containerExtension, std::move(profile)});
}

QCoro::Task<void> LiveScreenState::openChannel(MediaItem channel, QList<MediaItem> list,
                                               int index) {
  const SessionUnlockReset resetUnlock(in_.filters.parentalUnlocked);
  bool granted = false;
  {
    QCoro::Task<bool> unlock = in_.unlock(channel);
    granted = co_await guarded(this, std::move(unlock));
  }
  // A refused unlock records nothing and opens no player.
  if (!granted) co_return;
  // The channel enters the history before the player is pushed.
  QCoro::Task<void> remember = rememberLive(channel);
  co_await guarded(this, std::move(remember));
  auto [position, zapList] = zapNeighborhood(list, index);
  PlayerArgs args;
  args.title = channel.name;
  args.item = channel;
  args.playlist = std::move(zapList);
  args.index = position;
  QCoro::Task<void> push = in_.pushPlayer(std::move(args));
  co_await std::move(push);
}

QCoro::Task<void> LiveScreenState::openRow(int index) {
  // A copy, so views built during the open do not change the list handed to the player.
  const QList<MediaItem> list = view_.channels;
  if (index < 0 || index >= list.size()) co_return;
  QCoro::Task<void> open = openChannel(list[index], list, index);
  co_await std::move(open);
}

QCoro::Task<void> LiveScreenState::playHero() {
  if (!view_.hero) co_return;
  const QList<MediaItem> list = view_.channels;
  const MediaItem hero = *view_.hero;
  // A hero not in the list opens with the first row as its position.
  QCoro::Task<void> open = openChannel(hero, list, std::max(0, rowPositionOf(list, hero.id)));
  co_await std::move(open);
}

QCoro::Task<void> LiveScreenState::nudgeTvChannel(int delta) {
  const QList<MediaItem> list = shownChannels_;
  const int count = static_cast<int>(list.size());
  // With fewer than two rows there is nowhere to zap.
  if (count < 2) co_return;
  int current = -1;
  if (const std::optional<MediaItem> playing = in_.playing ? in_.playing() : std::nullopt)
    current = int(playingRowIn(list, *playing));
  // Without a playing row the hero whose programme was fetched counts as current; heroEpgFor_ may
  // be empty, giving -1 and so row 0.
  if (current < 0) current = rowPositionOf(list, heroEpgFor_);
  if (current < 0) current = 0;
  // Wraps at both ends: with 5 rows, current 0 and delta -1, (-1 % 5 + 5) % 5 gives row 4.
  const int next = ((current + delta) % count + count) % count;
  QCoro::Task<void> open = openChannel(list[next], list, next);
  co_await std::move(open);
}

QCoro::Task<void> LiveScreenState::toggleFavorite(MediaItem channel) {
  co_await guarded(this, in_.favorites.toggle(std::move(channel)));
}

QCoro::Task<std::optional<WatchProgress>> LiveScreenState::removeFromRecents(MediaItem channel) {
  std::optional<WatchProgress> found;
  // The entry is copied before removal so the undo can save it again; with no live entry none is
  // returned, but the removal still runs.
  for (const WatchProgress& entry : in_.history.state()) {
    if (entry.type == ContentType::live && entry.id == channel.id) {
      found = entry;
      break;
    }
  }
  co_await guarded(this, in_.history.remove(channel.id));
  co_return found;
}

QCoro::Task<void> LiveScreenState::restoreRecent(WatchProgress entry) {
  co_await guarded(this, in_.history.save(std::move(entry)));
}

QCoro::Task<void> LiveScreenState::clearLiveRecents() {
  co_await guarded(this, in_.history.clearLive());
}

}  // namespace orvane
