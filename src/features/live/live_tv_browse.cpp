/*
 * Builds the live TV page body: a rail of country and pack chips, a divider, and a channel pane
 * holding a header, optional banners, a hero card, the channel list or an empty view, and a hint
 * footer. LiveTvBrowse takes the full input set, rebuilds the rail only when its signature
 * changes, and hands the same inputs to the pane. The pane compares new inputs with the previous
 * ones to choose its work: it rebuilds the header on a language or clear-action change, rebuilds
 * the hero only when its signature changes, resets the list items only when the row ids differ,
 * and otherwise just repaints the marks. Sizes come from TvBrowseMetrics, which is read again on
 * resize and show; a change of metrics rebuilds the hero and the rail. Scrolling to the playing or
 * last watched row is deferred to a zero-delay timer, once the list has a size.
 */
#include "features/live/live_tv_browse.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "catalog/catalog_label_text.h"
#include "ui/catalog_chrome.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/catalog_view/channel_row_delegate.h"
#include "ui/focus/focus_traversal_group.h"
#include "ui/focus/focusable_tile.h"
#include "ui/focus/shell_escaping_focus_policy.h"
#include "ui/hub_icon_button.h"
#include "ui/kit_parts.h"
#include "ui/last_watched_hero.h"
#include "ui/state_views.h"
#include "ui/theme/app_theme.h"
#include "ui/tv_country_rail.h"

namespace orvane {

namespace {

// Returns the row of the first channel whose id equals `id`, or -1 when `id` is empty or no row
// has it.
int browsePositionOf(const QList<MediaItem>& channels, const std::optional<QString>& id) {
  if (!id) return -1;
  for (qsizetype i = 0; i < channels.size(); ++i)
    if (channels[i].id == *id) return static_cast<int>(i);
  return -1;
}

// Joins with 0x1f so that lists with different splits give different strings, e.g. ["A","B"] gives
// "A\x1fB" while ["AB"] gives "AB".
QString joined(const QStringList& list) { return list.join(QChar(0x1f)); }

// The texts the pane draws itself, in a fixed key order; setInputs compares two of these lists to
// tell whether the language changed.
QStringList paneTexts(const L10n& l10n) {
  QStringList texts;
  for (const char* key : {"live_channels_on_air", "search", "clear_recents", "live_on_air",
                          "now_watching", "no_channels", "open_settings"})
    texts << l10n.t(QLatin1String(key));
  return texts;
}

}  // namespace

// ---- The channel pane

TvChannelPane::TvChannelPane(const TvBrowseMetrics& metrics, QWidget* banners, QWidget* parent)
    : QWidget(parent), m_(metrics) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(int(m_.sidePadding), 0, int(m_.sidePadding), 0);
  column_->setSpacing(0);

  header_ = new QWidget(this);
  // setMetrics repeats these margin and height settings, so the two places must stay in step.
  header_->setFixedHeight(int(std::round(m_.headerHeight)));
  column_->addWidget(header_);
  // Banners are optional; when given, they are reparented into the column between the header and
  // the hero.
  if (banners) {
    banners->setParent(this);
    column_->addWidget(banners);
  }
  heroBox_ = new QWidget(this);
  heroLayout_ = new QVBoxLayout(heroBox_);
  heroLayout_->setContentsMargins(0, int(m_.gap), 0, int(m_.gap));
  heroLayout_->setSpacing(0);
  heroBox_->hide();
  column_->addWidget(heroBox_);

  auto* bodyBox = new QWidget(this);
  body_ = new QStackedLayout(bodyBox);
  // Stretch 1 gives the list or the empty view all the height left after the header, banners, hero
  // and footer.
  column_->addWidget(bodyBox, 1);

  footer_ = new QWidget(this);
  // At least the metric's line, but as tall as the hint footer needs, so its text is not cut off.
  footer_->setMinimumHeight(int(std::round(m_.footerHeight)));
  column_->addWidget(footer_);
}

