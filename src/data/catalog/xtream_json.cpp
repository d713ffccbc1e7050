#include "data/catalog/xtream_json.h"

#include <boost/json.hpp>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/errors/auth_exception.h"
#include "core/errors/network_exception.h"
#include "core/errors/parse_exception.h"
#include "core/utils/text_rules.h"
#include "data/catalog/xtream_json_document.h"

namespace orvane {

namespace {

// Bodies that fail to parse and are longer than this were most likely cut off in transfer.
constexpr qsizetype kIncompleteBodyChars = 200'000;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The code point of the UTF-8 sequence at `s[i]` of `len` bytes, or -1 when it is no valid lead.
char32_t codePointAt(QByteArrayView s, qsizetype i, qsizetype len) {
  const auto b = [&](qsizetype k) { return static_cast<unsigned char>(s[i + k]); };
  if (len == 1) return b(0);
  if (len == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (len == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return 0x10FFFF + 1;
}

qsizetype sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

bool isSpaceAt(QByteArrayView s, qsizetype i, qsizetype len) {
  if (len <= 0 || len > 3 || i + len > s.size()) return false;
  for (qsizetype k = 1; k < len; ++k)
    if (!isContinuation(static_cast<unsigned char>(s[i + k]))) return false;
  const char32_t cp = codePointAt(s, i, len);
  return cp <= 0xFFFF && isTrimSpace(static_cast<char16_t>(cp));
}

// Length in UTF-16 code units, as the viewer's text would count it.
qsizetype utf16Length(QByteArrayView s) {
  qsizetype n = 0;
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (!isContinuation(b)) n += (b >= 0xF0) ? 2 : 1;
  }
  return n;
}

simdjson::error_code parseStrict(QByteArrayView json, std::unique_ptr<XtreamJson::Document>& out) {
  auto doc = std::make_unique<XtreamJson::Document>();
  const auto error =
      doc->parser.parse(json.data(), static_cast<size_t>(json.size())).get(doc->root);
  if (!error) out = std::move(doc);
  return error;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits at `at`, or -1.
int hex4(QByteArrayView s, qsizetype at) {
  if (at + 4 > s.size()) return -1;
  int value = 0;
  for (qsizetype k = 0; k < 4; ++k) {
    const int d = hexDigit(s[at + k]);
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

bool isSurrogate(int u, int first) { return u >= first && u <= first + 0x3FF; }

bool isNumberChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
         c == '+' || c == '.';
}

// A number token no double holds (1e400) or a word some encoders write for one (NaN, Infinity).
bool isUnrepresentableNumber(QByteArrayView token) {
  if (token == "NaN" || token == "Infinity" || token == "-Infinity") return true;
  const std::string text(token.data(), size_t(token.size()));
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isinf(value);
}

// Panels and relays now and then send a value the parser refuses where a lenient reader keeps
// the rest: an escaped lone surrogate, a number beyond any double. Such a value spoils only
// itself: the escape becomes U+FFFD and the number null. None when nothing needed rewriting.
std::optional<QByteArray> repairValues(QByteArrayView json) {
  QByteArray out;
  out.reserve(json.size());
  bool changed = false;
  const qsizetype n = json.size();
  qsizetype i = 0;
  while (i < n) {
    const char c = json[i];
    if (c == '"') {
      out += c;
      ++i;
      while (i < n && json[i] != '"') {
        if (json[i] != '\\' || i + 1 >= n) {
          out += json[i++];
          continue;
        }
        const int u = json[i + 1] == 'u' ? hex4(json, i + 2) : -1;
        if (isSurrogate(u, 0xD800) && i + 12 <= n && json[i + 6] == '\\' && json[i + 7] == 'u' &&
            isSurrogate(hex4(json, i + 8), 0xDC00)) {
          out.append(json.sliced(i, 12));
          i += 12;
        } else if (isSurrogate(u, 0xD800) || isSurrogate(u, 0xDC00)) {
          out += "\\ufffd";
          changed = true;
          i += 6;
        } else {
          out.append(json.sliced(i, 2));
          i += 2;
        }
      }
      if (i < n) out += json[i++];
    } else if (c == '-' || (c >= '0' && c <= '9') || c == 'N' || c == 'I') {
      qsizetype end = i + 1;
      while (end < n && isNumberChar(json[end])) ++end;
      const QByteArrayView token = json.sliced(i, end - i);
      if (isUnrepresentableNumber(token)) {
        out += "null";
        changed = true;
      } else {
        out.append(token);
      }
      i = end;
    } else {
      out += json[i++];
    }
  }
  if (!changed) return std::nullopt;
  return out;
}

// Parses one JSON text. The fast parser rejects what a text-based reader accepts (invalid UTF-8,
// integers beyond 64 bits) or what spoils only one value; those rare bodies are repaired or
// re-read before they count as broken.
std::unique_ptr<XtreamJson::Document> parseJson(QByteArrayView json) {
  std::unique_ptr<XtreamJson::Document> doc;
  auto error = parseStrict(json, doc);
  if (!error) return doc;
  // Whole, but nested deeper than the parser goes: no panel answers so; it was not cut off.
  if (error == simdjson::DEPTH_ERROR)
    throw ParseException(QStringLiteral("The answer is nested too deeply"),
                         ErrorKind::malformedAnswer);
  QByteArray repaired;
  if (error == simdjson::UTF8_ERROR) {
    repaired = QString::fromUtf8(json).toUtf8();
    json = repaired;
    error = parseStrict(json, doc);
    if (!error) return doc;
  }
  if (std::optional<QByteArray> fixed = repairValues(json)) {
    repaired = std::move(*fixed);
    json = repaired;
    error = parseStrict(json, doc);
    if (!error) return doc;
  }
  if (error != simdjson::NUMBER_ERROR) return {};
  boost::system::error_code ec;
  const boost::json::value value =
      boost::json::parse(boost::json::string_view(json.data(), json.size()), ec);
  if (ec) return {};
  const std::string normal = boost::json::serialize(value);
  parseStrict(QByteArrayView(normal.data(), static_cast<qsizetype>(normal.size())), doc);
  return doc;
}

std::unique_ptr<XtreamJson::Document> literalDocument(const char* json) {
  std::unique_ptr<XtreamJson::Document> doc;
  parseStrict(QByteArrayView(json), doc);
  return doc;
}

// The object or list that opens at `text[start]`, walked over its strings: where its opening
// bracket is closed again (-1 when the text ends first), and whether every closing bracket on
// the way matched its opener.
struct BracketWalk {
  qsizetype closedAt = -1;
  bool matched = true;
};

BracketWalk walkBrackets(QByteArrayView text, qsizetype start) {
  BracketWalk walk;
  QByteArray open;
  bool inString = false;
  for (qsizetype i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      open.append(c);
    } else if (c == '}' || c == ']') {
      if (open.isEmpty() || open.back() != (c == '}' ? '{' : '[')) walk.matched = false;
      open.chop(1);
      if (open.isEmpty()) {
        walk.closedAt = i;
        return walk;
      }
    }
  }
  return walk;
}

// Whether the text opens a JSON object or list that is still open where the text ends: an answer
// cut off in transfer, not one that was never JSON.
bool endsInsideJson(QByteArrayView text) {
  if (text.isEmpty() || (text.front() != '[' && text.front() != '{')) return false;
  return walkBrackets(text, 0).closedAt < 0;
}

[[noreturn]] void throwUnreadable(QByteArrayView trimmed) {
  if (endsInsideJson(trimmed)) {
    throw NetworkException(QStringLiteral("The answer ended before its JSON did"),
                           ErrorKind::cutShort);
  }
  const QString text = QString::fromUtf8(trimmed);
  const QString lower = lowerText(text);
  if (lower.contains(QLatin1String("<html")) || lower.contains(QLatin1String("<!doctype")) ||
      lower.startsWith(QLatin1Char('<'))) {
    throw ParseException(QStringLiteral("Server returned a web page, not API JSON. Use the panel "
                                        "base URL (host:port), not a website link."),
                         ErrorKind::webPage);
  }
  if (lower.contains(QLatin1String("access denied")) || lower.contains(QLatin1String("forbidden")))
    throw AuthException(QStringLiteral("Access denied by server"), ErrorKind::accessDenied);
  // The answer's own bytes stay out of the message: they may be anything a server sends.
  throw ParseException(QStringLiteral("Server returned invalid JSON"), ErrorKind::unreadableAnswer);
}

}  // namespace

// Trims Unicode white space and byte-order marks off UTF-8 bytes without decoding the whole body.
QByteArrayView trimBodyBytes(QByteArrayView s) {
  qsizetype begin = 0;
  qsizetype end = s.size();
  while (begin < end) {
    const qsizetype len = sequenceLength(static_cast<unsigned char>(s[begin]));
    if (!isSpaceAt(s.first(end), begin, len)) break;
    begin += len;
  }
  while (end > begin) {
    qsizetype start = end - 1;
    while (start > begin && end - start < 4 && isContinuation(static_cast<unsigned char>(s[start])))
      --start;
    const qsizetype len = end - start;
    if (sequenceLength(static_cast<unsigned char>(s[start])) != len || !isSpaceAt(s, start, len))
      break;
    end = start;
  }
  return s.sliced(begin, end - begin);
}

boost::json::value toBoostValue(simdjson::dom::element e) {
  using simdjson::dom::element_type;
  switch (e.type()) {
    case element_type::ARRAY: {
      boost::json::array out;
      const simdjson::dom::array items = e.get_array().value_unsafe();
      for (simdjson::dom::element item : items) out.push_back(toBoostValue(item));
      return out;
    }
    case element_type::OBJECT: {
      boost::json::object out;
      const simdjson::dom::object fields = e.get_object().value_unsafe();
      for (auto field : fields)
        out[boost::json::string_view(field.key.data(), field.key.size())] =
            toBoostValue(field.value);
      return out;
    }
    case element_type::INT64:
      return e.get_int64().value_unsafe();
    case element_type::UINT64:
      return e.get_uint64().value_unsafe();
    case element_type::DOUBLE:
      return e.get_double().value_unsafe();
    case element_type::STRING: {
      const std::string_view s = e.get_string().value_unsafe();
      return boost::json::string(s.data(), s.size());
    }
    case element_type::BOOL:
      return e.get_bool().value_unsafe();
    case element_type::NULL_VALUE:
      break;
  }
  return nullptr;
}

XtreamJson::XtreamJson() = default;
XtreamJson::~XtreamJson() = default;
XtreamJson::XtreamJson(XtreamJson&&) noexcept = default;
XtreamJson& XtreamJson::operator=(XtreamJson&&) noexcept = default;
XtreamJson::XtreamJson(std::unique_ptr<Document> doc) : doc_(std::move(doc)) {}

XtreamJson XtreamJson::decodeText(QByteArrayView body) {
  const QByteArrayView text = trimBodyBytes(body);
  if (text.isEmpty() || text == "null") return {};
  if (text == "[]") return XtreamJson(literalDocument("[]"));
  if (text == "{}") return XtreamJson(literalDocument("{}"));
  if (auto doc = parseJson(text)) return XtreamJson(std::move(doc));

  // Measured before anything else: a cut download must not be searched for JSON.
  const qsizetype length = utf16Length(text);
  if (length > kIncompleteBodyChars) {
    throw NetworkException(QStringLiteral("Catalog download incomplete (") +
                               QString::number(static_cast<double>(length) / 1048576.0, 'f', 1) +
                               QStringLiteral(" MB). Retry."),
                           ErrorKind::cutShort);
  }
  if (const auto blob = extractJsonBlob(text))
    if (auto doc = parseJson(*blob)) return XtreamJson(std::move(doc));
  throwUnreadable(text);
}

XtreamJson XtreamJson::fromValue(const boost::json::value& value) {
  if (value.is_string()) {
    const boost::json::string& s = value.get_string();
    return decodeText(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
  }
  const std::string json = boost::json::serialize(value);
  if (value.is_object() || value.is_array()) {
    std::unique_ptr<Document> doc;
    if (!parseStrict(QByteArrayView(json.data(), static_cast<qsizetype>(json.size())), doc))
      return XtreamJson(std::move(doc));
  }
  return decodeText(QByteArrayView(json.data(), static_cast<qsizetype>(json.size())));
}

std::optional<QByteArrayView> XtreamJson::extractJsonBlob(QByteArrayView text) {
  const qsizetype brace = text.indexOf('{');
  const qsizetype bracket = text.indexOf('[');
  if (brace < 0 && bracket < 0) return std::nullopt;
  const qsizetype start = brace < 0 ? bracket : (bracket < 0 ? brace : std::min(brace, bracket));
  const BracketWalk walk = walkBrackets(text, start);
  if (walk.closedAt < 0 || !walk.matched) return std::nullopt;
  return text.sliced(start, walk.closedAt - start + 1);
}

XtreamJson::Kind XtreamJson::kind() const {
  if (!doc_) return Kind::None;
  switch (doc_->root.type()) {
    case simdjson::dom::element_type::OBJECT:
      return Kind::Object;
    case simdjson::dom::element_type::ARRAY:
      return Kind::Array;
    case simdjson::dom::element_type::NULL_VALUE:
      return Kind::None;
    default:
      return Kind::Other;
  }
}

boost::json::value XtreamJson::toValue() const {
  if (!doc_) return nullptr;
  return toBoostValue(doc_->root);
}

}  // namespace orvane
