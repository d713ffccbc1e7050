/*
 * Turns a catalogue's live channels into a browse index. liveInputsOf copies what classification
 * needs, and classifyChannels drops repeated ids and stream ids. It then merges non-sports
 * variants by canonical name and country, keeping the best quality score. sortRows orders the rows
 * with precomputed sort keys, and indexRows groups row indices by country, maps ids to rows and
 * builds both country lists. LiveBrowseIndex shares the result immutably, builds in a background
 * worker for large lists, and keeps one remembered index in a static slot.
 */
#include "catalog/live_browse_index.h"

#include "catalog/catalog_text.h"
#include "catalog/live_sections.h"
#include "catalog/live_text.h"
#include "catalog/search_text.h"
#include "catalog/adult_content.h"
#include "core/utils/background.h"
#include "core/utils/text_memo.h"
#include "core/utils/text_rules.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace orvane {

namespace {

constexpr QStringView kAdultName = u"Yetişkin";
constexpr QStringView kTurkeyName = u"Türkiye";

using catalog_text::isOneOf;
using catalog_text::replaceWords;

// An empty word is not a number, so "fps" alone is not a frame-rate tag.
bool isAllDigits(QStringView word) {
  for (const QChar c : word) {
    if (c < u'0' || c > u'9') return false;
  }
  return !word.isEmpty();
}

// "server" followed by a number, in one word or after white space.
qsizetype serverNumberEnd(QStringView t, QStringView word, qsizetype end) {
  // Returns the end of the span to drop, or 0 for no match: "server12" ends at the word's end,
  // while "server 12" ends after the number.
  if (!word.startsWith(u"server")) return 0;
  if (word.size() > 6) return isAllDigits(word.sliced(6)) ? end : 0;
  const qsizetype at = catalog_text::skipSpaces(t, end);
  if (at == end) return 0;
  const qsizetype numberEnd = catalog_text::wordEnd(t, at);
  return numberEnd > at && isAllDigits(t.sliced(at, numberEnd - at)) ? numberEnd : 0;
}

// Whole words of resolution, codec, frame rate and sound: 4k, uhd, fhd, "full hd", hd, sd, hevc,
// "h.265", "h.264", hdr10 (with a "+" that a word follows), hdr, "dolby vision", dolby, atmos,
// "<n> fps", 2160p, 1080p, 720p, 480p, 360p.
qsizetype qualityTagEnd(QStringView t, QStringView word, qsizetype end) {
  if (isOneOf(word, {u"4k", u"uhd", u"fhd", u"fullhd", u"hd", u"sd", u"hevc", u"h265", u"h264",
                     u"hdr", u"dolbyvision", u"atmos", u"2160p", u"1080p", u"720p", u"480p",
                     u"360p"})) {
    return end;
  }
  // The "+" is consumed only when a word character directly follows it.
  if (word == u"hdr10") {
    const bool plus = end + 1 < t.size() && t[end] == u'+' &&
                      catalog_text::isWordChar(t[end + 1].unicode());
    return plus ? end + 1 : end;
  }
  // Unlike "dolby", a lone "full" is kept when "hd" does not follow.
  if (word == u"full") return catalog_text::spacedWordEnd(t, end, u"hd");
  if (word == u"dolby") {
    const qsizetype vision = catalog_text::spacedWordEnd(t, end, u"vision");
    return vision > 0 ? vision : end;
  }
  if (word == u"h") {
    const qsizetype h265 = catalog_text::dottedWordEnd(t, end, u"265");
    return h265 > 0 ? h265 : catalog_text::dottedWordEnd(t, end, u"264");
  }
  if (word.endsWith(u"fps") && isAllDigits(word.chopped(3))) return end;
  // A bare number is a tag only when "fps" follows it.
  if (isAllDigits(word)) return catalog_text::spacedWordEnd(t, end, u"fps");
  return 0;
}

qsizetype variantEnd(QStringView t, QStringView word, qsizetype end) {
  if (isOneOf(word, {u"backup", u"yedek", u"altserver", u"vip", u"premium"})) return end;
  if (word == u"alt") return catalog_text::spacedWordEnd(t, end, u"server");
  return serverNumberEnd(t, word, end);
}

bool isDeviceWord(QStringView word) {
  return isOneOf(word, {u"mobil", u"mobile", u"phone", u"android", u"ios", u"lite", u"low"});
}

// A country tag and separators at the very start ("tr | ", "uk: ").
qsizetype countryTagLength(QStringView t) {
  for (std::u16string_view tag : {u"tr", u"tur", u"uk", u"us", u"usa", u"de", u"fr", u"it",
                                   u"es", u"nl", u"pt", u"ru", u"az", u"ar", u"gb"}) {
    // The first tag followed by at least one separator wins; for "usa: x", "us" matches but 'a' is
    // no separator, so "usa" is tried and 5 is returned.
    if (!catalog_text::startsWith(t, tag)) continue;
    const qsizetype sepAt = catalog_text::skipSpaces(t, qsizetype(tag.size()));
    const qsizetype sepEnd = catalog_text::skipAny(t, sepAt, u"|-–:/");
    if (sepEnd > sepAt) return catalog_text::skipSpaces(t, sepEnd);
  }
  return 0;
}

bool isBlank(const std::optional<QString>& text) { return !text || isBlankText(*text); }

// Steps shared by the canonical name and the family key: folded, emoji and symbols and quality
// tags as spaces.
QString withoutQualityTags(const QString& name) {
  QString s = live_text::foldTr(name);
  // Emoji and symbols become spaces, a surrogate pair one space.
  char16_t* units = reinterpret_cast<char16_t*>(s.data());
  qsizetype length = 0;
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = units[i];
    // A lone surrogate is kept as it stands.
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
      const char32_t cp = QChar::surrogateToUcs4(c, units[i + 1]);
      if (cp >= 0x1F300 && cp <= 0x1FAFF) {
        units[length++] = u' ';
      } else {
        units[length++] = c;
        units[length++] = units[i + 1];
      }
      ++i;
    } else {
      units[length++] = (c >= 0x2600 && c <= 0x27BF) ? u' ' : c;
    }
  }
  s.truncate(length);
  // The callback gives the end of a quality tag that starts at word, or 0 to keep the word.
  return replaceWords(s, [&](QStringView word, qsizetype end) {
    return qualityTagEnd(s, word, end);
  });
}

