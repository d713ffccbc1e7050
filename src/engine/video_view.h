#pragma once

#include <QPointer>
#include <QWidget>

namespace orvane {

class VideoController;

// Shows a VideoController's latest picture on black; made by the controller. Takes no focus and
// draws no controls. A plain widget: the window around it needs no OpenGL.
class VideoView : public QWidget {
  Q_OBJECT
 public:
  explicit VideoView(VideoController* controller);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QPointer<VideoController> controller_;
};

}  // namespace orvane
