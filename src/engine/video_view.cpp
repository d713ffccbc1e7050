#include "engine/video_view.h"

#include <QPainter>

#include "engine/video_controller.h"

namespace orvane {

VideoView::VideoView(VideoController* controller) : controller_(controller) {
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(false);
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(controller, &VideoController::frameRendered, this, qOverload<>(&QWidget::update));
}

void VideoView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage frame = controller_ ? controller_->currentFrame() : QImage();
  if (frame.isNull()) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  // Drawn at the view's size already (letterboxed by the engine), so this is a copy of the
  // pixels; scaled only while a resize waits for the next picture.
  painter.drawImage(rect(), frame);
}

// The picture is drawn at the view's size while it shows, small while it does not.
void VideoView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (controller_) controller_->redraw();
}

void VideoView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (controller_) controller_->redraw();
}

void VideoView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (controller_) controller_->redraw();
}

}  // namespace orvane
