#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "catalog/browse_index_key.h"
#include "catalog/live_browse_index.h"
#include "core/errors/error_text.h"
#include "core/utils/l10n.h"
#include "models/catalog_snapshot.h"
#include "models/category.h"
#include "models/epg_program.h"
#include "models/media_item.h"
#include "models/player_args.h"
#include "models/watch_progress.h"
#include "state/content_filters.h"

namespace orvane {

class AppSettings;
class AppStorage;
class CatalogController;
class Clock;
class ClockTimer;
class FavoritesController;
class HistoryController;
class WatchHistory;
class L10nProvider;
class OnAirTitles;

// What the live page shows after a build: the catalogue's state and, with a catalogue, the
// browse values the rail and the channel pane draw.
struct LiveBrowseView {
  enum class Phase { loading, failed, browse };
  Phase phase = Phase::loading;
  ErrorText errorMessage;  // when failed

  QString channelCountLabel;
  QStringList countries;
  QStringList packs;
  std::optional<QString> selectedCountry;
  std::optional<QString> selectedPack;
  QList<MediaItem> channels;
  std::optional<MediaItem> hero;
  std::optional<QString> heroNowTitle;
  QSet<QString> favoriteIds;
  // The remove and clear actions of the recently watched list are offered.
  bool recentsActions = false;
  std::optional<QString> playingId;  // the id of the row that plays
  bool indexLoading = false;
  QHash<QString, QString> nowTitles;
  std::optional<QString> lastWatchedId;
};

// The live page's decisions, without any widget: which channels are visible, the browse index
// and its background build, the country and pack facets and their stored choice, the hero, the
// now-playing titles, opening a channel, channel up and down, and the recently watched list. The
// page draws `view()` and hands every user action back here. Follows the providers it is given
// (a change rebuilds the view); every object given must outlive it. UI thread only.
class LiveScreenState : public QObject {
  Q_OBJECT

 public:
  static constexpr int kEpgInFlight = 4;
  static constexpr int kEpgLead = 24;  // channels of a list asked for their title
  static constexpr std::chrono::milliseconds kEpgBatch{140};

  struct Inputs {
    CatalogController& catalog;
    FavoritesController& favorites;
    HistoryController& history;
    // Writes the channel the viewer opens into the history.
    WatchHistory& watchHistory;
    ContentFilters filters;
    AppSettings& settings;  // the guide setting
    L10nProvider& l10n;
    std::shared_ptr<AppStorage> storage;
    Clock& clock;
    // The item the playback session holds, if any; `refresh()` after it changes. Its row is the
    // one with its address (playingRowIn).
    std::function<std::optional<MediaItem>()> playing;
    // The programmes of a channel's short guide.
    std::function<QCoro::Task<QList<EpgProgram>>(MediaItem)> loadShortEpg;
    // The parental gate: true when the channel may open (asking for the PIN when it is locked).
    std::function<QCoro::Task<bool>(MediaItem)> unlock;
    // Shows the player with these arguments; completes once it is shown.
    std::function<QCoro::Task<void>(PlayerArgs)> pushPlayer;
  };

  explicit LiveScreenState(Inputs inputs, QObject* parent = nullptr);
  ~LiveScreenState() override;

  const LiveBrowseView& view() const { return view_; }
  // The translation table the page shows its texts in.
  L10n l10n() const;
  // Whether a row shows the lock mark (the session unlock lets everything through).
  bool isLocked(const MediaItem& channel) const;

  // Builds the view again from the providers (they call it themselves when they change).
  void refresh();

  // The user's facet choices; stored at once.
  void chooseCountry(const QString& label);
  void choosePack(const QString& label);

  // Opens a channel of the list behind the parental gate: remembers it in the history and shows
  // the player with the channels around it to zap through.
  QCoro::Task<void> openChannel(MediaItem channel, QList<MediaItem> list, int index);
  QCoro::Task<void> openRow(int index);
  QCoro::Task<void> playHero();
  // Channel up (+1) and down (-1) through the shown list, wrapping at its ends.
  QCoro::Task<void> nudgeTvChannel(int delta);
  QCoro::Task<void> toggleFavorite(MediaItem channel);

