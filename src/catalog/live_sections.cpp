/*
 * Assigns a live channel its content section, such as Sinema, Spor, beIN Spor or Radyo, from its
 * name and its category name. Each text is folded and scanned once against every keyword in
 * kWords, giving any, token and word bitsets. Scanned wraps those bits and caches the derived beIN
 * and sport tests. classifyNonAdultLiveContent tries, in order, the beIN shorthand, name-only
 * rules, brand families on name plus category, per-category facts, genre tests on the combined
 * text, and finally the category's content group. liveSectionOf maps brand and group labels onto
 * sections, and the per-category facts live in a thread-local memo that clearLiveSectionMemo
 * empties.
 */
#include "catalog/live_sections.h"

#include "catalog/catalog_text.h"
#include "catalog/category_labels.h"
#include "catalog/keyword_scanner.h"
#include "catalog/live_text.h"
#include "catalog/adult_content.h"
#include "core/utils/text_memo.h"
#include "core/utils/text_rules.h"

#include <QRegularExpression>

namespace orvane {

using catalog_text::isLowerAlnum;
using live_text::foldTr;

namespace {

// Every word the section tests look for; each text is scanned for all of them at once.
constexpr auto kWords = std::to_array<std::u16string_view>({
    // radio
    u"radyo", u"radio", u" dinle",
    // children
    u"cocuk", u"kids", u"kid", u"cartoon", u"nickelodeon", u"nick jr", u"nickjr", u"nicktoon",
    u"nick", u"baby tv", u"babytv", u"disney junior", u"disney channel", u"minika", u"trtcocuk",
    u"trt cocuk", u"boomerang", u"pogo", u"duck tv",
    // documentary
    u"belgesel", u"documentary", u"discovery", u"nat geo", u"natgeo", u"national geographic",
    u"love nature", u"animal planet", u"history", u"bbc earth", u"dmax", u"investigation",
    // music
    u"muzik", u"müzik", u"music", u"mtv", u"kral pop", u"kral tv", u"kral fm", u"kral",
    u"number1", u"number 1", u"power turk", u"dream turk",
    // national
    u"ulusal", u"haber", u"news", u"duyuru", u"sunx", u"now", u"trt", u"atv", u"star tv",
    u"show tv", u"kanal d", u"tv8", u"fox", u"now tv", u"cnn turk", u"ntv", u"a haber",
    u"haberturk", u"kanal 7", u"beyaz tv", u"tele 1", u"halktv", u"halk tv", u"tv100", u"tv 100",
    u"sozcu", u"24 tv", u"flash tv", u"ulusal kanal", u"a news",
    // clubs
    u"gs tv", u"gstv", u"fb tv", u"fbtv", u"bjk", u"besiktas", u"galatasaray", u"fenerbahce",
    u"trabzonspor", u"tjk", u"bursaspor", u"aspor", u"a spor", u"ht spor", u"htspor",
    // sport
    u"spor", u"sport", u"sports", u"eurosport", u"espn", u"dazn", u"nba", u"ufc", u"motogp",
    u"formula", u"futbol", u"football", u"basket", u"superlig", u"iddaa", u"derbi", u"s sport",
    u"ssport", u"s-sport", u"super lig", u"smart spor", u"spor smart",
    // cinema
    u"egl", u"eglence", u"sinema", u"cinema", u"yerli film", u"yabanci film", u"24 film",
    u"7/24 film", u"moviemax", u"filmbox", u"dizimax", u"boxoffice", u"box office",
    u"movie smart", u"dizi smart", u"comedy central", u"star movies",
    // beIN
    u"bein", u"beın", u"be-in", u"ba-en", u"movie", u"series", u"dizi", u"film", u"drama", u"iz",
    u"gurme", u"gourmet", u"kitchen", u"connect", u"max",
    // brands
    u"tivibu", u"nature", u"tabi", u"tabii", u"sportsport", u"digiturk", u"dsmart", u"d-smart",
    u"exxen", u"blutv", u"blu tv", u"skysport", u"sky sport"});

// Resolves a keyword to its position in kWords at compile time, so each test below reads a bit
// position instead of searching text.
consteval int w(std::u16string_view keyword) { return keywordIndex(kWords, keyword); }

// Built once, on first use. Bit k of its hits refers to kWords[k].
const KeywordScanner& scanner() {
  static const KeywordScanner s(kWords);
  return s;
}

const QRegularExpression& beinThenNumber() {
  // "bein" as a word with a later single digit 1–9 as a word, for example "bein sports 3".
  // numberThenBein covers "3 bein".
  static const QRegularExpression re = textPattern(uR"(\bbein\b.*\b[1-9]\b)");
  return re;
}

const QRegularExpression& numberThenBein() {
  static const QRegularExpression re = textPattern(uR"(\b[1-9]\b.*\bbein\b)");
  return re;
}

using catalog_text::isDigit;
using catalog_text::isWordChar;

// One text form of a channel, scanned once for every keyword; the tests built on it remember
// their answers. Below, a test's text must be folded with foldTr where the rules fold it (a
// folded text folds to itself); the lower-cased text is scanned as it is.
class Scanned {
 public:
  // Keeps only a view of the text, so the text must outlive the Scanned object. The scan for every
  // keyword runs once, here.
  explicit Scanned(QStringView text) : text_(text), hits_(scanner().scan(text)) {}

