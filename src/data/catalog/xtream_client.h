#pragma once

#include <QList>
#include <QString>
#include <QTimeZone>

#include <QCoroTask>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/utils/date_time.h"
#include "models/category.h"
#include "models/epg_program.h"
#include "models/media_item.h"
#include "models/series_info.h"
#include "models/stream_format.h"

namespace orvane {

class HttpCancelToken;
class HttpClient;
class HttpException;
class NetworkException;
struct HttpOptions;

// What a panel says about the account's end date; (none, false) when nothing is known.
struct XtreamPanelStatus {
  std::optional<DateTime> expiresAt;  // UTC
  bool unlimited = false;

  bool operator==(const XtreamPanelStatus&) const = default;
};

// Reads the account's expiry from a login answer.
XtreamPanelStatus parseXtreamPanelExpiry(const boost::json::object& loginAnswer);

// One panel call to be relayed through the maker's backend.
struct XtreamRelayCall {
  QString host;  // panel base
  QString username;
  QString password;
  QString action;                            // empty for a login
  std::optional<boost::json::object> extra;  // further query parameters, none when there are none
};

// Completes with the panel's decoded answer, or none when the relay has nothing.
using XtreamRelay =
    std::function<QCoro::Task<std::optional<boost::json::value>>(XtreamRelayCall call)>;

// The largest answer a panel or a playlist server may send: several times the largest real
// catalogue lists (a panel's 100,000 movies are about 50 MB, a 150,000-entry playlist 34 MB).
inline constexpr qint64 kMaxPanelAnswerBytes = qint64(256) << 20;
// How long one panel answer or playlist download may run, however steadily it arrives.
inline constexpr std::chrono::minutes kMaxPanelDownload{4};

// The connection set-up of panel requests: user agent, connect time-out, redirects that may
// leave https, the answer size cap and the download bound. Also used for playlist downloads.
void applyXtreamHttpClient(HttpClient& client);

// A failed panel request as the app reports it: the kind of failure (time-out, unreachable,
// cut short, a panel status, ...) with its technical text; `fallback` when the failure has no
// text of its own.
NetworkException panelFailure(const HttpException& failure, const QString& fallback);

// Client of one Xtream Codes panel account: login, catalogue lists, details, guide and stream
// URLs. Methods run on the caller's event loop. Requests still in flight when the client is
// destroyed end with a NetworkException and touch nothing of it.
class XtreamClient {
 public:
  XtreamClient(QString host, QString username, QString password, XtreamRelay xtreamRelay = {});
  ~XtreamClient();
  XtreamClient(const XtreamClient&) = delete;
  XtreamClient& operator=(const XtreamClient&) = delete;

  const QString& host() const;
  const QString& username() const;
  const QString& password() const;

  // Tries the address variants panels listen on; the answer's server announcement, when there
  // is one, becomes the address of every later request.
  QCoro::Task<boost::json::object> login();

  QCoro::Task<QList<Category>> getLiveCategories();
  QCoro::Task<QList<MediaItem>> getLiveStreams();
  QCoro::Task<QList<Category>> getVodCategories();
  QCoro::Task<QList<MediaItem>> getVodStreams();
  QCoro::Task<QList<Category>> getSeriesCategories();
  QCoro::Task<QList<MediaItem>> getSeries();

  QCoro::Task<SeriesInfo> getSeriesInfo(MediaItem series);
  // The movie enriched with its details; the movie itself when the panel has none.
  QCoro::Task<MediaItem> getVodInfo(MediaItem movie);
  // Never fail: an empty list stands for no guide.
  QCoro::Task<QList<EpgProgram>> getShortEpg(QString streamId, int limit = 4);
  QCoro::Task<QList<EpgProgram>> getSimpleDataTable(QString streamId);

  // Requests made while a token is set carry it: cancelling it ends them, and the client then
  // neither retries nor asks the relay. None by default.
  void setCancelToken(std::shared_ptr<HttpCancelToken> token);

  // The zone the panel announced at login (its "timezone"), when it is one the system knows.
  std::optional<QTimeZone> panelZone() const;
  // Asks the panel once for its zone when no login has told it yet; never fails.
  QCoro::Task<void> learnPanelZone();

  // Stream URLs carry the credentials in their path. Throw PlaybackException without a password.
  QString liveUrl(const QString& streamId, StreamFormat format) const;
  QString vodUrl(const QString& streamId, const QString& containerExtension) const;
  QString seriesUrl(const QString& episodeId, const QString& containerExtension) const;
  // `start` is written in the panel's zone when it announced one, else from its own calendar
  // fields (local time from the guide): the panel reads the address in its own zone.
  QString catchUpUrl(int minutes, const DateTime& start, const QString& streamId) const;

  // Percent-encodes a URL path segment, "." and "*" included.
  static QString encSeg(const QString& text);
  // The panel base now in use.
  QString effectiveBase() const;
  // The options every request of this client starts from (time-outs, headers).
  HttpOptions& httpOptions();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace orvane
