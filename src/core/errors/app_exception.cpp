#include "core/errors/app_exception.h"

namespace orvane {

AppException::AppException(QString message, QString code)
    : message_(std::move(message)), code_(std::move(code)), what_(message_.toUtf8()) {}

}  // namespace orvane
