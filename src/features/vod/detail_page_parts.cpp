/*
 * Builds the pieces that the movie and series detail pages share: a frameless vertical scroll area
 * with a padded column, a block of plot, director and cast, a section heading, a horizontal strip
 * of similar-title posters, and the rating text. Each builder parents its widgets to the parent it
 * is given and takes its texts from the L10n it is handed. watchDetailInputs ties one callback to
 * every provider signal the pages redraw on.
 */
#include "features/vod/detail_page_parts.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "catalog/catalog_meta.h"
#include "core/utils/l10n.h"
#include "player/playback_controller.h"
#include "features/vod/vod_screen_deps.h"
#include "state/catalog_controller.h"
#include "state/content_filters.h"
#include "state/flag_provider.h"
#include "state/history_controller.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "state/watchlist_controller.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/catalog_view/poster_card_delegate.h"
#include "ui/content_detail.h"
#include "ui/kit_parts.h"
#include "ui/theme/app_theme.h"

namespace orvane::detail_parts {

namespace {

// An absent text and a text of only whitespace both count as blank, so a field of spaces yields no
// paragraph.
bool blank(const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); }

// A maxLines of 0 gives an unclamped, word-wrapped label, and a positive count gives a clamped
// text of that many lines; both use the muted body font.
QWidget* paragraph(const QString& text, int maxLines, QWidget* parent) {
  const QFont font = kitFont(type::bodyRegular);
  const QColor muted = QColor::fromRgba(kThemeTextMuted);
  // Cut to whole lines; the last one ends in an ellipsis when the text goes on.
  if (maxLines > 0) return new KitClampedText(text, font, muted, maxLines, parent);
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  // The label shows plain text, so markup-like characters in catalogue data appear as typed
  // instead of being rendered.
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  // The colour is set through the palette's WindowText role, which is the role QLabel draws its
  // text with.
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, muted);
  label->setPalette(pal);
  label->setText(text);
  return label;
}

}  // namespace

QScrollArea* makeScrollArea(QWidget* parent, QVBoxLayout** column) {
  auto* scroll = new QScrollArea(parent);
  // The page's buttons and cards take the keys; the area itself would hold them with no mark.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The body is resized to the viewport's width, and with the horizontal bar off, wrapped text
  // fits that width instead of scrolling sideways.
  scroll->setWidgetResizable(true);
  // The viewport and the body are left unfilled so the page's own background shows through.
  scroll->viewport()->setAutoFillBackground(false);
  auto* body = new QWidget();
  body->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(20, 0, 20, 0);
  layout->setSpacing(14);
  scroll->setWidget(body);
  *column = layout;
  return scroll;
}

QWidget* makeTextBlock(const MediaItem& item, const L10n& l10n, QWidget* parent) {
  // This check runs first, so no widget is made at all when every field is blank.
  if (blank(item.plot) && blank(item.director) && blank(item.cast)) return nullptr;
  auto* block = new QWidget(parent);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // Only the cast is clamped, to three lines; the plot and the director line wrap in full.
  if (!blank(item.plot)) column->addWidget(paragraph(item.plot->trimmed(), 0, block));
  if (!blank(item.director)) {
    column->addWidget(paragraph(l10n.t(QStringLiteral("director")) + QStringLiteral(": ") +
                                    item.director->trimmed(),
                                0, block));
  }
  if (!blank(item.cast)) {
    const QFont font = kitFont(type::bodyRegular);
    const QString full =
        l10n.t(QStringLiteral("cast")) + QStringLiteral(": ") + item.cast->trimmed();
    auto* cast = paragraph(full, 3, block);
    // The tooltip holds the whole cast line, because the clamp can cut it off after three lines.
    cast->setToolTip(full);
    column->addWidget(cast);
  }
  return block;
}

std::optional<QString> ratingText(const std::optional<QString>& rating, const L10n& l10n) {
  // The test of whether a value counts as a rating is the same one ContentRatingRow uses.
  if (!ContentRatingRow::showsRating(rating)) return std::nullopt;
  return l10n.digits(*rating);
}

QWidget* makeHeading(const QString& text, QWidget* parent) {
  return new KitLabel(text, kitFont(type::subtitleBold), QColor::fromRgba(kThemeTextLight),
                      Qt::AlignLeft | Qt::AlignVCenter, parent);
}

CatalogView* makeSimilarRow(const QList<MediaItem>& titles, const L10n& l10n,
                            std::function<bool(const MediaItem&)> locked,
                            std::function<void(const MediaItem&)> onChoose, QWidget* parent) {
  // The unit words are looked up once and captured by value, so the marks callback does no lookups
  // for each poster.
  const QString hours = l10n.t(QStringLiteral("hours_short"));
  const QString minutes = l10n.t(QStringLiteral("min_short"));
  auto marks = [hours, minutes, locked, l10n](const MediaItem& item, int) {
    PosterMarks m;
    m.subtitle = catalogMetaLine(item, hours, minutes);
    // Year, running time or rating, in the language's digits.
    if (m.subtitle) m.subtitle = l10n.digits(*m.subtitle);
    // A null locked function counts as no lock, which is why it is tested before being called.
    m.locked = locked && locked(item);
    return m;
  };
  // Posters are 120 wide in 230-high cells, 10 apart, and the row's fixed height equals the cell
  // height.
  auto* row = new CatalogView(CatalogLayout::strip(QSizeF(120, 230), 10),
                              std::make_unique<PosterCardDelegate>(marks), parent);
  row->setFixedHeight(230);
  row->setItems(titles);
  CatalogViewActions actions;
  actions.onTap = [onChoose](const MediaItem& item, int) { onChoose(item); };
  // Long-press by key is off for this row; only the tap action is set.
  actions.longPressKeys = false;
  row->setActions(std::move(actions));
  return row;
}

void watchDetailInputs(QObject* context, const VodScreenDeps& d,
                       const std::function<void()>& changed) {
  // Every connection uses context as its receiver, so Qt drops each one when context is destroyed
  // and changed is not called after that.
  QObject::connect(d.l10n, &L10nProvider::l10nChanged, context, changed);
  QObject::connect(d.history, &HistoryController::entriesChanged, context, changed);
  QObject::connect(d.watchlist, &SavedListController::entriesChanged, context, changed);
  QObject::connect(d.catalog, &CatalogController::catalogChanged, context, changed);
  QObject::connect(&d.filters->hideAdult, &SettingNotifier::valueChanged, context, changed);
  QObject::connect(&d.filters->lockAdult, &SettingNotifier::valueChanged, context, changed);
  QObject::connect(&d.filters->lockedCategories, &SettingNotifier::valueChanged, context, changed);
  QObject::connect(&d.filters->parentalUnlocked, &FlagProvider::flagChanged, context, changed);
  // Playback is optional in the deps; without it, only the other inputs are watched.
  if (d.playback)
    QObject::connect(d.playback, &PlaybackController::snapshotChanged, context, changed);
}

}  // namespace orvane::detail_parts
