#include "state/history_controller.h"

#include <QSignalSpy>

#include "storage/library_store.h"
#include "scope_fixture.h"

using namespace orvane;
using namespace orvane::testing;
using std::chrono::seconds;

namespace {

class HistoryControllerTest : public ScopeTest {
 protected:
  HistoryController& history() {
    if (!scope_) makeScope();
    return scope_->history();
  }
  WatchProgress progress(const QString& id, qint64 positionMs,
                         ContentType type = ContentType::vod) {
    WatchProgress p;
    p.id = id;
    p.type = type;
    p.title = QStringLiteral("Title ") + id;
    p.positionMs = positionMs;
    p.durationMs = 3'600'000;
    p.updatedAt = clock_.now();
    return p;
  }
  qint64 storedPosition(const QString& id) {
    for (const WatchProgress& p : storage_->library().getHistory())
      if (p.id == id) return p.positionMs;
    return -1;
  }
  qint64 shownPosition(const QString& id) {
    for (const WatchProgress& p : history().state())
      if (p.id == id) return p.positionMs;
    return -1;
  }
};

TEST_F(HistoryControllerTest, RepeatedSavesOfOneItemRefreshTheListAtMostEvery20Seconds) {
  struct Step {
    int afterSeconds;
    const char* id;
    qint64 positionMs;
    bool refreshes;
  };
  const Step steps[] = {
      {0, "vod_1", 60'000, true},                                // first save after start
      {10, "vod_1", 65'000, false},                              // +10 s, +5,000 ms
      {9, "vod_1", 74'999, false},                               // 19 s, 14,999 ms
      {0, "vod_1", 75'000, true},                                // 19 s, 15,000 ms
      {10, "vod_1", 90'000, true},                               // +10 s, +15,000 ms
      {5, "vod_2", 1'000, true},                                 // another item
      {5, "vod_2", 2'000, false},   {15, "vod_2", 3'000, true},  // 20 s since its last refresh
      {1, "vod_1", 90'500, true},                                // the last shown item changed
  };
  HistoryController& h = history();
  QSignalSpy refreshed(&h, &HistoryController::entriesChanged);
  for (const Step& step : steps) {
    clock_.advance(seconds(step.afterSeconds));
    const int before = refreshed.count();
    runTask(h.save(progress(QString::fromLatin1(step.id), step.positionMs)));
    EXPECT_EQ(refreshed.count() - before, step.refreshes ? 1 : 0)
        << step.id << " " << step.positionMs;
    // The write itself is never skipped.
    EXPECT_EQ(storedPosition(QString::fromLatin1(step.id)), step.positionMs);
  }
  EXPECT_EQ(shownPosition(QStringLiteral("vod_2")), 3'000);
}

TEST_F(HistoryControllerTest, TheLiveChannelAlreadyFirstIsWrittenButNotRepublished) {
  HistoryController& h = history();
  runTask(h.save(progress(QStringLiteral("live_7"), 0, ContentType::live)));
  ASSERT_EQ(h.state().size(), 1);
  QSignalSpy refreshed(&h, &HistoryController::entriesChanged);
  WatchProgress again = progress(QStringLiteral("live_7"), 0, ContentType::live);
  again.title = QStringLiteral("Renamed");
  runTask(h.save(again));
  EXPECT_EQ(refreshed.count(), 0);
  EXPECT_EQ(storage_->library().getHistory().first().title, QStringLiteral("Renamed"));

  // Another live channel is not first: it is shown.
  runTask(h.save(progress(QStringLiteral("live_8"), 0, ContentType::live)));
  EXPECT_EQ(refreshed.count(), 1);
}

TEST_F(HistoryControllerTest, ClearDuringAPendingSaveKeepsTheListEmpty) {
  HistoryController& h = history();
  runTask(h.save(progress(QStringLiteral("vod_1"), 1'000)));
  ASSERT_EQ(h.state().size(), 1);
  auto pendingSave = h.save(progress(QStringLiteral("vod_2"), 2'000));
  ASSERT_FALSE(pendingSave.isReady()) << "the write finished before clear could run";
  runTask(h.clear());
  runTask(std::move(pendingSave));
  EXPECT_TRUE(h.state().isEmpty());
}

TEST_F(HistoryControllerTest, RemovalsAndClearLive) {
  HistoryController& h = history();
  runTask(h.save(progress(QStringLiteral("live_1"), 0, ContentType::live)));
  runTask(h.save(progress(QStringLiteral("vod_1"), 5'000)));
  runTask(h.save(progress(QStringLiteral("live_2"), 0, ContentType::live)));
  runTask(h.save(progress(QStringLiteral("series_1"), 5'000, ContentType::series)));
  ASSERT_EQ(h.state().size(), 4);

  QSignalSpy changed(&h, &HistoryController::entriesChanged);
  runTask(h.removeMany({}));
  EXPECT_EQ(changed.count(), 0);

  runTask(h.clearLive());
  QStringList ids;
  for (const WatchProgress& p : h.state()) ids.append(p.id);
  ids.sort();
  EXPECT_EQ(ids, (QStringList{QStringLiteral("series_1"), QStringLiteral("vod_1")}));
  EXPECT_EQ(storage_->library().getHistory().size(), 2);

  const int before = changed.count();
  runTask(h.clearLive());  // no live entries left
  EXPECT_EQ(changed.count(), before);

  runTask(h.remove(QStringLiteral("vod_1")));
  ASSERT_EQ(h.state().size(), 1);
  EXPECT_EQ(h.state().first().id, QStringLiteral("series_1"));
}

}  // namespace

TEST_F(HistoryControllerTest, ASaveOfAnItemTheListLacksIsAlwaysPublished) {
  // The title just watched is removed (continue strip, history page) and put back by undo well
  // within the 20 s of its last save: the list shows it again at its old place.
  HistoryController& h = history();
  runTask(h.save(progress(QStringLiteral("vod_1"), 60'000)));
  clock_.advance(seconds(30));
  const WatchProgress watched = progress(QStringLiteral("vod_2"), 120'000);
  runTask(h.save(watched));
  clock_.advance(seconds(5));
  runTask(h.remove(QStringLiteral("vod_2")));
  ASSERT_EQ(shownPosition(QStringLiteral("vod_2")), -1);
  QSignalSpy published(&h, &HistoryController::entriesChanged);
  runTask(h.save(watched));
  EXPECT_EQ(published.count(), 1);
  ASSERT_EQ(h.state().size(), 2);
  EXPECT_EQ(h.state().first().id, QStringLiteral("vod_2"));
  EXPECT_EQ(h.state().first().updatedAt, watched.updatedAt);

  // Listed again, the next save within 20 s and 15 s of play is written but not republished.
  runTask(h.save(progress(QStringLiteral("vod_2"), 125'000)));
  EXPECT_EQ(published.count(), 1);
  EXPECT_EQ(storedPosition(QStringLiteral("vod_2")), 125'000);
}
