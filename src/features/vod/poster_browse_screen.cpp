/*
 * Builds the movies or series browse page: a widget that listens to the catalogue, the filters,
 * the history and playback, feeds a PosterBrowseModel, and shows the loading, error, empty or data
 * state of the catalogue. Most change signals are merged into one queued refresh that sends the
 * complete inputs to the model. History and playing-title changes only update the model's watching
 * state. The model answers through viewChanged, which calls render. In the data state, a
 * PosterTvBrowse rail is built around a long-lived grid host (a CatalogView and a no-results view
 * in a stacked layout). The rail is rebuilt only when its key text changes, and the grid host is
 * moved out of each old rail before that rail is deleted.
 */
#include "features/vod/poster_browse_screen.h"

#include <QApplication>
#include <QLocale>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "catalog/catalog_label_text.h"
#include "catalog/catalog_meta.h"
#include "core/utils/guarded_task.h"
#include "core/utils/text_rules.h"
#include "features/navigation/catalog_nav.h"
#include "models/media_matching.h"
#include "player/playback_controller.h"
#include "state/app_settings.h"
#include "state/catalog_controller.h"
#include "state/content_filters.h"
#include "state/dead_streams_controller.h"
#include "state/flag_provider.h"
#include "state/history_controller.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "state/visible_catalog.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/catalog_view/poster_card_delegate.h"
#include "ui/routing/app_router.h"
#include "ui/state_views.h"
#include "ui/tv_country_rail.h"

namespace orvane {

namespace {

constexpr double kColumnGap = 20;
// scrollToRow also uses this to turn an item index into a grid line, so it must match the layout's
// column count.
constexpr int kColumns = 4;

}  // namespace

// Series get 260-high unframed posters with a 32 row gap; every other kind gets 200-high framed
// posters, a 28 gap and the movie icon. With Look::tileHeight, that gives 314 for series and 200 +
// 12 + 54 = 266 for movies.
PosterBrowseScreen::Look PosterBrowseScreen::Look::of(ContentType kind) {
  if (kind == ContentType::series) {
    return {260,           false,           32,
            "series",      "count_series",  "series_picks",
            "remote_navigate_hint", "series_archive", "rail_updating_series",
            "loading_series", "no_series",  false};
  }
  return {200,           true,           28,
          "movies",      "count_movies", "tonight_picks",
          "ok_for_details", "movie_archive", "rail_updating_movies",
          "loading_movies", "no_movies", true};
}

PosterBrowseScreen::PosterBrowseScreen(PosterPageKind page, VodScreenDeps deps, QWidget* parent)
    : QWidget(parent), page_(page), look_(Look::of(page.kind)), d_(std::move(deps)) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  // The model is created before the grid because the marks lambda below reads it.
  model_ = new PosterBrowseModel(page_, d_.storage, this);

  // The grid outlives rebuilds of the rail around it: its model, scroll and current poster stay.
  gridHost_ = new QWidget(this);
  gridStack_ = new QStackedLayout(gridHost_);
  CatalogLayout layout;
  layout.columns = kColumns;
  layout.cellHeight = look_.tileHeight();
  layout.spacing = kColumnGap;
  layout.lineSpacing = look_.rowGap;
  layout.padding = QMarginsF(0, 0, 0, 24);
  PosterBrowseModel* model = model_;
  HistoryController* history = d_.history;
  L10nProvider* l10n = d_.l10n;
  // Runs per card when it is painted and reads the model's current view, so the focus ring, the
  // playing badge and the lock follow the model without resetting the grid items; marksChanged
  // triggers the repaint.
  auto marks = [model, history, l10n](const MediaItem& item, int) {
    PosterMarks m;
    m.subtitle = catalogMetaLine(item, l10n->t(QStringLiteral("hours_short")),
                                 l10n->t(QStringLiteral("min_short")));
    // Year, running time or rating, in the language's digits.
    if (m.subtitle) m.subtitle = l10n->state().digits(*m.subtitle);
    m.progress = posterProgressFor(history->state(), item);
    const auto& view = model->view();
    if (view.playingId == item.id) m.badge = l10n->t(QStringLiteral("now_watching"));
    m.locked = model->isLocked(item);
    m.highlighted = view.focus && view.focus->id == item.id;
    return m;
  };
  // The grid's parent is gridHost_, not the rail, so rail rebuilds keep it alive.
  grid_ = new CatalogView(layout,
                          std::make_unique<PosterCardDelegate>(marks, true, look_.framed),
                          gridHost_);
  CatalogViewActions actions;
  actions.onTap = [this](const MediaItem& item, int) {
    fireAndForget(openMediaDetails(this, *d_.gate, d_.router, item), "open details");
  };
  actions.longPressKeys = false;
  grid_->setActions(std::move(actions));
  // Shown in the stack when the model leaves no titles to show.
  noResults_ = new EmptyView(t("no_results"),
                             look_.movieIcon ? std::optional(KitIcon::movie) : std::nullopt,
                             std::nullopt, nullptr, gridHost_);
  gridStack_->addWidget(grid_);
  gridStack_->addWidget(noResults_);
  // Stays hidden until rebuildBrowse hands the host to a rail.
  gridHost_->hide();

