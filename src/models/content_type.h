#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <boost/json/fwd.hpp>
#include <optional>
#include <string_view>

namespace orvane {

// The kind of a catalogue entry: live channel, movie (video on demand) or
// series.
enum class ContentType { live, vod, series };

// Member name as stored in JSON ("live", "vod", "series").
const char* contentTypeName(ContentType type) noexcept;
std::optional<ContentType> contentTypeFromName(QStringView name) noexcept;
std::optional<ContentType> contentTypeFromName(std::string_view utf8) noexcept;
// Text form "ContentType.<member>".
QString contentTypeText(ContentType type);
// Reads a JSON member that must name a member; throws ParseException otherwise
// (nullptr too).
ContentType contentTypeFromJson(const boost::json::value* value);

inline size_t qHash(ContentType type, size_t seed = 0) noexcept {
  return ::qHash(static_cast<int>(type), seed);
}

}  // namespace orvane
