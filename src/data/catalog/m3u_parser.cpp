#include "data/catalog/m3u_parser.h"

#include "data/catalog/xtream_client.h"

#include <QFile>


#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/errors/network_exception.h"
#include "core/errors/parse_exception.h"
#include "core/platform/memory_advice.h"
#include "core/utils/background.h"
#include "core/utils/http_client.h"
#include "core/utils/playlist_url_resolver.h"
#include "core/utils/spread_work.h"
#include "core/utils/text_rules.h"
#include "core/utils/user_agents.h"
#include "core/utils/utf8_text.h"
#include "models/text_blocks.h"

namespace orvane {

namespace {

using namespace std::chrono_literals;
using Bytes = std::string_view;  // a slice of the UTF-8 playlist; a null data() means absent

// ---- UTF-8 white space: the Unicode spaces and U+FEFF that trimming removes

bool isAsciiSpace(unsigned char b) { return b == ' ' || (b >= 0x09 && b <= 0x0D); }

bool isThreeByteSpace(unsigned char a, unsigned char b, unsigned char c) {
  switch (a) {
    case 0xE1:
      return b == 0x9A && c == 0x80;  // U+1680
    case 0xE2:
      if (b == 0x80) return c <= 0x8A || c == 0xA8 || c == 0xA9 || c == 0xAF;  // c >= 0x80 here
      return b == 0x81 && c == 0x9F;                                           // U+205F
    case 0xE3:
      return b == 0x80 && c == 0x80;  // U+3000
    case 0xEF:
      return b == 0xBB && c == 0xBF;  // U+FEFF
    default:
      return false;
  }
}

qsizetype leadingSpace(Bytes s) {
  const auto b = static_cast<unsigned char>(s[0]);
  if (b < 0x80) return isAsciiSpace(b) ? 1 : 0;
  if (s.size() >= 2 && b == 0xC2 && static_cast<unsigned char>(s[1]) == 0xA0) return 2;
  if (s.size() >= 3 && (static_cast<unsigned char>(s[2]) & 0xC0) == 0x80 &&
      isThreeByteSpace(b, s[1], s[2]))
    return 3;
  return 0;
}

qsizetype trailingSpace(Bytes s) {
  const qsizetype n = s.size();
  const auto b = static_cast<unsigned char>(s[n - 1]);
  if (b < 0x80) return isAsciiSpace(b) ? 1 : 0;
  if (n >= 2 && static_cast<unsigned char>(s[n - 2]) == 0xC2 && b == 0xA0) return 2;
  if (n >= 3 && isThreeByteSpace(s[n - 3], s[n - 2], b)) return 3;
  return 0;
}

Bytes trimLeft(Bytes s) {
  while (!s.empty()) {
    const qsizetype n = leadingSpace(s);
    if (n == 0) break;
    s.remove_prefix(n);
  }
  return s;
}

Bytes trim(Bytes s) {
  s = trimLeft(s);
  while (!s.empty()) {
    const qsizetype n = trailingSpace(s);
    if (n == 0) break;
    s.remove_suffix(n);
  }
  return s;
}

// ---- ASCII case-insensitive search; `needle` is lower-case ASCII

template <typename Unit>
inline char32_t lowerAscii(Unit c) {
  const auto u = static_cast<char32_t>(static_cast<std::make_unsigned_t<Unit>>(c));
  return (u >= 'A' && u <= 'Z') ? u + 32 : u;
}

template <typename Unit>
bool equalsAt(const Unit* p, Bytes needle) {
  for (size_t i = 0; i < needle.size(); ++i)
    if (lowerAscii(p[i]) != static_cast<char32_t>(needle[i])) return false;
  return true;
}

template <typename Unit>
bool startsWithCI(const Unit* p, const Unit* end, Bytes needle) {
  return end - p >= static_cast<qsizetype>(needle.size()) && equalsAt(p, needle);
}

template <typename Unit>
bool containsCI(const Unit* p, const Unit* end, Bytes needle) {
  const auto n = static_cast<qsizetype>(needle.size());
  if (end - p < n) return false;
  const char32_t first = static_cast<char32_t>(needle[0]);
  for (const Unit* last = end - n; p <= last; ++p) {
    if (lowerAscii(*p) == first && equalsAt(p, needle)) return true;
  }
  return false;
}

bool containsCI(Bytes s, Bytes needle) { return containsCI(s.data(), s.data() + s.size(), needle); }

bool endsWithCI(Bytes s, Bytes needle) {
  return s.size() >= needle.size() && equalsAt(s.data() + s.size() - needle.size(), needle);
}

bool isAscii(Bytes s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Whether the Unicode lower-case form of the text holds one of the needles. ASCII text needs no
// decoding; other text goes through the full mapping ("İ" lowers to "i" and a combining dot).
bool lowerContainsAny(Bytes s, std::initializer_list<Bytes> needles) {
  if (isAscii(s)) {
    for (const Bytes n : needles)
      if (containsCI(s, n)) return true;
    return false;
  }
  const QString lower = QString::fromUtf8(s.data(), s.size()).toLower();
  for (const Bytes n : needles)
    if (lower.contains(QLatin1String(n.data(), n.size()))) return true;
  return false;
}

// ---- HTML test, over UTF-8 bytes or UTF-16 text

template <typename Unit>
bool looksLikeHtmlAfterSpace(const Unit* p, const Unit* end) {
  if (startsWithCI(p, end, "<!doctype") || startsWithCI(p, end, "<html")) return true;
  // A playlist that names the service in a channel is still a playlist.
  return !containsCI(p, end, "#extm3u") && containsCI(p, end, "cloudflare");
}

bool looksLikeHtmlUtf8(Bytes text) {
  const Bytes rest = trimLeft(text);
  return looksLikeHtmlAfterSpace(rest.data(), rest.data() + rest.size());
}

bool isBlankUtf8(Bytes text) { return trim(text).empty(); }

// ---- one entry

struct Attributes {
  Bytes tvgLogo, logo, group, tvgId;
};

// The first `name="` of each attribute anywhere in the line, name in any case, value up to the
// next quote.
Attributes findAttributes(Bytes line) {
  Attributes a;
  for (size_t q = line.find('"'); q != Bytes::npos; q = line.find('"', q + 1)) {
    if (q == 0 || line[q - 1] != '=') continue;
    const size_t close = line.find('"', q + 1);
    if (close == Bytes::npos) break;
    const Bytes value(line.data() + q + 1, close - q - 1);
    const Bytes before = line.substr(0, q - 1);
    if (!a.tvgLogo.data() && endsWithCI(before, "tvg-logo")) a.tvgLogo = value;
    if (!a.logo.data() && endsWithCI(before, "logo")) a.logo = value;
    if (!a.group.data() && endsWithCI(before, "group-title")) a.group = value;
    if (!a.tvgId.data() && endsWithCI(before, "tvg-id")) a.tvgId = value;
  }
  return a;
}

// The title after the last comma; absent when there is none.
Bytes extractName(Bytes line) {
  const size_t comma = line.rfind(',');
  if (comma == Bytes::npos || comma + 1 == line.size()) return {};
  return trim(line.substr(comma + 1));
}

bool isAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool endsUrlPart(Bytes line, size_t at) { return at == line.size() || line[at] == '?'; }

// The first "." + 2 to 4 letters or digits that ends the line or comes before "?".
Bytes extFromUrl(Bytes line) {
  for (size_t dot = line.find('.'); dot != Bytes::npos; dot = line.find('.', dot + 1)) {
    size_t run = 0;
    while (run < 5 && dot + 1 + run < line.size() && isAsciiAlnum(line[dot + 1 + run])) ++run;
    if (run >= 2 && run <= 4 && endsUrlPart(line, dot + 1 + run)) return line.substr(dot + 1, run);
  }
  return {};
}

// The digits of the first "/<digits>.<ts|m3u8|mp4|mkv|avi>" that ends the line or comes before
// "?"; extension in any case.
Bytes streamIdFromUrl(Bytes line) {
  static constexpr Bytes kExtensions[] = {"ts", "m3u8", "mp4", "mkv", "avi"};
  for (size_t slash = line.find('/'); slash != Bytes::npos; slash = line.find('/', slash + 1)) {
    size_t end = slash + 1;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    if (end == slash + 1 || end == line.size() || line[end] != '.') continue;
    const Bytes rest = line.substr(end + 1);
    for (const Bytes ext : kExtensions) {
      if (rest.size() >= ext.size() && equalsAt(rest.data(), ext) && endsUrlPart(rest, ext.size()))
        return line.substr(slash + 1, end - slash - 1);
    }
  }
  return {};
}

bool hasExplicitHttpsPort443(Bytes line) {
  if (!startsWithCI(line.data(), line.data() + line.size(), "https://")) return false;
  size_t i = 8;
  while (i < line.size() && line[i] != ':' && line[i] != '/') ++i;
  return line.substr(i, 4) == ":443" && (i + 4 == line.size() || line[i + 4] == '/');
}

QString toQString(Bytes s) {
  return utf8Text(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
}

// What the lower-cased URL says about the kind of entry.
struct UrlHints {
  bool series = false;   // "/series/"
  bool movie = false;    // "/movie/"
  bool live = false;     // "/live/"
  bool vodPath = false;  // "/vod/"
  bool vodFile = false;  // ".mp4" or ".mkv"
};

UrlHints urlHints(Bytes url) {
  if (!isAscii(url)) {
    return {lowerContainsAny(url, {"/series/"}), lowerContainsAny(url, {"/movie/"}),
            lowerContainsAny(url, {"/live/"}), lowerContainsAny(url, {"/vod/"}),
            lowerContainsAny(url, {".mp4", ".mkv"})};
  }
  UrlHints h;
  const char* const end = url.data() + url.size();
  for (const char* p = url.data(); p < end; ++p) {
    if (*p == '/') {
      h.series = h.series || startsWithCI(p, end, "/series/");
      h.movie = h.movie || startsWithCI(p, end, "/movie/");
      h.live = h.live || startsWithCI(p, end, "/live/");
      h.vodPath = h.vodPath || startsWithCI(p, end, "/vod/");
    } else if (*p == '.') {
      h.vodFile = h.vodFile || startsWithCI(p, end, ".mp4") || startsWithCI(p, end, ".mkv");
    }
  }
  return h;
}

// "m3u_" and the entry's number.
QString entryId(size_t n, TextBlocks& texts) {
  char text[32] = "m3u_";
  const auto [end, error] = std::to_chars(text + 4, text + sizeof text, n);
  return texts.utf8(QByteArrayView(text, end - text));
}

// ---- the whole playlist

struct Group {
  QString text;
  bool series;
  bool vod;
};

// A file is read in pieces of this size, twice (groups and counts, then the records), so that it
// never sits in memory whole beside the catalogue made from it.
constexpr qsizetype kFilePiece = qsizetype{1} << 20;

// The file or its contents changed between the two passes, or a read failed.
struct UnreadableFile {};

// The HTML test of looksLikeHtmlUtf8, fed the text in pieces that end at line ends (none of the
// words it looks for holds a line end).
class HtmlWatch {
 public:
  void feed(Bytes lines) {
    if (!started_) {
      const Bytes rest = trimLeft(lines);
      if (!rest.empty()) {
        started_ = true;
        const char* const end = rest.data() + rest.size();
        html_ =
            startsWithCI(rest.data(), end, "<!doctype") || startsWithCI(rest.data(), end, "<html");
      }
    }
    if (!extm3u_) extm3u_ = containsCI(lines, "#extm3u");
    if (!extm3u_ && !cloudflare_) cloudflare_ = containsCI(lines, "cloudflare");
  }
  bool looksLikeHtml() const { return html_ || (!extm3u_ && cloudflare_); }

 private:
  bool started_ = false, html_ = false, extm3u_ = false, cloudflare_ = false;
};

// Reads `file` from where it stands to its end, or `limit` bytes of it, in pieces of whole lines
// (but for the last one) of about `piece` bytes and hands each to `use`; returns the bytes read.
template <typename Use>
qint64 readLines(QFile& file, Use&& use, qint64 limit = std::numeric_limits<qint64>::max(),
                 qsizetype piece = kFilePiece) {
  QByteArray buffer(piece, Qt::Uninitialized);
  qint64 total = 0;
  qsizetype held = 0;
  for (bool atEnd = false; !atEnd;) {
    if (held == buffer.size()) buffer.resize(buffer.size() * 2);  // a line longer than it
    const qint64 room = std::min<qint64>(buffer.size() - held, limit - total);
    const qint64 got = room > 0 ? file.read(buffer.data() + held, room) : 0;
    if (got < 0) throw UnreadableFile{};
    atEnd = got == 0;
    held += got;
    total += got;
    const auto* data = buffer.constData();
    qsizetype cut = held;
    if (!atEnd) {
      const size_t nl = Bytes(data + held - got, static_cast<size_t>(got)).rfind('\n');
      if (nl == Bytes::npos) continue;
      cut = held - got + static_cast<qsizetype>(nl) + 1;
    }
    use(Bytes(data, static_cast<size_t>(cut)));
    std::memmove(buffer.data(), data + cut, static_cast<size_t>(held - cut));
    held -= cut;
  }
  return total;
}

// Hands `text` to `use` in pieces of about kFilePiece bytes that end at line ends.
template <typename Use>
void forEachPiece(Bytes text, Use&& use) {
  while (!text.empty()) {
    size_t cut = text.size();
    if (cut > size_t(kFilePiece)) {
      const size_t nl = text.find('\n', size_t(kFilePiece));
      cut = nl == Bytes::npos ? text.size() : nl + 1;
    }
    use(text.substr(0, cut));
    text.remove_prefix(cut);
  }
}

// Two passes over the same lines: the first finds the groups and how many entries of each kind
// there are, the second makes the records straight into lists of exactly that size. Nothing is
// kept per entry between the passes (at hundreds of thousands of entries that would be several
// megabytes at the peak); the second pass decides each entry's kind again, the same way. The
// first pass marks where each piece of about a megabyte starts and how many entries of each kind
// come before it, so the second can run on a few threads at once, each over its run of pieces,
// writing its records into their places.
class PlaylistReader {
 public:
  CatalogSnapshot read(Bytes text) {
    if (looksLikeHtmlUtf8(text))
      throw ParseException(QStringLiteral("Playlist was HTML, not M3U"), ErrorKind::webPage);
    LineState lines;
    forEachPiece(text, [&](Bytes piece) { countPiece(piece, lines); });
    const auto runs = plan(qint64(text.size()));
    return fill(runs, [&](const Run& run, Filler& filler) {
      scan(text.substr(size_t(run.offset), size_t(run.length)), filler.lines,
           [&](Bytes extinf, Bytes url) { add(filler, extinf, url); });
    });
  }

  // A seekable UTF-8 file, refused whole (UnreadableFile) when malformed or a web page.
  CatalogSnapshot read(QFile& file) {
    HtmlWatch html;
    LineState lines;
    const qint64 size = readLines(file, [&](Bytes piece) {
      if (!isValidUtf8(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size()))))
        throw UnreadableFile{};
      html.feed(piece);
      countPiece(piece, lines);
    });
    if (html.looksLikeHtml()) throw UnreadableFile{};
    const auto runs = plan(size);
    const QString path = file.fileName();
    return fill(runs, [&](const Run& run, Filler& filler) {
      // Each run reads through a handle and a smaller buffer of its own: the runs' buffers are
      // held at once.
      QFile own(path);
      if (!own.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !own.seek(run.offset))
        throw UnreadableFile{};
      const qint64 got = readLines(
          own,
          [&](Bytes piece) {
            scan(piece, filler.lines, [&](Bytes extinf, Bytes url) { add(filler, extinf, url); });
          },
          run.last ? std::numeric_limits<qint64>::max() : run.length, kFilePiece / 4);
      if (got != run.length) throw UnreadableFile{};  // shorter or longer than the first pass saw
    });
  }

 private:
  // The "#EXTINF:" line waiting for its URL, across the pieces of one scan.
  struct LineState {
    Bytes pending;
    std::string copy;  // that line, when the piece it came in is gone
  };

  // Where a piece starts, as the first pass saw it.
  struct Mark {
    qint64 offset = 0;
    std::optional<std::string> pending;  // an "#EXTINF:" line from before, still waiting
    std::array<qsizetype, 3> before{};   // entries of each kind before the piece
  };

  // A run of pieces the second pass reads on one thread.
  struct Run {
    qint64 offset = 0;
    qint64 length = 0;
    bool last = false;
    const Mark* start = nullptr;
    const Mark* end = nullptr;  // the mark after the run, or null for the last
  };

  // One run's place in the lists and its own state.
  struct Filler {
    LineState lines;
    std::array<MediaItem*, 3> at{};     // where the next record of each kind goes
    std::array<MediaItem*, 3> limit{};  // where the run's records of each kind end
    size_t added = 0;                   // the next record's number, in playlist order
    std::vector<std::pair<std::string, QString>> extensions;
    TextBlocks texts;  // the entries' own texts, side by side
  };

  void countPiece(Bytes piece, LineState& lines) {
    Mark& mark = marks_.emplace_back();
    mark.offset = counted_;
    if (lines.pending.data()) mark.pending = std::string(lines.pending);
    std::copy(std::begin(counts_), std::end(counts_), mark.before.begin());
    scan(piece, lines, [this](Bytes extinf, Bytes url) { count(extinf, url); });
    counted_ += qint64(piece.size());
  }

  // Splits the marked pieces into runs, one per worker at most.
  std::vector<Run> plan(qint64 size) const {
    std::vector<Run> runs;
    const size_t pieces = marks_.size();
    if (pieces == 0) return runs;
    const size_t count = std::min(pieces, size_t(spreadWorkers()));
    for (size_t r = 0; r < count; ++r) {
      const size_t first = pieces * r / count, next = pieces * (r + 1) / count;
      Run run;
      run.start = &marks_[first];
      run.end = next < pieces ? &marks_[next] : nullptr;
      run.offset = run.start->offset;
      run.last = !run.end;
      run.length = (run.end ? run.end->offset : size) - run.offset;
      runs.push_back(run);
    }
    return runs;
  }

  // Makes the lists, runs `readRun(run, filler)` for every run on spread workers, and checks each
  // run made exactly the entries the first pass counted there.
  template <typename ReadRun>
  CatalogSnapshot fill(const std::vector<Run>& runs, ReadRun&& readRun) {
    CatalogSnapshot snapshot = start();
    std::array<MediaItem*, 3> base{};
    for (const ContentType t : kKinds) base[size_t(t)] = snapshot.items(t).data();
    spreadWork(qsizetype(runs.size()), [&](qsizetype i, int) {
      const Run& run = runs[size_t(i)];
      Filler filler;
      if (run.start->pending) {
        filler.lines.copy = *run.start->pending;
        filler.lines.pending = filler.lines.copy;
      }
      for (size_t k = 0; k < 3; ++k) {
        filler.at[k] = base[k] + run.start->before[k];
        filler.limit[k] = base[k] + (run.end ? run.end->before[k] : counts_[k]);
        filler.added += size_t(run.start->before[k]);
      }
      readRun(run, filler);
      for (size_t k = 0; k < 3; ++k)
        if (filler.at[k] != filler.limit[k]) throw UnreadableFile{};  // fewer than counted
      // A run that ends before the last leaves the line the next one starts with waiting.
      if (!run.end) return;
      const bool waiting = filler.lines.pending.data() != nullptr;
      if (waiting != run.end->pending.has_value() ||
          (waiting && filler.lines.pending != Bytes(*run.end->pending)))
        throw UnreadableFile{};
    });
    return finish(std::move(snapshot));
  }

  // Calls `entry(extinf, url)` for each "#EXTINF:" line and the URL line after it. `text` is a
  // whole playlist or one piece of it; an "#EXTINF:" line still waiting for its URL at the end of
  // a piece is kept in `lines` for the next.
  template <typename Entry>
  static void scan(Bytes text, LineState& lines, Entry&& entry) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
      const auto* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
      const char* lineEnd = nl ? nl : end;
      const Bytes line = trim(Bytes(p, lineEnd - p));
      p = nl ? nl + 1 : end;
      if (line.empty()) continue;
      if (line[0] == '#') {
        if (line.starts_with("#EXTINF:")) lines.pending = line;
        continue;
      }
      if (!lines.pending.data()) continue;
      entry(lines.pending, line);
      lines.pending = {};
    }
    if (lines.pending.data() && lines.pending.data() != lines.copy.data()) {
      lines.copy.assign(lines.pending);
      lines.pending = lines.copy;
    }
  }

