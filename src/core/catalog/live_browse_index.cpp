/*
 * Builds a browsable index of live channels and answers filtered queries from it. computeLiveRows
 * classifies each channel into country and content facets, merges duplicates, sorts the rows into
 * browse order and then groups them by country. indexRows must run last because the indices it
 * records point into the sorted rows. The result sits in a Data block held through a shared
 * pointer to const, so copies of LiveBrowseIndex share it and never change it. Lists of
 * kWorkerThreshold or more are computed on a background job, and one static slot remembers the
 * last full index under its key.
 */
#include "core/catalog/live_browse_index.h"

#include "core/catalog/catalog_text.h"
#include "core/catalog/live_sections.h"
#include "core/catalog/live_text.h"
#include "core/catalog/search_text.h"
#include "core/utils/adult_content.h"
#include "core/utils/background.h"
#include "core/utils/text_rules.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace orvane {

namespace {

constexpr QStringView kAdult = u"Yetişkin";
constexpr QStringView kTurkey = u"Türkiye";

struct NamePatterns {
  QRegularExpression uhd = textPattern(uR"(\b(4k|uhd|2160p?)\b)");
  QRegularExpression fhd = textPattern(uR"(\b(fhd|1080p?|full\s*hd)\b)");
  QRegularExpression hd = textPattern(uR"(\b(hd|720p)\b)");
  QRegularExpression sd = textPattern(uR"(\b(sd|480p|360p)\b)");
  QRegularExpression hevc = textPattern(uR"(\b(hevc|h\.?265)\b)");
  QRegularExpression vip = textPattern(uR"(\b(vip|premium)\b)");
  QRegularExpression mobile = textPattern(uR"(\b(mobil|mobile)\b)");
  QRegularExpression quality = textPattern(
      uR"(\b(4k|uhd|fhd|full\s*hd|hd|sd|hevc|h\.?265|h\.?264|hdr10\+?|hdr|dolby(\s*vision)?|)"
      uR"(atmos|50\s*fps|60\s*fps|\d+\s*fps|2160p|1080p|720p|480p|360p)\b)");
  QRegularExpression variant =
      textPattern(uR"(\b(backup|yedek|alt\s*server|server\s*\d+|vip|premium)\b)");
  QRegularExpression device = textPattern(uR"(\b(mobil|mobile|phone|android|ios|lite|low)\b)");
  QRegularExpression countryTag =
      textPattern(uR"(^(tr|tur|uk|us|usa|de|fr|it|es|nl|pt|ru|az|ar|gb)\s*[\|\-–:/]+\s*)");
  QRegularExpression familyVariant = textPattern(
      uR"(\b(backup|yedek|alt\s*server|server\s*\d+|vip|premium|plus|mobil|mobile|phone|)"
      uR"(android|ios|lite|low)\b)");
  QRegularExpression sports = textPattern(uR"(\bsports\b)");
  QRegularExpression spor = textPattern(uR"(\bspor\b)");
  // Matches a whole compact name made of the letter b, an optional "sport" before or after, and a
  // number from 1 to 15. "b12" and "bsport3" match; "b16" does not, because neither alternative
  // can end at the 6.
  QRegularExpression beinShorthand = textPattern(uR"(^b(?:sport)?([1-9]|1[0-5])(?:sport)?$)");
};

const NamePatterns& patterns() {
  // A function-local static, so the patterns are compiled once on the first call and shared by
  // every later call.
  static const NamePatterns p;
  return p;
}

bool matches(const QRegularExpression& re, QStringView text) { return re.match(text).hasMatch(); }

bool isBlank(const std::optional<QString>& text) { return !text || isBlankText(*text); }

// Steps shared by the canonical name and the family key: folded, emoji and symbols and quality
// tags as spaces.
QString withoutQualityTags(const QString& name) {
  const QString folded = live_text::foldTr(name);
  QString s;
  s.reserve(folded.size());
  for (qsizetype i = 0; i < folded.size(); ++i) {
    const char16_t c = folded[i].unicode();
    char32_t cp = c;
    qsizetype length = 1;
    // A high surrogate followed by a low one is read as one code point; a lone surrogate half is
    // copied through as a single unit.
    if (QChar::isHighSurrogate(c) && i + 1 < folded.size() &&
        QChar::isLowSurrogate(folded[i + 1].unicode())) {
      cp = QChar::surrogateToUcs4(c, folded[i + 1].unicode());
      length = 2;
    }
    // Code points in these two ranges become a space, so the words on either side stay apart for
    // the later word-bounded patterns.
    if ((cp >= 0x1F300 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF)) {
      s += QLatin1Char(' ');
    } else {
      s += QStringView(folded).sliced(i, length);
    }
    // Skips the low surrogate of a pair that was just handled.
    i += length - 1;
  }
  // Quality tags also become spaces rather than vanishing, for the same reason.
  s.replace(patterns().quality, QStringLiteral(" "));
  return s;
}

bool isSportsContent(QStringView content) {
  // Exact label comparison. Only rows with these three content labels skip de-duplication in
  // classifyChannels.
  return content == u"Spor" || content == u"beIN Spor" || content == u"beIN Connect";
}

// Labels named in liveCountryOrder come first, in that order. The remaining labels follow in their
// given order without repeats, and kAdult goes last if it was present. With an order list of A
// then B, the labels [C, B, kAdult, C, A] give [A, B, C, kAdult].
QStringList orderedLiveCountries(const QStringList& labels) {
  const QSet<QString> present(labels.cbegin(), labels.cend());
  QStringList out;
  for (QStringView country : liveCountryOrder) {
    const QString label = country.toString();
    if (present.contains(label)) out << label;
  }
  QSet<QString> taken(out.cbegin(), out.cend());
  for (const QString& label : labels) {
    if (label == kAdult || taken.contains(label)) continue;
    taken.insert(label);
    out << label;
  }
  if (present.contains(kAdult.toString())) out << kAdult.toString();
  return out;
}

bool isAdultRow(const LiveIndexRow& row) { return row.country == kAdult || row.content == kAdult; }

// A row with everything the browse order compares, computed once.
struct SortKey {
  bool adult = false;        // adult country or content, or an adult name or genre
  bool adultGroup = false;   // the content is an adult group name
  int sectionRank = -1;      // of the content, -1 outside the sections
  // Filled only when sectionRank is -1, the one case in which browseBefore compares it.
  QString lowerContent;
  bool turkey = false;
  // Read only for rows outside Türkiye. Countries missing from liveCountryOrder all share the same
  // rank.
  int countryRank = 0;
  // liveFamilyKey of the channel name, so variants of one channel sort next to each other.
  QString family;
  // liveQualityScore of the channel; within a family the higher score sorts first.
  int score = 0;
};

// Ordering used by std::sort, tested in this order: non-adult rows before adult ones, then
// non-adult-group content before adult-group content, then content, with ranked sections before
// the rest and the rest by lower-cased label. After that come Türkiye first and other countries by
// rank, then family key, then higher score, and finally search text.
bool browseBefore(const SortKey& a, const LiveIndexRow& ra, const SortKey& b,
                  const LiveIndexRow& rb) {
  if (a.adult != b.adult) return b.adult;
  if (a.adultGroup != b.adultGroup) return b.adultGroup;
  // Two rows in the same section fall through to the country tests; two unsectioned rows fall
  // through only when their lower-cased content is equal.
  if (a.sectionRank >= 0 && b.sectionRank >= 0) {
    if (a.sectionRank != b.sectionRank) return a.sectionRank < b.sectionRank;
  } else if (a.sectionRank >= 0 || b.sectionRank >= 0) {
    return a.sectionRank >= 0;
  } else if (const int c = QString::compare(a.lowerContent, b.lowerContent); c != 0) {
    return c < 0;
  }
  if (a.turkey != b.turkey) return a.turkey;
  // Two Türkiye rows skip the rank test. Two countries of equal rank are never told apart by name,
  // so their rows mix and order by family.
  if (!a.turkey && a.countryRank != b.countryRank) return a.countryRank < b.countryRank;
  if (const int c = QString::compare(a.family, b.family); c != 0) return c < 0;
  if (a.score != b.score) return a.score > b.score;
  return ra.searchText < rb.searchText;
}

QString searchTextOf(const QString& name, const LiveChannelFacets& facets) {
  // Türkiye rows get extra search words, so a query for the country in English or without Turkish
  // letters still finds them.
  QString text = name + u' ' + facets.country + u' ' + facets.content;
  if (facets.country == kTurkey) text += QStringLiteral(" tr turkey turkiye");
  return foldSearchText(text);
}

// A non-sports channel currently holding its de-duplication key: its input position, its facets
// and its score.
struct Candidate {
  int position;
  LiveChannelFacets facets;
  int score;
};

// Classifies and de-duplicates: sports channels all stay, other channels merge by country and
// canonical name, the better quality (or, equal, the earlier) variant winning.
std::vector<LiveIndexRow> classifyChannels(const std::vector<LiveChannelInput>& channels,
                                           std::vector<int>& scores) {
  std::vector<LiveIndexRow> rows;
  // Holds both channel ids and "sid:"-prefixed stream ids, so a later channel is skipped when
  // either of its keys was already seen.
  QSet<QString> seen;
  QHash<QString, int> candidateOf;  // de-duplication key -> index into candidates
  std::vector<Candidate> candidates;
  // Appends a row and its score together, keeping scores parallel to rows as sortRows expects.
  const auto addRow = [&](int position, const LiveChannelFacets& facets, int score) {
    rows.push_back({position, facets.country, facets.content,
                    searchTextOf(channels[std::size_t(position)].name, facets)});
    scores.push_back(score);
  };
  for (int i = 0; i < int(channels.size()); ++i) {
    const LiveChannelInput& channel = channels[std::size_t(i)];
    if (seen.contains(channel.id)) continue;
    seen.insert(channel.id);
    const QString streamId = channel.streamId ? trimText(*channel.streamId) : QString();
    if (!streamId.isEmpty()) {
      const QString key = u"sid:" + streamId;
      if (seen.contains(key)) continue;
      seen.insert(key);
    }
    const LiveChannelFacets facets = facetsForLive(channel.name, channel.categoryName);
    const int score = liveQualityScore(channel.name, channel.hasArtwork);
    // Sports rows are appended at once, in input order. Merged rows follow after the loop, so
    // before sorting every sports row precedes every other row.
    if (isSportsContent(facets.content)) {
      addRow(i, facets, score);
      continue;
    }
    const QString canonical = canonicalLiveName(channel.name);
    // Canonical names shorter than 3 characters are never merged: the key falls back to the
    // channel id, which is unique after the id check. A NUL separates country from name, so no two
    // different pairs build the same key.
    const QString key = canonical.size() >= 3 ? QString(facets.country + QChar(0) + canonical)
                                               : QString(u"id:" + channel.id);
    const auto known = candidateOf.constFind(key);
    if (known == candidateOf.cend()) {
      candidateOf.insert(key, int(candidates.size()));
      candidates.push_back({i, facets, score});
    } else if (candidates[std::size_t(*known)].score < score) {
      candidates[std::size_t(*known)] = {i, facets, score};
    }
  }
  for (const Candidate& c : candidates) addRow(c.position, c.facets, c.score);
  return rows;
}

void sortRows(const std::vector<LiveChannelInput>& channels, std::vector<LiveIndexRow>& rows,
              const std::vector<int>& scores) {
  // Each row's sort key is computed once here rather than inside every comparison, which std::sort
  // would repeat many times.
  std::vector<SortKey> keys(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LiveIndexRow& row = rows[i];
    const LiveChannelInput& channel = channels[std::size_t(row.position)];
    SortKey& k = keys[i];
    // A row counts as adult by its facets, by an adult name, or by an adult genre.
    k.adult = isAdultRow(row) || isAdultLabel(channel.name) ||
              (channel.genre && isAdultLabel(*channel.genre));
    k.adultGroup = isAdultGroupName(row.content);
    k.sectionRank = liveSectionRank(row.content);
    if (k.sectionRank < 0) k.lowerContent = simpleLower(row.content);
    k.turkey = row.country == kTurkey;
    k.countryRank = liveCountryRank(row.country);
    k.family = liveFamilyKey(channel.name);
    k.score = scores[i];
  }
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // A permutation of indices is sorted rather than the rows themselves, so each key stays paired
  // with its row. The rows are then moved into the new order.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return browseBefore(keys[a], rows[a], keys[b], rows[b]);
  });
  std::vector<LiveIndexRow> sorted;
  sorted.reserve(rows.size());
  for (const std::size_t i : order) sorted.push_back(std::move(rows[i]));
  rows = std::move(sorted);
}

