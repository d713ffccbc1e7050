#pragma once

#include "core/errors/app_exception.h"

namespace orvane {

// Raised for rejected or missing credentials.
class AuthException : public AppException {
 public:
  explicit AuthException(QString message, ErrorKind kind = ErrorKind::wrongCredentials,
                         ErrorFacts facts = {})
      : AppException(std::move(message), QStringLiteral("auth"), kind, std::move(facts)) {}
};

}  // namespace orvane
