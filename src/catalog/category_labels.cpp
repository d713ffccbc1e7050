/*
 * Turns a category or channel name into a country label, a content-group label and a tidied
 * display label. A country comes from a regional-indicator flag pair, else from the
 * earliest-ranked country key in an ASCII-folded copy of the name, else from Turkish or English
 * country words, else "Diğer". The display label is built by stripping emoji and symbols, up to
 * three leading country codes and a leading kind word, and by turning bars and dashes into " · ".
 * The key tables, scanner and patterns are function-local statics built once, while the memos and
 * cleaning buffers are thread_local, so each thread has its own.
 */
#include "catalog/category_labels.h"

#include "catalog/catalog_text.h"
#include "catalog/keyword_scanner.h"
#include "catalog/adult_content.h"
#include "core/utils/text_memo.h"
#include "core/utils/text_rules.h"

#include <QChar>
#include <QHash>
#include <QRegularExpression>

#include <climits>
#include <cstdint>
#include <vector>

namespace orvane {

using catalog_text::has;
using catalog_text::hasAny;
using catalog_text::isLowerAlnum;
using catalog_text::isUpperAlnum;

namespace {

// A memo is emptied whole when it holds more than this many entries and a new result comes in.
constexpr qsizetype kLabelMemoBound = 8'000;

QString labelText(QStringView label) { return label.toString(); }

// Fallback label whenever no rule gives a country or group.
QString otherLabel() { return QStringLiteral("Diğer"); }

// Two code point blocks: the first is reachable only through a surrogate pair, the second is also
// checked as a single UTF-16 unit in CleanForms::fill.
bool isEmojiOrSymbol(char32_t cp) {
  return (cp >= 0x1F300 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF);
}

// The text and emoji presentation selectors; they are dropped without leaving a space, so they
// never split a word.
bool isVariationSelector(char32_t cp) { return cp == 0xFE0E || cp == 0xFE0F; }

// Calls `visit(codePoint, from, length)` for each code point; a valid surrogate pair is one.
template <typename Visit>
void forEachCodePoint(QStringView text, Visit&& visit) {
  // A lone or unpaired surrogate is visited as one unit carrying its own value.
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      visit(QChar::surrogateToUcs4(c, text[i + 1].unicode()), i, 2);
      ++i;
    } else {
      visit(char32_t{c}, i, 1);
    }
  }
}

// The country keys, ready for matching: keys made of A-Z and 0-9 only are found as whole tokens
// of the folded name by one hash look-up per token; the few others ("UNITED KINGDOM", "EX-YU",
// "ESPAÑA"...) are searched as text.
class CountryKeys {
 public:
  // A key's rank is its index in countryCodeTryOrder, and a lower rank wins. A try-order key that
  // has no entry in countryCodeLabels gets an empty label, because QHash::value returns a default.
  CountryKeys() {
    QHash<QStringView, QStringView> labelOf;
    for (const auto& [key, label] : countryCodeLabels) labelOf.insert(key, label);
    for (int rank = 0; rank < int(countryCodeTryOrder.size()); ++rank) {
      const QStringView key = countryCodeTryOrder[std::size_t(rank)];
      labels_.push_back(labelText(labelOf.value(key)));
      bool plain = true;
      for (const QChar c : key) plain = plain && isUpperAlnum(c.unicode());
      if (plain) {
        plainRanks_.insert(key, rank);
        if (key[0] >= u'A' && key[0] <= u'Z') {
          // Sets bit L in the first letter's mask for a key of length L; e.g. a plain key "USA"
          // sets bit 3 in the 'U' entry.
          lengthsByFirst_[std::size_t(key[0].unicode() - u'A')] |= 1u << key.size();
        }
      } else {
        // Ranks are pushed in ascending order, which firstCountryKey relies on to stop early.
        specialRanks_.push_back(rank);
      }
    }
    for (const auto& [key, label] : countryCodeLabels) {
      // Built from every two-letter key in countryCodeLabels, whether or not it is in the try
      // order; only the flag-emoji path uses it.
      if (key.size() == 2) twoLetter_.insert(key, labelText(label));
    }
  }

