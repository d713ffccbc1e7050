#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace orvane {

// Decodes UTF-8 and refuses malformed input (bad sequences, overlong forms, surrogates) instead
// of replacing it; an initial byte-order mark is dropped.
std::optional<QString> decodeUtf8Strict(QByteArrayView bytes);

}  // namespace orvane
