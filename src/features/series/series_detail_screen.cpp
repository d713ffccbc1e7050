/*
 * Shows one series: it loads the series info through the repository, then builds a header, a hero,
 * a rating row with a watchlist toggle, season chips, rows for the chosen season's episodes,
 * similar titles and a play bar. Input changes and season choices go through scheduleRender, which
 * merges them into one render on the next event-loop turn. render throws the whole page away and
 * builds a new one, carrying over the scroll position, the name of the focused widget and the
 * similar row's current row. It also keeps the chosen season in step with the highlighted episode
 * and scrolls that episode into view once. Local widgets draw the episode thumbnail with a play
 * disc and a bar for the watched share.
 */
#include "features/series/series_detail_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "catalog/catalog_meta.h"
#include "data/catalog/catalog_repository.h"
#include "features/navigation/catalog_nav.h"
#include "features/vod/detail_page_parts.h"
#include "models/media_matching.h"
#include "player/playback_controller.h"
#include "state/catalog_controller.h"
#include "state/content_filters.h"
#include "state/flag_provider.h"
#include "state/history_controller.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "state/watchlist_controller.h"
#include "ui/catalog_chrome.h"
#include "ui/catalog_pills.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/content_detail.h"
#include "ui/cover_image.h"
#include "ui/focus/focusable_tile.h"
#include "ui/hub_icon_button.h"
#include "ui/kit_icons.h"
#include "ui/kit_parts.h"
#include "ui/routing/app_router.h"
#include "ui/state_views.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// The episode's picture with a play disc over it.
class EpisodeThumb : public QWidget {
 public:
  // Fixed at 116 by 72. The cover image is made only when the trimmed URL is non-empty, and it is
  // lowered beneath the disc.
  EpisodeThumb(const QString& url, bool highlighted, QWidget* parent)
      : QWidget(parent), highlighted_(highlighted) {
    setFixedSize(116, 72);
    if (!url.trimmed().isEmpty()) {
      auto* image = new CoverImage(url.trimmed(), ImageFit::cover, this);
      image->setRadius(12);
      image->setGeometry(rect());
      image->lower();
    }
    // The disc is the top child. It passes mouse events through, so clicks reach the tile
    // underneath.
    overlay_ = new Disc(highlighted, this);
    overlay_->setGeometry(rect());
  }

 protected:
  // A rounded surface fill, seen where no image is set and behind the image's rounded corners.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, QColor::fromRgba(kThemeSurfaceHighest));
  }

 private:
  class Disc : public QWidget {
   public:
    Disc(bool highlighted, QWidget* parent) : QWidget(parent), highlighted_(highlighted) {
      setAttribute(Qt::WA_TransparentForMouseEvents);
    }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      // A 32-pixel disc centred in the widget. For the 116 by 72 thumbnail its corner is at (42,
      // 20).
      const QRectF disc(width() / 2.0 - 16, height() / 2.0 - 16, 32, 32);
      p.setPen(Qt::NoPen);
      p.setBrush(themeColor(kThemeScrim, 150));
      p.drawEllipse(disc);
      // The play icon is drawn in the palette accent on the highlighted episode and in white
      // otherwise.
      const QColor ink = highlighted_ ? paletteAccent(palette()) : QColor(Qt::white);
      paintKitIcon(p, KitIcon::play, disc, 20, ink);
    }

   private:
    bool highlighted_;
  };

  bool highlighted_;
  Disc* overlay_ = nullptr;
};

// A thin bar of the watched share.
class WatchedShareLine : public QWidget {
 public:
  // The share is stored as given and clamped only when painting.
  WatchedShareLine(double share, QWidget* parent) : QWidget(parent), share_(share) {
    setFixedHeight(4);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kThemeProgressTrack));
    p.drawRoundedRect(QRectF(rect()), 2, 2);
    p.setBrush(paletteAccent(palette()));
    // The fill width is the width times the share clamped to [0, 1]. At 200 pixels a share of 0.35
    // fills 70 pixels, 1.4 fills all 200, and a negative share fills none.
    p.drawRoundedRect(QRectF(0, 0, width() * std::clamp(share_, 0.0, 1.0), height()), 2, 2);
  }

 private:
  double share_;
};

