/*
 * Reads typed members out of boost::json objects and turns Qt text and optional values into JSON
 * values. Every failure throws ParseException naming the key and the rule it broke. Readers differ
 * on a missing or null member: readText and readDate fail, the optional readers give nullopt, and
 * readBool gives false. Integers are accepted only when they fit qint64 exactly, except
 * readOptionalTruncated, which also cuts doubles toward zero. jsonTextForm renders any value as
 * display text, with doubles written the way a script engine prints them.
 */
#include "core/utils/json_rules.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/errors/parse_exception.h"
#include "core/utils/json_text_writer.h"
#include "core/utils/utf8_text.h"

namespace orvane {

namespace json = boost::json;

namespace {

// The message reads Unreadable JSON: "key" rule, with the key decoded as UTF-8.
[[noreturn]] void failKey(std::string_view key, const char* rule) {
  throw ParseException(
      QStringLiteral("Unreadable JSON: \"%1\" %2")
          .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), QLatin1String(rule)));
}

// JSON number of either integer kind as qint64, or nothing beyond its range.
std::optional<qint64> exactInt(const json::value& v) {
  // A uint64 above qint64's maximum gives nothing. So does any double, even an integral one such
  // as 3.0.
  if (v.is_int64()) return v.get_int64();
  if (v.is_uint64() && v.get_uint64() <= quint64(std::numeric_limits<qint64>::max()))
    return qint64(v.get_uint64());
  return std::nullopt;
}

// Shortest round-trip decimal of a finite double, as a script engine prints numbers, with ".0"
// kept on integral values.
QString doubleTextForm(double d) {
  // NaN and the infinities get the script engine's words; the digit path below handles finite
  // values only.
  if (std::isnan(d)) return QStringLiteral("NaN");
  if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  std::string out = std::signbit(d) ? "-" : "";
  char buf[64];
  // Scientific form with no precision gives the shortest round-trip digits, e.g. 1234.5 becomes
  // "1.2345e+03".
  const auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific);
  const std::string_view sci(buf, size_t(res.ptr - buf));
  const size_t e = sci.find('e');
  std::string digits(sci.substr(0, e));
  if (digits.size() > 1) digits.erase(1, 1);  // drop the point
  // n is where the point falls after the first n digits: for 1234.5, digits "12345" and exponent 3
  // give n = 4.
  const int n = std::stoi(std::string(sci.substr(e + 1))) + 1;
  const int k = int(digits.size());
  // Integral values up to 21 places are padded with zeros: 1e20 (digits "1", n = 21) becomes "1"
  // plus 20 zeros plus ".0", while 1e21 (n = 22) falls to exponent form.
  if (k <= n && n <= 21) {
    out.append(digits).append(size_t(n - k), '0').append(".0");
  } else if (0 < n && n <= 21) {
    out.append(digits, 0, size_t(n)).append(1, '.').append(digits, size_t(n));
  } else if (-6 < n && n <= 0) {
    out.append("0.").append(size_t(-n), '0').append(digits);
  } else {
    // Exponent form, e.g. "1.5e+25" or "1e-7".
    out.append(1, digits[0]);
    if (k > 1) out.append(1, '.').append(digits, 1);
    out.append(n - 1 < 0 ? "e-" : "e+").append(std::to_string(std::abs(n - 1)));
  }
  return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

}  // namespace

