/*
 * Builds the home hub page as a vertical stack of header, error slot, alert banner, door area and
 * footer, with three fixed spacers between them. Every controller signal it watches, and every
 * resize, goes through scheduleRefresh, which merges a burst into one refresh on the next
 * event-loop turn. refresh reads all state, derives the hero channel, posters, continue entries
 * and profile, and pushes them into the parts. The hero's short programme guide is then loaded
 * asynchronously into heroNow_, and refresh runs again. Taps become router go/push calls or
 * coroutine tasks started with fireAndForget.
 */
#include "features/home/home_hub_screen.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "catalog/adult_content.h"
#include "storage/app_storage.h"
#include "storage/profile_store.h"
#include "core/utils/clock.h"
#include "core/utils/guarded_task.h"
#include "core/utils/text_rules.h"
#include "data/catalog/catalog_repository.h"
#include "state/auth/playlist_connector.h"
#include "features/home/home_hub_parts.h"
#include "features/navigation/catalog_nav.h"
#include "features/navigation/parental_gate.h"
#include "state/notifications/inbox_items_provider.h"
#include "player/mini_player_geometry.h"
#include "player/playback_controller.h"
#include "features/playlist_alerts/playlist_alert_banner.h"
#include "state/app_settings.h"
#include "state/catalog_controller.h"
#include "state/dead_streams_controller.h"
#include "state/favorites_controller.h"
#include "state/flag_provider.h"
#include "state/history_controller.h"
#include "state/l10n_provider.h"
#include "state/on_air_titles.h"
#include "state/playlists_controller.h"
#include "state/setting_controllers.h"
#include "state/visible_catalog.h"
#include "ui/focus/focusable_tile.h"
#include "ui/hub_icon_button.h"
#include "ui/routing/app_router.h"
#include "ui/state_views.h"
#include "ui/transient_notice.h"

namespace orvane {

HomeHubScreen::HomeHubScreen(Deps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("homeHubScreen"));
  heroNow_ = new OnAirTitles(deps_.clock, this);
  // Once the programme has ended its title goes, and the next one is asked for.
  connect(heroNow_, &OnAirTitles::expired, this, [this] {
    // refresh only starts loadHeroEpg when heroEpgFor_ differs from the hero's id, so clearing it
    // here makes the same channel's guide load again.
    heroEpgFor_.reset();
    scheduleRefresh();
  });
  QPointer<HomeHubScreen> self(this);
  header_ = new hub::Header({.back =
                                 [this] {
                                   // Without a router the tap does nothing; with one, it pops when
                                   // there is a page below and otherwise opens the playlist list.
                                   AppRouter* router = deps_.resume.router;
                                   if (!router) return;
                                   if (router->canPop()) {
                                     router->pop();
                                   } else {
                                     push(QStringLiteral("/playlists"));
                                   }
                                 },
                             .search = [this] { push(QStringLiteral("/search")); },
                             .notifications = [this] { push(QStringLiteral("/notifications")); },
                             .switchPlaylist = [this] { push(QStringLiteral("/playlists")); }},
                            this);
  // Holds the ErrorView that refresh creates and deletes. The column has no margins, and the slot
  // stays hidden until the catalogue fails.
  errorSlot_ = new QWidget(this);
  auto* errorColumn = new QVBoxLayout(errorSlot_);
  errorColumn->setContentsMargins(0, 0, 0, 0);
  errorSlot_->hide();
  banner_ = new PlaylistAlertBanner(deps_.alerts, deps_.alertDismissed, deps_.alertFingerprint,
                                    deps_.l10n.state(), this);
  area_ = new hub::DoorArea(
      {.openLive = [this] { go(QStringLiteral("/live")); },
       .playHero = [this] { fireAndForget(openLive(), "hub hero"); },
       .movies = [this] { go(QStringLiteral("/movies")); },
       .series = [this] { go(QStringLiteral("/series")); },
       .favorites = [this] { go(QStringLiteral("/favorites")); },
       .multiview = [this] { push(QStringLiteral("/multiview")); },
       .settings = [this] { go(QStringLiteral("/settings")); },
       .seeAll = [this] { push(QStringLiteral("/history")); }},
      this);
  footer_ = new hub::Footer(this);
  page_ = new QVBoxLayout(this);
  page_->setSpacing(0);
  // Three fixed-height spacers. Each starts at zero height, and refresh sets its height from the
  // window shape.
  for (QSpacerItem*& gap : gaps_) gap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
  page_->addWidget(header_);
  page_->addItem(gaps_[0]);
  page_->addWidget(errorSlot_);
  page_->addWidget(banner_);
  page_->addItem(gaps_[1]);
  // Stretch factor 1 gives the door area all height the other rows leave over.
  page_->addWidget(area_, 1);
  page_->addItem(gaps_[2]);
  page_->addWidget(footer_);

