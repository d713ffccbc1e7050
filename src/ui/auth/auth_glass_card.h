#pragma once

#include <QMargins>
#include <QWidget>

namespace orvane {

class GlowEffect;

// A translucent dark panel around a column of the sign-in screens: full width, rounded corners,
// a thin border and a deep, soft drop shadow.
class AuthGlassCard : public QWidget {
  Q_OBJECT
 public:
  AuthGlassCard(QWidget* child, const QMargins& padding, QWidget* parent = nullptr);

  QWidget* child() const { return child_; }

  static constexpr double kRadius = 20;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* child_;
  GlowEffect* shadow_;
};

}  // namespace orvane
