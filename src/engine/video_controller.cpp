#include "engine/video_controller.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QWidget>

#include <QCoroTask>

#include "core/utils/guarded_task.h"
#include "engine/video_view.h"

namespace orvane {

namespace {

constexpr QSize kHiddenGlSize{640, 360};
constexpr QSize kHiddenSoftwareSize{320, 180};

}  // namespace

VideoController::VideoController(MediaEngine& engine, bool hardwareAcceleration, QObject* parent)
    : QObject(parent), engine_(engine), hardwareAcceleration_(hardwareAcceleration) {
  if (!hardwareAcceleration_) {
    // Set before any stream opens; the open's own settings may set it again.
    fireAndForget(engine_.setProperty(QStringLiteral("hwdec"), QStringLiteral("no")),
                  "turning hardware decoding off");
  }
  if (!setUpOpenGl()) {
    RenderSetup setup;
    setup.api = RenderSetup::Api::software;
    render_ = engine_.createRenderContext(setup);
  }
  if (render_) {
    render_->setUpdateCallback([this] {
      // An engine thread: only queue. The context is freed before this object goes, after which
      // no callback comes, and queued calls die with the object.
      if (!renderQueued_.exchange(true))
        QMetaObject::invokeMethod(this, "renderPending", Qt::QueuedConnection);
    });
  }
}

VideoController::~VideoController() {
  if (glContext_ && render_) glContext_->makeCurrent(surface_.get());
  render_.reset();
  fbo_.reset();
  if (glContext_) glContext_->doneCurrent();
  delete view_.data();
}

bool VideoController::setUpOpenGl() {
  // Only a context shared with the windows' contexts lets any view show the framebuffer.
  QOpenGLContext* share = QOpenGLContext::globalShareContext();
  if (!share) return false;
  auto context = std::make_unique<QOpenGLContext>();
  context->setShareContext(share);
  context->setFormat(share->format());
  if (!context->create()) return false;
  auto surface = std::make_unique<QOffscreenSurface>();
  surface->setFormat(context->format());
  surface->create();
  if (!surface->isValid() || !context->makeCurrent(surface.get())) return false;
  RenderSetup setup;
  setup.api = RenderSetup::Api::openGl;
  QOpenGLContext* raw = context.get();
  QOffscreenSurface* rawSurface = surface.get();
  setup.glProcAddress = [raw](const char* name) {
    return reinterpret_cast<void*>(raw->getProcAddress(name));
  };
  setup.makeCurrent = [raw, rawSurface] { raw->makeCurrent(rawSurface); };
  render_ = engine_.createRenderContext(setup);
  context->doneCurrent();
  if (!render_) return false;
  glContext_ = std::move(context);
  surface_ = std::move(surface);
  return true;
}

QWidget* VideoController::view() {
  if (!view_) view_ = new VideoView(this);
  return view_;
}

QSize VideoController::targetSize() const {
  if (view_ && view_->isVisible() && !view_->size().isEmpty()) {
    const qreal ratio = view_->devicePixelRatioF();
    return (QSizeF(view_->size()) * ratio).toSize().expandedTo(QSize(16, 16));
  }
  return usesOpenGl() ? kHiddenGlSize : kHiddenSoftwareSize;
}

void VideoController::renderPending() {
  renderQueued_ = false;
  render(false);
}

void VideoController::redraw() {
  if (frames_ > 0) render(true);
}

void VideoController::render(bool force) {
  if (!render_) return;
  if (glContext_ && !glContext_->makeCurrent(surface_.get())) return;
  // Asking clears the engine's request; a forced redraw draws the current picture anyway.
  const bool waiting = render_->frameWaiting();
  if (waiting || force) {
    const QSize size = targetSize();
    if (glContext_) {
      if (!fbo_ || fbo_->size() != size) fbo_ = std::make_unique<QOpenGLFramebufferObject>(size);
      render_->renderOpenGl(fbo_->handle(), size);
      glContext_->functions()->glFlush();
    } else {
      if (image_.size() != size) image_ = QImage(size, QImage::Format_RGBX8888);
      render_->renderSoftware(image_);
    }
    frameSize_ = size;
    ++frames_;
  }
  if (glContext_) glContext_->doneCurrent();
  if (waiting || force) Q_EMIT frameRendered();
}

QImage VideoController::currentFrame() const {
  if (frames_ == 0) return {};
  if (!glContext_) return image_;
  if (!fbo_ || !glContext_->makeCurrent(surface_.get())) return {};
  // Not flipped: the engine writes the top row first.
  QImage image = fbo_->toImage(false);
  glContext_->doneCurrent();
  return image;
}

unsigned int VideoController::frameTexture() const {
  return fbo_ && frames_ > 0 ? fbo_->texture() : 0;
}

}  // namespace orvane
