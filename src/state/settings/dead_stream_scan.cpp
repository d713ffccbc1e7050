#include "state/settings/dead_stream_scan.h"

#include <vector>

#include "catalog/dead_streams.h"

namespace orvane {

namespace {

bool hasStreamUrl(const MediaItem& item) {
  return item.streamUrl && !item.streamUrl->isEmpty();
}

}  // namespace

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
  if (!in_.online) co_return true;
  bool up = true;
  try {
    QCoro::Task<bool> checking = in_.online();
    up = co_await std::move(checking);
  } catch (...) {
    // A check that cannot tell says nothing against the verdicts: the scan goes on.
  }
  if (!up) {
    offline_ = true;
    cancelled_ = true;
    pending_.clear();
  }
  co_return up;
}

QCoro::Task<bool> DeadStreamScan::probe(const MediaItem& item) {
  try {
    QCoro::Task<bool> probing = in_.probe(item);
    const bool reachable = co_await std::move(probing);
    co_return reachable;
  } catch (...) {
    co_return false;
  }
}

QCoro::Task<bool> DeadStreamScan::storePending() {
  QStringList batch = std::move(pending_);
  pending_.clear();
  ++batches_;
  try {
    QCoro::Task<void> storing = in_.addKeys(batch);
    co_await std::move(storing);
    co_return true;
  } catch (...) {
    // Kept for the next batch: keys found meanwhile follow them.
    pending_ = batch + pending_;
    co_return false;
  }
}

QCoro::Task<void> DeadStreamScan::run() {
  if (!co_await stillOnline()) co_return;
  std::vector<QCoro::Task<void>> workers;
  workers.reserve(kWorkers);
  // Tasks start at once; each runs until the cursor passes the end or the scan stops.
  for (int i = 0; i < kWorkers; ++i) workers.push_back(worker());
  for (QCoro::Task<void>& w : workers) co_await std::move(w);
  if (pending_.isEmpty() || offline_) co_return;
  if (!co_await storePending()) {
    unsaved_ = pending_;
    pending_.clear();
  }
}

QCoro::Task<void> DeadStreamScan::worker() {
  while (!cancelled_) {
    const int index = cursor_++;
    if (index >= total()) co_return;
    const MediaItem item = in_.items.at(index);
    const bool reachable = co_await probe(item);
    if (offline_) co_return;  // a verdict from a probe that ran while offline means nothing
    ++done_;
    if (!reachable) {
      pending_.append(deadStreamKey(in_.playlistId, item));
      ++dead_;
      ++failuresSinceCheck_;
    }
    if (done_ % kBatchEvery != 0 && done_ != total()) continue;
    if (failuresSinceCheck_ > 0) {
      failuresSinceCheck_ = 0;
      if (!co_await stillOnline()) {
        if (in_.onProgress) in_.onProgress();
        co_return;
      }
    }
    if (pending_.size() >= kMinBatch) co_await storePending();
    if (in_.onProgress) in_.onProgress();
  }
}

}  // namespace orvane