void indexRows(const std::vector<LiveChannelInput>& channels, LiveIndexParts& parts) {
  QHash<QString, std::size_t> countrySlot;
  QStringList nonAdultCountries;
  QSet<QString> nonAdultSeen;
  parts.rowById.reserve(qsizetype(parts.rows.size()));
  for (int i = 0; i < int(parts.rows.size()); ++i) {
    const LiveIndexRow& row = parts.rows[std::size_t(i)];
    auto slot = countrySlot.constFind(row.country);
    if (slot == countrySlot.cend()) {
      // Countries get slots in the order they first appear among the sorted rows, and each slot
      // lists its row indices in browse order.
      slot = countrySlot.insert(row.country, parts.byCountry.size());
      parts.byCountry.push_back({row.country, {}});
    }
    parts.byCountry[*slot].second.push_back(i);
    // Maps a channel id to its index in the sorted rows; ids are already unique after
    // classifyChannels.
    parts.rowById.insert(channels[std::size_t(row.position)].id, i);
    // A country enters the non-adult list once it has at least one non-adult row, so a country
    // whose rows are all adult is left out.
    if (!isAdultRow(row) && !nonAdultSeen.contains(row.country)) {
      nonAdultSeen.insert(row.country);
      nonAdultCountries << row.country;
    }
  }
  QStringList countries;
  for (const auto& entry : parts.byCountry) countries << entry.first;
  parts.countries = orderedLiveCountries(countries);
  parts.countriesWithoutAdult = orderedLiveCountries(nonAdultCountries);
}

