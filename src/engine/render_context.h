#pragma once

#include <QImage>
#include <QSize>

#include <functional>

namespace orvane {

// How a render context draws: into an OpenGL framebuffer of a context that is current while it
// is made, used and freed, or into a QImage in memory where no OpenGL context exists.
struct RenderSetup {
  enum class Api { openGl, software };
  Api api = Api::software;
  // OpenGL only: resolves GL function names in the current context.
  std::function<void*(const char* name)> glProcAddress;
  // For an engine that must free the render context itself because it is disposed first: queues
  // `release` to run on the thread that draws (OpenGL: with the context current there), after
  // which nothing is drawn; returns at once. Safe to call from the UI thread after the drawing
  // thread has gone (then the context was freed already). Empty: `release` runs on the calling
  // thread.
  std::function<void(const std::function<void()>& release)> releaseOnDrawingThread;
};

// Draws an engine's pictures. Made by MediaEngine::createRenderContext; free it (OpenGL: with its
// context current) before the engine is disposed. Every call but the engine's comes from one
// drawing thread, which must not wait for the UI thread: the engine's output waits for a draw
// whenever it changes streams.
class RenderContext {
 public:
  virtual ~RenderContext() = default;

  // `fn` runs on an engine thread whenever a new picture may be drawn; it must only queue work.
  virtual void setUpdateCallback(std::function<void()> fn) = 0;
  // Whether a new picture waits to be drawn; call before drawing.
  virtual bool frameWaiting() = 0;
  virtual void renderOpenGl(unsigned int framebuffer, QSize size) = 0;
  // `target` has the RGB32 (as the screen's pixels) or RGBX8888 format.
  virtual void renderSoftware(QImage& target) = 0;
};

}  // namespace orvane
