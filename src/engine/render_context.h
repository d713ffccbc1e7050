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
  // OpenGL only: makes the context current, for an engine that must free the render context
  // itself because it is disposed first.
  std::function<void()> makeCurrent;
};

// Draws an engine's pictures. Made by MediaEngine::createRenderContext; free it (OpenGL: with its
// context current) before the engine is disposed.
class RenderContext {
 public:
  virtual ~RenderContext() = default;

  // `fn` runs on an engine thread whenever a new picture may be drawn; it must only queue work.
  virtual void setUpdateCallback(std::function<void()> fn) = 0;
  // Whether a new picture waits to be drawn; call before drawing.
  virtual bool frameWaiting() = 0;
  virtual void renderOpenGl(unsigned int framebuffer, QSize size) = 0;
  // `target` has the RGBX8888 format.
  virtual void renderSoftware(QImage& target) = 0;
};

}  // namespace orvane
