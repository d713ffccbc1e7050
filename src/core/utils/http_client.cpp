#include "core/utils/http_client.h"

#include "core/utils/background.h"
#include "core/utils/log.h"

#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <cstring>
#include <memory>
#include <utility>

#include "core/utils/guarded_task.h"
#include "core/utils/web_address.h"

namespace orvane {

namespace {

// How far the network thread may read ahead of the reply's reader; also about the most the
// reader takes in one turn of the UI thread's event loop.
constexpr qint64 kReadAhead = qint64(1) << 20;

// Where an answer sends the client on: a redirect status with a Location that reads, resolved
// against the address asked. An unreadable Location leaves the answer as it is (its status
// decides).
std::optional<QUrl> redirectTargetOf(const QNetworkReply& reply) {
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid() || !isRedirectStatus(status.toInt())) return std::nullopt;
  const QByteArray location = reply.rawHeader("location").trimmed();
  if (location.isEmpty()) return std::nullopt;
  const QUrl next = QUrl::fromEncoded(location);
  if (!next.isValid()) return std::nullopt;
  return reply.url().resolved(next);
}

// Watches one reply: collects the body, runs the time-outs of the phase the request is in,
// honours the byte limit and the cancel token. Lives in the coroutine frame of HttpClient::send.
//
// The reply is read on the UI thread, so a body never grows there past one piece: a catalogue
// list runs to hundreds of megabytes (an endless one to the cap), and growing one buffer that
// large would copy or remap it on the UI thread, where every change of the process's mappings
// also waits for the page faults other threads are taking. A large body comes in pieces of
// kPiece bytes instead, each filled once, and the pieces are joined on a worker (joinPieces).
class ReplyWatch : public QObject {
 public:
  static constexpr qsizetype kPiece = 4 << 20;
  enum class Phase { Connecting, Sending, Receiving };

  struct Limits {
    milliseconds connectTimeout{0};
    milliseconds sendTimeout{0};
    milliseconds receiveTimeout{0};
    milliseconds totalTimeout{0};
    qint64 maxBodyBytes = -1;
    qint64 maxAnswerBytes = -1;
  };

