#include "core/utils/text_rules.h"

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

}  // namespace orvane