// The canonical name from the folded, tag-free name.
QString canonicalOf(const QString& withoutTags) {
  const QString& t = withoutTags;
  // Variant words go first and device words next, and the leading country tag is measured only on
  // what remains.
  QString s = replaceWords(t, [&](QStringView word, qsizetype end) { return variantEnd(t, word, end); });
  s = replaceWords(s, [](QStringView word, qsizetype end) {
    return isDeviceWord(word) ? end : qsizetype(0);
  });
  return catalog_text::lowerAlnumOnly(QStringView(s).sliced(countryTagLength(s)));
}

// The family key from the folded, tag-free name.
QString familyKeyOf(const QString& withoutTags) {
  const QString& t = withoutTags;
  QString s = replaceWords(t, [&](QStringView word, qsizetype end) {
    // The family key also drops "plus", so a plus variant sorts with its base channel.
    if (word == u"plus" || isDeviceWord(word)) return end;
    return variantEnd(t, word, end);
  });
  s = live_text::stripLiveNameDecorators(s);
  // "sports" and "spor" both become "sport", so either spelling joins one family.
  s = replaceWords(
      s, [](QStringView word, qsizetype end) { return word == u"sports" ? end : qsizetype(0); },
      u"sport");
  s = replaceWords(
      s, [](QStringView word, qsizetype end) { return word == u"spor" ? end : qsizetype(0); },
      u"sport");
  s = catalog_text::lowerAlnumOnly(s);
  // A beIN shorthand ("b3", "bsport12") joins the family of "bein sports <n>".
  static const QRegularExpression shorthand =
      textPattern(uR"(^b(?:sport)?([1-9]|1[0-5])(?:sport)?$)");
  // s is already lowercase alphanumeric, so "B 3" reaches the pattern as "b3"; numbers 1 to 15
  // match, and the result is the fixed prefix followed by the captured number.
  if (s.startsWith(u'b')) {
    const QRegularExpressionMatch m = shorthand.match(s);
    if (m.hasMatch()) return u"beinsport" + m.capturedView(1);
  }
  return s;
}

bool isSportsContent(QStringView content) {
  return content == u"Spor" || content == u"beIN Spor" || content == u"beIN Connect";
}

