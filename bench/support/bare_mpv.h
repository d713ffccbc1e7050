#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QString>

#include <mpv/client.h>
#include <mpv/render.h>

#include <atomic>
#include <chrono>
#include <optional>

#include "engine/player_session.h"
#include "media_tools.h"

namespace orvane::bench {

// libmpv as a bare embedding would use it, the peer the player's figures are set against:
// default options, no audio output, the render API in software into a small image.
class BareMpv {
 public:
  BareMpv() {
    PlayerSession::ensureEngineInitialized();
    handle_ = mpv_create();
    mpv_set_option_string(handle_, "vo", "libmpv");
    mpv_set_option_string(handle_, "ao", "null");
    mpv_initialize(handle_);
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_create(&render_, handle_, params);
    mpv_render_context_set_update_callback(render_, &BareMpv::onUpdate, this);
  }
  ~BareMpv() {
    mpv_render_context_free(render_);
    mpv_terminate_destroy(handle_);
  }
  BareMpv(const BareMpv&) = delete;
  BareMpv& operator=(const BareMpv&) = delete;

  // One property as text, as a peer tuned like our engine would set it.
  void setProperty(const char* name, const QByteArray& value) {
    mpv_set_property_string(handle_, name, value.constData());
  }

  // Milliseconds from `loadfile <url> replace` to the first picture drawn; negative when none
  // came within `limit`. With `afterRestart` only a picture drawn once the new file's playback
  // has started counts (an engine that already shows a picture keeps drawing the old one until
  // then); with `colour` only a picture whose centre has that colour.
  double load(const QString& url, bool afterRestart, std::optional<QColor> colour = std::nullopt,
              std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const QByteArray u = url.toUtf8();
    const char* cmd[] = {"loadfile", u.constData(), "replace", nullptr};
    waitRestart_ = afterRestart;
    colour_ = colour;
    started_ = false;
    firstAt_ = -1;
    timer_.start();
    mpv_command(handle_, cmd);
    spinUntil(
        [&] {
          pollEvents();
          return firstAt_ >= 0;
        },
        limit);
    return firstAt_;
  }

 private:
  static void onUpdate(void* data) {
    auto* self = static_cast<BareMpv*>(data);
    // Queued on an object of this engine's own: draws still queued when it goes die with it.
    if (!self->queued_.exchange(true))
      QMetaObject::invokeMethod(
          &self->context_, [self] { self->draw(); }, Qt::QueuedConnection);
  }
  void draw() {
    queued_ = false;
    if (!(mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME)) return;
    int size[2] = {image_.width(), image_.height()};
    size_t stride = size_t(image_.bytesPerLine());
    char format[] = "rgb0";
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, image_.bits()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(render_, params);
    if (firstAt_ < 0 && (started_ || !waitRestart_) && (!colour_ || centreIs(image_, *colour_)))
      firstAt_ = timer_.nsecsElapsed() / 1e6;
  }
  void pollEvents() {
    while (mpv_event* e = mpv_wait_event(handle_, 0)) {
      if (e->event_id == MPV_EVENT_NONE) break;
      if (e->event_id == MPV_EVENT_PLAYBACK_RESTART) started_ = true;
    }
  }

  mpv_handle* handle_ = nullptr;
  mpv_render_context* render_ = nullptr;
  QObject context_;
  std::atomic<bool> queued_{false};
  QImage image_{320, 180, QImage::Format_RGBX8888};
  QElapsedTimer timer_;
  bool waitRestart_ = false;
  std::optional<QColor> colour_;
  bool started_ = false;
  double firstAt_ = -1;
};

}  // namespace orvane::bench
