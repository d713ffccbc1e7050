/*
 * Builds the favourites screen from a FavoritesPageState and the controllers in Inputs, and
 * rebuilds its sections whenever favourites, catalogue, language, compact setting, visibility or
 * theme change. These signals, and the user's kind, folder and edit choices, go through
 * scheduleRebuild, which folds them into one rebuildNow on the next event-loop turn. rebuildNow
 * derives page_, rebuilds the header, the footer and whichever body applies, then restores focus
 * by object name. Signals that only change how rows look call marksChanged on the three lists
 * instead. Taps open or unfavourite items through fire-and-forget coroutines, and an undo marks
 * the item in returning_ so the next rebuild selects it again.
 */
#include "features/favorites/favorites_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/utils/guarded_task.h"
#include "features/favorites/favorite_folder_dialog.h"
#include "features/favorites/live_row_gestures.h"
#include "features/favorites/saved_sections.h"
#include "features/navigation/catalog_nav.h"
#include "features/navigation/parental_gate.h"
#include "features/player/mini_player_room.h"
#include "player/playback_controller.h"
#include "models/media_matching.h"
#include "state/app_settings.h"
#include "state/catalog_controller.h"
#include "state/favorites_controller.h"
#include "state/flag_provider.h"
#include "state/history_controller.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "state/visible_catalog.h"
#include "ui/busy_spinner.h"
#include "ui/catalog_chrome.h"
#include "ui/catalog_pills.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/catalog_view/channel_row_delegate.h"
#include "ui/cover_image.h"
#include "ui/focus/focus_traversal_group.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/focusable_tile.h"
#include "ui/focus/remote_keys.h"
#include "ui/focus/shell_escaping_focus_policy.h"
#include "ui/hub_icon_button.h"
#include "ui/kit_parts.h"
#include "ui/routing/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_host.h"
#include "ui/transient_notice.h"

namespace orvane {

namespace {

// The side, in pixels, of each logo tile in the hero strip.
constexpr double kLogoSize = 56;
// The height of the movie and series poster rails, and the gap between their posters.
constexpr double kFavoritesRailHeight = 230;
constexpr double kFavoritesRailGap = 12;

QColor lightInk() { return QColor::fromRgba(kThemeTextLight); }
QColor mutedInk() { return QColor::fromRgba(kThemeTextMuted); }

// Empties a slot whose widgets may be running the callback that asked for this: they go on the
// next turn of the event loop, nameless so that the focus goes to their successors.
void clearSlot(QVBoxLayout* slot) {
  // takeAt(0) returns null once the layout is empty, which ends the loop.
  while (QLayoutItem* item = slot->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      for (QWidget* child : w->findChildren<QWidget*>()) child->setObjectName(QString());
      w->setObjectName(QString());
      // Hidden at once, so it stops taking space and input while it waits for deletion.
      w->hide();
      w->deleteLater();
    }
    // The layout item goes now; only its widget waits for deletion.
    delete item;
  }
}

// A row that scrolls sideways without a visible bar (a handful of pills or chips).
QScrollArea* sidewaysRow(QWidget* content) {
  auto* area = new QScrollArea();
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setWidgetResizable(true);
  area->setFocusPolicy(Qt::NoFocus);
  area->viewport()->setAutoFillBackground(false);
  area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  area->setWidget(content);
  // Over the hero card's gradient too: the area fills its widget's background otherwise.
  content->setAutoFillBackground(false);
  // Fixed to the content's height plus 4, so the area gets no vertical scroll range.
  area->setFixedHeight(content->sizeHint().height() + 4);
  return area;
}

FocusableTile* pillButton(const QString& name, const QString& label, std::optional<KitIcon> icon,
                          bool primary, std::function<void()> onTap, const QColor& accent) {
  PillLook look;
  // Primary pills are filled with the accent and have no border; the others sit on the surface
  // colour with an outline.
  look.fill = primary ? accent : QColor::fromRgba(kThemeSurface);
  look.border = primary ? QColor() : QColor::fromRgba(kThemeOutline);
  look.text = primary ? QColor::fromRgba(kThemeBackground) : lightInk();
  look.font = kitFont(type::labelBold);
  look.icon = icon;
  look.height = 40;
  look.paddingH = 18;
  look.radius = 20;
  FocusableTile::Options options;
  options.onTap = std::move(onTap);
  // The focus outline's radius is the pill's 20 plus the 2-pixel padding around it.
  options.borderRadius = CornerRadii::all(22);
  options.padding = QMargins(2, 2, 2, 2);
  auto* tile = new FocusableTile(new KitPill(label, look), std::move(options));
  tile->setObjectName(name);
  return tile;
}

// The rounded card behind the hero.
class HeroCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = paletteAccent(palette());
    // A half-pixel inset puts the 1-pixel border on whole pixels.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    // The gradient runs from the surface tinted 14% toward the accent at the top left to the plain
    // surface at the bottom right.
    fill.setColorAt(0, blendColor(QColor::fromRgba(kThemeSurface), accent, 0.14));
    fill.setColorAt(1, QColor::fromRgba(kThemeSurface));
    p.setBrush(fill);
    p.setPen(QPen(withOpacity(accent, 0.35), 1));
    p.drawRoundedRect(r, 20, 20);
  }
};

}  // namespace