// Known countries come first in liveCountryOrder, then the rest in first-seen order without
// repeats, with the adult label always last.
QStringList orderedLiveCountries(const QStringList& labels) {
  const QSet<QString> present(labels.cbegin(), labels.cend());
  QStringList out;
  for (QStringView country : liveCountryOrder) {
    const QString label = country.toString();
    if (present.contains(label)) out << label;
  }
  QSet<QString> taken(out.cbegin(), out.cend());
  for (const QString& label : labels) {
    if (label == kAdultName || taken.contains(label)) continue;
    taken.insert(label);
    out << label;
  }
  if (present.contains(kAdultName.toString())) out << kAdultName.toString();
  return out;
}

bool isAdultRow(const LiveIndexRow& row) { return row.country == kAdultName || row.content == kAdultName; }

// A row with everything the browse order compares, computed once.
struct SortKey {
  bool adult = false;        // adult country or content, or an adult name or genre
  bool adultGroup = false;   // the content is an adult group name
  int sectionRank = -1;      // of the content, -1 outside the sections
  QString lowerContent;
  bool turkey = false;
  int countryRank = 0;
  QString family;
  int score = 0;
};

bool browseBefore(const SortKey& a, const LiveIndexRow& ra, const SortKey& b,
                  const LiveIndexRow& rb) {
  // Non-adult rows sort before adult ones, then non-adult groups before adult groups.
  if (a.adult != b.adult) return b.adult;
  if (a.adultGroup != b.adultGroup) return b.adultGroup;
  // Contents with a section rank come first, in rank order; the rest follow, compared by
  // lowercased content.
  if (a.sectionRank >= 0 && b.sectionRank >= 0) {
    if (a.sectionRank != b.sectionRank) return a.sectionRank < b.sectionRank;
  } else if (a.sectionRank >= 0 || b.sectionRank >= 0) {
    return a.sectionRank >= 0;
  } else if (const int c = QString::compare(a.lowerContent, b.lowerContent); c != 0) {
    return c < 0;
  }
  if (a.turkey != b.turkey) return a.turkey;
  // When both rows are Türkiye the country rank is skipped.
  if (!a.turkey && a.countryRank != b.countryRank) return a.countryRank < b.countryRank;
  if (const int c = QString::compare(a.family, b.family); c != 0) return c < 0;
  if (a.score != b.score) return a.score > b.score;
  // The search text breaks all remaining ties, because std::sort does not keep equal rows in input
  // order.
  return ra.searchText < rb.searchText;
}

QString searchTextOf(const QString& name, const LiveChannelFacets& facets) {
  QString text = name + u' ' + facets.country + u' ' + facets.content;
  // Türkiye rows also match the queries "tr", "turkey" and "turkiye".
  if (facets.country == kTurkeyName) text += QStringLiteral(" tr turkey turkiye");
  return foldSearchText(text);
}

struct Candidate {
  int position;
  LiveChannelFacets facets;
  int score;
  QString withoutTags;  // the name folded, without quality tags
};

// Classifies and de-duplicates: sports channels all stay, other channels merge by country and
// canonical name, the better quality (or, equal, the earlier) variant winning.
// The text without the white space at its ends, as a view.
QStringView trimmedView(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && catalog_text::isSpace(text[begin].unicode())) ++begin;
  while (end > begin && catalog_text::isSpace(text[end - 1].unicode())) --end;
  return text.sliced(begin, end - begin);
}

// Channel ids and "sid:" stream keys seen so far, as one set: ids and stream ids are kept
// apart (no key is built per channel) and an id that itself reads "sid:<x>" meets stream id x.
// The sets compare a few bits of each key's hash before its text, so a look-up seldom reads
// another key.
class SeenKeys {
 public:
  explicit SeenKeys(qsizetype expected) : ids_(expected), streams_(expected) {}

  // False when the id was seen; remembers it otherwise.
  bool addId(QStringView id) {
    // An id "sid:x" counts as seen once stream id x was added.
    const bool sidLike = id.startsWith(kSid);
    if (sidLike && contains(streams_, id.sliced(kSid.size()))) return false;
    if (!insert(ids_, id)) return false;
    sidLikeIds_ = sidLikeIds_ || sidLike;
    return true;
  }

  bool addStream(QStringView streamId) {
    // The "sid:" key is built only after some id starting with "sid:" was stored, so most stream
    // look-ups skip the allocation.
    if (sidLikeIds_ && contains(ids_, QString(kSid + streamId))) return false;
    return insert(streams_, streamId);
  }

