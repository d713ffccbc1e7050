#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>

namespace orvane {

class BusySpinner;
class FocusableTile;
class GlowEffect;

// The wide teal call to action of the sign-in screens: the label and an icon after it, or a
// spinner while busy. It acts only with an action and while not busy; a disabled or busy button
// still takes focus, drawn faded and without its glow.
class AuthCta : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString label;
    std::function<void()> onPressed;
    QIcon icon;  // drawn after the label in the button's dark ink
    bool busy = false;
  };

  static constexpr int kBarHeight = 52;
  static constexpr double kRadius = 20;
  static constexpr double kFocusBorderWidth = 3;
  // Room between the bar and its focus ring, so that a teal ring reads on a teal bar.
  static constexpr int kRingGap = 2;

  explicit AuthCta(Options options, QWidget* parent = nullptr);

  // Replaces the parameters, as a rebuild with new ones would; focus stays where it is.
  void setOptions(Options options);
  const Options& options() const { return options_; }
  void setBusy(bool busy);

  bool isActive() const { return options_.onPressed && !options_.busy; }
  FocusableTile* tile() const { return tile_; }

 private:
  friend class AuthCtaBody;
  void apply();
  void syncGlow();

  Options options_;
  QWidget* body_ = nullptr;
  BusySpinner* spinner_ = nullptr;
  FocusableTile* tile_ = nullptr;
  GlowEffect* glow_ = nullptr;
};

}  // namespace orvane