FavoritesScreen::FavoritesScreen(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)) {
  setObjectName(QStringLiteral("FavoritesScreen"));
  // Points at in_'s own member, so it stays valid for the screen's whole life.
  visible_ = &in_.filters.visible;

  auto* page = new QWidget();
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QWidget(page);
  headerSlot_ = new QVBoxLayout(header);
  headerSlot_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(header);

  // The stack holds the three bodies (loading, empty, content), and rebuildNow picks one.
  body_ = new QStackedWidget(page);
  column->addWidget(body_, 1);
  // What the keys do, the folder dialog's key included: it has no button of its own.
  auto* footer = new QWidget(page);
  footerSlot_ = new QVBoxLayout(footer);
  footerSlot_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(footer);

  loading_ = new QWidget(body_);
  auto* loadingBox = new QVBoxLayout(loading_);
  loadingBox->addStretch(1);
  loadingBox->addWidget(new BusySpinner(36, paletteAccent(palette()), 3, loading_), 0,
                        Qt::AlignHCenter);
  loadingBox->addStretch(1);
  body_->addWidget(loading_);

  empty_ = new QWidget(body_);
  // This layout is emptied and refilled on every rebuild that shows the empty body.
  new QVBoxLayout(empty_);
  body_->addWidget(empty_);

  content_ = new QScrollArea(body_);
  content_->setObjectName(QStringLiteral("favoritesContent"));
  content_->setFrameShape(QFrame::NoFrame);
  content_->setWidgetResizable(true);
  content_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content_->setFocusPolicy(Qt::NoFocus);
  content_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  auto* inner = new QWidget();
  inner->setAutoFillBackground(false);
  auto* list = new QVBoxLayout(inner);
  list->setSpacing(10);
  // Each slot is a margin-less holder that the rebuilds clear and refill in place.
  const auto slot = [&] {
    auto* holder = new QWidget(inner);
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    list->addWidget(holder);
    return box;
  };
  // The header scrolls with the page, so a poster rail has the window's height to get clear of
  // the mini player's card.
  listHeaderSlot_ = slot();
  heroSlot_ = slot();
  pillsSlot_ = slot();
  chipsSlot_ = slot();
  liveTitle_ = makeSectionTitle(QString(), inner);
  list->addWidget(liveTitle_);
  // The channel list goes in here once the page knows whether its rows are compact.
  movieTitle_ = makeSectionTitle(QString(), inner);
  list->addWidget(movieTitle_);

  // Reads page_ and state_ at paint time, so the folder badge and the edit mode's remove mark
  // follow each rebuild or repaint without new lambdas.
  const auto posterMarks = [this](const MediaItem& item, int) {
    PosterMarks marks;
    marks.progress = posterProgressFor(in_.history.state(), item);
    if (const auto entry = page_.entries.constFind(item.id); entry != page_.entries.constEnd())
      marks.badge = entry->folder;
    marks.locked = isMediaLockedFromRef(in_.gate, item);
    marks.removable = state_.editing();
    return marks;
  };
  // Rail taps pass the shown channels as the live list, just as the channel list's taps do.
  const auto railActions = [this] {
    CatalogViewActions actions;
    actions.onTap = [this](const MediaItem& item, int) { tapItem(item, page_.shown.live); };
    actions.onLongPress = [this](const MediaItem& item, int) { longPress(item); };
    return actions;
  };
  movieRail_ = makePosterRail(posterMarks, kFavoritesRailHeight, kFavoritesRailGap, inner);
  movieRail_->setObjectName(QStringLiteral("favMovieRail"));
  movieRail_->setActions(railActions());
  list->addWidget(movieRail_);
  seriesTitle_ = makeSectionTitle(QString(), inner);
  list->addWidget(seriesTitle_);
  seriesRail_ = makePosterRail(posterMarks, kFavoritesRailHeight, kFavoritesRailGap, inner);
  seriesRail_->setObjectName(QStringLiteral("favSeriesRail"));
  seriesRail_->setActions(railActions());
  list->addWidget(seriesRail_);
  list->addStretch(1);
  content_->setWidget(inner);
  body_->addWidget(content_);
  // The bottom margin is 32 plus the room the mini player asks for, so the last row can scroll
  // clear of it.
  followMiniPlayerRoom(this, in_.playback, [list](int room) {
    list->setContentsMargins(24, 8, 24, 32 + room);
  });

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(new FocusTraversalGroup(std::make_unique<ShellEscapingFocusPolicy>(), page, this));

  // Each of these changes what is derived or built, so it goes through the coalescing rebuild.
  const auto rebuild = [this] { scheduleRebuild(); };
  connect(&in_.favorites, &FavoritesController::entriesChanged, this, rebuild);
  connect(&in_.catalog, &CatalogController::catalogChanged, this, rebuild);
  connect(&in_.l10n, &L10nProvider::l10nChanged, this, rebuild);
  connect(&in_.settings.flag(settings::compactChannels), &SettingNotifier::valueChanged, this,
          rebuild);
  connect(visible_, &VisibleCatalog::visibilityChanged, this, rebuild);
  // The pills and the hero are built in the accent.
  connect(AppThemeHost::instance(), &AppThemeHost::themeChanged, this, rebuild);
  // What only changes how rows look repaints them.
  const auto repaint = [this] {
    // liveList_ is null until the first content body is built.
    for (CatalogView* view : {liveList_, movieRail_, seriesRail_})
      if (view) view->marksChanged();
  };
  connect(&in_.history, &HistoryController::entriesChanged, this, repaint);
  connect(&in_.filters.lockedChannels, &SettingNotifier::valueChanged, this, repaint);
  connect(&in_.filters.lockedCategories, &SettingNotifier::valueChanged, this, repaint);
  connect(&in_.filters.lockAdult, &SettingNotifier::valueChanged, this, repaint);
  connect(&in_.filters.parentalUnlocked, &FlagProvider::flagChanged, this, repaint);
  // Playback is optional; without it, no row is ever marked as playing.
  if (in_.playback) connect(in_.playback, &PlaybackController::snapshotChanged, this, repaint);
  // The first build runs directly rather than being queued.
  rebuildNow();
}

