#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/utils/http_exception.h"
#include "core/utils/http_response.h"
#include "core/utils/log.h"

namespace orvane {

using std::chrono::milliseconds;

// Cancels the requests that carry it; safe to cancel before, during or after a request. Only
// the first cancel counts; its reason becomes the cancelled requests' HttpException::reason().
class HttpCancelToken : public QObject {
  Q_OBJECT
 public:
  void cancel(QString reason = {});
  bool isCancelled() const { return cancelled_; }
  const QString& reason() const { return reason_; }
 Q_SIGNALS:
  void cancelled();

 private:
  bool cancelled_ = false;
  QString reason_;
};

// Options of a client; every request starts from them. A zero time-out means none.
struct HttpOptions {
  milliseconds connectTimeout{0};  // until the request is on the wire
  milliseconds sendTimeout{0};     // longest pause while sending a body
  milliseconds receiveTimeout{0};  // longest pause while waiting for or reading the answer
  bool followRedirects = true;
  int maxRedirects = 5;
  // Also follow hops from https to http (panels send their https links on to plain ports);
  // without it such a hop fails as TooManyRedirects.
  bool followDowngradeRedirects = false;
  HttpHeaderList headers;                    // sent with every request
  std::function<bool(int)> validateStatus;  // empty: 200 to 299
  qint64 maxBodyBytes = -1;                  // stop reading after this many bytes (-1: all)
  // An answer over this many bytes fails as TooLarge, its bytes dropped at once (-1: no cap).
  qint64 maxAnswerBytes = -1;
  // The whole request, however steadily it receives, fails as TotalTimeout after this (0: none).
  milliseconds totalTimeout{0};
  // Where the requests are logged: the category of the layer that makes them (most requests go
  // to panels and playlists).
  LogCategory logCategory = lcPanel;
};

struct HttpRequest {
  QByteArray method = "GET";
  QUrl url;
  HttpHeaderList headers;  // replace client headers of the same name
  QByteArray body;
  std::optional<milliseconds> connectTimeout;
  std::optional<milliseconds> sendTimeout;
  std::optional<milliseconds> receiveTimeout;
  std::optional<bool> followRedirects;
  std::optional<int> maxRedirects;
  std::function<bool(int)> validateStatus;
  std::optional<qint64> maxBodyBytes;
  std::optional<qint64> maxAnswerBytes;
  std::optional<milliseconds> totalTimeout;
  bool discardBody = false;  // read the body and drop it; the response tells its length only
  std::function<void(qint64 received, qint64 total)> onReceiveProgress;
  std::function<void(qint64 sent, qint64 total)> onSendProgress;
  std::shared_ptr<HttpCancelToken> cancelToken;
};

// The app's one HTTP client. Requests run on the calling thread's event loop; the client must
// outlive the requests it runs. Failures throw HttpException.
class HttpClient : public QObject {
  Q_OBJECT
 public:
  explicit HttpClient(HttpOptions options = {}, QObject* parent = nullptr);
  ~HttpClient() override;

  HttpOptions& options() { return options_; }
  const HttpOptions& options() const { return options_; }

  QCoro::Task<HttpResponse> send(HttpRequest request);
  QCoro::Task<HttpResponse> get(QUrl url, HttpHeaderList headers = {});
  QCoro::Task<HttpResponse> post(QUrl url, QByteArray body, HttpHeaderList headers = {});

  // scheme://host[:port]/path: a URL without user information, query or fragment, fit for texts.
  static QString redactedUrl(const QUrl& url);

 private:
  QCoro::Task<HttpResponse> transfer(HttpRequest request);

  HttpOptions options_;
  QNetworkAccessManager* nam_;
};

}  // namespace orvane
