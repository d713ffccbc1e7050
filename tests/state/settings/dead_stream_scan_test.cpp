/*
 * Tests DeadStreamScan, which probes media items with a bounded number of workers, counts the dead
 * ones, hands their keys to a store in batches and reports progress. The fixture's probe finishes
 * after a 1 ms timer turn and tracks how many probes run at once. The fixture's addKeys records
 * each batch before passing it to the scope's DeadStreamsController, and the online check returns
 * a flag. The tests cover batching, cancelling, shared URLs, going offline, a store or probe that
 * throws, and which catalogue items are scanned.
 */
#include "state/settings/dead_stream_scan.h"

#include <QTimer>

#include <stdexcept>

#include <QCoroTimer>

#include "catalog/dead_streams.h"
#include "storage/library_store.h"
#include "state/dead_streams_controller.h"
#include "state/scope_fixture.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

// Each index gets its own URL, so keys differ unless a test passes a shared url. The probes here
// never contact the URL; the test's predicate decides liveness.
MediaItem liveAt(int i, const QString& url = {}) {
  MediaItem item = mediaItem(QStringLiteral("live_%1").arg(i), ContentType::live,
                             url.isEmpty() ? QStringLiteral("http://127.0.0.1:9/%1.ts").arg(i) : url);
  return item;
}

// Probes that answer after a turn of the event loop; the test decides which are dead.
class DeadStreamScanTest : public ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    makeScope();
  }

  DeadStreamScan::Inputs inputs(QList<MediaItem> items, std::function<bool(const MediaItem&)> alive) {
    DeadStreamScan::Inputs in;
    in.items = std::move(items);
    in.playlistId = QStringLiteral("p1");
    // The counters live in the fixture, so they span every probe of a run. inFlight_ rises before
    // the await and falls after it, so maxInFlight_ records the most probes suspended at once.
    // onProbe_ runs after the decrement, which lets a test act in the middle of a scan.
    in.probe = [this, alive](MediaItem item) -> QCoro::Task<bool> {
      ++started_;
      ++inFlight_;
      maxInFlight_ = std::max(maxInFlight_, inFlight_);
      // Awaiting the timer yields to the event loop, so other workers start before this probe
      // finishes.
      QTimer turn;
      turn.setSingleShot(true);
      turn.start(1);
      co_await turn;
      --inFlight_;
      if (onProbe_) onProbe_();
      co_return alive(item);
    };
    DeadStreamsController* dead = &scope_->deadStreams();
    in.addKeys = [this, dead](QStringList keys) -> QCoro::Task<void> {
      // Records scan.done() at handover (or -1 when no test set done_) together with the batch
      // size. It then awaits the real store, so a store failure reaches the scan.
      batches_.append({done_ ? done_() : -1, int(keys.size())});
      QCoro::Task<void> storing = dead->addKeys(std::move(keys));
      co_await std::move(storing);
    };
    in.online = [this]() -> QCoro::Task<bool> { co_return online_; };
    return in;
  }

  QStringList stored() { return storage_->library().deadStreamKeys(); }

  int started_ = 0;
  int inFlight_ = 0;
  int maxInFlight_ = 0;
  bool online_ = true;
  std::function<void()> onProbe_;
  std::function<int()> done_;
  QList<std::pair<int, int>> batches_;  // (done when handed over, size)
};

TEST_F(DeadStreamScanTest, ThreeItemsRedrawOnceAndAreStoredAtTheEnd) {
  DeadStreamScan scan(inputs({liveAt(1), liveAt(2), liveAt(3)}, [](const MediaItem& i) {
    return i.id != QLatin1String("live_2");
  }));
  QList<int> redraws;
  // With three items the listener fires once, with done already at 3, and the single dead key goes
  // out in one batch.
  scan.setProgressListener([&] { redraws.append(scan.done()); });
  runTask(scan.run());
  EXPECT_EQ(redraws, QList<int>{3});
  EXPECT_EQ(scan.dead(), 1);
  EXPECT_EQ(batches_.size(), 1);
  EXPECT_EQ(stored(), QStringList{deadStreamKey(QStringLiteral("p1"), liveAt(2))});
}

