/*
 * Sorts the movies or series of a catalogue into poster groups and adult packs, then answers
 * browse queries over the result. classifyPosterBrand decides a title's group through a per-thread
 * memo. computePosterRows classifies every title, sorts the rows into browse order and derives the
 * per-country buckets, the distinct labels and the first row of each id. PosterBrowseIndex holds
 * the titles and those parts in one immutable shared block, built inline, in the background worker
 * through buildAsync, or as a skeleton placeholder; its queries only read that block. A small
 * static list keeps the last few finished indexes by key for cached to hand back.
 */
#include "catalog/poster_browse_index.h"

#include "catalog/category_labels.h"
#include "catalog/catalog_text.h"
#include "catalog/keyword_scanner.h"
#include "catalog/live_channel_facets.h"
#include "catalog/adult_content.h"
#include "core/utils/background.h"
#include "core/utils/text_memo.h"
#include "core/utils/text_rules.h"

#include <QSet>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace orvane {

namespace {

constexpr QStringView kAdultGroupName = u"Yetişkin";
constexpr qsizetype kPosterMemoBound = 24'000;

using PosterMemo = TextMemo<QString>;

// Each thread has its own memo, so the background worker and the UI thread never share one;
// posterBrandMemoSize and clearPosterBrandMemo see only the calling thread's memo.
PosterMemo& brandMemo() {
  thread_local PosterMemo memo(kPosterMemoBound);
  return memo;
}

// Lower-cased name, a space and lower-cased category, the Turkish letters folded (but not "â"),
// into a buffer the thread reuses.
QStringView posterSearchText(const QString& name, const QString& category) {
  thread_local QString text;
  // Each input unit yields one output unit (a surrogate pair gives two for two), plus one
  // separator, so this size always suffices. The returned view points into this buffer and is
  // valid only until the next call on the same thread.
  text.resize(name.size() + 1 + category.size());
  char16_t* dst = reinterpret_cast<char16_t*>(text.data());
  qsizetype length = 0;
  const auto append = [&](QStringView part) {
    for (qsizetype i = 0; i < part.size(); ++i) {
      const char16_t c = part[i].unicode();
      if (QChar::isHighSurrogate(c) && i + 1 < part.size() &&
          QChar::isLowSurrogate(part[i + 1].unicode())) {
        // A valid pair is lowered as one code point and written back as a pair; a lone surrogate
        // falls through to the single-unit path.
        const char32_t lower = simpleLowerOf(QChar::surrogateToUcs4(c, part[i + 1].unicode()));
        dst[length++] = QChar::highSurrogate(lower);
        dst[length++] = QChar::lowSurrogate(lower);
        ++i;
        continue;
      }
      const char32_t lowered = simpleLowerOf(c);
      // A lower case outside the BMP would not fit in one unit, so the original unit is kept.
      char16_t l = lowered <= 0xFFFF ? char16_t(lowered) : c;
      switch (l) {
        // Folding after lowering means "Ş" and "ş" both end as "s": name "Şok" with category
        // "Dizi" gives "sok dizi".
        case u'ı': l = u'i'; break;
        case u'ş': l = u's'; break;
        case u'ç': l = u'c'; break;
        case u'ğ': l = u'g'; break;
        case u'ü': l = u'u'; break;
        case u'ö': l = u'o'; break;
        default: break;
      }
      dst[length++] = l;
    }
  };
  append(name);
  dst[length++] = u' ';
  append(category);
  return QStringView(text).first(length);
}

// The words of the brand and genre tests, all looked for in one pass.
constexpr auto kPosterWords = std::to_array<std::u16string_view>({
    u"netflix", u"disney", u"prime", u"amazon", u"apple", u"hbo", u"max ", u"exxen", u"blutv",
    u"blu tv", u"gain", u"tivibu", u"tabi", u"tabii", u"bein", u"mubi", u"aksiyon", u"action",
    u"komedi", u"comedy", u"dram", u"korku", u"horror", u"gerilim", u"thriller", u"bilim",
    u"sci-fi", u"scifi", u"animasyon", u"animation", u"belgesel", u"documentary", u"aile",
    u"family", u"romantik", u"romance", u"yerli", u"turk"});

// The index of a listed word, computed at compile time.
consteval int posterWord(std::u16string_view keyword) { return keywordIndex(kPosterWords, keyword); }

const KeywordScanner& posterScanner() {
  static const KeywordScanner scanner(kPosterWords);
  return scanner;
}

// The streaming brands first ("max " before the genres on purpose: a "max" collection is the
// brand's), then the genres, then domestic productions.
std::optional<QString> brandOrGenre(QStringView t) {
  // The first test that hits wins, so "Netflix Komedi" gives "Netflix", never "Komedi".
  const KeywordHits hits = posterScanner().scan(t);
  const auto any = [&](std::initializer_list<int> words) {
    for (const int k : words) {
      if (hits.any.test(std::size_t(k))) return true;
    }
    return false;
  };
  if (any({posterWord(u"netflix")})) return QStringLiteral("Netflix");
  if (any({posterWord(u"disney")})) return QStringLiteral("Disney+");
  if (any({posterWord(u"prime"), posterWord(u"amazon")})) return QStringLiteral("Prime Video");
  if (any({posterWord(u"apple")})) return QStringLiteral("Apple TV+");
  if (any({posterWord(u"hbo"), posterWord(u"max ")})) return QStringLiteral("HBO");
  if (any({posterWord(u"exxen")})) return QStringLiteral("Exxen");
  if (any({posterWord(u"blutv"), posterWord(u"blu tv")})) return QStringLiteral("BluTV");
  // Gain and both spellings of Tabi are tested in hits.word rather than hits.any, the set every
  // other test reads.
  if (hits.word.test(std::size_t(posterWord(u"gain")))) return QStringLiteral("Gain");
  if (any({posterWord(u"tivibu")})) return QStringLiteral("Tivibu");
  if (hits.word.test(std::size_t(posterWord(u"tabi"))) || hits.word.test(std::size_t(posterWord(u"tabii")))) {
    return QStringLiteral("Tabi");
  }
  if (any({posterWord(u"bein")})) return QStringLiteral("beIN");
  if (any({posterWord(u"mubi")})) return QStringLiteral("Mubi");
  if (any({posterWord(u"aksiyon"), posterWord(u"action")})) return QStringLiteral("Aksiyon");
  if (any({posterWord(u"komedi"), posterWord(u"comedy")})) return QStringLiteral("Komedi");
  if (any({posterWord(u"dram")})) return QStringLiteral("Dram");
  if (any({posterWord(u"korku"), posterWord(u"horror")})) return QStringLiteral("Korku");
  if (any({posterWord(u"gerilim"), posterWord(u"thriller")})) return QStringLiteral("Gerilim");
  if (any({posterWord(u"bilim"), posterWord(u"sci-fi"), posterWord(u"scifi")})) return QStringLiteral("Bilim Kurgu");
  if (any({posterWord(u"animasyon"), posterWord(u"animation")})) return QStringLiteral("Animasyon");
  if (any({posterWord(u"belgesel"), posterWord(u"documentary")})) return QStringLiteral("Belgesel");
  if (any({posterWord(u"aile"), posterWord(u"family")})) return QStringLiteral("Aile");
  if (any({posterWord(u"romantik"), posterWord(u"romance")})) return QStringLiteral("Romantik");
  if (any({posterWord(u"yerli"), posterWord(u"turk")})) return QStringLiteral("Yerli");
  return std::nullopt;
}

QString classifyPoster(const QString& name, const QString& category) {
  // The adult test comes first, so an adult title goes to "Yetişkin" even when its name holds a
  // brand or genre word. With no keyword hit the formatted category label is used, and "Diğer"
  // when that label is empty.
  if (isAdultName(name) || isAdultCategory(category)) return kAdultGroupName.toString();
  if (std::optional<QString> group = brandOrGenre(posterSearchText(name, category))) {
    return *std::move(group);
  }
  QString label = formatCategoryLabel(category);
  return label.isEmpty() ? QStringLiteral("Diğer") : label;
}

QStringList orderedByPosterGroups(const QStringList& present) {
  QStringList preferred;
  for (QStringView group : posterGroupOrder) preferred << group.toString();
  return orderLabelsAdultLast(present, preferred);
}

void appendDistinct(QStringList& list, QSet<QString>& seen, const QString& label) {
  if (seen.contains(label)) return;
  seen.insert(label);
  list << label;
}

// Adult titles after the others, then by lower-case name in UTF-16 code units; equal names keep
// their order. The names are compared as big-endian UTF-16 bytes, which memcmp orders as their
// code units.
void sortPosterRows(std::vector<PosterIndexRow>& rows) {
  struct Entry {
    bool adult;
    std::uint32_t offset;
    std::uint32_t length;
    std::size_t row;
  };
  std::size_t total = 0;
  // Two bytes per UTF-16 unit. All names go into one buffer and each entry keeps its offset and
  // length, so the comparator compares raw bytes without touching the rows.
  for (const PosterIndexRow& row : rows) total += std::size_t(row.lowerName.size()) * 2;
  std::string bytes(total, '\0');
  std::vector<Entry> entries;
  entries.reserve(rows.size());
  std::size_t at = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const QString& name = rows[i].lowerName;
    entries.push_back({rows[i].group == kAdultGroupName, std::uint32_t(at),
                       std::uint32_t(name.size() * 2), i});
    for (const QChar c : name) {
      bytes[at++] = char(c.unicode() >> 8);
      bytes[at++] = char(c.unicode() & 0xFF);
    }
  }
  const char* base = bytes.data();
  std::sort(entries.begin(), entries.end(), [base](const Entry& a, const Entry& b) {
    // A non-adult entry sorts before an adult one.
    if (a.adult != b.adult) return b.adult;
    const int c = std::memcmp(base + a.offset, base + b.offset, std::min(a.length, b.length));
    if (c != 0) return c < 0;
    // When one name is a prefix of the other, the shorter comes first ("ab" before "abc"). Fully
    // equal names fall back to their original row index, which keeps the sort stable.
    return a.length != b.length ? a.length < b.length : a.row < b.row;
  });
  std::vector<PosterIndexRow> sorted;
  sorted.reserve(rows.size());
  // Rows are moved out by index, so rows ends up in browse order, with each row's position still
  // naming its title.
  for (const Entry& e : entries) sorted.push_back(std::move(rows[e.row]));
  rows = std::move(sorted);
}

