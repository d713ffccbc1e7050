/*
 * Works out the account a profile's addresses may carry and strips it from stream addresses to
 * form keys for saved entries. addressAccountOf prefers the profile's own username and password,
 * and only when both are empty does it take them from the playlist address. savedAddressKey splits
 * an address into scheme and host, path and query. pathWithout and queryWithout drop the pieces
 * that spell the account, matching each piece raw or percent-decoded through spells.
 */
#include "models/saved_address_key.h"

#include <QList>
#include <QUrl>
#include <QVarLengthArray>

#include <algorithm>

#include "core/utils/url_redaction.h"

namespace orvane {

namespace {

// Text with nothing to decode is returned as it is; in a query, '+' stands for a space, so
// "a%20b+c" decodes to "a b c".
QString decoded(QStringView text, bool plusIsSpace) {
  if (!text.contains(u'%') && !(plusIsSpace && text.contains(u'+'))) return text.toString();
  QByteArray bytes = text.toUtf8();
  if (plusIsSpace) bytes.replace('+', ' ');
  return QUrl::fromPercentEncoding(bytes);
}

// Whether a piece of the address, as it stands there, spells `secret`.
bool spells(QStringView piece, const QString& secret, bool inQuery) {
  // An empty secret never matches, so an empty password drops nothing.
  if (secret.isEmpty() || piece.isEmpty()) return false;
  if (piece == secret) return true;
  // A piece with no escapes that differs as it stands cannot decode to the secret, so decoding is
  // skipped.
  if (!piece.contains(u'%') && !(inQuery && piece.contains(u'+'))) return false;
  if (decoded(piece, false) == secret) return true;
  // In a query, a secret "a b" may stand as "a+b".
  return inQuery && decoded(piece, true) == secret;
}

bool isAccountKey(QStringView key) {
  return key.compare(QLatin1String("username"), Qt::CaseInsensitive) == 0 ||
         key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
}

QString pathWithout(QStringView path, const AddressAccount& account) {
  // Empty segments are kept, so "/live/U/P/1.ts" splits into "", "live", "U", "P", "1.ts", and the
  // leading empty one brings the leading '/' back when the path is rebuilt.
  QVarLengthArray<QStringView, 12> segments;
  for (QStringView segment : path.tokenize(u'/')) segments.append(segment);
  QVarLengthArray<bool, 12> drop(segments.size(), false);
  bool pair = false;
  // A panel's "/USER/PASS/": the two go together, wherever they stand.
  for (qsizetype i = 0; i + 1 < segments.size() && !account.username.isEmpty(); ++i) {
    if (spells(segments[i], account.username, false) &&
        spells(segments[i + 1], account.password, false)) {
      drop[i] = drop[i + 1] = true;
      pair = true;
      break;
    }
  }
  // Without such a pair, each segment that spells either part is dropped on its own, such as a
  // path that ends in the password alone.
  if (!pair) {
    for (qsizetype i = 0; i < segments.size(); ++i)
      drop[i] = spells(segments[i], account.username, false) ||
                spells(segments[i], account.password, false);
  }
  QString out;
  out.reserve(path.size());
  for (qsizetype i = 0; i < segments.size(); ++i) {
    if (drop[i]) continue;
    // With the example above, dropping "U" and "P" rebuilds the path as "/live/1.ts".
    if (i > 0) out += u'/';
    out += segments[i];
  }
  return out;
}

QString queryWithout(QStringView query, const AddressAccount& account) {
  QVarLengthArray<QStringView, 8> kept;
  // Empty pairs are skipped, so "a=1&&b=2" keeps two pairs.
  for (QStringView pair : query.tokenize(u'&', Qt::SkipEmptyParts)) {
    const qsizetype equals = pair.indexOf(u'=');
    const QStringView key = equals < 0 ? pair : pair.left(equals);
    const QStringView value = equals < 0 ? QStringView() : pair.mid(equals + 1);
    // A pair goes when its key is an account key, whatever its value, or when its value spells
    // either part, whatever its key, such as "token=P" when the password is "P".
    if (isAccountKey(key) || spells(value, account.username, true) ||
        spells(value, account.password, true))
      continue;
    kept.append(pair);
  }
  // The same pairs in another order are the same address.
  std::sort(kept.begin(), kept.end());
  QString out;
  for (QStringView pair : kept) {
    if (!out.isEmpty()) out += u'&';
    out += pair;
  }
  return out;
}

}  // namespace

AddressAccount addressAccountOf(const PlaylistProfile& profile) {
  AddressAccount account{profile.username.value_or(QString()),
                         profile.password.value_or(QString())};
  // The profile's own fields win, and without a playlist URL there is nothing else to read.
  if (!account.isEmpty() || !profile.m3uUrl) return account;
  const QUrl url(profile.m3uUrl->trimmed());
  if (!url.isValid()) return account;
  // Later sources override earlier ones: user information first, then query values, then a
  // "/USER/PASS/" pair in the path.
  account.username = url.userName(QUrl::FullyDecoded);
  account.password = url.password(QUrl::FullyDecoded);
  const QString query = url.query(QUrl::FullyEncoded);
  for (QStringView pair : QStringView(query).tokenize(u'&')) {
    const qsizetype equals = pair.indexOf(u'=');
    // Skips pairs without '=' and pairs with an empty key.
    if (equals <= 0) continue;
    const QStringView key = pair.left(equals);
    if (key.compare(QLatin1String("username"), Qt::CaseInsensitive) == 0)
      account.username = decoded(pair.mid(equals + 1), true);
    else if (key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
      account.password = decoded(pair.mid(equals + 1), true);
  }
  const QString path = url.path(QUrl::FullyEncoded);
  // The path starts with '/', so split segment 0 is empty; requiring the password at index 2 or
  // more keeps the user segment off that empty one.
  if (const std::optional<qsizetype> at = panelPasswordSegment(path); at && *at > 1) {
    const QStringList segments = path.split(u'/');
    account.username = decoded(segments.value(*at - 1), false);
    account.password = decoded(segments.value(*at), false);
  }
  return account;
}

QString savedAddressKey(QStringView address, const AddressAccount& account) {
  address = address.trimmed();
  if (address.isEmpty()) return {};
  // The fragment is cut first, so a '?' or '/' inside it never reaches the path or query.
  const qsizetype fragmentAt = address.indexOf(u'#');
  if (fragmentAt >= 0) address = address.left(fragmentAt);
  const qsizetype schemeEnd = address.indexOf(QLatin1String("://"));
  QString out;
  qsizetype rest = 0;
  // An address with no scheme, or one that starts with "://", is treated wholly as path and query.
  if (schemeEnd > 0) {
    const qsizetype hostStart = schemeEnd + 3;
    rest = hostStart;
    while (rest < address.size() && address.at(rest) != u'/' && address.at(rest) != u'?') ++rest;
    QStringView host = address.mid(hostStart, rest - hostStart);
    // The last '@' ends the user information, so "u:p@ss@host" leaves "host".
    if (const qsizetype at = host.lastIndexOf(u'@'); at >= 0) host = host.mid(at + 1);
    out = address.left(hostStart).toString().toLower() + host.toString().toLower();
  }
  const qsizetype queryAt = address.indexOf(u'?', rest);
  const QStringView path = address.mid(rest, (queryAt < 0 ? address.size() : queryAt) - rest);
  out += pathWithout(path, account);
  if (queryAt >= 0) {
    // When every pair is dropped, the '?' is left out as well.
    if (const QString query = queryWithout(address.mid(queryAt + 1), account); !query.isEmpty())
      out += u'?' + query;
  }
  // A secret of another account stays off the disk all the same.
  return carriesUrlSecrets(out) ? redactUrlSecrets(out) : out;
}

}  // namespace orvane