std::vector<LiveChannelInput> inputsOf(const QList<MediaItem>& channels,
                                       const QList<Category>& categories) {
  // With duplicate category ids the later name wins, since insert replaces the value. A channel
  // with no category id, or an unknown one, gets no category name.
  QHash<QString, QString> categoryNames;
  categoryNames.reserve(categories.size());
  for (const Category& category : categories) categoryNames.insert(category.id, category.name);
  std::vector<LiveChannelInput> inputs;
  inputs.reserve(std::size_t(channels.size()));
  for (const MediaItem& channel : channels) {
    std::optional<QString> categoryName;
    if (channel.categoryId) {
      const auto found = categoryNames.constFind(*channel.categoryId);
      if (found != categoryNames.cend()) categoryName = *found;
    }
    inputs.push_back(LiveChannelInput::of(channel, std::move(categoryName)));
  }
  return inputs;
}

}  // namespace

// Starts at 150 and takes the first resolution tier that matches: 400, 300, 200 or 50. A codec
// word adds 15 and a premium word 10; a device word takes 40 and a backup word 80. Artwork adds 8,
// and one point is lost per 40 characters of the name as passed in. For "sample fhd hevc" with
// artwork: 300 + 15 + 8 = 323, minus 15 / 40 = 0, gives 323.
int liveQualityScore(const QString& name, bool hasArtwork) {
  const NamePatterns& p = patterns();
  const QString lower = simpleLower(name);
  int score = 150;
  if (matches(p.uhd, lower)) {
    score = 400;
  } else if (matches(p.fhd, lower)) {
    score = 300;
  } else if (matches(p.hd, lower)) {
    score = 200;
  } else if (matches(p.sd, lower)) {
    score = 50;
  }
  if (matches(p.hevc, lower)) score += 15;
  if (matches(p.vip, lower)) score += 10;
  if (matches(p.mobile, lower)) score -= 40;
  if (lower.contains(u"backup") || lower.contains(u"yedek")) score -= 80;
  if (hasArtwork) score += 8;
  return score - int(name.size() / 40);
}

