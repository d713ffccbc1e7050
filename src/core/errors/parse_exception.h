#pragma once

#include "core/errors/app_exception.h"

namespace orvane {

// Raised for content that cannot be read (an HTML page instead of a playlist, a bad file).
class ParseException : public AppException {
 public:
  explicit ParseException(QString message)
      : AppException(std::move(message), QStringLiteral("parse")) {}
};

}  // namespace orvane
