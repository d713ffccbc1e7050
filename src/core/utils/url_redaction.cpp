#include "core/utils/url_redaction.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <initializer_list>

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

bool isOneOf(QStringView word, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// "123", "123.ts", "123.m3u8": the last segment of a panel address without a kind.
bool isStreamFile(QStringView segment) {
  qsizetype digits = 0;
  while (digits < segment.size() && segment.at(digits).isDigit()) ++digits;
  if (digits == 0) return false;
  if (digits == segment.size()) return true;
  if (segment.at(digits) != u'.' || digits + 1 == segment.size()) return false;
  for (QChar c : segment.mid(digits + 1))
    if (!c.isLetterOrNumber() || c.unicode() > 0x7F) return false;
  return true;
}

}  // namespace

std::optional<qsizetype> panelPasswordSegment(QStringView path) {
  if (!path.startsWith(u'/')) return std::nullopt;
  QVarLengthArray<QStringView, 8> segments;
  for (QStringView segment : path.tokenize(u'/')) segments.append(segment);
  // "/live/USER/PASS/..." anywhere in the path (a further segment follows, even an empty one).
  for (qsizetype i = 1; i + 3 < segments.size(); ++i) {
    if (isOneOf(segments[i], {"live", "movie", "series", "timeshift"}) &&
        !segments[i + 1].isEmpty())
      return i + 2;
  }
  // "/USER/PASS/123" right after the host.
  if (segments.size() == 4 && !segments[1].isEmpty() && isStreamFile(segments[3])) return 2;
  return std::nullopt;
}

namespace {

bool pathCarriesCredentials(QStringView path) {
  const std::optional<qsizetype> password = panelPasswordSegment(path);
  if (!password) return false;
  qsizetype index = 0;
  for (QStringView segment : path.tokenize(u'/'))
    if (index++ == *password) return !segment.isEmpty();
  return false;
}

bool queryCarriesCredentials(QStringView query) {
  for (QStringView part : query.tokenize(u'&')) {
    for (QStringView piece : part.tokenize(u';')) {
      const qsizetype equals = piece.indexOf(u'=');
      if (equals <= 0 || equals + 1 == piece.size()) continue;
      if (isOneOf(piece.left(equals),
                  {"username", "password", "pass", "pwd", "user", "token", "access_token", "auth",
                   "key", "sig", "signature", "u", "device_id"}))
        return true;
    }
  }
  return false;
}

}  // namespace

bool carriesUrlSecrets(QStringView url) {
  const qsizetype scheme = url.indexOf(QLatin1String("://"));
  if (scheme <= 0) return false;
  const qsizetype hostStart = scheme + 3;
  qsizetype rest = hostStart;
  while (rest < url.size() && url.at(rest) != u'/' && url.at(rest) != u'?' && url.at(rest) != u'#')
    ++rest;
  if (url.mid(hostStart, rest - hostStart).contains(u'@')) return true;
  qsizetype queryAt = url.indexOf(u'?', rest);
  const qsizetype fragmentAt = url.indexOf(u'#', rest);
  if (fragmentAt >= 0 && (queryAt < 0 || fragmentAt < queryAt)) queryAt = -1;
  const qsizetype pathEnd = queryAt >= 0 ? queryAt : (fragmentAt >= 0 ? fragmentAt : url.size());
  if (rest < pathEnd && pathCarriesCredentials(url.mid(rest, pathEnd - rest))) return true;
  if (queryAt < 0) return false;
  const qsizetype queryEnd = fragmentAt > queryAt ? fragmentAt : url.size();
  return queryCarriesCredentials(url.mid(queryAt + 1, queryEnd - queryAt - 1));
}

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
