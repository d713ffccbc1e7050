#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>

#include "models/catalog_snapshot.h"
#include "models/media_item.h"

namespace orvane {

// One probe of every playable item of a catalogue, recording the unreachable ones as dead-stream
// keys. Eight workers share one cursor on the UI thread's event loop; keys go to the store in
// batches of at least 40 at every 8th finished probe, and the rest at the end (also after a
// cancel). A probe failure while the computer is offline says nothing about the stream: the
// connection is checked before the scan and whenever a window of 8 probes saw a failure, and
// once it is down the scan stops and records nothing more. No failure leaves the run: a probe
// that fails counts as unreachable, a connection check that fails counts as online, and a batch
// the store refuses goes back to the keys still to store, for the next batch or the end.
class DeadStreamScan {
 public:
  static constexpr int kWorkers = 8;
  static constexpr int kBatchEvery = 8;
  static constexpr int kMinBatch = 40;

  struct Inputs {
    QList<MediaItem> items;
    QString playlistId;  // "" when no profile is active
    std::function<QCoro::Task<bool>(MediaItem)> probe;           // true: answers with media
    std::function<QCoro::Task<void>(QStringList)> addKeys;       // stores a batch
    std::function<QCoro::Task<bool>()> online;                   // the connection is up
    std::function<void()> onProgress;                            // the counts changed
  };

  // What is probed: every live channel, then movies and series entries with a stream URL.
  static QList<MediaItem> itemsOf(const CatalogSnapshot& catalog);

  explicit DeadStreamScan(Inputs inputs);

  // Runs the scan to its end (every item probed, cancelled or offline) and stores what is left.
  // Never fails. The scan must live until it completes (hold it in a shared_ptr the caller
  // keeps).
  QCoro::Task<void> run();
  // No new probe starts; probes in flight finish and their keys are still stored.
  void cancel() { cancelled_ = true; }
  // Who hears of new counts (at every 8th finished probe and the last).
  void setProgressListener(std::function<void()> listener) { in_.onProgress = std::move(listener); }

  int total() const { return int(in_.items.size()); }
  int done() const { return done_; }
  int dead() const { return dead_; }
  bool cancelled() const { return cancelled_; }
  // The connection was down: the scan stopped and dropped the keys it had not stored.
  bool wentOffline() const { return offline_; }
  // Batches handed to the store so far (the end's remainder included).
  int batches() const { return batches_; }
  // Keys found that the store refused to the end: the scan's findings were not all saved.
  const QStringList& unsaved() const { return unsaved_; }

 private:
  QCoro::Task<void> worker();
  QCoro::Task<bool> stillOnline();
  QCoro::Task<bool> probe(const MediaItem& item);
  // Hands the pending keys to the store; a refused batch goes back to pending. False then.
  QCoro::Task<bool> storePending();

  Inputs in_;
  int cursor_ = 0;
  int done_ = 0;
  int dead_ = 0;
  int failuresSinceCheck_ = 0;
  int batches_ = 0;
  QStringList pending_;
  QStringList unsaved_;
  bool cancelled_ = false;
  bool offline_ = false;
};

}  // namespace orvane
