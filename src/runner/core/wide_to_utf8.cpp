/*
 * Converts null-terminated UTF-16 to UTF-8. It pairs surrogates into code points and encodes each
 * code point in one to four bytes. argumentsAfterProgramName applies this to each command-line
 * argument after the first.
 */
#include "wide_to_utf8.h"

namespace orvane::runner {

namespace {

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // Two bytes, e.g. U+00E9 gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string WideToUtf8(const char16_t* text) {
  if (text == nullptr) return {};
  std::string out;
  for (const char16_t* p = text; *p != 0; ++p) {
    char32_t unit = *p;
    // A low surrogate with no high one before it makes the whole text invalid.
    if (isLowSurrogate(unit)) return {};
    if (isHighSurrogate(unit)) {
      // At the end of the text p[1] is the terminator, so a trailing high surrogate fails here.
      const char32_t next = p[1];
      if (!isLowSurrogate(next)) return {};
      // E.g. 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which appendUtf8
      // writes as F0 9F 98 80.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
      ++p;
    }
    appendUtf8(out, unit);
  }
  return out;
}

std::vector<std::string> argumentsAfterProgramName(std::span<const char16_t* const> split) {
  std::vector<std::string> arguments;
  if (split.size() > 1) {
    arguments.reserve(split.size() - 1);
    for (const char16_t* argument : split.subspan(1)) arguments.push_back(WideToUtf8(argument));
  }
  return arguments;
}

}  // namespace orvane::runner