  QStringView text() const { return text_; }
  bool any(int k) const { return hits_.any.test(std::size_t(k)); }
  bool token(int k) const { return hits_.token.test(std::size_t(k)); }
  bool word(int k) const { return hits_.word.test(std::size_t(k)); }
  template <typename... K>
  bool anyOf(K... k) const { return (any(k) || ...); }
  template <typename... K>
  bool tokenOf(K... k) const { return (token(k) || ...); }
  template <typename... K>
  bool wordOf(K... k) const { return (word(k) || ...); }

  // Each of these is computed on first call and cached, because several section tests ask the same
  // question of one text.
  bool beinName() const { return remember(bein_, [this] { return computeBeinName(); }); }
  bool sportToken() const { return remember(sport_, [this] { return computeSportToken(); }); }
  bool beinCinema() const { return remember(beinCinema_, [this] { return computeBeinCinema(); }); }
  bool beinDoc() const { return remember(beinDoc_, [this] { return computeBeinDoc(); }); }

  // The text without anything but a-z and 0-9 holds "bein" or "baen" (as "be in", "b.a.e.n"...).
  bool compactBein(bool (*test)(QStringView compact)) const {
    // Without a 'b' neither "bein" nor "baen" can be in the compact text, so it is not built. Once
    // built it is cached for the next test.
    if (!text_.contains(u'b')) return false;
    if (!compact_) compact_ = catalog_text::lowerAlnumOnly(text_);
    return test(*compact_);
  }

 private:
  template <typename F>
  static bool remember(std::optional<bool>& slot, F&& compute) {
    // Computes on the first call only; later calls return the stored answer.
    if (!slot) slot = compute();
    return *slot;
  }

  bool computeBeinName() const;
  bool computeSportToken() const;
  bool computeBeinCinema() const;
  bool computeBeinDoc() const;