  // With `followRedirects`, an answer that sends the client on is stopped at its head: its body
  // is never read, and redirectTarget() names where it sends the client.
  ReplyWatch(QNetworkReply* reply, const HttpRequest& request, Limits limits, bool hasBody,
             bool followRedirects)
      : reply_(reply),
        followRedirects_(followRedirects),
        discardBody_(request.discardBody),
        connectTimeout_(limits.connectTimeout),
        sendTimeout_(limits.sendTimeout),
        receiveTimeout_(limits.receiveTimeout),
        maxBodyBytes_(limits.maxBodyBytes),
        maxAnswerBytes_(limits.maxAnswerBytes),
        hasBody_(hasBody) {
    timer_.setSingleShot(true);
    // Coarse timers may fire 5 % early; a time-out must not.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { onTimeout(); });
    if (limits.totalTimeout.count() > 0) {
      // A server that keeps sending never trips the pause time-outs; this bounds the whole.
      total_.setSingleShot(true);
      total_.setTimerType(Qt::PreciseTimer);
      connect(&total_, &QTimer::timeout, this, [this] { fail(HttpFailureKind::TotalTimeout); });
      total_.start(limits.totalTimeout);
    }
    connect(reply, &QNetworkReply::readyRead, this, [this] { onReadyRead(); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
      if (followRedirects_ && !failure_ && !redirect_) {
        redirect_ = redirectTargetOf(*reply_);
        if (redirect_) {
          timer_.stop();
          total_.stop();
          reply_->abort();
          return;
        }
      }
      enter(Phase::Receiving);
      checkAnnouncedLength();
    });
    // Qt reports the request sent once its head is out; a body may still be on its way.
    connect(reply, &QNetworkReply::requestSent, this,
            [this] { enter(hasBody_ ? Phase::Sending : Phase::Receiving); });
    connect(reply, &QNetworkReply::uploadProgress, this,
            [this, cb = request.onSendProgress](qint64 sent, qint64 total) {
              if (sent <= 0) return;
              enter(total > 0 && sent >= total ? Phase::Receiving : Phase::Sending);
              if (cb) cb(sent, total);
            });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, cb = request.onReceiveProgress](qint64 received, qint64 total) {
              if (redirect_) return;  // a hop's answer is not the one asked for
              if (phase_ == Phase::Receiving) restart();
              if (cb) cb(received, total);
            });
    if (const auto& token = request.cancelToken) {
      if (token->isCancelled()) {
        failure_ = HttpFailureKind::Cancelled;
        QTimer::singleShot(0, reply, &QNetworkReply::abort);
      } else {
        cancelled_ = connect(token.get(), &HttpCancelToken::cancelled, this, [this] {
          if (!failure_) failure_ = HttpFailureKind::Cancelled;
          if (reply_) reply_->abort();
        });
      }
    }
    // Its waiter resumes a turn later: what comes meanwhile (a time-out, a cancel) does not change
    // how it ended.
    connect(reply, &QNetworkReply::finished, this, [this] {
      timer_.stop();
      total_.stop();
      disconnect(cancelled_);
    });
    restart();
  }

  std::optional<HttpFailureKind> failure() const { return failure_; }
  // Where a redirect followed sends the client; none for an answer of its own.
  const std::optional<QUrl>& redirectTarget() const { return redirect_; }
  bool limitReached() const { return limitReached_; }
  qint64 bodyLength() const { return bodyLength_; }
  // The body read so far, in pieces (one for a body of up to kPiece bytes).
  QList<QByteArray> takeBody() {
    onReadyRead();
    QList<QByteArray> out = std::exchange(pieces_, {});
    out.append(std::exchange(body_, {}));
    return out;
  }

 private:
  milliseconds currentLimit() const {
    switch (phase_) {
      case Phase::Connecting: return connectTimeout_;
      case Phase::Sending: return sendTimeout_;
      case Phase::Receiving: return receiveTimeout_;
    }
    return milliseconds{0};
  }

  void restart() {
    const auto limit = currentLimit();
    if (limit.count() > 0) {
      timer_.start(limit);
    } else {
      timer_.stop();
    }
  }

  // Phases only move forward; entering the current phase again restarts its time-out.
  void enter(Phase phase) {
    if (phase < phase_) return;
    phase_ = phase;
    restart();
  }

  void onTimeout() {
    switch (phase_) {
      case Phase::Connecting:
        fail(HttpFailureKind::ConnectTimeout);
        break;
      case Phase::Sending:
        fail(HttpFailureKind::SendTimeout);
        break;
      case Phase::Receiving:
        fail(HttpFailureKind::ReceiveTimeout);
        break;
    }
  }

  // Ends the request with `kind`; what was read so far is dropped, so its memory returns now.
  void fail(HttpFailureKind kind) {
    if (failure_) return;
    failure_ = kind;
    timer_.stop();
    total_.stop();
    dropBody();
    if (reply_) reply_->abort();
  }

  // A length over the cap is refused before a byte of the body is kept. One that fits in a piece
  // is the room the body takes at once.
  void checkAnnouncedLength() {
    if (maxAnswerBytes_ < 0) return;
    bool ok = false;
    const qint64 announced = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    if (!ok || announced < 0) return;
    if (announced > maxAnswerBytes_) {
      fail(HttpFailureKind::TooLarge);
      return;
    }
    if (!discardBody_ && pieces_.isEmpty() && announced <= kPiece) body_.reserve(announced);
  }

  // What was read goes; a large body's pieces are let go on a worker (unmapping hundreds of
  // megabytes is work too).
  void dropBody() {
    body_ = QByteArray();
    if (pieces_.isEmpty()) return;
    QThreadPool::globalInstance()->start([pieces = std::exchange(pieces_, {})]() mutable {
      pieces.clear();
    });
  }

  // Reads up to `wanted` bytes into the piece being filled, starting the next piece when it is
  // full; false once the reply gives less than asked.
  bool readInto(qint64 wanted) {
    while (wanted > 0) {
      if (body_.size() >= kPiece) {
        pieces_.append(std::exchange(body_, {}));
        body_.reserve(kPiece);
      }
      const qint64 n = std::min<qint64>(wanted, kPiece - body_.size());
      const qsizetype at = body_.size();
      body_.resize(at + n);
      const qint64 got = reply_->read(body_.data() + at, n);
      body_.resize(at + std::max<qint64>(got, 0));
      bodyLength_ += std::max<qint64>(got, 0);
      if (got < n) return false;
      wanted -= n;
    }
    return true;
  }

  void onReadyRead() {
    // An aborted reply is closed; reading it would only warn.
    if (!reply_ || limitReached_ || failure_ || !reply_->isOpen()) return;
    if (phase_ != Phase::Receiving) enter(Phase::Receiving);
    if (maxAnswerBytes_ >= 0 && bodyLength_ + reply_->bytesAvailable() > maxAnswerBytes_) {
      fail(HttpFailureKind::TooLarge);
      return;
    }
    if (discardBody_) {
      // Dropped where it lies: no copy and no fresh memory for a body nobody reads.
      bodyLength_ += reply_->skip(reply_->bytesAvailable());
      restart();
      return;
    }
    // Read straight into the body: no chunk of its own to allocate and copy again. Past the byte
    // limit nothing is kept.
    qint64 wanted = reply_->bytesAvailable();
    if (maxBodyBytes_ >= 0) wanted = std::min(wanted, maxBodyBytes_ - bodyLength_);
    readInto(wanted);
    if (maxBodyBytes_ >= 0 && bodyLength_ >= maxBodyBytes_) {
      limitReached_ = true;
      timer_.stop();
      reply_->abort();
    } else if (phase_ == Phase::Receiving) {
      restart();
    }
  }

  // The client's going takes its replies with it, maybe before the request's frame ends.
  QPointer<QNetworkReply> reply_;
  bool followRedirects_;
  std::optional<QUrl> redirect_;
  bool discardBody_;
  qint64 bodyLength_ = 0;
  QTimer timer_;
  Phase phase_ = Phase::Connecting;
  milliseconds connectTimeout_, sendTimeout_, receiveTimeout_;
  qint64 maxBodyBytes_;
  qint64 maxAnswerBytes_;
  QTimer total_;
  bool hasBody_;
  bool limitReached_ = false;
  std::optional<HttpFailureKind> failure_;
  QMetaObject::Connection cancelled_;
  QList<QByteArray> pieces_;  // full pieces, in order
  QByteArray body_;           // the piece being filled
};

