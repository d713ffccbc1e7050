/*
 * Turns the exception being handled into an AsyncError with a display text.
 */
#include "state/async_value.h"

#include "core/errors/app_exception.h"

namespace orvane {

AsyncError AsyncError::current() {
  std::exception_ptr error = std::current_exception();
  return AsyncError{error, messageOf(error)};
}

QString AsyncError::messageOf(const std::exception_ptr& error) {
  // Outside a catch block, current() gets a null pointer and so an empty message.
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const AppException& e) {
    return e.message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    // Of no type that carries a text: unknown below.
  }
  return QStringLiteral("Unknown error");
}

}  // namespace orvane
