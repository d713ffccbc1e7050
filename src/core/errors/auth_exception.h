#pragma once

#include "core/errors/app_exception.h"

namespace orvane {

// Raised for rejected or missing credentials.
class AuthException : public AppException {
 public:
  explicit AuthException(QString message)
      : AppException(std::move(message), QStringLiteral("auth")) {}
};

}  // namespace orvane
