#pragma once

#include "core/errors/app_exception.h"

namespace orvane {

// Raised when the media engine cannot be made or refuses a command. The message never carries
// the stream address.
class EngineException : public AppException {
 public:
  explicit EngineException(QString message)
      : AppException(std::move(message), QStringLiteral("engine")) {}
};

}  // namespace orvane
