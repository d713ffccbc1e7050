#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <QCoroTask>

#include <boost/json.hpp>

#include <optional>

#include "backend/backend_api_exception.h"
#include "backend/backend_config.h"
#include "core/utils/http_client.h"
#include "models/playlist_profile.h"

namespace orvane {

// What the backend relays to an Xtream Codes panel.
struct XtreamActionArgs {
  QString action;                            // empty for a login
  std::optional<boost::json::object> extra;  // further query parameters; sent only when not empty
  QString host;                              // the panel base
  QString password;
  QString username;
};

// A pasted playlist link as the backend resolved it; each part trimmed, empty when unknown.
struct ResolvedHost {
  QString host;
  QString password;
  QString username;

  bool operator==(const ResolvedHost&) const = default;
};

// The one client of the maker's backend service: JSON over HTTPS, certificates verified.
// Holds no session until something sets the access token; the token and the device identity
// are sent only while they are held and not empty. Lives as long as the app.
class BackendApi : public QObject {
  Q_OBJECT
 public:
  explicit BackendApi(BackendConfig config = BackendConfig::fromEnvironment(),
                      QObject* parent = nullptr);
  ~BackendApi() override;

  const QString& baseUrl() const { return baseUrl_; }

  const std::optional<QString>& accessToken() const { return accessToken_; }
  const std::optional<QString>& deviceId() const { return deviceId_; }
  const std::optional<QString>& deviceLabel() const { return deviceLabel_; }
  const std::optional<QString>& messagingToken() const { return messagingToken_; }
  // None ends the session: requests then go without "Authorization".
  void setAccessToken(std::optional<QString> token) { accessToken_ = std::move(token); }
  // The messaging token is replaced only when one is given.
  void setDeviceInfo(QString deviceId, QString deviceLabel,
                     std::optional<QString> messagingToken = std::nullopt);

  // Every operation below fails with BackendApiException when the request fails; an answer that
  // is not a JSON object, or holds a member of the wrong kind, fails with ParseException.
  // The account's profiles: objects of the answer's "playlists" list with a non-empty id.
  QCoro::Task<QList<PlaylistProfile>> fetchPlaylists();
  // Replaces the account's copy with these profiles, passwords included.
  QCoro::Task<void> savePlaylists(QList<PlaylistProfile> profiles);
  QCoro::Task<boost::json::object> fetchPlaylistAlerts(QString fingerprint);
  QCoro::Task<boost::json::object> postPlaylistAlert(QString fingerprint, QString kind);
  // The playlist text as it came; a blank one fails with "Empty playlist".
  QCoro::Task<QString> fetchPlaylistViaProxy(QString url);
  // The answer's "data", of any JSON kind (null when absent).
  QCoro::Task<boost::json::value> xtreamAction(XtreamActionArgs args);
  QCoro::Task<ResolvedHost> resolveHost(QString host);
  // Sent without the session and device headers.
  QCoro::Task<boost::json::object> appConfig();

  // The backend's stream proxy URL for a stream, or none without a session and a device id of
  // more than 3 characters, for a blank URL, or for one that is already proxied. The result
  // carries the access token: keep it out of history, logs and error texts.
  std::optional<QString> proxiedPlaybackUrl(QStringView url) const;
  // Whether a URL is one of the backend's proxied stream URLs (and so may carry a token).
  static bool isProxiedStreamUrl(QStringView url);

  static constexpr const char* kInvalidInputMessage =
      "Giriş bilgileri eksik veya hatalı. Kullanıcı adı / şifreyi kontrol edin.";

 private:
  QCoro::Task<HttpResponse> call(HttpRequest request, bool withSession = true);
  QCoro::Task<boost::json::object> callForObject(HttpRequest request, bool withSession = true);
  HttpRequest request(QByteArray method, QStringView path, const boost::json::object* body) const;
  HttpHeaderList sessionHeaders() const;

  QString baseUrl_;
  HttpClient* http_;
  std::optional<QString> accessToken_;
  std::optional<QString> deviceId_;
  std::optional<QString> deviceLabel_;
  std::optional<QString> messagingToken_;
};

}  // namespace orvane
