#include "engine/video_view.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLTextureBlitter>
#include <QOpenGLWidget>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

#include "engine/video_controller.h"

namespace orvane {

namespace {

// Draws the controller's framebuffer texture; its context shares with the controller's.
class GlFrame final : public QOpenGLWidget {
 public:
  GlFrame(VideoController* controller, QWidget* parent)
      : QOpenGLWidget(parent), controller_(controller) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  ~GlFrame() override {
    makeCurrent();
    blitter_.reset();
    doneCurrent();
  }

 protected:
  void initializeGL() override {
    // A new window brings a new context: the blitter goes with the old one.
    disconnect(contextGone_);
    contextGone_ = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
      makeCurrent();
      blitter_.reset();
      doneCurrent();
    });
    blitter_ = std::make_unique<QOpenGLTextureBlitter>();
    blitter_->create();
  }

  void paintGL() override {
    QOpenGLFunctions* gl = context()->functions();
    gl->glClearColor(0, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    if (!controller_ || !blitter_ || !blitter_->isCreated()) return;
    const unsigned int texture = controller_->frameTexture();
    if (texture == 0) return;
    gl->glViewport(0, 0, int(width() * devicePixelRatioF()), int(height() * devicePixelRatioF()));
    blitter_->bind();
    // The engine draws top row first into the framebuffer.
    blitter_->blit(texture, QMatrix4x4(), QOpenGLTextureBlitter::OriginTopLeft);
    blitter_->release();
  }

 private:
  QPointer<VideoController> controller_;
  std::unique_ptr<QOpenGLTextureBlitter> blitter_;
  QMetaObject::Connection contextGone_;
};

}  // namespace

VideoView::VideoView(VideoController* controller) : controller_(controller) {
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(false);
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (controller->usesOpenGl()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    glChild_ = new GlFrame(controller, this);
    layout->addWidget(glChild_);
  }
  connect(controller, &VideoController::frameRendered, this, [this] {
    if (glChild_) {
      glChild_->update();
    } else {
      update();
    }
  });
}

void VideoView::paintEvent(QPaintEvent*) {
  if (glChild_) return;
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (!controller_) return;
  const QImage frame = controller_->currentFrame();
  if (frame.isNull()) return;
  // Drawn at the view's size already (letterboxed by the engine); scaled only while a resize
  // waits for the next picture.
  painter.drawImage(rect(), frame);
}

void VideoView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (controller_) controller_->redraw();
}

}  // namespace orvane
