#include "core/utils/url_redaction.h"

#include <QRegularExpression>

namespace orvane {

namespace {

constexpr auto kCi = QRegularExpression::CaseInsensitiveOption;

// "scheme://user:pass@host" -> "scheme://***@host".
const QRegularExpression& userInfo() {
  static const QRegularExpression re(QStringLiteral(R"((\b[a-z][a-z0-9+.\-]*://)[^/\s@?#]+@)"),
                                     kCi);
  return re;
}

// Panel paths: "/live/USER/PASS/...", also movie, series and timeshift.
const QRegularExpression& panelPath() {
  static const QRegularExpression re(
      QStringLiteral(R"(/(live|movie|series|timeshift)/[^/\s?#]+/[^/\s?#]+/)"), kCi);
  return re;
}

// The extension-less form "scheme://host/USER/PASS/123" and its ".ts"/".m3u8" forms.
const QRegularExpression& plainPanelPath() {
  static const QRegularExpression re(
      QStringLiteral(
          R"((://[^/\s?#]+)/[^/\s?#]+/[^/\s?#]+/(\d+(?:\.[a-z0-9]+)?)(?=[?#\s"'),;]|\.?$|\.\s))"),
      kCi);
  return re;
}

const QRegularExpression& credentialQuery() {
  static const QRegularExpression re(
      QStringLiteral(R"(([?&;](?:username|password|pass|pwd|user|token|access_token|auth|key|)"
                     R"(sig|signature|u|device_id)=)[^&#\s"']*)"),
      kCi);
  return re;
}

}  // namespace

QString redactUrlSecrets(const QString& text) {
  if (!text.contains(u'/') && !text.contains(u'=')) return text;
  QString out = text;
  out.replace(userInfo(), QStringLiteral("\\1***@"));
  out.replace(panelPath(), QStringLiteral("/\\1/***/***/"));
  out.replace(plainPanelPath(), QStringLiteral("\\1/***/***/\\2"));
  out.replace(credentialQuery(), QStringLiteral("\\1***"));
  return out;
}

}  // namespace orvane
