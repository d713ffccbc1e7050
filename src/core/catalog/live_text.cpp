/*
 * Prepares live channel names for matching. foldTr lower-cases text and folds Turkish letters to
 * ASCII, and stripLiveNameDecorators removes leading numbering, country tags and quality tags.
 * beinSportsShorthandSlot uses both to read a numbered shorthand slot out of a name. The patterns
 * live in function-local statics built on first use.
 */
#include "core/catalog/live_text.h"

#include "core/catalog/catalog_text.h"
#include "core/utils/text_rules.h"

#include <QRegularExpression>

namespace orvane::live_text {

namespace {

struct DecoratorPatterns {
  QRegularExpression number = textPattern(uR"(^\d{1,3}\s*[\.\)\-:]\s*)");
  QRegularExpression bracketTag = textPattern(
      uR"(^[\[\(\|]+\s*(?:tr|tur|uk|us|usa|de|fr|it|es|nl|pt|ru|az|ar|gb|hd|fhd|uhd|4k|sd)\s*)"
      uR"([\]\)\|]+\s*)");
  QRegularExpression separatedTag = textPattern(
      uR"(^(?:tr|tur|uk|us|usa|de|fr|it|es|nl|pt|ru|az|ar|gb|hd|fhd|uhd|4k|sd)\s*[\|\-–:/]+\s*)");
  QRegularExpression qualityWord = textPattern(uR"(^(?:hd|fhd|uhd|4k|sd)\s+)");
};

const DecoratorPatterns& decoratorPatterns() {
  static const DecoratorPatterns patterns;
  return patterns;
}

// Removes the pattern's match at the start of the text; true when something was removed.
bool stripLeading(QString& text, const QRegularExpression& re) {
  // Only a match of nonzero length is removed. The removal always starts at index 0, so it relies
  // on the patterns being anchored with ^.
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch() || m.capturedLength() == 0) return false;
  text.remove(0, m.capturedLength());
  return true;
}

const QRegularExpression& shorthandQuality() {
  static const QRegularExpression re = textPattern(
      uR"(\b(4k|uhd|fhd|full\s*hd|hd|sd|hevc|h\.?265|2160p|1080p|720p|backup|yedek|vip|premium)\b)");
  return re;
}

const QRegularExpression& shorthandForm() {
  static const QRegularExpression re =
      textPattern(uR"(^(?:tr|tur)?b(?:sports?|spor)?(\d{1,2})(?:sports?|spor)?$)");
  return re;
}

bool hasDigit(QStringView text) {
  for (const QChar c : text) {
    if (c >= u'0' && c <= u'9') return true;
  }
  return false;
}

}  // namespace

QString foldTr(QStringView text) {
  // Every index of this buffer is written below, and the output has the input's length, so
  // positions in the folded text line up with the original.
  QString out(text.size(), Qt::Uninitialized);
  char16_t* dst = reinterpret_cast<char16_t*>(out.data());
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
    // A surrogate pair is lowered as one code point and written back as a pair, consuming both
    // units. A lone surrogate goes to the else branch.
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
      dst[i] = QChar::highSurrogate(lower);
      dst[i + 1] = QChar::lowSurrogate(lower);
      ++i;
    } else {
      const char32_t lower = QChar::toLower(char32_t{c});
      // A BMP character whose lowercase lies outside the BMP would not fit in one unit, so it is
      // kept unchanged.
      dst[i] = lower <= 0xFFFF ? static_cast<char16_t>(lower) : c;
    }
  }
  return out;
}

QString stripLiveNameDecorators(QStringView lower) {
  const DecoratorPatterns& re = decoratorPatterns();
  QString text = trimText(lower);
  // The patterns run in a fixed order within each pass, and repeating lets one removal uncover
  // another. For "hd 12) x", pass one removes "hd " and pass two removes "12) ". There are at most
  // four passes, and the loop stops as soon as a pass changes nothing.
  for (int pass = 0; pass < 4; ++pass) {
    const QString before = text;
    stripLeading(text, re.number);
    stripLeading(text, re.bracketTag);
    stripLeading(text, re.separatedTag);
    stripLeading(text, re.qualityWord);
    text = trimText(text);
    if (text == before) break;
  }
  return text;
}

std::optional<int> beinSportsShorthandSlot(QStringView folded) {
  const QString trimmed = trimText(folded);
  if (trimmed.isEmpty()) return std::nullopt;
  // Every character of the shorthand comes from the name: without a "b" and a digit there is none.
  if (!trimmed.contains(u'b') || !hasDigit(trimmed)) return std::nullopt;
  // Names holding any of these words never yield a slot, even when they contain a b and a digit.
  if (catalog_text::hasAny(trimmed, {u"bbc", u"baby", u"bloom", u"boomer", u"bein", u"baen",
                                     u"beın"})) {
    return std::nullopt;
  }
  QString text = stripLiveNameDecorators(trimmed);
  // Quality and backup words become spaces before compacting, so "b3 hd" and "b3 yedek" reduce to
  // the same "b3".
  text.replace(shorthandQuality(), QStringLiteral(" "));
  const QString compact = catalog_text::lowerAlnumOnly(catalog_text::collapseSpaces(text));
  const QRegularExpressionMatch m = shorthandForm().match(compact);
  if (!m.hasMatch()) return std::nullopt;
  const int slot = m.capturedView(1).toInt();
  // The pattern admits two digits, but only slots 1 to 15 are accepted, so "b0" and "b16" give no
  // slot.
  if (slot < 1 || slot > 15) return std::nullopt;
  return slot;
}

}  // namespace orvane::live_text
