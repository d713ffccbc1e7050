#pragma once

#include <QFont>
#include <QString>

#include <functional>
#include <optional>

#include "ui/catalog_view/catalog_delegate.h"
#include "ui/catalog_view/delegate_images.h"

namespace orvane {

// What a poster shows beside its item: the screens pass these per row.
struct PosterMarks {
  std::optional<QString> subtitle;  // the second line (a meta line)
  std::optional<double> progress;   // watched share; none, 0 or less draws no bar
  std::optional<QString> badge;     // short label at the top left
  bool locked = false;              // parental lock cover
  bool highlighted = false;         // the playing or last-watched item
  bool removable = false;           // a remove button at the top right (the card's tap removes)
};

// The poster card of the catalogue views: a rounded frame with the item's cover (else its logo),
// a bottom shade, the lock cover, badge, play button and progress bar as marked, the title under
// it and an optional subtitle. Without a picture (none, loading, failed) the frame shows the
// title's initial in a circle. Pictures are decoded at the cell's size times the pixel ratio.
class PosterCardDelegate : public CatalogDelegate {
 public:
  using Marks = std::function<PosterMarks(const MediaItem& item, int row)>;

  // `expand`: the grid look (title 16 instead of 13); `compact`: the framed look, the picture
  // 6 px inside its frame with radius 11.
  explicit PosterCardDelegate(Marks marks = nullptr, bool expand = false, bool compact = false);

  CatalogTileShape tileShape() const override;
  void attach(std::function<void(int row)> repaintRow) override {
    images_.attach(std::move(repaintRow));
  }
  void paint(QPainter& painter, const CatalogCell& cell) const override;

  // The initial a placeholder shows: the first character of the trimmed title, upper-cased, or
  // "?" for a blank title.
  static QString initialOf(const QString& title);
  // The remove button of a removable card: 22 px, 2 px from the card's top and right edges.
  static constexpr double kRemoveSize = 22;
  static QRectF removeButtonRect(const QRectF& card);
  // The address a poster loads: the cover, else the logo, else "".
  static QString imageUrlOf(const MediaItem& item);
  // The bar's share: none for none, not a number, 0 or less; at most 1.
  static std::optional<double> barShare(std::optional<double> progress);

 private:
  Marks marks_;
  bool expand_;
  bool compact_;
  CellPicture frame_;
  mutable DelegateImages images_;
  QFont titleFont_;
  QFont subtitleFont_;
  QFont initialFont_;
  QFont badgeFont_;
  double titleHeight_ = 0;
  double subtitleHeight_ = 0;
};

}  // namespace orvane