int liveQualityScore(const MediaItem& channel) {
  // Artwork counts when either the logo or the cover is present and not blank.
  return liveQualityScore(channel.name, !isBlank(channel.logo) || !isBlank(channel.cover));
}

// Key used to merge duplicates. Quality, variant and device words become spaces, one leading
// country tag with its separator is cut, and only a-z and 0-9 remain, so names that differ only in
// those parts share a key.
QString canonicalLiveName(const QString& name) {
  const NamePatterns& p = patterns();
  const QString space = QStringLiteral(" ");
  QString s = withoutQualityTags(name);
  s.replace(p.variant, space);
  s.replace(p.device, space);
  const QRegularExpressionMatch tag = p.countryTag.match(s);
  // With the anchored pattern, capturedLength is the length of the tag plus its separator from the
  // start of the text.
  if (tag.hasMatch()) s.remove(0, tag.capturedLength());
  return catalog_text::lowerAlnumOnly(s);
}

// Groups a channel with its variants for sorting. Like the canonical name it drops quality and
// variant words, but it also strips name decorators and turns standalone sports words into "sport"
// before compacting.
QString liveFamilyKey(const QString& name) {
  const NamePatterns& p = patterns();
  QString s = withoutQualityTags(name);
  s.replace(p.familyVariant, QStringLiteral(" "));
  s = live_text::stripLiveNameDecorators(s);
  s.replace(p.sports, QStringLiteral("sport"));
  s.replace(p.spor, QStringLiteral("sport"));
  s = catalog_text::lowerAlnumOnly(s);
  const QRegularExpressionMatch m = p.beinShorthand.match(s);
  // A compact numbered shorthand is rewritten to one fixed spelled-out prefix plus its number, so
  // every shorthand for the same number gets one key.
  if (m.hasMatch()) return u"beinsport" + m.capturedView(1);
  return s;
}