FavoritesScreen::~FavoritesScreen() = default;

QString FavoritesScreen::t(const char* key) const { return in_.l10n.t(QLatin1String(key)); }

bool FavoritesScreen::isCompact() const {
  return in_.settings.flag(settings::compactChannels).state();
}

void FavoritesScreen::scheduleRebuild() {
  // Any number of requests in one turn give one rebuild. rebuildNow clears the flag, so a direct
  // call in between makes the queued call do nothing.
  if (rebuildQueued_) return;
  rebuildQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    if (rebuildQueued_) rebuildNow();
  });
}

void FavoritesScreen::selectKind(FavKind kind) {
  state_.setKind(kind);
  scheduleRebuild();
}

void FavoritesScreen::selectFolder(const QString& folder) {
  state_.toggleFolder(folder);
  scheduleRebuild();
}

void FavoritesScreen::toggleEditing() {
  state_.toggleEditing();
  scheduleRebuild();
}

// Escape and Back end the edit mode before they leave the page.
void FavoritesScreen::keyPressEvent(QKeyEvent* event) {
  // Outside edit mode, and for every key other than Back, the event goes on to QWidget and on out
  // of the page.
  if (!state_.editing() || !isBackKey(event->key())) return QWidget::keyPressEvent(event);
  event->accept();
  // The repeat is still accepted, so holding Back leaves edit mode once and does not go on to
  // leave the page.
  if (event->isAutoRepeat()) return;
  toggleEditing();
}

