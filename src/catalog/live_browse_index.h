#pragma once

#include "catalog/browse_index_key.h"
#include "catalog/live_channel_facets.h"
#include "models/category.h"
#include "models/media_item.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace orvane {

// Quality of a channel's variant: resolution, codec and "vip" words up, mobile and backup
// variants down, artwork (logo, else cover) up a little, long names down a little.
int liveQualityScore(const MediaItem& channel);
int liveQualityScore(const QString& name, bool hasArtwork);

// The name variants of one channel share ("Kanal 5 HD", "Kanal 5 SD backup": "kanal5").
QString canonicalLiveName(const QString& name);

// The sort key that keeps a channel's variants together; beIN shorthands ("B3") join their
// family ("beinsport3").
QString liveFamilyKey(const QString& name);

// What the classification reads of one channel, as plain values. Both builds, inline and in the
// background worker, classify from exactly these fields.
struct LiveChannelInput {
  QString id;
  QString name;
  std::optional<QString> streamId;
  std::optional<QString> categoryName;  // none when no category has the channel's category id
  bool hasArtwork = false;              // a logo, else a cover
  std::optional<QString> genre;

  static LiveChannelInput of(const MediaItem& channel, std::optional<QString> categoryName);
};

// One row of the index: the channel's position in the item list and its facets.
struct LiveIndexRow {
  int position = 0;
  QString country;
  QString content;
  QString searchText;  // folded "name country content", plus " tr turkey turkiye" for Türkiye
};

// The classified channels, de-duplicated and in browse order, with what the queries need.
struct LiveIndexParts {
  std::vector<LiveIndexRow> rows;
  std::vector<std::pair<QString, std::vector<int>>> byCountry;  // row indices, first row's order
  QHash<QString, int> rowById;
  QStringList countries;               // display order
  QStringList countriesWithoutAdult;   // of the rows neither adult country nor adult content
};

// Classifies, de-duplicates and sorts the channels: the background worker's whole job. Uses
// nothing but its argument and the calling thread's memo caches.
LiveIndexParts computeLiveRows(const std::vector<LiveChannelInput>& channels);

// The live channels of a catalogue by country and pack: each channel once (by id and by trimmed
// stream id), variants of one channel merged unless it is a sports channel, in browse order.
// Immutable; copies share their data. Build, query and remember on one thread (the UI thread).
class LiveBrowseIndex {
 public:
  // From this many channels buildAsync classifies in the background worker.
  static constexpr qsizetype kWorkerThreshold = 180;

  // Builds at once on the calling thread.
  LiveBrowseIndex(const QList<MediaItem>& channels, const QList<Category>& categories);

  // The placeholder while a build runs: every channel in the given order under "Ulusal", no
  // country, no facets, no countries.
  static LiveBrowseIndex skeleton(const QList<MediaItem>& channels);

  // Builds inline below kWorkerThreshold channels, else in the background worker; never a
  // skeleton. Fails when the worker fails (the caller then builds inline). No cancellation: a
  // caller that may start a newer build drops stale results itself.
  static QCoro::Task<LiveBrowseIndex> buildAsync(QList<MediaItem> channels,
                                                 QList<Category> categories);

  // The one index remembered for the app, when it was remembered under this key.
  static std::optional<LiveBrowseIndex> cached(const BrowseIndexKey& key);
  // Replaces the remembered index; a skeleton is not remembered.
  static void remember(const BrowseIndexKey& key, const LiveBrowseIndex& index);

  bool isSkeleton() const;
  const QList<MediaItem>& sourceItems() const;
  const std::vector<LiveIndexRow>& rows() const;
  const MediaItem& channelOf(const LiveIndexRow& row) const;

  // The channels in browse order: of one country and one content when given, without adult rows
  // when hiding them, and only those matching a non-blank query.
  QList<MediaItem> channels(bool hideAdult, const std::optional<QString>& country = std::nullopt,
                            const std::optional<QString>& content = std::nullopt,
                            QStringView query = {}) const;
  // The contents (packs) of a country, or of all rows, in display order.
  QStringList groups(const std::optional<QString>& country, bool hideAdult) const;
  QStringList countries(bool hideAdult) const;
  std::optional<LiveChannelFacets> facetsOf(const QString& id) const;

 private:
  struct Data;
  LiveBrowseIndex(QList<MediaItem> items, LiveIndexParts parts, bool skeleton);

  template <typename Visit>
  void forRows(const std::optional<QString>& country, Visit&& visit) const;

  std::shared_ptr<const Data> d_;
};

}  // namespace orvane