  connect(model_, &PosterBrowseModel::viewChanged, this, &PosterBrowseScreen::render);
  connect(model_, &PosterBrowseModel::marksChanged, grid_, &CatalogView::marksChanged);
  connect(model_, &PosterBrowseModel::scrollRequested, this, &PosterBrowseScreen::scrollToRow);
  // Every signal below goes through scheduleRefresh, so several changes in one event-loop turn
  // cost a single refresh.
  const auto queue = [this] { scheduleRefresh(); };
  connect(d_.catalog, &CatalogController::catalogChanged, this, queue);
  connect(d_.l10n, &L10nProvider::l10nChanged, this, queue);
  // History changes take the lighter watch-only path instead of a full refresh.
  connect(d_.history, &HistoryController::entriesChanged, this,
          &PosterBrowseScreen::scheduleWatchRefresh);
  connect(d_.extrasLoading, &FlagProvider::flagChanged, this, queue);
  connect(&d_.filters->parentalUnlocked, &FlagProvider::flagChanged, this, queue);
  connect(&d_.filters->hideAdult, &SettingNotifier::valueChanged, this, queue);
  connect(&d_.filters->lockAdult, &SettingNotifier::valueChanged, this, queue);
  connect(&d_.filters->lockedCategories, &SettingNotifier::valueChanged, this, queue);
  connect(&d_.filters->visible, &VisibleCatalog::visibilityChanged, this, queue);
  // Only another playing title concerns the page, not the session's other changes.
  playingId_ = playingItem() ? std::optional<QString>(playingItem()->id) : std::nullopt;
  if (d_.playback)
    connect(d_.playback, &PlaybackController::snapshotChanged, this, [this] {
      const std::optional<MediaItem> playing = playingItem();
      const std::optional<QString> id =
          playing ? std::optional<QString>(playing->id) : std::nullopt;
      if (id == playingId_) return;
      playingId_ = id;
      scheduleWatchRefresh();
    });
  // With no catalogue yet, this renders the loading or error state straight away.
  refresh();
}

PosterBrowseScreen::~PosterBrowseScreen() = default;

QString PosterBrowseScreen::t(const char* key) const { return d_.l10n->t(QLatin1String(key)); }

// For example, a catalogChanged and an l10nChanged in the same turn queue one timer, and the flag
// is cleared before refresh runs so later changes queue again.
void PosterBrowseScreen::scheduleRefresh() {
  if (refreshQueued_) return;
  refreshQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    refreshQueued_ = false;
    refresh();
  });
}

void PosterBrowseScreen::scheduleWatchRefresh() {
  // A pending full refresh already passes the history and the playing title, so no separate watch
  // update is queued.
  if (watchQueued_ || refreshQueued_) return;
  watchQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    // refresh clears watchQueued_, so a full refresh that ran first cancels this update.
    if (!watchQueued_) return;  // a whole refresh ran meanwhile
    watchQueued_ = false;
    model_->updateWatching(d_.history->state(), playingItem());
  });
}

// No title when there is no playback controller or the controller has no playback arguments.
std::optional<MediaItem> PosterBrowseScreen::playingItem() const {
  if (!d_.playback) return std::nullopt;
  const auto& args = d_.playback->state().args;
  return args ? std::optional<MediaItem>(args->item) : std::nullopt;
}

void PosterBrowseScreen::refresh() {
  // This refresh covers whatever a queued watch update would have done.
  watchQueued_ = false;
  const CatalogSnapshot* catalog = d_.catalog->state().valueOrNull();
  // Without a catalogue the model is not updated; render picks the error or loading view from the
  // controller's state.
  if (!catalog) {
    render();
    return;
  }
  PosterBrowseInputs in;
  in.catalog = *catalog;
  in.visibleTitles = d_.filters->visible.items(page_.kind);
  in.hideDeadStreams = d_.filters->hideDeadStreams.state();
  // Only the number of dead-stream keys is passed, not the keys themselves.
  in.deadStreamKeys = d_.filters->deadStreams.state().size();
  in.hideAdult = d_.filters->hideAdult.state();
  in.lockAdult = d_.filters->lockAdult.state();
  in.lockedCategoryIds = d_.filters->lockedCategories.state();
  in.parentalUnlocked = d_.filters->parentalUnlocked.state();
  in.history = d_.history->state();
  in.playing = playingItem();
  model_->update(std::move(in));  // renders through viewChanged
}

