/*
 * Sorts live channels into display sections from their name and optional category, and maps brand
 * labels onto those sections. classifyLiveContent lower-cases and folds both texts, then tries the
 * numbered-shorthand test, the name-only rules of classifyFromName, the brand rules of
 * classifyLiveBrand (whose label liveSectionOf turns into a section), the category group, and
 * keyword tests over name and category together. It ends with the category group of the category
 * or name. The keyword predicates share one set of regular expressions built on first use. The
 * first rule that matches decides, so the order of the tests is part of the behaviour.
 */
#include "core/catalog/live_sections.h"

#include "core/catalog/catalog_text.h"
#include "core/catalog/category_labels.h"
#include "core/catalog/live_text.h"
#include "core/utils/adult_content.h"
#include "core/utils/text_rules.h"

#include <QRegularExpression>

namespace orvane {

using catalog_text::has;
using catalog_text::hasAny;
using catalog_text::hasAnyToken;
using catalog_text::hasToken;
using catalog_text::isLowerAlnum;
using live_text::foldTr;

namespace {

// Unanchored search: true when the pattern matches anywhere in the text, unless the pattern itself
// anchors with ^ or $.
bool matches(const QRegularExpression& re, QStringView text) { return re.match(text).hasMatch(); }

// Regular expressions shared by the predicates below, built through textPattern once, when
// patterns() is first called.
struct SectionPatterns {
  QRegularExpression national = textPattern(
      uR"(\b(trt\s*[1-4]|trt[1-4]|atv|star tv|show tv|kanal d|tv8|fox(?!\s*sport)|now tv|)"
      uR"(cnn turk|ntv|a haber|haberturk|kanal 7|beyaz tv|tele 1|halktv|halk tv|tv100|tv 100|)"
      uR"(sozcu|24 tv|flash tv|ulusal kanal|a news)\b)");
  // Matches now as a word of its own that is not followed by a number: in "now tv" it matches, in
  // "now 2" the lookahead fails, and in "nowhere" the following letter fails the trailing class.
  QRegularExpression nowNational = textPattern(uR"((^|[^a-z0-9])now(?!\s*\d)([^a-z0-9]|$))");
  QRegularExpression clubTv = textPattern(
      uR"(\b(gs tv|gstv|fb tv|fbtv|bjk|besiktas|galatasaray|fenerbahce|trabzonspor|tjk|)"
      uR"(bursaspor|aspor|a spor|ht spor|htspor)\b)");
  QRegularExpression sportWord = textPattern(
      uR"(\b(spor|sport|sports|eurosport|espn|dazn|nba|ufc|motogp|formula|futbol|football|)"
      uR"(basket|superlig|iddaa|derbi)\b)");
  // A separator must follow the leading word: "film | x" and "dizi: x" match, but "film x" does
  // not, so a name that merely starts with such a word is not taken as a cinema prefix.
  QRegularExpression cinemaPrefix =
      textPattern(uR"(^(egl|sin|sine|sinema|film|mov|movie|dizi)\s*[|\-–:/])");
  QRegularExpression maxWord = textPattern(uR"(\bmax\b)");
  // Together with numberThenBein, this accepts a digit 1 to 9 standing as a word on either side of
  // the brand token, however far apart the two are.
  QRegularExpression beinThenNumber = textPattern(uR"(\bbein\b.*\b[1-9]\b)");
  QRegularExpression numberThenBein = textPattern(uR"(\b[1-9]\b.*\bbein\b)");
  QRegularExpression tabii = textPattern(uR"(\btabii?\b)");
  QRegularExpression espn = textPattern(uR"(\bespn\b)");
};

const SectionPatterns& patterns() {
  // Function-local static, so C++ guarantees one thread-safe initialisation on the first call, and
  // every later caller shares it.
  static const SectionPatterns p;
  return p;
}

// Below, "folded" marks a test whose input must already be folded with foldTr (the tests that
// fold their input are called with folded text, which folds to itself); the others take the
// text as it is.

// "fm" standing alone, before white space, the end or a digit.
bool hasFmWord(QStringView folded) {
  // Scans every occurrence, restarting one past the last hit, so a rejected "fm" inside a word
  // does not hide a later standalone one. In "fmx kral fm", the hit at 0 fails on the following x,
  // and the hit at 9 reaches the end of the text and returns true.
  for (qsizetype at = folded.indexOf(u"fm"); at >= 0; at = folded.indexOf(u"fm", at + 1)) {
    // A letter or digit just before the hit, as isLowerAlnum judges it, means "fm" ends a longer
    // word, such as 104fm.
    if (at > 0 && isLowerAlnum(folded[at - 1].unicode())) continue;
    const qsizetype end = at + 2;
    // Checked before indexing, so folded[end] is never read past the last character.
    if (end == folded.size()) return true;
    const char16_t next = folded[end].unicode();
    if (isTrimSpace(next) || (next >= u'0' && next <= u'9')) return true;
  }
  return false;
}

// The leading space in " dinle" means that word only counts after some other text, never at the
// very start.
bool isRadio(QStringView folded) {
  return hasAny(folded, {u"radyo", u"radio"}) || hasFmWord(folded) || has(folded, u" dinle");
}

bool isKids(QStringView folded) {
  return has(folded, u"cocuk") || hasAnyToken(folded, {u"kids", u"kid"}) ||
         hasAny(folded, {u"cartoon", u"nickelodeon", u"nick jr", u"nickjr", u"nicktoon"}) ||
         hasToken(folded, u"nick") ||
         hasAny(folded, {u"baby tv", u"babytv", u"disney junior", u"disney channel", u"minika",
                         u"trtcocuk", u"trt cocuk", u"boomerang"}) ||
         hasToken(folded, u"pogo") || has(folded, u"duck tv");
}

bool isDoc(QStringView folded) {
  return hasAny(folded, {u"belgesel", u"documentary", u"discovery", u"nat geo", u"natgeo",
                         u"national geographic", u"love nature", u"animal planet"}) ||
         hasToken(folded, u"history") || has(folded, u"bbc earth") || hasToken(folded, u"dmax") ||
         has(folded, u"investigation");
}

// "müzik" cannot occur in folded text, because foldTr turns ü into u, so that entry only matters
// when the input is not folded.
bool isMusic(QStringView folded) {
  return hasAny(folded, {u"muzik", u"müzik"}) || hasAnyToken(folded, {u"music", u"mtv"}) ||
         hasAny(folded, {u"kral pop", u"kral tv", u"kral fm"}) || hasToken(folded, u"kral") ||
         hasAny(folded, {u"number1", u"number 1", u"power turk", u"dream turk"});
}

bool isNowNational(QStringView text) {
  // The plain substring check is a cheap filter, so the regex only runs when "now" occurs at all.
  return has(text, u"now") && matches(patterns().nowNational, text);
}

bool isNational(QStringView folded) {
  return has(folded, u"ulusal") || hasAnyToken(folded, {u"haber", u"news"}) ||
         isNowNational(folded) || hasAny(folded, {u"duyuru", u"sunx"}) ||
         matches(patterns().national, folded);
}

bool isClubTv(QStringView text) { return matches(patterns().clubTv, text); }

bool hasSportToken(QStringView text) {
  return isClubTv(text) || matches(patterns().sportWord, text) ||
         hasAny(text, {u"s sport", u"ssport", u"s-sport", u"super lig", u"smart spor",
                       u"spor smart"});
}

bool isCinemaCategory(QStringView text) {
  // Empty text is rejected up front and so never counts as a cinema category.
  return !text.isEmpty() &&
         (hasToken(text, u"egl") || has(text, u"eglence") ||
          hasAnyToken(text, {u"sinema", u"cinema"}) ||
          hasAny(text, {u"yerli film", u"yabanci film", u"24 film", u"7/24 film"}));
}

// The text with every character outside a-z and 0-9 removed, holding "bein" and a digit.
bool compactHasBeinDigit(QStringView compact) {
  // Only the character right after each occurrence counts: the token followed by 2 passes at once,
  // while the token followed by a letter fails here and is left to the caller's other tests.
  for (qsizetype at = compact.indexOf(u"bein"); at >= 0; at = compact.indexOf(u"bein", at + 1)) {
    const qsizetype next = at + 4;
    if (next < compact.size() && compact[next] >= u'0' && compact[next] <= u'9') return true;
  }
  return false;
}

bool isBeinName(QStringView text) {
  // Stripping everything but letters and digits lets spellings with a space or dash inside the
  // token reach the compact tests.
  const QString compact = catalog_text::lowerAlnumOnly(text);
  return hasAny(compact, {u"beinsport", u"baensport"}) || compactHasBeinDigit(compact) ||
         hasToken(text, u"bein") || hasAny(text, {u"beın", u"be-in", u"ba-en"});
}

bool isBeinCinema(QStringView text) {
  return isBeinName(text) &&
         (hasAny(text, {u"movie", u"series"}) || hasAnyToken(text, {u"dizi", u"film"}) ||
          hasAny(text, {u"box office", u"boxoffice"}) || hasToken(text, u"drama"));
}

bool isBeinDoc(QStringView text) {
  return isBeinName(text) &&
         (hasToken(text, u"iz") || hasAny(text, {u"gurme", u"gourmet", u"kitchen"}));
}

bool isBeinConnect(QStringView text) {
  // Cinema and documentary cues take precedence, so a name holding a cinema word as well as
  // connect is not classed as connect.
  return isBeinName(text) && !isBeinCinema(text) && !isBeinDoc(text) && has(text, u"connect");
}

// Like compactHasBeinDigit, except that a following 0 does not count, so the token followed by 0
// is no sport cue here, although it still makes isBeinName true.
bool compactHasBeinNonZeroDigit(QStringView compact) {
  for (qsizetype at = compact.indexOf(u"bein"); at >= 0; at = compact.indexOf(u"bein", at + 1)) {
    const qsizetype next = at + 4;
    if (next < compact.size() && compact[next] >= u'1' && compact[next] <= u'9') return true;
  }
  return false;
}

bool isBeinSport(QStringView text) {
  // The other sub-brands are ruled out first, so sport is only what remains of the brand. A bare
  // brand name with no sport cue, no digit and no max still returns false below.
  if (!isBeinName(text) || isBeinCinema(text) || isBeinDoc(text) || isBeinConnect(text)) {
    return false;
  }
  const QString compact = catalog_text::lowerAlnumOnly(text);
  const SectionPatterns& p = patterns();
  return hasAny(compact, {u"beinsport", u"baensport"}) || compactHasBeinNonZeroDigit(compact) ||
         hasSportToken(text) || matches(p.maxWord, text) || matches(p.beinThenNumber, text) ||
         matches(p.numberThenBein, text);
}

bool isCinemaName(QStringView text) {
  return matches(patterns().cinemaPrefix, text) || hasToken(text, u"egl") ||
         hasAnyToken(text, {u"sinema", u"cinema"}) ||
         hasAny(text, {u"moviemax", u"filmbox", u"dizimax", u"boxoffice", u"box office",
                       u"movie smart", u"dizi smart", u"comedy central", u"star movies"}) ||
         isBeinCinema(text);
}

// A shorthand slot alone is not enough: some sport cue in the name, or in name plus category, must
// back it. For example, name "b3" gives slot 3, and category "spor" gives combined "b3 spor",
// whose spor substring passes.
bool isBeinSportsShorthand(QStringView foldedName, QStringView foldedCombined) {
  if (!live_text::beinSportsShorthandSlot(foldedName)) return false;
  return hasSportToken(foldedName) || hasSportToken(foldedCombined) ||
         isBeinName(foldedCombined) || has(foldedCombined, u"spor");
}

// The first match wins, so the order settles names that fit several tests: connect precedes sport
// and cinema, and a name passing both isRadio and hasSportToken becomes Radyo. Returns nullopt for
// empty text or when nothing matches, so the caller goes on to brands and category.
std::optional<QString> classifyFromName(QStringView folded) {
  if (folded.isEmpty()) return std::nullopt;
  if (isBeinConnect(folded)) return QStringLiteral("beIN Connect");
  if (isBeinSport(folded)) return QStringLiteral("beIN Spor");
  if (isCinemaName(folded)) return QStringLiteral("Sinema");
  if (isRadio(folded)) return QStringLiteral("Radyo");
  if (isKids(folded)) return QStringLiteral("Çocuk");
  if (hasSportToken(folded)) return QStringLiteral("Spor");
  if (isBeinDoc(folded) || isDoc(folded)) return QStringLiteral("Belgesel");
  if (isMusic(folded)) return QStringLiteral("Müzik");
  if (isNational(folded)) return QStringLiteral("Ulusal");
  return std::nullopt;
}

// The cinema test reads the folded category, while the grouping reads the lower one. A group equal
// to kOtherLabel counts as no answer, so the caller's later keyword tests still get their turn.
std::optional<QString> classifyFromCategory(const QString& lowerCategory,
                                            QStringView foldedCategory) {
  if (isBlankText(lowerCategory)) return std::nullopt;
  if (isCinemaCategory(foldedCategory)) return QStringLiteral("Sinema");
  const QString group = categoryContentGroupOf(lowerCategory);
  if (group != kOtherLabel) return liveSectionOf(group);
  return std::nullopt;
}

// Brand tests look at the folded and the lower-cased text. A word without Turkish letters that
// the lower text holds, the folded one holds too (folding changes no ASCII character of a lower
// text), so only words with such letters are looked for in both.
struct BrandText {
  QStringView f;
  QStringView t;

