#pragma once

#include <QWidget>

class QLabel;

namespace orvane {

class AppBrandLockup;
class GlowEffect;

// A large stacked lockup with a subtitle; the whole mark reads as `label`.
class BrandMark : public QWidget {
  Q_OBJECT
 public:
  BrandMark(double size, const QString& label, const QString& subtitle, QWidget* parent = nullptr);

  AppBrandLockup* lockup() const { return lockup_; }
  QLabel* subtitle() const { return subtitle_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void syncGlow();

  AppBrandLockup* lockup_;
  QLabel* subtitle_;
  GlowEffect* glow_;
};

}  // namespace orvane
