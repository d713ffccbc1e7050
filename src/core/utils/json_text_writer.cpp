/*
 * Writes JSON text straight into a caller's std::string through raw pointers. The constructor
 * starts at the string's current end, and reserve() grows the string's size, not only its
 * capacity, ahead of each write, so that every append can store bytes at pos_ without a per-byte
 * check. The destructor cuts the string back to pos_. string() copies unescaped runs through
 * writeUtf8 and stops at each unit that escapeOf marks.
 */
#include "core/utils/json_text_writer.h"

#include <charconv>

namespace orvane {

namespace {

// Writes UTF-16 text as UTF-8 at `p`, at most three bytes per code unit; returns the end.
char* writeUtf8(char* p, const char16_t* s, qsizetype n) {
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = s[i];
    if (c < 0x80) {
      *p++ = char(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      // A high surrogate followed by a low one is joined into a single code point: D83D DE00 gives
      // 0x1F600, written as four bytes for two units, which stays within the three-bytes-per-unit
      // bound callers reserve. Any other surrogate becomes U+FFFD.
      const bool pair = c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF;
      c = pair ? 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00) : 0xFFFD;
    }
    if (c < 0x800) {
      *p++ = char(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      *p++ = char(0xE0 | (c >> 12));
      *p++ = char(0x80 | ((c >> 6) & 0x3F));
    } else {
      *p++ = char(0xF0 | (c >> 18));
      *p++ = char(0x80 | ((c >> 12) & 0x3F));
      *p++ = char(0x80 | ((c >> 6) & 0x3F));
    }
    *p++ = char(0x80 | (c & 0x3F));
  }
  return p;
}

// The escape letter after "\", 'u' for \u00XX, or 0 when the unit is written as it stands.
constexpr char escapeOf(char16_t c) {
  switch (c) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    default:
      return c < 0x20 ? 'u' : 0;
  }
}

}  // namespace

JsonTextWriter::JsonTextWriter(std::string& out, size_t expectedBytes)
    : out_(out), pos_(out.size()), bulk_(expectedBytes > 0) {
  if (bulk_) out_.reserve(pos_ + expectedBytes);
}

// Drops the grown but unwritten tail, so the string holds only the written text; the string must
// outlive the writer.
JsonTextWriter::~JsonTextWriter() { out_.resize(pos_); }

void JsonTextWriter::reserve(size_t more) {
  const size_t needed = pos_ + more;
  if (needed <= out_.size()) return;
  // Doubling the capacity keeps a run of small appends from reallocating each time.
  if (needed > out_.capacity()) out_.reserve(std::max(needed, out_.capacity() * 2));
  // A bulk writer grows the size in large steps; a short append grows it only as needed.
  const size_t step = bulk_ ? std::min(out_.capacity(), out_.size() + (size_t(1) << 20)) : 0;
  // The size always covers `needed`; a bulk writer may jump further, but never past the current
  // capacity.
  out_.resize(std::max(needed, step));
}

void JsonTextWriter::raw(std::string_view text) {
  reserve(text.size());
  text.copy(out_.data() + pos_, text.size());
  pos_ += text.size();
}

void JsonTextWriter::utf8(QStringView text) {
  reserve(size_t(text.size()) * 3);
  pos_ = size_t(writeUtf8(out_.data() + pos_, text.utf16(), text.size()) - out_.data());
}

void JsonTextWriter::string(QStringView text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const char16_t* s = text.utf16();
  const qsizetype n = text.size();
  // Six bytes per unit also covers the UTF-8 path, which needs at most three bytes per unit.
  reserve(size_t(n) * 6 + 2);  // every unit a \u00XX escape at worst
  char* p = out_.data() + pos_;
  *p++ = '"';
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char escape = escapeOf(s[i]);
    if (!escape) continue;
    // Flushes the plain run before the escape, so the output keeps the input's order.
    p = writeUtf8(p, s + runStart, i - runStart);
    runStart = i + 1;
    *p++ = '\\';
    *p++ = escape;
    if (escape == 'u') {
      *p++ = '0';
      *p++ = '0';
      *p++ = kHex[s[i] >> 4];
      *p++ = kHex[s[i] & 0xF];
    }
  }
  p = writeUtf8(p, s + runStart, n - runStart);
  *p++ = '"';
  pos_ = size_t(p - out_.data());
}

void JsonTextWriter::optionalString(const std::optional<QString>& text) {
  if (text)
    string(*text);
  else
    raw("null");
}

void JsonTextWriter::integer(qint64 value) {
  // 24 bytes hold any qint64, including the 20 characters of its minimum.
  reserve(24);
  pos_ =
      size_t(std::to_chars(out_.data() + pos_, out_.data() + out_.size(), value).ptr - out_.data());
}

void JsonTextWriter::optionalInteger(const std::optional<qint64>& value) {
  if (value)
    integer(*value);
  else
    raw("null");
}

void JsonTextWriter::optionalDate(const std::optional<DateTime>& date) {
  if (!date) {
    raw("null");
    return;
  }
  std::string iso;
  // The ISO text goes into a local string first, because raw() appends only finished text.
  date->appendIso(iso);
  raw('"');
  raw(iso);
  raw('"');
}

}  // namespace orvane