  // Removes a channel from the recently watched list; gives the entry removed (for undo).
  QCoro::Task<std::optional<WatchProgress>> removeFromRecents(MediaItem channel);
  // Puts a removed entry back, unchanged, so it returns to its place.
  QCoro::Task<void> restoreRecent(WatchProgress entry);
  QCoro::Task<void> clearLiveRecents();

  // For tests and the page: the index now shown and the build state.
  const std::optional<LiveBrowseIndex>& index() const { return index_; }
  bool indexBuilding() const { return indexBuilding_; }
  int indexGeneration() const { return indexGeneration_; }
  const QList<MediaItem>& shownChannels() const { return shownChannels_; }
  int epgInFlight() const { return epgInFlight_; }

 Q_SIGNALS:
  void viewChanged();
  // A background index build finished and its result was taken (or dropped as stale).
  void indexBuildSettled(bool accepted);

 private:
  void build();
  void buildBrowse(const CatalogSnapshot& catalog);
  // The id of the row of `channels` that plays, if any.
  std::optional<QString> playingRowId(const QList<MediaItem>& channels) const;
  void ensureIndex(const CatalogSnapshot& catalog, const QList<MediaItem>& visible);
  QCoro::Task<void> loadIndex(int generation, BrowseIndexKey key, QList<MediaItem> channels,
                              QList<Category> categories);
  QStringList countriesFor(const LiveBrowseIndex& index, bool hideAdult,
                           const QSet<QString>& liveFavoriteIds) const;
  QStringList packsFor(const LiveBrowseIndex& index, const std::optional<QString>& country,
                       bool hideAdult) const;
  void persistLiveBrowse();
  void scheduleAfterFrame();
  void afterFrame();

  void forgetTitlesOfOtherProfile(const CatalogSnapshot& catalog);
  void titlesExpired(const QStringList& channelIds);
  void queueNowEpg(const QList<MediaItem>& channels);
  void pumpNowEpg();
  QCoro::Task<std::optional<QList<EpgProgram>>> shortEpgOf(MediaItem channel);
  QCoro::Task<void> fetchNowTitle(MediaItem channel, int generation);
  void scheduleEpgTitle(const QString& channelId, const QString& title, const DateTime& end);
  void flushEpgBatch();
  QCoro::Task<void> loadHeroEpg(MediaItem channel);
  std::optional<QString> nowTitleFor(const MediaItem& channel) const;
  QCoro::Task<void> rememberLive(const MediaItem& channel);

  Inputs in_;
  LiveBrowseView view_;

  std::optional<QString> liveCountry_;
  std::optional<QString> livePack_;
  std::optional<LiveBrowseIndex> index_;
  std::optional<BrowseIndexKey> indexKey_;
  int indexGeneration_ = 0;
  bool indexBuilding_ = false;
  bool facetsSeeded_ = false;
  std::optional<QString> heroEpgFor_;
  OnAirTitles* heroNow_ = nullptr;    // the hero's programme, until it ends
  OnAirTitles* nowTitles_ = nullptr;  // the rows' programmes, each until it ends
  struct PendingTitle {
    QString title;
    DateTime end;
  };
  QHash<QString, PendingTitle> pendingTitles_;
  QSet<QString> epgQueued_;
  QList<MediaItem> epgQueue_;
  int epgInFlight_ = 0;
  // The profile the titles belong to; another profile starts them over (its ids may repeat).
  std::optional<QString> titlesPlaylist_;
  int epgGeneration_ = 0;  // answers of an earlier profile are dropped
  ClockTimer* epgFlushTimer_ = nullptr;
  QList<MediaItem> shownChannels_;
  QSet<QString> adultCategoryIds_;
  bool adultLock_ = false;
  bool hideAdult_ = false;
  bool afterFrameQueued_ = false;

  // The lists of a build over 50,000 channels cost a copy of every entry: they are made again
  // only when what they are made from changed.
  struct ListInputs {
    int indexRevision = -1;
    bool hideAdult = false;
    std::optional<QString> country;
    std::optional<QString> pack;
    QSet<QString> favoriteIds;
    int historyRevision = -1;
    bool operator==(const ListInputs&) const = default;
  };
  int indexRevision_ = 0;    // every new index_
  int historyRevision_ = 0;  // every change of the history
  std::optional<std::pair<ListInputs, std::optional<MediaItem>>> lastWatchedMemo_;
  std::optional<std::pair<ListInputs, QList<MediaItem>>> channelsMemo_;
};

}  // namespace orvane
