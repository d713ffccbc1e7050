#pragma once

#include <exception>
#include <stdexcept>
#include <string>

#include "core/errors/error_kind.h"

namespace orvane {

// Why local storage failed, as the viewer hears it: a full disk (or a quota), a file that is
// damaged, a folder that cannot be made, or files the app may not write. Everything else is
// `other`, said in general words.
enum class StorageFault { other, diskFull, damaged, noFolder, noAccess };

// Local storage (a box or the preference file) could not be opened, read or written.
class BoxException : public std::runtime_error, public FailureWithKind {
 public:
  explicit BoxException(const std::string& message, StorageFault fault = StorageFault::other)
      : std::runtime_error(message), fault_(fault) {}
  StorageFault fault() const noexcept { return fault_; }
  // What the viewer is told: each fault by name, anything else as a storage failure in general;
  // the message itself is for the log.
  ErrorKind errorKind() const noexcept override {
    switch (fault_) {
      case StorageFault::diskFull:
        return ErrorKind::diskFull;
      case StorageFault::damaged:
        return ErrorKind::damagedData;
      case StorageFault::noFolder:
        return ErrorKind::storageFolder;
      case StorageFault::noAccess:
        return ErrorKind::storageAccess;
      case StorageFault::other:
        break;
    }
    return ErrorKind::storageFailed;
  }

 private:
  StorageFault fault_;
};

// A sealed value did not open: another key sealed it, or it was changed on disk.
class SealedValueException : public BoxException {
 public:
  SealedValueException() : BoxException("a sealed value does not open with this key") {}
};

// The fault of a failure, when it is a storage failure; `other` for anything else.
inline StorageFault storageFaultOf(const std::exception_ptr& failure) {
  if (!failure) return StorageFault::other;
  try {
    std::rethrow_exception(failure);
  } catch (const BoxException& e) {
    return e.fault();
  } catch (...) {
    // Not a storage failure: another fault.
  }
  return StorageFault::other;
}

}  // namespace orvane
