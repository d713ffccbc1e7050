#pragma once

#include <QByteArray>
#include <QKeyEvent>
#include <QString>
#include <QStringList>
#include <QWindow>

#include <mpv/client.h>

#include "engine/player_session.h"

namespace orvane::bench {

// libmpv as a bare embedding shows it in a window of its own: default options, no audio output,
// and the engine's own video output in the window (`wid`), drawn by the engine's own thread with
// OpenGL and put on screen as soon as it has a picture. The UI thread only reads keys and
// commands: it never draws. The Up key loads the next of the channels given, as a viewer's zap.
class BareMpvWindow : public QWindow {
 public:
  BareMpvWindow() {
    PlayerSession::ensureEngineInitialized();
    handle_ = mpv_create();
  }
  ~BareMpvWindow() override { mpv_terminate_destroy(handle_); }
  BareMpvWindow(const BareMpvWindow&) = delete;
  BareMpvWindow& operator=(const BareMpvWindow&) = delete;

  // Shows the window and starts the engine drawing into it; false when the engine does not start.
  bool start(QRect geometry) {
    setGeometry(geometry);
    show();
    const QByteArray wid = QByteArray::number(qulonglong(winId()));
    mpv_set_option_string(handle_, "wid", wid.constData());
    mpv_set_option_string(handle_, "vo", "gpu");
    // Software OpenGL, as the app has here; the engine passes it over unless told.
    mpv_set_option_string(handle_, "gpu-sw", "yes");
    mpv_set_option_string(handle_, "ao", "null");
    mpv_set_option_string(handle_, "idle", "yes");
    // Keys reach this window, not the engine's own inside it.
    mpv_set_option_string(handle_, "input-vo-keyboard", "no");
    mpv_set_option_string(handle_, "input-cursor", "no");
    return mpv_initialize(handle_) >= 0;
  }

  void setChannels(const QStringList& urls) { channels_ = urls; }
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

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() != Qt::Key_Up || event->isAutoRepeat() || channels_.isEmpty()) return;
    channel_ = (channel_ + 1) % int(channels_.size());
    setPaused(false);
    load(channels_.at(channel_));
  }

 private:
  mpv_handle* handle_ = nullptr;
  QStringList channels_;
  int channel_ = 0;
};

}  // namespace orvane::bench
