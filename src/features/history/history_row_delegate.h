#pragma once

#include <QFont>

#include <functional>

#include "ui/catalog_view/catalog_delegate.h"
#include "ui/catalog_view/delegate_images.h"

namespace orvane {

// What a history row shows beside its item; the screen passes these per row.
struct HistoryRowMarks {
  double fraction = 0;     // watched share, 0..1
  bool selecting = false;  // selection mode: a leading mark, no remove button
  bool selected = false;
  double dragOffset = 0;   // how far the row is dragged towards the start edge (<= 0)
};

// One row of the watch history: the picture, the title over a progress bar, and the round remove
// button at the end; in selection mode a check circle in front instead of the button. A row being
// dragged away slides over a red strip with a delete mark.
class HistoryRowDelegate : public CatalogDelegate {
 public:
  using Marks = std::function<HistoryRowMarks(int row)>;

  static constexpr double kRowHeight = 84;
  static constexpr double kRemoveSize = 40;

  explicit HistoryRowDelegate(Marks marks);

  // The remove button of a row's card rectangle.
  static QRectF removeButtonRect(const QRectF& card);

  CatalogTileShape tileShape() const override;
  void attach(std::function<void(int row)> repaintRow) override {
    images_.attach(std::move(repaintRow));
  }
  void paint(QPainter& painter, const CatalogCell& cell) const override;
  // The remove button is a focus stop of its own (not in selection mode).
  QList<CellHitArea> hitAreas(const MediaItem& item, int row, const QRectF& card) const override;

 private:
  Marks marks_;
  mutable DelegateImages images_;
  QFont titleFont_;
};

}  // namespace orvane
