/*
 * Builds and caches a browsable index over poster titles, labelling each title with a brand or
 * genre group and with a country, or with a pack for adult titles. computePosterRows classifies
 * every title and sorts adult rows last and the rest by lower-cased name. It then fills
 * per-country buckets, an id lookup and the distinct group and pack labels. PosterBrowseIndex
 * holds those parts with the titles in shared read-only data and answers filter queries from them.
 * A skeleton index can stand in while the full one builds, through runInBackground once a list
 * reaches kWorkerThreshold titles, and finished indexes are kept in a small process-wide list
 * keyed by BrowseIndexKey.
 */
#include "core/catalog/poster_browse_index.h"

#include "core/catalog/category_labels.h"
#include "core/catalog/catalog_text.h"
#include "core/catalog/live_channel_facets.h"
#include "core/utils/adult_content.h"
#include "core/utils/background.h"
#include "core/utils/text_memo.h"
#include "core/utils/text_rules.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace orvane {

using catalog_text::hasAny;

namespace {

constexpr QStringView kAdult = u"Yetişkin";
constexpr qsizetype kMemoBound = 24'000;

using Memo = TextMemo<QString>;

Memo& brandMemo() {
  // thread_local gives each thread its own memo, bounded by kMemoBound, so posterBrandMemoSize and
  // clearPosterBrandMemo act only on the calling thread's memo.
  thread_local Memo memo(kMemoBound);
  return memo;
}

const QRegularExpression& gainWord() {
  static const QRegularExpression re = textPattern(uR"(\bgain\b)");
  return re;
}

const QRegularExpression& tabiWord() {
  static const QRegularExpression re = textPattern(uR"(\btabii?\b)");
  return re;
}

// Lower-cased name and category with the Turkish letters folded (but not "â").
QString posterSearchText(const QString& name, const QString& category) {
  // Only the lower-case forms listed are folded, after simpleLower, and â is left as it is. The
  // space between name and category is always present.
  QString text = simpleLower(name) + u' ' + simpleLower(category);
  for (QChar& c : text) {
    switch (c.unicode()) {
      case u'ı': c = u'i'; break;
      case u'ş': c = u's'; break;
      case u'ç': c = u'c'; break;
      case u'ğ': c = u'g'; break;
      case u'ü': c = u'u'; break;
      case u'ö': c = u'o'; break;
      default: break;
    }
  }
  return text;
}

// The streaming brands first ("max " before the genres on purpose: a "max" collection is the
// brand's), then the genres, then domestic productions.
std::optional<QString> brandOrGenre(QStringView t) {
  if (t.contains(u"netflix")) return QStringLiteral("Netflix");
  if (t.contains(u"disney")) return QStringLiteral("Disney+");
  if (hasAny(t, {u"prime", u"amazon"})) return QStringLiteral("Prime Video");
  if (t.contains(u"apple")) return QStringLiteral("Apple TV+");
  // With the trailing space, max must be followed by a space. Because the joined text always has a
  // space after the name, a name ending in max still matches, while a category ending in max does
  // not.
  if (hasAny(t, {u"hbo", u"max "})) return QStringLiteral("HBO");
  if (t.contains(u"exxen")) return QStringLiteral("Exxen");
  if (hasAny(t, {u"blutv", u"blu tv"})) return QStringLiteral("BluTV");
  // The substring test only gates the word-boundary regex, so "gaining" fails here and falls
  // through to the later rules.
  if (t.contains(u"gain") && gainWord().match(t).hasMatch()) return QStringLiteral("Gain");
  if (t.contains(u"tivibu")) return QStringLiteral("Tivibu");
  if (t.contains(u"tabi") && tabiWord().match(t).hasMatch()) return QStringLiteral("Tabi");
  if (t.contains(u"bein")) return QStringLiteral("beIN");
  if (t.contains(u"mubi")) return QStringLiteral("Mubi");
  if (hasAny(t, {u"aksiyon", u"action"})) return QStringLiteral("Aksiyon");
  if (hasAny(t, {u"komedi", u"comedy"})) return QStringLiteral("Komedi");
  if (t.contains(u"dram")) return QStringLiteral("Dram");
  if (hasAny(t, {u"korku", u"horror"})) return QStringLiteral("Korku");
  if (hasAny(t, {u"gerilim", u"thriller"})) return QStringLiteral("Gerilim");
  if (hasAny(t, {u"bilim", u"sci-fi", u"scifi"})) return QStringLiteral("Bilim Kurgu");
  if (hasAny(t, {u"animasyon", u"animation"})) return QStringLiteral("Animasyon");
  if (hasAny(t, {u"belgesel", u"documentary"})) return QStringLiteral("Belgesel");
  if (hasAny(t, {u"aile", u"family"})) return QStringLiteral("Aile");
  if (hasAny(t, {u"romantik", u"romance"})) return QStringLiteral("Romantik");
  if (hasAny(t, {u"yerli", u"turk"})) return QStringLiteral("Yerli");
  return std::nullopt;
}

QString classifyPoster(const QString& name, const QString& category) {
  if (isAdultLabel(name) || isAdultCategory(category)) return kAdult.toString();
  if (std::optional<QString> group = brandOrGenre(posterSearchText(name, category))) {
    return *std::move(group);
  }
  QString label = formatCategoryLabel(category);
  // Falls back to formatCategoryLabel of the category, and to Diğer when that label is empty.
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

std::vector<PosterInput> inputsOf(const QList<MediaItem>& titles,
                                  const QList<Category>& categories) {
  QHash<QString, QString> categoryNames;
  categoryNames.reserve(categories.size());
  for (const Category& category : categories) categoryNames.insert(category.id, category.name);
  std::vector<PosterInput> inputs;
  inputs.reserve(std::size_t(titles.size()));
  for (const MediaItem& title : titles) {
    inputs.push_back({title.id, title.name,
                      title.categoryId ? categoryNames.value(*title.categoryId) : QString()});
  }
  return inputs;
}

}  // namespace

QString classifyPosterBrand(const QString& name, const QString& categoryName) {
  // U+0001 separates the two parts, so name "ab" with category "c" and name "a" with category "bc"
  // give different keys.
  const QString key = name + QChar(0x0001) + categoryName;
  Memo& memo = brandMemo();
  const size_t hash = Memo::hashOf(key);
  if (const QString* known = memo.find(key, hash)) return *known;
  QString group = classifyPoster(name, categoryName);
  memo.store(key, hash, group);
  return group;
}

PosterIndexParts computePosterRows(const std::vector<PosterInput>& titles) {
  PosterIndexParts parts;
  parts.rows.reserve(titles.size());
  for (int i = 0; i < int(titles.size()); ++i) {
    const PosterInput& title = titles[std::size_t(i)];
    const std::optional<QString> category(title.categoryName);
    QString group = classifyPosterBrand(title.name, title.categoryName);
    // Adult titles get a pack from classifyAdultBranch, and all others a country from
    // detectLiveCountry. Both are stored in the same country field.
    QString country = group == kAdult ? classifyAdultBranch(title.name, category)
                                      : detectLiveCountry(title.name, category);
    parts.rows.push_back({i, std::move(country), std::move(group), simpleLower(title.name)});
  }
  // stable_sort keeps input order among equal lower-case names, and every adult row sorts after
  // the rest, so [adult, "b", "a"] becomes ["a", "b", adult]. From here on, row indices differ
  // from title positions, and position links each row back to its title.
  std::stable_sort(parts.rows.begin(), parts.rows.end(),
                   [](const PosterIndexRow& a, const PosterIndexRow& b) {
                     const bool adultA = a.group == kAdult;
                     const bool adultB = b.group == kAdult;
                     if (adultA != adultB) return adultB;
                     return a.lowerName < b.lowerName;
                   });

  QHash<QString, std::size_t> countrySlot;
  QSet<QString> groupsSeen;
  QSet<QString> packsSeen;
  parts.rowById.reserve(qsizetype(parts.rows.size()));
  for (int i = 0; i < int(parts.rows.size()); ++i) {
    const PosterIndexRow& row = parts.rows[std::size_t(i)];
    const bool adult = row.group == kAdult;
    // Adult rows are bucketed under the adult label rather than their pack, so all adult titles
    // share one bucket. Buckets appear in first-seen order of the sorted rows and hold sorted row
    // indices.
    const QString& filedUnder = adult ? row.group : row.country;
    auto slot = countrySlot.constFind(filedUnder);
    if (slot == countrySlot.cend()) {
      slot = countrySlot.insert(filedUnder, parts.byCountry.size());
      parts.byCountry.push_back({filedUnder, {}});
    }
    parts.byCountry[*slot].second.push_back(i);
    const QString& id = titles[std::size_t(row.position)].id;
    // When ids repeat, the first sorted row wins.
    if (!parts.rowById.contains(id)) parts.rowById.insert(id, i);
    appendDistinct(parts.groupLabels, groupsSeen, row.group);
    // Collects the distinct packs of adult rows, which countries() later orders.
    if (adult) appendDistinct(parts.adultPacks, packsSeen, row.country);
  }
  return parts;
}

// Held through shared_ptr<const Data>, so copies of an index share one immutable block.
struct PosterBrowseIndex::Data {
  bool skeleton = false;
  QList<MediaItem> titles;
  PosterIndexParts parts;
};

PosterBrowseIndex::PosterBrowseIndex(QList<MediaItem> titles, PosterIndexParts parts,
                                     bool skeleton)
    : d_(std::make_shared<const Data>(Data{skeleton, std::move(titles), std::move(parts)})) {}

PosterBrowseIndex::PosterBrowseIndex(const QList<MediaItem>& titles,
                                     const QList<Category>& categories)
    : PosterBrowseIndex(titles, computePosterRows(inputsOf(titles, categories)), false) {}

PosterBrowseIndex PosterBrowseIndex::skeleton(const QList<MediaItem>& titles) {
  PosterIndexParts parts;
  parts.rows.reserve(std::size_t(titles.size()));
  const QString other = QStringLiteral("Diğer");
  // Rows carry only their position, with an empty country, an empty lowerName and group Diğer.
  // rowById stays empty, and firstRowOf handles that case.
  for (int i = 0; i < int(titles.size()); ++i) parts.rows.push_back({i, {}, other, {}});
  if (!titles.isEmpty()) parts.groupLabels << other;
  return PosterBrowseIndex(titles, std::move(parts), true);
}

QCoro::Task<PosterBrowseIndex> PosterBrowseIndex::buildAsync(QList<MediaItem> titles,
                                                             QList<Category> categories) {
  // Small lists are built inline. For larger ones, the background job owns only the extracted
  // inputs through its capture, and the titles are moved into the result once the rows come back.
  if (titles.size() < kWorkerThreshold) co_return PosterBrowseIndex(titles, categories);
  auto job = [inputs = inputsOf(titles, categories)] { return computePosterRows(inputs); };
  PosterIndexParts parts = co_await runInBackground(std::move(job));
  co_return PosterBrowseIndex(std::move(titles), std::move(parts), false);
}

namespace {

struct RememberedPosterIndex {
  BrowseIndexKey key;
  PosterBrowseIndex index;
};

std::vector<RememberedPosterIndex>& rememberedPosterIndexes() {
  // Process-wide list, oldest entry first. cached and remember both search it linearly.
  static std::vector<RememberedPosterIndex> slots;
  return slots;
}

}  // namespace

std::optional<PosterBrowseIndex> PosterBrowseIndex::cached(const BrowseIndexKey& key) {
  for (const RememberedPosterIndex& slot : rememberedPosterIndexes()) {
    if (slot.key == key) return slot.index;
  }
  return std::nullopt;
}

void PosterBrowseIndex::remember(const BrowseIndexKey& key, const PosterBrowseIndex& index) {
  // Skeletons are never stored, so cached only returns full indexes.
  if (index.isSkeleton()) return;
  auto& slots = rememberedPosterIndexes();
  for (RememberedPosterIndex& slot : slots) {
    if (slot.key == key) {
      slot.index = index;
      return;
    }
  }
  slots.push_back({key, index});
  // Updating an existing key keeps its place. A new key goes to the back, and once the list
  // exceeds kRememberedIndexes entries, the front entry, the oldest inserted, is dropped.
  if (slots.size() > std::size_t(kRememberedIndexes)) slots.erase(slots.begin());
}

bool PosterBrowseIndex::isSkeleton() const { return d_->skeleton; }

const QList<MediaItem>& PosterBrowseIndex::sourceItems() const { return d_->titles; }

const std::vector<PosterIndexRow>& PosterBrowseIndex::rows() const { return d_->parts.rows; }

const MediaItem& PosterBrowseIndex::titleOf(const PosterIndexRow& row) const {
  return d_->titles.at(row.position);
}

QStringList PosterBrowseIndex::groups(bool hideAdult) const {
  // Works on a copy of the stored labels, so hiding adult content leaves the index unchanged.
  QStringList present = d_->parts.groupLabels;
  if (hideAdult) present.removeAll(kAdult.toString());
  return orderedByPosterGroups(present);
}

QStringList PosterBrowseIndex::countries() const {
  QStringList preferred;
  for (QStringView country : liveCountryOrder) preferred << country.toString();
  preferred << QStringLiteral("Genel");
  // Orders only the adult packs, preferring liveCountryOrder followed by Genel.
  return orderLabelsAdultLast(d_->parts.adultPacks, preferred);
}

QStringList PosterBrowseIndex::packs(const std::optional<QString>& group, bool hideAdult) const {
  // Packs exist only for the adult group, and only while adult content is shown; every other case
  // gives an empty list.
  if (group != kAdult || hideAdult) return {};
  return countries();
}

QList<MediaItem> PosterBrowseIndex::items(const std::optional<QString>& group, bool hideAdult,
                                          const std::optional<QString>& country) const {
  const auto& rows = d_->parts.rows;
  QList<MediaItem> out;
  const auto keep = [&](const PosterIndexRow& row) {
    if (hideAdult && row.group == kAdult) return;
    if (group && row.group != *group) return;
    out.append(titleOf(row));
  };
  // There are three paths. The adult group scans the rows for adult ones with the wanted pack.
  // With no country, every row goes through keep. Otherwise, only the byCountry bucket with that
  // label is read. All paths keep the sorted row order. With no group and the adult label as
  // country, the adult bucket is read, and keep drops its rows when hideAdult is set.
  if (group == kAdult) {
    for (const PosterIndexRow& row : rows) {
      if (row.group == kAdult && (!country || row.country == *country)) keep(row);
    }
  } else if (!country) {
    for (const PosterIndexRow& row : rows) keep(row);
  } else {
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
  // The pointer refers into the shared rows and stays valid while any index holds this data.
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