void TvChannelPane::setMetrics(const TvBrowseMetrics& metrics) {
  // Equal metrics return at once, so a resize that leaves the metrics unchanged does not remake
  // the hero.
  if (metrics == m_) return;
  m_ = metrics;
  column_->setContentsMargins(int(m_.sidePadding), 0, int(m_.sidePadding), 0);
  header_->setFixedHeight(int(std::round(m_.headerHeight)));
  heroLayout_->setContentsMargins(0, int(m_.gap), 0, int(m_.gap));
  footer_->setMinimumHeight(int(std::round(m_.footerHeight)));
  if (list_) {
    list_->setCatalogLayout(
        CatalogLayout::list(m_.rowHeight, m_.gap, QMarginsF(0, m_.gap, 0, m_.gap)));
  }
  if (hero_) hero_->setFixedHeight(int(std::round(m_.heroHeight)));
  // The hero card is made for its height: made again at the new one.
  heroSignature_.clear();
  // Before the first setInputs there is no hero to draw.
  if (hasInputs_) rebuildHero();
}

void TvChannelPane::ensureList() {
  // Made on the first setInputs; later calls reuse the list and only relabel the delegate.
  if (list_) return;
  auto delegate = std::make_unique<ChannelRowDelegate>(
      in_.l10n.t(QStringLiteral("live_on_air")), true, in_.l10n.t(QStringLiteral("now_watching")),
      [this](const MediaItem& item, int) {
        ChannelMarks marks;
        marks.isCurrent = in_.playingId && item.id == *in_.playingId;
        marks.isFavorite = in_.favoriteIds.contains(item.id);
        marks.locked = in_.isLocked && in_.isLocked(item);
        marks.removable = bool(in_.onRemoveRecent);
        // A row's own now-playing title wins; the hero's title is only a fallback for the playing
        // row or the hero's row. For example, row "x" that is missing from nowTitles but is the
        // hero shows heroNowTitle.
        if (const auto t = in_.nowTitles.constFind(item.id); t != in_.nowTitles.cend()) {
          marks.subtitle = *t;
        } else if (marks.isCurrent || (in_.hero && in_.hero->id == item.id)) {
          marks.subtitle = in_.heroNowTitle;
        }
        return marks;
      });
  // Non-owning pointer; the CatalogView receives the unique_ptr.
  rowDelegate_ = delegate.get();
  list_ =
      new CatalogView(CatalogLayout::list(m_.rowHeight, m_.gap, QMarginsF(0, m_.gap, 0, m_.gap)),
                      std::move(delegate), body_->parentWidget());
  // Each action checks its callback when it fires, because the inputs may leave a callback empty.
  list_->setActions({.onTap = [this](const MediaItem& item, int row) {
                       if (in_.onOpenChannel) in_.onOpenChannel(item, row);
                     },
                     // Only the recently watched have a long press; elsewhere a held OK
                     // plays, as a press does.
                     .onLongPress = [this](const MediaItem& item, int row) {
                       if (in_.onRemoveRecent) {
                         in_.onRemoveRecent(item);
                       } else if (in_.onOpenChannel) {
                         in_.onOpenChannel(item, row);
                       }
                     },
                     .longPressKeys = true,
                     .onFocusChange = nullptr,
                     .onFavorite = [this](const MediaItem& item, int) {
                       if (in_.onToggleFavorite) in_.onToggleFavorite(item);
                     },
                     .onRemove = [this](const MediaItem& item, int) {
                       if (in_.onRemoveRecent) in_.onRemoveRecent(item);
                     }});
  body_->addWidget(list_);
}

int TvChannelPane::targetIndexOf(const QList<MediaItem>& channels,
                                 const std::optional<QString>& playingId,
                                 const std::optional<QString>& lastWatchedId) {
  const int playing = browsePositionOf(channels, playingId);
  // The playing row comes first, then the last watched one; the result is -1 when neither is in
  // the list.
  return playing >= 0 ? playing : browsePositionOf(channels, lastWatchedId);
}

int TvChannelPane::focusIndexOf(const QList<MediaItem>& channels,
                                const std::optional<QString>& playingId,
                                const std::optional<QString>& lastWatchedId) {
  // Clamps -1 to 0, so the first row is focused when there is no target.
  return std::max(0, targetIndexOf(channels, playingId, lastWatchedId));
}

QString TvChannelPane::footerHint() const { return footerHint_; }

