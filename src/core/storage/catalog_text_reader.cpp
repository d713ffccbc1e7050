/*
 * Reads the catalogue cache's JSON text into a CatalogSnapshot with a Boost.JSON event parser
 * rather than a document tree. CatalogHandler receives each parser event and tracks its depth
 * (root map, list, entry) and the current root key or entry field. It builds one MediaItem or
 * Category at a time and appends it to the matching snapshot list when the entry's closing brace
 * arrives. Containers under unknown keys are counted through and ignored, while a value of the
 * wrong kind at a known place sets an error and stops the parse. Before parsing, readCatalogText
 * counts entries per kind with a plain text search and reserves the item lists, so the handler
 * only appends.
 */
#include "core/storage/catalog_text_reader.h"

#include "core/platform/memory_advice.h"

#include <boost/json/basic_parser_impl.hpp>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>

namespace orvane {

namespace {

namespace json = boost::json;
using boost::system::error_code;

// The root members the reader knows. The six list keys come first and end with seriesList, because
// isList tests membership by comparing against seriesList; a new list key placed after it would be
// read as a non-list.
enum class RootKey {
  liveCategories,
  liveStreams,
  vodCategories,
  vodStreams,
  seriesCategories,
  seriesList,
  fetchedAt,
  playlistId,
  other
};

// The members of a catalogue entry or category, as the record readers know them.
enum class Field { id, name, type, parentId, text, tvArchive, tvArchiveDuration, other };

// Linear search over eight exact names. Any other key, including one in other letter case, maps to
// other, whose value is then ignored or skipped.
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
  for (const auto& [name, which] : kKeys) {
    if (name == key) return which;
  }
  return RootKey::other;
}

// The three lists whose elements are MediaItems; the other three list keys hold Categories.
bool isItemList(RootKey key) {
  return key == RootKey::liveStreams || key == RootKey::vodStreams || key == RootKey::seriesList;
}

// Relies on enum order: for example fetchedAt and playlistId compare greater than seriesList, so
// they are not lists.
bool isList(RootKey key) { return key <= RootKey::seriesList; }

// The optional texts of a catalogue entry.
std::optional<QString> MediaItem::*itemTextField(std::string_view key) {
  // Maps the JSON key of each optional text member of MediaItem to that member. It gives null for
  // any other key, which setField then treats as other.
  static constexpr std::pair<std::string_view, std::optional<QString> MediaItem::*> kTexts[] = {
      {"streamId", &MediaItem::streamId},
      {"categoryId", &MediaItem::categoryId},
      {"logo", &MediaItem::logo},
      {"streamUrl", &MediaItem::streamUrl},
      {"containerExtension", &MediaItem::containerExtension},
      {"plot", &MediaItem::plot},
      {"rating", &MediaItem::rating},
      {"releaseDate", &MediaItem::releaseDate},
      {"duration", &MediaItem::duration},
      {"genre", &MediaItem::genre},
      {"cover", &MediaItem::cover},
      {"director", &MediaItem::director},
      {"cast", &MediaItem::cast},
      {"epgChannelId", &MediaItem::epgChannelId}};
  for (const auto& [name, member] : kTexts) {
    if (name == key) return member;
  }
  return nullptr;
}

// The size is passed, so the view need not be null-terminated.
QString toText(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Builds the snapshot from the parser's events. Any value that breaks a record's rules stops
// the parse.
class CatalogHandler {
 public:
  // basic_parser reads these limits from the handler; the largest size_t leaves each size
  // unbounded.
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);

  // Filled as elements finish; readCatalogText moves it out only after the whole text has parsed.
  CatalogSnapshot snapshot;

  bool on_document_begin(error_code&) { return true; }
  bool on_document_end(error_code&) { return true; }

  // Depth 0 to 1 opens the root map and depth 2 to 3 opens a list element. Under an unknown root
  // key or entry field, a map starts a skipped span. Any other map, for example one under
  // fetchedAt or inside a known entry field, fails.
  bool on_object_begin(error_code& ec) {
    if (skip_ > 0 || pendingSkip()) return enterSkip();
    switch (depth_) {
      case 0:
        depth_ = 1;
        return true;
      case 2:
        startElement();
        depth_ = 3;
        return true;
      default:
        return fail(ec);  // a list key or an entry field holding a map
    }
  }

  // Closing an entry runs finishElement, which fails the parse when a required field was never
  // seen. Outside skipped spans, any other map close is the root's.
  bool on_object_end(std::size_t, error_code& ec) {
    if (skip_ > 0) return leaveSkip();
    if (depth_ == 3) {
      depth_ = 2;
      return finishElement() || fail(ec);
    }
    depth_ = 0;  // the root
    return true;
  }

  // A list opens only as the value of a list key in the root map. list_ keeps its kind so that
  // startElement, setField and finishElement know whether elements are items or categories.
  bool on_array_begin(error_code& ec) {
    if (skip_ > 0 || pendingSkip()) return enterSkip();
    if (depth_ == 1 && isList(rootKey_)) {
      list_ = rootKey_;
      depth_ = 2;
      return true;
    }
    return fail(ec);
  }

  // Outside a skipped span, only a root list can be open, so closing an array always returns to
  // the root map.
  bool on_array_end(std::size_t, error_code&) {
    if (skip_ > 0) return leaveSkip();
    depth_ = 1;
    return true;
  }

  // A key split across parser buffers arrives in parts; they gather in key_ and are completed in
  // on_key.
  bool on_key_part(json::string_view s, std::size_t, error_code&) {
    if (skip_ == 0) key_.append(s.data(), s.size());
    return true;
  }

  // When parts were gathered, the last piece is appended and the whole key is used; otherwise the
  // view into the parser's buffer is used directly. At depth 1 the key selects the root member,
  // and inside an entry it selects the field.
  bool on_key(json::string_view s, std::size_t, error_code&) {
    if (skip_ > 0) return true;
    std::string_view key(s.data(), s.size());
    if (!key_.empty()) {
      key_.append(s.data(), s.size());
      key = key_;
    }
    if (depth_ == 1) {
      rootKey_ = rootKeyOf(key);
    } else {
      setField(key);
    }
    key_.clear();
    return true;
  }

  bool on_string_part(json::string_view s, std::size_t, error_code&) {
    if (skip_ == 0) text_.append(s.data(), s.size());
    return true;
  }

  // Text is accepted only as a root member's value or an entry field's value; a string placed
  // directly in a list (depth 2) fails.
  bool on_string(json::string_view s, std::size_t, error_code& ec) {
    if (skip_ > 0) return true;
    std::string_view value(s.data(), s.size());
    if (!text_.empty()) {
      text_.append(s.data(), s.size());
      value = text_;
    }
    const bool ok = depth_ == 1 ? rootText(value) : depth_ == 3 ? fieldText(value) : false;
    text_.clear();
    return ok || fail(ec);
  }

  // The digits themselves are not kept; only the final int64, uint64 or double event counts.
  bool on_number_part(json::string_view, error_code&) { return true; }

  bool on_int64(std::int64_t i, json::string_view, error_code& ec) {
    return scalar(ec, [&] { return fieldInt(i); });
  }

  // Values above qint64's maximum fail rather than wrap; for example 2^63 is refused.
  bool on_uint64(std::uint64_t u, json::string_view, error_code& ec) {
    return scalar(ec, [&] {
      return u <= std::uint64_t(std::numeric_limits<qint64>::max()) && fieldInt(qint64(u));
    });
  }

  // No read field takes a fraction. A double is accepted only where scalar ignores it first:
  // inside skipped spans, under unknown root keys and at unknown fields.
  bool on_double(double, json::string_view, error_code& ec) {
    return scalar(ec, [] { return false; });
  }

  // Only tvArchive takes a boolean; true or false at any other read field fails.
  bool on_bool(bool b, error_code& ec) {
    return scalar(ec, [&] {
      if (field_ != Field::tvArchive) return false;
      item_.tvArchive = b;
      return true;
    });
  }

  // Null clears an optional member, and id and name refuse it, as does type for items. A null type
  // on a category is ignored because categories have no type. A null tvArchive reads as false.
  bool on_null(error_code& ec) {
    if (skip_ > 0) return true;
    if (depth_ == 1) return rootNull();
    if (depth_ != 3) return fail(ec);  // a list element that is not an object
    switch (field_) {
      case Field::id:
      case Field::name:
        return fail(ec);
      case Field::type:
        return isItem() ? fail(ec) : true;
      case Field::parentId:
        if (!isItem()) category_.parentId.reset();
        return true;
      case Field::text:
        item_.*text_field_ = std::nullopt;
        return true;
      case Field::tvArchive:
        item_.tvArchive = false;
        return true;
      case Field::tvArchiveDuration:
        item_.tvArchiveDuration.reset();
        return true;
      case Field::other:
        return true;
    }
    return true;
  }

  bool on_comment_part(json::string_view, error_code&) { return true; }
  bool on_comment(json::string_view, error_code&) { return true; }

 private:
  // Any error code makes basic_parser stop, and write_some reports it. readCatalogText only checks
  // that some error was set.
  static bool fail(error_code& ec) {
    ec = error_code(EINVAL, boost::system::generic_category());
    return false;
  }

  bool isItem() const { return isItemList(list_); }

  // A container met where nothing of it is read: an unknown root key or entry field.
  bool pendingSkip() const {
    return (depth_ == 1 && rootKey_ == RootKey::other) || (depth_ == 3 && field_ == Field::other);
  }
  // skip_ counts the containers open inside the ignored value, and every event is accepted and
  // dropped while it is above zero. For "x":[{},{}] under an unknown key, skip_ goes 1, 2, 1, 2,
  // 1, 0, and the outer array's close returns it to zero.
  bool enterSkip() {
    ++skip_;
    return true;
  }
  bool leaveSkip() {
    --skip_;
    return true;
  }

  // Shared gate for numbers and booleans. They are ignored in skipped spans and at unknown fields,
  // and refused directly in a list or under a known root key. Otherwise the value goes to assign,
  // and a false result fails the parse.
  template <typename F>
  bool scalar(error_code& ec, F&& assign) {
    if (skip_ > 0) return true;
    // At the root only unknown keys may hold numbers or booleans.
    if (depth_ == 1) return rootKey_ == RootKey::other || fail(ec);
    if (depth_ != 3) return fail(ec);
    if (field_ == Field::other) return true;
    return assign() || fail(ec);
  }

  // fetchedAt always succeeds here, and the snapshot keeps whatever tryParse returned for the
  // text.
  bool rootText(std::string_view value) {
    switch (rootKey_) {
      case RootKey::fetchedAt:
        snapshot.fetchedAt = DateTime::tryParse(value);
        return true;
      case RootKey::playlistId:
        snapshot.playlistId = toText(value);
        return true;
      case RootKey::other:
        return true;
      default:
        return false;  // a list key holding text
    }
  }

  // A null list empties that snapshot list, which also drops entries an earlier occurrence of the
  // same key had added.
  bool rootNull() {
    switch (rootKey_) {
      case RootKey::fetchedAt:
        snapshot.fetchedAt.reset();
        return true;
      case RootKey::playlistId:
        snapshot.playlistId.reset();
        return true;
      case RootKey::other:
        return true;
      default:
        clearList(rootKey_);  // null reads as an empty list
        return true;
    }
  }

  // Resets the element and its seen flags so nothing leaks from the previous element. field_ is
  // other until the first key arrives.
  void startElement() {
    if (isItem()) {
      item_ = MediaItem();
    } else {
      category_ = Category();
    }
    seenId_ = seenName_ = seenType_ = false;
    field_ = Field::other;
  }

  // id and name apply to both kinds. Item fields are recognised only in item lists and parentId
  // only in category lists, so for example a "logo" key in a category is ignored. text_field_ is
  // reset first so that it is set only while field_ is text.
  void setField(std::string_view key) {
    text_field_ = nullptr;
    if (key == "id") {
      field_ = Field::id;
    } else if (key == "name") {
      field_ = Field::name;
    } else if (isItem()) {
      if (key == "type") {
        field_ = Field::type;
      } else if (key == "tvArchive") {
        field_ = Field::tvArchive;
      } else if (key == "tvArchiveDuration") {
        field_ = Field::tvArchiveDuration;
      } else if ((text_field_ = itemTextField(key))) {
        field_ = Field::text;
      } else {
        field_ = Field::other;
      }
    } else {
      field_ = key == "parentId" ? Field::parentId : Field::other;
    }
  }

  // Marks required fields as seen, and a repeated key overwrites the earlier value. type must be a
  // name that contentTypeFromName accepts, and text for tvArchive or tvArchiveDuration fails.
  bool fieldText(std::string_view value) {
    switch (field_) {
      case Field::id:
        (isItem() ? item_.id : category_.id) = toText(value);
        seenId_ = true;
        return true;
      case Field::name:
        (isItem() ? item_.name : category_.name) = toText(value);
        seenName_ = true;
        return true;
      case Field::type: {
        if (!isItem()) return true;
        const std::optional<ContentType> type = contentTypeFromName(value);
        if (!type) return false;
        item_.type = *type;
        seenType_ = true;
        return true;
      }
      case Field::parentId:
        category_.parentId = toText(value);
        return true;
      case Field::text:
        item_.*text_field_ = toText(value);
        return true;
      case Field::tvArchive:
      case Field::tvArchiveDuration:
        return false;
      case Field::other:
        return true;
    }
    return false;
  }

  // Only tvArchiveDuration takes an integer; for example an integer id fails the parse.
  bool fieldInt(qint64 value) {
    if (field_ != Field::tvArchiveDuration) return false;
    item_.tvArchiveDuration = value;
    return true;
  }

  // An item needs id, name and type, and a category needs id and name. The element is moved into
  // its list, and startElement resets it before reuse.
  bool finishElement() {
    if (!seenId_ || !seenName_) return false;
    if (isItem()) {
      if (!seenType_) return false;
      listOf(list_).append(std::move(item_));
    } else {
      categoriesOf(list_).append(std::move(category_));
    }
    return true;
  }

  // Any key other than liveStreams or vodStreams falls through to seriesList, so only item list
  // keys may be passed.
  QList<MediaItem>& listOf(RootKey key) {
    return key == RootKey::liveStreams  ? snapshot.liveStreams
           : key == RootKey::vodStreams ? snapshot.vodStreams
                                        : snapshot.seriesList;
  }

  // Any key other than liveCategories or vodCategories falls through to seriesCategories.
  QList<Category>& categoriesOf(RootKey key) {
    return key == RootKey::liveCategories  ? snapshot.liveCategories
           : key == RootKey::vodCategories ? snapshot.vodCategories
                                           : snapshot.seriesCategories;
  }

  void clearList(RootKey key) {
    if (isItemList(key)) {
      listOf(key).clear();
    } else {
      categoriesOf(key).clear();
    }
  }

  int depth_ = 0;  // 0 outside, 1 in the root map, 2 in a list, 3 in an entry
  int skip_ = 0;   // nesting inside a value that is not read
  // The last key read in the root map; it stays set while that member's value is read.
  RootKey rootKey_ = RootKey::other;
  // The list currently open, set when its array begins; it decides item versus category.
  RootKey list_ = RootKey::other;
  Field field_ = Field::other;
  // Set by setField only when the field is one of the item text members.
  std::optional<QString> MediaItem::*text_field_ = nullptr;
  MediaItem item_;
  Category category_;
  bool seenId_ = false;
  bool seenName_ = false;
  bool seenType_ = false;
  // Pieces of a key or string split across parser buffers; empty between values.
  std::string key_;
  std::string text_;
};

// Entries of each kind, counted from their "type" members as this app writes them. Used only to
// size the lists up front: growing a list of 100,000 entries step by step costs more than the
// parse itself. A count that is off only costs that growth.
struct KindCounts {
  qsizetype live = 0;
  qsizetype vod = 0;
  qsizetype series = 0;
};

// Counts "type":" followed by a kind name and its closing quote, with no spaces around the colon.
// For example, text holding "type":"vod" twice gives vod = 2. Other spacing or the marker inside
// another string changes the count, which only affects the reservation.
KindCounts countKinds(std::string_view text) {
  static constexpr std::string_view kMarker = "\"type\":\"";
  KindCounts counts;
  for (size_t at = text.find(kMarker); at != std::string_view::npos;
       at = text.find(kMarker, at + kMarker.size())) {
    // Up to seven characters after the marker, enough for series plus its quote; substr shortens
    // it at the end of the text.
    const std::string_view rest = text.substr(at + kMarker.size(), 7);
    if (rest.starts_with("live\"")) {
      ++counts.live;
    } else if (rest.starts_with("vod\"")) {
      ++counts.vod;
    } else if (rest.starts_with("series\"")) {
      ++counts.series;
    }
  }
  return counts;
}

}  // namespace

std::optional<CatalogSnapshot> readCatalogText(std::string_view text) {
  json::basic_parser<CatalogHandler> parser(json::parse_options{});
  const KindCounts counts = countKinds(text);
  // The lists are reserved on the handler's own snapshot so the parser appends into pre-sized
  // buffers; each reserved buffer is passed to adviseLargeBuffer with its byte size.
  CatalogSnapshot& snapshot = parser.handler().snapshot;
  for (auto [list, count] :
       {std::pair{&snapshot.liveStreams, counts.live}, std::pair{&snapshot.vodStreams, counts.vod},
        std::pair{&snapshot.seriesList, counts.series}}) {
    list->reserve(count);
    if (count > 0) adviseLargeBuffer(list->data(), size_t(count) * sizeof(MediaItem));
  }
  error_code ec;
  // The whole text goes in one call with more set to false, so the end of input is the end of the
  // document. The result counts only with no error, a complete document and every byte consumed.
  const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
  if (ec || !parser.done() || used != text.size()) return std::nullopt;
  return std::move(parser.handler().snapshot);
}

}  // namespace orvane