// Lays out one episode row: the thumbnail, then a column holding the episode number with an
// optional duration, the title, up to two lines of plot, and a watched bar.
QWidget* episodeFace(const SeriesEpisode& e, const QString& image, bool highlighted,
                     const std::optional<WatchProgress>& progress, const L10n& l10n,
                     const QColor& accent) {
  auto* face = new QWidget();
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(10, 10, 12, 10);
  row->setSpacing(14);
  row->addWidget(new EpisodeThumb(image, highlighted, face), 0, Qt::AlignTop);
  auto* column = new QVBoxLayout();
  column->setSpacing(4);
  auto* top = new QHBoxLayout();
  top->addWidget(
      new KitLabel(
          l10n.t(QStringLiteral("episode")) + QLatin1Char(' ') + l10n.number(e.episodeNum),
          kitFont(type::captionBold), highlighted ? accent : QColor::fromRgba(kThemeTextMuted),
          Qt::AlignLeft | Qt::AlignVCenter, face),
      1);
  // The duration label is added only when catalogDuration yields a value.
  if (const auto duration = catalogDuration(e.duration, l10n.t(QStringLiteral("hours_short")),
                                            l10n.t(QStringLiteral("min_short")))) {
    top->addWidget(new KitLabel(l10n.digits(*duration), kitFont(type::captionMedium),
                                QColor::fromRgba(kThemeTextFaint),
                                Qt::AlignRight | Qt::AlignVCenter, face));
  }
  column->addLayout(top);
  column->addWidget(new KitLabel(e.title, kitFont(type::bodyLargeSemibold),
                                 QColor::fromRgba(kThemeTextLight),
                                 Qt::AlignLeft | Qt::AlignVCenter, face));
  if (e.plot && !e.plot->trimmed().isEmpty()) {
    const QFont font = kitFont(type::captionRegular);
    auto* plot = new QLabel(e.plot->trimmed(), face);
    plot->setWordWrap(true);
    plot->setTextFormat(Qt::PlainText);
    plot->setFont(font);
    // Caps the plot at two line spacings plus two pixels, so longer text is cut after the second
    // line.
    plot->setMaximumHeight(int(QFontMetricsF(font).lineSpacing() * 2) + 2);
    QPalette pal = plot->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(kThemeTextFaint));
    plot->setPalette(pal);
    column->addWidget(plot);
  }
  // The bar appears only after more than 2,000 ms have been watched. Exactly 2,000 ms shows none.
  if (progress && progress->positionMs > 2'000) {
    column->addWidget(new WatchedShareLine(progress->fraction(), face));
  }
  column->addStretch(1);
  row->addLayout(column, 1);
  return face;
}

}  // namespace

// Input changes are routed through scheduleRender. A first render runs before loading starts, so
// the screen has a page at once.
SeriesDetailScreen::SeriesDetailScreen(MediaItem item, VodScreenDeps deps, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), d_(std::move(deps)) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  detail_parts::watchDetailInputs(this, d_, [this] { scheduleRender(); });
  render();
  fireAndForget(load(), "series details");
}

QCoro::Task<void> SeriesDetailScreen::load() {
  // The repository is copied to a local shared pointer, so it stays alive across the suspension
  // even if the screen's deps go away.
  std::shared_ptr<CatalogRepository> repository = d_.repository;
  try {
    auto task = repository->loadSeriesInfo(item_);
    // The season is picked from the loaded info and the watch history before info_ is set, so the
    // next render sees both together.
    SeriesInfo loaded = co_await guarded(this, std::move(task));
    season_ = openingSeason(loaded, d_.history->state(), item_);
    info_ = std::move(loaded);
    error_.reset();
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    error_ = AsyncError::current();
  }
  loading_ = false;
  render();
}

// Choosing the season already shown does nothing. Otherwise the change is rendered on the next
// turn.
void SeriesDetailScreen::chooseSeason(int season) {
  if (season == season_) return;
  season_ = season;
  scheduleRender();
}

// Built from the current catalogue, which may be null, for the series type, together with the
// three adult filter flags.
AdultRules SeriesDetailScreen::adultRules() const {
  return AdultRules::of(d_.catalog->state().valueOrNull(), ContentType::series,
                        d_.filters->hideAdult.state(), d_.filters->lockAdult.state(),
                        d_.filters->parentalUnlocked.state());
}

// Gives nullopt when there is no playback controller or nothing is playing.
std::optional<MediaItem> SeriesDetailScreen::playingItem() const {
  if (!d_.playback) return std::nullopt;
  const auto& args = d_.playback->state().args;
  if (!args) return std::nullopt;
  return args->item;
}