  // What both passes decide about an entry.
  struct Look {
    Attributes attrs;
    Bytes name;  // absent when the line has none
    int group;
    ContentType type;
  };

  template <typename GroupOf>
  Look look(Bytes extinf, Bytes url, GroupOf&& groupOf) const {
    Look l{findAttributes(extinf), extractName(extinf), 0, ContentType::live};
    l.group = groupOf(l.attrs.group.data() ? l.attrs.group : Bytes("All"));
    // No character outside ASCII lower-cases to "s", "e" or "0": the name needs no decoding.
    const Bytes name = l.name.data() ? l.name : Bytes("Unknown");
    l.type = classify(groups_[l.group], containsCI(name, "s0") && containsCI(name, "e0"), url);
    return l;
  }

  void count(Bytes extinf, Bytes url) {
    const Look l = look(extinf, url, [this](Bytes raw) { return groupIndex(raw); });
    ++counts_[static_cast<int>(l.type)];
    kinds_[l.group] |= kindBit(l.type);
  }

  void add(Filler& filler, Bytes extinf, Bytes url) const {
    const Look l = look(extinf, url, [this](Bytes raw) {
      const auto it = groupIndex_.find(raw);
      if (it == groupIndex_.end()) throw UnreadableFile{};  // the file changed meanwhile
      return it->second;
    });
    const size_t k = static_cast<size_t>(l.type);
    if (filler.at[k] == filler.limit[k]) throw UnreadableFile{};  // more than the first pass saw
    fillItem(*filler.at[k]++, l, filler.added++, url, filler);
  }

