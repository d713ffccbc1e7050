/*
 * Reads the bundled changelog JSON into entry objects sorted by build, highest first.
 * loadChangelogEntries reads the file's bytes and hands them to parseChangelogEntries, which keeps
 * only the object elements of "entries" and orders them with changelogBuild as the key.
 */
#include "data/notifications/changelog.h"

#include <QFile>

#include <boost/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane {

namespace json = boost::json;

qint64 changelogBuild(const json::object& entry) {
  const json::value* build = entry.if_contains("build");
  if (!build) return 0;
  if (build->is_int64()) return build->get_int64();
  // An unsigned value above the qint64 maximum gives 0 instead of wrapping to a negative number;
  // for example 2^63 reads as 0.
  if (build->is_uint64()) {
    const auto n = build->get_uint64();
    return n > std::uint64_t(std::numeric_limits<qint64>::max()) ? 0 : qint64(n);
  }
  if (build->is_double()) {
    // Truncation goes toward zero, so 41.9 gives 41 and -2.5 gives -2.
    const double t = std::trunc(build->get_double());
    // 2^63 is the first double beyond qint64; NaN fails both tests.
    if (t >= -9223372036854775808.0 && t < 9223372036854775808.0) return qint64(t);
  }
  return 0;
}

std::vector<json::object> parseChangelogEntries(QByteArrayView text) {
  boost::system::error_code ec;
  // A parse error sets ec instead of throwing, so malformed text yields an empty list.
  const json::value root = json::parse(json::string_view(text.data(), size_t(text.size())), ec);
  if (ec || !root.is_object()) return {};
  const json::value* entries = root.get_object().if_contains("entries");
  if (!entries || !entries->is_array()) return {};
  std::vector<json::object> out;
  for (const json::value& element : entries->get_array()) {
    if (element.is_object()) out.push_back(element.get_object());
  }
  // The stable sort keeps file order among equal builds; entries without a usable build count as 0
  // and land after all positive builds.
  std::stable_sort(out.begin(), out.end(), [](const json::object& a, const json::object& b) {
    return changelogBuild(a) > changelogBuild(b);
  });
  return out;
}

std::vector<json::object> loadChangelogEntries(const QString& path) {
  QFile file(path);
  // An absent or unreadable file gives an empty list, the same as bad JSON.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return parseChangelogEntries(file.readAll());
}

}  // namespace orvane
