/*
 * Stores an app failure's message, family code, kind and facts.
 */
#include "core/errors/app_exception.h"

namespace orvane {

// what_ is built from message_ after it is moved in, which the declaration order allows; the UTF-8
// copy keeps what()'s pointer valid while the exception lives.
AppException::AppException(QString message, QString code, ErrorKind kind, ErrorFacts facts)
    : message_(std::move(message)),
      code_(std::move(code)),
      kind_(kind),
      facts_(std::move(facts)),
      what_(message_.toUtf8()) {}

}  // namespace orvane