  // Lists of exactly the counted sizes, their records made and waiting to be filled in.
  CatalogSnapshot start() const {
    CatalogSnapshot snapshot;
    for (const ContentType t : kKinds) {
      QList<MediaItem>& list = snapshot.items(t);
      const qsizetype n = counts_[static_cast<int>(t)];
      list.reserve(n);
      // Without huge pages every 4 KiB of it costs a fault; the clearing is spread too.
      adviseLargeBuffer(list.data(), static_cast<size_t>(n) * sizeof(MediaItem));
      touchInParallel(list.data(), static_cast<size_t>(n) * sizeof(MediaItem));
      list.resize(n);
    }
    return snapshot;
  }

  CatalogSnapshot finish(CatalogSnapshot snapshot) const {
    snapshot.liveCategories = catsFor(ContentType::live);
    snapshot.vodCategories = catsFor(ContentType::vod);
    snapshot.seriesCategories = catsFor(ContentType::series);
    snapshot.fetchedAt = DateTime::now();
    return snapshot;
  }

  static ContentType classify(const Group& group, bool seriesName, Bytes url) {
    const UrlHints hints = urlHints(url);
    // A panel's stream path names the kind outright; group words ("SINEMA" packs of live
    // channels) only guess it.
    if (hints.series) return ContentType::series;
    if (hints.movie) return ContentType::vod;
    if (hints.live) return ContentType::live;
    if (group.series || seriesName) return ContentType::series;
    if (hints.vodPath || group.vod || hints.vodFile) return ContentType::vod;
    return ContentType::live;
  }

