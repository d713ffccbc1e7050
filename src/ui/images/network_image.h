#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace orvane {

enum class ImageFit { cover, contain };

// A picture from the network filling the widget: asked of the app's image loader at the size it
// is shown at (the `decodeBox` rule turns the logical size and pixel ratio into physical pixels),
// drawn with `fit` inside a rounded clip and faded in. While there is no picture (no address,
// loading, failed) the `placeholder` is drawn instead. A widget that goes away drops its request.
class NetworkImage : public QWidget {
  Q_OBJECT

 public:
  using DecodeBox = std::function<QSize(QSizeF logical, double dpr)>;
  using Placeholder = std::function<void(QPainter& painter, const QRectF& rect)>;

  NetworkImage(ImageFit fit, int fadeMs, DecodeBox decodeBox, QWidget* parent = nullptr);

  void setUrl(const QString& url);
  const QString& url() const { return url_; }
  void setPlaceholder(Placeholder placeholder);
  void setRadius(double radius);
  // Called on each picture that arrives, before it is drawn (a blur, for one).
  void setTransform(std::function<QImage(const QImage&)> transform);

  bool hasImage() const { return !image_.isNull(); }
  // Whether a request went out for the current address (none for a blank or unsafe one).
  bool requested() const { return requested_; }

 Q_SIGNALS:
  void imageShown();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void request();

  ImageFit fit_;
  int fadeMs_;
  DecodeBox decodeBox_;
  Placeholder placeholder_;
  std::function<QImage(const QImage&)> transform_;
  double radius_ = 0;
  QString url_;
  QSize box_;
  QImage image_;
  bool requested_ = false;
  double opacity_ = 1;
  QVariantAnimation* fade_ = nullptr;
};

// Draws `image` into `rect` with `fit` (cover crops the overflow, contain letterboxes).
void paintFitted(QPainter& painter, const QImage& image, const QRectF& rect, ImageFit fit);

}  // namespace orvane
