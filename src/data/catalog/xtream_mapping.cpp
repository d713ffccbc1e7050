#include "data/catalog/xtream_mapping.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "core/errors/network_exception.h"
#include "core/errors/parse_exception.h"
#include "core/platform/memory_advice.h"
#include "core/utils/json_rules.h"
#include "core/utils/spread_work.h"
#include "core/utils/text_interner.h"
#include "core/utils/text_rules.h"
#include "core/utils/utf8_text.h"
#include "data/catalog/xtream_json_document.h"
#include "models/text_blocks.h"

namespace orvane {

namespace {

namespace dom = simdjson::dom;
using Slot = std::optional<dom::element>;

// One JSON value as the value rules see it. Strings point into the body or the parser, which
// outlive the mapping of a list.
struct Scalar {
  enum class Kind : quint8 { Absent, Null, String, Int64, UInt64, Double, Bool, Composite };
  Kind kind = Kind::Absent;
  std::string_view str;                      // String: the text; Composite: its JSON
  std::shared_ptr<const std::string> owned;  // holds `str` when it is not in the body
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0;
  bool b = false;

  QByteArrayView bytes() const { return QByteArrayView(str.data(), qsizetype(str.size())); }
};

QString fromUtf8(std::string_view s) {
  return utf8Text(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
}

// The "text" rule: a value as text, none for absent or null.
std::optional<QString> text(const Scalar& v) {
  switch (v.kind) {
    case Scalar::Kind::Absent:
    case Scalar::Kind::Null:
      return std::nullopt;
    case Scalar::Kind::String:
      return fromUtf8(v.str);
    case Scalar::Kind::Int64:
      return QString::number(v.i);
    case Scalar::Kind::UInt64:
      return QString::number(v.u);
    case Scalar::Kind::Double:
      return jsonTextForm(boost::json::value(v.d));
    case Scalar::Kind::Bool:
      return v.b ? QStringLiteral("true") : QStringLiteral("false");
    case Scalar::Kind::Composite: {
      boost::system::error_code ec;
      const auto value =
          boost::json::parse(boost::json::string_view(v.str.data(), v.str.size()), ec);
      return ec ? fromUtf8(v.str) : jsonTextForm(value);
    }
  }
  return std::nullopt;
}

QString forcedText(const Scalar& v) { return text(v).value_or(QStringLiteral("null")); }
QString nameText(const Scalar& v) { return text(v).value_or(QString()); }

// Names of channels, movies, series and categories: panels pad them with blanks and byte-order
// marks that the viewer never sees; trimmed on the bytes, before they are decoded. A name is
// outside text: it is made safe here, where it enters (outsideName), and a name of megabytes is
// not decoded whole.
template <typename Decode>
QString safeNameOf(const Scalar& v, qsizetype limit, Decode&& decode) {
  if (v.kind != Scalar::Kind::String) return outsideName(nameText(v), limit);
  const QByteArrayView bytes = trimBodyBytes(v.bytes());
  const QByteArrayView head = utf8NameHead(bytes, limit);
  return outsideName(decode(head), limit, head.size() < bytes.size());
}

QString trimmedName(const Scalar& v, qsizetype limit = kNameLength) {
  return safeNameOf(v, limit, [](QByteArrayView bytes) { return utf8Text(bytes); });
}

std::optional<QString> safeName(std::optional<QString> name, qsizetype limit = kNameLength) {
  if (name) name = outsideName(std::move(*name), limit);
  return name;
}

std::optional<int> toInt(std::optional<qint64> n) {
  if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*n);
}

std::optional<qint64> integer(const Scalar& v) {
  if (v.kind == Scalar::Kind::Int64) return v.i;
  const auto t = text(v);
  return t ? XtreamMapping::integerOf(*t) : std::nullopt;
}

std::optional<int> smallInteger(const Scalar& v) { return toInt(integer(v)); }

// The first value that says something: panels write "0", "null" or blanks for nothing.
// `decode` gives a value's text; a text with nothing to trim is kept as it is (it may be shared).
template <typename Decode>
std::optional<QString> pickWith(Decode&& decode, std::initializer_list<Scalar> values) {
  for (const Scalar& value : values) {
    const std::optional<QString> t = decode(value);
    if (!t) continue;
    const bool bare = t->isEmpty() || (!isTrimSpace(t->front().unicode()) &&
                                       !isTrimSpace(t->back().unicode()));
    QString trimmed = bare ? *t : trimText(*t);
    if (trimmed.isEmpty() || trimmed == QLatin1String("0") ||
        trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
      continue;
    return trimmed;
  }
  return std::nullopt;
}

std::optional<QString> pick(std::initializer_list<Scalar> values) {
  return pickWith([](const Scalar& v) { return text(v); }, values);
}

template <typename T>
std::optional<T> orElse(std::optional<T> first, std::optional<T> second) {
  return first ? std::move(first) : std::move(second);
}

bool isNull(const Scalar& v) {
  return v.kind == Scalar::Kind::Absent || v.kind == Scalar::Kind::Null;
}

bool isArchiveFlag(const Scalar& v) {
  switch (v.kind) {
    case Scalar::Kind::Int64:
      return v.i == 1;
    case Scalar::Kind::UInt64:
      return v.u == 1;
    case Scalar::Kind::Double:
      return v.d == 1.0;
    case Scalar::Kind::Bool:
      return v.b;
    case Scalar::Kind::String:
      return trimBodyBytes(v.bytes()) == "1";
    default:
      return false;
  }
}

// The texts of one reading thread. Catalogue lists repeat a few short values (category ids,
// extensions, years, ratings) across thousands of entries; one shared copy each keeps a big
// catalogue's memory down. In big lists each entry's own texts (ids, names, addresses) are placed
// side by side in blocks.
class Interner {
 public:
  explicit Interner(bool inBlocks = false)
      : blocks_(inBlocks ? std::make_unique<TextBlocks>() : nullptr) {}

  std::optional<QString> text(const Scalar& v) {
    if (v.kind != Scalar::Kind::String) return ::orvane::text(v);
    return texts_.text(v.str);
  }

  // The "text" rule for a value of the entry's own.
  std::optional<QString> own(const Scalar& v) {
    if (!blocks_) return ::orvane::text(v);
    const auto number = [this](auto n) {
      char digits[24];
      return blocks_->utf8(
          QByteArrayView(digits, std::to_chars(digits, digits + sizeof digits, n).ptr - digits));
    };
    switch (v.kind) {
      case Scalar::Kind::String:
        return blocks_->utf8(v.bytes());
      case Scalar::Kind::Int64:
        return number(v.i);
      case Scalar::Kind::UInt64:
        return number(v.u);
      default:
        return ::orvane::text(v);
    }
  }
  QString forced(const Scalar& v) { return own(v).value_or(QStringLiteral("null")); }
  QString name(const Scalar& v) {
    if (!blocks_) return trimmedName(v);
    return safeNameOf(v, kNameLength,
                      [this](QByteArrayView bytes) { return blocks_->utf8(bytes); });
  }
  QString joined(QStringView head, QStringView tail) {
    return blocks_ ? blocks_->joined(head, tail) : head.toString() + tail;
  }

 private:
  TextInterner texts_;
  std::unique_ptr<TextBlocks> blocks_;
};

// --- reading a parsed document ---

Scalar scalarOf(const Slot& slot) {
  Scalar s;
  if (!slot) return s;
  const dom::element& e = *slot;
  switch (e.type()) {
    case dom::element_type::STRING:
      s.kind = Scalar::Kind::String;
      s.str = e.get_string().value_unsafe();
      break;
    case dom::element_type::INT64:
      s.kind = Scalar::Kind::Int64;
      s.i = e.get_int64().value_unsafe();
      break;
    case dom::element_type::UINT64:
      s.kind = Scalar::Kind::UInt64;
      s.u = e.get_uint64().value_unsafe();
      break;
    case dom::element_type::DOUBLE:
      s.kind = Scalar::Kind::Double;
      s.d = e.get_double().value_unsafe();
      break;
    case dom::element_type::BOOL:
      s.kind = Scalar::Kind::Bool;
      s.b = e.get_bool().value_unsafe();
      break;
    case dom::element_type::NULL_VALUE:
      s.kind = Scalar::Kind::Null;
      break;
    case dom::element_type::ARRAY:
    case dom::element_type::OBJECT: {
      s.kind = Scalar::Kind::Composite;
      s.owned = std::make_shared<const std::string>(simdjson::minify(e));
      s.str = *s.owned;
      break;
    }
  }
  return s;
}

// A key written twice counts with its last value, as in the list readers and in the relayed
// answer (which arrives as a map); the parser's own look-up would give the first.
Slot member(const std::optional<dom::object>& obj, std::string_view key) {
  if (!obj) return std::nullopt;
  Slot found;
  for (auto field : *obj)
    if (field.key == key) found = field.value;
  return found;
}

Scalar at(const std::optional<dom::object>& obj, std::string_view key) {
  return scalarOf(member(obj, key));
}

std::optional<dom::object> asObject(const Slot& v) {
  dom::object obj;
  if (!v || v->get(obj)) return std::nullopt;
  return obj;
}

std::optional<dom::array> asArray(const Slot& v) {
  dom::array arr;
  if (!v || v->get(arr)) return std::nullopt;
  return arr;
}

Slot rootOf(const XtreamJson& json) {
  if (!json.document()) return std::nullopt;
  return json.document()->root;
}

// An object's fields as a map sees them: each key once, where it first appears, with the value
// it was given last.
std::vector<std::pair<std::string_view, dom::element>> distinctFields(const dom::object& obj) {
  std::vector<std::pair<std::string_view, dom::element>> fields;
  std::unordered_map<std::string_view, size_t> at;
  for (auto m : obj) {
    const auto [it, added] = at.try_emplace(m.key, fields.size());
    if (added) {
      fields.emplace_back(m.key, m.value);
    } else {
      fields[it->second].second = m.value;
    }
  }
  return fields;
}

// A list answer's list: the answer itself, else the first list among an object's values.
std::optional<dom::array> listOf(const XtreamJson& json) {
  const Slot root = rootOf(json);
  if (auto arr = asArray(root)) return arr;
  if (auto obj = asObject(root)) {
    for (const auto& [key, value] : distinctFields(*obj))
      if (auto arr = asArray(value)) return arr;
  }
  return std::nullopt;
}

// --- the four list kinds: the keys each reads and how they become a record ---

template <size_t N>
int keyIndex(const std::array<std::string_view, N>& keys, std::string_view key) {
  for (size_t i = 0; i < N; ++i)
    if (keys[i] == key) return static_cast<int>(i);
  return -1;
}

template <bool WithParent>
struct CategoryLayout {
  using Record = Category;
  static constexpr std::array<std::string_view, 3> kKeys{"category_id", "category_name",
                                                         "parent_id"};
  static void fill(Category& c, const std::array<Scalar, 3>& f, Interner&) {
    c.id = forcedText(f[0]);
    c.name = trimmedName(f[1]);
    if (WithParent) c.parentId = text(f[2]);
  }
};

struct LiveLayout {
  using Record = MediaItem;
  static constexpr std::array<std::string_view, 7> kKeys{
      "name",           "stream_id",  "category_id",        "stream_icon",
      "epg_channel_id", "tv_archive", "tv_archive_duration"};
  static void fill(MediaItem& item, const std::array<Scalar, 7>& f, Interner& in) {
    item.streamId = in.forced(f[1]);
    item.id = in.joined(u"live_", item.streamId.view());
    item.name = in.name(f[0]);
    item.type = ContentType::live;
    item.categoryId = in.text(f[2]);
    item.logo = in.own(f[3]);
    item.epgChannelId = in.own(f[4]);
    item.tvArchive = isArchiveFlag(f[5]);
    item.tvArchiveDuration = integer(f[6]);
  }
};

struct VodLayout {
  using Record = MediaItem;
  static constexpr std::array<std::string_view, 10> kKeys{
      "name",   "stream_id",     "category_id", "stream_icon", "container_extension",
      "rating", "rating_5based", "year",        "releaseDate", "releasedate"};
  static void fill(MediaItem& item, const std::array<Scalar, 10>& f, Interner& in) {
    item.streamId = in.forced(f[1]);
    item.id = in.joined(u"vod_", item.streamId.view());
    item.name = in.name(f[0]);
    item.type = ContentType::vod;
    item.categoryId = in.text(f[2]);
    item.logo = in.own(f[3]);
    item.cover = item.logo;
    item.containerExtension = in.text(f[4]).value_or(QStringLiteral("mp4"));
    const auto shared = [&in](const Scalar& v) { return in.text(v); };
    item.rating = pickWith(shared, {f[5], f[6]});
    item.releaseDate = pickWith(shared, {f[7], f[8], f[9]});
  }
};

struct SeriesLayout {
  using Record = MediaItem;
  static constexpr std::array<std::string_view, 9> kKeys{"name",  "series_id",   "category_id",
                                                         "cover", "plot",        "rating",
                                                         "genre", "releaseDate", "release_date"};
  static void fill(MediaItem& item, const std::array<Scalar, 9>& f, Interner& in) {
    item.streamId = in.forced(f[1]);
    item.id = in.joined(u"series_", item.streamId.view());
    item.name = in.name(f[0]);
    item.type = ContentType::series;
    item.categoryId = in.text(f[2]);
    item.logo = in.own(f[3]);
    item.cover = item.logo;
    item.plot = in.own(f[4]);
    item.rating = in.text(f[5]);
    item.genre = in.text(f[6]);
    item.releaseDate = orElse(in.text(f[7]), in.text(f[8]));
  }
};

template <typename Layout>
using Fields = std::array<Scalar, Layout::kKeys.size()>;

// --- big lists in slices ---

template <typename Layout>
Fields<Layout> fieldsOf(const dom::object& obj) {
  Fields<Layout> f;
  for (auto m : obj) {
    const int i = keyIndex(Layout::kKeys, m.key);
    if (i >= 0) f[i] = scalarOf(m.value);
  }
  return f;
}

template <typename Layout>
void appendRecords(dom::array list, QList<typename Layout::Record>& out, Interner& interner) {
  for (dom::element entry : list) {
    dom::object obj;
    if (entry.get(obj)) continue;  // entries that are no objects are skipped
    Layout::fill(out.emplace_back(), fieldsOf<Layout>(obj), interner);
  }
}

bool isJsonSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

qsizetype skipJsonSpace(QByteArrayView s, qsizetype i) {
  while (i < s.size() && isJsonSpace(s[i])) ++i;
  return i;
}

// A place between two entries at or after `from`: a '}', a comma and the next '{', with any JSON
// whitespace around the comma, as panels write them compact, spaced or pretty-printed.
struct EntryCut {
  qsizetype end;   // just past the '}'
  qsizetype next;  // just past the comma
};

std::optional<EntryCut> entryCutAfter(QByteArrayView s, qsizetype from) {
  for (qsizetype close = s.indexOf('}', from); close >= 0; close = s.indexOf('}', close + 1)) {
    const qsizetype comma = skipJsonSpace(s, close + 1);
    if (comma >= s.size() || s[comma] != ',') continue;
    const qsizetype open = skipJsonSpace(s, comma + 1);
    if (open < s.size() && s[open] == '{') return EntryCut{close + 1, comma + 1};
  }
  return std::nullopt;
}

// Where a list body's slices lie, as [begin, end) within `entries`: whole entries of about
// `sliceBytes` each, or one slice when no cut between entries is found.
std::vector<std::pair<qsizetype, qsizetype>> sliceBounds(QByteArrayView entries,
                                                         qsizetype sliceBytes) {
  std::vector<std::pair<qsizetype, qsizetype>> bounds;
  qsizetype pos = 0;
  while (true) {
    qsizetype end = entries.size();
    qsizetype next = end;
    if (end - pos > 2 * sliceBytes) {
      if (const auto cut = entryCutAfter(entries, pos + sliceBytes)) {
        end = cut->end;
        next = cut->next;
      }
    }
    bounds.emplace_back(pos, end);
    if (end >= entries.size()) return bounds;
    pos = next;
  }
}

// A list body of many megabytes read as a series of small lists: each slice of whole entries is
// parsed on its own, several at once, by parsers reused slice after slice, so the scratch memory
// stays small and warm instead of twice the body's size. Slices end between two entries; a cut
// that is not one (inside a text or a nested list) leaves a slice that does not parse, and the
// caller then reads the whole body. Every slice is checked in full, so the body parses exactly
// when all slices do. A first round counts each slice's entries, so that the second can write
// every record straight into its place in the one list the screens get; the count only walks the
// slice's structure (no tree is built), and the second round, which parses it in full, refuses a
// slice whose entries differ from it.
template <typename Layout>
bool recordsInSlices(QByteArrayView text, QList<typename Layout::Record>& out,
                     qsizetype sliceBytes) {
  using Record = typename Layout::Record;
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
  const QByteArrayView entries = text.sliced(1, text.size() - 2);
  const auto bounds = sliceBounds(entries, sliceBytes);

  struct Scratch {
    explicit Scratch(bool inBlocks) : interner(inBlocks) {}
    dom::parser parser;
    simdjson::ondemand::parser counter;
    simdjson::padded_string slice;
    Interner interner;
  };
  std::vector<std::unique_ptr<Scratch>> scratch(static_cast<size_t>(spreadWorkers()));
  // Each worker's parser and slice buffer are sized once, for the largest slice: grown slice by
  // slice they would take fresh memory, and its page faults, again and again.
  size_t largest = 0;
  for (const auto& [begin, end] : bounds) largest = std::max(largest, size_t(end - begin) + 2);
  // The slice as a small list in the worker's padded buffer; its length, or none.
  const auto sliceText = [&](qsizetype i, int worker) -> std::optional<size_t> {
    auto& own = scratch[size_t(worker)];
    if (!own) {
      // A list of many slices keeps its entries' texts in blocks; a small one is not worth one.
      own = std::make_unique<Scratch>(bounds.size() > 1);
      own->slice = simdjson::padded_string(largest);
      if (own->parser.allocate(largest)) return std::nullopt;
    }
    const auto [begin, end] = bounds[size_t(i)];
    const QByteArrayView part = entries.sliced(begin, end - begin);
    char* buf = own->slice.data();
    buf[0] = '[';
    std::memcpy(buf + 1, part.data(), size_t(part.size()));
    buf[part.size() + 1] = ']';
    return size_t(part.size()) + 2;
  };
  const auto parseSlice = [&](qsizetype i, int worker) -> std::optional<dom::array> {
    const auto length = sliceText(i, worker);
    if (!length) return std::nullopt;
    dom::array list;
    if (scratch[size_t(worker)]->parser.parse(scratch[size_t(worker)]->slice.data(), *length, false)
            .get_array()
            .get(list))
      return std::nullopt;
    return list;
  };
  // The objects among a slice's entries, found by walking its structure only.
  const auto countSlice = [&](qsizetype i, int worker) -> std::optional<qsizetype> {
    const auto length = sliceText(i, worker);
    if (!length) return std::nullopt;
    Scratch& own = *scratch[size_t(worker)];
    simdjson::ondemand::document doc;
    simdjson::ondemand::array list;
    const size_t room = own.slice.size() + simdjson::SIMDJSON_PADDING;
    if (own.counter.iterate(own.slice.data(), *length, room).get(doc) || doc.get_array().get(list))
      return std::nullopt;
    qsizetype objects = 0;
    for (auto entry : list) {
      simdjson::ondemand::json_type type;
      if (entry.type().get(type)) return std::nullopt;
      objects += type == simdjson::ondemand::json_type::object;
    }
    return objects;
  };

  if (bounds.size() == 1) {
    const auto list = parseSlice(0, 0);
    if (!list) return false;
    out.reserve(qsizetype(list->size()));
    adviseLargeBuffer(out.data(), size_t(out.capacity()) * sizeof(Record));
    appendRecords<Layout>(*list, out, scratch.front()->interner);
    return true;
  }

  std::vector<qsizetype> offsets(bounds.size() + 1, 0);
  std::atomic<bool> failed{false};
  spreadWork(qsizetype(bounds.size()), [&](qsizetype i, int worker) {
    if (failed.load(std::memory_order_relaxed)) return;
    const auto objects = countSlice(i, worker);
    if (!objects) return failed.store(true, std::memory_order_relaxed);
    offsets[size_t(i) + 1] = *objects;
  });
  if (failed.load()) return false;
  for (size_t i = 1; i < offsets.size(); ++i) offsets[i] += offsets[i - 1];

  out.reserve(offsets.back());
  adviseLargeBuffer(out.data(), size_t(out.capacity()) * sizeof(Record));
  touchInParallel(out.data(), size_t(offsets.back()) * sizeof(Record));
  out.resize(offsets.back());
  Record* const records = out.data();
  spreadWork(qsizetype(bounds.size()), [&](qsizetype i, int worker) {
    const auto list = parseSlice(i, worker);
    if (!list) return failed.store(true, std::memory_order_relaxed);
    qsizetype objects = 0;
    for (dom::element entry : *list) objects += entry.is_object();
    if (objects != offsets[size_t(i) + 1] - offsets[size_t(i)])
      return failed.store(true, std::memory_order_relaxed);
    Record* at = records + offsets[size_t(i)];
    for (dom::element entry : *list) {
      dom::object obj;
      if (entry.get(obj)) continue;
      Layout::fill(*at++, fieldsOf<Layout>(obj), scratch[size_t(worker)]->interner);
    }
  });
  if (failed.load()) out = {};
  return !failed.load();
}

template <typename Layout>
QList<typename Layout::Record> recordsFromDocument(const XtreamJson& answer) {
  QList<typename Layout::Record> out;
  const auto list = listOf(answer);
  if (!list) return out;
  out.reserve(static_cast<qsizetype>(list->size()));
  adviseLargeBuffer(out.data(), size_t(out.capacity()) * sizeof(typename Layout::Record));
  Interner interner;
  appendRecords<Layout>(*list, out, interner);
  return out;
}

template <typename Layout>
QList<typename Layout::Record> recordsFromBody(QByteArray body, qsizetype sliceBytes) {
  const QByteArrayView text = trimBodyBytes(body);
  if (text.isEmpty() || text == "null" || text == "[]" || text == "{}") return {};
  QList<typename Layout::Record> out;
  if (recordsInSlices<Layout>(text, out, std::max<qsizetype>(sliceBytes, 1))) return out;
  out = {};
  return recordsFromDocument<Layout>(XtreamJson::decodeText(text));
}

// --- details and guide (small answers, read from a document) ---

// Seconds since the epoch up to ten digits, milliseconds beyond.
DateTime epochTime(qint64 n) {
  if (n <= 9'999'999'999LL) {
    if (n < -DateTime::kMaxMilliseconds / 1000) throw std::out_of_range("guide time");
    return DateTime::fromMillisecondsSinceEpoch(n * 1000, false);
  }
  return DateTime::fromMillisecondsSinceEpoch(n, false);
}

// The calendar fields of a local-time value read as a time in `zone` instead.
DateTime fieldsInZone(const DateTime& local, const QTimeZone& zone) {
  const QDateTime at(QDate(local.year(), local.month(), local.day()),
                     QTime(local.hour(), local.minute(), local.second(), local.millisecond()),
                     zone);
  if (!at.isValid()) return local;
  return DateTime::fromMicrosecondsSinceEpoch(at.toMSecsSinceEpoch() * 1000 + local.microsecond(),
                                              false);
}

// How a guide's times are read: the panel's zone for texts without one, and whether any was.
struct GuideClock {
  const std::optional<QTimeZone>& panelZone;
  bool readText = false;
};

// Panels send seconds or milliseconds since the epoch, or a date-time text in their own zone.
DateTime parseEpgTime(const Scalar& v, GuideClock& clock) {
  if (isNull(v)) return DateTime::now();
  if (v.kind == Scalar::Kind::Int64) return epochTime(v.i);
  const QString t = text(v).value_or(QString());
  if (const auto n = XtreamMapping::integerOf(t)) return epochTime(*n);
  const std::optional<DateTime> parsed = DateTime::tryParse(t);
  if (!parsed) return DateTime::now();
  if (parsed->isUtc()) return *parsed;
  clock.readText = true;
  return clock.panelZone ? fieldsInZone(*parsed, *clock.panelZone) : *parsed;
}

Scalar firstPresent(std::initializer_list<Scalar> values) {
  for (const Scalar& v : values)
    if (!isNull(v)) return v;
  return {};
}

// A programme's start or end. The epoch stamp names the instant; the date-time texts are in the
// panel's own zone, which the guide does not say, so they serve only without a stamp.
DateTime guideTime(const Scalar& stamp, std::initializer_list<Scalar> texts, GuideClock& clock) {
  if (const auto n = integer(stamp)) return epochTime(*n);
  return parseEpgTime(firstPresent(texts), clock);
}

// Control characters other than tab and line breaks never occur in a real title or description;
// a base64 reading that holds one is a plain text that happens to be valid base64.
bool hasControlCharacters(QStringView text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || (u >= 0x7F && u <= 0x9F)) return true;
  }
  return false;
}

[[noreturn]] void failSeriesEntry() {
  throw ParseException(QStringLiteral("Failed to load series info"));
}

QList<SeriesSeason> readSeasons(const Slot& seasons) {
  QList<SeriesSeason> out;
  const auto list = asArray(seasons);
  if (!list) return out;
  for (dom::element entry : *list) {
    const auto obj = asObject(entry);
    if (!obj) failSeriesEntry();
    const Scalar number = at(obj, "season_number");
    SeriesSeason& season = out.emplace_back();
    season.number = smallInteger(isNull(number) ? at(obj, "id") : number).value_or(0);
    season.name = safeName(text(at(obj, "name")));
    season.cover = text(at(obj, "cover"));
    season.episodeCount = smallInteger(at(obj, "episode_count"));
  }
  return out;
}

SeriesEpisode readEpisode(const Slot& entry, int season) {
  const auto obj = asObject(entry);
  if (!obj) failSeriesEntry();
  const Scalar num = at(obj, "episode_num");
  SeriesEpisode episode;
  episode.id = forcedText(at(obj, "id"));
  episode.title = outsideName(
      text(at(obj, "title")).value_or(QStringLiteral("Episode ") + text(num).value_or(QString())));
  episode.season = season;
  episode.episodeNum = smallInteger(num).value_or(0);
  episode.containerExtension = text(at(obj, "container_extension")).value_or(QStringLiteral("mp4"));
  const auto info = asObject(member(obj, "info"));
  episode.plot = text(at(info, "plot"));
  episode.duration = text(at(info, "duration"));
  episode.image = orElse(text(at(info, "movie_image")), text(at(obj, "cover")));
  return episode;
}

void readEpisodes(const Slot& episodes, SeriesInfo& out) {
  const auto byKey = asObject(episodes);
  if (!byKey) return;
  for (const auto& [rawKey, value] : distinctFields(*byKey)) {
    const auto list = asArray(value);
    if (!list) continue;
    const QString key = fromUtf8(rawKey);
    const std::optional<int> number = toInt(XtreamMapping::integerOf(key));
    QList<SeriesEpisode> season;
    for (dom::element entry : *list) season.append(readEpisode(entry, number.value_or(0)));
    std::stable_sort(season.begin(), season.end(),
                     [](const auto& a, const auto& b) { return a.episodeNum < b.episodeNum; });
    out.episodes.insert(key, season);
    const bool known = number && std::any_of(out.seasons.begin(), out.seasons.end(),
                                             [&](const auto& s) { return s.number == *number; });
    if (!known) out.seasons.append(SeriesSeason{number.value_or(0), {}, {}, {}});
  }
}

}  // namespace

