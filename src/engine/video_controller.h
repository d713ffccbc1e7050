#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <atomic>
#include <memory>

#include "engine/media_engine.h"

class QWidget;

namespace orvane {

class VideoRenderer;
class VideoView;

// The picture output bound to one engine: its one render context and its one view. The pictures
// are drawn on a thread of their own (see VideoRenderer) into an image that the view paints, so
// the view may move between the full-screen player, the mini player and the multiview tiles
// (even across windows) without the engine losing its video. Drawing goes on while no view is
// shown, at a small size. Destroy it before the engine is disposed.
class VideoController : public QObject {
  Q_OBJECT
 public:
  // `hardwareAcceleration` false keeps the engine from hardware decoding from the start.
  VideoController(MediaEngine& engine, bool hardwareAcceleration, QObject* parent = nullptr);
  ~VideoController() override;

  bool hardwareAcceleration() const { return hardwareAcceleration_; }
  bool usesOpenGl() const;

  // The one view; made when first asked. Users place it in their layout and hand it back
  // (setParent(nullptr)) before they go; a view destroyed with its parent is made anew.
  QWidget* view();
  // The latest picture as drawn, or a null image before the first one.
  QImage currentFrame() const;
  quint64 framesRendered() const;

  // Draws the current picture again at the view's size (after its size or visibility changed).
  void redraw();

 Q_SIGNALS:
  // A new picture is ready (signals of several pictures in a row may come as one).
  void frameRendered();

 private:
  void onPublished();
  QSize targetSize() const;

  MediaEngine& engine_;
  bool hardwareAcceleration_;
  std::unique_ptr<VideoRenderer> renderer_;
  QPointer<VideoView> view_;
  std::atomic<bool> notifyQueued_{false};
};

}  // namespace orvane
