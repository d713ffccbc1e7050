#pragma once

#include <QChar>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

namespace orvane {

// Unicode white space as ECMAScript's \s and String.trim see it, plus U+FEFF.
bool isTrimSpace(char16_t c);

// Trims leading and trailing Unicode white space and the byte-order mark U+FEFF
// (QString::trimmed keeps U+FEFF and misses some spaces).
QString trimText(QStringView text);

// Locale-independent Unicode lower-case mapping.
inline QString lowerText(const QString& text) { return text.toLower(); }
inline QString trimLower(QStringView text) { return trimText(text).toLower(); }

// Simple one-to-one lower-casing per code point, without locale rules: "İ" becomes "i" (one
// code unit), where QString::toLower gives "i" plus a combining dot.
QString simpleLower(QStringView text);

// The simple one-to-one lower case of one code point.
inline char32_t simpleLowerOf(char32_t cp) {
  if (cp < 0x80) return (cp >= U'A' && cp <= U'Z') ? cp + 0x20 : cp;
  if (cp == U'İ') return U'i';  // QChar::toLower keeps it (its full mapping has two code points)
  return QChar::toLower(cp);
}

// Upper case by the rules of a language ("tr", "en", ...): Turkish and Azerbaijani keep the dot
// of "i" ("PROFİL"); every other language takes Unicode's default mapping.
QString upperCaseIn(const QString& text, const QString& language);

// The text without the controls that set or override writing direction (embeddings, overrides,
// isolates and the direction marks), so that it cannot turn the text around it.
QString withoutBidiControls(QStringView text);
// Text from outside (a phone, a panel, a profile) as the app shows it: direction controls
// removed and the whole wrapped in a first-strong isolate, so that neither it nor its own
// direction reorders the sentence it is put in.
QString isolatedText(QStringView text);

// The longest name a catalogue keeps for its lists (channels, movies, series, categories, guide
// titles, profiles): longer ones come from broken or hostile sources and would only stall every
// list and search that reads them.
inline constexpr qsizetype kNameLength = 256;
// The longest name a details page keeps (a movie's or a series' own record).
inline constexpr qsizetype kDetailNameLength = 4096;

// A name from outside (a panel, a playlist, a phone) as the app keeps it, made safe once where it
// enters: direction controls removed (withoutBidiControls) and at most `limit` characters, a
// longer one cut (never inside a surrogate pair) and ended with "…". `cutBefore` says the text
// is already the head of a longer one (utf8NameHead), so it ends with "…" too. A name that needs
// nothing is handed back as it is, shared rather than copied.
QString outsideName(QString text, qsizetype limit = kNameLength, bool cutBefore = false);
// The first bytes of a UTF-8 name that hold enough characters for outsideName to bound it, cut
// between two characters: a name of megabytes is not decoded whole only to be cut.
QByteArrayView utf8NameHead(QByteArrayView bytes, qsizetype limit = kNameLength);

// True when the text is empty after trimming.
bool isBlankText(QStringView text);

// Percent-encodes a URI component: everything but A-Z a-z 0-9 - _ . ! ~ * ' ( ) is escaped as
// UTF-8 bytes, so "+", "&", "=", "?", "#", "%" and blanks in passwords survive a query.
QString encodeUriComponent(QStringView text);

// The character class to use for \s in QRegularExpression patterns: QRegularExpression's own \s
// misses U+00A0, U+FEFF and the other Unicode spaces.
inline constexpr const char* kSpaceClass =
    "[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}"
    "\\x{3000}\\x{FEFF}]";

// Compiles a pattern written with ECMAScript's meaning of \s (Unicode white space, inside or
// outside a class), \S, and $ (only the very end of the text, where PCRE's $ also matches before
// a final newline). \b and \d stay ASCII, as QRegularExpression has them by default. Asserts the
// pattern is valid; compile each pattern once and keep it.
QRegularExpression textPattern(QStringView pattern,
                               QRegularExpression::PatternOptions options = {});

// qBound's meaning: lo wins when lo > hi (std::clamp is undefined then).
template <typename T>
constexpr T safeClamp(T value, T lo, T hi) {
  return value < lo ? lo : (hi < value ? (hi < lo ? lo : hi) : value);
}

}  // namespace orvane
