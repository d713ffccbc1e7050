#pragma once

#include "core/errors/app_exception.h"

namespace orvane {

// Raised for content that cannot be read (an HTML page instead of a playlist, a bad file).
class ParseException : public AppException {
 public:
  explicit ParseException(QString message, ErrorKind kind = ErrorKind::unreadableAnswer,
                          ErrorFacts facts = {})
      : AppException(std::move(message), QStringLiteral("parse"), kind, std::move(facts)) {}
};

}  // namespace orvane