void PosterBrowseScreen::setContent(QWidget* widget, Shown shown) {
  // If the grid host sits inside the outgoing content, it is moved back under this widget first;
  // otherwise deleting the old rail would also delete the grid.
  if (gridHost_->parent() != this && content_ && content_->isAncestorOf(gridHost_)) {
    gridHost_->hide();
    gridHost_->setParent(this);
  }
  if (content_) content_->deleteLater();
  if (content_) content_->hide();
  // Clearing browse_ and railKey_ makes the next renderData build a fresh rail.
  browse_ = nullptr;
  railKey_.clear();
  content_ = widget;
  shown_ = shown;
  if (content_) layout_->addWidget(content_);
}

// Chooses error, loading, empty or data. Each non-data state returns early when it is already
// shown, so repeated signals do not recreate the view.
void PosterBrowseScreen::render() {
  const CatalogController::State& state = d_.catalog->state();
  const CatalogSnapshot* catalog = state.valueOrNull();
  if (!catalog) {
    if (state.hasError()) {
      const ErrorText text = describeError(state.error().error, d_.l10n->state());
      const QString key = QStringLiteral("error:") + text.headline + QChar(1) + text.detail;
      if (shown_ == Shown::error && contentKey_ == key) return;
      contentKey_ = key;
      CatalogController* controller = d_.catalog;
      setContent(new ErrorView(text,
                               [controller] {
                                 fireAndForget(controller->forceRefresh(), "catalogue retry");
                               },
                               t("retry"), this),
                 Shown::error);
      return;
    }
    if (shown_ == Shown::loading) return;
    // Cleared so that an error identical to an earlier one is shown again after loading.
    contentKey_.clear();
    setContent(new LoadingView(t(look_.loadingTitle), t("loading_hint"), LoadingVariant::catalog,
                               this),
               Shown::loading);
    return;
  }
  // Only ContentType::vod reads the movie list; every other kind reads the series list.
  const QList<MediaItem>& titles =
      page_.kind == ContentType::vod ? catalog->vodStreams : catalog->seriesList;
  if (titles.isEmpty()) {
    // An empty list while the extras are still loading shows loading rather than the
    // empty-catalogue view.
    if (d_.extrasLoading->state()) {
      if (shown_ == Shown::loading) return;
      setContent(new LoadingView(t(look_.loadingTitle), t("loading_hint"),
                                 LoadingVariant::catalog, this),
                 Shown::loading);
      return;
    }
    if (shown_ == Shown::empty) return;
    CatalogController* controller = d_.catalog;
    setContent(new EmptyView(t(look_.emptyCatalogue),
                             look_.movieIcon ? std::optional(KitIcon::movie) : std::nullopt,
                             t("retry"),
                             [controller] {
                               fireAndForget(controller->forceRefresh(), "catalogue retry");
                             },
                             this),
               Shown::empty);
    return;
  }
  renderData();
}

void PosterBrowseScreen::renderData() {
  // Before the model has built its index there is nothing to draw; its first viewChanged calls
  // back here.
  if (!model_->hasIndex()) return;  // the first update is on its way
  const PosterBrowseModel::View& v = model_->view();
  // Switching into the data state drops the previous view; the rail is built below.
  if (shown_ != Shown::data) setContent(nullptr, Shown::data);

  const L10n texts = d_.l10n->state();
  const QString count =
      texts.upper(texts.counted(QLatin1String(look_.countWord), qint64(v.shown.size())));
  // What the rail shows; a change rebuilds it around the kept grid.
  const QString railKey = QStringList{v.groups.join(QChar(1)), v.group.value_or(QString()),
                                      QString::number(v.group.has_value()),
                                      v.packs.join(QChar(1)), v.pack.value_or(QString()),
                                      QString::number(v.skeleton), count, t(look_.title)}
                              .join(QChar(2));
  // A change that leaves the rail key unchanged updates only the grid.
  if (railKey != railKey_ || !browse_) {
    railKey_ = railKey;
    rebuildBrowse();
  }
  grid_->setItems(v.shown);
  // When the filtered list is empty, the stack switches to the no-results view instead of an empty
  // grid.
  gridStack_->setCurrentWidget(v.shown.isEmpty() ? static_cast<QWidget*>(noResults_) : grid_);
}

