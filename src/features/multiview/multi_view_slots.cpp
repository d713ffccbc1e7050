#include "features/multiview/multi_view_slots.h"

#include <QPointer>

#include "core/errors/app_exception.h"
#include "core/utils/background.h"
#include "core/utils/guarded_task.h"
#include "core/utils/url_redaction.h"
#include "engine/player_session.h"

namespace orvane {

MultiViewSlots::MultiViewSlots(Deps deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {}

MultiViewSlots::~MultiViewSlots() {
  for (int i = 0; i < kSlotCount; ++i) {
    ++generations_[i];
    Held& held = slots_[i];
    if (held.player) held.player->disconnect(this);
    runDetached(release(std::move(held.controller), std::move(held.player)));
  }
}

MultiViewSlots::Slot MultiViewSlots::slot(int index) const {
  if (index < 0 || index >= kSlotCount) return {};
  const Held& held = slots_[index];
  return Slot{held.item, held.player.get(), held.controller.get(), held.message, held.loading};
}

RequestHeaders MultiViewSlots::tileHeaders() {
  return {{QStringLiteral("User-Agent"), QStringLiteral("VLC/3.0.20 LibVLC/3.0.20")},
          {QStringLiteral("Accept"), QStringLiteral("*/*")},
          {QStringLiteral("Connection"), QStringLiteral("keep-alive")}};
}

QCoro::Task<void> MultiViewSlots::release(std::unique_ptr<VideoController> controller,
                                          std::unique_ptr<MediaEngine> player) {
  // The output's render context goes while its engine still lives.
  controller.reset();
  if (player) co_await player->dispose();
}

QCoro::Task<void> MultiViewSlots::disposeSlot(int index) {
  if (index < 0 || index >= kSlotCount) co_return;
  ++generations_[index];
  Held taken = std::exchange(slots_[index], Held{});
  if (taken.player) taken.player->disconnect(this);
  Q_EMIT slotChanged(index);
  co_await release(std::move(taken.controller), std::move(taken.player));
}

QCoro::Task<void> MultiViewSlots::setGrid(int count) {
  if (count != 2 && count != 4) co_return;
  if (count == gridCount_) co_return;
  for (int i = count; i < kSlotCount; ++i) {
    QCoro::Task<void> emptying = disposeSlot(i);
    co_await guarded(this, std::move(emptying));
  }
  gridCount_ = count;
  Q_EMIT gridChanged(count);
}

QCoro::Task<void> MultiViewSlots::start(int index, MediaItem channel) {
  if (index < 0 || index >= gridCount_) co_return;
  // The emptying raises the generation before its first wait (tasks start at once): a pick made
  // while this one still waits for the old engine to go outdates it.
  QCoro::Task<void> emptying = disposeSlot(index);
  const quint64 generation = generations_[index];
  co_await guarded(this, std::move(emptying));
  if (generations_[index] != generation || index >= gridCount_) co_return;
  Held& held = slots_[index];
  held.item = channel;
  held.loading = true;
  held.message.reset();
  Q_EMIT slotChanged(index);
  QCoro::Task<void> opening = attempt(index, generation, std::move(channel));
  co_await std::move(opening);
}

QCoro::Task<void> MultiViewSlots::attempt(int index, quint64 generation, MediaItem channel) {
  QPointer<MultiViewSlots> self(this);
  const auto current = [&] { return self && generations_[index] == generation; };
  std::unique_ptr<MediaEngine> engine;
  std::unique_ptr<VideoController> controller;
  // The text, not the exception: it is read inside the handler, before any later await.
  std::optional<QString> error;
  try {
    engine = deps_.makeEngine();
    controller = std::make_unique<VideoController>(*engine, /*hardwareAcceleration=*/true);
    QCoro::Task<void> configuring =
        PlayerSession::configureNative(*engine, /*live=*/true, /*softDecode=*/false);
    co_await std::move(configuring);
    if (current()) {
      QCoro::Task<QString> resolving = deps_.resolveUrl(channel);
      const QString url = co_await std::move(resolving);
      if (current()) {
        QCoro::Task<void> opening = engine->open(url, tileHeaders(), std::nullopt, true);
        co_await std::move(opening);
      }
    }
  } catch (const AppException& e) {
    error = e.message();
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  } catch (...) {
    error = QStringLiteral("Unknown error");
  }

  if (!error && current()) {
    Held& held = slots_[index];
    MediaEngine* raw = engine.get();
    held.player = std::move(engine);
    held.controller = std::move(controller);
    held.loading = false;
    // A stream the engine cannot play fails after the open: the engine stops, and the tile then
    // shows the latest complaint. Complaints that stop nothing (a hardware decoder that is not
    // there, say) are only remembered, and a picture or a normal end forgets them.
    const auto ours = [this, index, raw] { return slots_[index].player.get() == raw; };
    connect(raw, &MediaEngine::errorText, this, [this, index, ours](const QString& text) {
      if (ours()) slots_[index].lastError = text;
    });
    const auto forget = [this, index, ours] {
      if (ours()) slots_[index].lastError.reset();
    };
    connect(raw, &MediaEngine::videoParamsChanged, this, forget);
    connect(raw, &MediaEngine::soundUnavailable, this, [this] {
      if (std::exchange(soundUnavailableReported_, true)) return;
      Q_EMIT soundUnavailable();
    });
    connect(raw, &MediaEngine::completed, this, forget);
    connect(raw, &MediaEngine::playingChanged, this, [this, index, ours](bool playing) {
      if (playing || !ours() || !slots_[index].lastError) return;
      fail(index, *slots_[index].lastError);
    });
    // The engine ending the stream with an error fails the tile too: a stream that fails at once
    // may never be reported as playing, so no stop follows.
    connect(raw, &MediaEngine::failed, this, [this, index, ours](const QString& text) {
      if (ours()) fail(index, text);
    });
    Q_EMIT slotChanged(index);
    co_return;
  }

  // An outdated or failed attempt lets its own engine go; the tile is not its to touch.
  QCoro::Task<void> releasing = release(std::move(controller), std::move(engine));
  co_await std::move(releasing);
  if (!error || !current()) co_return;
  Held& held = slots_[index];
  held.loading = false;
  held.message = deps_.friendlyError(redactUrlSecrets(*error));
  Q_EMIT slotChanged(index);
}

void MultiViewSlots::fail(int index, QString text) {
  ++generations_[index];
  Held& held = slots_[index];
  if (held.player) held.player->disconnect(this);
  runDetached(release(std::move(held.controller), std::move(held.player)));
  held.loading = false;
  held.lastError.reset();
  held.message = deps_.friendlyError(redactUrlSecrets(text));
  Q_EMIT slotChanged(index);
}

}  // namespace orvane