  const QString& label(int rank) const { return labels_[std::size_t(rank)]; }
  QStringView key(int rank) const { return countryCodeTryOrder[std::size_t(rank)]; }
  // A quick test on first letter and length spares the hash for most words.
  int plainRank(QStringView token) const {
    // The token must not be empty; callers pass only tokens of two or more units.
    const char16_t first = token[0].unicode();
    // Example: if no plain key starting with H has length 2, bit 2 of H's mask is clear and "HD"
    // is rejected without a hash look-up. The 31 bound keeps the shift inside the 32-bit mask.
    if (first < u'A' || first > u'Z' || token.size() > 31 ||
        !(lengthsByFirst_[std::size_t(first - u'A')] & (1u << token.size()))) {
      return -1;
    }
    return plainRanks_.value(token, -1);
  }
  const std::vector<int>& specialRanks() const { return specialRanks_; }
  QString twoLetterLabel(QStringView code) const { return twoLetter_.value(code); }

 private:
  std::vector<QString> labels_;
  // The hash holds views of the try-order keys, so that storage must outlive this singleton.
  QHash<QStringView, int> plainRanks_;
  // One mask per letter A to Z, with bit L set when some plain key of length L starts with that
  // letter.
  std::array<std::uint32_t, 26> lengthsByFirst_{};
  std::vector<int> specialRanks_;
  QHash<QStringView, QString> twoLetter_;
};

const CountryKeys& countryKeys() {
  // Built once, on the first call, with C++ thread-safe static initialisation, and only read after
  // that.
  static const CountryKeys keys;
  return keys;
}

// Consecutive regional-indicator symbols map to A to Z, so a pair spells a two-letter code; e.g.
// U+1F1F9 U+1F1F7 gives "TR". Pairs overlap in a run of three or more, and the first pair that has
// a known label wins.
std::optional<QString> countryFromFlagEmoji(QStringView name) {
  std::optional<QString> found;
  char32_t previous = 0;
  forEachCodePoint(name, [&](char32_t cp, qsizetype, qsizetype) {
    if (found) return;
    const bool indicator = cp >= 0x1F1E6 && cp <= 0x1F1FF;
    if (indicator && previous != 0) {
      const char16_t code[2] = {char16_t(u'A' + (previous - 0x1F1E6)),
                                char16_t(u'A' + (cp - 0x1F1E6))};
      QString label = countryKeys().twoLetterLabel(QStringView(code, 2));
      if (!label.isEmpty()) found = std::move(label);
    }
    // Any other code point breaks a run, so indicators separated by anything else never pair.
    previous = indicator ? cp : 0;
  });
  return found;
}

bool isSeparatorBefore(char16_t c) {
  return c == u'|' || c == u'[' || c == u'(' || c == u'/' || c == u':' || c == u'_' ||
         c == u'-' || c == u'–' || c == u',' || c == u'.';
}

bool isSeparatorAfter(char16_t c) {
  return c == u'|' || c == u']' || c == u')' || c == u'/' || c == u':' || c == u'_' ||
         c == u'-' || c == u'–' || c == u',' || c == u'.';
}

// A two-letter code counts only at an edge of the name or next to a separator (optionally with
// white space between), so "SPOR DE HD" names no country. [from, to) is a whole token.
bool twoLetterPlaced(QStringView name, qsizetype from, qsizetype to) {
  // Example: in "SPOR DE HD", "DE" has 'R' before it and 'H' after it (past the spaces), so it is
  // not placed; in "SPOR - DE" the '-' places it, as does being first or last.
  if (from == 0 || to == name.size()) return true;
  qsizetype j = from - 1;
  while (j >= 0 && catalog_text::isSpace(name[j].unicode())) --j;
  if (j >= 0 && isSeparatorBefore(name[j].unicode())) return true;
  qsizetype k = to;
  while (k < name.size() && catalog_text::isSpace(name[k].unicode())) ++k;
  return k < name.size() && isSeparatorAfter(name[k].unicode());
}

