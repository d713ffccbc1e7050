#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "backend/backend_api.h"
#include "core/errors/auth_exception.h"
#include "storage/app_storage.h"
#include "core/utils/clock.h"
#include "core/utils/http_client.h"
#include "core/utils/l10n.h"
#include "core/utils/playlist_url_resolver.h"
#include "models/playlist_profile.h"

namespace orvane {

class CatalogController;
class PlaylistsController;

// A pasted link or short link as a usable link record: resolved on the device first, except
// short links, which the backend is asked first; the backend is asked at most twice. Fails with
// NetworkException "Could not resolve short URL". `backend` may be null (no remote step).
QCoro::Task<ResolvedPlaylistUrl> resolvePlaylistWithFallback(QString link,
                                                             std::shared_ptr<BackendApi> backend);

// What a panel sign-in is made of.
struct XtreamLoginRequest {
  std::shared_ptr<BackendApi> backend;  // may be null: no relay
  QString server;
  QString fallbackM3uUrl;  // empty: the panel's own export
  QString name;
  QString password;
  QString username;
  std::shared_ptr<HttpCancelToken> cancel;  // may be null; ends the login and the export try
  // Told why, when the panel's export stands in for a login that did not succeed.
  std::function<void(std::exception_ptr why)> onFallBack;
};

// Signs in to the panel and gives the profile to store: an Xtream profile, or an M3U URL profile
// when only the panel's export answers (`onFallBack` hears why). The login is waited for at most
// 22 s (on `clock`); a later answer is dropped. Stores nothing.
QCoro::Task<PlaylistProfile> xtreamProfileAfterLogin(XtreamLoginRequest request, Clock& clock);

// Whether a refused login is about the credentials (no export fallback is tried then).
bool isHardXtreamAuthFailure(const AuthException& error);

// The headline to show for any sign-in or catalogue failure, in the app's language, chosen by
// the failure's kind (describeError gives the facts line too).
QString mapPlaylistConnectError(const std::exception_ptr& error, const L10n& l10n);

// The texts of the Xtream form that a connect reads and rewrites.
struct XtreamFormFields {
  QString host;
  QString username;
  QString password;
  QString name;
  bool operator==(const XtreamFormFields&) const = default;
};

// The texts of the M3U URL form.
struct M3uUrlFormFields {
  QString url;
  QString name;
  bool operator==(const M3uUrlFormFields&) const = default;
};

// The form a connect runs for. While `form` lives the connect may write fields and navigate;
// once it is gone nothing more reaches the page (no navigation, no refresh): the connect ends
// with OwnerGone once the catalogue has been bound.
struct ConnectTarget {
  QPointer<QObject> form;
  std::function<void()> goHome;
  // The viewer's cancel (made by the connect when null). Cancelled, the connect ends at once
  // with a failure of kind `cancelled` and stores nothing.
  std::shared_ptr<HttpCancelToken> cancel;
  // Hears why, when a panel sign-in stores the panel's playlist export instead of the account.
  std::function<void(std::exception_ptr why)> fellBack;
};

// Stores profiles and switches the active one: the connect operations of the three sign-in
// forms, the chooser's selection and removal, and the one bind-and-refresh step they share. It
// holds no state of its own and may be copied; its operations keep what they need alive, so a
// connector may go while they run.
class PlaylistConnector {
 public:
  struct Deps {
    QPointer<PlaylistsController> playlists;
    QPointer<CatalogController> catalog;
    std::shared_ptr<AppStorage> storage;
    std::shared_ptr<BackendApi> backend;  // may be null
    Clock* clock = &Clock::system();
    // The whole connect: link resolution, login, the export fallback and the store. Past it
    // the connect ends as the panel, named by its host, not answering. While a playlist
    // address's download keeps receiving, it bounds each silence instead, and the connect goes
    // on up to `downloadBound` (a refresh's bound: a large playlist on a slow line arrives); one
    // still receiving there ends as a download that took longer than that bound.
    std::chrono::milliseconds connectBound = std::chrono::minutes(2);
    std::chrono::milliseconds downloadBound = std::chrono::minutes(5);
  };

  explicit PlaylistConnector(Deps deps) : deps_(std::move(deps)) {}

  // The Xtream form's connect. `writeFields` gets the fields as the connect rewrites them (a
  // resolved link split into base and credentials); it is called only while the form lives.
  QCoro::Task<void> connectXtream(XtreamFormFields fields,
                                  std::function<void(const XtreamFormFields&)> writeFields,
                                  ConnectTarget target) const;
  // The M3U URL form's connect; panel links become panel accounts. Any other playlist address is
  // fetched first: one with no entry holds no playlist, and nothing is stored. What was fetched
  // is kept as the profile's catalogue.
  QCoro::Task<void> connectM3uUrl(M3uUrlFormFields fields,
                                  std::function<void(const M3uUrlFormFields&)> writeFields,
                                  ConnectTarget target) const;
  // The M3U file form's connect. The file is read first: one with no entry holds no playlist,
  // and nothing is stored. What was read is kept as the profile's catalogue.
  QCoro::Task<void> connectM3uFile(QString path, ConnectTarget target) const;

  // Stores the profile, binds the catalogue to the active profile, goes home while the form
  // lives and then refreshes the catalogue in the background. A playlist address (not a panel
  // link) is fetched first, within the connect's bound, and refused when it holds no entry.
  QCoro::Task<void> storeAndOpen(PlaylistProfile profile, ConnectTarget target) const;

  // Makes a stored profile active and opens it: home at once, the catalogue refreshed behind a
  // cached copy with channels, else awaited.
  QCoro::Task<void> selectProfile(QString id, ConnectTarget target) const;

  // Removes a profile; when that changed the active profile, the catalogue follows the new one.
  QCoro::Task<void> removeProfile(QString id) const;
  // Undoes a removal (PlaylistsController::restore); a profile that was active is active again
  // and the catalogue follows it.
  QCoro::Task<void> restoreProfile(PlaylistProfile profile, qsizetype index, bool wasActive) const;

  // Binds the catalogue to the stored active profile and starts its refresh without waiting.
  // Navigates nowhere; does nothing when no profile is active.
  QCoro::Task<void> bindActiveAndRefresh() const;

  const Deps& deps() const { return deps_; }

 private:
  Deps deps_;
};

}  // namespace orvane
