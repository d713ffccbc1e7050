#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace orvane {

class FocusableTile;

// The round back button of the sign-in screens: a white left chevron on frosted glass (the
// backdrop behind it blurred and lightly tinted white, with a faint white border), a circular
// ink splash on press, and the toolkit's localised "Back" as its tooltip.
class AuthBackButton : public QWidget {
  Q_OBJECT
 public:
  explicit AuthBackButton(std::function<void()> onPressed, QWidget* parent = nullptr);

  static constexpr int kSize = 44;
  static constexpr int kChevronSize = 28;
  static constexpr double kBlurSigma = 18;

  FocusableTile* tile() const { return tile_; }
  // The toolkit's localised back-button tooltip.
  static QString backTooltip();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class FrostedCircle;
  FocusableTile* tile_ = nullptr;
  QWidget* body_ = nullptr;
  QVariantAnimation splash_;
  QPointF splashCentre_;
};

}  // namespace orvane
