/*
 * Assigns a live channel a country label and a content label from its name and category name.
 * Adult channels go to the adult country, with a branch taken from a country in the category or
 * name, a known studio, the cleaned category text, or "Genel". Other channels get a country from
 * detectLiveCountry. It weighs foreign-pack categories, countries found in the name once brand
 * names that read as country codes are removed, the category's country, and Turkish brand, genre
 * and city cues. The content label comes from classifyLiveContent.
 */
#include "core/catalog/live_channel_facets.h"

#include "core/catalog/catalog_text.h"
#include "core/catalog/category_labels.h"
#include "core/catalog/live_sections.h"
#include "core/catalog/live_text.h"
#include "core/utils/adult_content.h"
#include "core/utils/text_rules.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace orvane {

using catalog_text::hasAny;
using catalog_text::hasToken;
using live_text::foldTr;

namespace {

constexpr QStringView kTurkey = u"Türkiye";

// Stems of Turkish channel brands, tried in this order on the compact name.
constexpr std::array<QStringView, 44> turkishBrandStems = {
    u"beinsport", u"baensport", u"beinconnect", u"beinmax", u"baen",    u"cnnturk", u"haberturk",
    u"startv",    u"showtv",    u"nowtv",       u"kanald",  u"kanal7",  u"beyaztv", u"halktv",
    u"tivibu",    u"dsmart",    u"tabii",       u"exxen",   u"blutv",   u"ssport",  u"htspor",
    u"aspor",     u"smartspor", u"ligtv",       u"gstv",    u"fbtv",    u"taytv",   u"tv100",
    u"tvnet",     u"ulketv",    u"teve2",       u"bloomberght", u"number1", u"minika", u"ahaber",
    u"tele1",     u"dmax",      u"tvin",        u"tv8",     u"trt",     u"atv",     u"ntv",
    u"bjk",       u"tjk"};

// Words of category names that hold Turkish channels.
constexpr std::array<QStringView, 20> domesticGenreWords = {
    u"spor",  u"ulusal", u"belgesel", u"cocuk",  u"muzik", u"radyo",    u"haber",
    u"yerel", u"eglence", u"sinema",  u"dizi",   u"exxen", u"tivibu",   u"digiturk",
    u"dsmart", u"superlig", u"derbi", u"ozet",   u"gol",   u"relax"};

// Keys are matched as substrings of the folded name and category, and the first key found gives
// the label. Spaced and unspaced spellings map to one label.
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

// Compiled once through patterns(). Only adultToken sets case-insensitive matching, and the last
// three are written in upper case for the text of stripBrandIsoCamouflage.
struct FacetPatterns {
  QRegularExpression trBrandWord = textPattern(
      uR"(\b(trt|atv|kanal ?d|star ?tv|show ?tv|tv8|now ?tv|cnn ?t(ü|u)rk|ntv|a haber|)"
      uR"(habert(ü|u)rk|kanal ?7|beyaz ?tv|tele ?1|halk ?tv|minika|kral|number ?1|tivibu|)"
      uR"(d-?smart|tabii|exxen|blutv|tv[iı]n|dmax|s sports?|bein|a spor|ht spor|gs tv|fb tv|)"
      uR"(bjk|tjk|tay tv|lig ?tv)\b)");
  QRegularExpression city = textPattern(
      uR"(\b(istanbul|ankara|izmir|konya|bursa|antalya|adana|gaziantep|kayseri|eskişehir|)"
      uR"(trabzon|samsun|diyarbak[iı]r|elaz[iı][gğ]|erzincan|gebze|kocaeli|mersin|hatay|)"
      uR"(malatya|van|erzurum|denizli|mu[gğ]la|a[yý]d[iı]n)\b)");
  QRegularExpression adultToken = textPattern(
      uR"(\b(xxx+|adult[oe]?s?|adulte|yetiskin|yetişkin|erotik|erotica?|porn[o]?|nsfw|)"
      uR"(fsk\s*18|18\s*\+|\+\s*18|plus\s*18)\b)",
      QRegularExpression::CaseInsensitiveOption);
  QRegularExpression adultSeparators = textPattern(uR"([\|\-–:_/]+)");
  QRegularExpression baEn = textPattern(uR"(BA\s*-?\s*EN)");
  QRegularExpression beIn = textPattern(uR"(BE\s*-?\s*IN)");
  QRegularExpression nowTv = textPattern(uR"(NOW\s*TV)");
};

const FacetPatterns& patterns() {
  static const FacetPatterns p;
  return p;
}

// ASCII digits only.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Removes the brand names whose letters read as country codes (beIN, BA-EN, NOW TV, ESPN).
QString stripBrandIsoCamouflage(const QString& name) {
  const FacetPatterns& p = patterns();
  const QString space = QStringLiteral(" ");
  QString s = foldIsoUpper(name);
  // The cheap contains checks skip a regular-expression pass when its leading letters are absent.
  // Replacing with a space keeps the words on either side apart.
  if (s.contains(u"BA")) s.replace(p.baEn, space);
  if (s.contains(u"BE")) s.replace(p.beIn, space);
  if (s.contains(u"NOW")) s.replace(p.nowTv, space);
  // Joined spellings are removed after the spaced ones have been handled.
  for (const QString& brand : {QStringLiteral("BEIN"), QStringLiteral("BAEN"), QStringLiteral("NOWTV"),
                               QStringLiteral("ESPN")}) {
    s.replace(brand, space);
  }
  return s;
}

bool isDumpFolderForTurkish(QStringView country) {
  // Exact matches only. These are the only countries for which detectLiveCountry lets Turkish cues
  // override the detected country.
  for (QStringView c : {u"Bosna", u"Balkan", u"Sırbistan", u"Hırvatistan", u"Kosova", u"Makedonya",
                        u"Arnavutluk", u"Belçika", u"Avusturya", u"Hindistan", u"Norveç"}) {
    if (country == c) return true;
  }
  return false;
}

bool isForeignLivePack(QStringView text) {
  // Any of the words as a substring counts, or "xx" as a standalone token. "pack xx" counts, but
  // "xxx" does not, because every "xx" in it touches another x.
  const QString f = foldTr(text);
  if (f.isEmpty()) return false;
  return hasAny(f, {u"yabanci", u"foreign", u"international", u"worldwide"}) ||
         hasToken(f, u"xx");
}

bool isDomesticGenreCategory(QStringView text) {
  const QString f = foldTr(trimText(text));
  // Empty text and foreign packs are never domestic. Otherwise any listed word counts as a
  // substring, so a longer word that contains one also matches.
  if (f.isEmpty() || isForeignLivePack(f)) return false;
  return hasAny(f, domesticGenreWords);
}

// The folded text with only a-z and 0-9 left and a leading quality tag run removed.
QString compactForTrBrand(QStringView folded) {
  QString compact = catalog_text::lowerAlnumOnly(folded);
  qsizetype cut = 0;
  // Repeats until no tag is found, restarting the tag list each time: "uhdhdnews1" loses "uhd" and
  // then "hd", leaving "news1". A leading tag is cut even when it begins a longer word.
  for (bool removed = true; removed;) {
    removed = false;
    for (QStringView tag : {u"hd", u"fhd", u"uhd", u"4k", u"sd"}) {
      if (QStringView(compact).sliced(cut).startsWith(tag)) {
        cut += tag.size();
        removed = true;
        break;
      }
    }
  }
  return compact.sliced(cut);
}

// Long stems count anywhere; short ones only at the start or right after a digit ("1atv" but not
// "sabatv").
bool compactHasStem(QStringView compact, QStringView stem) {
  // Six characters is the length from which a stem counts anywhere in the compact name.
  if (stem.size() >= 6) return compact.contains(stem);
  for (qsizetype at = compact.indexOf(stem); at >= 0; at = compact.indexOf(stem, at + 1)) {
    if (at == 0 || isDigit(compact[at - 1])) return true;
  }
  return false;
}

// "bein" or "baen" followed by a digit, at the start or right after a digit.
bool compactHasNumberedBein(QStringView compact) {
  for (QStringView brand : {u"bein", u"baen"}) {
    for (qsizetype at = compact.indexOf(brand); at >= 0; at = compact.indexOf(brand, at + 1)) {
      const qsizetype next = at + brand.size();
      // Both the left boundary and a following digit are required, so a stem at the very end of
      // the name does not count here.
      if ((at == 0 || isDigit(compact[at - 1])) && next < compact.size() && isDigit(compact[next])) {
        return true;
      }
    }
  }
  return false;
}

bool looksTurkish(QStringView text) {
  // Tries, in order: a numbered brand, a shorthand slot, the stem list on the compact name, and
  // last the word pattern on the folded text, where spaces still mark word boundaries.
  const QString f = foldTr(text);
  const QString compact = compactForTrBrand(f);
  if (compactHasNumberedBein(compact)) return true;
  if (live_text::beinSportsShorthandSlot(f)) return true;
  for (QStringView stem : turkishBrandStems) {
    if (compactHasStem(compact, stem)) return true;
  }
  return patterns().trBrandWord.match(f).hasMatch();
}

bool isBeinLikeName(QStringView name) {
  const QString f = foldTr(name);
  const QString compact = catalog_text::lowerAlnumOnly(f);
  // A substring test on the compact form, so the stems count even inside longer runs of letters
  // and digits.
  return hasAny(compact, {u"bein", u"baen"}) || live_text::beinSportsShorthandSlot(f).has_value();
}

std::optional<QString> adultStudio(const QString& name, const QString& category) {
  const QString text = foldTr(QString(simpleLower(name) + u' ' + category));
  for (const auto& [key, label] : adultStudios) {
    if (text.contains(key)) return label.toString();
  }
  return std::nullopt;
}

std::optional<QString> stripAdultTokens(const QString& category) {
  if (isBlankText(category)) return std::nullopt;
  const FacetPatterns& p = patterns();
  const QString space = QStringLiteral(" ");
  QString s = category;
  // Adult words and separators become spaces and runs collapse, so "XXX | Night Pack" becomes
  // "Night Pack". Text left empty gives nullopt.
  s.replace(p.adultToken, space);
  s.replace(p.adultSeparators, space);
  s = catalog_text::collapseSpaces(s);
  if (s.isEmpty()) return std::nullopt;
  const QString g = foldTr(simpleLower(s));
  // Remaining text that folds to contain "4k", or is just "uhd", becomes the single label "4K".
  // Otherwise only text of 36 UTF-16 units or fewer is kept.
  if (g == u"4k" || g == u"uhd" || g.contains(u"4k")) return QStringLiteral("4K");
  if (s.size() <= 36) return s;
  return std::nullopt;
}

}  // namespace