  // Every watched signal only schedules a refresh, so several changes in one turn cost a single
  // rebuild.
  const auto watch = [this](auto* sender, auto signal) {
    connect(sender, signal, this, &HomeHubScreen::scheduleRefresh);
  };
  watch(&deps_.l10n, &L10nProvider::l10nChanged);
  watch(&deps_.settings.locale(), &SettingNotifier::valueChanged);
  watch(&deps_.catalog, &CatalogController::catalogChanged);
  // Only this flag makes refresh rebuild the id sets. It is set when the signal fires, before the
  // deferred refresh runs.
  connect(&deps_.catalog, &CatalogController::catalogChanged, this,
          [this] { idSetsStale_ = true; });
  watch(&deps_.history, &HistoryController::entriesChanged);
  watch(&deps_.favorites, &SavedListController::entriesChanged);
  watch(&deps_.playback, &PlaybackController::snapshotChanged);
  watch(&deps_.extrasLoading, &FlagProvider::flagChanged);
  watch(&deps_.filters.hideAdult, &SettingNotifier::valueChanged);
  watch(&deps_.filters.lockAdult, &SettingNotifier::valueChanged);
  watch(&deps_.filters.lockedCategories, &SettingNotifier::valueChanged);
  watch(&deps_.playlists, &PlaylistsController::playlistsChanged);
  watch(&deps_.unread, &InboxUnreadProvider::unreadChanged);
  watch(&deps_.filters.visible, &VisibleCatalog::visibilityChanged);
  // Runs at once, not deferred, so the page is filled as soon as it is constructed.
  refresh();
}

HomeHubScreen::~HomeHubScreen() = default;

void HomeHubScreen::scheduleRefresh() {
  // A second call before the timer fires is dropped. The flag is cleared before refresh, so
  // signals raised during refresh queue one more pass.
  if (refreshQueued_) return;
  refreshQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    refreshQueued_ = false;
    refresh();
  });
}

HubWindowShape HomeHubScreen::windowShape() const {
  // The shape follows the whole window rather than this widget, and falls back to the widget's
  // size when window() returns null.
  const QWidget* w = window();
  return HubWindowShape::of(QSizeF(w ? w->size() : size()));
}

