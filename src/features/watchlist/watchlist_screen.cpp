/*
 * Builds the watchlist page once and afterwards only refills it. A stacked body switches between
 * an empty view and a scroll area that holds a channel list and two poster rails, each under a
 * title. Watchlist, catalogue, language and visibility changes queue one rebuild per event-loop
 * turn. The rebuild resolves the entries against the catalogue through the visibility filter and
 * shows or hides each section. Lock-setting changes only make the three views redraw their marks.
 * One header widget lives across rebuilds and moves between the slot over the empty view and the
 * top of the scrolled sections.
 */
#include "features/watchlist/watchlist_screen.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/utils/guarded_task.h"
#include "features/favorites/saved_sections.h"
#include "features/navigation/catalog_nav.h"
#include "features/navigation/parental_gate.h"
#include "features/player/mini_player_room.h"
#include "state/catalog_controller.h"
#include "state/flag_provider.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "state/visible_catalog.h"
#include "state/watchlist_controller.h"
#include "ui/catalog_chrome.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/catalog_view/channel_row_delegate.h"
#include "ui/focus/focus_traversal_group.h"
#include "ui/focus/focusable_tile.h"
#include "ui/focus/shell_escaping_focus_policy.h"
#include "ui/kit_parts.h"
#include "ui/routing/app_router.h"
#include "ui/state_views.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

constexpr double kRailHeight = 230;
constexpr double kRailGap = 12;

}  // namespace

WatchlistScreen::WatchlistScreen(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)) {
  setObjectName(QStringLiteral("WatchlistScreen"));
  visible_ = &in_.filters.visible;

  auto* page = new QWidget();
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QWidget(page);
  headerSlot_ = new QVBoxLayout(header);
  headerSlot_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(header);
  body_ = new QStackedWidget(page);
  column->addWidget(body_, 1);

  // Index 0 of the stack. The scroll area added below becomes index 1, which rebuildNow selects by
  // number.
  emptyHolder_ = new QWidget(body_);
  new QVBoxLayout(emptyHolder_);
  body_->addWidget(emptyHolder_);

  auto* scroll = new QScrollArea(body_);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  content_ = new QWidget();
  auto* sections = new QVBoxLayout(content_);
  sections->setSpacing(0);
  // The header scrolls with the sections over them, so a poster rail has the window's height to
  // get clear of the mini player's card.
  listHeaderSlot_ = new QVBoxLayout();
  listHeaderSlot_->setContentsMargins(0, 0, 0, 0);
  sections->addLayout(listHeaderSlot_);
  auto* list = new QVBoxLayout();
  list->setContentsMargins(24, 8, 24, 0);
  list->setSpacing(10);
  sections->addLayout(list, 1);
  // The bottom margin is 32 plus the mini player's room: a room of 200 leaves 232 under the last
  // section.
  followMiniPlayerRoom(this, in_.playback, [sections](int room) {
    sections->setContentsMargins(0, 0, 0, 32 + room);
  });

  // The gate is read at each call, so a change in locks shows in the marks without a rebuild.
  const auto locked = [this](const MediaItem& item) { return isMediaLockedFromRef(in_.gate, item); };
  liveTitle_ = makeSectionTitle(QString(), content_);
  list->addWidget(liveTitle_);
  auto marks = [locked](const MediaItem& item, int) {
    ChannelMarks m;
    m.locked = locked(item);
    return m;
  };
  // The status text given here is set again on every rebuild, so a language change reaches the
  // delegate.
  liveList_ = makeChannelList(std::make_unique<ChannelTileDelegate>(t("live_on_air"), false, marks),
                              ChannelTileDelegate::minHeight(false), content_);
  liveList_->setObjectName(QStringLiteral("watchLiveList"));
  liveList_->setActions({.onTap = [this](const MediaItem& item,
                                         int) { fireAndForget(openItem(item), "open watchlist"); }});
  list->addWidget(liveList_);

  const auto posterMarks = [locked](const MediaItem& item, int) {
    PosterMarks m;
    m.locked = locked(item);
    return m;
  };
  // Captures by reference only while the constructor runs. Each view's tap handler captures this.
  const auto rail = [&](const char* name) {
    CatalogView* view = makePosterRail(posterMarks, kRailHeight, kRailGap, content_);
    view->setObjectName(QLatin1String(name));
    view->setActions({.onTap = [this](const MediaItem& item, int) {
      fireAndForget(openItem(item), "open watchlist");
    }});
    return view;
  };
  movieTitle_ = makeSectionTitle(QString(), content_);
  list->addWidget(movieTitle_);
  movieRail_ = rail("watchMovieRail");
  list->addWidget(movieRail_);
  seriesTitle_ = makeSectionTitle(QString(), content_);
  list->addWidget(seriesTitle_);
  seriesRail_ = rail("watchSeriesRail");
  list->addWidget(seriesRail_);
  list->addStretch(1);
  scroll->setWidget(content_);
  body_->addWidget(scroll);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(new FocusTraversalGroup(std::make_unique<ShellEscapingFocusPolicy>(), page, this));

  // All four sources go through scheduleRebuild, so a burst of changes gives one rebuild.
  const auto rebuild = [this] { scheduleRebuild(); };
  connect(&in_.watchlist, &WatchlistController::entriesChanged, this, rebuild);
  connect(&in_.catalog, &CatalogController::catalogChanged, this, rebuild);
  connect(&in_.l10n, &L10nProvider::l10nChanged, this, rebuild);
  connect(visible_, &VisibleCatalog::visibilityChanged, this, rebuild);
  // Lock settings change only the marks, not which items are listed, so the views are told to
  // redraw and keep their items.
  const auto repaint = [this] {
    for (CatalogView* view : {liveList_, movieRail_, seriesRail_}) view->marksChanged();
  };
  connect(&in_.filters.lockedChannels, &SettingNotifier::valueChanged, this, repaint);
  connect(&in_.filters.lockedCategories, &SettingNotifier::valueChanged, this, repaint);
  connect(&in_.filters.lockAdult, &SettingNotifier::valueChanged, this, repaint);
  connect(&in_.filters.parentalUnlocked, &FlagProvider::flagChanged, this, repaint);
  // The first fill runs synchronously, so the page is complete as soon as it is constructed.
  rebuildNow();
}

