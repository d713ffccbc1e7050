/*
 * Decodes the escapes and plus-blanks of URL query text and finds parameters in raw queries.
 * rawQueryValue splits on "&", decodes each name and returns the first match's value undecoded;
 * decodedQueryValue then passes that value through decodeQueryComponent, which reads "+" as a
 * blank before percentDecode runs.
 */
#include "core/utils/query_text.h"

#include <QByteArray>

#include "core/utils/utf8_text.h"

namespace orvane {

namespace {

int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<QString> percentDecode(QStringView text) {
  QString out;
  out.reserve(text.size());
  QByteArray bytes;
  // Consecutive escapes gather in `bytes` and decode together at the next plain character or the
  // end, so "%C3%A9" decodes as one character, not two.
  const auto flush = [&]() -> bool {
    if (bytes.isEmpty()) return true;
    const auto decoded = decodeUtf8Strict(bytes);
    if (!decoded) return false;
    out += *decoded;
    bytes.clear();
    return true;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'%') {
      // An escape needs two digits after "%": "%4" at the end yields -1 and the whole text fails.
      const int hi = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
      const int lo = hi >= 0 ? hexValue(text[i + 2]) : -1;
      if (lo < 0) return std::nullopt;
      bytes.append(static_cast<char>(hi * 16 + lo));
      i += 2;
      continue;
    }
    if (!flush()) return std::nullopt;
    out += text[i];
  }
  if (!flush()) return std::nullopt;
  return out;
}

std::optional<QString> decodeQueryComponent(QStringView raw) {
  QString spaced = raw.toString();
  // Replaced before decoding, so "%2B" stays a literal plus.
  spaced.replace(u'+', u' ');
  return percentDecode(spaced);
}

std::optional<QStringView> rawQueryValue(QStringView query, QStringView key) {
  for (const QStringView pair : query.tokenize(u'&')) {
    const qsizetype eq = pair.indexOf(u'=');
    const auto name = decodeQueryComponent(eq < 0 ? pair : pair.left(eq));
    // A name whose escapes fail to decode never matches.
    if (!name || *name != key) continue;
    return eq < 0 ? QStringView() : pair.mid(eq + 1);
  }
  return std::nullopt;
}

std::optional<QString> decodedQueryValue(QStringView query, QStringView key) {
  const auto raw = rawQueryValue(query, key);
  if (!raw) return std::nullopt;
  return decodeQueryComponent(*raw);
}

}  // namespace orvane
