#pragma once

#include <QFont>
#include <QString>

#include "ui/catalog_view/catalog_delegate.h"
#include "ui/catalog_view/channel_marks.h"
#include "ui/catalog_view/delegate_images.h"

namespace orvane {

// The wide channel row of the TV-style live browse: a marker bar, the logo box, the name with a
// live (or now-watching) status, the pack and programme lines, a lock, and round remove and
// heart buttons. The current channel is drawn in the accent. Compact is the dense variant of
// the TV channel pane, which does not grow on focus.
class ChannelRowDelegate : public CatalogDelegate {
 public:
  explicit ChannelRowDelegate(QString liveLabel, bool compact = false, QString currentLabel = {},
                              ChannelMarksFn marks = nullptr);

  // The row height when the caller gives none: 64 compact, 96 normal.
  static double defaultMinHeight(bool compact) { return compact ? 64 : 96; }

  // The status texts in another language; the view repaints after.
  void setLabels(QString liveLabel, QString currentLabel) {
    liveLabel_ = std::move(liveLabel);
    currentLabel_ = std::move(currentLabel);
  }

  CatalogTileShape tileShape() const override;
  void attach(std::function<void(int row)> repaintRow) override {
    images_.attach(std::move(repaintRow));
  }
  void paint(QPainter& painter, const CatalogCell& cell) const override;
  QList<CellHitArea> hitAreas(const MediaItem& item, int row, const QRectF& card) const override;
  QStringList drawnWords() const override { return {liveLabel_, currentLabel_}; }

 private:
  QString liveLabel_;
  QString currentLabel_;
  bool compact_;
  ChannelMarksFn marks_;
  CellPicture box_;
  mutable DelegateImages images_;
  QFont nameFont_;
  QFont statusFont_;
  QFont overlineFont_;
  QFont subtitleFont_;
};

// The channel tile of the live lists: a box on the card fill with the logo well, the name (and a
// dot when current), pack and programme lines, and at the right the live status or archive mark
// above the remove button and the heart.
class ChannelTileDelegate : public CatalogDelegate {
 public:
  ChannelTileDelegate(QString statusText, bool compact = false, ChannelMarksFn marks = nullptr);

  static double minHeight(bool compact) { return compact ? 64 : 78; }
  // The status in another language; the view repaints after.
  void setStatusText(QString statusText) { statusText_ = std::move(statusText); }
  // Where the heart is drawn in a tile's box, with room around it for a pointer.
  static QRectF heartRect(const QRectF& box, bool compact);

  CatalogTileShape tileShape() const override;
  void attach(std::function<void(int row)> repaintRow) override {
    images_.attach(std::move(repaintRow));
  }
  void paint(QPainter& painter, const CatalogCell& cell) const override;
  QList<CellHitArea> hitAreas(const MediaItem& item, int row, const QRectF& card) const override;
  QStringList drawnWords() const override { return {statusText_}; }

 private:
  QString statusText_;
  bool compact_;
  ChannelMarksFn marks_;
  mutable DelegateImages images_;
  QFont nameFont_;
  QFont statusFont_;
  QFont overlineFont_;
  QFont subtitleFont_;
};

}  // namespace orvane