LiveChannelInput LiveChannelInput::of(const MediaItem& channel,
                                      std::optional<QString> categoryName) {
  return {channel.id,
          channel.name,
          channel.streamId,
          std::move(categoryName),
          !isBlank(channel.logo) || !isBlank(channel.cover),
          channel.genre};
}

// The steps must run in this order: sortRows needs scores parallel to the unsorted rows, and
// indexRows records indices into the sorted ones.
LiveIndexParts computeLiveRows(const std::vector<LiveChannelInput>& channels) {
  LiveIndexParts parts;
  std::vector<int> scores;
  parts.rows = classifyChannels(channels, scores);
  sortRows(channels, parts.rows, scores);
  indexRows(channels, parts);
  return parts;
}

// Built once and held through a pointer to const, so every copy of the index shares it unchanged.
struct LiveBrowseIndex::Data {
  bool skeleton = false;
  QList<MediaItem> items;
  LiveIndexParts parts;
};

LiveBrowseIndex::LiveBrowseIndex(QList<MediaItem> items, LiveIndexParts parts, bool skeleton)
    : d_(std::make_shared<const Data>(Data{skeleton, std::move(items), std::move(parts)})) {}

LiveBrowseIndex::LiveBrowseIndex(const QList<MediaItem>& channels,
                                 const QList<Category>& categories)
    : LiveBrowseIndex(channels, computeLiveRows(inputsOf(channels, categories)), false) {}

// Placeholder index: each channel gets a row in input order with an empty country, content
// "Ulusal" and empty search text. byCountry and rowById stay empty, so countries() is empty, any
// country filter visits nothing, and facetsOf always gives nullopt. remember() refuses it.
LiveBrowseIndex LiveBrowseIndex::skeleton(const QList<MediaItem>& channels) {
  LiveIndexParts parts;
  parts.rows.reserve(std::size_t(channels.size()));
  const QString national = QStringLiteral("Ulusal");
  for (int i = 0; i < int(channels.size()); ++i) parts.rows.push_back({i, {}, national, {}});
  return LiveBrowseIndex(channels, std::move(parts), true);
}

QCoro::Task<LiveBrowseIndex> LiveBrowseIndex::buildAsync(QList<MediaItem> channels,
                                                         QList<Category> categories) {
  // Small lists are computed right here in the coroutine; only lists of kWorkerThreshold or more
  // go to the background.
  if (channels.size() < kWorkerThreshold) co_return LiveBrowseIndex(channels, categories);
  // The inputs are built when the lambda is created, before the job starts, and moved into it. The
  // background job therefore reads only its own copy, never the channel list.
  auto job = [inputs = inputsOf(channels, categories)] { return computeLiveRows(inputs); };
  LiveIndexParts parts = co_await runInBackground(std::move(job));
  co_return LiveBrowseIndex(std::move(channels), std::move(parts), false);
}

