/*
 * Shared pieces for playlist-alert tests: builders for backend JSON and profiles, plus AlertTest.
 * AlertTest wires PlaylistsController, ActivePlaylistProvider, PlaylistAlertFpProvider and
 * PlaylistAlertController over the scope's storage and a BackendApi pointed at a loopback server.
 * Tests add profiles to choose the active playlist, script answers by fingerprint with serve(),
 * then wait on snapshotChanged until the controller has caught up.
 */
#pragma once

#include <QSignalSpy>

#include <boost/json.hpp>

#include <functional>
#include <memory>
#include <utility>

#include "backend/backend_api.h"
#include "catalog/playlist_fingerprint.h"
#include "state/playlist_alerts/active_playlist_provider.h"
#include "state/playlist_alerts/playlist_alert_controller.h"
#include "state/playlist_alerts/playlist_alert_fp_provider.h"
#include "loopback_server.h"
#include "state/playlists_controller.h"
#include "state/scope_fixture.h"
#include "run_task.h"

namespace orvane::testing {

using testkit::LoopbackServer;
using testkit::RecordedRequest;
using testkit::ScriptedResponse;

// Builds one alert body. works_elsewhere and working are always 0, down is the given count, and
// mine is JSON null unless a string is given.
inline QByteArray alertJson(const QString& fp, int reporters, const char* headline = "down",
                            int down = 0, const char* mine = nullptr, bool cooldown = false) {
  boost::json::object counts;
  counts["works_elsewhere"] = 0;
  counts["down"] = down;
  counts["working"] = 0;
  boost::json::object o;
  o["fp"] = fp.toStdString();
  o["counts"] = std::move(counts);
  o["headline"] = headline;
  o["reporters"] = reporters;
  o["cooldown"] = cooldown;
  o["mine"] = mine ? boost::json::value(mine) : boost::json::value(nullptr);
  return QByteArray::fromStdString(boost::json::serialize(o));
}

inline PlaylistProfile m3uFileProfile(const QString& id) {
  PlaylistProfile p;
  p.id = id;
  p.name = QStringLiteral("File ") + id;
  p.type = PlaylistType::m3uFile;
  p.m3uPath = QStringLiteral("/home/viewer/lists/") + id + QStringLiteral(".m3u");
  return p;
}

// The alert state of the active playlist over real storage and a stand-in backend on loopback.
class AlertTest : public ScopeTest {
 protected:
  // Order matters: each object takes a reference to the one built before it.
  void SetUp() override {
    ScopeTest::SetUp();
    playlists = std::make_unique<PlaylistsController>(storage_);
    runTask(playlists->reload());
    active = std::make_unique<ActivePlaylistProvider>(*playlists, storage_);
    fingerprint = std::make_unique<PlaylistAlertFpProvider>(*active);
    controller = std::make_unique<PlaylistAlertController>(&api, *fingerprint, clock_);
  }
  void TearDown() override {
    // Torn down in reverse build order, so nothing outlives what it refers to.
    controller.reset();
    fingerprint.reset();
    active.reset();
    playlists.reset();
    ScopeTest::TearDown();
  }

  // Adds the profile, which becomes the active one; gives its fingerprint.
  QString addActive(const PlaylistProfile& profile) {
    runTask(playlists->add(profile));
    // Empty when the profile has no fingerprint.
    return playlistAlertFingerprint(profile).value_or(QString());
  }

  // Stores profiles "a" and "b" with "a" active; gives their fingerprints.
  std::pair<QString, QString> addTwoWithFirstActive() {
    const QString fpA =
        addActive(xtreamProfile(QStringLiteral("a"), QStringLiteral("http://one.example")));
    const QString fpB =
        addActive(xtreamProfile(QStringLiteral("b"), QStringLiteral("http://two.example")));
    // b was added last and became active, so a is made active again here.
    runTask(playlists->setActive(QStringLiteral("a")));
    return {fpA, fpB};
  }

  // GET answers the body listed for the query's fingerprint (404 for others); POST answers `vote`.
  void serve(QMap<QString, ScriptedResponse> byFingerprint,
             ScriptedResponse vote = ScriptedResponse::json("{}", 404)) {
    // The map and the vote are captured by value, so the handler stays valid after serve returns.
    server.route("/playlist-alerts", [byFingerprint, vote](const RecordedRequest& r) {
      if (r.method == "POST") return vote;
      return byFingerprint.value(r.queryValue(QStringLiteral("fp")),
                                 ScriptedResponse::json("{}", 404));
    });
  }

  // Waits on the controller's signal (a generous bound each) until `done` holds.
  bool waitUntil(const std::function<bool()>& done) {
    QSignalSpy changed(controller.get(), &PlaylistAlertController::snapshotChanged);
    while (!done()) {
      // Each wait is bounded by kLongWaitMs. On a timeout the condition is checked once more and
      // that result is returned.
      if (!changed.wait(orvane::testkit::kLongWaitMs)) return done();
    }
    return true;
  }

  qint64 shownReporters() const {
    // -1 means the controller has no snapshot.
    return controller->state() ? controller->state()->reporters : -1;
  }

  LoopbackServer server;
  // Both base URLs point at the loopback server. server is declared first, so it exists before api
  // is built from it.
  BackendApi api{BackendConfig{server.base(), server.base()}};
  std::unique_ptr<PlaylistsController> playlists;
  std::unique_ptr<ActivePlaylistProvider> active;
  std::unique_ptr<PlaylistAlertFpProvider> fingerprint;
  std::unique_ptr<PlaylistAlertController> controller;
};

}  // namespace orvane::testing
