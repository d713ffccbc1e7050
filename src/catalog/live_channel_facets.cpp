/*
 * Works out the country and the content section of a live channel from its name and its category
 * name. Adult channels are separated first. The country then comes from the name, checked with the
 * brand letters that read as country codes removed, and otherwise from the category. A set of
 * Turkish brand stems, brand words and city words steers Turkish-looking channels away from the
 * few foreign folders providers file them under. What a category name alone yields is kept per
 * thread in a memo keyed by the category text, so thousands of channels in one category are
 * scanned once.
 */
#include "catalog/live_channel_facets.h"

#include "catalog/catalog_text.h"
#include "catalog/category_labels.h"
#include "catalog/keyword_scanner.h"
#include "catalog/live_sections.h"
#include "catalog/live_text.h"
#include "catalog/adult_content.h"
#include "core/utils/text_memo.h"
#include "core/utils/text_rules.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace orvane {

using catalog_text::hasAny;
using catalog_text::hasToken;
using live_text::foldTr;

namespace {

// The label returned whenever a channel is judged Turkish; facetsForLive also compares against it
// to keep the "beIN Spor" section.
constexpr QStringView kTurkey = u"Türkiye";

// Stems of Turkish channel brands, looked for in the compact name.
constexpr auto turkishBrandStems = std::to_array<std::u16string_view>({
    u"beinsport", u"baensport", u"beinconnect", u"beinmax", u"baen",    u"cnnturk", u"haberturk",
    u"startv",    u"showtv",    u"nowtv",       u"kanald",  u"kanal7",  u"beyaztv", u"halktv",
    u"tivibu",    u"dsmart",    u"tabii",       u"exxen",   u"blutv",   u"ssport",  u"htspor",
    u"aspor",     u"smartspor", u"ligtv",       u"gstv",    u"fbtv",    u"taytv",   u"tv100",
    u"tvnet",     u"ulketv",    u"teve2",       u"bloomberght", u"number1", u"minika", u"ahaber",
    u"tele1",     u"dmax",      u"tvin",        u"tv8",     u"trt",     u"atv",     u"ntv",
    u"bjk",       u"tjk"});

// Turkish brand words as whole words of the folded name ("kanal ?d" is "kanal d" or "kanald"),
// and the Turkish cities, as whole words of the lower-cased name.
constexpr auto turkishWords = std::to_array<std::u16string_view>({
    u"trt", u"atv", u"kanal d", u"kanald", u"star tv", u"startv", u"show tv", u"showtv", u"tv8",
    u"now tv", u"nowtv", u"cnn türk", u"cnn turk", u"cnntürk", u"cnnturk", u"ntv", u"a haber",
    u"habertürk", u"haberturk", u"kanal 7", u"kanal7", u"beyaz tv", u"beyaztv", u"tele 1",
    u"tele1", u"halk tv", u"halktv", u"minika", u"kral", u"number 1", u"number1", u"tivibu",
    u"d-smart", u"dsmart", u"tabii", u"exxen", u"blutv", u"tvin", u"tvın", u"dmax", u"s sport",
    u"s sports", u"bein", u"a spor", u"ht spor", u"gs tv", u"fb tv", u"bjk", u"tjk", u"tay tv",
    u"lig tv", u"ligtv",
    // cities
    u"istanbul", u"ankara", u"izmir", u"konya", u"bursa", u"antalya", u"adana", u"gaziantep",
    u"kayseri", u"eskişehir", u"trabzon", u"samsun", u"diyarbakir", u"diyarbakır", u"elazig",
    u"elazığ", u"elazıg", u"elaziğ", u"erzincan", u"gebze", u"kocaeli", u"mersin", u"hatay",
    u"malatya", u"van", u"erzurum", u"denizli", u"mugla", u"muğla", u"aydin", u"aydın", u"aýdin",
    u"aýdın"});
// Index of "istanbul" in turkishWords. The 52 entries before it are brand words and the rest are
// cities. looksTurkish tests only the brand words and namesTurkishCity only the cities, so a brand
// word added before the cities must raise this number.
constexpr std::size_t kFirstCity = 52;

// Built once, on first use, from turkishBrandStems. Bit i of its hits refers to
// turkishBrandStems[i].
const KeywordScanner& stemScanner() {
  static const KeywordScanner s(turkishBrandStems);
  return s;
}

// Built once, on first use, from turkishWords. The word bits are read by index against kFirstCity.
const KeywordScanner& turkishWordScanner() {
  static const KeywordScanner s(turkishWords);
  return s;
}

// Words of category names that hold Turkish channels.
constexpr std::array<QStringView, 20> domesticGenreWords = {
    u"spor",  u"ulusal", u"belgesel", u"cocuk",  u"muzik", u"radyo",    u"haber",
    u"yerel", u"eglence", u"sinema",  u"dizi",   u"exxen", u"tivibu",   u"digiturk",
    u"dsmart", u"superlig", u"derbi", u"ozet",   u"gol",   u"relax"};

// Each key is searched as plain text in the folded name-plus-category text, and the first entry in
// array order that matches gives its display label. Spaced and solid spellings both map to one
// label.
constexpr std::array<std::pair<QStringView, QStringView>, 16> adultStudios = {{
    {u"brazzers", u"Brazzers"},
    {u"realitykings", u"Reality Kings"},
    {u"reality kings", u"Reality Kings"},
    {u"naughtyamerica", u"Naughty America"},
    {u"naughty america", u"Naughty America"},
    {u"bangbros", u"BangBros"},
    {u"bang bros", u"BangBros"},
    {u"onlyfans", u"OnlyFans"},
    {u"penthouse", u"Penthouse"},
    {u"playboy", u"Playboy"},
    {u"vixen", u"Vixen"},
    {u"tushy", u"Tushy"},
    {u"blacked", u"Blacked"},
    {u"bellesa", u"Bellesa"},
    {u"digitalplayground", u"Digital Playground"},
    {u"digital playground", u"Digital Playground"},
}};

// adultToken removes whole adult words and 18+ markers, in any case. adultSeparators matches runs
// of | - – : _ / that are left dangling after the removal.
struct FacetPatterns {
  QRegularExpression adultToken = textPattern(
      uR"(\b(xxx+|adult[oe]?s?|adulte|yetiskin|yetişkin|erotik|erotica?|porn[o]?|nsfw|)"
      uR"(fsk\s*18|18\s*\+|\+\s*18|plus\s*18)\b)",
      QRegularExpression::CaseInsensitiveOption);
  QRegularExpression adultSeparators = textPattern(uR"([\|\-–:_/]+)");
};

// Compiled once, on first use, and shared by every call.
const FacetPatterns& patterns() {
  static const FacetPatterns p;
  return p;
}

using catalog_text::isDigit;

// Replaces every "<first> <second>" (white space between, and a hyphen where allowed) by a space;
// true when it replaced one.
bool replaceSpacedPair(QString& s, QStringView first, QStringView second, bool hyphen) {
  // Text before each match is copied into out. Copying happens only once a match is found, so an
  // input without matches is left untouched.
  QString out;
  qsizetype copied = 0;
  // The search resumes at `at`. That is the end of the last replacement, or one past a rejected
  // match, so the loop always moves forward.
  for (qsizetype at = catalog_text::find(s, first); at >= 0; at = catalog_text::find(s, first, at)) {
    qsizetype j = at + first.size();
    while (j < s.size() && catalog_text::isSpace(s[j].unicode())) ++j;
    if (hyphen && j < s.size() && s[j] == u'-') {
      ++j;
      while (j < s.size() && catalog_text::isSpace(s[j].unicode())) ++j;
    }
    // Example: s = "BE IN SPORT", first "BE", second "IN". The first find gives at 0 and j skips
    // the space to 3, where "IN" starts. out becomes " " and copied moves to 5, then the tail "
    // SPORT" is appended.
    if (!QStringView(s).sliced(j).startsWith(second)) {
      ++at;
      continue;
    }
    out += QStringView(s).sliced(copied, at - copied);
    out += u' ';
    // Second is never empty, so copied ends above 0 after any replacement. That is why copied == 0
    // below means nothing was replaced.
    copied = at = j + second.size();
  }
  if (copied == 0) return false;
  out += QStringView(s).sliced(copied);
  s = std::move(out);
  return true;
}

// The name in upper case without the brand names whose letters read as country codes (beIN,
// BA-EN, NOW TV, ESPN); `changed` tells whether any was there.
QString stripBrandIsoCamouflage(const QString& name, bool* changed = nullptr) {
  // The spaced pairs are handled before the solid spellings, so "BE IN" and "BE-IN" are cleared as
  // well as "BEIN". QString::replace then removes every occurrence of each solid brand.
  QString s = foldIsoUpper(name);
  bool removed = replaceSpacedPair(s, u"BA", u"EN", true);
  removed = replaceSpacedPair(s, u"BE", u"IN", true) || removed;
  removed = replaceSpacedPair(s, u"NOW", u"TV", false) || removed;
  for (QStringView brand : {u"BEIN", u"BAEN", u"NOWTV", u"ESPN"}) {
    if (catalog_text::has(s, brand)) {
      s.replace(brand.toString(), QStringLiteral(" "));
      removed = true;
    }
  }
  if (changed) *changed = removed;
  return s;
}

// Exact label match only. These are country labels under which Turkish channels get filed.
bool isDumpFolderForTurkish(QStringView country) {
  return catalog_text::isOneOf(country, {u"Bosna", u"Balkan", u"Sırbistan", u"Hırvatistan",
                                         u"Kosova", u"Makedonya", u"Arnavutluk", u"Belçika",
                                         u"Avusturya", u"Hindistan", u"Norveç"});
}

// Folds the text first. "xx" counts only as a whole token, and an empty text is never a foreign
// pack.
bool isForeignLivePack(QStringView text) {
  const QString f = foldTr(text);
  if (f.isEmpty()) return false;
  return hasAny(f, {u"yabanci", u"foreign", u"international", u"worldwide"}) ||
         hasToken(f, u"xx");
}

// A foreign pack is never domestic, even when it holds a genre word: for "Yabanci Spor",
// isForeignLivePack wins and the result is false.
bool isDomesticGenreCategory(QStringView text) {
  const QString f = foldTr(trimText(text));
  if (f.isEmpty() || isForeignLivePack(f)) return false;
  return hasAny(f, domesticGenreWords);
}

// The folded text with only a-z and 0-9 left and a leading quality tag run removed.
QString compactForTrBrand(QStringView folded) {
  // The loop repeats until no tag is at the front, so stacked tags all go. For "HD 4K TRT 1" the
  // compact text is "hd4ktrt1"; "hd" is cut, then "4k", leaving "trt1".
  QString compact = catalog_text::lowerAlnumOnly(folded);
  qsizetype cut = 0;
  for (bool removed = true; removed;) {
    removed = false;
    // The tags are tried in order and the loop restarts after each cut. "fhd" is still found,
    // because "hd" does not match at the start of "fhd...".
    for (std::u16string_view tag : {u"hd", u"fhd", u"uhd", u"4k", u"sd"}) {
      if (catalog_text::startsWith(QStringView(compact).sliced(cut), tag)) {
        cut += tag.size();
        removed = true;
        break;
      }
    }
  }
  compact.remove(0, cut);
  return compact;
}

// Long stems count anywhere; short ones only at the start or right after a digit ("1atv" but not
// "sabatv").
bool compactHasStem(QStringView compact, QStringView stem) {
  // Stems of six or more letters, such as "beinsport", are unlikely inside other words. A short
  // stem like "atv" is found in "sabatv" at position 3 after 'b' and rejected, while in "1atv" it
  // follows '1' and is accepted.
  if (stem.size() >= 6) return catalog_text::has(compact, stem);
  // Each search restarts one past the previous hit, so every occurrence of the stem is tried.
  for (qsizetype at = catalog_text::find(compact, stem); at >= 0; at = catalog_text::find(compact, stem, at + 1)) {
    if (at == 0 || isDigit(compact[at - 1])) return true;
  }
  return false;
}

// "bein" or "baen" followed by a digit, at the start or right after a digit.
bool compactHasNumberedBein(QStringView compact) {
  for (std::u16string_view word : {u"bein", u"baen"}) {
    const QStringView brand = catalog_text::view(word);
    for (qsizetype at = catalog_text::find(compact, brand); at >= 0; at = catalog_text::find(compact, brand, at + 1)) {
      const qsizetype next = at + brand.size();
      // Both neighbours are checked: "bein1" and "2bein3" match, while "xbein1" and a bare "bein"
      // do not.
      if ((at == 0 || isDigit(compact[at - 1])) && next < compact.size() && isDigit(compact[next])) {
        return true;
      }
    }
  }
  return false;
}

bool looksTurkish(QStringView text) {
  // The buffer is reused per thread so repeated calls avoid a fresh allocation for the folded
  // text.
  thread_local QString f;
  live_text::foldTrInto(text, f);
  const QString compact = compactForTrBrand(f);
  // The cheap positional checks come first. A stem's any-bit only says the stem occurs somewhere,
  // so compactHasStem then applies the start-or-after-digit rule for short stems.
  if (compactHasNumberedBein(compact)) return true;
  if (live_text::beinSportsShorthandSlot(f)) return true;
  const KeywordHits stems = stemScanner().scan(compact);
  for (std::size_t i = 0; i < turkishBrandStems.size(); ++i) {
    if (stems.any.test(i) && compactHasStem(compact, turkishBrandStems[i])) return true;
  }
  const KeywordHits words = turkishWordScanner().scan(f);
  // Only the brand words count here, as whole words of the folded name. City names are left to
  // namesTurkishCity, which detectLiveCountry calls only as a last test.
  for (std::size_t i = 0; i < kFirstCity; ++i) {
    if (words.word.test(i)) return true;
  }
  return false;
}

bool namesTurkishCity(const QString& name) {
  // Scans the lower-cased, unfolded name, which is why the city list carries both the
  // Turkish-letter and ASCII spellings, such as "elazığ" and "elazig".
  const KeywordHits words = turkishWordScanner().scan(simpleLower(name));
  for (std::size_t i = kFirstCity; i < turkishWords.size(); ++i) {
    if (words.word.test(i)) return true;
  }
  return false;
}

// What country detection takes from a category name alone, kept per name.
struct CategoryCountry {
  // When foreign is true the other fields keep their defaults. detectLiveCountry returns before
  // reading them in that case.
  bool foreign = false;
  QString country;
  bool looksTurkish = false;
  bool domestic = false;
};

using CategoryCountryMemo = TextMemo<CategoryCountry>;

CategoryCountryMemo& categoryCountryMemo() {
  // Each thread has its own memo, and clearLiveCountryMemo empties only the calling thread's.
  thread_local CategoryCountryMemo memo(8'000);
  return memo;
}

CategoryCountry categoryCountry(const QString& category) {
  // The lambda runs only when the category text is not yet in the memo. Channels without a
  // category all share the entry for the empty text.
  return categoryCountryMemo().valueFor(category, [&] {
    const QString lower = simpleLower(category);
    CategoryCountry facts;
    facts.foreign = isForeignLivePack(lower);
    if (!facts.foreign) {
      // detectCategoryCountry gets the category as written, while the Turkish tests get the
      // lower-cased text.
      facts.country = detectCategoryCountry(category);
      facts.looksTurkish = looksTurkish(lower);
      facts.domestic = isDomesticGenreCategory(lower);
    }
    return facts;
  });
}

bool isBeinLikeName(QStringView name) {
  const QString f = foldTr(name);
  const QString compact = catalog_text::lowerAlnumOnly(f);
  // Substring test on the compact text, so "be in" and "b.a.e.n" count as well.
  return hasAny(compact, {u"bein", u"baen"}) || live_text::beinSportsShorthandSlot(f).has_value();
}

std::optional<QString> adultStudio(const QString& name, const QString& category) {
  // The category here is the trimmed text classifyAdultBranch passes, possibly empty.
  const QString text = foldTr(QString(simpleLower(name) + u' ' + category));
  for (const auto& [key, label] : adultStudios) {
    if (catalog_text::has(text, key)) return label.toString();
  }
  return std::nullopt;
}

std::optional<QString> stripAdultTokens(const QString& category) {
  // A blank category gives no pack, so classifyAdultBranch falls back to "Genel".
  if (isBlankText(category)) return std::nullopt;
  const FacetPatterns& p = patterns();
  const QString space = QStringLiteral(" ");
  QString s = category;
  s.replace(p.adultToken, space);
  s.replace(p.adultSeparators, space);
  // The adult words and separators have each become spaces, and collapsing white space folds those
  // runs together.
  s = catalog_text::collapseSpaces(s);
  if (s.isEmpty()) return std::nullopt;
  const QString g = foldTr(simpleLower(s));
  // Any remaining text that holds "4k", or is exactly "uhd", becomes the single pack "4K". For
  // "XXX 4K" the adult word goes and "4K" is returned.
  if (g == u"4k" || g == u"uhd" || catalog_text::has(g, u"4k")) return QStringLiteral("4K");
  // Cleaned names longer than 36 characters give no pack, leaving "Genel".
  if (s.size() <= 36) return s;
  return std::nullopt;
}

}  // namespace

void clearLiveCountryMemo() { categoryCountryMemo().clear(); }

// Linear search in display order. A label that is not listed gets liveCountryOrder.size(), so it
// sorts after every listed label, including "Diğer".
int liveCountryRank(QStringView country) {
  for (std::size_t i = 0; i < liveCountryOrder.size(); ++i) {
    if (liveCountryOrder[i] == country) return int(i);
  }
  return int(liveCountryOrder.size());
}

bool isLiveAdult(const QString& name, const std::optional<QString>& categoryName) {
  return isAdultName(name) || (categoryName && isAdultCategory(*categoryName));
}

QString detectLiveCountry(const QString& name, const std::optional<QString>& categoryName) {
  // Without a category the empty text is looked up, and it is memoized like any other category.
  const CategoryCountry category = categoryCountry(categoryName.value_or(QString()));
  // A foreign pack decides on its own, whatever the name says.
  if (category.foreign) return QStringLiteral("Diğer");

  std::optional<bool> turkishName;
  // Evaluates looksTurkish on the name at most once, and only in the branches that ask for it.
  const auto nameLooksTurkish = [&] {
    if (!turkishName) turkishName = looksTurkish(name);
    return *turkishName;
  };
  bool brandsRemoved = false;
  // The name is read with the country-code-like brand letters removed first, so a beIN or NOW TV
  // name is not mistaken for a country by those letters.
  const QString fromStripped = detectNameCountry(stripBrandIsoCamouflage(name, &brandsRemoved));
  QString country = fromStripped;
  // Without brands removed and without a dotless ı (which folding upper-case turns into I) the
  // stripped name is the name in upper case, which names the same country.
  if (country == kOtherLabel && (brandsRemoved || name.contains(u'ı'))) {
    country = detectNameCountry(name);
  }
  // Providers file Turkish channels under a few foreign folders; the name only counts for such a
  // country when it still names it once its brands are removed.
  if (country != kOtherLabel && isDumpFolderForTurkish(country) && nameLooksTurkish() &&
      fromStripped != country) {
    country = QStringLiteral("Diğer");
  }
  if (country != kOtherLabel) return country;

  const QString& fromCategory = category.country;
  if (fromCategory != kOtherLabel) {
    // The category names a country. It is kept when the name's stripped reading agrees or the name
    // does not look Turkish. A Turkish-looking name filed under a dump folder becomes Türkiye, a
    // beIN-style name keeps the category's country, and any other Turkish-looking name becomes
    // Türkiye.
    if (fromStripped == fromCategory || !nameLooksTurkish()) return fromCategory;
    if (isDumpFolderForTurkish(fromCategory)) return kTurkey.toString();
    if (isBeinLikeName(name)) return fromCategory;
    return kTurkey.toString();
  }
  // The category's facts first: they are known already, the name's take a scan.
  if (category.looksTurkish || category.domestic || nameLooksTurkish() || namesTurkishCity(name)) {
    return kTurkey.toString();
  }
  return QStringLiteral("Diğer");
}

QString classifyAdultBranch(const QString& name, const std::optional<QString>& categoryName) {
  // Trimmed, so a category of only white space counts as none and skips the category country test.
  const QString category = trimText(categoryName.value_or(QString()));
  if (!category.isEmpty()) {
    QString country = detectCategoryCountry(category);
    if (country != kOtherLabel) return country;
  }
  QString country = detectNameCountry(name);
  if (country != kOtherLabel) return country;
  // The order decides the pack: category country, name country, a known studio, the cleaned
  // category name, then "Genel".
  if (std::optional<QString> studio = adultStudio(name, category)) return *std::move(studio);
  if (std::optional<QString> pack = stripAdultTokens(category)) return *std::move(pack);
  return QStringLiteral("Genel");
}

LiveChannelFacets facetsForLive(const QString& name, const std::optional<QString>& categoryName) {
  // Adult channels take "Yetişkin" as their country and their adult pack as content, and the
  // country and section detection is skipped for them.
  if (isLiveAdult(name, categoryName)) {
    return {QStringLiteral("Yetişkin"), classifyAdultBranch(name, categoryName)};
  }
  LiveChannelFacets facets{detectLiveCountry(name, categoryName),
                           classifyNonAdultLiveContent(name, categoryName)};
  // The "beIN Spor" section is kept only for Türkiye. The same channel under another country is
  // listed under plain "Spor".
  if (facets.content == u"beIN Spor" && facets.country != kTurkey) {
    facets.content = QStringLiteral("Spor");
  }
  return facets;
}

LiveChannelFacets facetsForLive(const MediaItem& channel, const std::optional<Category>& category) {
  // Only the category's name is passed on; no category becomes std::nullopt.
  return facetsForLive(channel.name,
                       category ? std::optional<QString>(category->name) : std::nullopt);
}

}  // namespace orvane