  static constexpr ContentType kKinds[] = {ContentType::live, ContentType::vod,
                                           ContentType::series};
  static char kindBit(ContentType type) { return char(1 << static_cast<int>(type)); }

  // Groups are decoded and classified once; entries share the decoded text. Keys are copied:
  // a file's pieces do not last.
  int groupIndex(Bytes raw) {
    if (const auto it = groupIndex_.find(raw); it != groupIndex_.end()) return it->second;
    const Bytes key = groupKeys_.emplace_back(raw);
    const int index = static_cast<int>(groups_.size());
    groups_.push_back({safeName(raw, toQString), lowerContainsAny(raw, {"series", "dizi", "sezon"}),
                       lowerContainsAny(raw, {"movie", "film", "sinema", "vod"})});
    kinds_.push_back(0);
    groupIndex_.emplace(key, index);
    return index;
  }

  void fillItem(MediaItem& item, const Look& l, size_t index, Bytes url, Filler& filler) const {
    TextBlocks& texts = filler.texts;
    const auto text = [&texts](Bytes s) {
      return texts.utf8(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
    };
    const auto optional = [&text](Bytes s) -> PackedText {
      return s.data() ? PackedText(text(s)) : PackedText();
    };
    const Bytes streamId = streamIdFromUrl(url);
    item.id = entryId(index, texts);
    item.name = l.name.data() ? safeName(l.name, text) : unknown_;
    item.type = l.type;
    if (streamId.empty())
      item.streamId = item.id;
    else if (isAscii(streamId))
      item.streamId = text(streamId);
    else
      item.streamId = QString::fromLatin1(streamId.data(), static_cast<qsizetype>(streamId.size()));
    item.categoryId = groups_[l.group].text;
    item.logo = optional(l.attrs.tvgLogo.data() ? l.attrs.tvgLogo : l.attrs.logo);
    item.cover = item.logo;
    item.streamUrl =
        hasExplicitHttpsPort443(url) ? PlaylistUrlResolver::forceHttp(toQString(url)) : text(url);
    item.containerExtension = extension(extFromUrl(url), filler.extensions);
    item.epgChannelId = optional(l.attrs.tvgId);
  }

  // A name (an entry's or a group's) is outside text: made safe here, where it enters, without
  // decoding more of it than is kept.
  template <typename Decode>
  static QString safeName(Bytes raw, Decode&& decode) {
    const QByteArrayView bytes(raw.data(), static_cast<qsizetype>(raw.size()));
    const QByteArrayView head = utf8NameHead(bytes);
    return outsideName(decode(Bytes(head.data(), size_t(head.size()))), kNameLength,
                       head.size() < bytes.size());
  }

  // Extensions repeat across a playlist: entries share one text per distinct extension (per run).
  static QString extension(Bytes raw, std::vector<std::pair<std::string, QString>>& extensions) {
    if (raw.empty()) raw = "ts";
    char lower[4];
    for (size_t i = 0; i < raw.size(); ++i) lower[i] = static_cast<char>(lowerAscii(raw[i]));
    const Bytes key(lower, raw.size());
    for (const auto& [k, text] : extensions)
      if (k == key) return text;
    QString text = QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
    if (extensions.size() < 64) extensions.emplace_back(std::string(key), text);
    return text;
  }

  // The distinct groups of one kind, ordered by UTF-16 code units.
  QList<Category> catsFor(ContentType type) const {
    std::vector<int> found;
    for (size_t g = 0; g < groups_.size(); ++g)
      if (kinds_[g] & kindBit(type)) found.push_back(static_cast<int>(g));
    const auto text = [this](int group) {
      const QString& t = groups_[group].text;
      return std::u16string_view(reinterpret_cast<const char16_t*>(t.utf16()),
                                 static_cast<size_t>(t.size()));
    };
    std::sort(found.begin(), found.end(), [&](int a, int b) { return text(a) < text(b); });
    // Different bytes can decode to the same text (malformed UTF-8 reads as U+FFFD).
    found.erase(
        std::unique(found.begin(), found.end(), [&](int a, int b) { return text(a) == text(b); }),
        found.end());
    QList<Category> categories;
    categories.reserve(static_cast<qsizetype>(found.size()));
    for (const int group : found) {
      const QString& name = groups_[group].text;
      categories.append(Category{name, name, std::nullopt});
    }
    return categories;
  }

  const QString unknown_ = QStringLiteral("Unknown");
  qsizetype counts_[3] = {0, 0, 0};  // entries of each kind, from the first pass
  qint64 counted_ = 0;               // bytes the first pass has read
  std::vector<Mark> marks_;          // where each piece starts, in file order
  std::vector<Group> groups_;
  std::vector<char> kinds_;            // per group, the kinds of its entries (kindBit)
  std::deque<std::string> groupKeys_;  // stable storage for the keys of groupIndex_
  std::unordered_map<Bytes, int> groupIndex_;
};

CatalogSnapshot parseBytes(Bytes text) { return PlaylistReader().read(text); }

Bytes bytesOf(const QByteArray& data) {
  return Bytes(data.constData(), static_cast<size_t>(data.size()));
}

// A worker's outcome, carried back to the caller's thread.
struct ParseOutcome {
  std::optional<CatalogSnapshot> snapshot;
  std::exception_ptr error;
};

ParseOutcome parseOutcome(const QByteArray& body) {
  try {
    return {parseBytes(bytesOf(body)), nullptr};
  } catch (...) {
    return {std::nullopt, std::current_exception()};
  }
}

// The last line that holds more than blanks, without its blanks.
Bytes lastLine(Bytes text) {
  const auto blank = [](char c) { return c == '\n' || c == '\r' || c == ' ' || c == '\t'; };
  size_t end = text.size();
  while (end > 0 && blank(text[end - 1])) --end;
  if (end == 0) return {};
  const size_t newline = text.rfind('\n', end - 1);
  size_t begin = newline == Bytes::npos ? 0 : newline + 1;
  while (begin < end && blank(text[begin])) ++begin;
  return text.substr(begin, end - begin);
}

// Whether a downloaded playlist stopped before its end. One that ends inside an entry (its
// "#EXTINF:" line without the address) was cut; so was one whose length only the closing of the
// connection gave and whose last line never ended: nothing tells such a cut from the end.
bool endsCutShort(Bytes text, bool closeDelimited) {
  if (lastLine(text).substr(0, 8) == "#EXTINF:") return true;
  return closeDelimited && !text.empty() && text.back() != '\n';
}

// A panel's answer: an empty body or a web page (often a protection page) is not a playlist.
ParseOutcome downloadOutcome(const QByteArray& body, bool closeDelimited) {
  const Bytes text = bytesOf(body);
  const auto failure = [](const char* message, ErrorKind kind) {
    return ParseOutcome{
        std::nullopt, std::make_exception_ptr(NetworkException(QString::fromUtf8(message), kind))};
  };
  if (isBlankUtf8(text)) return failure("Empty playlist from panel", ErrorKind::notPlaylist);
  if (looksLikeHtmlUtf8(text))
    return failure("Cloudflare HTML from IPTV panel instead of M3U.", ErrorKind::webPage);
  if (endsCutShort(text, closeDelimited))
    return failure("The playlist ends inside an entry: the download was cut short",
                   ErrorKind::cutShort);
  return parseOutcome(body);
}

// Any failure reads as no catalogue.
ParseOutcome readFileOutcome(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return {};
  if (file.isSequential()) {  // a pipe cannot be read twice: take it whole
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || !isValidUtf8(bytes)) return {};
    return parseOutcome(bytes);
  }
  try {
    return {PlaylistReader().read(file), nullptr};
  } catch (...) {
    return {};
  }
}

