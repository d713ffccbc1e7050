/*
 * Chooses which country and pack the live browser opens and lists the channels for a choice. The
 * two user packs are handled here: favourites are filtered by id from the index's full list, and
 * recents are built by matching history entries to channels through ChannelLookup. Every other
 * choice, and every search, goes straight to LiveBrowseIndex::channels.
 */
#include "catalog/live_pack_selection.h"

#include "catalog/live_channel_facets.h"
#include "catalog/live_sections.h"
#include "catalog/adult_content.h"
#include "core/utils/text_rules.h"

#include <QHash>

namespace orvane {

namespace {

constexpr QStringView kAdultPackName = u"Yetişkin";
constexpr QStringView kGeneral = u"Genel";

// Channels by id and by trimmed stream id (the first channel of a stream id counts).
class ChannelLookup {
 public:
  explicit ChannelLookup(const QList<MediaItem>& channels) : channels_(channels) {
    for (qsizetype i = 0; i < channels.size(); ++i) {
      const MediaItem& channel = channels.at(i);
      // QHash::insert replaces an existing key, so a repeated id maps to its last channel, while
      // for stream ids the first one is kept.
      byId_.insert(channel.id, i);
      if (channel.streamId) {
        const QString streamId = trimText(*channel.streamId);
        if (!streamId.isEmpty() && !byStreamId_.contains(streamId)) byStreamId_.insert(streamId, i);
      }
    }
  }

  // The position of the channel a live history entry stands for, or -1.
  qsizetype match(const WatchProgress& entry) const {
    // Non-live history entries never match. The id is tried before the stream id.
    if (entry.type != ContentType::live) return -1;
    if (const auto found = byId_.constFind(entry.id); found != byId_.cend()) return *found;
    const QString key = trimText(entry.resolvedStreamId());
    if (key.isEmpty()) return -1;
    // A stream id that is not in the list gives -1.
    return byStreamId_.value(key, -1);
  }

  const MediaItem& at(qsizetype i) const { return channels_.at(i); }

 private:
  const QList<MediaItem>& channels_;
  QHash<QString, qsizetype> byId_;
  QHash<QString, qsizetype> byStreamId_;
};

bool contains(const QStringList& list, const std::optional<QString>& label) {
  // A missing label is never contained.
  return label && list.contains(*label);
}

}  // namespace

bool isLiveUserPack(QStringView label) { return label == kFavoritesPack || label == kRecentPack; }

QStringList withLiveUserCountries(const QStringList& countries, bool hasFavorites,
                                  bool hasRecents) {
  QStringList out;
  if (hasFavorites) out << kFavoritesPack.toString();
  if (hasRecents) out << kRecentPack.toString();
  for (const QString& country : countries) {
    // User pack labels already in the list are dropped, so each appears once, in front.
    if (!isLiveUserPack(country)) out << country;
  }
  return out;
}

std::optional<QString> pickLiveCountry(const QStringList& countries,
                                       const std::optional<QString>& remembered) {
  if (contains(countries, remembered)) return remembered;
  if (countries.contains(u"Türkiye")) return QStringLiteral("Türkiye");
  for (const QString& country : countries) {
    // "Yetişkin" and the user packs are skipped here. The final fallback below can still return
    // one of them when nothing else is listed.
    if (country != kAdultPackName && !isLiveUserPack(country)) return country;
  }
  if (countries.isEmpty()) return std::nullopt;
  return countries.first();
}

std::optional<QString> pickLivePack(const QStringList& packs,
                                    const std::optional<QString>& remembered) {
  if (contains(packs, remembered)) return remembered;
  // Sections come in liveSectionOrder, skipping adult ones, so the first section by display order
  // wins over list order.
  for (QStringView section : liveSectionOrder) {
    const QString label = section.toString();
    if (packs.contains(label) && label != kAdultPackName && !isAdultLabel(label)) return label;
  }
  for (QStringView country : liveCountryOrder) {
    const QString label = country.toString();
    if (packs.contains(label)) return label;
  }
  // This step is reached only when no section or country is listed. "Genel" is held back for the
  // step after it.
  for (const QString& pack : packs) {
    if (pack != kGeneral && pack != kAdultPackName && !isAdultLabel(pack)) return pack;
  }
  if (packs.contains(kGeneral)) return kGeneral.toString();
  if (packs.isEmpty()) return std::nullopt;
  return packs.first();
}

QList<MediaItem> channelsForLivePack(const std::optional<QString>& pack,
                                     const std::optional<QString>& country,
                                     const QSet<QString>& favoriteIds, bool hideAdult,
                                     const QList<WatchProgress>& history,
                                     const LiveBrowseIndex& index, QStringView query) {
  const QString trimmed = trimText(query);
  // A non-blank query ignores the chosen country and pack and searches everything.
  if (!trimmed.isEmpty()) return index.channels(hideAdult, std::nullopt, std::nullopt, trimmed);
  const bool countryIsUserPack = country && isLiveUserPack(*country);
  if (!countryIsUserPack && !(pack && isLiveUserPack(*pack))) {
    return index.channels(hideAdult, country, pack, trimmed);
  }
  // When both are set, a user pack as country takes precedence over the pack.
  const QString userPack = countryIsUserPack ? *country : *pack;
  // The full list, with only the adult filter applied, because user packs cut across countries.
  const QList<MediaItem> all = index.channels(hideAdult);
  QList<MediaItem> out;
  if (userPack == kFavoritesPack) {
    // Favourites keep the index's browse order, not the order they were added.
    for (const MediaItem& channel : all) {
      if (favoriteIds.contains(channel.id)) out.append(channel);
    }
    return out;
  }
  const ChannelLookup lookup(all);
  QSet<qsizetype> listed;
  // History order is kept, newest first. listed drops later entries that resolve to the same
  // channel, for example one matched by id and another by stream id.
  for (const WatchProgress& entry : history) {
    const qsizetype at = lookup.match(entry);
    if (at < 0 || listed.contains(at)) continue;
    listed.insert(at);
    out.append(lookup.at(at));
  }
  return out;
}

std::optional<MediaItem> lastWatchedIn(const QList<WatchProgress>& history,
                                       const QList<MediaItem>& channels) {
  // An empty history or channel list returns early, without building the lookup.
  if (history.isEmpty() || channels.isEmpty()) return std::nullopt;
  const ChannelLookup lookup(channels);
  for (const WatchProgress& entry : history) {
    const qsizetype at = lookup.match(entry);
    if (at >= 0) return lookup.at(at);
  }
  return std::nullopt;
}

QString formatLiveInPack(const QString& country, const QString& pack, QString templateText) {
  // templateText is taken by value, so replace edits that copy. Every "{place}" is replaced.
  return templateText.replace(QStringLiteral("{place}"), country + QStringLiteral(" · ") + pack);
}

}  // namespace orvane
