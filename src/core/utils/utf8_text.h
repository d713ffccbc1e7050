#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace orvane {

// Decodes UTF-8 and refuses malformed input (bad sequences, overlong forms, surrogates) instead
// of replacing it; an initial byte-order mark is dropped.
std::optional<QString> decodeUtf8Strict(QByteArrayView bytes);

// Decodes UTF-8 leniently (malformed sequences read as U+FFFD) and keeps a leading U+FEFF as
// part of the text. QString::fromUtf8 drops it, so a text would lose one at every store and read.
QString utf8Text(QByteArrayView bytes);

// Whether the bytes are well-formed UTF-8, by the same rules, without decoding them.
bool isValidUtf8(QByteArrayView bytes);

}  // namespace orvane