void HomeHubScreen::refresh() {
  const L10n& l10n = deps_.l10n.state();
  const auto t = [&l10n](const char* key) { return l10n.t(QLatin1String(key)); };
  const CatalogController::State& state = deps_.catalog.state();
  // Null while no catalogue value is available. Posters, history matching and the id sets then
  // fall back to empty.
  const CatalogSnapshot* catalog = state.valueOrNull();
  // The controller keeps its state in one place, so a new catalogue is told by its signal.
  if (idSetsStale_) {
    idSetsStale_ = false;
    idSets_ = catalog ? std::make_unique<CatalogIdSets>(*catalog) : nullptr;
  }
  forgetHeroOfOtherProfile(catalog);
  live_ = deps_.filters.visible.items(ContentType::live);
  // The positions are rebuilt only when the visible list is a different shared buffer or has a
  // different size. An unchanged implicitly shared list skips the work.
  if (live_.constData() != positionsOf_.constData() || live_.size() != positionsOf_.size()) {
    positionsOf_ = live_;
    livePositions_ = ItemPositions(live_);
  }
  // Only history entries found in the current catalogue count. With no catalogue the list stays
  // empty, so hero choice, posters and the strip see no history.
  QList<WatchProgress> matched;
  if (catalog)
    for (const WatchProgress& entry : deps_.history.state())
      if (progressInCatalog(entry, idSets_.get())) matched.append(entry);
  std::optional<MediaItem> playing;
  if (const auto& args = deps_.playback.state().args) playing = args->item;
  hero_ = pickLiveHero(live_, livePositions_, matched, deps_.favorites.state(), playing);
  const QStringList moviePosters =
      pickPosters(catalog ? catalog->vodStreams : QList<MediaItem>(), matched, ContentType::vod);
  const QStringList seriesPosters = pickPosters(
      catalog ? catalog->seriesList : QList<MediaItem>(), matched, ContentType::series);
  // Adult entries leave the strip only when hiding is on and the adult lock is active. Either
  // setting alone keeps them.
  const bool dropAdult =
      deps_.filters.hideAdult.state() && adultLockActive(deps_.filters.lockAdult.state());
  entries_ = continueEntries(matched, dropAdult);
  const QList<PlaylistProfile>* profiles = deps_.playlists.state().valueOrNull();
  profile_ = hubProfile(profiles ? *profiles : QList<PlaylistProfile>(),
                        deps_.storage->profiles().activePlaylistId());
  const HubWindowShape shape = windowShape();
  const bool loading = state.isLoading() || deps_.extrasLoading.state();

  // Header.
  header_->update(shape.compact, playlistName(), t("notifications"), deps_.unread.state(),
                  t("search"), t("switch_playlist"));

  // Error view, while the catalogue failed and there is nothing to show.
  const bool showError = state.hasError() && live_.isEmpty();
  ErrorText message;
  if (showError) {
    const AsyncError error = state.error();
    message =
        error.error ? describeError(error.error, l10n) : ErrorText{t("catalog_load_failed"), {}};
  }
  // The old view is deleted when the error clears or its text changes. An unchanged message keeps
  // the existing view and its focus.
  if (!showError || message != errorMessage_) {
    delete errorView_;
    errorView_ = nullptr;
  }
  errorMessage_ = message;
  if (showError && !errorView_) {
    // A retry tapped after the controller is destroyed does nothing.
    QPointer<CatalogController> catalogRef(&deps_.catalog);
    errorView_ = new ErrorView(message, [catalogRef] {
      if (catalogRef) fireAndForget(catalogRef->forceRefresh(), "hub retry");
    }, t("retry"), errorSlot_);
    errorSlot_->layout()->addWidget(errorView_);
  }
  errorSlot_->setVisible(showError);
  static_cast<PlaylistAlertBanner*>(banner_)->setL10n(l10n);

  // Doors.
  hub::DoorFace* live = area_->liveFace();
  // A cover picture fills the door. With no cover, the logo is shown contained, and with no hero
  // the picture is cleared.
  if (hero_) {
    const QString cover = hero_->cover.value_or(QString()).trimmed();
    if (!cover.isEmpty()) {
      live->setPicture(cover, false);
    } else {
      live->setPicture(hero_->logo.value_or(QString()).trimmed(), true);
    }
  } else {
    live->setPicture(QString(), false);
  }
  live->setTexts({t("hub_live_title"), t("hub_live_hint"), nowLine(), t("hub_live_hd")});
  area_->movieFace()->setTexts({t("movies"), t("hub_movies_hint"), {}, {}});
  // value(0) yields an empty string when no poster was picked, which leaves the door without a
  // background.
  area_->movieFace()->setPicture(moviePosters.value(0), false);
  area_->seriesFace()->setTexts({t("series"), t("hub_series_hint"), {}, {}});
  area_->seriesFace()->setPicture(seriesPosters.value(0), false);
  area_->setActionLabels({t("favorites"), t("multi_view"), t("settings")});

  // Strip and layout.
  area_->setShape(shape.stacked, shape.tall, !entries_.isEmpty());
  // The layout is read only after the shape and the mini-card cover are both set, so the strip
  // height used for the tile size reflects both.
  area_->setCover(miniCardRect());
  const HubAreaLayout layout = area_->layout();
  QStringList badges;
  QStringList categories;
  for (const WatchProgress& e : std::as_const(entries_)) {
    badges << continueBadge(e, l10n);
    categories << continueCategory(e, l10n);
  }
  QPointer<HomeHubScreen> self(this);
  area_->strip()->setEntries(
      entries_, badges, categories, ContinueTileSize::forStrip(layout.stripHeight),
      {t("continue_watching"), t("see_all")},
      [self](const WatchProgress& e) {
        if (self) fireAndForget(self->resumeEntry(e), "hub resume");
      },
      [self](const WatchProgress& e) {
        if (self) fireAndForget(self->removeEntry(e), "hub remove");
      });
  // After an undo, returning_ waits for the restored entry's id. Tiles are matched to entries by
  // index, so this relies on the strip building one tile per entry in the same order.
  if (!returning_.awaited().isEmpty()) {
    const QList<hub::ContinueTile*> tiles = area_->strip()->tiles();
    for (int i = 0; i < entries_.size() && i < tiles.size(); ++i)
      if (entries_[i].id == returning_.awaited()) returning_.arrive(this, tiles[i]->tile());
  }

  // Footer.
  footer_->update(t("hub_expiration"), expiryLine(), playlistName(), loading, shape.compact);

  // Page padding and gaps follow the window's shape.
  page_->setContentsMargins(shape.compact ? 12 : 20, shape.compact ? 2 : 12,
                            shape.compact ? 12 : 20, 8);
  // The gap under the header exists only while the error view shows: 8 when stacked, 12 otherwise.
  gaps_[0]->changeSize(0, showError ? (shape.stacked ? 8 : 12) : 0);
  gaps_[1]->changeSize(0, shape.stacked ? 4 : 8);
  gaps_[2]->changeSize(0, shape.stacked ? 8 : 6);
  // QSpacerItem::changeSize does not relayout by itself; invalidate makes the new heights take
  // effect.
  page_->invalidate();

  // The hero's programme, once per hero channel.
  if (hero_ && heroEpgFor_ != hero_->id) {
    const MediaItem hero = *hero_;
    QTimer::singleShot(0, this, [self, hero] {
      if (self) fireAndForget(self->loadHeroEpg(hero), "hub hero programme");
    });
  }
}

