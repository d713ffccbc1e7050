#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <boost/json/fwd.hpp>

#include <vector>

namespace orvane {

// The changelog shipped with the app: {"entries": [{"build", "version", "date", "en": [notes],
// "tr": [...], ...}]}.
inline constexpr const char* kChangelogAsset = ":/assets/changelog.json";

// The entry objects, highest build first (entries of one build keep their order). A missing
// asset, unreadable JSON, or a top level that is not an object give none; elements of
// "entries" that are not objects are skipped.
std::vector<boost::json::object> loadChangelogEntries(
    const QString& path = QString::fromLatin1(kChangelogAsset));
std::vector<boost::json::object> parseChangelogEntries(QByteArrayView text);

// An entry's "build" truncated to an integer; 0 when absent, null, not a number or out of range.
qint64 changelogBuild(const boost::json::object& entry);

}  // namespace orvane
