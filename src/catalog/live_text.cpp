#include "catalog/live_text.h"

#include "catalog/catalog_text.h"
#include "core/utils/text_rules.h"

#include <array>

namespace orvane::live_text {

namespace {

using catalog_text::isDigit;

using catalog_text::isOneOf;
using catalog_text::skipAny;
using catalog_text::skipSpaces;

// Country and quality tags, in the order they are tried.
constexpr auto kTags = std::to_array<std::u16string_view>(
    {u"tr", u"tur", u"uk", u"us", u"usa", u"de", u"fr", u"it", u"es", u"nl", u"pt", u"ru", u"az",
     u"ar", u"gb", u"hd", u"fhd", u"uhd", u"4k", u"sd"});
constexpr auto kQualityTags = std::to_array<std::u16string_view>({u"hd", u"fhd", u"uhd", u"4k",
                                                                   u"sd"});

using catalog_text::startsWith;

// Every tag, and only tags, begin with one of these.
bool mayStartTag(QStringView t) {
  if (t.isEmpty()) return false;
  const char16_t c = t[0].unicode();
  return c == u't' || c == u'u' || c == u'd' || c == u'f' || c == u'i' || c == u'e' ||
         c == u'n' || c == u'p' || c == u'r' || c == u'a' || c == u'g' || c == u'h' ||
         c == u'4' || c == u's';
}

// How much a list number such as "12." or "7) " at the start takes: 1 to 3 digits, optional
// white space, one of ".)-:" and the white space after it.
qsizetype listNumberLength(QStringView t) {
  qsizetype digits = 0;
  while (digits < t.size() && isDigit(t[digits])) ++digits;
  if (digits < 1 || digits > 3) return 0;
  const qsizetype mark = skipSpaces(t, digits);
  if (mark >= t.size() || std::u16string_view(u".)-:").find(t[mark].unicode()) ==
                              std::u16string_view::npos) {
    return 0;
  }
  return skipSpaces(t, mark + 1);
}

// A bracketed tag such as "[tr] " or "(hd) ".
qsizetype bracketTagLength(QStringView t) {
  const qsizetype open = skipAny(t, 0, u"[(|");
  if (open == 0) return 0;
  const qsizetype tagAt = skipSpaces(t, open);
  if (!mayStartTag(t.sliced(tagAt))) return 0;
  for (std::u16string_view tag : kTags) {
    if (!startsWith(t.sliced(tagAt), tag)) continue;
    const qsizetype closeAt = skipSpaces(t, tagAt + qsizetype(tag.size()));
    const qsizetype closed = skipAny(t, closeAt, u"])|");
    if (closed > closeAt) return skipSpaces(t, closed);
  }
  return 0;
}

// A tag followed by separators such as "tr | " or "uk: ".
qsizetype separatedTagLength(QStringView t) {
  if (!mayStartTag(t)) return 0;
  for (std::u16string_view tag : kTags) {
    if (!startsWith(t, tag)) continue;
    const qsizetype sepAt = skipSpaces(t, qsizetype(tag.size()));
    const qsizetype sepEnd = skipAny(t, sepAt, u"|-–:/");
    if (sepEnd > sepAt) return skipSpaces(t, sepEnd);
  }
  return 0;
}

// A leading quality word followed by white space ("hd kanal").
qsizetype qualityWordLength(QStringView t) {
  if (!mayStartTag(t)) return 0;
  for (std::u16string_view tag : kQualityTags) {
    if (!startsWith(t, tag)) continue;
    const qsizetype end = skipSpaces(t, qsizetype(tag.size()));
    if (end > qsizetype(tag.size())) return end;
  }
  return 0;
}

// Quality and variant words of the shorthand rule, removed as whole words: 4k, uhd, fhd,
// "full hd", hd, sd, hevc, "h.265", 2160p, 1080p, 720p, backup, yedek, vip, premium.
QString withoutShorthandQuality(QStringView t) {
  return catalog_text::replaceWords(t, [&](QStringView word, qsizetype end) -> qsizetype {
    if (isOneOf(word, {u"4k", u"uhd", u"fhd", u"fullhd", u"hd", u"sd", u"hevc", u"h265", u"2160p",
                       u"1080p", u"720p", u"backup", u"yedek", u"vip", u"premium"})) {
      return end;
    }
    if (word == u"full") return catalog_text::spacedWordEnd(t, end, u"hd");
    if (word == u"h") return catalog_text::dottedWordEnd(t, end, u"265");
    return 0;
  });
}

// "^(?:tr|tur)?b(?:sports?|spor)?(\d{1,2})(?:sports?|spor)?$" on the compact text; the number.
std::optional<int> shorthandNumber(QStringView c) {
  constexpr std::array<QStringView, 4> kSport = {u"sports", u"sport", u"spor", u""};
  for (qsizetype start : {startsWith(c, u"tr") ? qsizetype(2) : qsizetype(-1),
                          startsWith(c, u"tur") ? qsizetype(3) : qsizetype(-1), qsizetype(0)}) {
    if (start < 0 || start >= c.size() || c[start] != u'b') continue;
    for (QStringView infix : kSport) {
      const qsizetype digitsAt = start + 1 + infix.size();
      if (!c.sliced(start + 1).startsWith(infix)) continue;
      for (qsizetype digits : {2, 1}) {
        if (digitsAt + digits > c.size()) continue;
        bool allDigits = true;
        for (qsizetype k = 0; k < digits; ++k) allDigits = allDigits && isDigit(c[digitsAt + k]);
        if (!allDigits) continue;
        const QStringView rest = c.sliced(digitsAt + digits);
        for (QStringView suffix : kSport) {
          if (rest == suffix) return c.sliced(digitsAt, digits).toInt();
        }
      }
    }
  }
  return std::nullopt;
}

// Whether a shorthand can be left once tags and quality words go: every other word may hold
// only letters of "tr", "tur", "b", "sport", "spor" (a quick test that spares the full rule
// almost every name).
bool mayBeShorthand(QStringView t) {
  if (!t.contains(u'b')) return false;
  bool digit = false;
  qsizetype i = 0;
  while (i < t.size()) {
    if (!catalog_text::isLowerAlnum(t[i].unicode())) {
      ++i;
      continue;
    }
    qsizetype end = i;
    bool plain = true;
    while (end < t.size() && catalog_text::isLowerAlnum(t[end].unicode())) {
      const char16_t c = t[end].unicode();
      digit = digit || isDigit(t[end]);
      plain = plain && (isDigit(t[end]) || c == u't' || c == u'r' || c == u'u' || c == u'b' ||
                        c == u's' || c == u'p' || c == u'o' || c == u'e');
      ++end;
    }
    if (!plain) {
      const QStringView word = t.sliced(i, end - i);
      bool removable = false;
      for (std::u16string_view tag : kTags) {
        removable = removable || catalog_text::isOneOf(word, {tag});
      }
      removable = removable || isOneOf(word, {u"full", u"fullhd", u"hevc", u"h", u"h265",
                                              u"2160p", u"1080p", u"720p", u"backup", u"yedek",
                                              u"vip", u"premium"});
      if (!removable) return false;
    }
    i = end;
  }
  return digit;
}

}  // namespace

namespace {

// Folds the units of `text` into `dst`, which has room for as many.
void foldUnits(QStringView text, char16_t* dst) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
      dst[i] = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
      continue;
    }
    switch (c) {
      case u'İ': case u'ı': dst[i] = u'i'; continue;
      case u'Ş': case u'ş': dst[i] = u's'; continue;
      case u'Ç': case u'ç': dst[i] = u'c'; continue;
      case u'Ğ': case u'ğ': dst[i] = u'g'; continue;
      case u'Ü': case u'ü': dst[i] = u'u'; continue;
      case u'Ö': case u'ö': dst[i] = u'o'; continue;
      case u'Â': case u'â': dst[i] = u'a'; continue;
      default: break;
    }
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
      dst[i] = QChar::highSurrogate(lower);
      dst[i + 1] = QChar::lowSurrogate(lower);
      ++i;
    } else {
      const char32_t lower = QChar::toLower(char32_t{c});
      dst[i] = lower <= 0xFFFF ? static_cast<char16_t>(lower) : c;
    }
  }
}

}  // namespace

