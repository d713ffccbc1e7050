#pragma once

#include <QFont>
#include <QString>

#include "shared/widgets/catalog_view/catalog_delegate.h"

namespace orvane {

// A plain wide channel row: a rounded box on the card fill with a logo well, the channel's name
// and a red live mark with the given status text. It stands in for the kit's full row.
class ChannelRowDelegate : public CatalogDelegate {
 public:
  explicit ChannelRowDelegate(QString liveLabel, bool compact = false);

  CatalogTileShape tileShape() const override;
  void paint(QPainter& painter, const CatalogCell& cell) const override;

 private:
  QString liveLabel_;
  bool compact_;
  CellPicture box_;
  QFont nameFont_;
  QFont statusFont_;
};

}  // namespace orvane