WatchlistScreen::~WatchlistScreen() = default;

QString WatchlistScreen::t(const char* key) const { return in_.l10n.t(QLatin1String(key)); }

void WatchlistScreen::scheduleRebuild() {
  if (rebuildQueued_) return;
  rebuildQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    // The flag is checked again because rebuildNow may have been called directly in the meantime
    // and cleared it; the queued call then does nothing.
    if (rebuildQueued_) rebuildNow();
  });
}

void WatchlistScreen::rebuildNow() {
  rebuildQueued_ = false;
  const CatalogSnapshot* catalog = in_.catalog.state().valueOrNull();
  // Without a catalogue the items stay empty, so the empty view is shown.
  items_ = catalog ? resolveSavedItems(in_.watchlist.state(), *catalog,
                                       [this](const QList<MediaItem>& items) {
                                         return visible_->filter(items);
                                       })
                   : SavedItems{};

  // A guarded pointer, so the empty view's button does nothing once the router is gone.
  QPointer<AppRouter> router(&in_.router);
  rebuildHeader();

  // Placed before the branch, so the header sits over the empty view or at the top of the
  // sections.
  placeHeader(items_.isEmpty() ? headerSlot_ : listHeaderSlot_);
  if (items_.isEmpty()) {
    // Also before the catalogue is there: the page never waits with a spinner.
    auto* box = emptyHolder_->layout();
    // The holder's layout is emptied each time: old widgets are hidden and deleted later, and each
    // layout item is deleted at once.
    while (QLayoutItem* item = box->takeAt(0)) {
      if (item->widget()) {
        item->widget()->hide();
        item->widget()->deleteLater();
      }
      delete item;
    }
    emptyView_ = new EmptyView(t("no_watchlist"), KitIcon::bookmark, t("browse_live"), [router] {
      if (router) router->go(QStringLiteral("/live"));
    });
    box->addWidget(emptyView_);
    body_->setCurrentWidget(emptyHolder_);
    return;
  }
  emptyView_ = nullptr;
  // The titles are set again on every rebuild, so a language change reaches them.
  static_cast<KitLabel*>(liveTitle_)->setText(t("live"));
  static_cast<KitLabel*>(movieTitle_)->setText(t("movies"));
  static_cast<KitLabel*>(seriesTitle_)->setText(t("series"));
  static_cast<ChannelTileDelegate*>(liveList_->delegate())->setStatusText(t("live_on_air"));
  setChannelListItems(liveList_, items_.live, ChannelTileDelegate::minHeight(false));
  movieRail_->setItems(items_.movies);
  seriesRail_->setItems(items_.series);
  // An empty section hides both its title and its view; sectionTitles reads these flags.
  liveTitle_->setVisible(!items_.live.isEmpty());
  liveList_->setVisible(!items_.live.isEmpty());
  movieTitle_->setVisible(!items_.movies.isEmpty());
  movieRail_->setVisible(!items_.movies.isEmpty());
  seriesTitle_->setVisible(!items_.series.isEmpty());
  seriesRail_->setVisible(!items_.series.isEmpty());
  // Index 1 is the scroll area added in the constructor.
  body_->setCurrentIndex(1);
}