// The pieces of a body as one array: a large body's are joined on a worker, where the room for
// hundreds of megabytes is taken and filled without holding up the UI thread.
QCoro::Task<QByteArray> joinPieces(QList<QByteArray> pieces) {
  if (pieces.size() == 1) co_return std::move(pieces.front());
  auto join = [pieces = std::move(pieces)]() mutable {
    qsizetype total = 0;
    for (const QByteArray& p : pieces) total += p.size();
    QByteArray out(total, Qt::Uninitialized);
    qsizetype at = 0;
    for (QByteArray& p : pieces) {
      std::memcpy(out.data() + at, p.constData(), size_t(p.size()));
      at += p.size();
      p = QByteArray();  // each piece goes once copied: the peak stays near one body
    }
    return out;
  };
  co_return co_await runInBackground(std::move(join));
}

// The end of a reply: true once it has finished, false once it was destroyed unfinished (its
// client went). Either way the waiter resumes on the next turn of the event loop, never inside
// the reply's own signals: what the waiter goes on to do may end the client, and with it the
// reply, which must not happen while the reply is still emitting.
class ReplyEnd {
 public:
  explicit ReplyEnd(QNetworkReply* reply) : reply_(reply) {
    const std::shared_ptr<State> state = state_;
    QObject::connect(reply, &QNetworkReply::finished, [state] { settle(*state, true); });
    QObject::connect(reply, &QObject::destroyed, [state] { settle(*state, false); });
  }