void FavoritesScreen::rebuildNow() {
  rebuildQueued_ = false;
  const CatalogSnapshot* catalog = in_.catalog.state().valueOrNull();
  // The visibility filter is wrapped as the dead-stream filter that resolving uses.
  const FavoritesInputs inputs{in_.favorites.state(), catalog,
                               [this](const QList<MediaItem>& items) {
                                 return visible_->filter(items);
                               }};
  // derive may drop the folder filter, so page_.folder can differ from what the user last chose.
  page_ = state_.derive(inputs);

  QWidget* focused = QApplication::focusWidget();
  // Only focus inside this screen is remembered, and by name, because the widgets holding it are
  // about to be replaced.
  const QString focusName =
      focused && isAncestorOf(focused) ? focused->objectName() : QString();

  rebuildHeader();
  clearSlot(footerSlot_);
  // The key hint shows only over content, since the other bodies have no rows to act on.
  if (page_.body == FavoritesPage::Body::content)
    footerSlot_->addWidget(new CatalogHintFooter(t("fav_keys_hint"), QString()));
  switch (page_.body) {
    case FavoritesPage::Body::loading:
      body_->setCurrentWidget(loading_);
      break;
    case FavoritesPage::Body::empty: {
      // The empty body's layout is the one made in the constructor.
      auto* box = static_cast<QVBoxLayout*>(empty_->layout());
      clearSlot(box);
      auto* column = new QWidget(empty_);
      auto* v = new QVBoxLayout(column);
      v->setSpacing(12);
      v->addStretch(1);
      auto* icon = new KitIconDisc(KitIcon::heart, 72, 36, 32, column);
      icon->setColors(withOpacity(paletteAccent(palette()), 0.12),
                      withOpacity(paletteAccent(palette()), 0.4), paletteAccent(palette()));
      v->addWidget(icon, 0, Qt::AlignHCenter);
      auto* title = new QLabel(t("no_favorites"), column);
      title->setFont(kitFont(type::headlineSmallHeavyHeading, -0.4));
      title->setAlignment(Qt::AlignCenter);
      title->setWordWrap(true);
      QPalette pal = title->palette();
      pal.setColor(QPalette::WindowText, lightInk());
      title->setPalette(pal);
      v->addWidget(title);
      auto* hint = new QLabel(t("no_favorites_hint"), column);
      hint->setFont(kitFont(type::bodyMedium));
      hint->setAlignment(Qt::AlignCenter);
      hint->setWordWrap(true);
      hint->setMaximumWidth(460);
      pal.setColor(QPalette::WindowText, mutedInk());
      hint->setPalette(pal);
      // Centred through stretches, not an alignment: an aligned label gets its one-line height
      // at a guessed width and cuts the wrapped lines.
      auto* hintRow = new QHBoxLayout();
      hintRow->addStretch(1);
      hintRow->addWidget(hint, 100);
      hintRow->addStretch(1);
      v->addLayout(hintRow);
      v->addSpacing(8);
      // A QPointer, so a tap after the router is gone does nothing.
      QPointer<AppRouter> router(&in_.router);
      browseLive_ = pillButton(QStringLiteral("favBrowseLive"), t("browse_live"), KitIcon::tv, true,
                               [router] {
                                 if (router) router->go(QStringLiteral("/live"));
                               },
                               paletteAccent(palette()));
      v->addWidget(browseLive_, 0, Qt::AlignHCenter);
      v->addStretch(1);
      box->addWidget(column);
      body_->setCurrentWidget(empty_);
      break;
    }
    case FavoritesPage::Body::content:
      rebuildHero();
      rebuildPills();
      rebuildChips();
      refreshSections();
      body_->setCurrentWidget(content_);
      break;
  }
  // browseLive_ points at a button only while the empty body shows it.
  if (page_.body != FavoritesPage::Body::empty) browseLive_ = nullptr;

  if (!focusName.isEmpty()) {
    // clearSlot has cleared the names of the outgoing widgets, so a match can only be a new
    // widget. With no match, the focus stays where it is.
    QWidget* next = findChild<QWidget*>(focusName);
    if (next && next != QApplication::focusWidget()) next->setFocus(Qt::OtherFocusReason);
  }
  if (returning_.awaited().isEmpty()) return;
  for (CatalogView* view : {liveList_, movieRail_, seriesRail_}) {
    // The live list is searched first, then the movie and series rails. The first view whose model
    // holds the awaited id gets that row and is handed to returning_.
    const int row = view ? view->catalogModel()->rowOf(returning_.awaited()) : -1;
    if (row < 0) continue;
    view->setCurrentRow(row);
    returning_.arrive(this, view);
    return;
  }
}

