#pragma once

#include <QImage>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "models/media_item.h"

namespace orvane {

class FocusableTile;

// The banner at the head of the live lists for the channel last watched or playing: its cover
// (else logo) behind a darkening gradient, a red pill with the label, the name, a caption line and
// a round play button. The whole banner is one tile whose action is `onTap`.
class LastWatchedHero : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    MediaItem item;
    QString label;
    std::function<void()> onTap;
    std::optional<QString> caption;
    bool autofocus = false;
    bool compact = false;
    std::optional<double> height;
    std::optional<QMargins> padding;
    bool scaleOnFocus = false;
  };

  explicit LastWatchedHero(Params params, QWidget* parent = nullptr);

  bool dense() const;
  double bannerHeight() const { return params_.height.value_or(148); }
  // Whether the large name shows in the middle (banners of 128 and taller).
  bool showsCentreName() const { return bannerHeight() >= 128; }
  // The bottom line: "⚡  " and the trimmed caption, or the name when the caption is blank.
  QString bottomLine() const;
  FocusableTile* tile() const { return tile_; }

 private:
  Params params_;
  FocusableTile* tile_ = nullptr;
};

}  // namespace orvane