// Keeps only A-Z and 0-9, so brand spellings with spaces or dashes ("BE IN", "BA-EN") become one
// run such as "BEIN".
QString squashed(QStringView folded) {
  QString out;
  out.reserve(folded.size());
  for (const QChar c : folded) {
    if (isUpperAlnum(c.unicode())) out += c;
  }
  return out;
}

const QRegularExpression& beInSpaced() {
  static const QRegularExpression re = textPattern(uR"(\bBE\s*-\s*IN\b|\bBE\s+IN\b)");
  return re;
}

const QRegularExpression& baEnSpaced() {
  static const QRegularExpression re = textPattern(uR"(\bBA\s*-\s*EN\b)");
  return re;
}

const QRegularExpression& nowTvSpaced() {
  static const QRegularExpression re = textPattern(uR"(\bNOW\s*TV\b)");
  return re;
}

// Two-letter codes that are really part of a channel brand in this name (beIN, BA-EN, ATV, NOW
// TV, ESPN, Al Jazeera).
bool camouflagedByBrand(QStringView folded, QStringView key) {
  // The squashed copy is built only for the keys that need it.
  const auto squash = [&] { return squashed(folded); };
  if (key == u"BE" || key == u"IN") {
    return squash().contains(u"BEIN") || beInSpaced().match(folded).hasMatch();
  }
  if (key == u"BA") {
    return squash().contains(u"BAEN") || baEnSpaced().match(folded).hasMatch() ||
           catalog_text::has(folded, u"BA – EN");
  }
  if (key == u"AT") {
    const QString s = squash();
    // An "ATV" in the squashed name counts as the brand unless a letter A to Z precedes it; a
    // digit before it still counts.
    for (qsizetype at = catalog_text::find(s, u"ATV"); at >= 0; at = catalog_text::find(s, u"ATV", at + 1)) {
      if (at == 0 || !(s[at - 1] >= u'A' && s[at - 1] <= u'Z')) return true;
    }
    return false;
  }
  if (key == u"NO") return squash().contains(u"NOWTV") || nowTvSpaced().match(folded).hasMatch();
  if (key == u"ES") return squash().contains(u"ESPN");
  if (key == u"AL") return hasAny(squash(), {u"JAZEERA", u"JAZERA", u"JAZIRA"});
  return false;
}

// The try rank of the first key, in try order, that the folded name holds; -1 for none.
int firstCountryKey(QStringView folded) {
  // A single pass over the runs of A-Z and 0-9 of two or more units looks up plain keys. Keys
  // longer than two letters are accepted as found, while two-letter keys must also be placed and
  // not part of a brand. The lowest rank seen is kept.
  const CountryKeys& keys = countryKeys();
  int best = INT_MAX;
  // The keys with characters other than A-Z and 0-9 begin with one of these words; each is looked
  // for only when its first word is there. ("TÜRKİYE" never matches: folding turns its İ to I.)
  bool special = false;
  const qsizetype n = folded.size();
  for (qsizetype i = 0; i < n;) {
    if (!isUpperAlnum(folded[i].unicode())) {
      ++i;
      continue;
    }
    qsizetype end = i;
    while (end < n && isUpperAlnum(folded[end].unicode())) ++end;
    const qsizetype length = end - i;
    if (length >= 2) {
      const QStringView token = folded.sliced(i, length);
      const int rank = keys.plainRank(token);
      if (rank >= 0 && rank < best &&
          (length > 2 || (twoLetterPlaced(folded, i, end) && !camouflagedByBrand(folded, token)))) {
        best = rank;
      }
      // Trigger words are noted even when the token itself is no key; special keys are searched
      // only if one was seen.
      special = special || catalog_text::isOneOf(token, {u"UNITED", u"GREAT", u"EX", u"ESPA"});
    }
    i = end;
  }
  // No trigger word was seen, so the plain-key result stands.
  if (!special) return best == INT_MAX ? -1 : best;
  for (const int rank : keys.specialRanks()) {
    // specialRanks is ascending, so once a rank reaches the current best, no later special key can
    // win.
    if (rank >= best) break;
    const QStringView key = keys.key(rank);
    for (qsizetype at = catalog_text::find(folded, key); at >= 0;
         at = catalog_text::find(folded, key, at + 1)) {
      const qsizetype end = at + key.size();
      // The key is found as plain text but must still stand between non-A-Z/0-9 characters or the
      // ends of the name.
      if ((at == 0 || !isUpperAlnum(folded[at - 1].unicode())) &&
          (end == n || !isUpperAlnum(folded[end].unicode()))) {
        best = rank;
        break;
      }
    }
  }
  return best == INT_MAX ? -1 : best;
}

