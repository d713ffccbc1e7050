#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace orvane {

// One HTTP/1.1 request as the portal reads it.
struct PortalRequest {
  QByteArray method;
  QByteArray path;   // without the query
  QByteArray query;  // raw, without "?"
  QByteArray body;
  QByteArray acceptLanguage;  // the header's value, for the language of the answer
};

// Reads one request from the bytes of a connection as they arrive, however they are cut. The
// head (request line and headers) may hold at most `maxHeadBytes` however it arrives; the body
// is read by one Content-Length of at most `maxBodyBytes`. A request it will not read is refused
// with a status and a short text: 400 for a malformed or oversized head, a repeated or bad
// Content-Length and chunked bodies, 413 for a body over the cap; the reason is a translation key
// of the phone's texts. Bytes after the body are left unread. Pure: no sockets, no timers.
class PortalRequestReader {
 public:
  enum class State { reading, complete, refused };

  static constexpr qsizetype kMaxHeadBytes = 8 * 1024;

  explicit PortalRequestReader(qint64 maxBodyBytes, qsizetype maxHeadBytes = kMaxHeadBytes)
      : maxBodyBytes_(maxBodyBytes), maxHeadBytes_(maxHeadBytes) {}

  // Takes the next bytes; further bytes once complete or refused change nothing.
  State feed(QByteArrayView bytes);

  State state() const { return state_; }
  // The request line has arrived whole.
  bool hasRequestLine() const { return requestLine_; }
  // Complete: the request read.
  const PortalRequest& request() const { return request_; }
  // Refused: the status to answer and the translation key of what was wrong; the request as far
  // as it was read (its Accept-Language, say).
  int refusalStatus() const { return refusalStatus_; }
  const QString& refusalKey() const { return refusalKey_; }
  const PortalRequest& partialRequest() const { return request_; }

 private:
  State refuse(int status, const char* key);
  State readHead(qsizetype end);

  qint64 maxBodyBytes_;
  qsizetype maxHeadBytes_;
  State state_ = State::reading;
  bool requestLine_ = false;
  bool headRead_ = false;
  qint64 contentLength_ = 0;
  QByteArray buffer_;
  PortalRequest request_;
  int refusalStatus_ = 0;
  QString refusalKey_;
};

}  // namespace orvane