void FavoritesScreen::rebuildHeader() {
  clearSlot(headerSlot_);
  clearSlot(listHeaderSlot_);
  // Reset before the slots refill; the toggle is made again below only when favourites exist.
  editToggle_ = nullptr;
  const QList<FavoriteEntry>& favorites = in_.favorites.state();
  QList<QWidget*> actions;
  const QColor accent = paletteAccent(palette());
  // Without favourites there is nothing to edit, so there is no toggle.
  if (!favorites.isEmpty()) {
    editToggle_ = pillButton(QStringLiteral("favEditToggle"),
                             state_.editing() ? t("done") : t("edit"), std::nullopt,
                             state_.editing(), [this] { toggleEditing(); }, accent);
    actions.append(editToggle_);
  }
  QPointer<AppRouter> router(&in_.router);
  auto* search = new HubIconButton(
      KitIcon::search,
      [router] {
        if (router) router->push(QStringLiteral("/search"));
      },
      t("search"), 0, 40);
  search->tile()->setObjectName(QStringLiteral("favSearch"));
  actions.append(search);
  const QString subtitle =
      favorites.isEmpty() ? t("fav_hint") : in_.l10n.state().upper(page_.mixLine(in_.l10n.state()));
  // Over the list, the list's margins make up the header's own.
  const bool inList = page_.body == FavoritesPage::Body::content;
  auto* header = new CatalogPageHeader(
      t("favorites"), subtitle,
      [router] {
        if (router) router->go(QStringLiteral("/home"));
      },
      actions, inList ? QMargins(0, 8, 0, 6) : QMargins(24, 16, 24, 8));
  (inList ? listHeaderSlot_ : headerSlot_)->addWidget(header);
  // The page opens at its top, whatever section was made first.
  if (auto* back = header->findChild<HubIconButton*>(QString(), Qt::FindDirectChildrenOnly))
    focus::setEntryFocus(back->tile());
}

