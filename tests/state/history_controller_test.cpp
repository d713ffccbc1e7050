#include "state/history_controller.h"

#include <QSignalSpy>

#include <boost/json.hpp>

#include "scope_fixture.h"
#include "state/playlists_controller.h"
#include "storage/library_store.h"
#include "storage/profile_store.h"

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

namespace {

// Two profiles whose playlists number their rows alike: each keeps its own entry of "m3u_1",
// sees only its own (and an entry older versions stored without a profile, unless its own entry
// of that id hides it), and a removal by id touches only what the active profile sees.
TEST_F(HistoryControllerTest, EachProfileKeepsAndSeesOnlyItsOwnEntryOfASharedId) {
  runTask(storage_->profiles().savePlaylists({xtreamProfile(QStringLiteral("a"), backend_.base()),
                                              xtreamProfile(QStringLiteral("b"), backend_.base())}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("a")));
  makeScope();
  HistoryController& h = history();
  PlaylistsController& playlists = scope_->playlists();
  runTask(playlists.reload());

  const auto owned = [this](const char* id, const char* profile, qint64 position) {
    WatchProgress p = progress(QLatin1String(id), position);
    if (profile) p.playlistId = QLatin1String(profile);
    p.streamUrl = QStringLiteral("http://127.0.0.1:9/%1/%2").arg(profile ? profile : "old", id);
    clock_.advance(seconds(30));
    p.updatedAt = clock_.now();
    return p;
  };
  runTask(h.save(owned("m3u_1", nullptr, 1'000)));  // as an older version stored it
  runTask(h.save(owned("m3u_2", nullptr, 2'000)));
  runTask(h.save(owned("m3u_1", "a", 11'000)));
  runTask(h.save(owned("m3u_1", "b", 21'000)));
  runTask(h.save(owned("m3u_3", "b", 23'000)));
  EXPECT_EQ(storage_->library().getHistory().size(), 5);

  const auto shown = [this] {
    QStringList out;
    for (const WatchProgress& p : scope_->history().state())
      out << p.id + u'@' + p.playlistId.value_or(QStringLiteral("-"));
    return out;
  };
  // Newest first.
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("m3u_1@a"), QStringLiteral("m3u_2@-")}));

  QSignalSpy changed(&h, &HistoryController::entriesChanged);
  runTask(playlists.setActive(QStringLiteral("b")));
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("m3u_3@b"), QStringLiteral("m3u_1@b"),
                                  QStringLiteral("m3u_2@-")}));
  EXPECT_EQ(h.state()[1].streamUrl, QStringLiteral("http://127.0.0.1:9/b/m3u_1"));

  // B's removal of m3u_1 takes its own and the unowned one, never A's.
  runTask(h.remove(QStringLiteral("m3u_1")));
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("m3u_3@b"), QStringLiteral("m3u_2@-")}));
  runTask(playlists.setActive(QStringLiteral("a")));
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("m3u_1@a"), QStringLiteral("m3u_2@-")}));
  EXPECT_EQ(h.state()[0].positionMs, 11'000);

  // A removed profile's entries stay stored (a restore brings them back) but are shown to none.
  runTask(playlists.remove(QStringLiteral("a")));
  ASSERT_EQ(storage_->profiles().activePlaylistId(), QStringLiteral("b"));
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("m3u_3@b"), QStringLiteral("m3u_2@-")}));

  // Read again from disk, as the next start does.
  restart();
  makeScope();
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("m3u_3@b"), QStringLiteral("m3u_2@-")}));
  EXPECT_EQ(storage_->library().getHistory().size(), 3);
}

// What older versions stored reads as before, and an entry without a profile is written as they
// wrote it.
TEST_F(HistoryControllerTest, EntriesWithoutAProfileReadAndWriteAsBefore) {
  const boost::json::object old = boost::json::parse(
      R"({"id":"m3u_4","type":"live","title":"Old","positionMs":0,"durationMs":0,
          "updatedAt":"2024-05-01T10:00:00.000","streamUrl":"http://127.0.0.1:9/x.ts"})")
                                      .as_object();
  const WatchProgress read = WatchProgress::fromJson(old);
  EXPECT_EQ(read.playlistId, std::nullopt);
  EXPECT_EQ(read.storageKey(), QStringLiteral("m3u_4"));
  EXPECT_FALSE(read.toJson().contains("playlistId"));
  EXPECT_TRUE(read.visibleTo(QStringLiteral("any")));
  EXPECT_TRUE(read.visibleTo(std::nullopt));

  WatchProgress owned = read;
  owned.playlistId = QStringLiteral("p1");
  const WatchProgress back = WatchProgress::fromJson(owned.toJson());
  EXPECT_EQ(back.playlistId, QStringLiteral("p1"));
  EXPECT_NE(back.storageKey(), read.storageKey());
  EXPECT_TRUE(back.visibleTo(QStringLiteral("p1")));
  EXPECT_FALSE(back.visibleTo(QStringLiteral("p2")));
  EXPECT_FALSE(back.visibleTo(std::nullopt));
}

}  // namespace