void PosterBrowseScreen::rebuildBrowse() {
  const PosterBrowseModel::View& v = model_->view();
  QWidget* focused = focusWidget();
  // If focus is inside the old rail, this walks up from the focused widget to the first one whose
  // object name contains ':', so the same button can be focused again after the rebuild.
  const QString focusedName =
      (browse_ && focused && browse_->rail() && browse_->rail()->isAncestorOf(focused))
          ? [&] {
              for (QWidget* w = focused; w; w = w->parentWidget())
                if (w->objectName().contains(QLatin1Char(':'))) return w->objectName();
              return QString();
            }()
          : QString();
  const QString countLine = railKey_.section(QChar(2), 6, 6);

  PosterTvBrowse::Params p;
  // The flat list of the series and the packs of the movies' adult group share one heading.
  p.texts = {t("categories"), t("by_pack"), t("all"), t("rail_loading"), t("search"), t("back")};
  p.title = t(look_.title);
  p.subtitle = countLine;
  p.headline = t(look_.headline);
  p.categories = v.groups;
  p.selectedCategory = v.group;
  p.hasPacks = page_.hasPacks();
  p.packs = v.packs;
  p.selectedPack = v.pack;
  p.labelOf = [l10n = d_.l10n->state()](const QString& label) {
    return catalogLabelText(label, l10n);
  };
  PosterBrowseModel* model = model_;
  // The choice is applied on the next event-loop turn, so the model change and the rail rebuild it
  // causes happen after the rail's own handler has returned.
  p.onCategorySelected = [model](std::optional<QString> group) {
    QTimer::singleShot(0, model, [model, group] { model->chooseGroup(group); });
  };
  p.onPackSelected = [model](std::optional<QString> pack) {
    QTimer::singleShot(0, model, [model, pack] { model->choosePack(pack); });
  };
  AppRouter* router = d_.router;
  p.onBack = [router] { router->go(QStringLiteral("/home")); };
  p.onSearch = [router] { router->push(QStringLiteral("/search")); };
  p.footerHint = t(look_.footerHint);
  p.footerLabel = t(look_.footerTag);
  p.loading = v.skeleton;
  p.loadingSubtitle = t(look_.railUpdating);

  // Take the grid out of the old rail before it goes.
  if (browse_) {
    // The host is moved out before the old rail is deleted, because deleteLater would also delete
    // the rail's children.
    gridHost_->setParent(this);
    gridHost_->hide();
    browse_->hide();
    browse_->deleteLater();
    browse_ = nullptr;
  }
  p.grid = gridHost_;
  auto* browse = new PosterTvBrowse(std::move(p), this);
  // Made visible only after it has been handed to the new rail.
  gridHost_->show();
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  content_ = browse;
  browse_ = browse;
  layout_->addWidget(browse);
  if (!focusedName.isEmpty()) {
    QWidget* again = browse->findChild<QWidget*>(focusedName);
    // If the remembered button is gone, for example a pack that no longer exists, focus falls back
    // to the all-packs button.
    if (!again) again = browse->findChild<QWidget*>(QStringLiteral("pack:__all__"));
    if (again) again->setFocus(Qt::OtherFocusReason);
  } else if (!firstFocusGiven_) {
    // The keys start on the chosen group, so the page can be driven from the first frame.
    const QString prefix = page_.hasPacks() ? QStringLiteral("country:") : QStringLiteral("pack:");
    // A QPointer lets the deferred lambda notice if the rail was rebuilt again and the target
    // deleted.
    QPointer<QWidget> target =
        browse->findChild<QWidget*>(prefix + v.group.value_or(QStringLiteral("__all__")));
    if (target) {
      // Only while the page shows: a rebuild of a page hidden behind another (a language
      // change, say) must not take the keys from the page in front.
      QTimer::singleShot(0, this, [this, target] {
        // Also skipped when focus is already inside this page, so the first-focus flag is set only
        // when focus is actually given.
        if (!target || !isVisible() || isAncestorOf(QApplication::focusWidget())) return;
        firstFocusGiven_ = true;
        target->setFocus(Qt::OtherFocusReason);
      });
    }
  }
}

void PosterBrowseScreen::scrollToRow(int row) {
  if (!grid_ || row < 0 || row >= grid_->catalogModel()->rowCount()) return;
  const double extent = look_.tileHeight() + look_.rowGap;
  QScrollBar* bar = grid_->verticalScrollBar();
  const int line = row / kColumns;
  bar->setValue(std::clamp(int(std::lround(line * extent)), 0, bar->maximum()));
  grid_->setCurrentRow(row);
}

}  // namespace orvane
