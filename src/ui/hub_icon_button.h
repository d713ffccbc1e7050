#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "ui/kit_icons.h"

namespace orvane {

class FocusableTile;
class KitIconDisc;
class KitLabel;

// A square icon button on the card fill (corner radius 20, so 40 is a circle) with an optional
// count badge over its top-right corner: the number for 1 to 9, "9+" above, nothing for 0 or less.
class HubIconButton : public QWidget {
  Q_OBJECT

 public:
  HubIconButton(KitIcon icon, std::function<void()> onPressed,
                std::optional<QString> tooltip = std::nullopt, int badgeCount = 0,
                double size = 40, QWidget* parent = nullptr);

  // The badge's text for a count: "" (no badge), "1".."9" or "9+".
  static QString badgeText(int count);

  void setIcon(KitIcon icon);
  void setBadgeCount(int count);
  QString shownBadge() const;
  FocusableTile* tile() const { return tile_; }

 private:
  FocusableTile* tile_ = nullptr;
  KitIconDisc* face_ = nullptr;
  KitLabel* badge_ = nullptr;
  double size_;
};

}  // namespace orvane