int liveCountryRank(QStringView country) {
  // Unknown countries all get the size of the order list, so they rank after every listed country
  // and tie with each other.
  for (std::size_t i = 0; i < liveCountryOrder.size(); ++i) {
    if (liveCountryOrder[i] == country) return int(i);
  }
  return int(liveCountryOrder.size());
}

bool isLiveAdult(const QString& name, const std::optional<QString>& categoryName) {
  return isAdultLabel(name) || (categoryName && isAdultCategory(*categoryName));
}

QString detectLiveCountry(const QString& name, const std::optional<QString>& categoryName) {
  const QString category = categoryName.value_or(QString());
  const QString lowerCategory = simpleLower(category);
  // A foreign-pack category settles the result before any name check.
  if (isForeignLivePack(lowerCategory)) return QStringLiteral("Diğer");

  // looksTurkish runs at most once, and only on the paths that ask for it.
  std::optional<bool> turkishName;
  const auto nameLooksTurkish = [&] {
    if (!turkishName) turkishName = looksTurkish(name);
    return *turkishName;
  };
  const QString fromStripped = detectCategoryCountry(stripBrandIsoCamouflage(name));
  // The stripped name is tried first; the raw name is tried only when that finds no country.
  QString country = fromStripped != kOtherLabel ? fromStripped : detectCategoryCountry(name);
  // Providers file Turkish channels under a few foreign folders; the name only counts for such a
  // country when it still names it once its brands are removed.
  if (country != kOtherLabel && isDumpFolderForTurkish(country) && nameLooksTurkish() &&
      fromStripped != country) {
    country = QStringLiteral("Diğer");
  }
  if (country != kOtherLabel) return country;

  // The category's country stands when the name does not look Turkish, or when the stripped name
  // found the same country. Otherwise a dump folder yields Türkiye, a name that isBeinLikeName
  // accepts keeps the category's country, and any other Turkish-looking name yields Türkiye.
  const QString fromCategory = detectCategoryCountry(category);
  if (fromCategory != kOtherLabel) {
    if (!nameLooksTurkish() || fromStripped == fromCategory) return fromCategory;
    if (isDumpFolderForTurkish(fromCategory)) return kTurkey.toString();
    if (isBeinLikeName(name)) return fromCategory;
    return kTurkey.toString();
  }
  // With no country anywhere, Türkiye is given for Turkish brand cues in the name or category,
  // domestic genre words in the category, or a city in the name.
  if (nameLooksTurkish() || looksTurkish(lowerCategory) ||
      isDomesticGenreCategory(lowerCategory) ||
      patterns().city.match(simpleLower(name)).hasMatch()) {
    return kTurkey.toString();
  }
  return QStringLiteral("Diğer");
}

