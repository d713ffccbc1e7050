#include "features/history/watch_resume.h"

#include <QPointer>
#include <QWidget>

#include "catalog/adult_content.h"
#include "core/utils/guarded_task.h"
#include "core/utils/log.h"
#include "features/navigation/catalog_nav.h"
#include "features/navigation/parental_gate.h"
#include "state/catalog_controller.h"
#include "state/history_controller.h"
#include "state/saved_placement.h"
#include "state/setting_controllers.h"
#include "storage/app_storage.h"
#include "storage/profile_store.h"
#include "ui/confirm_dialog.h"

namespace orvane {

const MediaItem* resumeMatchOf(const WatchProgress& entry, const CatalogSnapshot* catalog,
                               const AddressAccount& account) {
  if (!catalog) return nullptr;
  if (entry.type != ContentType::series) {
    const SavedRef ref = savedRefOf(entry, account);
    return SavedEntryMatcher(*catalog, account, {ref}).find(ref);
  }
  // An episode is no catalogue item: its series gives the category and genre the gate reads.
  const QString streamId = entry.resolvedStreamId();
  for (const MediaItem& item : catalog->seriesList) {
    if (item.id == entry.id) return &item;
    if (item.streamId && *item.streamId == streamId) return &item;
  }
  return nullptr;
}

MediaItem watchResumeItem(const WatchProgress& entry, const MediaItem* match) {
  // A channel or a film is its catalogue row; an episode's match is only its series.
  const MediaItem* row = entry.type == ContentType::series ? nullptr : match;
  MediaItem item;
  item.id = row ? row->id : entry.id;
  item.name = entry.title;
  item.type = entry.type;
  item.streamId = entry.resolvedStreamId();
  if (row && row->streamId) item.streamId = row->streamId;
  item.categoryId = entry.categoryId;
  if (!item.categoryId && match) item.categoryId = match->categoryId;
  // The catalogue's address of the matched item plays: a stored one may be stale, or (before
  // entries named their profile) another profile's. Without a match the entry's own plays; an
  // entry stored without its address (its password could not be kept) then has none.
  if (row && !row->streamUrl.view().isEmpty()) {
    item.streamUrl = row->streamUrl;
  } else if (entry.streamUrl) {
    item.streamUrl = entry.streamUrl;
  }
  item.containerExtension = entry.containerExtension;
  if (!item.containerExtension && row) item.containerExtension = row->containerExtension;
  item.genre = match && match->genre ? *match->genre : QString();
  item.cover = entry.imageUrl;
  item.tvArchive = false;
  return item;
}

PlayerArgs watchResumeArgs(const WatchProgress& entry, const MediaItem& item) {
  PlayerArgs args;
  args.title = entry.title;
  args.item = item;
  args.streamUrl =
      item.streamUrl.view().isEmpty() ? std::nullopt : std::optional<QString>(item.streamUrl);
  args.playlist = std::nullopt;
  args.index = 0;
  args.startPositionMs = entry.positionMs;
  args.catchUp = false;
  return args;
}

bool entryOfActiveProfile(const WatchProgress& entry, const ParentalGate& gate) {
  if (!entry.playlistId) return true;
  const CatalogSnapshot* catalog = gate.catalog.state().valueOrNull();
  if (catalog && catalog->playlistId && catalog->playlistId != entry.playlistId) return false;
  return gate.storage && entry.visibleTo(gate.storage->profiles().activePlaylistId());
}

QCoro::Task<void> resumeWatchProgress(QWidget* context, WatchResumeDeps deps, WatchProgress entry) {
  ParentalGate& gate = deps.gate;
  // A list shown before a profile change may still hold another profile's entry.
  if (!entryOfActiveProfile(entry, gate)) {
    qCInfo(lcFeatures, "a history entry of another profile was not played");
    co_return;
  }
  const CatalogSnapshot* catalog = gate.catalog.state().valueOrNull();
  const MediaItem* match =
      resumeMatchOf(entry, catalog, gate.catalog.addressAccount().value_or(AddressAccount{}));
  // An entry an older version stored without a profile names its item by its address alone:
  // where that is not in the catalogue it is not offered, and plays nothing (nor another
  // profile's address).
  if (!match && !entry.playlistId && entry.type != ContentType::series && catalog &&
      !catalog->items(entry.type).isEmpty()) {
    qCInfo(lcFeatures, "a history entry of no item of this catalogue was not played");
    co_return;
  }
  const MediaItem item = watchResumeItem(entry, match);
  if (deps.gate.filters.hideAdult.state() && isAdultItem(item)) {
    if (adultLockActive(gate.filters.lockAdult.state())) co_return;
  }
  SessionUnlockReset resetUnlock(gate.filters.parentalUnlocked);
  const bool granted = co_await guarded(context, ensureContentUnlocked(context, gate, item));
  if (!granted) co_return;
  PlayerArgs args = watchResumeArgs(entry, item);
  co_await pushPlayer(context, deps.router, std::move(args));
}

QCoro::Task<bool> confirmClearWatchHistory(QWidget* contextWidget, L10n l10n,
                                           HistoryController& historyRef) {
  QPointer<QWidget> context(contextWidget);
  QPointer<HistoryController> history(&historyRef);
  if (!context) co_return false;
  ConfirmDialogTexts texts{l10n.t(QStringLiteral("clear_history")),
                           l10n.t(QStringLiteral("clear_history_confirm")),
                           l10n.t(QStringLiteral("back")), l10n.t(QStringLiteral("clear"))};
  const bool yes = co_await askConfirmation(context, std::move(texts));
  if (!yes || !history) co_return false;
  co_await history->clear();
  co_return true;
}

}  // namespace orvane
