#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace orvane {

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpResponse {
  int status = 0;  // 0: no status
  QByteArray reasonPhrase;
  HttpHeaderList headers;  // as they arrived, repeats kept
  QByteArray body;                // empty when the request discarded it
  qint64 bodyLength = 0;          // bytes of body received, kept or discarded
  QUrl url;                      // where the response finally came from, after redirects
  bool bodyLimitReached = false;  // reading stopped at the request's byte limit

  // First value of a header (case-insensitive name); empty when absent.
  QByteArray header(QByteArrayView name) const;
  QList<QByteArray> headerValues(QByteArrayView name) const;
  bool hasHeader(QByteArrayView name) const;
  // The body as text; invalid UTF-8 becomes U+FFFD.
  QString text() const { return QString::fromUtf8(body); }
};

// The statuses that send the client on to a Location.
inline bool isRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace orvane
