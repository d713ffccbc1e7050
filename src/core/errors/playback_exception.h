#pragma once

#include "core/errors/app_exception.h"

namespace orvane {

// Raised for no playable URL for an entry.
class PlaybackException : public AppException {
 public:
  explicit PlaybackException(QString message, ErrorKind kind = ErrorKind::noStreamUrl,
                             ErrorFacts facts = {})
      : AppException(std::move(message), QStringLiteral("playback"), kind, std::move(facts)) {}
};

}  // namespace orvane