FocusableTile* FavoritesScreen::makeLogoTile(const MediaItem& item, int index) {
  const bool live = item.type == ContentType::live;
  QString url = item.cover.value_or(QString());
  // A cover that is missing or only whitespace falls back to the logo.
  if (url.trimmed().isEmpty()) url = item.logo.value_or(QString());
  // Channel logos are fitted whole; other covers are cropped to fill the square.
  auto* image = new CoverImage(url, live ? ImageFit::contain : ImageFit::cover);
  image->setRadius(12);
  image->setFixedSize(int(kLogoSize), int(kLogoSize));
  // Drawn while no image shows: a rounded square with a TV icon for channels and a movie icon for
  // the rest.
  image->setPlaceholder([live](QPainter& painter, const QRectF& rect) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kThemeSurfaceHighest));
    painter.drawRoundedRect(rect, 12, 12);
    paintKitIcon(painter, live ? KitIcon::tv : KitIcon::movie, rect, 24, mutedInk());
  });
  FocusableTile::Options options;
  // The item is captured by copy. The live list is read from page_ at tap time, so it is the
  // current one.
  options.onTap = [this, item] { fireAndForget(openItem(item, page_.shown.live), "open favourite"); };
  options.borderRadius = CornerRadii::all(14);
  auto* tile = new FocusableTile(image, std::move(options));
  tile->setObjectName(QStringLiteral("favLogo_%1").arg(index));
  tile->setToolTip(item.name);
  return tile;
}

void FavoritesScreen::rebuildHero() {
  clearSlot(heroSlot_);
  // The hero's tiles go with the slot, so the list of them is cleared too.
  heroTiles_.clear();
  watchNow_ = nullptr;
  auto* card = new HeroCard();
  card->setObjectName(QStringLiteral("favoritesHero"));
  auto* v = new QVBoxLayout(card);
  v->setContentsMargins(20, 18, 20, 18);
  v->setSpacing(12);
  auto* top = new QHBoxLayout();
  top->setSpacing(14);
  const QColor accent = paletteAccent(palette());
  auto* badge = new KitIconDisc(KitIcon::heartFilled, 44, 22, 22, card);
  badge->setColors(withOpacity(accent, 0.16), withOpacity(accent, 0.45), accent);
  top->addWidget(badge, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  texts->addWidget(new KitLabel(t("fav_hint"), kitFont(type::titleHeavyHeading, -0.3), lightInk()));
  texts->addWidget(
      new KitLabel(page_.mixLine(in_.l10n.state()), kitFont(type::labelSemibold), mutedInk()));
  top->addLayout(texts, 1);
  v->addLayout(top);
  // The strip row is added only when there is at least one item.
  if (!page_.heroStrip.isEmpty()) {
    // Sideways within the card: a narrow window's page is no wider than its window.
    auto* row = new QWidget();
    auto* strip = new QHBoxLayout(row);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(8);
    for (qsizetype i = 0; i < page_.heroStrip.size(); ++i) {
      FocusableTile* tile = makeLogoTile(page_.heroStrip[i], int(i));
      heroTiles_.append(tile);
      strip->addWidget(tile);
    }
    strip->addStretch(1);
    v->addWidget(sidewaysRow(row));
  }
  // "Watch now" exists only when something is shown. It opens the hero item the same way a tap
  // does.
  if (page_.heroItem) {
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    row->addWidget(new KitLabel(page_.heroItem->name, kitFont(type::bodyLargeBold), lightInk()), 1);
    const MediaItem hero = *page_.heroItem;
    watchNow_ = pillButton(QStringLiteral("favWatchNow"), t("watch_now"), KitIcon::play, true,
                           [this, hero] {
                             fireAndForget(openItem(hero, page_.shown.live), "open favourite");
                           },
                           accent);
    row->addWidget(watchNow_);
    v->addLayout(row);
  }
  heroSlot_->addWidget(card);
}

void FavoritesScreen::rebuildPills() {
  clearSlot(pillsSlot_);
  kindPills_.clear();
  auto* row = new QWidget();
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 2, 0, 2);
  h->setSpacing(8);
  for (const FavoritesPage::Pill& pill : page_.pills()) {
    const FavKind kind = pill.kind;
    // The label key's text, two spaces, then the count written for the app's language.
    auto* chip = new CategoryChip(in_.l10n.t(pill.labelKey) + QStringLiteral("  ") +
                                      in_.l10n.state().number(pill.count),
                                  state_.kind() == kind, [this, kind] { selectKind(kind); }, row);
    // Named by label key, so a focused pill is found again after the rebuild replaces it.
    chip->tile()->setObjectName(QStringLiteral("favKind_") + pill.labelKey);
    kindPills_.append(chip->tile());
    h->addWidget(chip);
  }
  h->addStretch(1);
  pillsSlot_->addWidget(sidewaysRow(row));
}

