#pragma once

#include <stdexcept>
#include <string>

namespace orvane {

// A box could not be opened, read or written.
class BoxException : public std::runtime_error {
 public:
  explicit BoxException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace orvane
