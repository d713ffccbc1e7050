/*
 * Provides two pill widgets for catalogue pages. CategoryChip wraps one pill in a FocusableTile
 * with a tap callback. CatalogFacetStrip shows one of three things: a titled, horizontally
 * scrolling row of facet pills built from Params, a spinner line while loading, or nothing at zero
 * height. pillsOf turns Params into an ordered pill list in which the all pill carries kAllKey.
 * Each facet tap reports the facet text, or none for the all pill, through onSelected.
 */
#include "ui/catalog_pills.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/focus/focusable_tile.h"
#include "ui/kit_parts.h"
#include "ui/spin_ring.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// Key of the all pill, checked in the tap handler and used in the tile's object name.
const QString kAllKey = QStringLiteral("__all__");

PillLook chipLook(bool selected, const QColor& accent) {
  PillLook look;
  // A selected chip blends the accent into the surface at 0.16 and uses accent border and text.
  look.fill = selected ? blendColor(QColor::fromRgba(kThemeSurface), accent, 0.16)
                       : QColor::fromRgba(kThemeSurface);
  look.border = selected ? accent : withOpacity(QColor::fromRgba(kThemeOutline), 0.55);
  look.text = selected ? accent : QColor::fromRgba(kThemeTextMuted);
  look.font = kitFont(selected ? type::captionPlusBold : type::captionPlusMedium);
  look.height = 34;
  look.paddingH = 14;
  look.radius = 10;
  look.maxWidth = 180;
  return look;
}

PillLook facetLook(bool selected, const QColor& accent) {
  PillLook look;
  look.fill = selected ? blendColor(QColor::fromRgba(kThemeSurfaceHighest), accent, 0.16)
                       : QColor::fromRgba(kThemeSurfaceHighest);
  look.border = selected ? accent : QColor::fromRgba(kThemeOutline);
  look.text = selected ? accent : QColor::fromRgba(kThemeTextLight);
  look.font = kitFont(selected ? type::labelHeavy : type::labelSemibold);
  look.height = 40;
  look.paddingH = 18;
  // A radius of half the 40 height gives fully rounded ends.
  look.radius = 20;
  return look;
}

}  // namespace

CategoryChip::CategoryChip(const QString& label, bool selected, std::function<void()> onTap,
                           QWidget* parent)
    : QWidget(parent), selected_(selected) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* pill = new KitPill(label, chipLook(selected, paletteAccent(palette())));
  FocusableTile::Options options;
  options.onTap = std::move(onTap);
  // 12 is the pill's radius of 10 plus the 2 of padding, so the focus outline follows the pill.
  options.borderRadius = CornerRadii::all(12);
  options.padding = QMargins(2, 2, 2, 2);
  tile_ = new FocusableTile(pill, std::move(options), this);
  layout->addWidget(tile_);
}

QList<CatalogFacetStrip::Pill> CatalogFacetStrip::pillsOf(const Params& params) {
  QList<Pill> pills;
  // The all pill is selected only when `selected` is absent; a facet is selected on an exact text
  // match.
  if (params.showAll) pills.append({kAllKey, params.allLabel, !params.selected.has_value()});
  for (const QString& facet : params.facets)
    pills.append({facet, facet, params.selected && *params.selected == facet});
  return pills;
}

CatalogFacetStrip::CatalogFacetStrip(Params params, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  const QColor accent = paletteAccent(palette());
  // With no facets: not loading gives an empty widget of height 0, and loading gives a spinner
  // with the loading label.
  if (params.facets.isEmpty()) {
    if (!params.loading) {
      setFixedHeight(0);
      return;
    }
    spinner_ = true;
    auto* line = new QHBoxLayout();
    line->setContentsMargins(32, 0, 32, 0);
    line->setSpacing(10);
    line->addWidget(new SpinRing(16, 2, this));
    line->addWidget(new KitLabel(params.loadingLabel.value_or(QString()), kitFont(type::labelBold),
                                 accent, Qt::AlignLeft | Qt::AlignVCenter, this),
                    1);
    column->addLayout(line);
    return;
  }
  auto* title =
      new KitLabel(params.title.toUpper(), kitFont(type::noteHeavy, 1.8),
                   QColor::fromRgba(kThemeTextFaint), Qt::AlignLeft | Qt::AlignVCenter, this);
  auto* titleRow = new QHBoxLayout();
  titleRow->setContentsMargins(32, 0, 32, 0);
  titleRow->addWidget(title);
  column->addLayout(titleRow);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  // 46 is the 40-high pill plus 3 of tile padding above and below.
  scroll->setFixedHeight(46);
  scroll->viewport()->setAutoFillBackground(false);
  auto* strip = new QWidget();
  strip->setAutoFillBackground(false);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(32, 0, 32, 0);
  row->setSpacing(10);
  // Each tap handler captures this copy of the callback, so it does not depend on `params`
  // outliving the constructor.
  const auto onSelected = params.onSelected;
  for (const Pill& pill : pillsOf(params)) {
    auto* face = new KitPill(pill.label, facetLook(pill.selected, accent));
    FocusableTile::Options options;
    const bool all = pill.key == kAllKey;
    const QString facet = pill.key;
    options.onTap = [onSelected, all, facet] {
      // The all pill reports none; every other pill reports its facet text.
      if (onSelected) onSelected(all ? std::nullopt : std::optional<QString>(facet));
    };
    // 23 is the pill's radius of 20 plus the 3 of padding.
    options.borderRadius = CornerRadii::all(23);
    options.scaleOnFocus = false;
    options.focusBorderWidth = 2.5;
    options.padding = QMargins(3, 3, 3, 3);
    auto* tile = new FocusableTile(face, std::move(options), strip);
    tile->setObjectName(QStringLiteral("facet:") + pill.key);
    tiles_.append(tile);
    row->addWidget(tile);
  }
  // The stretch keeps the pills packed at the left when they are narrower than the strip.
  row->addStretch(1);
  scroll->setWidget(strip);
  column->addWidget(scroll);
}

}  // namespace orvane
