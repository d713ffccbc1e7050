#pragma once

#include "core/errors/app_exception.h"

namespace orvane {

// The engine's refusal of an address it does not play (rtsp://, a local file, ...).
inline constexpr const char* kUnsupportedAddressSentence = "This stream address is not supported";

// Raised when the media engine cannot be made or refuses a command. The message never carries
// the stream address; a refusal the viewer is told of in words of its own carries its kind.
class EngineException : public AppException {
 public:
  explicit EngineException(QString message, ErrorKind kind = ErrorKind::unknown,
                           ErrorFacts facts = {})
      : AppException(std::move(message), QStringLiteral("engine"), kind, std::move(facts)) {}
};

}  // namespace orvane