QCoro::Task<CatalogSnapshot> download(std::shared_ptr<HttpClient> http, QString url,
                                      std::shared_ptr<HttpCancelToken> cancel,
                                      std::function<void()> onProgress) {
  HttpResponse response;
  try {
    HttpRequest request;
    request.url = QUrl(PlaylistUrlResolver::forceHttp(url));
    request.cancelToken = std::move(cancel);
    if (onProgress) {
      request.totalTimeout = std::chrono::milliseconds(0);
      request.onReceiveProgress = [onProgress = std::move(onProgress)](qint64 received, qint64) {
        if (received > 0) onProgress();
      };
    }
    response = co_await http->send(std::move(request));
  } catch (const HttpException& failure) {
    throw panelFailure(failure, QStringLiteral("Failed to download M3U"));
  }
  const bool closeDelimited =
      !response.hasHeader("content-length") && !response.hasHeader("transfer-encoding");
  // Large playlists take a while to read: keep the caller's event loop free meanwhile. The
  // outcome is taken out of the future, not copied: a copy left in the future would hold the
  // records until its watcher goes, and free them on this thread.
  // Named, not a temporary inside co_await: GCC 12 destroys such temporaries twice.
  auto parse = [body = std::move(response.body), closeDelimited] {
    return downloadOutcome(body, closeDelimited);
  };
  ParseOutcome outcome = co_await runInBackground(std::move(parse));
  if (outcome.error) std::rethrow_exception(outcome.error);
  co_return std::move(*outcome.snapshot);
}

