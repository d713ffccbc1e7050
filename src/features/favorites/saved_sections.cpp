/*
 * Builds the pieces that saved-list and result pages share: a section heading label, a horizontal
 * poster rail, and a vertical channel list. The rail and the list are CatalogViews with the same
 * room around each cell. The rail takes its cell height from its fixed total height, less its own
 * scroll bar. The channel list never scrolls by itself: setChannelListItems must be called
 * whenever its items change, so that its fixed height is worked out again and the enclosing page
 * does the scrolling.
 */
#include "features/favorites/saved_sections.h"

#include <QScrollBar>

#include <cmath>

#include "ui/catalog_view/catalog_view.h"
#include "ui/kit_parts.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

constexpr double kPosterWidth = 120;
constexpr double kListGap = 8;
// Room around the cells for the focus ring and the zoom.
const QMarginsF kCellRoom(6, 6, 6, 6);

}  // namespace

QWidget* makeSectionTitle(const QString& text, QWidget* parent) {
  auto* title =
      new KitLabel(text, kitFont(type::titleHeavyHeading, -0.4), QColor::fromRgba(kThemeTextLight),
                   Qt::AlignLeft | Qt::AlignVCenter, parent);
  // The extra space above (12) and below (4) keeps the heading apart from the rail or list under
  // it.
  title->setContentsMargins(6, 12, 6, 4);
  return title;
}

CatalogView* makePosterRail(PosterCardDelegate::Marks marks, double height, double gap,
                            QWidget* parent) {
  // The cell holds the poster and the title under it; the rail's scroll bar takes the rest.
  auto* rail = new CatalogView(CatalogLayout::strip(QSizeF(kPosterWidth, 1), gap, kCellRoom),
                               std::make_unique<PosterCardDelegate>(std::move(marks)), parent);
  // The bar's size hint can only be read from a view that exists, which is why the layout is set a
  // second time below.
  const double bar = rail->horizontalScrollBar()->sizeHint().height();
  // For example, a height of 250 with a 12 px bar gives cells 250 − 12 − 6 − 6 = 226 high.
  const double cell = height - bar - kCellRoom.top() - kCellRoom.bottom();
  rail->setCatalogLayout(CatalogLayout::strip(QSizeF(kPosterWidth, cell), gap, kCellRoom));
  rail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rail->setFixedHeight(int(height));
  return rail;
}

CatalogView* makeChannelList(std::unique_ptr<CatalogDelegate> delegate, double rowHeight,
                             QWidget* parent) {
  auto* list =
      new CatalogView(CatalogLayout::list(rowHeight, kListGap, kCellRoom), std::move(delegate),
                      parent);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The list starts with no height; setChannelListItems gives it the height its rows need.
  list->setFixedHeight(0);
  return list;
}

void setChannelListItems(CatalogView* list, QList<MediaItem> items, double rowHeight) {
  const qsizetype n = items.size();
  list->setCatalogLayout(CatalogLayout::list(rowHeight, kListGap, kCellRoom));
  list->setItems(std::move(items));
  // Three rows of 60 need 3·60 + 2·8 + 6 + 6 = 208; an empty list gets 0 rather than a negative
  // gap.
  const double content =
      n == 0 ? 0 : n * rowHeight + (n - 1) * kListGap + kCellRoom.top() + kCellRoom.bottom();
  // Rounding up keeps a fractional last row from being clipped, and the frame is counted at the
  // top and the bottom.
  list->setFixedHeight(int(std::ceil(content)) + 2 * list->frameWidth());
}

}  // namespace orvane
