#include "features/history/watch_resume.h"

#include <QPointer>
#include <QWidget>

#include "catalog/adult_content.h"
#include "core/utils/guarded_task.h"
#include "features/navigation/catalog_nav.h"
#include "features/navigation/parental_gate.h"
#include "state/catalog_controller.h"
#include "state/history_controller.h"
#include "state/setting_controllers.h"
#include "ui/confirm_dialog.h"

namespace orvane {

namespace {

}  // namespace

const MediaItem* catalogMatchOf(const WatchProgress& entry, const CatalogSnapshot* catalog) {
  if (!catalog) return nullptr;
  const QString streamId = entry.resolvedStreamId();
  for (const MediaItem& item : catalog->items(entry.type)) {
    if (item.id == entry.id) return &item;
    if (item.streamId && *item.streamId == streamId) return &item;
  }
  return nullptr;
}

MediaItem watchResumeItem(const WatchProgress& entry, const MediaItem* match) {
  MediaItem item;
  item.id = entry.id;
  item.name = entry.title;
  item.type = entry.type;
  item.streamId = entry.resolvedStreamId();
  item.categoryId = entry.categoryId;
  if (!item.categoryId && match) item.categoryId = match->categoryId;
  // An entry stored without its address (its password could not be kept) plays the
  // catalogue's.
  if (entry.streamUrl) {
    item.streamUrl = entry.streamUrl;
  } else if (match) {
    item.streamUrl = match->streamUrl;
  }
  item.containerExtension = entry.containerExtension;
  item.genre = match && match->genre ? *match->genre : QString();
  item.cover = entry.imageUrl;
  item.tvArchive = false;
  return item;
}

PlayerArgs watchResumeArgs(const WatchProgress& entry, const MediaItem& item) {
  PlayerArgs args;
  args.title = entry.title;
  args.item = item;
  args.streamUrl = entry.streamUrl;
  args.playlist = std::nullopt;
  args.index = 0;
  args.startPositionMs = entry.positionMs;
  args.catchUp = false;
  return args;
}

QCoro::Task<void> resumeWatchProgress(QWidget* context, WatchResumeDeps deps, WatchProgress entry) {
  ParentalGate& gate = deps.gate;
  const CatalogSnapshot* catalog = gate.catalog.state().valueOrNull();
  const MediaItem item = watchResumeItem(entry, catalogMatchOf(entry, catalog));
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