void FavoritesScreen::rebuildChips() {
  clearSlot(chipsSlot_);
  folderChips_.clear();
  // No folders means no chip row at all.
  if (page_.folders.isEmpty()) return;
  auto* row = new QWidget();
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 2, 0, 2);
  h->setSpacing(8);
  for (const QString& folder : page_.folders) {
    auto* chip = new CategoryChip(folder, state_.folder() == folder,
                                  [this, folder] { selectFolder(folder); }, row);
    // Named by folder, so focus on a chip survives a rebuild.
    chip->tile()->setObjectName(QStringLiteral("favFolder_") + folder);
    folderChips_.append(chip);
    h->addWidget(chip);
  }
  h->addStretch(1);
  chipsSlot_->addWidget(sidewaysRow(row));
}

void FavoritesScreen::refreshSections() {
  const bool compact = isCompact();
  const double rowHeight = ChannelTileDelegate::minHeight(compact);
  // The delegate and the row height are fixed when the list is made, so the list is made again
  // only the first time and whenever the compact setting changes.
  if (!liveList_ || liveCompact_ != compact) {
    QWidget* inner = content_->widget();
    auto* list = static_cast<QVBoxLayout*>(inner->layout());
    // Inserted just before the movie title, where the constructor left its place.
    const int at = list->indexOf(movieTitle_);
    if (liveList_) {
      liveList_->hide();
      // Deleted later, since one of its own callbacks may be running.
      liveList_->deleteLater();
    }
    auto marks = [this](const MediaItem& item, int) {
      ChannelMarks m;
      const PlaybackSnapshot* now = in_.playback ? &in_.playback->state() : nullptr;
      // A row is current when the player's arguments carry an item with the same id.
      m.isCurrent = now && now->args && now->args->item.id == item.id;
      // Every row on this page is a favourite, so its heart is always filled.
      m.isFavorite = true;
      m.locked = isMediaLockedFromRef(in_.gate, item);
      return m;
    };
    auto tiles = std::make_unique<ChannelTileDelegate>(t("live_on_air"), compact, marks);
    liveTiles_ = tiles.get();
    // The tile delegate is wrapped for swipes, and the raw pointer to the wrapper goes to the
    // gestures below.
    auto delegate = std::make_unique<SwipeDismissDelegate>(std::move(tiles));
    SwipeDismissDelegate* swipe = delegate.get();
    liveList_ = makeChannelList(std::move(delegate), rowHeight, inner);
    liveList_->setObjectName(QStringLiteral("favLiveList"));
    CatalogViewActions actions;
    actions.onTap = [this](const MediaItem& item, int) { tapItem(item, page_.shown.live); };
    actions.onLongPress = [this](const MediaItem& item, int) { longPress(item); };
    liveList_->setActions(std::move(actions));
    // Gestures on a row's heart, found with the same compact setting as its tiles, unfavourite
    // that item.
    liveGestures_ = new LiveRowGestures(
        liveList_, swipe,
        [compact](const QRectF& card) { return ChannelTileDelegate::heartRect(card, compact); },
        [this](const MediaItem& item, int) { fireAndForget(unfavorite(item), "unfavourite"); });
    list->insertWidget(at, liveList_);
    liveCompact_ = compact;
  }
  // Gesture state is reset on every rebuild, since the rows may have changed under it.
  liveGestures_->reset();
  liveTiles_->setStatusText(t("live_on_air"));
  liveTitle_->setVisible(!page_.shown.live.isEmpty());
  static_cast<KitLabel*>(liveTitle_)->setText(t("live"));
  // Items are set even when there are none, so no stale rows linger in the hidden list.
  setChannelListItems(liveList_, page_.shown.live, rowHeight);
  liveList_->setVisible(!page_.shown.live.isEmpty());

  movieTitle_->setVisible(!page_.shown.movies.isEmpty());
  static_cast<KitLabel*>(movieTitle_)->setText(t("movies"));
  movieRail_->setItems(page_.shown.movies);
  movieRail_->setVisible(!page_.shown.movies.isEmpty());
  seriesTitle_->setVisible(!page_.shown.series.isEmpty());
  static_cast<KitLabel*>(seriesTitle_)->setText(t("series"));
  seriesRail_->setItems(page_.shown.series);
  seriesRail_->setVisible(!page_.shown.series.isEmpty());
}