std::vector<PosterInput> posterInputsOf(const QList<MediaItem>& titles,
                                  const QList<Category>& categories) {
  QHash<QString, QString> categoryNames;
  categoryNames.reserve(categories.size());
  for (const Category& category : categories) categoryNames.insert(category.id, category.name);
  std::vector<PosterInput> inputs;
  inputs.reserve(std::size_t(titles.size()));
  for (const MediaItem& title : titles) {
    // A missing category id, or one that no category carries, gives the empty name.
    inputs.push_back({title.id, title.name,
                      title.categoryId ? categoryNames.value(*title.categoryId) : QString()});
  }
  return inputs;
}

}  // namespace

QString classifyPosterBrand(const QString& name, const QString& categoryName) {
  // Name, U+0001 and category form the memo key, so ("ab", "c") and ("a", "bc") do not collide.
  // The buffer is per thread and is reset on each call.
  thread_local QString key;
  key.resize(0);
  key += name;
  key += QChar(0x0001);
  key += categoryName;
  return brandMemo().valueFor(key, [&] { return classifyPoster(name, categoryName); });
}

PosterIndexParts computePosterRows(const std::vector<PosterInput>& titles) {
  PosterIndexParts parts;
  parts.rows.reserve(titles.size());
  for (int i = 0; i < int(titles.size()); ++i) {
    const PosterInput& title = titles[std::size_t(i)];
    const std::optional<QString> category(title.categoryName);
    QString group = classifyPosterBrand(title.name, title.categoryName);
    // Adult titles get their pack from classifyAdultBranch and others their country from
    // detectLiveCountry; both receive the category as present, whether empty or not.
    QString country = group == kAdultGroupName ? classifyAdultBranch(title.name, category)
                                      : detectLiveCountry(title.name, category);
    parts.rows.push_back({i, std::move(country), std::move(group), simpleLower(title.name)});
  }
  // Everything below indexes the sorted rows, so this must run before the buckets and the id map
  // are built.
  sortPosterRows(parts.rows);

  QHash<QString, std::size_t> countrySlot;
  QSet<QString> groupsSeen;
  QSet<QString> packsSeen;
  parts.rowById.reserve(qsizetype(parts.rows.size()));
  std::vector<int> rowAt(titles.size());
  for (int i = 0; i < int(parts.rows.size()); ++i) {
    const PosterIndexRow& row = parts.rows[std::size_t(i)];
    const bool adult = row.group == kAdultGroupName;
    // Adult rows are bucketed under "Yetişkin" rather than their pack, so a country bucket never
    // holds an adult title. Buckets appear in the order of their first row.
    const QString& filedUnder = adult ? row.group : row.country;
    auto slot = countrySlot.constFind(filedUnder);
    if (slot == countrySlot.cend()) {
      slot = countrySlot.insert(filedUnder, parts.byCountry.size());
      parts.byCountry.push_back({filedUnder, {}});
    }
    parts.byCountry[*slot].second.push_back(i);
    // rowAt maps a title's position in the input to its row after sorting.
    rowAt[std::size_t(row.position)] = i;
    appendDistinct(parts.groupLabels, groupsSeen, row.group);
    if (adult) appendDistinct(parts.adultPacks, packsSeen, row.country);
  }
  // Each id's first row, the titles read in their own order (in row order every look-up would
  // land somewhere else in memory).
  for (std::size_t position = 0; position < titles.size(); ++position) {
    const int row = rowAt[position];
    const auto found = parts.rowById.find(titles[position].id);
    // A repeated id keeps the smallest row index, which is the row that comes first in browse
    // order.
    if (found == parts.rowById.end()) {
      parts.rowById.insert(titles[position].id, row);
    } else if (row < *found) {
      *found = row;
    }
  }
  return parts;
}

