#pragma once

#include <QString>
#include <QTypeInfo>
#include <boost/json/fwd.hpp>
#include <optional>
#include <string>

namespace orvane {

class JsonTextWriter;

// One catalogue category.
struct Category {
  QString id{};
  QString name{};
  std::optional<QString> parentId{};

  // Strict: id and name must be text, parentId text or null; throws
  // ParseException otherwise.
  static Category fromJson(const boost::json::object& json);
  boost::json::object toJson() const;
  // Appends the same object as toJson, already encoded as JSON text.
  void appendJsonText(std::string& out) const;
  void appendJsonText(JsonTextWriter& out) const;

  bool operator==(const Category& other) const = default;
};

size_t qHash(const Category& category, size_t seed = 0) noexcept;

}  // namespace orvane

// Moved by plain copying in lists: every member is a Qt value or std::optional of one, none of
// which points into itself. Lets lists of 150,000 entries grow without moving each one.
Q_DECLARE_TYPEINFO(orvane::Category, Q_RELOCATABLE_TYPE);