  bool await_ready() const noexcept { return state_->settled; }
  void await_suspend(std::coroutine_handle<> waiter) noexcept { state_->waiter = waiter; }
  // A reply that finished but went before the waiter resumed counts as gone.
  bool await_resume() const noexcept { return state_->finished && reply_; }

 private:
  struct State {
    bool settled = false;
    bool finished = false;
    std::coroutine_handle<> waiter;
  };

  static void settle(State& state, bool finished) {
    if (state.settled) return;
    state.settled = true;
    state.finished = finished;
    if (const auto waiter = std::exchange(state.waiter, {})) detail::resumeSoon(waiter);
  }

  QPointer<QNetworkReply> reply_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

QString hostText(const QUrl& url) {
  QString host = url.host();
  if (url.port() > 0) host += QLatin1Char(':') + QString::number(url.port());
  return host.isEmpty() ? QStringLiteral("the server") : host;
}

QString failureMessage(HttpFailureKind kind, const QUrl& url, int status = 0) {
  switch (kind) {
    case HttpFailureKind::ConnectTimeout:
      return QStringLiteral("Connecting to %1 timed out").arg(hostText(url));
    case HttpFailureKind::SendTimeout:
      return QStringLiteral("Sending the request to %1 timed out").arg(hostText(url));
    case HttpFailureKind::ReceiveTimeout:
      return QStringLiteral("Waiting for an answer from %1 timed out").arg(hostText(url));
    case HttpFailureKind::BadResponse:
      return QStringLiteral("The server answered with status %1").arg(status);
    case HttpFailureKind::BadCertificate:
      return QStringLiteral("The certificate of %1 could not be verified").arg(hostText(url));
    case HttpFailureKind::TooManyRedirects:
      return QStringLiteral("Too many redirects from %1").arg(hostText(url));
    case HttpFailureKind::BadRedirect:
      return QStringLiteral("%1 redirected to an address that is not a web address")
          .arg(hostText(url));
    case HttpFailureKind::Cancelled:
      return QStringLiteral("The request was cancelled");
    case HttpFailureKind::ConnectionError:
      return QStringLiteral("Could not connect to %1").arg(hostText(url));
    case HttpFailureKind::TooLarge:
      return QStringLiteral("The answer from %1 is larger than the app accepts").arg(hostText(url));
    case HttpFailureKind::TotalTimeout:
      return QStringLiteral("The download from %1 did not finish in time").arg(hostText(url));
    case HttpFailureKind::Unknown:
      break;
  }
  return QStringLiteral("The request to %1 failed").arg(hostText(url));
}

// The viewer's kind of a failure of `kind`, with nothing finer known.
ErrorKind errorKindFor(HttpFailureKind kind) {
  switch (kind) {
    case HttpFailureKind::ConnectTimeout:
    case HttpFailureKind::SendTimeout:
    case HttpFailureKind::ReceiveTimeout:
      return ErrorKind::timeout;
    case HttpFailureKind::BadResponse:
      return ErrorKind::serverError;
    case HttpFailureKind::BadCertificate:
      return ErrorKind::tls;
    case HttpFailureKind::TooManyRedirects:
      return ErrorKind::tooManyRedirects;
    case HttpFailureKind::BadRedirect:
      return ErrorKind::redirectNotWeb;
    case HttpFailureKind::Cancelled:
      return ErrorKind::cancelled;
    case HttpFailureKind::ConnectionError:
      return ErrorKind::network;
    case HttpFailureKind::TooLarge:
      return ErrorKind::tooLarge;
    case HttpFailureKind::TotalTimeout:
      return ErrorKind::downloadTooLong;
    case HttpFailureKind::Unknown:
      break;
  }
  return ErrorKind::unknown;
}

HttpFailureKind kindOf(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError: return HttpFailureKind::ReceiveTimeout;
    case QNetworkReply::SslHandshakeFailedError: return HttpFailureKind::BadCertificate;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError: return HttpFailureKind::TooManyRedirects;
    case QNetworkReply::OperationCanceledError: return HttpFailureKind::Cancelled;
    default: break;
  }
  if (error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownProxyError)
    return HttpFailureKind::ConnectionError;
  return HttpFailureKind::Unknown;
}

