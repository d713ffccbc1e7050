#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>

#include "ui/catalog_view/catalog_delegate.h"

namespace orvane {

class CatalogView;
struct MediaItem;

// Draws a row that is being dragged away: a red band with a broken heart at its end side under
// the row, which follows the pointer towards the start.
class SwipeDismissDelegate : public CatalogDelegate {
 public:
  explicit SwipeDismissDelegate(std::unique_ptr<CatalogDelegate> inner);

  CatalogTileShape tileShape() const override { return inner_->tileShape(); }
  void attach(std::function<void(int row)> repaintRow) override {
    inner_->attach(std::move(repaintRow));
  }
  void paint(QPainter& painter, const CatalogCell& cell) const override;
  QStringList drawnWords() const override { return inner_->drawnWords(); }
  CatalogDelegate* inner() const { return inner_.get(); }

  // The row being dragged (-1: none) and how far, towards the start (0 or less).
  int draggedRow = -1;
  double offset = 0;

 private:
  std::unique_ptr<CatalogDelegate> inner_;
};

// How a favourite channel row is taken off the list on a desktop, besides its remove and heart
// buttons: dragging it towards the start past 40 % of its width, the Delete key on the current
// row, or a click on its heart. The view must paint through `delegate`.
class LiveRowGestures : public QObject {
  Q_OBJECT
 public:
  static constexpr double kDismissShare = 0.4;

  using Action = std::function<void(const MediaItem& item, int row)>;
  // `heartRect` gives the heart's area of a row's card, in the same coordinates.
  LiveRowGestures(CatalogView* view, SwipeDismissDelegate* delegate,
                  std::function<QRectF(const QRectF& card)> heartRect, Action onDismiss);

  // Forgets a drag (the list was handed new rows).
  void reset();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool onViewport(QEvent* event);
  bool onView(QEvent* event);
  void dismiss(int row);
  bool onHeart(int row, QPoint at) const;

  QPointer<CatalogView> view_;
  // Compared with, never called: it may be on its way out with the view.
  QObject* viewport_ = nullptr;
  SwipeDismissDelegate* delegate_;
  std::function<QRectF(const QRectF&)> heartRect_;
  Action onDismiss_;
  int pressedRow_ = -1;
  QPoint pressPos_;
  bool dragging_ = false;
  bool heartPressed_ = false;
};

}  // namespace orvane
