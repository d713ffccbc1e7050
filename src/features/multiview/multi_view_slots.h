#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "engine/media_engine.h"
#include "engine/video_controller.h"
#include "models/media_item.h"

namespace orvane {

// The four tiles of the multiview screen, each with an engine of its own, apart from the app's
// playback session. A tile plays the one resolved URL of its channel; a failed attempt leaves
// the channel in the tile with the viewer's words for the error.
//
// Every start and every emptying of a tile raises the tile's generation; an attempt that finds
// its generation outdated after an await lets its own engine go instead of storing it, so a
// re-pick while a tile is still opening, or a shrink of the grid meanwhile, leaves no engine
// that nobody owns. Engines are let go through their dispose (teardown on a worker thread);
// the output goes first, on the UI thread. Destroying the object lets every engine go without
// waiting. Everything runs on the UI thread.
class MultiViewSlots : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSlotCount = 4;

  struct Deps {
    // A new engine with the default buffer profile; throws when none can be made.
    std::function<std::unique_ptr<MediaEngine>()> makeEngine;
    // The channel's stream URL; throws when it has none.
    std::function<QCoro::Task<QString>(MediaItem)> resolveUrl;
    // The viewer's words for an error text.
    std::function<QString(const QString&)> friendlyError;
  };

  struct Slot {
    std::optional<MediaItem> item;
    MediaEngine* player = nullptr;
    VideoController* controller = nullptr;
    std::optional<QString> message;
    bool loading = false;
  };

  explicit MultiViewSlots(Deps deps, QObject* parent = nullptr);
  ~MultiViewSlots() override;

  int gridCount() const { return gridCount_; }
  Slot slot(int index) const;

  // Empties the tile, then opens `channel` in it with a new engine.
  QCoro::Task<void> start(int index, MediaItem channel);
  // 2 or 4 tiles; the tiles past the new count are emptied first, in order.
  QCoro::Task<void> setGrid(int count);
  // Empties the tile and lets its engine go; completes once the engine has gone.
  QCoro::Task<void> disposeSlot(int index);

  // The request headers every tile sends.
  static RequestHeaders tileHeaders();

 Q_SIGNALS:
  void slotChanged(int index);
  void gridChanged(int count);
  // No sound device could be opened: the tiles play without sound. Once per object.
  void soundUnavailable();

 private:
  struct Held {
    std::optional<MediaItem> item;
    std::unique_ptr<MediaEngine> player;
    std::unique_ptr<VideoController> controller;
    std::optional<QString> message;
    bool loading = false;
    std::optional<QString> lastError;  // the engine's latest complaint while it plays
  };

  QCoro::Task<void> attempt(int index, quint64 generation, MediaItem channel);
  // `text` by value: it may be the slot's own remembered complaint.
  void fail(int index, QString text);
  static QCoro::Task<void> release(std::unique_ptr<VideoController> controller,
                                   std::unique_ptr<MediaEngine> player);

  Deps deps_;
  int gridCount_ = 4;
  std::array<Held, kSlotCount> slots_;
  std::array<quint64, kSlotCount> generations_{};
  bool soundUnavailableReported_ = false;
};

}  // namespace orvane
