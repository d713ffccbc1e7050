#pragma once

#include <QWidget>

#include <optional>

namespace orvane {

class AppLogo;
class AppWordmark;
class GlowEffect;

enum class AppBrandLayout { stack, row };

// The glowing logo with the wordmark, stacked or side by side, as small as its content.
class AppBrandLockup : public QWidget {
  Q_OBJECT
 public:
  explicit AppBrandLockup(double size, std::optional<double> wordmarkSize = std::nullopt,
                          AppBrandLayout layout = AppBrandLayout::stack, QWidget* parent = nullptr);

  double logoSize() const { return size_; }
  AppBrandLayout brandLayout() const { return layout_; }
  AppLogo* logo() const { return logo_; }
  AppWordmark* wordmark() const { return wordmark_; }

  // The wordmark size used when none is given: 0.28 × size within 18..34 stacked,
  // 0.5 × size within 15..22 in a row.
  static double wordmarkSizeFor(double size, std::optional<double> wordmarkSize,
                                AppBrandLayout layout);
  // The gap between logo and wordmark: 0.18 × size within 12..22 stacked, 0.28 × size
  // within 8..14 in a row.
  static double gapFor(double size, AppBrandLayout layout);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void syncGlow();

  double size_;
  AppBrandLayout layout_;
  AppLogo* logo_;
  AppWordmark* wordmark_;
  GlowEffect* glow_;
};

}  // namespace orvane