// Gives nullopt until info has loaded. The static empty list stands in for the series list when no
// catalogue is loaded, so the reference passed down stays valid.
std::optional<SeriesDetailValues> SeriesDetailScreen::values() const {
  if (!info_) return std::nullopt;
  const CatalogSnapshot* catalog = d_.catalog->state().valueOrNull();
  static const QList<MediaItem> none;
  return seriesDetailValues(*info_, season_, item_, d_.history->state(), playingItem(),
                            catalog ? catalog->seriesList : none, adultRules(),
                            d_.l10n->state());
}

// Several changes within one event-loop turn cause a single render. The flag is cleared before
// render runs, so a change made during that render queues another.
void SeriesDetailScreen::scheduleRender() {
  if (renderQueued_) return;
  renderQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    renderQueued_ = false;
    render();
  });
}

// Acts once per highlighted episode id. After that, a season the viewer picks by hand is not
// overridden while the highlight stays the same. The switch is deferred because this runs in the
// middle of render.
void SeriesDetailScreen::syncSeasonToHighlight(std::optional<int> season,
                                               const QString& episodeId) {
  if (!season || episodeId.isEmpty() || syncedHighlight_ == episodeId) return;
  syncedHighlight_ = episodeId;
  if (*season == season_) return;
  QTimer::singleShot(0, this, [this, s = *season] {
    season_ = s;
    render();
  });
}

// Deferred so the new page has been laid out. It then checks that the highlighted row still
// belongs to this episode, since rows are named by episode id.
void SeriesDetailScreen::ensureEpisodeVisible(const QString& episodeId) {
  if (scrolledEpisode_ == episodeId) return;
  QTimer::singleShot(0, this, [this, episodeId] {
    if (scrolledEpisode_ == episodeId || !highlightRow_ || !scroll_) return;
    if (highlightRow_->objectName() != episodeId) return;
    scrolledEpisode_ = episodeId;
    QWidget* body = scroll_->widget();
    body->adjustSize();
    const int y = highlightRow_->mapTo(body, QPoint(0, 0)).y();
    QScrollBar* bar = scroll_->verticalScrollBar();
    // Puts the row a share of the viewport below the top, clamped to the bar's range. A row at y
    // 100 with an offset of 150 gives −50, which is clamped to 0.
    const int target = y - int(std::lround(kHighlightAlignment * scroll_->viewport()->height()));
    bar->setValue(std::clamp(target, 0, bar->maximum()));
    // Recorded so the next render restores this position instead of the older one.
    keptScroll_ = bar->value();
  });
}

