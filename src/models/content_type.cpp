/*
 * Maps each ContentType to its lowercase name and back, from Qt text, UTF-8 bytes or a JSON value;
 * matching is exact, so any other spelling gives no type.
 */
#include "models/content_type.h"

#include <boost/json/value.hpp>

#include "core/errors/parse_exception.h"

namespace orvane {

const char* contentTypeName(ContentType type) noexcept {
  switch (type) {
    case ContentType::live:
      return "live";
    case ContentType::vod:
      return "vod";
    case ContentType::series:
      return "series";
  }
  // Reached only for a value outside the three enumerators, which falls back to the live name.
  return "live";
}

std::optional<ContentType> contentTypeFromName(QStringView name) noexcept {
  for (auto t : {ContentType::live, ContentType::vod, ContentType::series})
    if (name == QLatin1String(contentTypeName(t))) return t;
  return std::nullopt;
}

std::optional<ContentType> contentTypeFromName(std::string_view utf8) noexcept {
  for (auto t : {ContentType::live, ContentType::vod, ContentType::series})
    if (utf8 == contentTypeName(t)) return t;
  return std::nullopt;
}

QString contentTypeText(ContentType type) {
  return QStringLiteral("ContentType.") + QLatin1String(contentTypeName(type));
}

ContentType contentTypeFromJson(const boost::json::value* value) {
  if (value && value->is_string())
    if (auto type = contentTypeFromName(std::string_view(value->get_string()))) return *type;
  // A null pointer, a non-string value or an unknown name all end here.
  throw ParseException(QStringLiteral("Unreadable JSON: \"type\" must name a content type"));
}

}  // namespace orvane
