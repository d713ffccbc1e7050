/*
 * Test support for the catalogue repository. FakePanel serves a scripted Xtream-style API on a
 * loopback server and counts requests per action. CatalogRepositoryTest builds a CatalogRepository
 * on the temp storage that AppStorageTest provides; the stream format, the proxy fetch and a
 * rewrite counter are fields a test can change. Tests script answers and store profiles before
 * calling `repo`. failureOf turns a task's AppException into "code: message" text, and namesOf
 * reduces lists to their names for comparison.
 */
#pragma once

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "core/errors/app_exception.h"
#include "storage/app_storage_fixture.h"
#include "storage/profile_store.h"
#include "data/catalog/catalog_repository.h"
#include "loopback_server.h"
#include "run_task.h"

namespace orvane::testing {

using namespace std::chrono_literals;
using testkit::LoopbackServer;
using testkit::RecordedRequest;
using testkit::ScriptedResponse;

// Every panel action and the login go to this one path; actionHits and apiRequests keep only
// requests to it.
inline const QByteArray kPanelApi = "/player_api.php";
// The route's answer to a request without an action, that is the login; with auth 1 and status
// Active it is a successful login.
inline const QByteArray kLoginOk =
    R"({"user_info":{"auth":1,"status":"Active","exp_date":"1900000000"},"server_info":{}})";

// An Xtream panel on loopback. The login and each action answer as scripted; an action with no
// script answers an empty list, so no request ever needs the client's retries.
class FakePanel {
 public:
  // Installs the route at once, so an unscripted panel already accepts a login and answers every
  // list as empty.
  FakePanel() { serve(); }

  void answer(const QString& action, ScriptedResponse response) {
    answers_.insert(action, std::move(response));
    // The route holds its own copy of the answers, so each new answer must reinstall it; without
    // this call a later script would never be served.
    serve();
  }
  void answerJson(const QString& action, const QByteArray& json) {
    answer(action, ScriptedResponse::json(json));
  }

  // Counts everything recorded since the last clearRequests; passing an empty action counts login
  // requests only.
  int actionHits(const QString& action) const {
    int n = 0;
    for (const RecordedRequest& r : server.requests()) {
      if (r.path == kPanelApi && r.queryValue(QStringLiteral("action")) == action) ++n;
    }
    return n;
  }
  QList<RecordedRequest> apiRequests() const {
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : server.requests())
      if (r.path == kPanelApi) out.append(r);
    return out;
  }

  // The host is this server's base address, so a repository given this profile talks only to this
  // panel.
  PlaylistProfile profile(const QString& id, const QString& username = QStringLiteral("u"),
                          const QString& password = QStringLiteral("p")) const {
    PlaylistProfile p;
    p.id = id;
    p.name = QStringLiteral("Panel ") + id;
    p.type = PlaylistType::xtream;
    p.host = server.base();
    p.username = username;
    p.password = password;
    p.createdAt = DateTime::utc(2024, 1, 2, 3, 4, 5);
    return p;
  }

  LoopbackServer server;

 private:
  void serve() {
    // Copied by value into the handler, so the handler does not see later insertions until serve
    // runs again.
    const QMap<QString, ScriptedResponse> answers = answers_;
    server.route(kPanelApi, [answers](const RecordedRequest& r) {
      const QString action = r.queryValue(QStringLiteral("action"));
      const auto it = answers.find(action);
      if (it != answers.end()) return *it;
      // Fallback for unscripted actions: an empty action gets kLoginOk, any other action gets an
      // empty JSON list.
      return ScriptedResponse::json(action.isEmpty() ? kLoginOk : QByteArray("[]"));
    });
  }

  QMap<QString, ScriptedResponse> answers_;
};

// A repository over real storage in a temp folder, with a backend proxy the test scripts.
class CatalogRepositoryTest : public AppStorageTest {
 protected:
  // Storage must be up first because the repository is built over storage_. The last callback
  // counts each rewrite of the stored profiles into `rewrites`.
  void SetUp() override {
    AppStorageTest::SetUp();
    start();
    repo = std::make_unique<CatalogRepository>(
        [this] { return format; }, [this](QString url) { return proxyFetch(std::move(url)); },
        XtreamRelay(), storage_, [this] { ++rewrites; });
  }
  void TearDown() override {
    // The repository is released before the storage it was built over is torn down.
    repo.reset();
    AppStorageTest::TearDown();
  }

  QCoro::Task<QString> proxyFetch(QString url) {
    proxyCalls.append(url);
    // The URL is recorded before the check, so proxyCalls counts attempts even while proxyAnswer
    // is unset and every proxied fetch throws.
    if (!proxyAnswer) throw std::runtime_error("proxy down");
    co_return proxyAnswer(url);
  }

  void storeProfiles(const QList<PlaylistProfile>& profiles, std::optional<QString> active) {
    runTask(storage_->profiles().savePlaylists(profiles));
    runTask(storage_->profiles().setActivePlaylistId(std::move(active)));
  }
  QList<PlaylistProfile> storedProfiles() { return runTask(storage_->profiles().loadPlaylists()); }

  // With no list given, onPartial stays empty and partial catalogues are not collected.
  std::optional<CatalogSnapshot> refresh(QList<CatalogSnapshot>* partials = nullptr) {
    CatalogPartial onPartial;
    if (partials) onPartial = [partials](const CatalogSnapshot& s) { partials->append(s); };
    return runTask(repo->refresh(std::move(onPartial)), orvane::testkit::kLongWait);
  }

  StreamFormat format = StreamFormat::ts;
  std::function<QString(const QString&)> proxyAnswer;
  QStringList proxyCalls;
  int rewrites = 0;
  std::unique_ptr<CatalogRepository> repo;
};

// The message of the AppException a task ends with; "none" when it succeeds.
template <typename T>
QString failureOf(QCoro::Task<T> task) {
  // Exceptions other than AppException are not caught here and propagate to the test.
  try {
    testkit::runTask(std::move(task), orvane::testkit::kLongWait);
  } catch (const AppException& e) {
    return e.code() + QStringLiteral(": ") + e.message();
  }
  return QStringLiteral("none");
}

inline QStringList namesOf(const QList<MediaItem>& items) {
  QStringList names;
  for (const MediaItem& item : items) names << item.name;
  return names;
}

inline QStringList namesOf(const QList<Category>& categories) {
  QStringList names;
  for (const Category& c : categories) names << c.name;
  return names;
}

}  // namespace orvane::testing