TEST_F(DeadStreamScanTest, ManyDeadGoInBatchesOfFortyAndAllAreStored) {
  QList<MediaItem> items;
  for (int i = 0; i < 100; ++i) items.append(liveAt(i));
  DeadStreamScan scan(inputs(items, [](const MediaItem&) { return false; }));
  // The first batch is handed over at exactly 40 done and holds at least 40 keys. 100 items keep
  // every worker busy, so the peak concurrency must equal kWorkers and never exceed it.
  done_ = [&] { return scan.done(); };
  runTask(scan.run());
  ASSERT_GE(batches_.size(), 2);
  EXPECT_EQ(batches_.first().first, 40);
  EXPECT_GE(batches_.first().second, 40);
  EXPECT_EQ(stored().size(), 100);
  EXPECT_LE(maxInFlight_, DeadStreamScan::kWorkers);
  EXPECT_EQ(maxInFlight_, DeadStreamScan::kWorkers);
}

TEST_F(DeadStreamScanTest, CancelStartsNoNewProbeAndKeepsWhatWasInFlight) {
  QList<MediaItem> items;
  for (int i = 0; i < 50; ++i) items.append(liveAt(i));
  DeadStreamScan scan(inputs(items, [](const MediaItem&) { return false; }));
  int startedAtCancel = -1;
  // Once 3 probes are done, this cancels the scan and takes a snapshot of started_. No probe may
  // start afterwards, yet those already in flight still finish and count, and each dead one is
  // stored.
  onProbe_ = [&] {
    if (startedAtCancel < 0 && scan.done() >= 3) {
      scan.cancel();
      startedAtCancel = started_;
    }
  };
  runTask(scan.run());
  EXPECT_EQ(started_, startedAtCancel);
  EXPECT_EQ(scan.done(), started_);  // every probe in flight finished and counted
  EXPECT_EQ(stored().size(), scan.dead());
  EXPECT_LT(scan.done(), 50);
}

TEST_F(DeadStreamScanTest, EqualUrlsGiveOneKeyAndNoActiveProfileGivesABarePrefix) {
  const QString url = QStringLiteral("http://127.0.0.1:9/same.ts");
  DeadStreamScan::Inputs in = inputs({liveAt(1, url), liveAt(2, url)}, [](const MediaItem&) { return false; });
  // With an empty playlist id the key has a bare prefix. Two items sharing one URL both count as
  // dead but produce a single stored key.
  in.playlistId.clear();
  DeadStreamScan scan(std::move(in));
  runTask(scan.run());
  EXPECT_EQ(scan.dead(), 2);
  EXPECT_EQ(stored(), QStringList{deadStreamKey(QString(), liveAt(1, url))});
}

TEST_F(DeadStreamScanTest, OfflineStopsTheScanAndRecordsNothing) {
  QList<MediaItem> items;
  for (int i = 0; i < 60; ++i) items.append(liveAt(i));
  // Offline from the start: no probe at all.
  online_ = false;
  // The flag is false before run(), so no probe starts and the scan reports wentOffline.
  DeadStreamScan before(inputs(items, [](const MediaItem&) { return false; }));
  runTask(before.run());
  EXPECT_EQ(started_, 0);
  EXPECT_TRUE(before.wentOffline());

  // The connection drops while probes fail: the scan stops, nothing is stored.
  online_ = true;
  DeadStreamScan during(inputs(items, [](const MediaItem&) { return false; }));
  // After 5 probes are done the connection reads as offline. The scan must stop short of 60 probes
  // and store none of the keys it found.
  onProbe_ = [&] {
    if (during.done() >= 5) online_ = false;
  };
  runTask(during.run());
  EXPECT_TRUE(during.wentOffline());
  EXPECT_LT(started_, 60);
  EXPECT_TRUE(stored().isEmpty());
}