 private:
  using Set = TextMemo<bool>;

  static bool contains(const Set& set, QStringView key) {
    return set.find(key, Set::hashOf(key)) != nullptr;
  }

  // True when the key was new.
  static bool insert(Set& set, QStringView key) {
    const size_t hash = Set::hashOf(key);
    if (set.find(key, hash)) return false;
    set.storeUnbounded(key, hash, true);
    return true;
  }

  static constexpr QStringView kSid = u"sid:";
  Set ids_;
  Set streams_;
  bool sidLikeIds_ = false;
};

// Classifies and de-duplicates: sports channels all stay, other channels merge by country and
// canonical name, the better quality (or, equal, the earlier) variant winning.
std::vector<LiveIndexRow> classifyChannels(const std::vector<LiveChannelInput>& channels,
                                           std::vector<int>& scores,
                                           std::vector<QString>& families) {
  std::vector<LiveIndexRow> rows;
  rows.reserve(channels.size());
  scores.reserve(channels.size());
  SeenKeys seen(qsizetype(channels.size()));
  TextMemo<int> candidateOf(0);  // de-duplication key -> index into candidates
  std::vector<Candidate> candidates;
  // Rows, scores and families are appended together, so index i refers to the same channel in all
  // three.
  const auto addRow = [&](const Candidate& c) {
    rows.push_back({c.position, c.facets.country, c.facets.content,
                    searchTextOf(channels[std::size_t(c.position)].name, c.facets)});
    scores.push_back(c.score);
    families.push_back(familyKeyOf(c.withoutTags));
  };
  for (int i = 0; i < int(channels.size()); ++i) {
    const LiveChannelInput& channel = channels[std::size_t(i)];
    // The id is stored before the stream check, so a channel dropped for its stream id still marks
    // its id as seen.
    if (!seen.addId(channel.id)) continue;
    if (channel.streamId) {
      const QStringView streamId = trimmedView(*channel.streamId);
      // A stream id that is blank after trimming never counts as a duplicate.
      if (!streamId.isEmpty() && !seen.addStream(streamId)) continue;
    }
    Candidate candidate{i, facetsForLive(channel.name, channel.categoryName),
                        liveQualityScore(channel.name, channel.hasArtwork),
                        withoutQualityTags(channel.name)};
    // Sports rows are added at once and never merged, so they precede the merged candidates until
    // sortRows runs.
    if (isSportsContent(candidate.facets.content)) {
      addRow(candidate);
      continue;
    }
    QString key = canonicalOf(candidate.withoutTags);
    // The NUL separates name from country, so different name and country pairs cannot join into
    // one key. Names shorter than 3 units are keyed by channel id, so they are never merged.
    if (key.size() >= 3) {
      key += QChar(0);
      key += candidate.facets.country;
    } else {
      key = u"id:" + channel.id;
    }
    const size_t hash = TextMemo<int>::hashOf(key);
    if (const int* slot = candidateOf.find(key, hash)) {
      // Strict less-than keeps the earlier channel on equal scores; a winner takes the slot, so
      // candidates stay in first-seen key order.
      if (candidates[std::size_t(*slot)].score < candidate.score) {
        candidates[std::size_t(*slot)] = std::move(candidate);
      }
    } else {
      candidateOf.storeUnbounded(key, hash, int(candidates.size()));
      candidates.push_back(std::move(candidate));
    }
  }
  for (const Candidate& c : candidates) addRow(c);
  return rows;
}

