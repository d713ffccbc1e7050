#pragma once

#include <QFont>
#include <QStyledItemDelegate>

namespace orvane {

// Paints the lines of CatalogFilterRowsModel. Labels: the section title, muted; loading lines in
// the accent, bold; choices: up to two lines with an ellipsis, a selected one on an accent tint
// in bold accent text, a primary entry with a chevron, another selected choice with a check
// mark, nested ones indented behind a dot. The current row shows a focus ring while the view has
// focus. Row heights follow the view's width, so the view must lay out again on resize.
class CatalogFilterRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kNestedIndent = 16;
  static constexpr int kMaxLines = 2;

  explicit CatalogFilterRowDelegate(QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The height of a row laid out `width` wide, for sizing the sheet to its content.
  int heightFor(const QModelIndex& index, int width) const;

 private:
  QFont labelFont_;
  QFont loadingFont_;
  QFont choiceFont_;
  QFont selectedFont_;
};

}  // namespace orvane