// A catalogue for another playlist drops the hero's guide state, so a title from the previous
// playlist cannot appear. A null catalogue leaves it untouched.
void HomeHubScreen::forgetHeroOfOtherProfile(const CatalogSnapshot* catalog) {
  const std::optional<QString> playlist = catalog ? catalog->playlistId : std::nullopt;
  if (!catalog || playlist == heroPlaylist_) return;
  heroPlaylist_ = playlist;
  heroEpgFor_.reset();
  heroNow_->clear();
}

// The programme title is used only when the guide was loaded for this hero and gave a non-blank
// title. Otherwise it falls back to the channel name, and with no hero to the live door's title.
QString HomeHubScreen::nowLine() const {
  const L10n& l10n = deps_.l10n.state();
  if (hero_ && heroEpgFor_ == hero_->id) {
    const QString title = heroNow_->titleOf(hero_->id).value_or(QString()).trimmed();
    if (!title.isEmpty()) return title;
  }
  if (hero_) return hero_->name;
  return l10n.t(QStringLiteral("hub_live_title"));
}

// A profile's name can come from a phone or a panel: its own direction controls turn nothing here.
QString HomeHubScreen::playlistName() const {
  return profile_ ? withoutBidiControls(profile_->name) : QString();
}

QString HomeHubScreen::expiryLine() const {
  return hubExpiryText(profile_, deps_.l10n.state(), deps_.settings.locale().state());
}

int HomeHubScreen::badgeCount() const { return deps_.unread.state(); }
bool HomeHubScreen::showsError() const { return errorView_ != nullptr && !errorSlot_->isHidden(); }
HubAreaLayout HomeHubScreen::areaLayout() const { return area_->layout(); }

// Where the mini player card is placed in the window, as its overlay places it, while it shows.
std::optional<QRectF> HomeHubScreen::miniCardRect() const {
  const PlaybackSnapshot& s = deps_.playback.state();
  // Returns none unless playback is in mini mode and the screen has a window.
  if (s.mode != PlaybackMode::mini || !window()) return std::nullopt;
  return mini_player::placeCard(QSizeF(window()->size()), {}, std::nullopt, s.miniOffset).rect();
}

// Each strip tile's focusable face, in strip order.
QList<FocusableTile*> HomeHubScreen::continueTiles() const {
  QList<FocusableTile*> out;
  for (hub::ContinueTile* tile : area_->strip()->tiles()) out << tile->tile();
  return out;
}

