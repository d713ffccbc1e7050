/*
 * Shows one movie's detail page. The constructor renders at once with the item it was given, then
 * a coroutine loads the full details and renders again with them or with the error. Changes to the
 * watched inputs go through scheduleRender, which folds a burst of signals into one render on the
 * next event-loop turn. render compares a key built from everything the widgets are made of: when
 * the key matches, only the play label, the watchlist mark and the similar-row marks are updated.
 * Otherwise rebuild replaces the page, carrying the focused control's name, the similar row's
 * current row and the scroll position across.
 */
#include "features/vod/vod_detail_screen.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <boost/json/serialize.hpp>

#include "data/catalog/catalog_repository.h"
#include "features/navigation/catalog_nav.h"
#include "features/vod/detail_page_parts.h"
#include "models/media_matching.h"
#include "state/catalog_controller.h"
#include "state/content_filters.h"
#include "state/flag_provider.h"
#include "state/history_controller.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "state/watchlist_controller.h"
#include "ui/catalog_chrome.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/content_detail.h"
#include "ui/focus/focusable_tile.h"
#include "ui/hub_icon_button.h"
#include "ui/routing/app_router.h"
#include "ui/state_views.h"

namespace orvane {

VodDetailScreen::VodDetailScreen(MediaItem item, VodScreenDeps deps, QWidget* parent)
    : QWidget(parent), item_(item), movie_(std::move(item)), d_(std::move(deps)) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  // The movie page does not follow the playing item, so playback is not watched.
  VodScreenDeps watched = d_;
  watched.playback = nullptr;
  detail_parts::watchDetailInputs(this, watched, [this] { scheduleRender(); });
  render();
  // Not awaited, so the constructor returns before the details arrive; loading_ stays true and the
  // page shows the loading view until load ends.
  fireAndForget(load(), "movie details");
}

// Asks for the details of item_, the item given at construction, so a retry repeats the same
// request. On success the loaded item replaces movie_ and clears any earlier error. On failure
// movie_ keeps its last value and the error is stored. OwnerGone is rethrown before the catch-all,
// so that case never reaches the members or the render below.
QCoro::Task<void> VodDetailScreen::load() {
  // A local copy of the shared pointer keeps the repository alive across the suspension.
  std::shared_ptr<CatalogRepository> repository = d_.repository;
  try {
    auto task = repository->loadVodInfo(item_);
    MediaItem loaded = co_await guarded(this, std::move(task));
    movie_ = std::move(loaded);
    error_.reset();
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    error_ = AsyncError::current();
  }
  loading_ = false;
  render();
}

// Built fresh from the current catalogue (which may be null), the vod type and the three filter
// states. render stores it in rules_, so the similar row's lock test uses the rules of the last
// render.
AdultRules VodDetailScreen::adultRules() const {
  return AdultRules::of(d_.catalog->state().valueOrNull(), ContentType::vod,
                        d_.filters->hideAdult.state(), d_.filters->lockAdult.state(),
                        d_.filters->parentalUnlocked.state());
}

VodDetailValues VodDetailScreen::values() const {
  const CatalogSnapshot* catalog = d_.catalog->state().valueOrNull();
  // A static empty list, so the reference passed below stays valid when no catalogue is loaded.
  static const QList<MediaItem> none;
  return vodDetailValues(movie_, d_.history->state(), catalog ? catalog->vodStreams : none,
                         adultRules(), d_.l10n->state());
}

void VodDetailScreen::scheduleRender() {
  // A second call before the timer fires does nothing, so several input changes in one turn give a
  // single render.
  if (renderQueued_) return;
  renderQueued_ = true;
  // With this as the context object, the queued call is dropped if the screen is destroyed first.
  QTimer::singleShot(0, this, [this] {
    renderQueued_ = false;
    render();
  });
}

// Joins the movie's JSON, the meta line, six translated labels and the similar items' ids with the
// unit separator. Another language changes a label and so the key, which causes a rebuild. The
// play label is not part of the key, so a history change that moves only it keeps the page.
QString VodDetailScreen::pageKey(const VodDetailValues& v) const {
  // What the widgets are made from; anything else is updated in place.
  const L10n& l10n = d_.l10n->state();
  QStringList parts{QString::fromStdString(boost::json::serialize(movie_.toJson())),
                    v.metaLine.value_or(QString())};
  for (const char* key : {"movies", "critic_rating", "director", "cast", "similar_titles", "back"})
    parts << l10n.t(QLatin1String(key));
  for (const MediaItem& m : v.similar) parts << m.id;
  return parts.join(QChar(0x1f));
}

void VodDetailScreen::render() {
  // The fast path needs a fully built page. While loading, with an error and no plot, or before
  // the first full build (playBar_ still null), render always rebuilds.
  if (!loading_ && (!error_ || movie_.plot.has_value()) && playBar_) {
    const VodDetailValues v = values();
    if (pageKey(v) == pageKey_) {
      // A history save (every ~20 s while the mini player plays) or a watchlist toggle: the
      // page stays as it is, with its focus and scroll, and only these follow.
      rules_ = adultRules();
      playBar_->setLabel(v.playLabel);
      rating_->setInWatchlist(d_.watchlist->contains(movie_.id));
      if (similar_) similar_->marksChanged();
      return;
    }
  }
  rebuild();
}