struct PosterBrowseIndex::Data {
  bool skeleton = false;
  QList<MediaItem> titles;
  PosterIndexParts parts;
};

// Copies of the index share this const block, so copying is cheap and no copy can change it.
PosterBrowseIndex::PosterBrowseIndex(QList<MediaItem> titles, PosterIndexParts parts,
                                     bool skeleton)
    : d_(std::make_shared<const Data>(Data{skeleton, std::move(titles), std::move(parts)})) {}

// Classifies on the calling thread, reading category names from the given list.
PosterBrowseIndex::PosterBrowseIndex(const QList<MediaItem>& titles,
                                     const QList<Category>& categories)
    : PosterBrowseIndex(titles, computePosterRows(posterInputsOf(titles, categories)), false) {}

PosterBrowseIndex PosterBrowseIndex::skeleton(const QList<MediaItem>& titles) {
  PosterIndexParts parts;
  parts.rows.reserve(std::size_t(titles.size()));
  const QString other = QStringLiteral("Diğer");
  // Rows carry only position and group. byCountry, rowById and adultPacks stay empty, which is why
  // firstRowOf searches linearly for a skeleton.
  for (int i = 0; i < int(titles.size()); ++i) parts.rows.push_back({i, {}, other, {}});
  // An empty list gets no group label at all.
  if (!titles.isEmpty()) parts.groupLabels << other;
  return PosterBrowseIndex(titles, std::move(parts), true);
}

