/*
 * Token search and two normalizers over UTF-16 text. hasToken and lowerAlnumOnly both rely on
 * isLowerAlnum, so only a-z and 0-9 count as word characters, and upper-case letters act as
 * boundaries.
 */
#include "core/catalog/catalog_text.h"

#include "core/utils/text_rules.h"

namespace orvane::catalog_text {

bool hasToken(QStringView text, QStringView word) {
  if (word.isEmpty()) return false;
  // Every occurrence is tried, stepping one unit on, so overlapping hits are checked too. In "xxx"
  // the word "xx" is found at 0 and at 1, but neither hit is bounded.
  for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
    const qsizetype end = at + word.size();
    const bool before = at == 0 || !isLowerAlnum(text[at - 1].unicode());
    const bool after = end == text.size() || !isLowerAlnum(text[end].unicode());
    if (before && after) return true;
  }
  return false;
}

QString lowerAlnumOnly(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (isLowerAlnum(c.unicode())) out += c;
  }
  return out;
}

QString collapseSpaces(QStringView text) {
  QString out;
  out.reserve(text.size());
  bool pendingSpace = false;
  for (const QChar c : text) {
    if (isTrimSpace(c.unicode())) {
      // A leading run is dropped because out is still empty, and a trailing run is never flushed,
      // so "  a  b " gives "a b".
      pendingSpace = !out.isEmpty();
    } else {
      if (pendingSpace) out += QLatin1Char(' ');
      pendingSpace = false;
      out += c;
    }
  }
  return out;
}

}  // namespace orvane::catalog_text
