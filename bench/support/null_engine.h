#pragma once

#include "engine/media_engine.h"

namespace orvane::bench {

// An engine that takes every command at once and plays nothing: for measuring the player's own
// work on the UI thread without the media engine's.
class NullEngine final : public MediaEngine {
 public:
  bool isPlaying() const override { return playing_; }
  bool isBuffering() const override { return false; }
  qint64 positionMs() const override { return 0; }
  qint64 durationMs() const override { return 0; }
  VideoParams videoParams() const override { return {}; }
  MediaTracks tracks() const override { return {}; }
  QCoro::Task<void> open(QString, RequestHeaders, std::optional<qint64>, bool play) override {
    playing_ = play;
    co_return;
  }
  QCoro::Task<void> play() override {
    playing_ = true;
    co_return;
  }
  QCoro::Task<void> pause() override {
    playing_ = false;
    co_return;
  }
  QCoro::Task<void> playOrPause() override {
    playing_ = !playing_;
    co_return;
  }
  QCoro::Task<void> seek(qint64) override { co_return; }
  QCoro::Task<void> setRate(double) override { co_return; }
  QCoro::Task<void> setVolume(double) override { co_return; }
  QCoro::Task<void> setTrack(TrackKind, QString) override { co_return; }
  QCoro::Task<void> addSubtitle(QString, QString) override { co_return; }
  QCoro::Task<void> setProperty(QString, QString) override { co_return; }
  QCoro::Task<void> dispose() override { co_return; }
  std::unique_ptr<RenderContext> createRenderContext(const RenderSetup&) override {
    return nullptr;
  }

 private:
  bool playing_ = false;
};

}  // namespace orvane::bench
