#pragma once

#include <QImage>
#include <QSize>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>

class QOffscreenSurface;

namespace orvane {

class MediaEngine;

// Draws one engine's pictures on a thread of its own into an image in memory, which views paint
// like any other picture. So the engine's output never waits for the UI thread (it waits for a
// draw at every stream change), the UI thread never waits for a picture's display time, and the
// window stays a plain one: a window composed through OpenGL draws all of itself again for every
// picture, which with software OpenGL cost more than the picture did.
//
// Where the application has OpenGL on a graphics driver the engine draws into a framebuffer of a
// context that is current on the drawing thread alone, and the picture is read back; otherwise
// (no OpenGL, or OpenGL emulated on the CPU) it draws in software. Made and destroyed on the UI thread; the other calls are safe from any thread.
// `published` runs on the drawing thread after each new picture and may only queue work; it is
// not called once destruction has begun.
class VideoRenderer {
 public:
  VideoRenderer(MediaEngine& engine, std::function<void()> published);
  // Frees the engine's render context on the drawing thread, then ends the thread. Waits for that
  // a few seconds at most: a free that the engine holds up longer is left to finish on its own
  // (the engine's teardown waits for it), so the UI thread never hangs on the engine.
  ~VideoRenderer();
  VideoRenderer(const VideoRenderer&) = delete;
  VideoRenderer& operator=(const VideoRenderer&) = delete;

  // Whether the engine gave a render context (a fake engine gives none).
  bool valid() const { return valid_; }
  bool usesOpenGl() const { return openGl_; }

  // The size, in device pixels, of the pictures drawn from now on.
  void setTargetSize(QSize size);
  // Draws the current picture again at the target size (nothing before the first picture).
  void redraw();
  // The latest picture; null before the first. RGB32 (RGBX8888 from OpenGL ES).
  QImage latest() const;
  quint64 frames() const;

  // What the drawing thread and the others share; it outlives this object while a free runs on.
  struct Shared {
    mutable std::mutex mutex;
    QImage front;
    QSize target{16, 16};
    quint64 frames = 0;
    std::function<void()> published;
  };

 private:
  class Worker;

  std::shared_ptr<Shared> shared_;
  std::unique_ptr<QThread> thread_;
  std::unique_ptr<QOffscreenSurface> surface_;
  std::unique_ptr<Worker> worker_;
  bool valid_ = false;
  bool openGl_ = false;
};

}  // namespace orvane