  QStringView text_;
  KeywordHits hits_;
  mutable std::optional<QString> compact_;
  // Mutable so the const tests can fill the caches.
  mutable std::optional<bool> bein_, sport_, beinCinema_, beinDoc_;
};

// Accepts any digit after "bein", including 0. compactHasBeinSport below accepts only 1–9, so
// "bein0" is a beIN name but not a beIN sport by this test.
bool compactHasBeinName(QStringView compact) {
  if (catalog_text::has(compact, u"beinsport") || catalog_text::has(compact, u"baensport")) return true;
  for (qsizetype at = catalog_text::find(compact, u"bein"); at >= 0; at = catalog_text::find(compact, u"bein", at + 1)) {
    if (at + 4 < compact.size() && isDigit(compact[at + 4])) return true;
  }
  return false;
}

bool compactHasBeinSport(QStringView compact) {
  if (catalog_text::has(compact, u"beinsport") || catalog_text::has(compact, u"baensport")) return true;
  for (qsizetype at = catalog_text::find(compact, u"bein"); at >= 0; at = catalog_text::find(compact, u"bein", at + 1)) {
    if (at + 4 < compact.size() && compact[at + 4] >= u'1' && compact[at + 4] <= u'9') return true;
  }
  return false;
}

bool Scanned::computeBeinName() const {
  // "bein" must be a token, while the dotless and hyphenated spellings count anywhere in the text.
  return compactBein(compactHasBeinName) || token(w(u"bein")) ||
         anyOf(w(u"beın"), w(u"be-in"), w(u"ba-en"));
}

bool Scanned::computeSportToken() const {
  // Club and sport words must be whole words. The multi-word and hyphenated spellings below count
  // anywhere.
  const bool club = wordOf(w(u"gs tv"), w(u"gstv"), w(u"fb tv"), w(u"fbtv"), w(u"bjk"),
                           w(u"besiktas"), w(u"galatasaray"), w(u"fenerbahce"),
                           w(u"trabzonspor"), w(u"tjk"), w(u"bursaspor"), w(u"aspor"),
                           w(u"a spor"), w(u"ht spor"), w(u"htspor"));
  return club ||
         wordOf(w(u"spor"), w(u"sport"), w(u"sports"), w(u"eurosport"), w(u"espn"), w(u"dazn"),
                w(u"nba"), w(u"ufc"), w(u"motogp"), w(u"formula"), w(u"futbol"), w(u"football"),
                w(u"basket"), w(u"superlig"), w(u"iddaa"), w(u"derbi")) ||
         anyOf(w(u"s sport"), w(u"ssport"), w(u"s-sport"), w(u"super lig"), w(u"smart spor"),
               w(u"spor smart"));
}

bool Scanned::computeBeinCinema() const {
  // Only beIN-named channels qualify. Short words like "dizi", "film" and "drama" must be tokens,
  // so they are not found inside other words.
  return beinName() && (anyOf(w(u"movie"), w(u"series")) || tokenOf(w(u"dizi"), w(u"film")) ||
                        anyOf(w(u"box office"), w(u"boxoffice")) || token(w(u"drama")));
}

bool Scanned::computeBeinDoc() const {
  // "iz" must be a token, since as a plain substring it is found inside many words.
  return beinName() && (token(w(u"iz")) || anyOf(w(u"gurme"), w(u"gourmet"), w(u"kitchen")));
}

// "fm" standing alone, before white space, the end or a digit.
bool hasFmWord(QStringView folded) {
  // Rejected when a letter or digit comes before it. "kral fm" and "fm2" match; "xfm" and "fmx" do
  // not.
  for (qsizetype at = catalog_text::find(folded, u"fm"); at >= 0; at = catalog_text::find(folded, u"fm", at + 1)) {
    if (at > 0 && isLowerAlnum(folded[at - 1].unicode())) continue;
    const qsizetype end = at + 2;
    if (end == folded.size()) return true;
    if (catalog_text::isSpace(folded[end].unicode()) || isDigit(folded[end])) return true;
  }
  return false;
}

// The position after the white space that starts at `from`.
qsizetype skipSpaces(QStringView text, qsizetype from) {
  while (from < text.size() && catalog_text::isSpace(text[from].unicode())) ++from;
  return from;
}

bool isRadio(const Scanned& s) {
  // " dinle" carries a leading space, so it only counts after white space, never at the very start
  // of the text.
  return s.anyOf(w(u"radyo"), w(u"radio")) || hasFmWord(s.text()) || s.any(w(u" dinle"));
}

bool isKids(const Scanned& s) {
  // Short words like "kid", "nick" and "pogo" must be tokens, while longer brand spellings count
  // anywhere.
  return s.any(w(u"cocuk")) || s.tokenOf(w(u"kids"), w(u"kid")) ||
         s.anyOf(w(u"cartoon"), w(u"nickelodeon"), w(u"nick jr"), w(u"nickjr"), w(u"nicktoon")) ||
         s.token(w(u"nick")) ||
         s.anyOf(w(u"baby tv"), w(u"babytv"), w(u"disney junior"), w(u"disney channel"),
                 w(u"minika"), w(u"trtcocuk"), w(u"trt cocuk"), w(u"boomerang")) ||
         s.token(w(u"pogo")) || s.any(w(u"duck tv"));
}

bool isDoc(const Scanned& s) {
  return s.anyOf(w(u"belgesel"), w(u"documentary"), w(u"discovery"), w(u"nat geo"),
                 w(u"natgeo"), w(u"national geographic"), w(u"love nature"),
                 w(u"animal planet")) ||
         s.token(w(u"history")) || s.any(w(u"bbc earth")) || s.token(w(u"dmax")) ||
         s.any(w(u"investigation"));
}

bool isMusic(const Scanned& s) {
  // A bare "kral" only counts as a token; its combinations with pop, tv or fm count anywhere.
  return s.anyOf(w(u"muzik"), w(u"müzik")) || s.tokenOf(w(u"music"), w(u"mtv")) ||
         s.anyOf(w(u"kral pop"), w(u"kral tv"), w(u"kral fm")) || s.token(w(u"kral")) ||
         s.anyOf(w(u"number1"), w(u"number 1"), w(u"power turk"), w(u"dream turk"));
}

// "now" as a word not followed by a number.
bool isNowNational(const Scanned& s) {
  // The scanner's any-bit is a cheap prefilter before the positional search. "now tv" passes,
  // since 't' is not a digit; "nowtv" is rejected by the letter after "now", and "now 2" by the
  // digit.
  if (!s.any(w(u"now"))) return false;
  const QStringView t = s.text();
  for (qsizetype at = catalog_text::find(t, u"now"); at >= 0; at = catalog_text::find(t, u"now", at + 1)) {
    const qsizetype end = at + 3;
    if (at > 0 && isLowerAlnum(t[at - 1].unicode())) continue;
    if (end < t.size() && isLowerAlnum(t[end].unicode())) continue;
    const qsizetype next = skipSpaces(t, end);
    if (next < t.size() && isDigit(t[next])) continue;
    return true;
  }
  return false;
}

// "trt" then optional white space and 1 to 4, as a word.
bool hasTrtNumber(const Scanned& s) {
  if (!s.any(w(u"trt"))) return false;
  const QStringView t = s.text();
  for (qsizetype at = catalog_text::find(t, u"trt"); at >= 0; at = catalog_text::find(t, u"trt", at + 1)) {
    // "trt 1" and "trt1" match. "trt 5" fails the digit range, and "trt 12" fails because a word
    // character follows the digit.
    if (at > 0 && isWordChar(t[at - 1])) continue;
    const qsizetype digit = skipSpaces(t, at + 3);
    if (digit >= t.size() || t[digit] < u'1' || t[digit] > u'4') continue;
    if (digit + 1 < t.size() && isWordChar(t[digit + 1])) continue;
    return true;
  }
  return false;
}

// "fox" as a word, not followed by "sport".
bool hasFoxNotSport(const Scanned& s) {
  // Requires the word bit first. "fox" counts but "fox sports" does not; "foxsport" is not a word
  // match at all.
  if (!s.word(w(u"fox"))) return false;
  const QStringView t = s.text();
  for (qsizetype at = catalog_text::find(t, u"fox"); at >= 0; at = catalog_text::find(t, u"fox", at + 1)) {
    const qsizetype end = at + 3;
    if ((at > 0 && isWordChar(t[at - 1])) || (end < t.size() && isWordChar(t[end]))) continue;
    if (!t.sliced(skipSpaces(t, end)).startsWith(u"sport")) return true;
  }
  return false;
}

bool isNational(const Scanned& s) {
  return s.any(w(u"ulusal")) || s.tokenOf(w(u"haber"), w(u"news")) || isNowNational(s) ||
         s.anyOf(w(u"duyuru"), w(u"sunx")) || hasTrtNumber(s) || hasFoxNotSport(s) ||
         s.wordOf(w(u"atv"), w(u"star tv"), w(u"show tv"), w(u"kanal d"), w(u"tv8"),
                  w(u"now tv"), w(u"cnn turk"), w(u"ntv"), w(u"a haber"), w(u"haberturk"),
                  w(u"kanal 7"), w(u"beyaz tv"), w(u"tele 1"), w(u"halktv"), w(u"halk tv"),
                  w(u"tv100"), w(u"tv 100"), w(u"sozcu"), w(u"24 tv"), w(u"flash tv"),
                  w(u"ulusal kanal"), w(u"a news"));
}

bool isCinemaCategory(const Scanned& s) {
  // Empty text gives false without reading the bits.
  return !s.text().isEmpty() &&
         (s.token(w(u"egl")) || s.any(w(u"eglence")) || s.tokenOf(w(u"sinema"), w(u"cinema")) ||
          s.anyOf(w(u"yerli film"), w(u"yabanci film"), w(u"24 film"), w(u"7/24 film")));
}

// A kind word at the start followed by a separator ("film: ...", "sin - ...").
bool hasCinemaPrefix(QStringView t) {
  // Overlapping prefixes are needed because each is checked by itself. For "sinema: aksiyon",
  // "sin" sees 'e' and "sine" sees 'm', and only "sinema" reaches ':'. "film aksiyon" has no
  // separator and fails.
  for (std::u16string_view prefix : {u"egl", u"sin", u"sine", u"sinema", u"film", u"mov",
                                     u"movie", u"dizi"}) {
    if (!catalog_text::startsWith(t, prefix)) continue;
    const qsizetype next = skipSpaces(t, qsizetype(prefix.size()));
    if (next >= t.size()) continue;
    const QChar c = t[next];
    if (c == u'|' || c == u'-' || c == u'–' || c == u':' || c == u'/') return true;
  }
  return false;
}

bool isCinemaName(const Scanned& s) {
  return hasCinemaPrefix(s.text()) || s.token(w(u"egl")) ||
         s.tokenOf(w(u"sinema"), w(u"cinema")) ||
         s.anyOf(w(u"moviemax"), w(u"filmbox"), w(u"dizimax"), w(u"boxoffice"),
                 w(u"box office"), w(u"movie smart"), w(u"dizi smart"), w(u"comedy central"),
                 w(u"star movies")) ||
         s.beinCinema();
}

bool isBeinConnect(const Scanned& s) {
  // Cinema and documentary beIN names take precedence over connect.
  return s.beinName() && !s.beinCinema() && !s.beinDoc() && s.any(w(u"connect"));
}

bool isBeinSport(const Scanned& s) {
  // Excludes the other beIN families first, so "beIN Movies" never ends up in beIN Spor.
  if (!s.beinName() || s.beinCinema() || s.beinDoc() || isBeinConnect(s)) return false;
  return s.compactBein(compactHasBeinSport) || s.sportToken() || s.word(w(u"max")) ||
         beinThenNumber().match(s.text()).hasMatch() || numberThenBein().match(s.text()).hasMatch();
}

std::optional<QString> classifyFromName(const Scanned& name) {
  // The order decides overlaps. A beIN movie name fails the two beIN tests and lands in Sinema
  // through beinCinema, and "trt spor" reaches Spor only after the cinema, radio and kids tests
  // fail.
  if (name.text().isEmpty()) return std::nullopt;
  if (isBeinConnect(name)) return QStringLiteral("beIN Connect");
  if (isBeinSport(name)) return QStringLiteral("beIN Spor");
  if (isCinemaName(name)) return QStringLiteral("Sinema");
  if (isRadio(name)) return QStringLiteral("Radyo");
  if (isKids(name)) return QStringLiteral("Çocuk");
  if (name.sportToken()) return QStringLiteral("Spor");
  if (name.beinDoc() || isDoc(name)) return QStringLiteral("Belgesel");
  if (isMusic(name)) return QStringLiteral("Müzik");
  if (isNational(name)) return QStringLiteral("Ulusal");
  return std::nullopt;
}

// Brand families; f is the folded text, t the lower-cased one it was folded from. A word
// without Turkish letters that t holds, f holds too (folding changes no ASCII character of a
// lower-cased text); "in f or t" therefore asks t only for words with such letters.
std::optional<QString> brandOf(const Scanned& f, QStringView t) {
  // Computed once for all brand families below.
  const bool sport = f.sportToken();  // _isSport of t folds t, which gives f
  // The first family that matches decides, even when it yields nothing: a beIN name that fits none
  // of its sub-labels returns std::nullopt without trying the other brands.
  if (f.any(w(u"bein")) || catalog_text::has(t, u"beın") || catalog_text::has(t, u"be-in")) {
    // Also tests connect on the lower-cased text t, scanning it afresh for this check.
    if (isBeinConnect(f) || isBeinConnect(Scanned(t))) return QStringLiteral("beIN Connect");
    // beIN cinema channels get the label "Tivibu Sinema", which liveSectionOf maps to Sinema.
    if (f.beinCinema()) return QStringLiteral("Tivibu Sinema");
    if (isKids(f)) return QStringLiteral("beIN Çocuk");
    if (f.beinDoc() || isDoc(f)) return QStringLiteral("beIN Belgesel");
    if (sport || isBeinSport(f)) return QStringLiteral("beIN Spor");
    if (f.anyOf(w(u"haber"), w(u"news"))) return QStringLiteral("beIN Haber");
    return std::nullopt;
  }
  if (f.any(w(u"tivibu"))) {
    if (isDoc(f) || f.anyOf(w(u"belgesel"), w(u"nature"), w(u"discovery"))) {
      return QStringLiteral("Tivibu Belgesel");
    }
    if (isKids(f) || f.any(w(u"cocuk"))) return QStringLiteral("Tivibu Çocuk");
    if (sport) return QStringLiteral("Tivibu Spor");
    if (f.anyOf(w(u"sinema"), w(u"cinema")) || isCinemaName(f)) {
      return QStringLiteral("Tivibu Sinema");
    }
    return QStringLiteral("Tivibu");
  }
  if (f.wordOf(w(u"tabi"), w(u"tabii")) || f.any(w(u"tabii"))) {
    if (sport) return QStringLiteral("Tabi Spor");
    if (isDoc(f) || f.any(w(u"belgesel"))) return QStringLiteral("Tabi Belgesel");
    return QStringLiteral("Tabi");
  }
  if (f.anyOf(w(u"ssport"), w(u"sportsport")) || catalog_text::has(t, u"s sport") ||
      catalog_text::has(t, u"s-sport")) {
    return QStringLiteral("S Sport");
  }
  if (f.any(w(u"trt"))) {
    if (sport || f.any(w(u"spor"))) return QStringLiteral("TRT Spor");
    if (isKids(f) || f.any(w(u"cocuk"))) return QStringLiteral("TRT Çocuk");
    if (f.any(w(u"muzik")) || catalog_text::has(t, u"müzik")) return QStringLiteral("TRT Müzik");
    if (isDoc(f) || f.any(w(u"belgesel"))) return QStringLiteral("TRT Belgesel");
    if (f.anyOf(w(u"haber"), w(u"news"))) return QStringLiteral("TRT Haber");
    return QStringLiteral("TRT");
  }
  if (f.anyOf(w(u"digiturk"), w(u"dsmart")) || catalog_text::has(t, u"d-smart")) {
    return sport ? QStringLiteral("Digiturk Spor") : QStringLiteral("Digiturk");
  }
  if (f.any(w(u"exxen"))) return sport ? QStringLiteral("Exxen Spor") : QStringLiteral("Exxen");
  if (f.any(w(u"blutv")) || catalog_text::has(t, u"blu tv")) {
    return sport ? QStringLiteral("BluTV Spor") : QStringLiteral("BluTV");
  }
  if (f.any(w(u"skysport")) || catalog_text::has(t, u"sky sport")) return QStringLiteral("Sky Sport");
  if (f.word(w(u"espn"))) return QStringLiteral("ESPN");
  if (f.any(w(u"dazn"))) return QStringLiteral("DAZN");
  return std::nullopt;
}

// What classification takes from a category name alone, kept per name: a panel has a few
// thousand categories and many thousand channels.
struct CategorySections {
  std::optional<QString> section;  // _classifyLiveFromCategory
  bool radio = false;
  bool cinema = false;
  // The section of the raw category's content group. It is used only when every other test fails.
  QString lastResort;  // the section of the category's content group
};

CategorySections categorySectionsOf(const QString& category) {
  const QString lower = simpleLower(category);
  const QString folded = foldTr(lower);
  const Scanned s(folded);
  CategorySections out;
  // The cinema check comes first, so a cinema category wins over whatever content group its name
  // belongs to.
  out.cinema = isCinemaCategory(s);
  out.radio = isRadio(s);
  // A blank category gets no section, but its radio, cinema and last-resort facts are still
  // filled.
  if (!isBlankText(lower)) {
    if (out.cinema) {
      out.section = QStringLiteral("Sinema");
    } else if (const QString group = categoryContentGroupOf(lower); group != kOtherLabel) {
      out.section = liveSectionOf(group);
    }
  }
  out.lastResort = liveSectionOf(categoryContentGroupOf(category));
  return out;
}

using CategorySectionsMemo = TextMemo<CategorySections>;

CategorySectionsMemo& categorySectionsMemo() {
  // Per thread, like the country memo. clearLiveSectionMemo empties only the calling thread's
  // memo.
  thread_local CategorySectionsMemo memo(8'000);
  return memo;
}

CategorySections categorySections(const QString& category) {
  // categorySectionsOf runs only for a category text not yet in the memo.
  return categorySectionsMemo().valueFor(category, [&] { return categorySectionsOf(category); });
}

}  // namespace

int liveSectionRank(QStringView label) {
  for (std::size_t i = 0; i < liveSectionOrder.size(); ++i) {
    if (liveSectionOrder[i] == label) return int(i);
  }
  // Unlike liveCountryRank, an unlisted label gives -1, which liveSectionOf uses as its membership
  // test.
  return -1;
}

void clearLiveSectionMemo() { categorySectionsMemo().clear(); }

std::optional<QString> classifyLiveBrand(QStringView folded, QStringView lower) {
  // folded should be the foldTr form of lower, as brandOf expects.
  return brandOf(Scanned(folded), lower);
}

QString liveSectionOf(const QString& label) {
  if (isAdultGroupName(label)) return QStringLiteral("Yetişkin");
  // Exact, case-sensitive comparison against the given labels.
  const auto is = [&](std::initializer_list<QStringView> labels) {
    for (QStringView l : labels) {
      if (label == l) return true;
    }
    return false;
  };
  // This runs before the "spor" test, so "Tivibu Sinema" maps to Sinema while "Tivibu Spor" and
  // "TRT Spor" fall to Spor below.
  if (is({u"Sinema", u"Film & Dizi", u"Exxen", u"BluTV", u"Tivibu Sinema"})) {
    return QStringLiteral("Sinema");
  }
  const QString lower = simpleLower(label);
  if (label == u"beIN Connect" || (catalog_text::has(lower, u"bein") && catalog_text::has(lower, u"connect"))) {
    return QStringLiteral("beIN Connect");
  }
  if (label == u"beIN Spor") return QStringLiteral("beIN Spor");
  // Any label holding "spor" goes to Spor, except "beIN Spor", which is returned as itself just
  // above.
  if (catalog_text::has(lower, u"spor") || is({u"ESPN", u"DAZN", u"Sky Sport", u"S Sport"})) {
    return QStringLiteral("Spor");
  }
  if (catalog_text::has(lower, u"belgesel")) return QStringLiteral("Belgesel");
  // Brand labels such as "beIN Çocuk" and "TRT Çocuk" land here, by substring.
  if (catalog_text::hasAny(lower, {u"çocuk", u"cocuk"})) return QStringLiteral("Çocuk");
  if (catalog_text::hasAny(lower, {u"müzik", u"muzik"})) return QStringLiteral("Müzik");
  if (label == u"Radyo") return QStringLiteral("Radyo");
  // Brand labels without a genre word, such as "beIN Haber" and "Tivibu", count as national.
  if (is({u"Ulusal", u"TRT", u"TRT Haber", u"beIN Haber", u"Digiturk", u"Tivibu", u"Tabi"})) {
    return QStringLiteral("Ulusal");
  }
  // A label that is already a section keeps its name; anything else becomes "Diğer".
  if (liveSectionRank(label) >= 0) return label;
  return QStringLiteral("Diğer");
}

QString classifyLiveContent(const QString& name, const std::optional<QString>& category) {
  if (isAdultLabel(name) || isAdultCategory(category.value_or(QString()))) {
    return QStringLiteral("Yetişkin");
  }
  return classifyNonAdultLiveContent(name, category);
}

QString classifyNonAdultLiveContent(const QString& name, const std::optional<QString>& category) {
  const QString categoryName = category.value_or(QString());
  const QString lowerName = simpleLower(name);
  const QString lowerCategory = simpleLower(categoryName);
  const QString foldedName = foldTr(lowerName);
  const QString combined = lowerName + u' ' + lowerCategory;
  const QString foldedCombined = foldTr(combined);
  const Scanned nameText(foldedName);
  const Scanned combinedText(foldedCombined);

  // A shorthand beIN slot in the name is beIN Spor only when the name or the category gives a
  // sport or beIN hint.
  if (live_text::beinSportsShorthandSlot(foldedName) &&
      (nameText.sportToken() || combinedText.sportToken() || combinedText.beinName() ||
       combinedText.any(w(u"spor")))) {
    return QStringLiteral("beIN Spor");
  }
  // Rules on the name alone come before anything the category says.
  if (std::optional<QString> section = classifyFromName(nameText)) return *std::move(section);
  // Brands are looked up on name plus category and turned into a section through liveSectionOf,
  // for example "TRT Haber" into Ulusal.
  if (std::optional<QString> brand = brandOf(combinedText, combined)) {
    return liveSectionOf(*brand);
  }
  // Memoized per category text, so this costs one lookup for the many channels of one category.
  const CategorySections fromCategory = categorySections(categoryName);
  if (fromCategory.section) return *fromCategory.section;
  // The genre tests from here on read the combined text, so a word in either the name or the
  // category decides.
  if (isRadio(nameText) || fromCategory.radio) return QStringLiteral("Radyo");
  if (isKids(combinedText)) return QStringLiteral("Çocuk");
  if (combinedText.sportToken()) return QStringLiteral("Spor");
  if (isDoc(combinedText)) return QStringLiteral("Belgesel");
  if (isMusic(combinedText)) return QStringLiteral("Müzik");
  if (isNational(combinedText)) return QStringLiteral("Ulusal");
  if (isCinemaName(nameText) || fromCategory.cinema) return QStringLiteral("Sinema");
  // With a category the category's content group decides; without one, the name's content group
  // does.
  return category ? fromCategory.lastResort : liveSectionOf(categoryContentGroupOf(name));
}

}  // namespace orvane