QString foldTr(QStringView text) {
  QString out(text.size(), Qt::Uninitialized);
  foldUnits(text, reinterpret_cast<char16_t*>(out.data()));
  return out;
}

void foldTrInto(QStringView text, QString& out) {
  out.resize(text.size());
  foldUnits(text, reinterpret_cast<char16_t*>(out.data()));
}

QString stripLiveNameDecorators(QStringView lower) {
  QString text = trimText(lower);
  for (int pass = 0; pass < 4; ++pass) {
    const qsizetype before = text.size();
    QStringView t = text;
    t = t.sliced(listNumberLength(t));
    t = t.sliced(bracketTagLength(t));
    t = t.sliced(separatedTagLength(t));
    t = t.sliced(qualityWordLength(t));
    text = trimText(t);
    // Removals only ever shorten the text from its start.
    if (text.size() == before) break;
  }
  return text;
}

std::optional<int> beinSportsShorthandSlot(QStringView folded) {
  if (!mayBeShorthand(folded)) return std::nullopt;
  const QString trimmed = trimText(folded);
  if (trimmed.isEmpty()) return std::nullopt;
  if (catalog_text::hasAny(trimmed, {u"bbc", u"baby", u"bloom", u"boomer", u"bein", u"baen",
                                     u"beın"})) {
    return std::nullopt;
  }
  const QString compact =
      catalog_text::lowerAlnumOnly(withoutShorthandQuality(stripLiveNameDecorators(trimmed)));
  const std::optional<int> slot = shorthandNumber(compact);
  if (!slot || *slot < 1 || *slot > 15) return std::nullopt;
  return slot;
}

}  // namespace orvane::live_text
