#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace orvane {

// A failed call to the maker's backend: the text to show and the HTTP status when a response
// arrived. The message never holds a URL's query.
class BackendApiException : public std::exception {
 public:
  explicit BackendApiException(QString message, std::optional<int> statusCode = std::nullopt)
      : message_(std::move(message)), statusCode_(statusCode), what_(message_.toUtf8()) {}

  const QString& message() const { return message_; }
  const std::optional<int>& statusCode() const { return statusCode_; }
  const char* what() const noexcept override { return what_.constData(); }

 private:
  QString message_;
  std::optional<int> statusCode_;
  QByteArray what_;
};

}  // namespace orvane