QString classifyAdultBranch(const QString& name, const std::optional<QString>& categoryName) {
  const QString category = trimText(categoryName.value_or(QString()));
  // A blank category skips the category country test.
  if (!category.isEmpty()) {
    QString country = detectCategoryCountry(category);
    if (country != kOtherLabel) return country;
  }
  QString country = detectCategoryCountry(name);
  if (country != kOtherLabel) return country;
  // The studio test runs before the cleaned category, so a category that names a studio gives the
  // studio label rather than its own text.
  if (std::optional<QString> studio = adultStudio(name, category)) return *std::move(studio);
  if (std::optional<QString> pack = stripAdultTokens(category)) return *std::move(pack);
  return QStringLiteral("Genel");
}

LiveChannelFacets facetsForLive(const QString& name, const std::optional<QString>& categoryName) {
  // The adult test comes first, so adult channels never reach country detection or content
  // classification.
  if (isLiveAdult(name, categoryName)) {
    return {QStringLiteral("Yetişkin"), classifyAdultBranch(name, categoryName)};
  }
  LiveChannelFacets facets{detectLiveCountry(name, categoryName),
                           classifyLiveContent(name, categoryName)};
  // The branded sports label stays only on Türkiye rows; any other country gets the plain "Spor"
  // label.
  if (facets.content == u"beIN Spor" && facets.country != kTurkey) {
    facets.content = QStringLiteral("Spor");
  }
  return facets;
}

LiveChannelFacets facetsForLive(const MediaItem& channel, const std::optional<Category>& category) {
  // A missing category passes no category name.
  return facetsForLive(channel.name,
                       category ? std::optional<QString>(category->name) : std::nullopt);
}

}  // namespace orvane
