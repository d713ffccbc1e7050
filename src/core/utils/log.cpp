#include "core/utils/log.h"

#include <QRegularExpression>

#include <algorithm>

#include "core/errors/app_exception.h"
#include "core/utils/http_exception.h"
#include "core/utils/url_redaction.h"

Q_LOGGING_CATEGORY(lcCore, "orvane.core", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStorage, "orvane.storage", QtWarningMsg)
Q_LOGGING_CATEGORY(lcBackend, "orvane.backend", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPanel, "orvane.panel", QtWarningMsg)
Q_LOGGING_CATEGORY(lcState, "orvane.state", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "orvane.ui", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlayer, "orvane.player", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPortal, "orvane.portal", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFeatures, "orvane.features", QtWarningMsg)
Q_LOGGING_CATEGORY(lcApp, "orvane.app", QtWarningMsg)

namespace orvane {

namespace {

// scheme://[userinfo@]host[:port] then whatever follows up to a space or quote.
const QRegularExpression& address() {
  static const QRegularExpression re(
      QStringLiteral(R"((\b[a-z][a-z0-9+.\-]*://)(?:[^/\s@?#"'<>]*@)?([^/\s?#"'<>]*)([^\s"'<>]*))"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// A path segment that may name an endpoint: a plain word of a sensible length.
const QRegularExpression& endpointName() {
  static const QRegularExpression re(QStringLiteral(R"(^[A-Za-z0-9._~\-]{1,40}$)"));
  return re;
}

// The last segment of a panel's plain stream path "/USER/PASS/123.ts", whose first two are the
// account.
const QRegularExpression& streamNumber() {
  static const QRegularExpression re(QStringLiteral(R"(^\d+(?:\.[A-Za-z0-9]{1,5})?$)"));
  return re;
}

const QRegularExpression& panelAction() {
  static const QRegularExpression re(
      QStringLiteral(R"((?:^|&)action=([A-Za-z0-9_]{1,48})(?:&|$))"));
  return re;
}

// First path segments that name an endpoint family of a panel or of the backend: what follows
// them is cut, they themselves say which call it was.
bool isEndpointHead(QStringView segment) {
  for (const char* head : {"live", "movie", "series", "timeshift", "auth", "proxy", "xtream",
                           "license", "playlist-alerts"})
    if (segment.compare(QLatin1String(head), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// A panel script that ends a base path ("/panel/player_api.php").
bool isPanelScript(QStringView segment) {
  for (const char* script : {"get.php", "player_api.php", "panel_api.php", "xmltv.php"})
    if (segment.compare(QLatin1String(script), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Two or more segments that name no endpoint may be an account ("/USER/PASS/playlist.m3u",
// "/get/USER/PASS"): not even the first of them is kept.
bool mayHoldAccount(const QList<QStringView>& segments) {
  if (segments.isEmpty() || isEndpointHead(segments[0])) return false;
  qsizetype plain = segments.size();
  if (isPanelScript(segments.back())) --plain;
  return plain >= 2;
}

// What names the endpoint in an address's "/path?query#fragment"; "…" stands for what is left
// out.
QString endpointOf(QStringView rest) {
  if (rest.isEmpty()) return {};
  qsizetype pathEnd = rest.size();
  for (const QChar mark : {u'?', u'#'}) {
    const qsizetype at = rest.indexOf(mark);
    if (at >= 0) pathEnd = std::min(pathEnd, at);
  }
  const QStringView path = rest.left(pathEnd);
  QStringView query;
  if (pathEnd < rest.size() && rest[pathEnd] == u'?') {
    query = rest.mid(pathEnd + 1);
    query = query.left(query.indexOf(u'#'));
  }
  const QList<QStringView> segments = path.split(u'/', Qt::SkipEmptyParts);
  QString out;
  const bool plainStreamPath = segments.size() >= 3 && streamNumber().match(segments[2]).hasMatch();
  if (segments.isEmpty()) {
    out = path.isEmpty() ? QString() : QStringLiteral("/");
  } else if (plainStreamPath || mayHoldAccount(segments) ||
             !endpointName().match(segments[0]).hasMatch()) {
    out = QStringLiteral("/…");
  } else {
    out = u'/' + segments[0].toString();
    if (segments.size() > 1) out += QStringLiteral("/…");
  }
  if (query.isEmpty()) return out;
  // A script's action says which call it was; every other value may be a credential.
  const QRegularExpressionMatch action = panelAction().match(query);
  if (segments.size() == 1 && action.hasMatch())
    return out + QStringLiteral("?action=") + action.captured(1);
  return out + QStringLiteral("?…");
}

// "password=..." written as a pair anywhere in the text.
const QRegularExpression& credentialPair() {
  static const QRegularExpression re(
      QStringLiteral(R"((\b(?:username|password|pass|pwd|token|access_token)=)[^&#\s"']*)"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

}  // namespace

void installLogFormat() {
  qSetMessagePattern(QStringLiteral(
      "%{time yyyy-MM-dd hh:mm:ss.zzz} %{type} %{if-category}%{category}: %{endif}%{message}"));
}

QString logSafe(const QString& text) {
  QString out;
  out.reserve(text.size());
  qsizetype from = 0;
  auto it = address().globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    out += QStringView(text).mid(from, m.capturedStart() - from);
    out += m.capturedView(1);
    out += m.capturedView(2);
    out += endpointOf(m.capturedView(3));
    from = m.capturedEnd();
  }
  out += QStringView(text).mid(from);
  // Credentials written outside an address ("password=...", "/live/user/pass/1").
  out.replace(credentialPair(), QStringLiteral("\\1***"));
  return redactUrlSecrets(out);
}

QString failureText(const std::exception_ptr& failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const AppException& e) {
    return logSafe(e.message());
  } catch (const HttpException& e) {
    return logSafe(e.message());
  } catch (const std::exception& e) {
    return logSafe(QString::fromUtf8(e.what()));
  } catch (...) {
    // Of no type that carries a text: named as unknown below.
  }
  return QStringLiteral("unknown failure");
}

}  // namespace orvane