void sortRows(const std::vector<LiveChannelInput>& channels, std::vector<LiveIndexRow>& rows,
              const std::vector<int>& scores, std::vector<QString>& families) {
  // Keys are computed once per row, not once per comparison; families are moved out, so the
  // caller's vector is used up.
  std::vector<SortKey> keys(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LiveIndexRow& row = rows[i];
    const LiveChannelInput& channel = channels[std::size_t(row.position)];
    SortKey& k = keys[i];
    // A channel with an adult name is already filed under "Yetişkin".
    k.adult = isAdultRow(row) || (channel.genre && isAdultLabel(*channel.genre));
    k.adultGroup = isAdultGroupName(row.content);
    k.sectionRank = liveSectionRank(row.content);
    // lowerContent is compared only when neither row has a section rank.
    if (k.sectionRank < 0) k.lowerContent = simpleLower(row.content);
    k.turkey = row.country == kTurkeyName;
    k.countryRank = liveCountryRank(row.country);
    k.family = std::move(families[i]);
    k.score = scores[i];
  }
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return browseBefore(keys[a], rows[a], keys[b], rows[b]);
  });
  std::vector<LiveIndexRow> sorted;
  sorted.reserve(rows.size());
  // Rows are sorted as indices and then moved once into their new order.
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
      // Rows are already in browse order, so countries appear in their first row's order and each
      // index list is ascending.
      slot = countrySlot.insert(row.country, parts.byCountry.size());
      parts.byCountry.push_back({row.country, {}});
    }
    parts.byCountry[*slot].second.push_back(i);
    // Merged-away variants and repeated ids have no row, so they are not in rowById.
    parts.rowById.insert(channels[std::size_t(row.position)].id, i);
    // A country reached only by adult rows is left out of the list without adult rows.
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