// No failure leaves the run: every way out ends it with what was found kept or reported.
TEST_F(DeadStreamScanTest, ARefusedBatchIsStoredWithTheNextAndNothingIsLost) {
  QList<MediaItem> items;
  for (int i = 0; i < 100; ++i) items.append(liveAt(i));
  DeadStreamScan::Inputs in = inputs(items, [](const MediaItem&) { return false; });
  // The store refuses its first batch, as a full disk would, then takes the rest.
  int refusals = 1;
  // Wraps the fixture's store so the first call throws and later calls pass through. The refused
  // keys must travel with a later batch, so all 100 end up stored and unsaved() is empty.
  const auto store = in.addKeys;
  in.addKeys = [&refusals, store](QStringList keys) -> QCoro::Task<void> {
    if (refusals-- > 0) throw std::runtime_error("database or disk is full");
    co_await store(std::move(keys));
  };
  DeadStreamScan scan(std::move(in));
  runTask(scan.run());
  EXPECT_EQ(scan.done(), 100);
  EXPECT_EQ(stored().size(), 100);
  EXPECT_TRUE(scan.unsaved().isEmpty());
}

TEST_F(DeadStreamScanTest, AStoreThatNeverTakesTheKeysEndsTheRunWithThemUnsaved) {
  QList<MediaItem> items;
  for (int i = 0; i < 50; ++i) items.append(liveAt(i));
  DeadStreamScan::Inputs in = inputs(items, [](const MediaItem&) { return false; });
  // The store always throws. The run still finishes all 50 probes and keeps every dead key in
  // unsaved().
  in.addKeys = [](QStringList) -> QCoro::Task<void> {
    throw std::runtime_error("database or disk is full");
    co_return;
  };
  DeadStreamScan scan(std::move(in));
  runTask(scan.run());
  EXPECT_EQ(scan.done(), 50);
  EXPECT_EQ(scan.unsaved().size(), 50);
  EXPECT_TRUE(stored().isEmpty());
}

TEST_F(DeadStreamScanTest, AFailingProbeIsDeadAndAFailingCheckIsOnline) {
  DeadStreamScan::Inputs in =
      inputs({liveAt(1), liveAt(2), liveAt(3)}, [](const MediaItem&) { return true; });
  const auto probe = in.probe;
  // Only live_2's probe throws, and the scan counts it as dead. The online check also throws, and
  // the scan treats that as online, so it does not stop.
  in.probe = [probe](MediaItem item) -> QCoro::Task<bool> {
    if (item.id == QLatin1String("live_2")) throw std::runtime_error("probe failed");
    co_return co_await probe(std::move(item));
  };
  in.online = []() -> QCoro::Task<bool> {
    throw std::runtime_error("no answer");
    co_return false;
  };
  DeadStreamScan scan(std::move(in));
  runTask(scan.run());
  EXPECT_FALSE(scan.wentOffline());
  EXPECT_EQ(scan.dead(), 1);
  EXPECT_EQ(stored(), QStringList{deadStreamKey(QStringLiteral("p1"), liveAt(2))});
}

// itemsOf keeps every live stream, with or without a URL. Movies and series are kept only with a
// non-empty URL, so m1, m3 and s2 are dropped.
TEST(DeadStreamScanItems, LiveAlwaysThenMoviesAndSeriesWithAUrl) {
  CatalogSnapshot s;
  s.liveStreams = {mediaItem("l1", ContentType::live), mediaItem("l2", ContentType::live, "http://x/2")};
  s.vodStreams = {mediaItem("m1", ContentType::vod), mediaItem("m2", ContentType::vod, "http://x/m2"),
                  mediaItem("m3", ContentType::vod, "")};
  s.seriesList = {mediaItem("s1", ContentType::series, "http://x/s1"), mediaItem("s2", ContentType::series)};
  QStringList ids;
  for (const MediaItem& item : DeadStreamScan::itemsOf(s)) ids << item.id;
  EXPECT_EQ(ids, (QStringList{"l1", "l2", "m2", "s1"}));
}

}  // namespace
