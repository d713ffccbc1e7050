#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

// Small text tests the classifiers share. They work on UTF-16 code units; the words they look
// for are ASCII or single code units, so no surrogate pair can be split by a match.
namespace orvane::catalog_text {

inline bool isLowerAlnum(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }
inline bool isUpperAlnum(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

inline bool has(QStringView text, QStringView word) { return text.contains(word); }

// True when the text contains any of the words.
template <typename Words>
bool hasAny(QStringView text, const Words& words) {
  for (QStringView word : words) {
    if (text.contains(word)) return true;
  }
  return false;
}

inline bool hasAny(QStringView text, std::initializer_list<QStringView> words) {
  return hasAny<std::initializer_list<QStringView>>(text, words);
}

// True when the word stands in the text with no a-z or 0-9 directly before or after it.
bool hasToken(QStringView text, QStringView word);

inline bool hasAnyToken(QStringView text, std::initializer_list<QStringView> words) {
  for (QStringView word : words) {
    if (hasToken(text, word)) return true;
  }
  return false;
}

// The text with every character outside a-z and 0-9 removed.
QString lowerAlnumOnly(QStringView text);

// Runs of white space as one space, the ends trimmed.
QString collapseSpaces(QStringView text);

}  // namespace orvane::catalog_text
