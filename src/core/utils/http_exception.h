#pragma once

#include <QString>

#include <exception>
#include <optional>

#include "core/errors/error_kind.h"
#include "core/utils/http_response.h"

namespace orvane {

enum class HttpFailureKind {
  ConnectTimeout,
  SendTimeout,
  ReceiveTimeout,
  BadResponse,  // a response whose status the request does not accept
  BadCertificate,
  TooManyRedirects,
  BadRedirect,  // a redirect to an address the client does not go to (not http or https)
  Cancelled,
  ConnectionError,  // refused, unreachable, name not found, closed mid-answer
  TooLarge,         // the answer is over the request's size cap
  TotalTimeout,     // the whole request ran past its overall bound while still receiving
  Unknown,
};

// A failure of HttpClient. The message never holds a URL's query (it may carry credentials).
class HttpException : public std::exception {
 public:
  HttpException(HttpFailureKind kind, QString message, std::optional<HttpResponse> response = {},
                ErrorKind errorKind = ErrorKind::unknown);
  // A Cancelled failure carrying the reason its token was cancelled with.
  static HttpException cancelled(QString reason, std::optional<HttpResponse> partial = {});

  HttpFailureKind kind() const { return kind_; }
  const QString& message() const { return message_; }
  // The response when one arrived (always for BadResponse, sometimes a partial one).
  const std::optional<HttpResponse>& response() const { return response_; }
  int status() const { return response_ ? response_->status : 0; }
  // For Cancelled: the reason the cancel token was given (empty when none).
  const QString& reason() const { return reason_; }
  bool isTimeout() const;
  // What the viewer is told: the transport's own failure in finer grain (refused, name not found,
  // cut short, ...), or the kind that `kind()` stands for.
  ErrorKind errorKind() const { return errorKind_; }
  ErrorFacts facts() const;
  const char* what() const noexcept override { return what_.constData(); }

 private:
  HttpFailureKind kind_;
  QString message_;
  std::optional<HttpResponse> response_;
  QString reason_;
  ErrorKind errorKind_;
  QByteArray what_;
};

}  // namespace orvane
