#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <atomic>
#include <memory>

#include "engine/media_engine.h"

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QWidget;

namespace orvane {

class VideoView;

// The picture output bound to one engine: its one render context and its one view. With an
// OpenGL context available it draws into a framebuffer of its own context, shared with every
// window, so the view may move between the full-screen player and the mini player (even across
// windows) without the engine losing its video; without one it draws in software into a QImage.
// Drawing runs on the UI thread whenever the engine has a new picture, also while no view is
// shown. Destroy it before the engine is disposed.
class VideoController : public QObject {
  Q_OBJECT
 public:
  // `hardwareAcceleration` false keeps the engine from hardware decoding from the start.
  VideoController(MediaEngine& engine, bool hardwareAcceleration, QObject* parent = nullptr);
  ~VideoController() override;

  bool hardwareAcceleration() const { return hardwareAcceleration_; }
  bool usesOpenGl() const { return glContext_ != nullptr; }

  // The one view; made when first asked. Users place it in their layout and hand it back
  // (setParent(nullptr)) before they go; a view destroyed with its parent is made anew.
  QWidget* view();
  // The latest picture as drawn, or a null image before the first one. OpenGL reads it back.
  QImage currentFrame() const;
  quint64 framesRendered() const { return frames_; }

  // Draws the current picture again (after the view's size changed).
  void redraw();

  // For the view's OpenGL child: the framebuffer's texture and size, 0 before the first picture.
  unsigned int frameTexture() const;
  QSize frameSize() const { return frameSize_; }

 Q_SIGNALS:
  void frameRendered();

 private:
  Q_INVOKABLE void renderPending();
  void render(bool force);
  bool setUpOpenGl();
  QSize targetSize() const;

  MediaEngine& engine_;
  bool hardwareAcceleration_;
  std::unique_ptr<QOpenGLContext> glContext_;
  std::unique_ptr<QOffscreenSurface> surface_;
  std::unique_ptr<QOpenGLFramebufferObject> fbo_;
  std::unique_ptr<RenderContext> render_;
  QImage image_;
  QSize frameSize_;
  QPointer<VideoView> view_;
  std::atomic<bool> renderQueued_{false};
  quint64 frames_ = 0;
};

}  // namespace orvane