const QRegularExpression& russianWord() {
  // Word 30 of the scanner is only "rus"; this pattern also requires rus, rusya or russian to
  // stand as a whole word before "Rusya" is given.
  static const QRegularExpression re = textPattern(uR"(\brus(ya|sian)?\b)");
  return re;
}

// Country words in Turkish and English, tried on the lower-cased name after the keys, in rule
// order; each rule's words share its label.
struct KeywordRule {
  // Index of the rule's first word in kCountryWords; the rule covers the next `words` entries.
  int firstWord;
  int words;
  QString label;
};

// Positions matter: the rules refer to words by index, and indices 30 to 36 are tested directly in
// countryFromKeywords, so inserting a word shifts every later rule.
constexpr auto kCountryWords = std::to_array<std::u16string_view>({
    u"türk", u"turk", u"alman", u"deutsch", u"fransa", u"french", u"ingiliz", u"british",
    u"ingiltere", u"amerika", u"american", u"italya", u"italian", u"ispanya", u"spanish",
    u"hollanda", u"dutch", u"portekiz", u"portuguese", u"yunan", u"bulgar", u"romanya",
    u"romanian", u"polonya", u"polish", u"azerbaycan", u"azeri", u"arap", u"jazeera", u"jazira",
    u"rus", u"bosna", u"bosnia", u"hersek", u"balkan", u"ex-yu", u"exyu"});

const KeywordScanner& countryWordScanner() {
  static const KeywordScanner scanner(kCountryWords);
  return scanner;
}

// The first rule in table order with any hit wins, wherever its word sits in the name; e.g. a name
// holding both "alman" and "turk" gives "Türkiye".
QString countryFromKeywords(QStringView lower) {
  static const KeywordRule rules[] = {
      {0, 2, QStringLiteral("Türkiye")},     {2, 2, QStringLiteral("Almanya")},
      {4, 2, QStringLiteral("Fransa")},      {6, 3, QStringLiteral("İngiltere")},
      {9, 2, QStringLiteral("ABD")},         {11, 2, QStringLiteral("İtalya")},
      {13, 2, QStringLiteral("İspanya")},    {15, 2, QStringLiteral("Hollanda")},
      {17, 2, QStringLiteral("Portekiz")},   {19, 1, QStringLiteral("Yunanistan")},
      {20, 1, QStringLiteral("Bulgaristan")}, {21, 2, QStringLiteral("Romanya")},
      {23, 2, QStringLiteral("Polonya")},    {25, 2, QStringLiteral("Azerbaycan")},
      {27, 3, QStringLiteral("Arapça")}};
  // One scan finds all words at once; the rules only test its bits.
  const KeywordHits hits = countryWordScanner().scan(lower);
  for (const KeywordRule& rule : rules) {
    for (int k = rule.firstWord; k < rule.firstWord + rule.words; ++k) {
      if (hits.any.test(std::size_t(k))) return rule.label;
    }
  }
  if (hits.any.test(30) && russianWord().match(lower).hasMatch()) return QStringLiteral("Rusya");
  if (hits.any.test(31) || hits.any.test(32) || hits.any.test(33)) return QStringLiteral("Bosna");
  if (hits.any.test(34) || hits.any.test(35) || hits.any.test(36)) return QStringLiteral("Balkan");
  return otherLabel();
}

// The name cleaned (emoji and symbols as spaces, variation selectors dropped, white space
// collapsed and trimmed), then folded to ASCII upper case (foldIsoUpper) and lower-cased, in one
// pass into buffers the thread reuses.
struct CleanForms {
  QString upper;
  QString lower;

