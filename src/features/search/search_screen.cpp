/*
 * Builds the search page: a header, a text field whose edits feed a SearchQuery, and a stacked
 * body that shows one of four panes: blank, no results, preparing, or a scrolling list of live
 * channels above a movie rail and a series rail. Each change of query, catalogue or visibility
 * runs rebuild, which asks searchCatalog for results through the screen's own index cache and then
 * picks the pane. Settings that only change row marks, such as locks, parental unlock or the
 * playing item, call repaintRows instead of searching again. A language change builds the header
 * and the no-results view anew and resets the other texts in place.
 */
#include "features/search/search_screen.h"

#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "catalog/catalog_label_text.h"
#include "catalog/live_channel_facets.h"
#include "catalog/live_pack_selection.h"
#include "core/utils/guarded_task.h"
#include "features/favorites/saved_sections.h"
#include "features/navigation/catalog_nav.h"
#include "features/navigation/parental_gate.h"
#include "player/playback_controller.h"
#include "state/catalog_controller.h"
#include "state/flag_provider.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "state/visible_catalog.h"
#include "ui/adaptive_text_field.h"
#include "ui/catalog_chrome.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/catalog_view/channel_row_delegate.h"
#include "ui/focus/focus_traversal_group.h"
#include "ui/focus/shell_escaping_focus_policy.h"
#include "ui/kit_icons.h"
#include "ui/kit_parts.h"
#include "ui/routing/app_router.h"
#include "ui/state_views.h"
#include "ui/text_controller.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// Height of each poster rail, passed to makePosterRail together with the gap below.
constexpr double kSearchRailHeight = 220;
constexpr double kSearchRailGap = 10;
// Scans the live categories for the item's category id, and the first match wins. It gives nullopt
// when there is no loaded catalogue, the item has no category id, or no category matches.
std::optional<Category> liveCategoryOf(const CatalogSnapshot* catalog, const MediaItem& item) {
  if (!catalog || !item.categoryId) return std::nullopt;
  for (const Category& category : catalog->liveCategories)
    if (category.id == *item.categoryId) return category;
  return std::nullopt;
}

}  // namespace

