#include "catalog/catalog_search_index.h"

#include "catalog/catalog_text.h"
#include "catalog/live_text.h"
#include "catalog/search_text.h"
#include "core/utils/text_rules.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

namespace {

// Texts are packed one after another into a byte buffer, each followed by a 0 byte, every UTF-16
// code unit written on its own in 1 to 3 bytes the way UTF-8 writes a code point (U+0000 as
// C0 80, so 0 only ever ends a text). The code is prefix-free and tells lead bytes from
// continuation bytes, so a needle packed the same way occurs in the buffer exactly where its
// text occurs in one of the texts, and never across the end of one.
void packUnits(std::string& out, QStringView text) {
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    if (c != 0 && c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
}

std::string packed(QStringView text) {
  std::string out;
  out.reserve(std::size_t(text.size()));
  packUnits(out, text);
  return out;
}

struct Column {
  std::string bytes;
  std::vector<std::uint32_t> starts;  // where each text begins

  void add(QStringView text) {
    starts.push_back(std::uint32_t(bytes.size()));
    packUnits(bytes, text);
    bytes += '\0';
  }

  int count() const { return int(starts.size()); }

  // The first text at or after `from` that holds the needle; count() when none does.
  int firstHolding(const std::string& needle, int from) const {
    if (from >= count()) return count();
    if (needle.empty()) return from;
    const char* begin = bytes.data() + starts[std::size_t(from)];
    const char* end = bytes.data() + bytes.size();
#if defined(__GLIBC__)
    const void* hit = ::memmem(begin, std::size_t(end - begin), needle.data(), needle.size());
    if (hit == nullptr) return count();
    const auto at = std::uint32_t(static_cast<const char*>(hit) - bytes.data());
#else
    const char* hit = std::search(begin, end, std::boyer_moore_horspool_searcher(
                                                  needle.begin(), needle.end()));
    if (hit == end) return count();
    const auto at = std::uint32_t(hit - bytes.data());
#endif
    return int(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
  }
};

// The next text holding a needle, remembered: queries ask for ever later positions.
class Finder {
 public:
  Finder(const Column& column, std::string needle) : column_(&column), needle_(std::move(needle)) {}

  int next(int from) {
    if (found_ < from || searchedFrom_ > from) {
      found_ = column_->firstHolding(needle_, from);
      searchedFrom_ = from;
    }
    return found_;
  }

 private:
  const Column* column_;
  std::string needle_;
  int found_ = -1;
  int searchedFrom_ = 0;
};

}  // namespace

struct CatalogSearchIndex::Names {
  Column folded;
  Column stripped;  // the folded names without anything but a-z and 0-9
};

namespace {

std::unique_ptr<CatalogSearchIndex::Names> prepareNames(const QList<MediaItem>& items) {
  auto names = std::make_unique<CatalogSearchIndex::Names>();
  names->folded.starts.reserve(std::size_t(items.size()));
  names->stripped.starts.reserve(std::size_t(items.size()));
  names->folded.bytes.reserve(std::size_t(items.size()) * 24);
  names->stripped.bytes.reserve(std::size_t(items.size()) * 20);
  QString folded;
  for (const MediaItem& item : items) {
    // foldSearchText, into one reused buffer
    live_text::foldTrInto(item.name, folded);
    names->folded.add(folded);
    names->stripped.starts.push_back(std::uint32_t(names->stripped.bytes.size()));
    for (const QChar c : folded) {
      if (catalog_text::isLowerAlnum(c.unicode())) names->stripped.bytes += char(c.unicode());
    }
    names->stripped.bytes += '\0';
  }
  return names;
}

// A query word: found as it is in the folded name, or without punctuation in the stripped one.
struct Piece {
  Finder whole;
  std::optional<Finder> bare;

  int next(int from) {
    const int a = whole.next(from);
    return bare ? std::min(a, bare->next(from)) : a;
  }
};

// The first name at or after `from` that holds every piece; leaps to the furthest next holder of
// any piece until all agree.
int nextHoldingAll(std::vector<Piece>& pieces, int from, int count) {
  int at = from;
  while (at < count) {
    int furthest = at;
    for (Piece& piece : pieces) furthest = std::max(furthest, piece.next(at));
    if (furthest == at) return at;
    at = furthest;
  }
  return count;
}

}  // namespace

CatalogSearchIndex::CatalogSearchIndex(CatalogSnapshot snapshot)
    : snapshot_(std::move(snapshot)), signature_(signatureOf(snapshot_)) {}

CatalogSearchIndex::~CatalogSearchIndex() = default;
CatalogSearchIndex::CatalogSearchIndex(CatalogSearchIndex&&) noexcept = default;
CatalogSearchIndex& CatalogSearchIndex::operator=(CatalogSearchIndex&&) noexcept = default;

int CatalogSearchIndex::signatureOf(const CatalogSnapshot& snapshot) {
  const qint64 fetched = snapshot.fetchedAt ? snapshot.fetchedAt->microsecondsSinceEpoch() : -1;
  const size_t hash = qHashMulti(0, fetched, snapshot.fetchedAt.has_value(),
                                 snapshot.liveStreams.size(), snapshot.vodStreams.size(),
                                 snapshot.seriesList.size());
  return int(hash ^ (hash >> 32));
}

QList<MediaItem> CatalogSearchIndex::live(QStringView query) const {
  return search(snapshot_.liveStreams, live_, query);
}

QList<MediaItem> CatalogSearchIndex::vod(QStringView query) const {
  return search(snapshot_.vodStreams, vod_, query);
}

QList<MediaItem> CatalogSearchIndex::series(QStringView query) const {
  return search(snapshot_.seriesList, series_, query);
}

// The same answer as walking the names with matchesSearchQuery and stopping at the 40th match.
// A name matches when (a) it holds the folded query, or (b) for a stripped query of two or more
// characters its stripped form holds the stripped query, or (c) it holds every word of the query
// (as it is, or stripped in the stripped form). A name that holds the whole query holds each of
// its words, so (a) never adds a match to (c); neither does (b) unless a word strips to nothing.
// A word of letters and digits only that a name holds, its stripped form holds too, so such a
// word is looked for in the stripped names alone.
QList<MediaItem> CatalogSearchIndex::search(const QList<MediaItem>& items,
                                            std::unique_ptr<Names>& names,
                                            QStringView query) const {
  const QString trimmed = trimText(query);
  if (trimmed.isEmpty()) return {};
  if (!names) names = prepareNames(items);
  const int count = names->folded.count();
  const SearchQuery prepared(trimmed);

  std::vector<Piece> pieces;
  bool wordStripsToNothing = false;
  for (qsizetype i = 0; i < prepared.pieces().size(); ++i) {
    const QString& word = prepared.pieces()[i];
    const QString& bareWord = prepared.strippedPieces()[i];
    wordStripsToNothing = wordStripsToNothing || bareWord.isEmpty();
    if (word == bareWord) {
      pieces.push_back(Piece{Finder(names->stripped, packed(bareWord)), std::nullopt});
      continue;
    }
    Piece piece{Finder(names->folded, packed(word)), std::nullopt};
    if (!bareWord.isEmpty()) piece.bare.emplace(names->stripped, packed(bareWord));
    pieces.push_back(std::move(piece));
  }
  std::optional<Finder> bare;
  if (wordStripsToNothing && prepared.stripped().size() >= 2) {
    bare.emplace(names->stripped, packed(prepared.stripped()));
  }

  QList<MediaItem> out;
  for (int from = 0; out.size() < kMaxResults;) {
    int at = bare ? bare->next(from) : count;
    at = std::min(at, nextHoldingAll(pieces, from, at));
    if (at >= count) break;
    out.append(items.at(at));
    from = at + 1;
  }
  return out;
}

}  // namespace orvane