void TvChannelPane::setInputs(const LiveTvBrowseInputs& inputs) {
  const bool first = !hasInputs_;
  // A re-scroll follows a change of the playing id, the last watched id or the row count; a
  // reorder that keeps the count does not re-scroll.
  const bool scrollAgain = first || inputs.playingId != in_.playingId ||
                           inputs.lastWatchedId != in_.lastWatchedId ||
                           inputs.channels.size() != in_.channels.size();
  // The texts the pane shows itself (the rest arrive as inputs); another language changes them.
  const bool sameLanguage = !first && paneTexts(inputs.l10n) == paneTexts(in_.l10n);
  // The header shows localized texts and, only with a clear callback, a clear button, so it
  // depends on exactly these two things.
  const bool sameHeader = sameLanguage && bool(inputs.onClearRecents) == bool(in_.onClearRecents);
  // Only ids are compared, first through the shared data pointer and then row by row, so the same
  // ids in the same order count as unchanged even if other fields differ.
  const bool sameChannels =
      !first && inputs.channels.size() == in_.channels.size() &&
      (inputs.channels.constData() == in_.channels.constData() ||
       std::equal(inputs.channels.cbegin(), inputs.channels.cend(), in_.channels.cbegin(),
                  [](const MediaItem& a, const MediaItem& b) { return a.id == b.id; }));
  // Stored before any rebuild, because the header, hero, footer and delegate callbacks all read
  // in_.
  in_ = inputs;
  hasInputs_ = true;
  ensureList();
  if (!sameLanguage) {
    rowDelegate_->setLabels(in_.l10n.t(QStringLiteral("live_on_air")),
                            in_.l10n.t(QStringLiteral("now_watching")));
    // The empty view keeps the texts it was built with, so a language change discards it and it is
    // made again when needed.
    if (empty_) {
      body_->removeWidget(empty_);
      empty_->deleteLater();
      empty_ = nullptr;
    }
  }
  if (!sameHeader) rebuildHeader();
  rebuildHero();
  rebuildFooter();

  // With no channels, the empty view is shown and the return skips the focus and scroll steps,
  // which need rows.
  if (in_.channels.isEmpty()) {
    if (!empty_) {
      const auto open = [this] {
        if (in_.onOpenSettings) in_.onOpenSettings();
      };
      empty_ = new EmptyView(in_.l10n.t(QStringLiteral("no_channels")), std::nullopt,
                             in_.l10n.t(QStringLiteral("open_settings")), open);
      body_->addWidget(empty_);
    }
    list_->setItems({});
    body_->setCurrentWidget(empty_);
    return;
  }
  body_->setCurrentWidget(list_);
  if (sameChannels) {
    list_->marksChanged();
  } else {
    list_->setItems(in_.channels);
  }
  // The current row is reset only on the first build or when the ids change; otherwise the user's
  // position is kept.
  if (first || !sameChannels) {
    list_->setCurrentRow(focusIndexOf(in_.channels, in_.playingId, in_.lastWatchedId));
  }
  if (first) {
    // The focus row takes the keyboard when the pane is first built.
    QPointer<CatalogView> list = list_;
    QTimer::singleShot(0, list_, [list] {
      if (list && list->isVisible() && !list->hasFocus()) list->setFocus(Qt::OtherFocusReason);
    });
  }
  if (scrollAgain) scheduleScroll();
}

