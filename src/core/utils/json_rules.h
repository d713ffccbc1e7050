#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <boost/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/utils/date_time.h"

// The rules by which records write and read their JSON forms. Every reader throws
// ParseException when a value breaks its rule, naming the key.
namespace orvane {

// --- text conversion ---
QString jsonText(boost::json::string_view utf8);
boost::json::string toJsonString(QStringView text);
// Appends `text` as a quoted, escaped JSON string (same escapes as boost::json::serialize).
void appendJsonString(std::string& out, QStringView text);
// Appends UTF-16 text as UTF-8 (lone surrogates become U+FFFD).
void appendUtf8(std::string& out, QStringView text);

// --- writing optional values (absent becomes null) ---
boost::json::value toJsonValue(const std::optional<QString>& text);
boost::json::value toJsonValue(const std::optional<qint64>& number);
boost::json::value toJsonValue(const std::optional<DateTime>& date);

// --- reading members ---
// The member, or nullptr when the key is missing.
const boost::json::value* jsonMember(const boost::json::object& object, std::string_view key);

// Must be text.
QString readText(const boost::json::object& object, std::string_view key);
// Text or null; missing reads as null.
std::optional<QString> readOptionalText(const boost::json::object& object, std::string_view key);
// A boolean or null; null and missing read as false.
bool readBool(const boost::json::object& object, std::string_view key);
// An integer or null (a floating-point value is a wrong type).
std::optional<qint64> readOptionalInt(const boost::json::object& object, std::string_view key);
// A number or null; a fraction is cut towards zero.
std::optional<qint64> readOptionalTruncated(const boost::json::object& object,
                                            std::string_view key);
// Must be text holding an ISO-8601 date-time.
DateTime readDate(const boost::json::object& object, std::string_view key);
// Text or null; a text that does not read as ISO-8601 gives no date.
std::optional<DateTime> readOptionalDateText(const boost::json::object& object,
                                             std::string_view key);

// Lenient date reading: ISO-8601 text; an integer of at least 10^12 as milliseconds and of at
// least 10^9 as seconds since the epoch (local time); anything else gives no date. An integer
// beyond the representable range throws ParseException.
std::optional<DateTime> readLenientDate(const boost::json::value* value);

// The text form of any JSON value: a text as it stands, numbers in their shortest decimal form
// (floating-point values keep a ".0"), "true"/"false", "null", and lists and maps as
// "[a, b]" and "{k: v}".
QString jsonTextForm(const boost::json::value& value);

// --- whole texts ---
// Throws ParseException when the text is not JSON.
boost::json::value parseJsonText(std::string_view text);
std::string writeJsonText(const boost::json::value& value);
// Throws ParseException when the value is not an object.
const boost::json::object& requireObject(const boost::json::value& value, std::string_view what);

}  // namespace orvane