void SeriesDetailScreen::render() {
  const L10n& l10n = d_.l10n->state();
  AppRouter* router = d_.router;
  const auto back = [router] { router->popOr(QStringLiteral("/series")); };
  QString focusedName;
  int similarRow = -1;
  // Saves the similar row's position, the focused widget's name and the scroll offset before the
  // old page is thrown away.
  if (page_) {
    if (auto* similar = page_->findChild<CatalogView*>(QStringLiteral("similar")))
      similarRow = similar->currentRow();
    // The nearest name of ours: a name the toolkit gives its own parts (a scroll area's
    // viewport) would hand the keys to a part that shows no ring.
    for (QWidget* w = focusWidget(); w && w != this; w = w->parentWidget()) {
      if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) {
        focusedName = w->objectName();
        break;
      }
    }
    if (scroll_) keptScroll_ = scroll_->verticalScrollBar()->value();
    // Hiding removes the old page from view at once, while deleteLater waits for the event loop
    // before freeing it.
    page_->hide();
    page_->deleteLater();
  }
  // When there was no old page, or no named widget held focus, render picks a default focus below.
  const bool firstPage = !page_ || focusedName.isEmpty();
  // Pointers into the old page are cleared so nothing keeps using widgets that are about to be
  // deleted.
  playBar_ = nullptr;
  scroll_ = nullptr;
  rows_.clear();
  chips_.clear();
  highlightRow_ = nullptr;
  page_ = new QWidget(this);
  auto* column = new QVBoxLayout(page_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  layout_->addWidget(page_);

  // While loading, the page holds only the loading view, with no header and no back button.
  if (loading_) {
    column->addWidget(new LoadingView(l10n.t(QStringLiteral("loading")), std::nullopt,
                                      LoadingVariant::simple, page_));
    return;
  }
  // Without info, an error view with a retry is shown. It has empty texts when no error was
  // stored.
  if (error_ || !info_) {
    column->addWidget(new CatalogPageHeader(QString(), std::nullopt, back, {}, {20, 12, 20, 8},
                                            l10n.t(QStringLiteral("back")), page_));
    column->addWidget(new ErrorView(
                          error_ ? describeError(error_->error, l10n) : ErrorText{},
                          [this] { fireAndForget(load(), "series details"); },
                          l10n.t(QStringLiteral("retry")), page_),
                      1);
    return;
  }

  const SeriesInfo& info = *info_;
  // Safe to dereference, since values() is empty only when info_ is empty, which was handled
  // above.
  const SeriesDetailValues v = *values();
  if (v.highlight) {
    syncSeasonToHighlight(seasonOfEpisode(info, item_, v.highlight), v.highlight->id);
  }
  column->addWidget(new CatalogPageHeader(info.item.name, v.metaLine, back, {}, {20, 12, 20, 8},
                                          l10n.t(QStringLiteral("back")), page_));
  QVBoxLayout* body = nullptr;
  scroll_ = detail_parts::makeScrollArea(page_, &body);
  column->addWidget(scroll_, 1);
  QWidget* holder = scroll_->widget();
  body->addWidget(new ContentDetailHero(l10n.t(QStringLiteral("series")),
                                        info.item.cover.value_or(info.item.logo.value_or(QString())),
                                        holder));
  WatchlistController* watchlist = d_.watchlist;
  // The item is copied so the watchlist callback does not depend on the screen.
  const MediaItem page = item_;
  auto* rating = new ContentRatingRow(
      detail_parts::ratingText(info.item.rating, l10n), l10n.t(QStringLiteral("critic_rating")),
      [watchlist, page] { fireAndForget(watchlist->toggle(page), "watchlist toggle"); },
      watchlist->contains(item_.id), holder);
  // Named, so that the bookmark made again for a toggle takes the keys it had.
  if (rating->bookmark()) rating->bookmark()->tile()->setObjectName(QStringLiteral("bookmark"));
  body->addWidget(rating);
  if (QWidget* text = detail_parts::makeTextBlock(info.item, l10n, holder)) body->addWidget(text);

  body->addWidget(detail_parts::makeHeading(l10n.t(QStringLiteral("seasons")), holder));
  auto* chipsHolder = new QWidget(holder);
  chipsHolder->setFixedHeight(40);
  auto* chipsRow = new QHBoxLayout(chipsHolder);
  chipsRow->setContentsMargins(0, 0, 0, 0);
  chipsRow->setSpacing(8);
  for (const SeriesSeason& s : info.seasons) {
    const int number = s.number;
    auto* chip = new CategoryChip(
        l10n.t(QStringLiteral("season")) + QLatin1Char(' ') + l10n.number(number),
        number == season_, [this, number] { chooseSeason(number); }, chipsHolder);
    // Named by season number, for example "season:2", so focus can return to the same chip after a
    // rebuild.
    chip->tile()->setObjectName(QStringLiteral("season:") + QString::number(number));
    chips_.append(chip->tile());
    chipsRow->addWidget(chip);
  }
  chipsRow->addStretch(1);
  body->addWidget(chipsHolder);

  body->addWidget(detail_parts::makeHeading(l10n.t(QStringLiteral("episodes")), holder));
  const QColor accent = paletteAccent(palette());
  const QList<WatchProgress>& history = d_.history->state();
  // Stops at the shorter of the two lists, so a count mismatch drops the extra entries.
  for (int i = 0; i < v.seasonItems.size() && i < v.seasonEpisodes.size(); ++i) {
    const MediaItem episodeItem = v.seasonItems[i];
    const SeriesEpisode& e = v.seasonEpisodes[i];
    const bool highlighted = v.highlight && v.highlight->id == episodeItem.id;
    const std::optional<WatchProgress> progress = findProgressForMedia(history, episodeItem);
    const std::optional<qint64> start = resumePositionMs(progress);
    QString image = e.image.value_or(QString());
    // The image falls back from the episode image to the series cover, then to the logo, and
    // finally to an empty string, which leaves a bare thumbnail.
    if (image.trimmed().isEmpty())
      image = info.item.cover.value_or(info.item.logo.value_or(QString()));
    FocusableTile::Options options;
    const QList<MediaItem> queue = v.allItems;
    // Plays this episode with every episode as its queue, resuming at the saved position if there
    // is one.
    options.onTap = [this, episodeItem, queue, start] {
      fireAndForget(playCatalogItem(this, *d_.gate, d_.router, episodeItem, queue, start),
                    "play episode");
    };
    options.borderRadius = CornerRadii::all(16);
    options.scaleOnFocus = false;
    options.focusBorderWidth = highlighted ? 2.5 : 2;
    auto* tile = new FocusableTile(
        episodeFace(e, image, highlighted, progress, l10n, accent), std::move(options), holder);
    // The episode id as the name lets focus restoration and ensureEpisodeVisible find this row
    // after a rebuild.
    tile->setObjectName(episodeItem.id);
    auto* frame = new QWidget(holder);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(tile);
    // The row's resting border: the accent when highlighted, else a thin outline.
    frame->setObjectName(QStringLiteral("episodeFrame"));
    frame->setAttribute(Qt::WA_StyledBackground, true);
    frame->setStyleSheet(QStringLiteral("#episodeFrame { border: %1px solid %2; border-radius: 16px; }")
                             .arg(highlighted ? QStringLiteral("1.6") : QStringLiteral("1"))
                             .arg(highlighted ? accent.name()
                                              : QColor::fromRgba(kThemeOutline).name()));
    rows_.append(tile);
    if (highlighted) highlightRow_ = tile;
    body->addWidget(frame);
  }

  const AdultRules rules = adultRules();
  if (!v.similar.isEmpty()) {
    body->addWidget(
        detail_parts::makeHeading(l10n.t(QStringLiteral("similar_titles")), holder));
    CatalogView* similar = detail_parts::makeSimilarRow(
        v.similar, l10n, [rules](const MediaItem& m) { return rules.locks(m); },
        [this](const MediaItem& m) {
          fireAndForget(openMediaDetails(this, *d_.gate, d_.router, m), "open details");
        },
        holder);
    similar->setObjectName(QStringLiteral("similar"));
    // Clamped to the new last index. If the list shrank from five to three and the old row was 4,
    // row 2 is chosen.
    if (similarRow >= 0) similar->setCurrentRow(std::min(similarRow, int(v.similar.size()) - 1));
    body->addWidget(similar);
  }
  body->addSpacing(24);
  body->addStretch(1);

  // The play bar goes into the outer column, below the scroll area, so it stays in place while the
  // body scrolls.
  if (v.playTarget) {
    const MediaItem target = *v.playTarget;
    const QList<MediaItem> queue = v.playQueue;
    const std::optional<qint64> start = v.playStartMs;
    playBar_ = new ContentPlayBar(
        v.playLabel,
        [this, target, queue, start] {
          fireAndForget(playCatalogItem(this, *d_.gate, d_.router, target, queue, start),
                        "play series");
        },
        page_);
    playBar_->tile()->setObjectName(QStringLiteral("play"));
    column->addWidget(playBar_);
  }

  // Keep where the viewer was across a rebuild; the first page focuses the highlighted row, else
  // the play bar.
  QScrollBar* bar = scroll_->verticalScrollBar();
  const int kept = keptScroll_;
  // Deferred so the bar has its new maximum. A kept offset beyond that maximum stops at the end.
  QTimer::singleShot(0, bar, [bar, kept] { bar->setValue(std::min(kept, bar->maximum())); });
  QWidget* focusTarget = nullptr;
  // On a rebuild, focus goes only to the widget with the saved name. When no such widget exists,
  // focus is left alone.
  if (!firstPage) focusTarget = page_->findChild<QWidget*>(focusedName);
  if (!focusTarget && firstPage) {
    if (highlightRow_) {
      focusTarget = highlightRow_;
    } else if (playBar_) {
      focusTarget = playBar_->tile();
    } else if (!rows_.isEmpty()) {
      focusTarget = rows_.first();
    }
  }
  if (focusTarget) {
    // Only while the page shows: a rebuild behind the player (the next episode playing, a
    // history save) must not take the keys from the page in front.
    QTimer::singleShot(0, focusTarget, [this, focusTarget] {
      if (isVisible()) focusTarget->setFocus(Qt::OtherFocusReason);
    });
  }
  // Scrolls the highlighted row into view, at most once for each episode.
  if (v.highlight && highlightRow_) ensureEpisodeVisible(v.highlight->id);
}

}  // namespace orvane