  bool in(QStringView word) const { return f.contains(word) || (!isAscii(word) && t.contains(word)); }
  bool inAny(std::initializer_list<QStringView> words) const {
    for (QStringView word : words) {
      if (in(word)) return true;
    }
    return false;
  }
  // Any UTF-16 unit at or above 0x80 makes the word non-ASCII, which covers the Turkish letters as
  // well as surrogate halves.
  static bool isAscii(QStringView word) {
    for (const QChar c : word) {
      if (c.unicode() >= 0x80) return false;
    }
    return true;
  }
};

// The sport flag comes from the caller's test on the folded text and wins over isBeinSport.
// Connect is the only predicate here that is also run on the lower text. Returns nullopt when
// neither a sub-brand nor a news word matches.
std::optional<QString> beinBrand(const BrandText& x, bool sport) {
  if (isBeinConnect(x.f) || isBeinConnect(x.t)) return QStringLiteral("beIN Connect");
  if (isBeinCinema(x.f)) return QStringLiteral("Tivibu Sinema");
  if (isKids(x.f)) return QStringLiteral("beIN Çocuk");
  if (isBeinDoc(x.f) || isDoc(x.f)) return QStringLiteral("beIN Belgesel");
  if (sport || isBeinSport(x.f)) return QStringLiteral("beIN Spor");
  if (x.inAny({u"haber", u"news"})) return QStringLiteral("beIN Haber");
  return std::nullopt;
}

}  // namespace

int liveSectionRank(QStringView label) {
  // Linear search of liveSectionOrder by exact comparison, returning -1 when the label is absent.
  // liveSectionOf uses a non-negative rank to keep a label that is already a section.
  for (std::size_t i = 0; i < liveSectionOrder.size(); ++i) {
    if (liveSectionOrder[i] == label) return int(i);
  }
  return -1;
}

// Each brand branch returns, so only the first brand whose cue appears decides, even when the text
// names two brands. Within a brand, the sub-label tests also run in a fixed order, and sport
// usually comes first, so a text with both a sport cue and a kids cue gets the sport label.
std::optional<QString> classifyLiveBrand(QStringView folded, QStringView lower) {
  const BrandText x{folded, lower};
  // _isSport, _isDoc and _isKids of the lower text fold it first, which gives the folded text.
  const bool sport = hasSportToken(folded);
  // The lambdas defer these tests so they run only inside the branches that ask for them. Sport is
  // computed eagerly because most branches and beinBrand use it.
  const auto documentary = [&] { return isDoc(folded); };
  const auto kids = [&] { return isKids(folded); };

  if (x.in(u"bein") || lower.contains(u"beın") || lower.contains(u"be-in")) {
    return beinBrand(x, sport);
  }
  if (x.in(u"tivibu")) {
    if (documentary() || x.inAny({u"belgesel", u"nature", u"discovery"})) {
      return QStringLiteral("Tivibu Belgesel");
    }
    if (kids() || x.in(u"cocuk")) return QStringLiteral("Tivibu Çocuk");
    if (sport) return QStringLiteral("Tivibu Spor");
    if (x.inAny({u"sinema", u"cinema"}) || isCinemaName(folded)) {
      return QStringLiteral("Tivibu Sinema");
    }
    return QStringLiteral("Tivibu");
  }
  // The contains check gates the word-boundary regex, which accepts "tabi" and "tabii" but not
  // longer words that start with them.
  if (x.in(u"tabii") || (folded.contains(u"tabi") && matches(patterns().tabii, folded))) {
    if (sport) return QStringLiteral("Tabi Spor");
    if (documentary() || x.in(u"belgesel")) return QStringLiteral("Tabi Belgesel");
    return QStringLiteral("Tabi");
  }
  if (x.inAny({u"ssport", u"sportsport"}) || lower.contains(u"s sport") ||
      lower.contains(u"s-sport")) {
    return QStringLiteral("S Sport");
  }
  if (folded.contains(u"trt")) {
    if (sport || x.in(u"spor")) return QStringLiteral("TRT Spor");
    if (kids() || x.in(u"cocuk")) return QStringLiteral("TRT Çocuk");
    if (x.inAny({u"muzik", u"müzik"})) return QStringLiteral("TRT Müzik");
    if (documentary() || x.in(u"belgesel")) return QStringLiteral("TRT Belgesel");
    if (x.inAny({u"haber", u"news"})) return QStringLiteral("TRT Haber");
    return QStringLiteral("TRT");
  }
  if (x.inAny({u"digiturk", u"dsmart"}) || lower.contains(u"d-smart")) {
    return sport ? QStringLiteral("Digiturk Spor") : QStringLiteral("Digiturk");
  }
  if (x.in(u"exxen")) return sport ? QStringLiteral("Exxen Spor") : QStringLiteral("Exxen");
  if (x.in(u"blutv") || lower.contains(u"blu tv")) {
    return sport ? QStringLiteral("BluTV Spor") : QStringLiteral("BluTV");
  }
  if (x.in(u"skysport") || lower.contains(u"sky sport")) return QStringLiteral("Sky Sport");
  if (folded.contains(u"espn") && matches(patterns().espn, folded)) return QStringLiteral("ESPN");
  if (x.in(u"dazn")) return QStringLiteral("DAZN");
  return std::nullopt;
}

// Maps a brand or section label onto a live section through exact labels and lower-case
// substrings, checked in order. A label listed for Sinema returns before the spor test, while a
// brand label that merely ends in " Spor" lands in Spor. A label matching nothing keeps its own
// name when liveSectionRank knows it, and otherwise falls to Diğer.
QString liveSectionOf(const QString& label) {
  if (isAdultGroupName(label)) return QStringLiteral("Yetişkin");
  const auto is = [&](std::initializer_list<QStringView> labels) {
    for (QStringView l : labels) {
      if (label == l) return true;
    }
    return false;
  };
  if (is({u"Sinema", u"Film & Dizi", u"Exxen", u"BluTV", u"Tivibu Sinema"})) {
    return QStringLiteral("Sinema");
  }
  // Lowered once with simpleLower for all the substring tests below.
  const QString lower = simpleLower(label);
  if (label == u"beIN Connect" || (has(lower, u"bein") && has(lower, u"connect"))) {
    return QStringLiteral("beIN Connect");
  }
  if (label == u"beIN Spor") return QStringLiteral("beIN Spor");
  if (has(lower, u"spor") || is({u"ESPN", u"DAZN", u"Sky Sport", u"S Sport"})) {
    return QStringLiteral("Spor");
  }
  if (has(lower, u"belgesel")) return QStringLiteral("Belgesel");
  if (hasAny(lower, {u"çocuk", u"cocuk"})) return QStringLiteral("Çocuk");
  if (hasAny(lower, {u"müzik", u"muzik"})) return QStringLiteral("Müzik");
  if (label == u"Radyo") return QStringLiteral("Radyo");
  if (is({u"Ulusal", u"TRT", u"TRT Haber", u"beIN Haber", u"Digiturk", u"Tivibu", u"Tabi"})) {
    return QStringLiteral("Ulusal");
  }
  if (liveSectionRank(label) >= 0) return label;
  return QStringLiteral("Diğer");
}

// The adult checks run first, on the raw name and category, and return at once. The joined texts
// put a space between name and category, so the last word of one and the first word of the other
// never fuse into one word.
QString classifyLiveContent(const QString& name, const std::optional<QString>& category) {
  const QString categoryName = category.value_or(QString());
  if (isAdultLabel(name) || isAdultCategory(categoryName)) return QStringLiteral("Yetişkin");
  const QString lowerName = simpleLower(name);
  const QString lowerCategory = simpleLower(categoryName);
  const QString foldedName = foldTr(lowerName);
  const QString foldedCategory = foldTr(lowerCategory);
  const QString combined = lowerName + u' ' + lowerCategory;
  const QString foldedCombined = foldedName + u' ' + foldedCategory;

  // The numbered shorthand is tested before any name or brand rule can claim the name.
  if (isBeinSportsShorthand(foldedName, foldedCombined)) return QStringLiteral("beIN Spor");
  if (std::optional<QString> section = classifyFromName(foldedName)) return *std::move(section);
  // A brand found in name and category is returned as a section through liveSectionOf, not as the
  // brand label itself.
  if (std::optional<QString> brand = classifyLiveBrand(foldedCombined, combined)) {
    return liveSectionOf(*brand);
  }
  if (std::optional<QString> section = classifyFromCategory(lowerCategory, foldedCategory)) {
    return *std::move(section);
  }
  // Name and category are tested apart, which changes the result at the seam: a category of
  // exactly "dinle" passes neither test, although the joined "x dinle" would hold " dinle".
  if (isRadio(foldedName) || isRadio(foldedCategory)) return QStringLiteral("Radyo");
  if (isKids(foldedCombined)) return QStringLiteral("Çocuk");
  if (hasSportToken(foldedCombined)) return QStringLiteral("Spor");
  if (isDoc(foldedCombined)) return QStringLiteral("Belgesel");
  if (isMusic(foldedCombined)) return QStringLiteral("Müzik");
  if (isNational(foldedCombined)) return QStringLiteral("Ulusal");
  if (isCinemaName(foldedName) || isCinemaCategory(foldedCategory)) return QStringLiteral("Sinema");
  // Last resort: the category group of the category whenever one is given, even an empty one, and
  // otherwise of the name, mapped through liveSectionOf.
  return liveSectionOf(categoryContentGroupOf(category ? *category : name));
}

}  // namespace orvane
