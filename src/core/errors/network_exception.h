#pragma once

#include "core/errors/app_exception.h"

namespace orvane {

// Raised for transport failures, unreachable servers, unusable downloads.
class NetworkException : public AppException {
 public:
  explicit NetworkException(QString message, ErrorKind kind = ErrorKind::network,
                            ErrorFacts facts = {})
      : AppException(std::move(message), QStringLiteral("network"), kind, std::move(facts)) {}
};

}  // namespace orvane
