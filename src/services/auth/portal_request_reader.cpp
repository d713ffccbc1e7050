/*
 * Reads one request bit by bit. feed appends bytes and looks for the blank line that ends the
 * head, holding the head cap. readHead then parses the request line and headers and drops them
 * from the buffer, so what remains is body. The request is complete once Content-Length bytes are
 * there. refuse is the single exit on failure and freezes the state.
 */
#include "services/auth/portal_request_reader.h"

#include <QList>

namespace orvane {

PortalRequestReader::State PortalRequestReader::refuse(int status, const char* key) {
  state_ = State::refused;
  refusalStatus_ = status;
  refusalKey_ = QString::fromLatin1(key);
  buffer_.clear();
  return state_;
}

PortalRequestReader::State PortalRequestReader::feed(QByteArrayView bytes) {
  if (state_ != State::reading) return state_;
  buffer_.append(bytes);
  if (!headRead_) {
    if (!requestLine_ && buffer_.contains('\n')) requestLine_ = true;
    // With a cap of 8192: 8193 bytes with no blank line are refused, and so is a head whose blank
    // line starts at 8190, since it ends at 8194.
    const qsizetype end = buffer_.indexOf("\r\n\r\n");
    // The cap holds for the whole head, also when it arrives in one piece.
    if ((end < 0 && buffer_.size() > maxHeadBytes_) || end + 4 > maxHeadBytes_)
      return refuse(400, "phone_err_bad_request");
    if (end < 0) return state_;
    if (readHead(end) == State::refused) return state_;
  }
  // A Content-Length of 0, or none, completes the request as soon as the head is read; bytes past
  // the body go with the buffer.
  if (buffer_.size() < contentLength_) return state_;
  request_.body = buffer_.left(contentLength_);
  buffer_.clear();
  state_ = State::complete;
  return state_;
}

PortalRequestReader::State PortalRequestReader::readHead(qsizetype end) {
  const QList<QByteArray> lines = buffer_.left(end).split('\n');
  const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
  if (requestLine.size() != 3 || requestLine[0].isEmpty() || !requestLine[2].startsWith("HTTP/1."))
    return refuse(400, "phone_err_bad_request");
  request_.method = requestLine[0];
  const QByteArray& target = requestLine[1];
  const qsizetype q = target.indexOf('?');
  request_.path = q < 0 ? target : target.left(q);
  request_.query = q < 0 ? QByteArray() : target.mid(q + 1);
  bool lengthSeen = false;
  qint64 length = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    // Lines without a name before a colon are skipped.
    if (colon <= 0) continue;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "accept-language") request_.acceptLanguage = value;
    if (name == "transfer-encoding") return refuse(400, "phone_err_bad_request");
    if (name != "content-length") continue;
    // Two lengths: which one frames the body cannot be told.
    if (lengthSeen) return refuse(400, "phone_err_bad_request");
    lengthSeen = true;
    bool ok = !value.isEmpty();
    for (const char c : value) ok = ok && c >= '0' && c <= '9';
    // Digits only, so "+5" or "-1" are refused; up to 18 digits always fit a qint64, and longer
    // values are refused, not converted.
    length = ok && value.size() <= 18 ? value.toLongLong(&ok) : -1;
    if (!ok || length < 0) return refuse(400, "phone_err_bad_request");
  }
  if (length > maxBodyBytes_) return refuse(413, "phone_err_too_large");
  // The head and its four-byte terminator go; body bytes that came with the head stay.
  buffer_.remove(0, end + 4);
  contentLength_ = length;
  headRead_ = true;
  return state_;
}

}  // namespace orvane