void TvChannelPane::rebuildHeader() {
  // Deleting the layout and the direct children clears the old header; clear_ is reset because its
  // button was among them.
  delete header_->layout();
  qDeleteAll(header_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
  clear_ = nullptr;
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  caption_ =
      new KitLabel(in_.l10n.t(QStringLiteral("live_channels_on_air")), kitFont(type::labelSemibold),
                   QColor::fromRgba(kThemeTextFaint), Qt::AlignLeft | Qt::AlignVCenter, header_);
  row->addWidget(caption_, 1);
  const auto search = [this] {
    if (in_.onSearch) in_.onSearch();
  };
  search_ = new HubIconButton(KitIcon::search, search, in_.l10n.t(QStringLiteral("search")), 0, 40,
                              header_);
  row->addWidget(search_);
  // The clear button exists only while a clear callback is given, which is why sameHeader includes
  // that flag.
  if (in_.onClearRecents) {
    row->addSpacing(8);
    const auto clear = [this] {
      if (in_.onClearRecents) in_.onClearRecents();
    };
    clear_ = new HubIconButton(KitIcon::close, clear, in_.l10n.t(QStringLiteral("clear_recents")), 0,
                               40, header_);
    row->addWidget(clear_);
  }
}

void TvChannelPane::rebuildHero() {
  const bool playing = in_.hero && in_.playingId && in_.hero->id == *in_.playingId;
  const QString label =
      in_.l10n.t(playing ? QStringLiteral("now_watching") : QStringLiteral("live_on_air"));
  // The signature holds everything the card shows; the pointer check below makes an empty
  // signature skip the rebuild only while no card exists.
  const QString signature =
      in_.hero ? QStringList{in_.hero->id, in_.hero->name, in_.hero->logo.value_or(QString()),
                             in_.hero->cover.value_or(QString()), label,
                             in_.heroNowTitle.value_or(QString())}
                     .join(QChar(0x1f))
               : QString();
  if (signature == heroSignature_ && (hero_ != nullptr) == bool(in_.hero)) return;
  heroSignature_ = signature;
  // Focus is noted before the old card goes, so the new card's tile can take it back.
  const bool hadFocus = hero_ && hero_->isAncestorOf(QApplication::focusWidget());
  if (hero_) {
    // Hidden at once, deleted once control returns to the event loop.
    hero_->hide();
    hero_->deleteLater();
    hero_ = nullptr;
  }
  if (!in_.hero) {
    heroBox_->hide();
    return;
  }
  LastWatchedHero::Params p;
  p.item = *in_.hero;
  p.label = label;
  p.caption = in_.heroNowTitle;
  p.height = m_.heroHeight;
  p.compact = true;
  p.onTap = [this] {
    if (in_.onPlayHero) in_.onPlayHero();
  };
  hero_ = new LastWatchedHero(p, heroBox_);
  hero_->setFixedHeight(int(std::round(m_.heroHeight)));
  heroLayout_->addWidget(hero_);
  heroBox_->show();
  if (hadFocus && hero_->tile()) hero_->tile()->setFocus(Qt::OtherFocusReason);
}

void TvChannelPane::rebuildFooter() {
  // The hint depends only on whether removing recents is offered; a missing layout marks the first
  // call, which must always build.
  const QString hint = in_.l10n.t(in_.onRemoveRecent ? QStringLiteral("live_ok_recents_hint")
                                                     : QStringLiteral("live_ok_hint"));
  if (hint == footerHint_ && footer_->layout()) return;
  footerHint_ = hint;
  delete footer_->layout();
  qDeleteAll(footer_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
  auto* row = new QHBoxLayout(footer_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new CatalogHintFooter(hint, in_.l10n.t(QStringLiteral("live_center")), footer_));
}

void TvChannelPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // If inputs arrived while the pane was hidden, scrollToTarget returned early; showing the pane
  // retries until one scroll has happened.
  if (!firstScrollDone_ && hasInputs_) scheduleScroll();
}

void TvChannelPane::scheduleScroll() {
  // scrollQueued_ merges several requests made in one event-loop pass into a single scroll.
  if (scrollQueued_) return;
  scrollQueued_ = true;
  // After the next frame, once the list knows its size.
  QTimer::singleShot(0, this, [this] {
    scrollQueued_ = false;
    scrollToTarget();
  });
}

void TvChannelPane::scrollToTarget() {
  // When the pane is hidden or the empty view is shown, firstScrollDone_ stays false so that
  // showEvent tries again.
  if (!isVisible() || body_->currentWidget() != list_) return;
  firstScrollDone_ = true;
  const int target = targetIndexOf(in_.channels, in_.playingId, in_.lastWatchedId);
  // Row 0, or no target at all, needs no scroll.
  if (target <= 0) return;
  QScrollBar* bar = list_->verticalScrollBar();
  // Each row takes rowHeight plus gap. For example, target 10 with rowHeight 64 and gap 8 scrolls
  // to 720, clamped to the bar's maximum.
  const double extent = m_.rowHeight + m_.gap;
  bar->setValue(std::clamp(int(std::round(target * extent)), 0, bar->maximum()));
  ++scrolls_;
}

// ---- The page body

LiveTvBrowse::LiveTvBrowse(QWidget* banners, QWidget* parent)
    : QWidget(parent), m_(TvBrowseMetrics::of(parent ? parent : this)) {
  // The metrics were taken from the parent when one is given, since this widget has no window yet;
  // followWindow corrects them on resize and show.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 16, 16);
  row->setSpacing(0);
  railHost_ = new QWidget(this);
  railHost_->setFixedWidth(int(std::round(m_.railWidth)));
  railBox_ = new QVBoxLayout(railHost_);
  railBox_->setContentsMargins(0, 0, 0, 0);
  row->addWidget(railHost_);

  dividerBox_ = tvRailDivider(this, m_.gap);
  row->addLayout(dividerBox_);

  pane_ = new TvChannelPane(m_, banners);
  row->addWidget(new FocusTraversalGroup(std::make_unique<ShellEscapingFocusPolicy>(), pane_, this),
                 1);
}

void LiveTvBrowse::setInputs(const LiveTvBrowseInputs& inputs) {
  // The rail is handled first, then the pane; both read the same inputs.
  in_ = inputs;
  hasInputs_ = true;
  rebuildRail();
  pane_->setInputs(in_);
}

void LiveTvBrowse::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  followWindow();
}

