#pragma once

#include <QString>

#include <optional>

namespace orvane {

// The stored form of the parental PIN: "v1:" + salt + ":" + digest, where the salt is 32
// lowercase hex digits and the digest is the lowercase hex SHA-256 of salt + "\n" + the trimmed
// PIN. Without a salt a new random one is made.
QString hashParentalPin(const QString& pin, const std::optional<QString>& salt = std::nullopt);

// Whether a stored value is such a record rather than an older plain PIN.
bool isParentalPinRecord(const QString& stored);

// Whether a typed PIN matches a stored value: a "v1:" record is recomputed with its salt; any
// other stored value is an older plain PIN and must equal the trimmed typed PIN exactly. An empty
// typed PIN matches nothing. The final comparison takes the same time wherever the texts differ.
bool parentalPinRecordMatches(const QString& stored, const QString& typedPin);

}  // namespace orvane