namespace {

struct RememberedLiveIndex {
  BrowseIndexKey key;
  LiveBrowseIndex index;
};

// One slot for the whole program: remembering a new index replaces the previous one.
std::optional<RememberedLiveIndex>& rememberedLiveIndex() {
  static std::optional<RememberedLiveIndex> slot;
  return slot;
}

}  // namespace

std::optional<LiveBrowseIndex> LiveBrowseIndex::cached(const BrowseIndexKey& key) {
  const auto& slot = rememberedLiveIndex();
  // A hit returns a copy sharing the same Data. A different key gives nullopt even when the slot
  // is filled.
  if (slot && slot->key == key) return slot->index;
  return std::nullopt;
}

void LiveBrowseIndex::remember(const BrowseIndexKey& key, const LiveBrowseIndex& index) {
  // Skeleton indexes are never cached, so a cached index always carries full facets.
  if (index.isSkeleton()) return;
  rememberedLiveIndex() = RememberedLiveIndex{key, index};
}

bool LiveBrowseIndex::isSkeleton() const { return d_->skeleton; }

const QList<MediaItem>& LiveBrowseIndex::sourceItems() const { return d_->items; }

const std::vector<LiveIndexRow>& LiveBrowseIndex::rows() const { return d_->parts.rows; }

const MediaItem& LiveBrowseIndex::channelOf(const LiveIndexRow& row) const {
  return d_->items.at(row.position);
}

template <typename Visit>
void LiveBrowseIndex::forRows(const std::optional<QString>& country, Visit&& visit) const {
  const auto& rows = d_->parts.rows;
  // With no country, every row is visited in browse order. With a country, only that country's
  // rows are visited, and a country with no rows visits nothing.
  if (!country) {
    for (const LiveIndexRow& row : rows) visit(row);
    return;
  }
  for (const auto& [label, indices] : d_->parts.byCountry) {
    if (label != *country) continue;
    for (const int i : indices) visit(rows[std::size_t(i)]);
    return;
  }
}

QList<MediaItem> LiveBrowseIndex::channels(bool hideAdult, const std::optional<QString>& country,
                                           const std::optional<QString>& content,
                                           QStringView query) const {
  // Rows are filtered in browse order by the adult flag, the exact content label, and the query
  // tested against the precomputed search text; an empty query keeps every row.
  const SearchQuery search(query);
  QList<MediaItem> out;
  forRows(country, [&](const LiveIndexRow& row) {
    if (hideAdult && isAdultRow(row)) return;
    if (content && row.content != *content) return;
    if (!search.isEmpty() && !search.matches(row.searchText)) return;
    out.append(channelOf(row));
  });
  return out;
}

QStringList LiveBrowseIndex::groups(const std::optional<QString>& country, bool hideAdult) const {
  QStringList present;
  QSet<QString> seen;
  // Collects each distinct content label in the order it is first seen among the visited rows.
  forRows(country, [&](const LiveIndexRow& row) {
    if (hideAdult && isAdultRow(row)) return;
    if (seen.contains(row.content)) return;
    seen.insert(row.content);
    present << row.content;
  });
  QStringList preferred;
  // Under the adult country, content labels come from classifyAdultBranch: countries, studio or
  // pack names, or "Genel". So the preferred order there is the country order plus "Genel";
  // elsewhere it is the section order.
  if (country == kAdult) {
    for (QStringView c : liveCountryOrder) preferred << c.toString();
    preferred << QStringLiteral("Genel");
  } else {
    for (QStringView s : liveSectionOrder) preferred << s.toString();
  }
  return orderLabelsAdultLast(present, preferred);
}

QStringList LiveBrowseIndex::countries(bool hideAdult) const {
  // Both lists are computed once, by indexRows.
  return hideAdult ? d_->parts.countriesWithoutAdult : d_->parts.countries;
}

std::optional<LiveChannelFacets> LiveBrowseIndex::facetsOf(const QString& id) const {
  // Unknown ids, and every id in a skeleton index, give nullopt.
  const auto found = d_->parts.rowById.constFind(id);
  if (found == d_->parts.rowById.cend()) return std::nullopt;
  const LiveIndexRow& row = d_->parts.rows[std::size_t(*found)];
  return LiveChannelFacets{row.country, row.content};
}

}  // namespace orvane