  // The output never outgrows the input, since a written space always replaces at least one
  // dropped unit, so sizing the buffers to the name and truncating at the end is enough.
  void fill(QStringView name) {
    upper.resize(name.size());
    lower.resize(name.size());
    char16_t* up = reinterpret_cast<char16_t*>(upper.data());
    char16_t* low = reinterpret_cast<char16_t*>(lower.data());
    qsizetype length = 0;
    bool pendingSpace = false;
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
      const char16_t c = name[i].unicode();
      // A supplementary character is copied unchanged into upper and as its simple lower case into
      // lower, unless it lies in the emoji and symbol block, in which case it becomes a pending
      // space.
      if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(name[i + 1].unicode())) {
        const char32_t cp = QChar::surrogateToUcs4(c, name[i + 1].unicode());
        ++i;
        if (isEmojiOrSymbol(cp)) {
          pendingSpace = length > 0;
          continue;
        }
        // Writes the owed space into both buffers, then advances.
        if (pendingSpace) up[length] = low[length] = u' ', ++length;
        pendingSpace = false;
        const char32_t lowered = simpleLowerOf(cp);
        up[length] = c;
        low[length++] = QChar::highSurrogate(lowered);
        up[length] = name[i].unicode();
        low[length++] = QChar::lowSurrogate(lowered);
        continue;
      }
      if (isVariationSelector(c)) continue;
      // Emoji and symbols in the BMP block, and white space, collapse into one pending space,
      // which is written only before the next kept character.
      if (isEmojiOrSymbol(c) || catalog_text::isSpace(c)) {
        pendingSpace = length > 0;
        continue;
      }
      if (pendingSpace) up[length] = low[length] = u' ', ++length;
      pendingSpace = false;
      // All three Turkish i forms become I, as in foldIsoUpper; other non-ASCII letters are left
      // as they are, so "Ü" stays "Ü".
      if (c == u'i' || c == u'ı' || c == u'İ') {
        up[length] = u'I';
      } else if (c >= u'a' && c <= u'z') {
        up[length] = char16_t(c - 0x20);
      } else {
        up[length] = c;
      }
      const char32_t lowered = simpleLowerOf(c);
      // A BMP character whose lower case lies outside the BMP is kept unchanged, so the one-unit
      // step is preserved.
      low[length++] = lowered <= 0xFFFF ? char16_t(lowered) : c;
    }
    upper.truncate(length);
    lower.truncate(length);
  }
};

// The flag check runs on the raw name because cleaning drops the indicators. A name that is empty
// after cleaning, such as one made only of emoji, gives "Diğer".
QString detectCountry(const QString& name) {
  if (std::optional<QString> flag = countryFromFlagEmoji(name)) return *std::move(flag);
  // Each thread reuses its own buffers; every fill overwrites them, so the forms are valid only
  // until the next call on that thread.
  thread_local CleanForms forms;
  forms.fill(name);
  if (forms.upper.isEmpty()) return otherLabel();
  const int rank = firstCountryKey(forms.upper);
  if (rank >= 0) return countryKeys().label(rank);
  return countryFromKeywords(forms.lower);
}

using LabelMemo = TextMemo<QString>;

// Per-thread memo; it is emptied when it passes kLabelMemoBound entries and a new result arrives.
LabelMemo& countryMemo() {
  thread_local LabelMemo memo(kLabelMemoBound);
  return memo;
}

LabelMemo& formatMemo() {
  thread_local LabelMemo memo(kLabelMemoBound);
  return memo;
}

