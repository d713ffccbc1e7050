#pragma once

#include <stdexcept>
#include <string>

namespace orvane {

// A box could not be opened, read or written.
class BoxException : public std::runtime_error {
 public:
  explicit BoxException(const std::string& message) : std::runtime_error(message) {}
};

// A sealed value did not open: another key sealed it, or it was changed on disk.
class SealedValueException : public BoxException {
 public:
  SealedValueException() : BoxException("a sealed value does not open with this key") {}
};

}  // namespace orvane
