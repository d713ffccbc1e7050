/*
 * Drives PlaylistCloudSync against a loopback server that records each request and answers
 * /auth/playlists with scripted responses. The fixture starts app storage, gives the API a session
 * token and builds the sync over that storage and API; tear-down destroys the sync before the
 * storage. The tests show that a pull merges the cloud list into the stored one, stores it, picks
 * an active profile and uploads the result once without file profiles, that a failed fetch writes
 * and sends nothing, and that overlapping pushes land oldest first while overtaken or waiting
 * lists are never sent.
 */
#include "data/auth/playlist_cloud_sync.h"
#include "test_texts.h"

#include <gtest/gtest.h>

#include "backend/backend_api.h"
#include "storage/app_storage_fixture.h"
#include "storage/profile_store.h"
#include "loopback_server.h"

using namespace orvane;
using namespace orvane::testkit;

namespace {

// The type picks the source field: xtream sets host, the fixed user "user" and the password,
// m3uUrl sets the URL, and every other type sets the file path.
PlaylistProfile profile(QString id, PlaylistType type, QString where, QString password = {}) {
  PlaylistProfile p;
  p.id = id;
  p.name = QStringLiteral("Profile ") + id;
  p.type = type;
  if (type == PlaylistType::xtream) {
    p.host = where;
    p.username = QStringLiteral("user");
    p.password = password;
  } else if (type == PlaylistType::m3uUrl) {
    p.m3uUrl = where;
  } else {
    p.m3uPath = where;
  }
  return p;
}

// Wraps the profiles' JSON in a "playlists" array, the body a GET of the playlists answers with.
QByteArray playlistsBody(const QList<PlaylistProfile>& profiles) {
  boost::json::array list;
  for (const PlaylistProfile& p : profiles) list.push_back(p.toJson());
  return QByteArray::fromStdString(
      boost::json::serialize(boost::json::object{{"playlists", list}}));
}

// Ids of the profiles a PUT carried.
QStringList sentIds(const RecordedRequest& put) {
  // Parses the PUT body; boost.json throws if it is not JSON, lacks the array or an id is not a
  // string.
  QStringList ids;
  const auto value = boost::json::parse(put.body.toStdString());
  for (const auto& p : value.at("playlists").as_array())
    ids.append(QString::fromStdString(std::string(p.at("id").as_string())));
  return ids;
}


class PlaylistCloudSyncTest : public orvane::testing::AppStorageTest {
 protected:
  void SetUp() override {
    AppStorageTest::SetUp();
    // The API gets its session token before the sync is built on it.
    api.setAccessToken(QStringLiteral("session"));
    storage = &start();
    cloudSync = std::make_unique<PlaylistCloudSync>(*storage, api);
  }
  void TearDown() override {
    // The sync goes first, before the storage it was built on is torn down.
    cloudSync.reset();
    AppStorageTest::TearDown();
  }

  // Only PUTs are kept, so the GETs made by pulls never count as uploads.
  QList<RecordedRequest> puts() const {
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : server.requests())
      if (r.method == "PUT") out.append(r);
    return out;
  }

  LoopbackServer server;
  // Both addresses in the config point at the loopback server.
  BackendApi api{BackendConfig{server.base(), server.base()}};
  AppStorage* storage = nullptr;
  std::unique_ptr<PlaylistCloudSync> cloudSync;
};

TEST_F(PlaylistCloudSyncTest, PullIntoEmptyListStoresActivatesAndUploads) {
  const PlaylistProfile panel = profile("c1", PlaylistType::xtream, "http://panel.example", "pw");
  const PlaylistProfile list = profile("c2", PlaylistType::m3uUrl, "http://lists.example/a.m3u");
  const PlaylistProfile file = profile("c3", PlaylistType::m3uFile, "/home/someone/tv.m3u");
  server.route("/auth/playlists", [&](const RecordedRequest& r) {
    // A GET returns the three cloud profiles; any other method, such as the upload, gets an empty
    // object.
    return r.method == "GET" ? ScriptedResponse::json(playlistsBody({file, panel, list}))
                             : ScriptedResponse::json("{}");
  });
  // The active id names a profile that does not exist, so the pull must choose a new one.
  runTask(storage->profiles().setActivePlaylistId(QStringLiteral("gone")));

  const QList<PlaylistProfile> merged = runTask(cloudSync->pullAndMerge());
  // The cloud file profile is left out although it came first in the body.
  EXPECT_EQ(ids(merged), (QStringList{"c1", "c2"}));
  EXPECT_EQ(ids(runTask(storage->profiles().loadPlaylists())), (QStringList{"c1", "c2"}));
  EXPECT_EQ(runTask(storage->profiles().loadPlaylists())[0].password, QStringLiteral("pw"));
  // The active id falls on the first merged profile.
  EXPECT_EQ(storage->profiles().activePlaylistId(), QStringLiteral("c1"));
  ASSERT_EQ(puts().size(), 1);
  // The merged list is uploaded once right after the pull.
  EXPECT_EQ(sentIds(puts()[0]), (QStringList{"c1", "c2"}));
}