// formatCategoryLabel's patterns.
struct LabelPatterns {
  QRegularExpression symbols = textPattern(u"[⚡✦★☆●◆▪■□▶►◉•·\uFE0E]+");
  // Matches a code at the very start, then a word boundary and any run of spaces, bars, dashes,
  // colons, underscores or slashes, so "TR | " is removed in one step.
  QRegularExpression leadingCode = textPattern(
      uR"(^(TR|TUR|USA|US|UK|GB|DE|GER|FR|EU|AZ|AR|NL|IT|ES|PT|RU|GR|BG|RO|PL|IN|PK|BE|AT|CH|SE|)"
      uR"(NO|DK|FI|CZ|HU|RS|HR|BA|AL|XK|MK|UA|GE|IL|EG|MA|TN|DZ|AE|SA|KW|QA|IQ|IR|CN|JP|KR|BR|MX|)"
      uR"(CA|AU|IE|SUNX|EXYU|EX-YU|NORDIC|LATINO)\b[\s\|\-–:_/]*)",
      QRegularExpression::CaseInsensitiveOption);
  QRegularExpression bar = textPattern(uR"(\s*[\|]\s*)");
  QRegularExpression dash = textPattern(uR"(\s*[-–—]\s*)");
  QRegularExpression kindBeforeDot = textPattern(
      uR"(^(Dizi|Diziler|Film|Filmler|Movie|Movies|Series|VOD|Canl[iı]|Live)\s*·\s*)",
      QRegularExpression::CaseInsensitiveOption);
  QRegularExpression kindWord =
      textPattern(uR"(^(Dizi|Diziler|Film|Filmler|Movie|Movies|Series|VOD)\s+)",
                  QRegularExpression::CaseInsensitiveOption);
  QRegularExpression doubleDot = textPattern(uR"(\s*·\s*·\s*)");
  QRegularExpression leadingDot = textPattern(uR"(^·\s*)");
  QRegularExpression trailingDot = textPattern(uR"(\s*·$)");
};

// Compiled once and shared read-only.
const LabelPatterns& labelPatterns() {
  static const LabelPatterns patterns;
  return patterns;
}

// Removes only the first match; the anchored patterns can match at most once anyway.
void removeFirst(QString& text, const QRegularExpression& re) {
  const QRegularExpressionMatch m = re.match(text);
  if (m.hasMatch()) text.remove(m.capturedStart(), m.capturedLength());
}

// Example: "TR | Dizi - Yerli" loses "TR | " to leadingCode, the dash becomes " · " to give "Dizi
// · Yerli", and kindBeforeDot then leaves "Yerli".
QString formatLabel(const QString& name) {
  const QString trimmed = trimText(name);
  if (trimmed.isEmpty()) return QString();
  const LabelPatterns& re = labelPatterns();
  const QString space = QStringLiteral(" ");
  const QString dot = QStringLiteral(" · ");
  QString s;
  s.reserve(trimmed.size());
  forEachCodePoint(trimmed, [&](char32_t cp, qsizetype from, qsizetype length) {
    if (!isEmojiOrSymbol(cp) && !isVariationSelector(cp)) s += trimmed.sliced(from, length);
  });
  s.replace(re.symbols, space);
  s = catalog_text::collapseSpaces(s);
  // Up to three leading codes are stripped, e.g. "TR | DE | X" becomes "X"; the loop stops at the
  // first miss.
  for (int pass = 0; pass < 3; ++pass) {
    const QRegularExpressionMatch m = re.leadingCode.match(s);
    // An empty match would not shorten the text, so it ends the loop.
    if (!m.hasMatch() || m.capturedLength() == 0) break;
    // The pattern is anchored at ^, so the match starts at 0 and slicing by its length drops
    // exactly the match.
    s = trimText(QStringView(s).sliced(m.capturedLength()));
  }
  s.replace(re.bar, dot);
  s.replace(re.dash, dot);
  removeFirst(s, re.kindBeforeDot);
  removeFirst(s, re.kindWord);
  // Two dots in a row, as left by "A | - B", become one.
  s.replace(re.doubleDot, dot);
  s = catalog_text::collapseSpaces(s);
  removeFirst(s, re.leadingDot);
  removeFirst(s, re.trailingDot);
  // When every part was stripped, the trimmed name is returned, so a non-blank name never gets an
  // empty label.
  return s.isEmpty() ? trimmed : s;
}

const QRegularExpression& fmWord() {
  static const QRegularExpression re = textPattern(uR"(\bfm\b)");
  return re;
}