QList<FocusableTile*> HomeHubScreen::removeButtons() const {
  QList<FocusableTile*> out;
  for (hub::ContinueTile* tile : area_->strip()->tiles()) out << tile->removeButton();
  return out;
}

FocusableTile* HomeHubScreen::seeAllTile() const { return area_->strip()->seeAll(); }
FocusableTile* HomeHubScreen::doorTile(int index) const { return area_->door(index); }
FocusableTile* HomeHubScreen::actionTile(int index) const { return area_->action(index); }
HubIconButton* HomeHubScreen::headerButton(int index) const { return header_->button(index); }

// The window shape and the mini card's place depend on size, so a resize rebuilds the page.
void HomeHubScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scheduleRefresh();
}

void HomeHubScreen::go(const QString& location) {
  if (AppRouter* router = deps_.resume.router) router->go(location);
}

void HomeHubScreen::push(const QString& location) {
  if (AppRouter* router = deps_.resume.router) router->push(location);
}

// With no hero the tap just opens the live section.
QCoro::Task<void> HomeHubScreen::openLive() {
  if (!hero_) {
    go(QStringLiteral("/live"));
    co_return;
  }
  const MediaItem hero = *hero_;
  // If the hero is missing from live_, the index stays 0 and the zap list is built around the
  // first channel.
  qsizetype index = 0;
  for (qsizetype i = 0; i < live_.size(); ++i)
    if (live_[i].id == hero.id) {
      index = i;
      break;
    }
  auto [at, zap] = zapNeighborhood(live_, int(index));
  (void)at;
  // Plays the hero through the parental gate and router, with its neighbouring channels for
  // zapping. The channel's position from zapNeighborhood is not needed.
  co_await playCatalogItem(this, deps_.resume.gate, deps_.resume.router, hero, std::move(zap));
}

QCoro::Task<void> HomeHubScreen::removeEntry(WatchProgress entry) {
  QPointer<HistoryController> history(&deps_.history);
  // The entry is removed before the undo notice appears. The await is guarded by this screen's
  // lifetime.
  co_await guarded(this, history->remove(entry.id));
  QPointer<HomeHubScreen> self(this);
  // Undo re-saves the entry and, if the screen still exists, asks refresh to hand focus to the
  // restored tile. It does nothing once the history controller is gone.
  NoticeAction undo{deps_.l10n.t(QStringLiteral("undo")), [history, self, entry] {
                      if (!history) return;
                      if (self) self->returning_.await(entry.id);
                      fireAndForget(history->save(entry), "hub undo");
                    }};
  TransientNotice::offerUndo(this, deps_.l10n.t(QStringLiteral("removed_from_continue")),
                             std::move(undo));
}

QCoro::Task<void> HomeHubScreen::resumeEntry(WatchProgress entry) {
  co_await resumeWatchProgress(this, deps_.resume, std::move(entry));
}

QCoro::Task<void> HomeHubScreen::loadHeroEpg(MediaItem hero) {
  // heroEpgFor_ is set before the first await, so a second call for the same channel returns at
  // once.
  if (heroEpgFor_ == hero.id) co_return;
  heroEpgFor_ = hero.id;
  heroNow_->clear();
  // With the guide disabled or no repository, heroNow_ stays empty, and the now line shows the
  // channel name.
  if (!deps_.settings.epgEnabled().state() || !deps_.repository) co_return;
  std::shared_ptr<CatalogRepository> repository = deps_.repository;
  QList<EpgProgram> programmes;
  try {
    programmes = co_await guarded(this, repository->loadShortEpg(hero));
  } catch (const OwnerGone&) {
    // Loss of the screen propagates. Any other failure only leaves the now line on the channel
    // name.
    throw;
  } catch (...) {
    co_return;  // the now line stays on the channel name
  }
  // The hero changed while the request was in flight, so the result no longer applies.
  if (heroEpgFor_ != hero.id) co_return;
  const DateTime now = deps_.clock.now();
  // The first programme airing now is stored until its end. OnAirTitles' expiry then clears it and
  // asks for the next one.
  for (const EpgProgram& programme : programmes)
    if (programme.isNowAt(now)) {
      heroNow_->put(hero.id, programme.title, programme.end);
      break;
    }
  // Refreshes even when no programme is airing, so the now line is rebuilt from the final state.
  refresh();
}

}  // namespace orvane
