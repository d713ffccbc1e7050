#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace orvane {

// Where the maker's backend and its health probe live. Real origins are HTTPS only; plain HTTP
// is accepted for loopback addresses alone, so tests and local development can run a stand-in.
struct BackendConfig {
  // Origins as "scheme://host[:port][/path]", without a trailing slash.
  QString origin;
  QString healthOrigin;

  static constexpr const char* kDefaultOrigin = "https://orvane.app";
  static constexpr const char* kOriginVariable = "ORVANE_BACKEND_ORIGIN";
  static constexpr const char* kHealthHostVariable = "ORVANE_HEALTH_HOST";

  static BackendConfig defaults();
  // The defaults, each replaced by its environment variable when that is set and acceptable.
  static BackendConfig fromEnvironment();

  // The origin a text names, or none when it is not acceptable: a bare host means HTTPS; user
  // information, a query or a fragment are refused, and so is plain HTTP to a non-loopback host.
  static std::optional<QString> parseOrigin(QStringView text);
  static bool isLoopbackHost(const QString& host);

  QUrl healthUrl() const { return QUrl(healthOrigin + QStringLiteral("/health")); }
};

}  // namespace orvane