QCoro::Task<PosterBrowseIndex> PosterBrowseIndex::buildAsync(QList<MediaItem> titles,
                                                             QList<Category> categories) {
  if (titles.size() < kWorkerThreshold) co_return PosterBrowseIndex(titles, categories);
  // The worker reads the texts it needs from the lists itself (they share their data, read-only,
  // with the calling thread's), so the calling thread does nothing per title.
  auto job = [titles, categories] { return computePosterRows(posterInputsOf(titles, categories)); };
  // An exception in the worker propagates out of this co_await, so the task fails rather than
  // yielding an index.
  PosterIndexParts parts = co_await runInBackground(std::move(job));
  co_return PosterBrowseIndex(std::move(titles), std::move(parts), false);
}

namespace {

struct RememberedPosterIndex {
  BrowseIndexKey key;
  PosterBrowseIndex index;
};

std::vector<RememberedPosterIndex>& rememberedPosterIndexes() {
  // A function-local static used by cached and remember, oldest entry first.
  static std::vector<RememberedPosterIndex> slots;
  return slots;
}

}  // namespace

std::optional<PosterBrowseIndex> PosterBrowseIndex::cached(const BrowseIndexKey& key) {
  for (const RememberedPosterIndex& slot : rememberedPosterIndexes()) {
    // Returns a copy that shares the remembered index's data.
    if (slot.key == key) return slot.index;
  }
  return std::nullopt;
}

