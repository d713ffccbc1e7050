#pragma once

#include <QPointer>
#include <QWidget>

namespace orvane {

class VideoController;

// Shows a VideoController's picture on black; made by the controller. Takes no focus and draws
// no controls.
class VideoView : public QWidget {
  Q_OBJECT
 public:
  explicit VideoView(VideoController* controller);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<VideoController> controller_;
  QWidget* glChild_ = nullptr;
};

}  // namespace orvane
