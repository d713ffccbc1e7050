/*
 * Probes every playable catalogue item with a fixed number of cooperative workers that share one
 * cursor. Each worker records the key of each unreachable item, and the keys are stored in batches
 * through addKeys. run first confirms the connection, then awaits all workers and stores what is
 * left. A failed connection check stops every worker and drops the keys not yet stored.
 */
#include "features/settings/providers/dead_stream_scan.h"

#include <vector>

#include "core/catalog/dead_streams.h"

namespace orvane {

namespace {

bool hasStreamUrl(const MediaItem& item) {
  return item.streamUrl && !item.streamUrl->isEmpty();
}

}  // namespace

// Live streams go in whole; movies and series go in only when they carry a non-empty stream URL.
QList<MediaItem> DeadStreamScan::itemsOf(const CatalogSnapshot& catalog) {
  QList<MediaItem> items = catalog.liveStreams;
  for (const MediaItem& item : catalog.vodStreams)
    if (hasStreamUrl(item)) items.append(item);
  for (const MediaItem& item : catalog.seriesList)
    if (hasStreamUrl(item)) items.append(item);
  return items;
}

DeadStreamScan::DeadStreamScan(Inputs inputs) : in_(std::move(inputs)) {}

QCoro::Task<bool> DeadStreamScan::stillOnline() {
  // With no online check supplied, the scan always counts as online.
  if (!in_.online) co_return true;
  const bool up = co_await in_.online();
  if (!up) {
    offline_ = true;
    cancelled_ = true;
    pending_.clear();
  }
  co_return up;
}

QCoro::Task<void> DeadStreamScan::run() {
  if (!co_await stillOnline()) co_return;
  std::vector<QCoro::Task<void>> workers;
  workers.reserve(kWorkers);
  // Tasks start at once; each runs until the cursor passes the end or the scan stops.
  for (int i = 0; i < kWorkers; ++i) workers.push_back(worker());
  for (QCoro::Task<void>& w : workers) co_await std::move(w);
  if (!pending_.isEmpty() && !offline_) {
    QStringList rest = std::move(pending_);
    pending_.clear();
    ++batches_;
    QCoro::Task<void> storing = in_.addKeys(std::move(rest));
    co_await std::move(storing);
  }
}

QCoro::Task<void> DeadStreamScan::worker() {
  while (!cancelled_) {
    // The index is taken before any wait, so two workers never get the same one.
    const int index = cursor_++;
    if (index >= total()) co_return;
    const MediaItem item = in_.items.at(index);
    QCoro::Task<bool> probing = in_.probe(item);
    const bool reachable = co_await std::move(probing);
    if (offline_) co_return;  // a verdict from a probe that ran while offline means nothing
    ++done_;
    if (!reachable) {
      pending_.append(deadStreamKey(in_.playlistId, item));
      ++dead_;
      ++failuresSinceCheck_;
    }
    // The batch work below runs only on every kBatchEvery-th result or on the last one. The
    // connection is rechecked only if some probe failed since the previous check, so a run of
    // reachable items costs no check.
    if (done_ % kBatchEvery != 0 && done_ != total()) continue;
    if (failuresSinceCheck_ > 0) {
      failuresSinceCheck_ = 0;
      if (!co_await stillOnline()) {
        if (in_.onProgress) in_.onProgress();
        co_return;
      }
    }
    // Keys are stored only once at least kMinBatch have gathered; a smaller remainder waits for
    // the flush at the end of run.
    if (pending_.size() >= kMinBatch) {
      QStringList batch = std::move(pending_);
      pending_.clear();
      ++batches_;
      QCoro::Task<void> storing = in_.addKeys(std::move(batch));
      co_await std::move(storing);
    }
    if (in_.onProgress) in_.onProgress();
  }
}

}  // namespace orvane
