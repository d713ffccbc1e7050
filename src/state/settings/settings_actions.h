#pragma once

#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

namespace orvane {

// Whether a dotted version text ("1.10.2") is newer than another, part by part as numbers; a
// missing part counts as 0 and a part that is not a number makes the text unusable (false).
bool isNewerVersion(const QString& candidate, const QString& installed);

// The outcome of an update check against the maker's download feed.
struct UpdateCheck {
  enum class Kind { upToDate, available, failed };
  Kind kind = Kind::upToDate;
  QString latest;        // the feed's version when it was read
  QUrl installerUrl;     // with `available`
  QString failure;       // with `failed`: what went wrong, without any URL query
};

// GETs "/downloads/versions.json" on `siteOrigin` and compares its "windows" version with
// `installed`: only a newer version is offered. The feed and the installer must be HTTPS (plain
// HTTP only for a loopback origin, as for the backend itself).
QCoro::Task<UpdateCheck> checkForUpdates(QString siteOrigin, QString installed);

// The link that opens the support chat with the greeting as its "text" parameter: the configured
// link when it is http(s), else the built-in one; other parameters are kept.
QUrl supportLinkWithGreeting(const std::optional<QString>& configured, const QString& builtIn,
                             const QString& greeting);

// How many dead-stream keys belong to a profile ("" for none: keys beginning with "|").
int deadStreamCountOf(const QSet<QString>& keys, const QString& playlistId);

// A profile can be added while fewer than this many are kept.
inline constexpr int kMaxProfiles = 4;

}  // namespace orvane
