#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace orvane {

// Percent-decodes escapes as UTF-8; none when an escape is malformed or its bytes are not UTF-8.
std::optional<QString> percentDecode(QStringView text);

// A query name or value as forms write it: "+" is a blank, then escapes are decoded.
std::optional<QString> decodeQueryComponent(QStringView raw);

// The raw value of the first `key` parameter of a raw query, names compared once decoded; an
// empty value for a name without "="; none when the query has no such parameter.
std::optional<QStringView> rawQueryValue(QStringView query, QStringView key);

// The decoded value of the first `key` parameter of a raw query; none when absent or when its
// escapes do not decode.
std::optional<QString> decodedQueryValue(QStringView query, QStringView key);

}  // namespace orvane
