#pragma once

#include "core/utils/text_rules.h"

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <string_view>

// Small text tests the classifiers share. They work on UTF-16 code units; the words they look
// for are ASCII or single code units, so no surrogate pair can be split by a match.
namespace orvane::catalog_text {

inline bool isLowerAlnum(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }
inline bool isUpperAlnum(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }
inline bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Where the word first occurs at or after `from`, or -1. For the short texts of names this plain
// search is several times cheaper than QStringView::indexOf, which prepares for long texts.
inline qsizetype find(QStringView text, QStringView word, qsizetype from = 0) {
  const std::u16string_view t(reinterpret_cast<const char16_t*>(text.utf16()),
                              std::size_t(text.size()));
  const std::size_t at = t.find(
      std::u16string_view(reinterpret_cast<const char16_t*>(word.utf16()), std::size_t(word.size())),
      std::size_t(from));
  return at == std::u16string_view::npos ? -1 : qsizetype(at);
}

inline bool has(QStringView text, QStringView word) { return find(text, word) >= 0; }

// A literal's length is known at compile time (a QStringView made from one counts it).
inline std::u16string_view literal(std::u16string_view word) { return word; }
inline QStringView view(std::u16string_view word) {
  return QStringView(word.data(), qsizetype(word.size()));
}

template <std::size_t N>
inline qsizetype find(QStringView text, const char16_t (&word)[N], qsizetype from = 0) {
  return find(text, view(std::u16string_view(word, N - 1)), from);
}

template <std::size_t N>
inline bool has(QStringView text, const char16_t (&word)[N]) {
  return find(text, word) >= 0;
}

// ECMAScript's \s, quickly for ASCII.
inline bool isSpace(char16_t c) {
  return c == u' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x80 && isTrimSpace(c));
}

// True when the text contains any of the words.
template <typename Words>
bool hasAny(QStringView text, const Words& words) {
  for (const auto& word : words) {
    if (find(text, QStringView(word.data(), qsizetype(word.size()))) >= 0) return true;
  }
  return false;
}

inline bool hasAny(QStringView text, std::initializer_list<std::u16string_view> words) {
  for (std::u16string_view word : words) {
    if (find(text, view(word)) >= 0) return true;
  }
  return false;
}

// True when the word stands in the text with no a-z or 0-9 directly before or after it.
bool hasToken(QStringView text, QStringView word);

inline bool hasAnyToken(QStringView text, std::initializer_list<std::u16string_view> words) {
  for (std::u16string_view word : words) {
    if (hasToken(text, view(word))) return true;
  }
  return false;
}

// ECMAScript's word characters, the ones "\b" bounds: A-Z, a-z, 0-9 and "_".
inline bool isWordChar(char16_t c) {
  return isLowerAlnum(c) || (c >= u'A' && c <= u'Z') || c == u'_';
}
inline bool isWordChar(QChar c) { return isWordChar(c.unicode()); }

// The position after the white space (ECMAScript's \s) that starts at `from`.
inline qsizetype skipSpaces(QStringView text, qsizetype from) {
  while (from < text.size() && isSpace(text[from].unicode())) ++from;
  return from;
}

// The position after the run of `chars` that starts at `from`.
inline qsizetype skipAny(QStringView text, qsizetype from, std::u16string_view chars) {
  while (from < text.size() && chars.find(text[from].unicode()) != std::u16string_view::npos) {
    ++from;
  }
  return from;
}

// The end of the run of word characters that starts at `from`.
inline qsizetype wordEnd(QStringView text, qsizetype from) {
  while (from < text.size() && isWordChar(text[from].unicode())) ++from;
  return from;
}

// Calls match(word, end) at the start of each run of word characters, where `word` is the run
// and `end` where it ends; match gives the end of a match that begins there (0 for none). Each
// match is replaced by `replacement`; scanning goes on after it.
template <typename Match>
QString replaceWords(QStringView text, Match&& match, QStringView replacement = u" ") {
  QString out;
  out.reserve(text.size() + 8);
  qsizetype copied = 0;  // text before this is in out
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    if (!isWordChar(text[i].unicode())) {
      ++i;
      continue;
    }
    const qsizetype end = wordEnd(text, i);
    const qsizetype matched = match(text.sliced(i, end - i), end);
    if (matched > 0) {
      out.append(text.sliced(copied, i - copied));
      out.append(replacement);
      copied = i = matched;
    } else {
      i = end;
    }
  }
  if (copied == 0) return text.toString();
  out.append(text.sliced(copied));
  return out;
}

// True when some run of word characters passes the test.
template <typename Test>
bool anyWord(QStringView text, Test&& test) {
  qsizetype i = 0;
  while (i < text.size()) {
    if (!isWordChar(text[i].unicode())) {
      ++i;
      continue;
    }
    const qsizetype end = wordEnd(text, i);
    if (test(text.sliced(i, end - i), end)) return true;
    i = end;
  }
  return false;
}

// Where "<white space><word>" that follows `from` ends, the word a whole run of word
// characters; 0 when it does not follow (at least one white space character is needed).
qsizetype spacedWordEnd(QStringView text, qsizetype from, QStringView word);

// The same for "[.]<word>": an optional dot, then the whole word.
qsizetype dottedWordEnd(QStringView text, qsizetype from, QStringView word);

// True when the word is one of the words.
inline bool isOneOf(QStringView word, std::initializer_list<std::u16string_view> words) {
  const std::u16string_view w(reinterpret_cast<const char16_t*>(word.utf16()),
                              std::size_t(word.size()));
  for (std::u16string_view candidate : words) {
    if (w == candidate) return true;
  }
  return false;
}

// Whether the text starts with the word.
inline bool startsWith(QStringView text, std::u16string_view word) {
  return std::size_t(text.size()) >= word.size() &&
         std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), word.size()) == word;
}

// The text with every character outside a-z and 0-9 removed.
QString lowerAlnumOnly(QStringView text);

// Runs of white space as one space, the ends trimmed.
QString collapseSpaces(QStringView text);

}  // namespace orvane::catalog_text
