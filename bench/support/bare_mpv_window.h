#pragma once

#include <QByteArray>
#include <QOpenGLContext>
#include <QString>
#include <QWindow>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <atomic>

#include "engine/player_session.h"

namespace orvane::bench {

// libmpv as a bare embedding shows it in a window of its own: default options, no audio output,
// the OpenGL render API drawing straight into the window's own surface on the UI thread, each
// picture put on screen as soon as the engine has one.
class BareMpvWindow : public QWindow {
 public:
  BareMpvWindow() {
    setSurfaceType(QWindow::OpenGLSurface);
    PlayerSession::ensureEngineInitialized();
    handle_ = mpv_create();
    mpv_set_option_string(handle_, "vo", "libmpv");
    mpv_set_option_string(handle_, "ao", "null");
    mpv_set_option_string(handle_, "idle", "yes");
    mpv_initialize(handle_);
  }
  ~BareMpvWindow() override {
    if (render_) {
      context_.makeCurrent(this);
      mpv_render_context_free(render_);
      context_.doneCurrent();
    }
    mpv_terminate_destroy(handle_);
  }
  BareMpvWindow(const BareMpvWindow&) = delete;
  BareMpvWindow& operator=(const BareMpvWindow&) = delete;

  // Shows the window and makes its render context; false when OpenGL is missing.
  bool start(QRect geometry) {
    setGeometry(geometry);
    show();
    context_.setFormat(requestedFormat());
    if (!context_.create() || !context_.makeCurrent(this)) return false;
    mpv_opengl_init_params gl{&BareMpvWindow::procAddress, this};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr}};
    const bool made = mpv_render_context_create(&render_, handle_, params) >= 0;
    context_.doneCurrent();
    if (!made) return false;
    mpv_render_context_set_update_callback(render_, &BareMpvWindow::onUpdate, this);
    return true;
  }

  void load(const QString& url) {
    const QByteArray u = url.toUtf8();
    const char* cmd[] = {"loadfile", u.constData(), "replace", nullptr};
    mpv_command(handle_, cmd);
  }
  void setPaused(bool paused) { mpv_set_property_string(handle_, "pause", paused ? "yes" : "no"); }
  void stop() {
    const char* cmd[] = {"stop", nullptr};
    mpv_command(handle_, cmd);
  }
  quint64 framesDrawn() const { return frames_; }

 private:
  static void* procAddress(void* data, const char* name) {
    auto* self = static_cast<BareMpvWindow*>(data);
    return reinterpret_cast<void*>(self->context_.getProcAddress(name));
  }
  static void onUpdate(void* data) {
    auto* self = static_cast<BareMpvWindow*>(data);
    if (!self->queued_.exchange(true))
      QMetaObject::invokeMethod(
          self, [self] { self->draw(); }, Qt::QueuedConnection);
  }
  void draw() {
    queued_ = false;
    if (!render_ || !(mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME)) return;
    if (!isExposed() || !context_.makeCurrent(this)) return;
    const qreal ratio = devicePixelRatio();
    mpv_opengl_fbo fbo{int(context_.defaultFramebufferObject()), int(width() * ratio),
                       int(height() * ratio), 0};
    int flip = 1;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(render_, params);
    context_.swapBuffers(this);
    ++frames_;
  }

  mpv_handle* handle_ = nullptr;
  mpv_render_context* render_ = nullptr;
  QOpenGLContext context_;
  std::atomic<bool> queued_{false};
  quint64 frames_ = 0;
};

}  // namespace orvane::bench