TEST_F(PlaylistCloudSyncTest, PullKeepsLocalFilesAndActiveProfileAndNeverUploadsFiles) {
  const PlaylistProfile file = profile("l1", PlaylistType::m3uFile, "/tv.m3u");
  const PlaylistProfile panel = profile("l2", PlaylistType::xtream, "http://panel.example");
  runTask(storage->profiles().savePlaylists({file, panel}));
  runTask(storage->profiles().setActivePlaylistId(QStringLiteral("l2")));
  // Scheme and trailing slash differ from the local host, yet the two count as one source: the
  // result keeps two profiles.
  PlaylistProfile cloudPanel = profile("c9", PlaylistType::xtream, "panel.example/", "cloud-pw");
  server.route("/auth/playlists", [&](const RecordedRequest& r) {
    return r.method == "GET" ? ScriptedResponse::json(playlistsBody({cloudPanel}))
                             : ScriptedResponse::json("{}");
  });

  const QList<PlaylistProfile> merged = runTask(cloudSync->pullAndMerge());
  EXPECT_EQ(ids(merged), (QStringList{"l1", "l2"}));
  EXPECT_EQ(merged[1].password, QStringLiteral("cloud-pw"));  // the empty local one was a gap
  EXPECT_EQ(storage->profiles().activePlaylistId(), QStringLiteral("l2"));
  ASSERT_EQ(puts().size(), 1);
  // Only l2 goes up; the local file l1 stays stored but is never sent.
  EXPECT_EQ(sentIds(puts()[0]), (QStringList{"l2"}));
}

TEST_F(PlaylistCloudSyncTest, FailedFetchWritesAndSendsNothing) {
  const PlaylistProfile local = profile("l1", PlaylistType::m3uUrl, "http://lists.example/x.m3u");
  runTask(storage->profiles().savePlaylists({local}));
  const QStringList before = storage->prefs().keys();
  // A 401 error, a body whose playlists is not an array, and a dropped connection each count as a
  // failed fetch.
  for (ScriptedResponse failure :
       {ScriptedResponse::json(R"({"error":"Unauthorized"})", 401),
        ScriptedResponse::json(R"({"playlists":"nope"})"), ScriptedResponse::dropped()}) {
    server.route("/auth/playlists", failure);
    const QList<PlaylistProfile> result = runTask(cloudSync->pullAndMerge());
    // Each failure returns the local list as stored.
    EXPECT_EQ(ids(result), (QStringList{"l1"}));
  }
  EXPECT_TRUE(puts().isEmpty());
  // Unchanged preference keys show nothing was written, and the active id stays unset.
  EXPECT_EQ(storage->prefs().keys(), before);
  EXPECT_EQ(storage->profiles().activePlaylistId(), std::nullopt);
}

// Every push is called before any is awaited, so the later lists wait while the first upload is on
// the wire.
QCoro::Task<void> pushAll(PlaylistCloudSync& sync, QList<QList<PlaylistProfile>> lists) {
  std::vector<QCoro::Task<void>> running;
  for (auto& list : lists) running.push_back(sync.push(std::move(list)));
  for (auto& task : running) co_await std::move(task);
}

// A slow first upload must not land after a newer list: the newest list goes last, and lists
// overtaken while an upload is on the wire are never sent.
TEST_F(PlaylistCloudSyncTest, OverlappingPushesLeaveTheNewestListOnTheServer) {
  const PlaylistProfile a = profile("a", PlaylistType::xtream, "http://a.example");
  const PlaylistProfile b = profile("b", PlaylistType::xtream, "http://b.example");
  const PlaylistProfile c = profile("c", PlaylistType::m3uUrl, "http://c.example/l.m3u");
  const PlaylistProfile file = profile("f", PlaylistType::m3uFile, "/f.m3u");
  server.route("/auth/playlists", [](const RecordedRequest& r) {
    ScriptedResponse answer = ScriptedResponse::json("{}");
    // Only the first list has one id, so its answer comes 500 ms late.
    if (sentIds(r).size() == 1) answer.delayMs = 500;  // the oldest list answers last
    return answer;
  });

  runTask(pushAll(*cloudSync, {{a}, {a, b}, {a, b, c, file}}));
  // The middle list was overtaken while the first upload was on the wire and is never sent; the
  // newest goes without its file profile.
  ASSERT_EQ(puts().size(), 2);
  EXPECT_EQ(sentIds(puts()[0]), (QStringList{"a"}));
  EXPECT_EQ(sentIds(puts()[1]), (QStringList{"a", "b", "c"}));
}

TEST_F(PlaylistCloudSyncTest, PushFailuresAreIgnoredAndEndingTheSessionDropsWaitingLists) {
  const PlaylistProfile a = profile("a", PlaylistType::xtream, "http://a.example");
  ScriptedResponse slowFailure = ScriptedResponse::json(R"({"error":"down"})", 503);
  slowFailure.delayMs = 300;
  server.route("/auth/playlists", slowFailure);
  // The 503 comes back after 300 ms and push ends without throwing.
  EXPECT_NO_THROW(runTask(cloudSync->push({a})));

  auto first = cloudSync->push({a});
  auto second = cloudSync->push({a, a});
  // The sync is destroyed while the first push is on the wire and the second still waits.
  cloudSync.reset();
  runTask(std::move(first));
  runTask(std::move(second));
  // The lone earlier push accounts for one of the two uploads.
  EXPECT_EQ(puts().size(), 2);  // the one already on the wire finished; the waiting one was dropped
}

}  // namespace