// The finer kind of a transport failure QNetworkAccessManager reported; `answered` when a status
// had arrived, so that a connection lost afterwards cut the answer short.
ErrorKind errorKindOf(QNetworkReply::NetworkError error, bool answered) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
      return ErrorKind::connectionRefused;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
      return ErrorKind::hostNotFound;
    case QNetworkReply::SslHandshakeFailedError:
      return ErrorKind::tls;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
      return answered ? ErrorKind::cutShort : ErrorKind::network;
    default:
      break;
  }
  return errorKindFor(kindOf(error));
}

// Kind of a failure QNetworkAccessManager reported (never its errorString: it embeds the URL).

bool isDateHeader(const QByteArray& name) {
  for (const char* n : {"date", "expires", "last-modified", "if-modified-since"})
    if (name.compare(n, Qt::CaseInsensitive) == 0) return true;
  return false;
}

const char* failureKindName(HttpFailureKind kind) {
  switch (kind) {
    case HttpFailureKind::ConnectTimeout: return "connect time-out";
    case HttpFailureKind::SendTimeout: return "send time-out";
    case HttpFailureKind::ReceiveTimeout: return "receive time-out";
    case HttpFailureKind::BadResponse: return "status not accepted";
    case HttpFailureKind::BadCertificate: return "bad certificate";
    case HttpFailureKind::TooManyRedirects: return "too many redirects";
    case HttpFailureKind::BadRedirect: return "redirect to no web address";
    case HttpFailureKind::Cancelled: return "cancelled";
    case HttpFailureKind::ConnectionError: return "connection";
    case HttpFailureKind::TooLarge: return "too large";
    case HttpFailureKind::TotalTimeout: return "overall time-out";
    case HttpFailureKind::Unknown: break;
  }
  return "unknown";
}

bool defaultStatusCheck(int status) { return status >= 200 && status <= 299; }

// Why a request failed, in the log: the transport's own kind where it has one (a refused port
// reads as refused, not as a status of 0), else the status, else the failure's kind.
QByteArray logReason(const HttpException& e) {
  switch (e.errorKind()) {
    case ErrorKind::connectionRefused:
      return "connection refused";
    case ErrorKind::hostNotFound:
      return "host not found";
    case ErrorKind::cutShort:
      return "answer cut short";
    default:
      break;
  }
  if (e.status() != 0) return "status " + QByteArray::number(e.status());
  return failureKindName(e.kind());
}

