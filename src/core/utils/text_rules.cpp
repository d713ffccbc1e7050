#include "core/utils/text_rules.h"

#include <QChar>

#include <algorithm>

namespace orvane {

bool isTrimSpace(char16_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

QString trimText(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isTrimSpace(text[begin].unicode())) ++begin;
  while (end > begin && isTrimSpace(text[end - 1].unicode())) --end;
  return text.mid(begin, end - begin).toString();
}

bool isBlankText(QStringView text) {
  for (QChar c : text)
    if (!isTrimSpace(c.unicode())) return false;
  return true;
}

QString encodeUriComponent(QStringView text) {
  static const char hex[] = "0123456789ABCDEF";
  const QByteArray utf8 = text.toUtf8();
  QString out;
  out.reserve(utf8.size() * 3);
  for (const char ch : utf8) {
    const auto b = static_cast<unsigned char>(ch);
    const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                      b == '-' || b == '_' || b == '.' || b == '!' || b == '~' || b == '*' ||
                      b == '\'' || b == '(' || b == ')';
    if (keep) {
      out += QChar(b);
    } else {
      out += QLatin1Char('%');
      out += QLatin1Char(hex[b >> 4]);
      out += QLatin1Char(hex[b & 0xF]);
    }
  }
  return out;
}

QString upperCaseIn(const QString& text, const QString& language) {
  if (language != u"tr" && language != u"az") return text.toUpper();
  QString dotted = text;
  dotted.replace(u'i', u'\u0130');
  return dotted.toUpper();
}

namespace {

bool isBidiControl(char16_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
         c == 0x200F || c == 0x061C;
}

}  // namespace

QString withoutBidiControls(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text)
    if (!isBidiControl(c.unicode())) out.append(c);
  return out;
}

QString outsideName(QString text, qsizetype limit, bool cutBefore) {
  bool controls = false;
  for (const QChar c : std::as_const(text)) {
    if (isBidiControl(c.unicode())) {
      controls = true;
      break;
    }
  }
  if (controls) text = withoutBidiControls(text);
  if (text.size() <= limit && !cutBefore) return text;
  // Room for the ellipsis; a cut never leaves half of a surrogate pair.
  qsizetype keep = std::min(text.size(), std::max<qsizetype>(limit - 1, 0));
  if (keep > 0 && keep < text.size() && text[keep - 1].isHighSurrogate()) --keep;
  return text.left(keep) + QChar(0x2026);
}

QByteArrayView utf8NameHead(QByteArrayView bytes, qsizetype limit) {
  // Every character takes at most three bytes per UTF-16 unit: this many bytes hold more than
  // `limit` units whatever they are.
  const qsizetype enough = 3 * (limit + 1);
  if (bytes.size() <= enough) return bytes;
  qsizetype cut = enough;
  while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
  return bytes.first(cut);
}

QString isolatedText(QStringView text) {
  if (text.isEmpty()) return {};
  return QChar(0x2068) + withoutBidiControls(text) + QChar(0x2069);
}

QString simpleLower(QStringView text) {
  QString out(text.size(), Qt::Uninitialized);
  char16_t* dst = reinterpret_cast<char16_t*>(out.data());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
      dst[i] = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
    } else if (QChar::isHighSurrogate(c) && i + 1 < n &&
               QChar::isLowSurrogate(text[i + 1].unicode())) {
      const char32_t lower = simpleLowerOf(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
      // A supplementary letter's lower case stays supplementary.
      dst[i] = QChar::highSurrogate(lower);
      dst[i + 1] = QChar::lowSurrogate(lower);
      ++i;
    } else {
      const char32_t lower = simpleLowerOf(c);
      dst[i] = lower <= 0xFFFF ? static_cast<char16_t>(lower) : c;
    }
  }
  return out;
}

QRegularExpression textPattern(QStringView pattern, QRegularExpression::PatternOptions options) {
  const QLatin1String spaceClass(kSpaceClass);
  // The class's members, to splice into a class the pattern opens itself.
  const QLatin1String spaceMembers = spaceClass.sliced(1, spaceClass.size() - 2);
  QString out;
  out.reserve(pattern.size() + 64);
  bool inClass = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == u'\\' && i + 1 < pattern.size()) {
      const QChar next = pattern[++i];
      if (next == u's') {
        out += inClass ? spaceMembers : spaceClass;
      } else if (next == u'S' && !inClass) {
        out += QLatin1String("[^") + spaceMembers + QLatin1Char(']');
      } else {
        out += c;
        out += next;
      }
    } else if (inClass) {
      if (c == u']') inClass = false;
      out += c;
    } else if (c == u'[') {
      inClass = true;
      out += c;
    } else if (c == u'$') {
      out += QLatin1String("\\z");
    } else {
      out += c;
    }
  }
  QRegularExpression re(out, options);
  // The patterns are constants of the code: a broken one is a programming error.
  if (!re.isValid()) qFatal("invalid pattern %s: %s", qPrintable(out), qPrintable(re.errorString()));
  re.optimize();
  return re;
}

}  // namespace orvane