void VodDetailScreen::rebuild() {
  const L10n& l10n = d_.l10n->state();
  AppRouter* router = d_.router;
  const auto back = [router] { router->popOr(QStringLiteral("/movies")); };
  // Another language, catalogue or loaded details make the page again: the control that had the
  // focus and the scroll position are kept across it.
  const bool hadFocus = page_ && page_->isAncestorOf(focusWidget());
  QString focusedName;
  int similarRow = -1;
  if (page_) {
    if (hadFocus)
      for (QWidget* w = focusWidget(); w && w != page_; w = w->parentWidget())
        if (!w->objectName().isEmpty()) {
          focusedName = w->objectName();
          break;
        }
    if (scroll_) keptScroll_ = scroll_->verticalScrollBar()->value();
    if (similar_) similarRow = similar_->currentRow();
    // Hidden now and deleted later, so the old page leaves the screen at once but is not destroyed
    // while a handler of one of its widgets may still be running.
    page_->hide();
    page_->deleteLater();
  }
  // Cleared before building, so a loading or error page leaves them null; render reads a null
  // playBar_ as "no built page".
  playBar_ = nullptr;
  rating_ = nullptr;
  similar_ = nullptr;
  scroll_ = nullptr;
  page_ = new QWidget(this);
  auto* column = new QVBoxLayout(page_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  layout_->addWidget(page_);

  if (loading_) {
    column->addWidget(new LoadingView(l10n.t(QStringLiteral("loading")), std::nullopt,
                                      LoadingVariant::simple, page_));
    return;
  }
  const bool plotShown = movie_.plot.has_value();
  // An error replaces the page only when there is no plot to show. With a plot already in movie_,
  // the page is built as usual despite the error.
  if (error_ && !plotShown) {
    column->addWidget(new CatalogPageHeader(QString(), std::nullopt, back, {}, {20, 12, 20, 8},
                                            l10n.t(QStringLiteral("back")), page_));
    column->addWidget(
        new ErrorView(
            describeError(error_->error, l10n), [this] { fireAndForget(load(), "movie details"); },
            l10n.t(QStringLiteral("retry")), page_),
        1);
    return;
  }

  const VodDetailValues v = values();
  pageKey_ = pageKey(v);
  rules_ = adultRules();
  column->addWidget(new CatalogPageHeader(movie_.name, v.metaLine, back, {}, {20, 12, 20, 8},
                                          l10n.t(QStringLiteral("back")), page_));
  QVBoxLayout* body = nullptr;
  scroll_ = detail_parts::makeScrollArea(page_, &body);
  column->addWidget(scroll_, 1);
  QWidget* holder = scroll_->widget();
  body->addWidget(new ContentDetailHero(l10n.t(QStringLiteral("movies")),
                                        movie_.cover.value_or(movie_.logo.value_or(QString())),
                                        holder));
  WatchlistController* watchlist = d_.watchlist;
  // Copied by value, so the toggle acts on the movie as it was when this page was built.
  const MediaItem shown = movie_;
  rating_ = new ContentRatingRow(
      detail_parts::ratingText(movie_.rating, l10n), l10n.t(QStringLiteral("critic_rating")),
      [watchlist, shown] { fireAndForget(watchlist->toggle(shown), "watchlist toggle"); },
      watchlist->contains(movie_.id), holder);
  if (rating_->bookmark()) rating_->bookmark()->tile()->setObjectName(QStringLiteral("bookmark"));
  body->addWidget(rating_);
  if (QWidget* text = detail_parts::makeTextBlock(movie_, l10n, holder)) body->addWidget(text);
  if (!v.similar.isEmpty()) {
    body->addWidget(detail_parts::makeHeading(l10n.t(QStringLiteral("similar_titles")), holder));
    similar_ = detail_parts::makeSimilarRow(
        v.similar, l10n, [this](const MediaItem& m) { return rules_.locks(m); },
        [this](const MediaItem& m) {
          fireAndForget(openMediaDetails(this, *d_.gate, d_.router, m), "open details");
        },
        holder);
    similar_->setObjectName(QStringLiteral("similar"));
    // Clamped to the new row's last index: row 7 with 5 similar titles becomes row 4.
    if (similarRow >= 0) similar_->setCurrentRow(std::min(similarRow, int(v.similar.size()) - 1));
    body->addWidget(similar_);
  }
  body->addSpacing(24);
  body->addStretch(1);

  // The queue and the resume position are taken when it is pressed: they follow the history.
  playBar_ = new ContentPlayBar(
      v.playLabel,
      [this] {
        const VodDetailValues now = values();
        fireAndForget(
            playCatalogItem(this, *d_.gate, d_.router, movie_, now.playWindow, now.resumeMs),
            "play movie");
      },
      page_);
  column->addWidget(playBar_);

  QScrollBar* bar = scroll_->verticalScrollBar();
  const int kept = keptScroll_;
  // Deferred a turn so the new layout can set the bar's range first. A kept value above the new
  // maximum, for example 900 against 600, stops at the bottom.
  QTimer::singleShot(0, bar, [bar, kept] { bar->setValue(std::min(kept, bar->maximum())); });
  QWidget* target = nullptr;
  if (!focusedName.isEmpty()) target = page_->findChild<QWidget*>(focusedName);
  // The play bar takes the focus on the first build, or when the old page had the focus but no
  // named control matched. Later rebuilds without focus leave the focus where it is.
  if (!target && (!focusedOnce_ || hadFocus)) target = playBar_->tile();
  focusedOnce_ = true;
  if (target) {
    // The target is the context object, so the call is dropped if that widget is deleted before
    // the next turn.
    QTimer::singleShot(0, target, [target] { target->setFocus(Qt::OtherFocusReason); });
  }
}

}  // namespace orvane
