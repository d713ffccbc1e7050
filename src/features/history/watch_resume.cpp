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
  // A channel or a film plays as its catalogue item, as the gate checks it: today's address (a
  // panel's item has none and builds it from its stream id and the profile's account), its
  // category and its name. A stored address may name another item since: a panel that swapped or
  // renumbered its streams, a playlist in another order.
  if (match && entry.type != ContentType::series) {
    MediaItem item = *match;
    // A container the viewer chose belongs to the stream it was chosen for.
    if (entry.containerExtension && entry.streamId && item.streamId == *entry.streamId)
      item.containerExtension = entry.containerExtension;
    if (!item.cover) item.cover = entry.imageUrl;
    item.tvArchive = false;
    return item;
  }
  // An episode is no catalogue item (its match is its series): it keeps its own id, under which
  // its progress is saved, and its own address.
  MediaItem item;
  item.id = entry.id;
  item.name = entry.title;
  item.type = entry.type;
  item.streamId = entry.resolvedStreamId();
  item.categoryId = entry.categoryId;
  if (!item.categoryId && match) item.categoryId = match->categoryId;
  // An entry stored without its address (its password could not be kept) has none.
  if (entry.streamUrl) item.streamUrl = entry.streamUrl;
  item.containerExtension = entry.containerExtension;
  item.genre = match && match->genre ? *match->genre : QString();
  item.cover = entry.imageUrl;
  item.tvArchive = false;
  return item;
}

PlayerArgs watchResumeArgs(const WatchProgress& entry, const MediaItem& item) {
  PlayerArgs args;
  args.title = item.name.isEmpty() ? entry.title : item.name;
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
  // A channel or a film the catalogue does not list (an entry that lost its item, or one an older
  // version stored without a profile whose address is not there) is not offered; a list shown
  // before the catalogue changed may still hold it. Its stored address is no item the gate could
  // check: it plays nothing.
  if (!match && entry.type != ContentType::series && catalog &&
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