void FavoritesScreen::tapItem(const MediaItem& item, const QList<MediaItem>& liveList) {
  // In edit mode, a tap removes the item instead of opening it.
  if (state_.editing()) {
    fireAndForget(unfavorite(item), "unfavourite");
  } else {
    fireAndForget(openItem(item, liveList), "open favourite");
  }
}

void FavoritesScreen::longPress(const MediaItem& item) {
  const auto entry = page_.entries.constFind(item.id);
  // Only items with a saved entry get the folder dialog; the current folder comes from that entry.
  if (entry == page_.entries.constEnd()) return;
  fireAndForget(assignFolder(*entry), "favourite folder");
}

QCoro::Task<void> FavoritesScreen::openItem(MediaItem item, QList<MediaItem> liveList) {
  // Channels play with the shown live list as their context; other kinds open their details page.
  if (item.type == ContentType::live) {
    co_await playCatalogItem(this, in_.gate, &in_.router, std::move(item), std::move(liveList));
  } else {
    // Behind the gate; the session unlock ends once the details page closes.
    co_await openMediaDetails(this, in_.gate, &in_.router, std::move(item));
  }
}

QCoro::Task<void> FavoritesScreen::unfavorite(MediaItem item) {
  std::optional<FavoriteEntry> remembered;
  // Looks the entry up before toggling, so undo has its folder to restore.
  for (const FavoriteEntry& entry : in_.favorites.state())
    if (entry.id == item.id) remembered = entry;
  // Toggling an item that is no favourite would add it: there is nothing to remove then.
  if (remembered) co_await guarded(this, in_.favorites.toggle(item));
  const QString text = t("removed_from_favorites");
  // With no entry, the notice still shows, but without an undo.
  if (!remembered) {
    TransientNotice::showIn(this, text);
    co_return;
  }
  FavoritesController* favorites = &in_.favorites;
  // The folder is kept so that undo saves the item back into it.
  const std::optional<QString> folder = remembered->folder;
  QPointer<FavoritesScreen> self(this);
  TransientNotice::offerUndo(
      this, text, NoticeAction{t("undo"), [favorites, self, item, folder] {
                                 // The screen waits for the item's id, so the rebuild that follows
                                 // the re-save selects its row.
                                 if (self) self->returning_.await(item.id);
                                 // Saved again now, so it returns at the top.
                                 fireAndForget(favorites->toggle(item, folder), "undo unfavourite");
                               }});
}

QCoro::Task<void> FavoritesScreen::assignFolder(FavoriteEntry entry) {
  const std::optional<QString> answer = co_await guarded(
      this, askFavoriteFolder(this, in_.l10n.state(), entry.folder.value_or(QString())));
  const std::optional<FolderChange> change = folderChangeFor(answer);
  // Cancel changes nothing. A blank answer removes the folder, and any other answer sets it.
  if (!change) co_return;
  co_await in_.favorites.setFolder(entry.id, change->folder);
}

void FavoritesScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Fills the whole screen with the theme background behind the transparent scroll areas.
  p.fillRect(rect(), QColor::fromRgba(kThemeBackground));
}

}  // namespace orvane