const QRegularExpression& izWord() {
  // Requires "iz" to stand between non-a-z/0-9 characters or the ends, so words that merely
  // contain it do not count.
  static const QRegularExpression re = textPattern(uR"((^|[^a-z0-9])iz([^a-z0-9]|$))");
  return re;
}

const QRegularExpression& eglWord() {
  static const QRegularExpression re = textPattern(uR"((^|[^a-z0-9])egl([^a-z0-9]|$))");
  return re;
}

// The tests run in a fixed order and the first match wins. For example, "kids news" is Çocuk
// because the children's words come before the news words, and "bein movies" is Sinema while "bein
// sports" is Spor.
QString contentGroup(const QString& name) {
  if (isAdultCategory(name)) return QStringLiteral("Yetişkin");
  const QString lower = simpleLower(name);
  if (hasAny(lower, {u"radyo", u"radio"}) || fmWord().match(lower).hasMatch()) {
    return QStringLiteral("Radyo");
  }
  if (hasAny(lower, {u"çocuk", u"cocuk", u"kids", u"cartoon", u"nickjr", u"minika"})) {
    return QStringLiteral("Çocuk");
  }
  if (hasAny(lower, {u"belgesel", u"documentary", u"discovery", u"nat geo", u"natgeo",
                     u"national geographic", u"nature", u"history"})) {
    return QStringLiteral("Belgesel");
  }
  if (has(lower, u"bein")) {
    if (hasAny(lower, {u"movie", u"series", u"dizi", u"film", u"sinema"})) {
      return QStringLiteral("Sinema");
    }
    if (hasAny(lower, {u"gurme", u"gourmet"}) || izWord().match(lower).hasMatch()) {
      return QStringLiteral("Belgesel");
    }
    if (has(lower, u"connect")) return QStringLiteral("beIN Connect");
    return QStringLiteral("Spor");
  }
  if (hasAny(lower, {u"spor", u"nba", u"ufc", u"futbol", u"basket"})) return QStringLiteral("Spor");
  if (hasAny(lower, {u"haber", u"news", u"ulusal", u"genel", u"national", u"duyuru", u"bilgi",
                     u"sunx"})) {
    return QStringLiteral("Ulusal");
  }
  if (hasAny(lower, {u"müzik", u"muzik", u"music", u"mtv", u"kral"})) {
    return QStringLiteral("Müzik");
  }
  if (eglWord().match(lower).hasMatch() || hasAny(lower, {u"eglence", u"sinema", u"cinema"})) {
    return QStringLiteral("Sinema");
  }
  if (hasAny(lower, {u"netflix", u"amazon", u"prime", u"disney", u"hbo", u"exxen", u"blutv",
                     u"film", u"dizi", u"series"})) {
    return QStringLiteral("Film & Dizi");
  }
  return otherLabel();
}

}  // namespace

// Unit by unit with the same length as the input, using the same upper-case rule as
// CleanForms::upper.
QString foldIsoUpper(QStringView text) {
  QString out(text.size(), Qt::Uninitialized);
  char16_t* dst = reinterpret_cast<char16_t*>(out.data());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'i' || c == u'ı' || c == u'İ') {
      dst[i] = u'I';
    } else if (c >= u'a' && c <= u'z') {
      dst[i] = static_cast<char16_t>(c - 0x20);
    } else {
      dst[i] = c;
    }
  }
  return out;
}

QString detectCategoryCountry(const QString& name) {
  // Cached per thread by name; a miss runs detectCountry and stores the result.
  return countryMemo().valueFor(name, [&] { return detectCountry(name); });
}

// Same detection as detectCategoryCountry, but without the memo.
QString detectNameCountry(const QString& name) { return detectCountry(name); }

QString categoryContentGroupOf(const QString& name) { return contentGroup(name); }

QString formatCategoryLabel(const QString& name) {
  return formatMemo().valueFor(name, [&] { return formatLabel(name); });
}

qsizetype countryMemoSize() { return countryMemo().size(); }

qsizetype labelMemoSize() { return formatMemo().size(); }

// Only the calling thread's memos are emptied, since each thread has its own.
void clearCategoryLabelMemos() {
  countryMemo().clear();
  formatMemo().clear();
}

}  // namespace orvane
