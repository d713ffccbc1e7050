#include "core/utils/log.h"

#include <QRegularExpression>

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

// "password=..." written as a pair anywhere in the text.
const QRegularExpression& credentialPair() {
  static const QRegularExpression re(
      QStringLiteral(R"((\b(?:username|password|pass|pwd|token|access_token)=)[^&#\s"']*)"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

}  // namespace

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
    if (!m.capturedView(3).isEmpty()) out += QStringLiteral("/…");
    from = m.capturedEnd();
  }
  out += QStringView(text).mid(from);
  // Credentials written outside an address ("password=...", "/live/user/pass/1").
  out.replace(credentialPair(), QStringLiteral("\\1***"));
  return redactUrlSecrets(out);
}

}  // namespace orvane
