/*
 * Shared helpers that parse stored text as JSON, turn JSON arrays into text lists and back, and
 * delete box keys in sequence.
 */
#include "storage/store_helpers.h"

#include <boost/json.hpp>

#include "core/utils/json_rules.h"

namespace orvane::storehelpers {

namespace json = boost::json;

std::optional<json::value> parseText(const std::optional<BoxValue>& value) {
  if (!value || !value->is_string() || value->get_string().empty()) return std::nullopt;
  boost::system::error_code ec;
  // The error-code overload reports bad JSON through ec instead of throwing, so unreadable text
  // gives none.
  json::value parsed = json::parse(value->get_string(), ec);
  if (ec) return std::nullopt;
  return parsed;
}

QStringList itemsAsText(const json::array& items, bool dropEmpty) {
  QStringList out;
  for (const json::value& item : items) {
    const QString text = jsonTextForm(item);
    if (!dropEmpty || !text.isEmpty()) out.append(text);
  }
  return out;
}

json::string jsonArrayText(const QStringList& items) {
  json::array array;
  array.reserve(size_t(items.size()));
  for (const QString& item : items) array.emplace_back(toJsonString(item));
  return json::string(json::serialize(array));
}

QCoro::Task<void> removeEach(std::shared_ptr<Box> box, QStringList keys) {
  // Each remove is awaited before the next starts; the box and key list are taken by value, so the
  // coroutine keeps its own copies across suspensions.
  for (const QString& key : keys) co_await box->remove(key);
}

}  // namespace orvane::storehelpers
