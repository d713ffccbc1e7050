#pragma once

#include <QFont>

#include "shared/widgets/catalog_view/catalog_delegate.h"

namespace orvane {

// A plain poster card: a rounded frame on the card fill with the title's initial in a circle, and
// the title under it on one line. It stands in for the full card of the kit and shows what a card
// delegate prepares once (fonts, colours) and what it does per cell (only drawing).
class PosterCardDelegate : public CatalogDelegate {
 public:
  PosterCardDelegate();

  CatalogTileShape tileShape() const override;
  void paint(QPainter& painter, const CatalogCell& cell) const override;

  // The initial a placeholder shows: the first character of the trimmed title, upper-cased, or
  // "?" for a blank title.
  static QString initialOf(const QString& title);

 private:
  CellPicture frame_;
  QFont titleFont_;
  QFont initialFont_;
  double titleHeight_ = 0;
};

}  // namespace orvane
