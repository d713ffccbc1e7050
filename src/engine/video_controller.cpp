#include "engine/video_controller.h"

#include <QWidget>

#include <QCoroTask>

#include "core/utils/guarded_task.h"
#include "engine/video_renderer.h"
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
  renderer_ = std::make_unique<VideoRenderer>(engine_, [this] {
    // The drawing thread: only queue. The renderer ends its thread before this object goes, and
    // queued calls die with the object.
    if (!notifyQueued_.exchange(true))
      QMetaObject::invokeMethod(this, &VideoController::onPublished, Qt::QueuedConnection);
  });
  renderer_->setTargetSize(targetSize());
}

VideoController::~VideoController() {
  renderer_.reset();
  delete view_.data();
}

bool VideoController::usesOpenGl() const { return renderer_->usesOpenGl(); }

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

void VideoController::onPublished() {
  notifyQueued_ = false;
  Q_EMIT frameRendered();
}

void VideoController::redraw() {
  renderer_->setTargetSize(targetSize());
  renderer_->redraw();
}

QImage VideoController::currentFrame() const { return renderer_->latest(); }

quint64 VideoController::framesRendered() const { return renderer_->frames(); }

}  // namespace orvane
