/*
 * A scripted panel on a loopback HTTP server. It answers login calls according to a chosen
 * outcome, returns one live channel or an empty list for catalogue actions, and serves a
 * configurable M3U export. It also counts the catalogue calls it receives.
 */
#pragma once

#include <QByteArray>

#include "loopback_server.h"

namespace orvane::testing {

using testkit::LoopbackServer;
using testkit::RecordedRequest;
using testkit::ScriptedResponse;

inline const QByteArray kApi = "/player_api.php";
inline const QByteArray kExport = "/get.php";
inline const QByteArray kPlaylist =
    "#EXTM3U\n#EXTINF:-1 group-title=\"News\",Test Channel One\n"
    "http://127.0.0.1:9/live/1.ts\n";

// A stand-in panel on loopback: login, catalogue lists and the M3U export. Shared by the tests of
// the connector and of the sign-in screens.
class Panel {
 public:
  // The hangs outcome delays the login answer by 30'000, so a test can exercise a pending sign-in.
  enum class Login { ok, refused, hangs };

  explicit Panel(LoopbackServer::Family family = LoopbackServer::Family::IPv4)
      : server(LoopbackServer::Scheme::Http, family) {
    serve();
  }
  void setLogin(Login login) {
    login_ = login;
    serve();
  }
  void setExport(QByteArray body) {
    export_ = std::move(body);
    serve();
  }
  int hits(const QByteArray& path) const { return server.hits(path); }
  // Login requests carry no action parameter, so only requests to the API path that name an action
  // are counted here.
  int catalogueCalls() const {
    int n = 0;
    for (const RecordedRequest& r : server.requests())
      if (r.path == kApi && !r.queryValue(QStringLiteral("action")).isEmpty()) ++n;
    return n;
  }

  LoopbackServer server;

 private:
  // The handler captures a copy of login_, so every setter must call this again to re-register the
  // routes with the new state.
  void serve() {
    const Login login = login_;
    server.route(kApi, [login](const RecordedRequest& r) {
      const QString action = r.queryValue(QStringLiteral("action"));
      if (action.isEmpty()) {
        if (login == Login::hangs) return ScriptedResponse::hang(30'000);
        return ScriptedResponse::json(login == Login::refused
                                          ? R"({"user_info":{"auth":0}})"
                                          : R"({"user_info":{"auth":1,"status":"Active"}})");
      }
      if (action == QLatin1String("get_live_streams"))
        return ScriptedResponse::json(R"([{"stream_id":1,"name":"Test Channel One"}])");
      return ScriptedResponse::json("[]");
    });
    server.route(kExport, ScriptedResponse::text(200, export_, "audio/x-mpegurl"));
  }

  Login login_ = Login::ok;
  QByteArray export_ = kPlaylist;
};

}  // namespace orvane::testing