std::vector<LiveChannelInput> liveInputsOf(const QList<MediaItem>& channels,
                                       const QList<Category>& categories) {
  QHash<QString, QString> categoryNames;
  categoryNames.reserve(categories.size());
  // When category ids repeat, QHash::insert keeps the last name.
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

int liveQualityScore(const QString& name, bool hasArtwork) {
  const QString lower = simpleLower(name);
  // One pass over the words notes every tag the score looks for.
  bool uhd = false, fhd = false, hd = false, sd = false, hevc = false, vip = false, mobile = false;
  catalog_text::anyWord(lower, [&](QStringView w, qsizetype end) {
    uhd = uhd || isOneOf(w, {u"4k", u"uhd", u"2160", u"2160p"});
    fhd = fhd || isOneOf(w, {u"fhd", u"1080", u"1080p", u"fullhd"}) ||
          (w == u"full" && catalog_text::spacedWordEnd(lower, end, u"hd") > 0);
    hd = hd || isOneOf(w, {u"hd", u"720p"});
    sd = sd || isOneOf(w, {u"sd", u"480p", u"360p"});
    hevc = hevc || isOneOf(w, {u"hevc", u"h265"}) ||
           (w == u"h" && catalog_text::dottedWordEnd(lower, end, u"265") > 0);
    vip = vip || isOneOf(w, {u"vip", u"premium"});
    mobile = mobile || isOneOf(w, {u"mobil", u"mobile"});
    return false;
  });
  // The best resolution found sets the base score, and a name with no resolution word gets 150.
  // For "Kanal HD backup" with artwork, the score is 200 - 80 + 8 - 15/40 = 128.
  int score = uhd ? 400 : fhd ? 300 : hd ? 200 : sd ? 50 : 150;
  if (hevc) score += 15;
  if (vip) score += 10;
  if (mobile) score -= 40;
  if (catalog_text::has(lower, u"backup") || catalog_text::has(lower, u"yedek")) score -= 80;
  if (hasArtwork) score += 8;
  // One point is taken off for each full 40 code units of the name.
  return score - int(name.size() / 40);
}

int liveQualityScore(const MediaItem& channel) {
  return liveQualityScore(channel.name, !isBlank(channel.logo) || !isBlank(channel.cover));
}

QString canonicalLiveName(const QString& name) { return canonicalOf(withoutQualityTags(name)); }

QString liveFamilyKey(const QString& name) { return familyKeyOf(withoutQualityTags(name)); }

LiveChannelInput LiveChannelInput::of(const MediaItem& channel,
                                      std::optional<QString> categoryName) {
  return {channel.id,
          channel.name,
          channel.streamId,
          std::move(categoryName),
          !isBlank(channel.logo) || !isBlank(channel.cover),
          channel.genre};
}

LiveIndexParts computeLiveRows(const std::vector<LiveChannelInput>& channels) {
  LiveIndexParts parts;
  std::vector<int> scores;
  std::vector<QString> families;
  // classifyChannels fills scores and families in step with the rows; sortRows uses them up, and
  // indexRows needs the rows already sorted.
  parts.rows = classifyChannels(channels, scores, families);
  sortRows(channels, parts.rows, scores, families);
  indexRows(channels, parts);
  return parts;
}

struct LiveBrowseIndex::Data {
  bool skeleton = false;
  QList<MediaItem> items;
  LiveIndexParts parts;
};

// Data is shared and const, so copies of the index share one build.
LiveBrowseIndex::LiveBrowseIndex(QList<MediaItem> items, LiveIndexParts parts, bool skeleton)
    : d_(std::make_shared<const Data>(Data{skeleton, std::move(items), std::move(parts)})) {}

LiveBrowseIndex::LiveBrowseIndex(const QList<MediaItem>& channels,
                                 const QList<Category>& categories)
    : LiveBrowseIndex(channels, computeLiveRows(liveInputsOf(channels, categories)), false) {}

LiveBrowseIndex LiveBrowseIndex::skeleton(const QList<MediaItem>& channels) {
  LiveIndexParts parts;
  parts.rows.reserve(std::size_t(channels.size()));
  const QString national = QStringLiteral("Ulusal");
  // A skeleton has no byCountry entries or ids, so country queries and facetsOf find nothing.
  for (int i = 0; i < int(channels.size()); ++i) parts.rows.push_back({i, {}, national, {}});
  return LiveBrowseIndex(channels, std::move(parts), true);
}

QCoro::Task<LiveBrowseIndex> LiveBrowseIndex::buildAsync(QList<MediaItem> channels,
                                                         QList<Category> categories) {
  // Small lists are built on the calling thread.
  if (channels.size() < kWorkerThreshold) co_return LiveBrowseIndex(channels, categories);
  // The worker reads the texts it needs from the lists itself (they share their data, read-only,
  // with the calling thread's), so the calling thread does nothing per channel.
  auto job = [channels, categories] { return computeLiveRows(liveInputsOf(channels, categories)); };
  LiveIndexParts parts = co_await runInBackground(std::move(job));
  // Row positions index the same channel list the job read, so the index keeps that list.
  co_return LiveBrowseIndex(std::move(channels), std::move(parts), false);
}

namespace {

struct RememberedLiveIndex {
  BrowseIndexKey key;
  LiveBrowseIndex index;
};

std::optional<RememberedLiveIndex>& rememberedLiveIndex() {
  static std::optional<RememberedLiveIndex> slot;
  return slot;
}

}  // namespace

std::optional<LiveBrowseIndex> LiveBrowseIndex::cached(const BrowseIndexKey& key) {
  const auto& slot = rememberedLiveIndex();
  // The returned index shares Data with the remembered one.
  if (slot && slot->key == key) return slot->index;
  return std::nullopt;
}

void LiveBrowseIndex::remember(const BrowseIndexKey& key, const LiveBrowseIndex& index) {
  // Skeletons are never stored, so cached() returns only full builds.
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
  if (!country) {
    for (const LiveIndexRow& row : rows) visit(row);
    return;
  }
  // Countries are found by a linear scan; an unknown country visits no rows.
  for (const auto& [label, indices] : d_->parts.byCountry) {
    if (label != *country) continue;
    for (const int i : indices) visit(rows[std::size_t(i)]);
    return;
  }
}

QList<MediaItem> LiveBrowseIndex::channels(bool hideAdult, const std::optional<QString>& country,
                                           const std::optional<QString>& content,
                                           QStringView query) const {
  // The query is parsed once per call, not once per row.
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
  forRows(country, [&](const LiveIndexRow& row) {
    if (hideAdult && isAdultRow(row)) return;
    if (seen.contains(row.content)) return;
    seen.insert(row.content);
    present << row.content;
  });
  QStringList preferred;
  // For the adult country, packs follow the country order, then "Genel"; any other country uses
  // the section order.
  if (country == kAdultName) {
    for (QStringView c : liveCountryOrder) preferred << c.toString();
    preferred << QStringLiteral("Genel");
  } else {
    for (QStringView s : liveSectionOrder) preferred << s.toString();
  }
  return orderLabelsAdultLast(present, preferred);
}

QStringList LiveBrowseIndex::countries(bool hideAdult) const {
  return hideAdult ? d_->parts.countriesWithoutAdult : d_->parts.countries;
}

std::optional<LiveChannelFacets> LiveBrowseIndex::facetsOf(const QString& id) const {
  const auto found = d_->parts.rowById.constFind(id);
  // Unknown ids, and channels merged into another variant, give no facets.
  if (found == d_->parts.rowById.cend()) return std::nullopt;
  const LiveIndexRow& row = d_->parts.rows[std::size_t(*found)];
  return LiveChannelFacets{row.country, row.content};
}

}  // namespace orvane
