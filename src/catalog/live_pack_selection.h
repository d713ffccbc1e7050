#pragma once

#include "catalog/live_browse_index.h"
#include "models/media_item.h"
#include "models/watch_progress.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Which country and pack the live browser shows, and the channels of a choice, including the two
// user packs "Favoriler" and "Son izlenen" offered in front of the countries. Pure functions; the
// screens remember the choice themselves.
namespace orvane {

inline constexpr QStringView kFavoritesPack = u"Favoriler";
inline constexpr QStringView kRecentPack = u"Son izlenen";

bool isLiveUserPack(QStringView label);

// "Favoriler" when there are favourites, "Son izlenen" when there are recents, then the countries.
QStringList withLiveUserCountries(const QStringList& countries, bool hasFavorites,
                                  bool hasRecents);

// The remembered country when listed, else "Türkiye", else the first real country, else the
// first; none for an empty list.
std::optional<QString> pickLiveCountry(const QStringList& countries,
                                       const std::optional<QString>& remembered);

// The remembered pack when listed, else the first listed section, then country, then other pack,
// then "Genel", then the first; none for an empty list.
std::optional<QString> pickLivePack(const QStringList& packs,
                                    const std::optional<QString>& remembered);

// The channels of a choice in browse order; a non-blank query searches every country instead. The
// history is newest first.
QList<MediaItem> channelsForLivePack(const std::optional<QString>& pack,
                                     const std::optional<QString>& country,
                                     const QSet<QString>& favoriteIds, bool hideAdult,
                                     const QList<WatchProgress>& history,
                                     const LiveBrowseIndex& index, QStringView query);

// The channel of the newest live history entry that matches one of the channels, by id or by
// stream id.
std::optional<MediaItem> lastWatchedIn(const QList<WatchProgress>& history,
                                       const QList<MediaItem>& channels);

// The template with every "{place}" replaced by "country · pack".
QString formatLiveInPack(const QString& country, const QString& pack, QString templateText);

}  // namespace orvane