QString jsonText(json::string_view utf8) {
  return utf8Text(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

void appendUtf8(std::string& out, QStringView text) { JsonTextWriter(out).utf8(text); }

json::string toJsonString(QStringView text) {
  std::string utf8;
  // Reserves one byte per UTF-16 unit as a lower bound; non-ASCII text grows past it.
  utf8.reserve(size_t(text.size()));
  appendUtf8(utf8, text);
  return json::string(utf8);
}

void appendJsonString(std::string& out, QStringView text) { JsonTextWriter(out).string(text); }

// An empty optional becomes JSON null, as in the other two overloads.
json::value toJsonValue(const std::optional<QString>& text) {
  if (!text) return nullptr;
  return toJsonString(*text);
}

json::value toJsonValue(const std::optional<qint64>& number) {
  if (!number) return nullptr;
  return *number;
}

json::value toJsonValue(const std::optional<DateTime>& date) {
  if (!date) return nullptr;
  std::string iso;
  date->appendIso(iso);
  return json::string(iso);
}

const json::value* jsonMember(const json::object& object, std::string_view key) {
  return object.if_contains(key);
}

QString readText(const json::object& object, std::string_view key) {
  const json::value* v = object.if_contains(key);
  // A missing member and a non-text one fail alike.
  if (!v || !v->is_string()) failKey(key, "must be text");
  return jsonText(v->get_string());
}

std::optional<QString> readOptionalText(const json::object& object, std::string_view key) {
  const json::value* v = object.if_contains(key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) failKey(key, "must be text or null");
  return jsonText(v->get_string());
}

bool readBool(const json::object& object, std::string_view key) {
  const json::value* v = object.if_contains(key);
  // An absent or null flag reads as false, so a missing flag never fails.
  if (!v || v->is_null()) return false;
  if (!v->is_bool()) failKey(key, "must be a boolean or null");
  return v->get_bool();
}

std::optional<qint64> readOptionalInt(const json::object& object, std::string_view key) {
  const json::value* v = object.if_contains(key);
  if (!v || v->is_null()) return std::nullopt;
  // Doubles, even integral ones, fail here; readOptionalTruncated accepts them.
  if (auto n = exactInt(*v)) return n;
  failKey(key, "must be an integer or null");
}

std::optional<qint64> readOptionalTruncated(const json::object& object, std::string_view key) {
  const json::value* v = object.if_contains(key);
  if (!v || v->is_null()) return std::nullopt;
  if (auto n = exactInt(*v)) return n;
  if (v->is_double()) {
    // Truncates toward zero (-2.7 gives -2). A result outside [-2^63, 2^63) fails instead of being
    // cast.
    const double t = std::trunc(v->get_double());
    // 2^63 is the first double beyond qint64.
    if (t >= -9223372036854775808.0 && t < 9223372036854775808.0) return qint64(t);
  }
  failKey(key, "must be a number within range or null");
}

DateTime readDate(const json::object& object, std::string_view key) {
  const json::value* v = object.if_contains(key);
  if (!v || !v->is_string()) failKey(key, "must be a date-time text");
  // Text that does not parse fails with the same message as a wrong type.
  if (auto date = DateTime::tryParse(std::string_view(v->get_string())); date) return *date;
  failKey(key, "must be a date-time text");
}

std::optional<DateTime> readOptionalDateText(const json::object& object, std::string_view key) {
  const json::value* v = object.if_contains(key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) failKey(key, "must be a date-time text or null");
  // Unlike readDate, text that does not parse yields nullopt here instead of failing.
  return DateTime::tryParse(std::string_view(v->get_string()));
}

std::optional<DateTime> readLenientDate(const json::value* value) {
  if (!value) return std::nullopt;
  if (value->is_string()) return DateTime::tryParse(std::string_view(value->get_string()));
  // Doubles, booleans and other kinds give nullopt without failing.
  if (!value->is_int64() && !value->is_uint64()) return std::nullopt;
  const auto n = exactInt(*value);
  if (!n || *n > DateTime::kMaxMilliseconds)
    throw ParseException(QStringLiteral("Unreadable JSON: date number out of range"));
  // A number from 10^12 up is taken as milliseconds. One from 10^9 up is taken as seconds, so
  // 1700000000 becomes 1700000000000 ms. Smaller ones, negatives included, give nullopt.
  if (*n >= 1'000'000'000'000) return DateTime::fromMillisecondsSinceEpoch(*n);
  if (*n >= 1'000'000'000) return DateTime::fromMillisecondsSinceEpoch(*n * 1000);
  return std::nullopt;
}

QString jsonTextForm(const json::value& value) {
  switch (value.kind()) {
    case json::kind::string:
      return jsonText(value.get_string());
    case json::kind::int64:
      return QString::number(value.get_int64());
    case json::kind::uint64:
      return QString::number(value.get_uint64());
    case json::kind::double_:
      return doubleTextForm(value.get_double());
    case json::kind::bool_:
      return value.get_bool() ? QStringLiteral("true") : QStringLiteral("false");
    case json::kind::null:
      return QStringLiteral("null");
    case json::kind::array: {
      QStringList parts;
      for (const auto& e : value.get_array()) parts << jsonTextForm(e);
      // Strings are not quoted: ["a",1] becomes "[a, 1]".
      return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    case json::kind::object: {
      QStringList parts;
      for (const auto& m : value.get_object())
        parts << jsonText(m.key()) + QStringLiteral(": ") + jsonTextForm(m.value());
      return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
  }
  return {};
}

json::value parseJsonText(std::string_view text) {
  boost::system::error_code ec;
  json::value v = json::parse(json::string_view(text.data(), text.size()), ec);
  // The parser's error detail is dropped; every syntax failure gives the same message.
  if (ec) throw ParseException(QStringLiteral("Unreadable JSON text"));
  return v;
}

std::string writeJsonText(const json::value& value) { return json::serialize(value); }

const json::object& requireObject(const json::value& value, std::string_view what) {
  // The `what` argument stands in for the key in the failure message.
  if (!value.is_object()) failKey(what, "must be an object");
  return value.get_object();
}

}  // namespace orvane