QCoro::Task<CatalogSnapshot> readFile(QString path) {
  auto read = [path] { return readFileOutcome(path); };
  ParseOutcome outcome = co_await runInBackground(std::move(read));
  if (!outcome.snapshot)
    throw ParseException(QStringLiteral("Could not read M3U file"), ErrorKind::fileUnreadable);
  co_return std::move(*outcome.snapshot);
}

HttpOptions downloadOptions() {
  HttpOptions options;
  options.receiveTimeout = 180s;
  options.followRedirects = true;
  options.maxRedirects = 5;
  options.headers = {{"Accept", "*/*"}};
  return options;
}

// Playlist downloads present themselves to panels exactly as the Xtream client does.
std::shared_ptr<HttpClient> makeDownloadClient() {
  auto client = std::make_shared<HttpClient>(downloadOptions());
  applyXtreamHttpClient(*client);
  return client;
}

}  // namespace

M3uParser::M3uParser() : http_(makeDownloadClient()) {}

M3uParser::~M3uParser() = default;

CatalogSnapshot M3uParser::parse(QStringView text) const {
  return parseBytes(bytesOf(text.toUtf8()));
}

CatalogSnapshot M3uParser::parseUtf8(QByteArrayView utf8) const {
  return parseBytes(Bytes(utf8.data(), static_cast<size_t>(utf8.size())));
}

QCoro::Task<CatalogSnapshot> M3uParser::fromUrl(QString url,
                                                std::shared_ptr<HttpCancelToken> cancel,
                                                std::function<void()> onProgress) {
  return download(http_, std::move(url), std::move(cancel), std::move(onProgress));
}

QCoro::Task<CatalogSnapshot> M3uParser::fromFile(QString path) { return readFile(std::move(path)); }

bool M3uParser::looksLikeHtml(QStringView text) {
  qsizetype start = 0;
  while (start < text.size() && isTrimSpace(text[start].unicode())) ++start;
  const char16_t* p = text.utf16() + start;
  return looksLikeHtmlAfterSpace(p, text.utf16() + text.size());
}

}  // namespace orvane