void LiveTvBrowse::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  followWindow();
}

void LiveTvBrowse::followWindow() {
  // A page made before it had a window took the sizes of a default one.
  const TvBrowseMetrics m = TvBrowseMetrics::of(this);
  if (m == m_) return;
  m_ = m;
  railHost_->setFixedWidth(int(std::round(m_.railWidth)));
  dividerBox_->setContentsMargins(0, int(m_.gap), 0, int(m_.gap));
  pane_->setMetrics(m_);
  // Metrics are not part of the rail signature, so it is cleared to force a rebuild at the new
  // sizes.
  railSignature_.clear();
  if (hasInputs_) rebuildRail();
}

void LiveTvBrowse::rebuildRail() {
  // The signature covers everything the rail draws except the metrics; fields are separated by
  // 0x1e and list items by 0x1f, so the two levels stay distinct.
  const QString signature =
      QStringList{joined(in_.countries), joined(in_.packs), in_.selectedCountry.value_or(QString()),
                  in_.selectedPack.value_or(QString()), in_.channelCountLabel,
                  in_.indexLoading ? QStringLiteral("1") : QStringLiteral("0"),
                  in_.l10n.t(QStringLiteral("live"))}
          .join(QChar(0x1e));
  if (rail_ && signature == railSignature_) return;
  railSignature_ = signature;
  // A chip that had the focus hands it to the chip of the same label in the new rail.
  QString focusedLabel;
  bool railHadFocus = false;
  if (rail_) {
    for (FocusableTile* chip : rail_->chipTiles()) {
      // The chip's objectName serves as its label for matching in the new rail.
      if (chip->hasFocus()) focusedLabel = chip->objectName();
    }
    railHadFocus = rail_->isAncestorOf(QApplication::focusWidget());
  }

  TvCountryRail::Params p;
  p.metrics = m_;
  p.title = in_.l10n.t(QStringLiteral("live"));
  p.subtitle = in_.channelCountLabel;
  p.countriesLabel = in_.l10n.t(QStringLiteral("by_country"));
  p.packsLabel = in_.l10n.t(QStringLiteral("by_pack"));
  p.countries = in_.countries;
  p.packs = in_.packs;
  p.selectedCountry = in_.selectedCountry;
  p.selectedPack = in_.selectedPack;
  const auto onCountry = in_.onCountry;
  const auto onPack = in_.onPack;
  p.onCountrySelected = [onCountry](std::optional<QString> label) {
    if (onCountry && label) onCountry(*label);
  };
  p.onPackSelected = [onPack](std::optional<QString> label) {
    if (onPack && label) onPack(*label);
  };
  p.onBack = in_.onHome;
  p.allLabel = in_.l10n.t(QStringLiteral("all"));
  p.loading = in_.indexLoading;
  p.loadingTitle = in_.l10n.t(QStringLiteral("rail_loading"));
  p.loadingSubtitle = in_.l10n.t(QStringLiteral("rail_updating_live"));
  p.backTooltip = QCoreApplication::translate("QShortcut", "Back");
  p.labelOf = [l10n = in_.l10n](const QString& label) { return catalogLabelText(label, l10n); };

  auto* next = new TvCountryRail(p);
  if (rail_) {
    // replaceWidget returns the layout item that held the old rail; deleting that item leaves the
    // widget, which is hidden and then deleted later.
    delete railBox_->replaceWidget(rail_, next);
    rail_->hide();
    rail_->deleteLater();
  } else {
    railBox_->addWidget(next);
  }
  rail_ = next;
  if (railHadFocus) {
    FocusableTile* target = nullptr;
    // The target defaults to the first chip and switches to a chip with the remembered label (the
    // last such chip if several match), so focus stays on the rail even when that label is gone.
    for (FocusableTile* chip : rail_->chipTiles()) {
      if (!target) target = chip;
      if (!focusedLabel.isEmpty() && chip->objectName() == focusedLabel) target = chip;
    }
    if (target) target->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace orvane