// The header lives across rebuilds, so a focus on its back button stays there; only another
// language makes it anew, and the focus then moves to the new one.
void WatchlistScreen::rebuildHeader() {
  // The translated title also marks the language: with the same title the existing header is kept.
  const QString title = t("watchlist");
  if (header_ && headerTitle_ == title) return;
  QWidget* focused = QApplication::focusWidget();
  const bool hadFocus = header_ && focused && header_->isAncestorOf(focused);
  if (header_) {
    // Removed from both slots because it may sit in either one.
    for (QVBoxLayout* slot : {headerSlot_, listHeaderSlot_}) slot->removeWidget(header_);
    header_->hide();
    header_->deleteLater();
  }
  QPointer<AppRouter> router(&in_.router);
  header_ = new CatalogPageHeader(
      title, std::nullopt,
      [router] {
        if (router) router->popOr(QStringLiteral("/home"));
      },
      {}, QMargins(24, 16, 24, 8));
  header_->setObjectName(QStringLiteral("watchlistHeader"));
  headerTitle_ = title;
  // Always added to the upper slot first; placeHeader, called right after by rebuildNow, moves it
  // when the sections are shown.
  headerSlot_->addWidget(header_);
  if (hadFocus)
    if (auto* back = header_->findChild<FocusableTile*>()) back->setFocus(Qt::OtherFocusReason);
}

// Over the empty view, or at the top of the sections; the keys stay on it as it moves.
void WatchlistScreen::placeHeader(QVBoxLayout* slot) {
  // Returns when the header is already in that slot, so staying put leaves the focus untouched.
  if (!header_ || slot->indexOf(header_) >= 0) return;
  QWidget* focused = QApplication::focusWidget();
  const bool hadFocus = focused && header_->isAncestorOf(focused);
  for (QVBoxLayout* from : {headerSlot_, listHeaderSlot_}) from->removeWidget(header_);
  slot->addWidget(header_);
  header_->show();
  // Moving between the slots gives the header another parent, which can drop the focus, so the
  // same widget gets it back.
  if (hadFocus) focused->setFocus(Qt::OtherFocusReason);
}

QStringList WatchlistScreen::sectionTitles() const {
  QStringList out;
  // While the empty view shows, no titles are listed, even though the title widgets still exist.
  if (emptyView_) return out;
  for (QWidget* title : {liveTitle_, movieTitle_, seriesTitle_})
    if (!title->isHidden()) out.append(static_cast<KitLabel*>(title)->text());
  return out;
}

QCoro::Task<void> WatchlistScreen::openItem(MediaItem item) {
  if (item.type == ContentType::live) {
    // items_.live is the list resolved at the last rebuild.
    co_await playCatalogItem(this, in_.gate, &in_.router, std::move(item), items_.live);
  } else {
    // Details ask for the PIN themselves; the unlock ends once they close.
    co_await openMediaDetails(this, in_.gate, &in_.router, std::move(item));
  }
}

void WatchlistScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Fills the whole screen with the theme background before any child paints.
  p.fillRect(rect(), QColor::fromRgba(kThemeBackground));
}

}  // namespace orvane
