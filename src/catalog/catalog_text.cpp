/*
 * Out-of-line helpers for the shared text tests: whole-token search, matching a word after white
 * space or after a dot, and two single-pass copies that keep only a-z/0-9 or collapse white space.
 * Each copy sizes its output to the input and then truncates, since every input unit gives at most
 * one output unit.
 */
#include "catalog/catalog_text.h"

#include "core/utils/text_rules.h"

namespace orvane::catalog_text {

bool hasToken(QStringView text, QStringView word) {
  if (word.isEmpty()) return false;
  // Each occurrence is tried in turn, searching again one unit past it; e.g. "hd" in "uhd hd"
  // fails at 1 (a 'u' stands before it) and succeeds at 4.
  for (qsizetype at = find(text, word); at >= 0; at = find(text, word, at + 1)) {
    const qsizetype end = at + word.size();
    const bool before = at == 0 || !isLowerAlnum(text[at - 1].unicode());
    const bool after = end == text.size() || !isLowerAlnum(text[end].unicode());
    if (before && after) return true;
  }
  return false;
}

namespace {

// Gives the word's end only when the word starts at `at` and the run of word characters stops
// right after it, so "TV" does not match inside "TVN"; 0 means no match.
qsizetype wholeWordAt(QStringView text, qsizetype at, QStringView word) {
  if (!text.sliced(at).startsWith(word)) return 0;
  const qsizetype end = at + word.size();
  return wordEnd(text, end) == end ? end : 0;
}

}  // namespace

qsizetype spacedWordEnd(QStringView text, qsizetype from, QStringView word) {
  const qsizetype at = skipSpaces(text, from);
  // Example: for "HD  TV" with from 2, skipSpaces gives 4 and "TV" ends at 6, so 6 is returned;
  // "HDTV" gives 0.
  return at > from ? wholeWordAt(text, at, word) : 0;
}

qsizetype dottedWordEnd(QStringView text, qsizetype from, QStringView word) {
  const qsizetype at = from < text.size() && text[from] == u'.' ? from + 1 : from;
  return wholeWordAt(text, at, word);
}

QString lowerAlnumOnly(QStringView text) {
  QString out(text.size(), Qt::Uninitialized);
  char16_t* dst = reinterpret_cast<char16_t*>(out.data());
  qsizetype length = 0;
  for (const QChar c : text) {
    if (isLowerAlnum(c.unicode())) dst[length++] = c.unicode();
  }
  out.truncate(length);
  return out;
}

QString collapseSpaces(QStringView text) {
  QString out(text.size(), Qt::Uninitialized);
  char16_t* dst = reinterpret_cast<char16_t*>(out.data());
  qsizetype length = 0;
  bool pendingSpace = false;
  for (const QChar c : text) {
    if (isSpace(c.unicode())) {
      // Leading white space is dropped because a space is owed only once output exists; trailing
      // white space is dropped because an owed space is written only before the next kept
      // character.
      pendingSpace = length > 0;
    } else {
      if (pendingSpace) dst[length++] = u' ';
      pendingSpace = false;
      dst[length++] = c.unicode();
    }
  }
  out.truncate(length);
  return out;
}

}  // namespace orvane::catalog_text