void PosterBrowseIndex::remember(const BrowseIndexKey& key, const PosterBrowseIndex& index) {
  if (index.isSkeleton()) return;
  auto& slots = rememberedPosterIndexes();
  for (RememberedPosterIndex& slot : slots) {
    if (slot.key == key) {
      // An existing key is updated in place and keeps its age, so remembering it again does not
      // protect it from eviction.
      slot.index = index;
      return;
    }
  }
  slots.push_back({key, index});
  // With kRememberedIndexes at 4, the fifth distinct key pushes out the one remembered first.
  if (slots.size() > std::size_t(kRememberedIndexes)) slots.erase(slots.begin());
}

bool PosterBrowseIndex::isSkeleton() const { return d_->skeleton; }

const QList<MediaItem>& PosterBrowseIndex::sourceItems() const { return d_->titles; }

const std::vector<PosterIndexRow>& PosterBrowseIndex::rows() const { return d_->parts.rows; }

const MediaItem& PosterBrowseIndex::titleOf(const PosterIndexRow& row) const {
  return d_->titles.at(row.position);
}

QStringList PosterBrowseIndex::groups(bool hideAdult) const {
  QStringList present = d_->parts.groupLabels;
  // Only the exact label "Yetişkin" is removed; the rest keeps groupLabels' row order until
  // orderedByPosterGroups sorts it.
  if (hideAdult) present.removeAll(kAdultGroupName.toString());
  return orderedByPosterGroups(present);
}

QStringList PosterBrowseIndex::countries() const {
  QStringList preferred;
  for (QStringView country : liveCountryOrder) preferred << country.toString();
  preferred << QStringLiteral("Genel");
  // Only the packs of adult rows are ordered here, against the live country order followed by
  // "Genel".
  return orderLabelsAdultLast(d_->parts.adultPacks, preferred);
}

QStringList PosterBrowseIndex::packs(const std::optional<QString>& group, bool hideAdult) const {
  if (group != kAdultGroupName || hideAdult) return {};
  return countries();
}

QList<MediaItem> PosterBrowseIndex::items(const std::optional<QString>& group, bool hideAdult,
                                          const std::optional<QString>& country) const {
  const auto& rows = d_->parts.rows;
  QList<MediaItem> out;
  const auto keep = [&](const PosterIndexRow& row) {
    // keep applies hideAdult and the group filter on every path, so asking for "Yetişkin" with
    // hideAdult gives no titles.
    if (hideAdult && row.group == kAdultGroupName) return;
    if (group && row.group != *group) return;
    out.append(titleOf(row));
  };
  // Adult rows sit in no bucket of their pack, so the adult group scans all rows and filters by
  // pack.
  if (group == kAdultGroupName) {
    for (const PosterIndexRow& row : rows) {
      if (row.group == kAdultGroupName && (!country || row.country == *country)) keep(row);
    }
  } else if (!country) {
    for (const PosterIndexRow& row : rows) keep(row);
  } else {
    // A country with a bucket reads only its indices, which are already in browse order. The loop
    // stops at the first matching label, and an unknown country gives nothing.
    for (const auto& [label, indices] : d_->parts.byCountry) {
      if (label != *country) continue;
      for (const int i : indices) keep(rows[std::size_t(i)]);
      break;
    }
  }
  return out;
}

const PosterIndexRow* PosterBrowseIndex::firstRowOf(const QString& id) const {
  const auto& rows = d_->parts.rows;
  if (d_->skeleton) {
    // A skeleton keeps no id map: it is shown only while the real index builds.
    for (const PosterIndexRow& row : rows) {
      if (titleOf(row).id == id) return &row;
    }
    return nullptr;
  }
  const auto found = d_->parts.rowById.constFind(id);
  // rowById holds indices into the sorted rows.
  return found == d_->parts.rowById.cend() ? nullptr : &rows[std::size_t(*found)];
}

std::optional<QString> PosterBrowseIndex::groupOf(const QString& id) const {
  const PosterIndexRow* row = firstRowOf(id);
  return row ? std::optional<QString>(row->group) : std::nullopt;
}

std::optional<QString> PosterBrowseIndex::countryOf(const QString& id) const {
  const PosterIndexRow* row = firstRowOf(id);
  return row ? std::optional<QString>(row->country) : std::nullopt;
}

qsizetype posterBrandMemoSize() { return brandMemo().size(); }

void clearPosterBrandMemo() { brandMemo().clear(); }

}  // namespace orvane
