#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>

namespace orvane {

// Lays its items out as cells of one size flowing in rows: each row centred, the whole block
// centred in the space given. An item may be larger than its cell by its widget's overflow (see
// AuthProfileTile::kOverflow), drawn around the cell.
class CentredCellFlowLayout : public QLayout {
 public:
  CentredCellFlowLayout(QSize cell, int spacing, QWidget* parent = nullptr);
  ~CentredCellFlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

  // How many cells stand in one row at `width`, at least one.
  int cellsPerRow(int width) const;
  // The cell rectangles for `count` items in `area`.
  QList<QRect> cellRects(int count, const QRect& area) const;

 private:
  int blockHeight(int count, int perRow) const;

  QSize cell_;
  int spacing_;
  QList<QLayoutItem*> items_;
};

// The gallery of profile cards: every child gets a cell of 158 × 128, cells flow in centred
// rows 12 apart, and the block stands in the middle of the space. Without children it shows
// nothing.
class AuthProfileGallery : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSpacing = 12;

  explicit AuthProfileGallery(const QList<QWidget*>& children = {}, QWidget* parent = nullptr);

  // Replaces the children (the old ones are deleted).
  void setChildren(const QList<QWidget*>& children);
  QList<QWidget*> tiles() const { return children_; }
  CentredCellFlowLayout* flow() const { return flow_; }

 private:
  CentredCellFlowLayout* flow_;
  QList<QWidget*> children_;
};

}  // namespace orvane