bool isWebAddress(const QUrl& url) {
  return url.isValid() && !url.host().isEmpty() &&
         (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// One request on the way to an answer; redirects change its address, and may change its method
// and body.
struct Hop {
  QUrl url;
  QByteArray method;
  QByteArray body;
  bool bodyDropped = false;  // a redirect turned it into a request without its body
};

// The request a redirect of `status` asks for: 307 and 308 repeat it as it was; the others ask
// for the target with GET (a HEAD stays a HEAD), without the body and the headers that told it.
Hop nextHop(const Hop& from, int status, const QUrl& to) {
  Hop next{to, from.method, from.body, from.bodyDropped};
  if (status == 307 || status == 308) return next;
  if (next.method != "HEAD") next.method = "GET";
  next.body.clear();
  next.bodyDropped = true;
  return next;
}

bool describesBody(const QByteArray& name) {
  return name.compare("content-type", Qt::CaseInsensitive) == 0 ||
         name.compare("content-length", Qt::CaseInsensitive) == 0;
}

QNetworkReply* startHop(QNetworkAccessManager& nam, const Hop& hop,
                        const HttpHeaderList& clientHeaders, const HttpHeaderList& ownHeaders) {
  QNetworkRequest nr(hop.url);
  nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  nr.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  nr.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  for (const HttpHeaderList* headers : {&clientHeaders, &ownHeaders}) {
    for (const auto& [name, value] : *headers)
      if (!hop.bodyDropped || !describesBody(name)) nr.setRawHeader(name, value);
  }
  // get() and head() report when the request is on the wire; an empty custom request does not.
  if (hop.body.isEmpty() && hop.method == "GET") return nam.get(nr);
  if (hop.body.isEmpty() && hop.method == "HEAD") return nam.head(nr);
  if (hop.body.isEmpty() && hop.method == "DELETE") return nam.deleteResource(nr);
  return nam.sendCustomRequest(nr, hop.method, hop.body);
}

// The status, headers and address of an answer.
HttpResponse headOf(const QNetworkReply& reply) {
  HttpResponse response;
  const QVariant statusAttr = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  response.status = statusAttr.isValid() ? statusAttr.toInt() : 0;
  response.reasonPhrase = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
  for (const auto& [name, value] : reply.rawHeaderPairs()) {
    // Qt folds a repeated header into one value joined by ", " (Set-Cookie by "\n"); split it
    // back, except where the value itself holds ", " (dates).
    if (isDateHeader(name)) {
      response.headers.append({name, value});
      continue;
    }
    const QByteArrayView sep = name.compare("set-cookie", Qt::CaseInsensitive) == 0 ? "\n" : ", ";
    qsizetype from = 0;
    while (true) {
      const qsizetype at = value.indexOf(sep, from);
      response.headers.append({name, value.mid(from, at < 0 ? -1 : at - from).trimmed()});
      if (at < 0) break;
      from = at + sep.size();
    }
  }
  response.url = reply.url();
  return response;
}

}  // namespace

void HttpCancelToken::cancel(QString reason) {
  if (cancelled_) return;
  cancelled_ = true;
  reason_ = std::move(reason);
  Q_EMIT cancelled();
}

HttpClient::HttpClient(HttpOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), nam_(new QNetworkAccessManager(this)) {
  // Keep-alive connections and caches are per client; nothing is shared with other clients.
  nam_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpClient::~HttpClient() = default;

QString HttpClient::redactedUrl(const QUrl& url) {
  return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
      .toString(QUrl::FullyEncoded);
}

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, HttpHeaderList headers) {
  HttpRequest request;
  request.url = std::move(url);
  request.headers = std::move(headers);
  co_return co_await send(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::post(QUrl url, QByteArray body, HttpHeaderList headers) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.body = std::move(body);
  request.headers = std::move(headers);
  co_return co_await send(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
  const QByteArray method = request.method;
  const QString address = logSafe(request.url.toString());
  const LogCategory category = options_.logCategory;
  try {
    HttpResponse response = co_await transfer(std::move(request));
    qCDebug(category, "%s %s: %d, %lld bytes", method.constData(), qUtf8Printable(address),
            response.status, qlonglong(response.bodyLength));
    co_return response;
  } catch (const HttpException& e) {
    if (e.kind() == HttpFailureKind::Cancelled) {
      qCDebug(category, "%s %s: cancelled", method.constData(), qUtf8Printable(address));
    } else {
      qCWarning(category, "%s %s failed: %s (%s)", method.constData(), qUtf8Printable(address),
                logReason(e).constData(), qUtf8Printable(logSafe(e.message())));
    }
    throw;
  }
}

QCoro::Task<HttpResponse> HttpClient::transfer(HttpRequest request) {
  const QUrl url = request.url;
  if (!isWebAddress(url) || AddressReading::hasZonedHost(url)) {
    throw HttpException(HttpFailureKind::ConnectionError,
                        QStringLiteral("Not a usable web address: %1").arg(redactedUrl(url)),
                        std::nullopt,
                        isWebAddress(url) ? ErrorKind::zonedAddress : ErrorKind::invalidAddress);
  }
  const bool follow = request.followRedirects.value_or(options_.followRedirects);
  const int maxRedirects = request.maxRedirects.value_or(options_.maxRedirects);
  ReplyWatch::Limits limits;
  limits.connectTimeout = request.connectTimeout.value_or(options_.connectTimeout);
  limits.sendTimeout = request.sendTimeout.value_or(options_.sendTimeout);
  limits.receiveTimeout = request.receiveTimeout.value_or(options_.receiveTimeout);
  limits.totalTimeout = request.totalTimeout.value_or(options_.totalTimeout);
  limits.maxBodyBytes = request.maxBodyBytes.value_or(options_.maxBodyBytes);
  limits.maxAnswerBytes = request.maxAnswerBytes.value_or(options_.maxAnswerBytes);
  // The overall bound covers every hop together.
  const QDeadlineTimer deadline = limits.totalTimeout.count() > 0
                                      ? QDeadlineTimer(limits.totalTimeout, Qt::PreciseTimer)
                                      : QDeadlineTimer(QDeadlineTimer::Forever);

  // Redirects are followed here, hop by hop, never by QNetworkAccessManager: each hop is a reply
  // of its own, checked and ended here before the next starts.
  Hop hop{url, request.method, request.body};
  int hops = 0;
  QNetworkReply* reply = nullptr;
  std::unique_ptr<ReplyWatch> watch;
  while (true) {
    reply = startHop(*nam_, hop, options_.headers, request.headers);
    // Read as fast as the answer is taken, never ahead of it: an answer stopped at its cap (or
    // cancelled) then leaves no flood of unread data behind, in memory or in the event queue.
    reply->setReadBufferSize(kReadAhead);
    if (!deadline.isForever())
      limits.totalTimeout = std::max(milliseconds(1), milliseconds(deadline.remainingTime()));
    watch = std::make_unique<ReplyWatch>(reply, request, limits, !hop.body.isEmpty(), follow);
    if (!reply->isFinished()) {
      ReplyEnd end(reply);
      // Destroyed unfinished: the client went, and with it whoever asked.
      if (!co_await end) throw OwnerGone();
    }
    if (!watch->redirectTarget()) break;
    const QUrl next = *watch->redirectTarget();
    const bool downgrade =
        hop.url.scheme() == QLatin1String("https") && next.scheme() == QLatin1String("http");
    const bool zoned = AddressReading::hasZonedHost(next);
    if (++hops > maxRedirects || !isWebAddress(next) || zoned ||
        (downgrade && !options_.followDowngradeRedirects)) {
      // Past the limit, or from https to http where that is not allowed; a hop to no web
      // address (or to one the app never uses) is told for what it is.
      const HttpFailureKind kind = !isWebAddress(next) || zoned ? HttpFailureKind::BadRedirect
                                                                : HttpFailureKind::TooManyRedirects;
      HttpResponse partial = headOf(*reply);
      watch.reset();
      reply->deleteLater();
      throw HttpException(kind, failureMessage(kind, url), std::move(partial),
                          zoned ? ErrorKind::zonedAddress : errorKindFor(kind));
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qCDebug(options_.logCategory, "%s %s: %d, on to %s", hop.method.constData(),
            qUtf8Printable(logSafe(hop.url.toString())), status,
            qUtf8Printable(logSafe(next.toString())));
    watch.reset();
    reply->deleteLater();
    hop = nextHop(hop, status, next);
  }

  HttpResponse response = headOf(*reply);
  QList<QByteArray> pieces = watch->takeBody();
  response.bodyLength = watch->bodyLength();
  response.bodyLimitReached = watch->limitReached();
  const std::optional<HttpFailureKind> watchFailure = watch->failure();
  const QNetworkReply::NetworkError error = reply->error();
  watch.reset();
  reply->deleteLater();
  // The client may go while the pieces are joined: nothing of it is used past this point.
  const auto& ownCheck = request.validateStatus ? request.validateStatus : options_.validateStatus;
  const std::function<bool(int)> check = ownCheck;
  response.body = co_await joinPieces(std::move(pieces));

  if (response.bodyLimitReached && !watchFailure && response.status != 0) {
    // Reading stopped on purpose; the status still decides. (Without a status nothing answered:
    // a limit of no bytes is "reached" by a refused connection too.)
  } else if (const auto kind = watchFailure) {
    std::optional<HttpResponse> partial;
    if (response.status != 0) partial = response;
    if (*kind == HttpFailureKind::Cancelled)
      throw HttpException::cancelled(request.cancelToken->reason(), std::move(partial));
    throw HttpException(*kind, failureMessage(*kind, url), std::move(partial), errorKindFor(*kind));
  } else if (error == QNetworkReply::RemoteHostClosedError && response.status != 0 &&
             !response.hasHeader("content-length") && !response.hasHeader("transfer-encoding")) {
    // A body without a length ends when the server closes the connection: that is complete.
  } else if (error != QNetworkReply::NoError &&
             (response.status == 0 || error < QNetworkReply::ContentAccessDenied)) {
    // A transport failure; a status means the answer was cut short after its headers.
    const HttpFailureKind kind = kindOf(error);
    std::optional<HttpResponse> partial;
    if (response.status != 0) partial = response;
    QString message = failureMessage(kind, url);
    if (response.status != 0 && kind == HttpFailureKind::ConnectionError)
      message = QStringLiteral("The connection to %1 closed before the answer was complete")
                    .arg(hostText(url));
    throw HttpException(kind, message, std::move(partial),
                        errorKindOf(error, response.status != 0));
  }

  const bool accepted = response.status != 0 && (check ? check(response.status)
                                                       : defaultStatusCheck(response.status));
  if (!accepted) {
    const int status = response.status;
    throw HttpException(HttpFailureKind::BadResponse,
                        failureMessage(HttpFailureKind::BadResponse, url, status),
                        std::move(response));
  }
  co_return response;
}

HttpException::HttpException(HttpFailureKind kind, QString message,
                             std::optional<HttpResponse> response, ErrorKind errorKind)
    : kind_(kind),
      message_(std::move(message)),
      response_(std::move(response)),
      errorKind_(errorKind == ErrorKind::unknown ? errorKindFor(kind) : errorKind),
      what_(message_.toUtf8()) {}

ErrorFacts HttpException::facts() const {
  ErrorFacts facts;
  if (response_) {
    facts.status = response_->status;
    facts.host = response_->url.host();
  }
  return facts;
}

HttpException HttpException::cancelled(QString reason, std::optional<HttpResponse> partial) {
  HttpException e(HttpFailureKind::Cancelled, failureMessage(HttpFailureKind::Cancelled, QUrl()),
                  std::move(partial));
  e.reason_ = std::move(reason);
  return e;
}

bool HttpException::isTimeout() const {
  return kind_ == HttpFailureKind::ConnectTimeout || kind_ == HttpFailureKind::SendTimeout ||
         kind_ == HttpFailureKind::ReceiveTimeout;
}

QByteArray HttpResponse::header(QByteArrayView name) const {
  for (const auto& [n, v] : headers)
    if (QByteArrayView(n).compare(name, Qt::CaseInsensitive) == 0) return v;
  return {};
}

QList<QByteArray> HttpResponse::headerValues(QByteArrayView name) const {
  QList<QByteArray> out;
  for (const auto& [n, v] : headers)
    if (QByteArrayView(n).compare(name, Qt::CaseInsensitive) == 0) out.append(v);
  return out;
}

bool HttpResponse::hasHeader(QByteArrayView name) const {
  for (const auto& [n, v] : headers)
    if (QByteArrayView(n).compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace orvane