SearchScreen::SearchScreen(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)) {
  setObjectName(QStringLiteral("SearchScreen"));
  // Parented to the screen, so Qt deletes it with the screen.
  query_ = new SearchQuery(in_.clock, this);
  // Points into in_, a member, so it stays valid for as long as the screen lives.
  visible_ = &in_.filters.visible;
  text_ = new TextController(QString(), this);

  auto* page = new QWidget();
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = makeHeader();
  column->addWidget(header_);

  AdaptiveTextField::Options options;
  options.decoration.hintText = t("search_hint");
  options.decoration.prefixIcon = kitFieldIcon(KitIcon::search, QColor::fromRgba(kThemeTextMuted));
  options.textInputAction = TextInputAction::Search;
  options.autofocus = true;
  // The field's callback holds a guarded pointer, so a change that arrives after the query is gone
  // is dropped instead of touching freed memory.
  QPointer<SearchQuery> query(query_);
  options.onChanged = [query](const QString& text) {
    if (query) query->textChanged(text);
  };
  auto* fieldBox = new QWidget(page);
  auto* fieldLayout = new QVBoxLayout(fieldBox);
  fieldLayout->setContentsMargins(24, 4, 24, 8);
  field_ = new AdaptiveTextField(text_, options, fieldBox);
  field_->setObjectName(QStringLiteral("searchField"));
  fieldLayout->addWidget(field_);
  column->addWidget(fieldBox);

  body_ = new QStackedWidget(page);
  // Stretch 1 gives the stacked body all the height the header and field leave over.
  column->addWidget(body_, 1);
  // Added first, so it is the pane the stack shows until the first rebuild picks one.
  blank_ = new QWidget(body_);
  body_->addWidget(blank_);
  noResults_ = makeNoResults();
  body_->addWidget(noResults_);
  // A large catalogue's index is built on a worker: the first search shows this meanwhile.
  preparing_ = new LoadingView(t("loading"), std::nullopt, LoadingVariant::simple, body_);
  preparing_->setObjectName(QStringLiteral("searchPreparing"));
  body_->addWidget(preparing_);

  auto* scroll = new QScrollArea(body_);
  scroll->setObjectName(QStringLiteral("searchContent"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  auto* inner = new QWidget();
  inner->setAutoFillBackground(false);
  auto* list = new QVBoxLayout(inner);
  list->setContentsMargins(24, 8, 24, 32);
  list->setSpacing(10);

  liveTitle_ = makeSectionTitle(t("live"), inner);
  list->addWidget(liveTitle_);
  // Marks are worked out from live state for each row, which lets repaintRows refresh them without
  // a new search. A row counts as current only when the player's args hold an item with the same
  // id.
  auto marks = [this](const MediaItem& item, int) {
    ChannelMarks m;
    const PlaybackSnapshot* now = in_.playback ? &in_.playback->state() : nullptr;
    m.isCurrent = now && now->args && now->args->item.id == item.id;
    m.locked = isMediaLockedFromRef(in_.gate, item);
    const LiveChannelFacets facets =
        facetsForLive(item, liveCategoryOf(in_.catalog.state().valueOrNull(), item));
    const L10n& l10n = in_.l10n.state();
    m.overline = formatLiveInPack(catalogLabelText(facets.country, l10n),
                                  catalogLabelText(facets.content, l10n), t("live_in_pack"));
    return m;
  };
  liveList_ = makeChannelList(std::make_unique<ChannelTileDelegate>(t("live_on_air"), false, marks),
                              ChannelTileDelegate::minHeight(false), inner);
  liveList_->setObjectName(QStringLiteral("searchLiveList"));
  CatalogViewActions liveActions;
  // The tap starts the open as a detached coroutine, so the view's callback returns at once.
  liveActions.onTap = [this](const MediaItem& item, int) {
    fireAndForget(openItem(item), "open search result");
  };
  liveList_->setActions(liveActions);
  list->addWidget(liveList_);

  const auto posterMarks = [this](const MediaItem& item, int) {
    PosterMarks m;
    m.locked = isMediaLockedFromRef(in_.gate, item);
    return m;
  };
  // Captures the constructor's locals by reference, which holds only because it is called just
  // below, while the constructor still runs.
  const auto rail = [&](const QString& title, const char* name, QWidget*& titleOut) {
    titleOut = makeSectionTitle(title, inner);
    list->addWidget(titleOut);
    CatalogView* view = makePosterRail(posterMarks, kSearchRailHeight, kSearchRailGap, inner);
    view->setObjectName(QLatin1String(name));
    // The rails reuse the live actions, so movie and series taps also go through openItem, which
    // branches on the item's type.
    view->setActions(liveActions);
    list->addWidget(view);
    return view;
  };
  movieRail_ = rail(t("movies"), "searchMovieRail", movieTitle_);
  seriesRail_ = rail(t("series"), "searchSeriesRail", seriesTitle_);
  list->addStretch(1);
  scroll->setWidget(inner);
  content_ = scroll;
  body_->addWidget(content_);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  // The whole page sits inside a focus group whose policy decides how focus leaves it for the
  // surrounding shell.
  root->addWidget(new FocusTraversalGroup(std::make_unique<ShellEscapingFocusPolicy>(), page, this));

  connect(query_, &SearchQuery::queryChanged, this, &SearchScreen::rebuild);
  // The index is prepared before rebuilding so the search runs against the new catalogue rather
  // than a cache of the old one.
  connect(&in_.catalog, &CatalogController::catalogChanged, this, [this] {
    prepareIndex();
    rebuild();
  });
  connect(visible_, &VisibleCatalog::visibilityChanged, this, &SearchScreen::rebuild);
  // When the trimmed query is blank, this skips the new search.
  connect(&in_.filters.hideAdult, &SettingNotifier::valueChanged, this, [this] {
    if (!query_->query().trimmed().isEmpty()) rebuild();
  });
  connect(&in_.l10n, &L10nProvider::l10nChanged, this, &SearchScreen::retranslate);
  // Lock and parental settings only change row marks, so these handlers repaint and do not search
  // again.
  connect(&in_.filters.lockedChannels, &SettingNotifier::valueChanged, this,
          &SearchScreen::repaintRows);
  connect(&in_.filters.lockedCategories, &SettingNotifier::valueChanged, this,
          &SearchScreen::repaintRows);
  connect(&in_.filters.lockAdult, &SettingNotifier::valueChanged, this, &SearchScreen::repaintRows);
  connect(&in_.filters.parentalUnlocked, &FlagProvider::flagChanged, this,
          &SearchScreen::repaintRows);
  if (in_.playback)
    connect(in_.playback, &PlaybackController::snapshotChanged, this, &SearchScreen::repaintRows);
  // The index of a large catalogue is built while the user types; the results follow once it is
  // there. The cache is the screen's own, so the call never outlives it.
  cache_.setOnReady([this] { rebuild(); });
  // The initial build follows the same order as a catalogue change: prepare the index, then
  // search.
  prepareIndex();
  rebuild();
}

SearchScreen::~SearchScreen() = default;

QWidget* SearchScreen::makeHeader() {
  QPointer<AppRouter> router(&in_.router);
  return new CatalogPageHeader(
      t("search"), std::nullopt,
      [router] {
        if (router) router->popOr(QStringLiteral("/home"));
      },
      {}, QMargins(24, 16, 24, 8));
}

EmptyView* SearchScreen::makeNoResults() {
  auto* view =
      new EmptyView(t("no_results"), KitIcon::search, t("clear_search"), [this] { clearSearch(); });
  view->setObjectName(QStringLiteral("searchNoResults"));
  return view;
}

void SearchScreen::retranslate() {
  QWidget* header = makeHeader();
  // replaceWidget hands back the layout item that held the old header, and that item is deleted
  // here. The old header widget itself goes through deleteLater.
  delete header_->parentWidget()->layout()->replaceWidget(header_, header);
  header_->deleteLater();
  header_ = header;
  field_->lineEdit()->setPlaceholderText(t("search_hint"));
  // The new no-results view takes the old one's index in the stack. It is made current before the
  // old one is removed, so the stack never falls back to another pane while it is showing.
  const bool shown = body_->currentWidget() == noResults_;
  const int at = body_->indexOf(noResults_);
  EmptyView* old = noResults_;
  noResults_ = makeNoResults();
  body_->insertWidget(at, noResults_);
  if (shown) body_->setCurrentWidget(noResults_);
  body_->removeWidget(old);
  old->deleteLater();
  preparing_->setTexts(t("loading"), std::nullopt);
  static_cast<KitLabel*>(liveTitle_)->setText(t("live"));
  static_cast<KitLabel*>(movieTitle_)->setText(t("movies"));
  static_cast<KitLabel*>(seriesTitle_)->setText(t("series"));
  static_cast<ChannelTileDelegate*>(liveList_->delegate())->setStatusText(t("live_on_air"));
  // Row overlines are built from translated texts in the marks callback, so a repaint shows them
  // in the new language.
  repaintRows();
}

void SearchScreen::prepareIndex() {
  // When the catalogue has no value yet, no index is prepared.
  if (const CatalogSnapshot* catalog = in_.catalog.state().valueOrNull()) cache_.prepare(*catalog);
}

QString SearchScreen::t(const char* key) const { return in_.l10n.t(QLatin1String(key)); }

bool SearchScreen::showsNoResults() const { return body_->currentWidget() == noResults_; }

bool SearchScreen::showsPreparing() const { return body_->currentWidget() == preparing_; }

void SearchScreen::rebuild() {
  // Built anew on each rebuild, so the search sees the current catalogue, which may be null, the
  // current adult settings and the current visibility filter.
  const SearchInputs inputs{in_.catalog.state().valueOrNull(), in_.filters.hideAdult.state(),
                            in_.filters.lockAdult.state(), [this](const QList<MediaItem>& items) {
                              return visible_->filter(items);
                            }};
  results_ = searchCatalog(query_->query(), inputs, cache_);

  // Each section's title and view are hidden together when that section has no hits, so empty
  // sections take no space.
  liveTitle_->setVisible(!results_.live.isEmpty());
  setChannelListItems(liveList_, results_.live, ChannelTileDelegate::minHeight(false));
  liveList_->setVisible(!results_.live.isEmpty());
  movieTitle_->setVisible(!results_.movies.isEmpty());
  movieRail_->setItems(results_.movies);
  movieRail_->setVisible(!results_.movies.isEmpty());
  seriesTitle_->setVisible(!results_.series.isEmpty());
  seriesRail_->setItems(results_.series);
  seriesRail_->setVisible(!results_.series.isEmpty());

  // Preparing wins over no-results, and no-results wins over blank. While the index builds, the
  // loading pane shows even if some lists already hold items.
  if (results_.preparing) {
    body_->setCurrentWidget(preparing_);
  } else if (results_.noResults) {
    body_->setCurrentWidget(noResults_);
  } else if (results_.isEmpty()) {
    body_->setCurrentWidget(blank_);
  } else {
    body_->setCurrentWidget(content_);
  }
}

void SearchScreen::repaintRows() {
  // Asks all three views to redraw their marks.
  for (CatalogView* view : {liveList_, movieRail_, seriesRail_}) view->marksChanged();
}

// Clears both the field's text and the query, then gives the field focus again so typing can
// resume.
void SearchScreen::clearSearch() {
  text_->clear();
  query_->clear();
  field_->setFocus(Qt::OtherFocusReason);
}

// The item is taken by value, so it lives in the coroutine frame across the suspension.
QCoro::Task<void> SearchScreen::openItem(MediaItem item) {
  if (item.type == ContentType::live) {
    // No playlist: the player zaps through its own list of channels, not through the hits.
    co_await playCatalogItem(this, in_.gate, &in_.router, std::move(item));
  } else {
    // Behind the gate; the session unlock ends once the details page closes.
    co_await openMediaDetails(this, in_.gate, &in_.router, std::move(item));
  }
}

// Fills the whole widget with the theme background on every paint.
void SearchScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor::fromRgba(kThemeBackground));
}

}  // namespace orvane