std::optional<QString> XtreamMapping::textOf(const boost::json::value* value) {
  if (!value || value->is_null()) return std::nullopt;
  return jsonTextForm(*value);
}

std::optional<qint64> XtreamMapping::integerOf(QStringView text) {
  const QString t = trimText(text);
  qsizetype i = 0;
  const bool negative = t.startsWith(QLatin1Char('-'));
  if (negative || t.startsWith(QLatin1Char('+'))) i = 1;
  if (i >= t.size()) return std::nullopt;
  quint64 n = 0;
  const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                 : quint64(std::numeric_limits<qint64>::max());
  for (; i < t.size(); ++i) {
    const char16_t c = t[i].unicode();
    if (c < '0' || c > '9') return std::nullopt;
    const quint64 digit = c - '0';
    if (n > (limit - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return negative ? static_cast<qint64>(0 - n) : static_cast<qint64>(n);
}

QList<Category> XtreamMapping::categories(const XtreamJson& answer, bool withParent) {
  return withParent ? recordsFromDocument<CategoryLayout<true>>(answer)
                    : recordsFromDocument<CategoryLayout<false>>(answer);
}

QList<MediaItem> XtreamMapping::liveStreams(const XtreamJson& answer) {
  return recordsFromDocument<LiveLayout>(answer);
}

QList<MediaItem> XtreamMapping::vodStreams(const XtreamJson& answer) {
  return recordsFromDocument<VodLayout>(answer);
}

QList<MediaItem> XtreamMapping::series(const XtreamJson& answer) {
  return recordsFromDocument<SeriesLayout>(answer);
}

QList<Category> XtreamMapping::categories(QByteArray body, bool withParent, qsizetype sliceBytes) {
  return withParent ? recordsFromBody<CategoryLayout<true>>(std::move(body), sliceBytes)
                    : recordsFromBody<CategoryLayout<false>>(std::move(body), sliceBytes);
}

QList<MediaItem> XtreamMapping::liveStreams(QByteArray body, qsizetype sliceBytes) {
  return recordsFromBody<LiveLayout>(std::move(body), sliceBytes);
}

QList<MediaItem> XtreamMapping::vodStreams(QByteArray body, qsizetype sliceBytes) {
  return recordsFromBody<VodLayout>(std::move(body), sliceBytes);
}

QList<MediaItem> XtreamMapping::series(QByteArray body, qsizetype sliceBytes) {
  return recordsFromBody<SeriesLayout>(std::move(body), sliceBytes);
}

SeriesInfo XtreamMapping::seriesInfo(const XtreamJson& answer, const MediaItem& series) {
  const auto root = asObject(rootOf(answer));
  if (!root)
    throw NetworkException(QStringLiteral("Failed to load series info"),
                           ErrorKind::unreadableAnswer);
  const auto info = asObject(member(root, "info"));
  const auto infoText = [&](std::string_view key) { return text(at(info, key)); };

  SeriesInfo out;
  MediaItem& item = out.item;
  item.id = series.id;
  item.streamId = series.streamId;
  item.categoryId = series.categoryId;
  item.type = ContentType::series;
  const Scalar name = at(info, "name");
  item.name = isNull(name) ? series.name : trimmedName(name, kDetailNameLength);
  item.logo = orElse<QString>(infoText("cover"), series.logo);
  item.cover = orElse<QString>(infoText("cover"), series.cover);
  item.plot = orElse<QString>(infoText("plot"), series.plot);
  item.rating = orElse<QString>(infoText("rating"), series.rating);
  item.genre = orElse<QString>(infoText("genre"), series.genre);
  item.releaseDate = orElse<QString>(orElse(infoText("releaseDate"), infoText("release_date")),
                                     series.releaseDate);
  item.duration = pick({at(info, "episode_run_time"), at(info, "duration")});
  item.director = pick({at(info, "director")});
  item.cast = pick({at(info, "cast"), at(info, "actors")});
  item.tvArchive = false;

  out.seasons = readSeasons(member(root, "seasons"));
  readEpisodes(member(root, "episodes"), out);
  std::stable_sort(out.seasons.begin(), out.seasons.end(),
                   [](const auto& a, const auto& b) { return a.number < b.number; });
  return out;
}

MediaItem XtreamMapping::vodInfo(const XtreamJson& answer, const MediaItem& movie) {
  const auto root = asObject(rootOf(answer));
  if (!root) return movie;
  const auto info = asObject(member(root, "info"));
  const auto data = asObject(member(root, "movie_data"));
  const auto in = [&](std::string_view key) { return at(info, key); };

  std::optional<QString> image = pick({in("movie_image"), in("cover_big"), in("cover")});
  if (!image) {
    const auto backdrops = asArray(member(info, "backdrop_path"));
    if (backdrops && backdrops->size() > 0) image = text(scalarOf(backdrops->at(0).value_unsafe()));
  }
  MediaItemChanges changes;
  changes.name = safeName(orElse(pick({in("name")}), pick({at(data, "name")})), kDetailNameLength);
  changes.logo = image;
  changes.cover = image;
  changes.plot = pick({in("plot"), in("description")});
  changes.rating = pick({in("rating"), in("rating_5based")});
  changes.genre = pick({in("genre")});
  changes.releaseDate =
      pick({in("releasedate"), in("releaseDate"), in("release_date"), in("year")});
  changes.director = pick({in("director")});
  changes.cast = pick({in("cast"), in("actors")});
  changes.duration = orElse(pick({in("duration")}), text(in("duration_secs")));
  changes.containerExtension = pick({at(data, "container_extension")});
  changes.categoryId = pick({at(data, "category_id")});
  return movie.copyWith(changes);
}

namespace {

QList<EpgProgram> guideEntries(const XtreamJson& answer, const QString& streamId,
                               GuideClock& clock) {
  QList<EpgProgram> out;
  const Slot root = rootOf(answer);
  std::optional<dom::array> entries = asArray(root);
  if (const auto obj = asObject(root)) entries = asArray(member(obj, "epg_listings"));
  if (!entries) return out;
  // A panel encodes all of its guide texts or none; short plain titles can still read as
  // base64, so one text that does not decode keeps the whole answer as sent.
  bool encoded = true;
  const auto plainText = [&encoded](const Scalar& value) {
    QString sent = nameText(value);
    if (encoded && !sent.isEmpty() && !XtreamMapping::base64Reading(sent)) encoded = false;
    return sent;
  };
  for (dom::element entry : *entries) {
    const auto obj = asObject(entry);
    if (!obj) throw ParseException(QStringLiteral("Unreadable guide entry"));
    EpgProgram& program = out.emplace_back();
    program.title = plainText(at(obj, "title"));
    program.start = guideTime(at(obj, "start_timestamp"), {at(obj, "start")}, clock);
    program.end = guideTime(at(obj, "stop_timestamp"), {at(obj, "end"), at(obj, "stop")}, clock);
    program.description = plainText(at(obj, "description"));
    program.channelId = streamId;
  }
  for (EpgProgram& program : out) {
    if (encoded) {
      program.title = XtreamMapping::decodeMaybeBase64(program.title);
      program.description = XtreamMapping::decodeMaybeBase64(*program.description);
    }
    // A title is a name the guide lists: made safe as it enters.
    program.title = outsideName(std::move(program.title));
  }
  return out;
}

}  // namespace

QList<EpgProgram> XtreamMapping::epgListings(const XtreamJson& answer, const QString& streamId,
                                             const std::optional<QTimeZone>& panelZone,
                                             bool* readTextTimes) {
  GuideClock clock{panelZone};
  QList<EpgProgram> out = guideEntries(answer, streamId, clock);
  if (readTextTimes) *readTextTimes = clock.readText;
  return out;
}

QString XtreamMapping::decodeMaybeBase64(const QString& text) {
  const std::optional<QString> reading = base64Reading(text);
  if (!reading || isBlankText(*reading)) return text;
  return *reading;
}

std::optional<QString> XtreamMapping::base64Reading(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  QByteArray bytes;
  bytes.reserve(text.size() + 3);
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
    if (plain || u == '+' || u == '/' || u == '=') {
      bytes.append(static_cast<char>(u));
    } else if (u == '-' || u == '_') {
      bytes.append(u == '-' ? '+' : '/');  // URL-safe alphabet
    } else {
      return std::nullopt;
    }
  }
  qsizetype data = bytes.size();
  while (data > 0 && bytes[data - 1] == '=') --data;
  if (data % 4 == 1) return std::nullopt;  // a last group too short to hold a byte
  while (bytes.size() % 4 != 0) bytes.append('=');
  const auto decoded = QByteArray::fromBase64Encoding(
      bytes, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) return std::nullopt;
  std::optional<QString> result = decodeUtf8Strict(decoded.decoded);
  if (!result || hasControlCharacters(*result)) return std::nullopt;
  return result;
}

}  // namespace orvane
