#include "models/catalog_text_reader.h"

#include "core/errors/parse_exception.h"
#include "core/platform/memory_advice.h"
#include "core/utils/spread_work.h"
#include "core/utils/text_interner.h"
#include "core/utils/utf8_text.h"
#include "models/media_item_fields.h"
#include "models/text_blocks.h"

#include <boost/json/basic_parser_impl.hpp>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace orvane {

namespace {

using boost::json::error_code;
using media_item_fields::kFields;
using media_item_fields::Kind;

[[noreturn]] void fail(std::string_view key, const char* rule) {
  throw ParseException(
      QStringLiteral("Unreadable JSON: \"%1\" %2")
          .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), QLatin1String(rule)));
}

QString toText(std::string_view utf8) {
  return utf8Text(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

// The catalogue's own members and where their values go.
enum class RootKey {
  liveCategories,
  liveStreams,
  vodCategories,
  vodStreams,
  seriesCategories,
  seriesList,
  leading,  // a piece's first list, which began before the piece (see readInPieces)
  fetchedAt,
  playlistId,
  unknown
};

RootKey rootKeyOf(std::string_view key) {
  static constexpr std::pair<std::string_view, RootKey> kKeys[] = {
      {"liveCategories", RootKey::liveCategories},
      {"liveStreams", RootKey::liveStreams},
      {"vodCategories", RootKey::vodCategories},
      {"vodStreams", RootKey::vodStreams},
      {"seriesCategories", RootKey::seriesCategories},
      {"seriesList", RootKey::seriesList},
      {"fetchedAt", RootKey::fetchedAt},
      {"playlistId", RootKey::playlistId}};
  for (const auto& [name, value] : kKeys)
    if (name == key) return value;
  return RootKey::unknown;
}

bool isList(RootKey key) { return key <= RootKey::leading; }

constexpr std::string_view kCategoryKeys[] = {"id", "name", "parentId"};

constexpr int fieldIndex(std::string_view key) {
  for (size_t i = 0; i < kFields.size(); ++i)
    if (kFields[i].key == key) return int(i);
  return -1;
}

constexpr int kLogoField = fieldIndex("logo");
constexpr int kCoverField = fieldIndex("cover");
// Item texts whose values repeat across a catalogue.
constexpr auto kSharedFields = [] {
  std::array<bool, kFields.size()> shared{};
  for (const std::string_view key :
       {"categoryId", "containerExtension", "rating", "releaseDate", "duration", "genre"})
    shared[size_t(fieldIndex(key))] = true;
  return shared;
}();
bool holdsItems(RootKey key) {
  return key == RootKey::liveStreams || key == RootKey::vodStreams ||
         key == RootKey::seriesList || key == RootKey::leading;
}

// Capacity hints for the three entry lists. Every entry has one "type" member, so counting the
// members by kind lets each list be sized once instead of growing through copies; a hint that
// is off only costs capacity.
struct EntryCounts {
  qsizetype live = 0;
  qsizetype vod = 0;
  qsizetype series = 0;
};

EntryCounts countEntries(std::string_view text) {
  static constexpr std::string_view kMark = "\"type\":\"";
  static const std::boyer_moore_horspool_searcher searcher(kMark.begin(), kMark.end());
  EntryCounts counts;
  auto it = text.begin();
  while ((it = std::search(it, text.end(), searcher)) != text.end()) {
    it += kMark.size();
    if (it == text.end()) break;
    counts.live += *it == 'l';
    counts.vod += *it == 'v';
    counts.series += *it == 's';
  }
  return counts;
}

// A scalar JSON value as the handler receives it.
struct Scalar {
  enum class Type { string, integer, bigInteger, number, boolean, null } type;
  std::string_view text{};
  qint64 integer = 0;
  bool boolean = false;
};

// A rule a value broke: the key it was read for and how.
struct Broken {
  std::string_view key;
  const char* rule;
};

// Builds the records from the parser's events, without a document in between. Depth 1 is the
// catalogue object, 2 a list, 3 a list element; values nobody reads are skipped whole. A key may
// come twice, and as in a map the last value counts: a value that breaks a rule fails the read
// only once nothing can replace it (at the end of its element, or of the catalogue).
class CatalogHandler {
 public:
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);

  // `continuing`: the text is a piece that begins inside an entry list, behind a made-up first
  // key whose list stands for it (see readInPieces).
  CatalogHandler(EntryCounts hints, bool continuing) : hints_(hints), continuing_(continuing) {}

  CatalogSnapshot snapshot;
  QList<MediaItem> leadingItems;  // a continuing piece's entries before its first own key
  std::vector<RootKey> rootKeys;  // the catalogue's own keys met, in order (not the made-up one)
  bool anyBroken = false;         // a value broke a rule somewhere (later replaced or not)
  RootKey lastRootKey() const { return rootKey_; }

  bool on_document_begin(error_code&) { return true; }
  bool on_document_end(error_code&) { return true; }
  bool on_comment_part(std::string_view, error_code&) { return true; }
  bool on_comment(std::string_view, error_code&) { return true; }
  bool on_number_part(std::string_view, error_code&) { return true; }

  bool on_object_begin(error_code&) {
    if (skip_ > 0 || (depth_ != 0 && depth_ != 2)) return enterOther(/*isObject=*/true);
    if (depth_ == 2) startElement();
    ++depth_;
    return true;
  }

  bool on_object_end(std::size_t, error_code&) {
    if (skip_ > 0) return --skip_, true;
    if (depth_ == 3) finishElement();
    if (depth_ == 1) {
      for (const auto& broken : rootBroken_)
        if (broken) fail(broken->key, broken->rule);
    }
    --depth_;
    return true;
  }

  bool on_array_begin(error_code&) {
    if (skip_ > 0 || depth_ != 1 || !isList(rootKey_)) return enterOther(/*isObject=*/false);
    listOf(rootKey_, [](auto& list) { list.clear(); });
    rootBroken_[size_t(rootKey_)].reset();
    if (rootKey_ == RootKey::liveStreams) reserveItems(snapshot.liveStreams, hints_.live);
    if (rootKey_ == RootKey::vodStreams) reserveItems(snapshot.vodStreams, hints_.vod);
    if (rootKey_ == RootKey::seriesList) reserveItems(snapshot.seriesList, hints_.series);
    if (rootKey_ == RootKey::leading)
      reserveItems(leadingItems, hints_.live + hints_.vod + hints_.series);
    ++depth_;
    return true;
  }

  bool on_array_end(std::size_t, error_code&) {
    if (skip_ > 0) return --skip_, true;
    --depth_;
    return true;
  }

  bool on_key_part(std::string_view s, std::size_t, error_code&) {
    buffer_.append(s);
    return true;
  }

  bool on_key(std::string_view s, std::size_t, error_code&) {
    if (skip_ > 0) return buffer_.clear(), true;
    const std::string_view key = joined(s);
    if (depth_ == 1) {
      rootKey_ = continuing_ && rootKeys.empty() && !leadingSeen_ ? RootKey::leading
                                                                  : rootKeyOf(key);
      if (rootKey_ == RootKey::leading) {
        leadingSeen_ = true;
      } else if (rootKey_ != RootKey::unknown) {
        rootKeys.push_back(rootKey_);
      }
    } else if (holdsItems(rootKey_)) {
      field_ = media_item_fields::indexOf(key, field_ + 1);
    } else {
      categoryField_ = key == "id" ? 0 : key == "name" ? 1 : key == "parentId" ? 2 : -1;
    }
    buffer_.clear();
    return true;
  }

  bool on_string_part(std::string_view s, std::size_t, error_code&) {
    if (skip_ == 0) buffer_.append(s);
    return true;
  }

  bool on_string(std::string_view s, std::size_t, error_code&) {
    if (skip_ == 0) scalar({Scalar::Type::string, joined(s)});
    buffer_.clear();
    return true;
  }

  bool on_int64(int64_t i, std::string_view, error_code&) {
    return scalar({Scalar::Type::integer, {}, i}), true;
  }
  bool on_uint64(uint64_t u, std::string_view, error_code&) {
    const bool fits = u <= uint64_t(std::numeric_limits<qint64>::max());
    return scalar({fits ? Scalar::Type::integer : Scalar::Type::bigInteger, {}, qint64(u)}), true;
  }
  bool on_double(double, std::string_view, error_code&) {
    return scalar({Scalar::Type::number}), true;
  }
  bool on_bool(bool b, error_code&) { return scalar({Scalar::Type::boolean, {}, 0, b}), true; }
  bool on_null(error_code&) { return scalar({Scalar::Type::null}), true; }

 private:
  // The room for a list of tens of megabytes, backed by huge pages before it is written.
  static void reserveItems(QList<MediaItem>& list, qsizetype count) {
    list.reserve(count);
    adviseLargeBuffer(list.data(), size_t(list.capacity()) * sizeof(MediaItem));
  }

  std::string_view joined(std::string_view last) {
    if (buffer_.empty()) return last;
    buffer_.append(last);
    return buffer_;
  }

  template <typename F>
  void listOf(RootKey key, F&& f) {
    switch (key) {
      case RootKey::liveCategories:
        f(snapshot.liveCategories);
        break;
      case RootKey::liveStreams:
        f(snapshot.liveStreams);
        break;
      case RootKey::vodCategories:
        f(snapshot.vodCategories);
        break;
      case RootKey::vodStreams:
        f(snapshot.vodStreams);
        break;
      case RootKey::seriesCategories:
        f(snapshot.seriesCategories);
        break;
      case RootKey::seriesList:
        f(snapshot.seriesList);
        break;
      case RootKey::leading:
        f(leadingItems);
        break;
      default:
        break;
    }
  }

  std::string_view rootKeyName() const {
    static constexpr std::string_view kNames[] = {
        "liveCategories", "liveStreams", "vodCategories", "vodStreams", "seriesCategories",
        "seriesList",     "",            "fetchedAt",     "playlistId"};
    return kNames[size_t(rootKey_)];
  }

  // A container where the rules want a scalar, or one nobody reads.
  bool enterOther(bool isObject) {
    if (skip_ > 0) return ++skip_, true;
    if (depth_ == 0) fail("catalog", "must be an object");
    const char* rule = isObject ? "must not be an object" : "must not be a list";
    if (depth_ == 2) {
      breakRoot("must hold objects");
    } else if (depth_ == 1) {
      if (rootKey_ != RootKey::unknown) breakRoot(rule);
    } else if (holdsItems(rootKey_) ? field_ >= 0 : categoryField_ >= 0) {
      breakField(rule);
    }
    skip_ = 1;
    return true;
  }

  void breakRoot(const char* rule) {
    anyBroken = true;
    rootBroken_[size_t(rootKey_)] = Broken{rootKeyName(), rule};
    if (isList(rootKey_)) listOf(rootKey_, [](auto& list) { list.clear(); });
  }

  // For the current field of the element; a later value of the same key replaces it.
  void breakField(const char* rule) {
    if (holdsItems(rootKey_)) {
      itemBroken_[size_t(field_)] = Broken{kFields[size_t(field_)].key, rule};
      seen_ &= ~requiredBit(field_);
    } else {
      categoryBroken_[size_t(categoryField_)] = Broken{kCategoryKeys[size_t(categoryField_)], rule};
      seen_ &= ~(1u << categoryField_);
    }
  }

  static unsigned requiredBit(int field) {
    switch (kFields[size_t(field)].kind) {
      case Kind::id:
        return 1;
      case Kind::name:
        return 2;
      case Kind::type:
        return 4;
      default:
        return 0;
    }
  }

  void startElement() {
    item_ = MediaItem();
    logoKnown_ = false;
    category_ = Category();
    seen_ = 0;
    field_ = -1;
    categoryField_ = -1;
    itemBroken_ = {};
    categoryBroken_ = {};
  }

  // A broken element breaks its whole list, unless the list is given again.
  void finishElement() {
    const auto firstBroken = [](const auto& fields) -> std::optional<Broken> {
      for (const auto& broken : fields)
        if (broken) return broken;
      return std::nullopt;
    };
    if (holdsItems(rootKey_)) {
      if (const auto broken = firstBroken(itemBroken_)) return breakRoot(broken->rule);
      if (seen_ != 0b111) return breakRoot("is missing a required field");
      listOf(rootKey_, [this](auto& list) {
        if constexpr (std::is_same_v<std::decay_t<decltype(list)>, QList<MediaItem>>)
          list.push_back(std::move(item_));
      });
    } else {
      if (const auto broken = firstBroken(categoryBroken_)) return breakRoot(broken->rule);
      if (seen_ != 0b11) return breakRoot("is missing a required field");
      listOf(rootKey_, [this](auto& list) {
        if constexpr (std::is_same_v<std::decay_t<decltype(list)>, QList<Category>>)
          list.push_back(std::move(category_));
      });
    }
  }

  void scalar(const Scalar& v) {
    if (skip_ > 0) return;
    switch (depth_) {
      case 0:
        fail("catalog", "must be an object");
      case 1:
        return rootScalar(v);
      case 2:
        return breakRoot("must hold objects");
      default:
        return holdsItems(rootKey_) ? itemScalar(v) : categoryScalar(v);
    }
  }

  void rootScalar(const Scalar& v) {
    const bool isNull = v.type == Scalar::Type::null;
    const bool isText = v.type == Scalar::Type::string;
    if (rootKey_ == RootKey::unknown) return;
    rootBroken_[size_t(rootKey_)].reset();
    if (isList(rootKey_)) {
      if (!isNull) return breakRoot("must be a list");
      listOf(rootKey_, [](auto& list) { list.clear(); });
      return;
    }
    if (!isNull && !isText) return breakRoot("must be text or null");
    if (rootKey_ == RootKey::fetchedAt)
      snapshot.fetchedAt = isText ? DateTime::tryParse(v.text) : std::nullopt;
    else
      snapshot.playlistId = isText ? std::optional<QString>(toText(v.text)) : std::nullopt;
  }

  void itemScalar(const Scalar& v) {
    if (field_ < 0) return;
    const auto& f = kFields[size_t(field_)];
    const bool isNull = v.type == Scalar::Type::null;
    itemBroken_[size_t(field_)].reset();
    switch (f.kind) {
      case Kind::id:
      case Kind::name:
        if (v.type != Scalar::Type::string) return breakField("must be text");
        (f.kind == Kind::id ? item_.id : item_.name) = placed(v.text);
        seen_ |= f.kind == Kind::id ? 1 : 2;
        return;
      case Kind::type: {
        const auto type =
            v.type == Scalar::Type::string ? contentTypeFromName(v.text) : std::nullopt;
        if (!type) return breakField("must name a content type");
        item_.type = *type;
        seen_ |= 4;
        return;
      }
      case Kind::text:
        if (!isNull && v.type != Scalar::Type::string) return breakField("must be text or null");
        if (isNull)
          (item_.*f.text).reset();
        else
          item_.*f.text = itemText(v.text);  // stays present when empty
        if (field_ == kLogoField) {
          logoKnown_ = !isNull;
          if (!isNull) logoBytes_.assign(v.text);
        }
        return;
      case Kind::flag:
        if (!isNull && v.type != Scalar::Type::boolean)
          return breakField("must be a boolean or null");
        item_.tvArchive = !isNull && v.boolean;
        return;
      case Kind::integer:
        if (!isNull && v.type != Scalar::Type::integer)
          return breakField("must be an integer or null");
        item_.tvArchiveDuration = isNull ? OptionalCount() : OptionalCount(v.integer);
        return;
    }
  }

  // Short texts that repeat across entries are shared; so is a cover that repeats the entry's
  // logo (the usual case).
  QString itemText(std::string_view utf8) {
    if (kSharedFields[size_t(field_)]) return texts_.text(utf8);
    if (field_ == kCoverField && logoKnown_ && logoBytes_ == utf8 && item_.logo) return *item_.logo;
    return placed(utf8);
  }

  // An entry's own text, beside the others in blocks.
  QString placed(std::string_view utf8) {
    return blocks_.utf8(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
  }

  void categoryScalar(const Scalar& v) {
    const bool isText = v.type == Scalar::Type::string;
    if (categoryField_ >= 0) categoryBroken_[size_t(categoryField_)].reset();
    switch (categoryField_) {
      case 0:
      case 1:
        if (!isText) return breakField("must be text");
        (categoryField_ == 0 ? category_.id : category_.name) = toText(v.text);
        seen_ |= categoryField_ == 0 ? 1 : 2;
        return;
      case 2:
        if (!isText && v.type != Scalar::Type::null) return breakField("must be text or null");
        category_.parentId = isText ? std::optional<QString>(toText(v.text)) : std::nullopt;
        return;
      default:
        return;
    }
  }

  EntryCounts hints_;
  bool continuing_ = false;
  bool leadingSeen_ = false;
  int depth_ = 0;
  int skip_ = 0;
  RootKey rootKey_ = RootKey::unknown;
  int field_ = -1;          // index in kFields of the current item key; -1 when unknown
  int categoryField_ = -1;  // 0 id, 1 name, 2 parentId, -1 unknown
  std::string buffer_;      // a key or string that arrives in parts
  MediaItem item_;
  std::string logoBytes_;  // item_.logo as read, when logoKnown_
  bool logoKnown_ = false;
  TextInterner texts_;
  TextBlocks blocks_;
  Category category_;
  unsigned seen_ = 0;  // required fields met in the current element
  std::array<std::optional<Broken>, kFields.size()> itemBroken_{};
  std::array<std::optional<Broken>, 3> categoryBroken_{};
  std::array<std::optional<Broken>, size_t(RootKey::unknown)> rootBroken_{};
};

// --- reading a large catalogue in pieces, several at once ---

// One piece's reading: what its handler built, or nothing when the piece did not read cleanly.
struct Piece {
  std::string_view text;
  bool continuing = false;  // begins inside an entry list (every piece but the first)
  bool closes = false;      // ends inside an entry list (every piece but the last)
  std::optional<CatalogHandler> read;
};

constexpr std::string_view kContinue = "{\"\":[";
constexpr std::string_view kClose = "]}";

void readPiece(Piece& piece) {
  try {
    boost::json::basic_parser<CatalogHandler> parser{boost::json::parse_options{},
                                                     countEntries(piece.text), piece.continuing};
    error_code ec;
    const auto feed = [&](std::string_view bytes, bool more) {
      return !ec && parser.write_some(more, bytes.data(), bytes.size(), ec) == bytes.size();
    };
    if (piece.continuing && !feed(kContinue, true)) return;
    if (!feed(piece.text, piece.closes)) return;
    if (piece.closes && !feed(kClose, false)) return;
    if (!parser.done() || parser.handler().anyBroken) return;
    piece.read.emplace(std::move(parser.handler()));
  } catch (...) {
    // Read again whole, which gives the failure its exact form.
  }
}

// Where to cut a catalogue text into about `count` pieces: just after a '}' followed by ",{",
// the bytes between two entries in the form the cache writes.
std::vector<std::size_t> pieceCuts(std::string_view text, std::size_t count) {
  std::vector<std::size_t> cuts;
  for (std::size_t k = 1; k < count; ++k) {
    const std::size_t from = std::max(text.size() / count * k, cuts.empty() ? 0 : cuts.back() + 2);
    const std::size_t at = text.find("},{", from);
    if (at == std::string_view::npos) break;
    cuts.push_back(at + 1);
  }
  return cuts;
}

QList<MediaItem> joined(std::vector<QList<MediaItem>*> parts) {
  if (parts.empty()) return {};
  if (parts.size() == 1) return std::move(*parts.front());
  std::vector<qsizetype> offsets(parts.size() + 1, 0);
  for (std::size_t i = 0; i < parts.size(); ++i) offsets[i + 1] = offsets[i] + parts[i]->size();
  QList<MediaItem> out;
  out.reserve(offsets.back());
  adviseLargeBuffer(out.data(), std::size_t(out.capacity()) * sizeof(MediaItem));
  touchInParallel(out.data(), std::size_t(offsets.back()) * sizeof(MediaItem));
  out.resize(offsets.back());
  MediaItem* const records = out.data();
  spreadWork(qsizetype(parts.size()), [&](qsizetype i, int) {
    QList<MediaItem>& part = *parts[std::size_t(i)];
    std::move(part.begin(), part.end(), records + offsets[std::size_t(i)]);
    part = {};
  });
  return out;
}

// A large catalogue read as pieces cut between two entries, each piece by its own handler on
// its own thread, then put together. Taken only when it is sure to agree with the whole reading:
// every piece reads cleanly, no rule is broken anywhere, each of the catalogue's keys comes once,
// and every cut lies between two entries of one of the three entry lists (a cut anywhere else,
// say inside a text, leaves a piece that does not read). Otherwise none, and the caller reads the
// text whole.
std::optional<CatalogSnapshot> readInPieces(std::string_view text) {
  constexpr std::size_t kPieceBytes = 2u << 20;
  const std::size_t count = std::min<std::size_t>(std::size_t(spreadWorkers()) * 2,
                                                  text.size() / kPieceBytes);
  if (count < 2) return std::nullopt;
  const std::vector<std::size_t> cuts = pieceCuts(text, count);
  if (cuts.empty()) return std::nullopt;

  std::vector<Piece> pieces(cuts.size() + 1);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::size_t begin = i == 0 ? 0 : cuts[i - 1] + 1;  // past the comma
    const std::size_t end = i < cuts.size() ? cuts[i] : text.size();
    pieces[i].text = text.substr(begin, end - begin);
    pieces[i].continuing = i > 0;
    pieces[i].closes = i < cuts.size();
  }
  spreadWork(qsizetype(pieces.size()), [&](qsizetype i, int) { readPiece(pieces[std::size_t(i)]); });

  // Which list each piece's leading entries belong to: the one the piece before ended in.
  std::vector<RootKey> endsIn(pieces.size());
  std::array<int, std::size_t(RootKey::unknown)> seen{};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].read) return std::nullopt;
    const CatalogHandler& h = *pieces[i].read;
    for (const RootKey key : h.rootKeys)
      if (++seen[std::size_t(key)] > 1) return std::nullopt;
    RootKey last = h.lastRootKey();
    if (last == RootKey::leading) last = endsIn[i - 1];
    endsIn[i] = last;
    if (pieces[i].closes && (!holdsItems(last) || last == RootKey::leading)) return std::nullopt;
  }

  CatalogSnapshot out;
  std::array<std::vector<QList<MediaItem>*>, 3> itemParts;
  const auto itemSlot = [](RootKey key) {
    return key == RootKey::liveStreams ? 0 : key == RootKey::vodStreams ? 1 : 2;
  };
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    CatalogHandler& h = *pieces[i].read;
    if (pieces[i].continuing) itemParts[itemSlot(endsIn[i - 1])].push_back(&h.leadingItems);
    for (const RootKey key : h.rootKeys) {
      switch (key) {
        case RootKey::liveCategories:
          out.liveCategories = std::move(h.snapshot.liveCategories);
          break;
        case RootKey::vodCategories:
          out.vodCategories = std::move(h.snapshot.vodCategories);
          break;
        case RootKey::seriesCategories:
          out.seriesCategories = std::move(h.snapshot.seriesCategories);
          break;
        case RootKey::liveStreams:
          itemParts[0].push_back(&h.snapshot.liveStreams);
          break;
        case RootKey::vodStreams:
          itemParts[1].push_back(&h.snapshot.vodStreams);
          break;
        case RootKey::seriesList:
          itemParts[2].push_back(&h.snapshot.seriesList);
          break;
        case RootKey::fetchedAt:
          out.fetchedAt = h.snapshot.fetchedAt;
          break;
        case RootKey::playlistId:
          out.playlistId = std::move(h.snapshot.playlistId);
          break;
        default:
          break;
      }
    }
  }
  out.liveStreams = joined(itemParts[0]);
  out.vodStreams = joined(itemParts[1]);
  out.seriesList = joined(itemParts[2]);
  return out;
}

}  // namespace

CatalogSnapshot readCatalogText(std::string_view text) {
  if (auto pieces = readInPieces(text)) return std::move(*pieces);
  boost::json::basic_parser<CatalogHandler> parser{boost::json::parse_options{},
                                                   countEntries(text), false};
  error_code ec;
  const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
  if (ec || used != text.size() || !parser.done())
    throw ParseException(QStringLiteral("Unreadable JSON text"));
  return std::move(parser.handler().snapshot);
}

}  // namespace orvane
