#pragma once

#include <QFont>
#include <QWidget>

namespace orvane {

// The product word in two colours: the accent, then the light text colour.
class AppWordmark : public QWidget {
  Q_OBJECT
 public:
  explicit AppWordmark(double fontSize, bool centered = false, QWidget* parent = nullptr);

  double fontSize() const { return fontSize_; }
  bool centered() const { return centered_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static const QString& word();
  // The wordmark's font at `fontSize`, with the app's text scale applied.
  static QFont wordmarkFont(double fontSize);
  // Height of the wordmark's line box at `fontSize`.
  static double lineHeight(double fontSize);
  // Paints the word into `rect`, cut with an ellipsis when it does not fit.
  static void paint(QPainter& painter, const QRectF& rect, double fontSize, const QColor& accent,
                    Qt::Alignment alignment);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double fontSize_;
  bool centered_;
};

}  // namespace orvane
