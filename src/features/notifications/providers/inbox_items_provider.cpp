/*
 * Builds the notification inbox and its unread count. InboxItemsProvider gathers acknowledgements,
 * watch history, the playlist alert, the remote config, the language, the adult-content settings
 * and the catalog into one InboxSources, and rebuilds the list whenever any of them signals.
 * InboxUnreadProvider follows itemsChanged and recounts, so each provider emits only when its own
 * result really changes.
 */
#include "features/notifications/providers/inbox_items_provider.h"

#include "features/notifications/data/inbox_items.h"
#include "features/notifications/providers/inbox_ack_controller.h"
#include "features/notifications/providers/remote_app_config_provider.h"
#include "features/playlist_alerts/providers/playlist_alert_controller.h"
#include "shared/providers/catalog_controller.h"
#include "shared/providers/history_controller.h"
#include "shared/providers/setting_controllers.h"

namespace orvane {

InboxItemsProvider::InboxItemsProvider(Inputs inputs, QObject* parent)
    : QObject(parent), in_(std::move(inputs)) {
  // Generic lambda, so one helper connects senders of different types and signals to rebuild.
  const auto follow = [this](auto* source, auto signal) {
    connect(source, signal, this, &InboxItemsProvider::rebuild);
  };
  follow(&in_.ack, &InboxAckController::ackChanged);
  follow(&in_.history, &HistoryController::changed);
  follow(&in_.alerts, &PlaylistAlertController::snapshotChanged);
  follow(&in_.remoteConfig, &RemoteAppConfigProvider::configChanged);
  follow(&in_.locale, &SettingNotifier::changed);
  follow(&in_.hideAdult, &SettingNotifier::changed);
  follow(&in_.lockAdult, &SettingNotifier::changed);
  follow(&in_.lockedCategories, &SettingNotifier::changed);
  follow(&in_.catalog, &CatalogController::changed);
  // Builds once up front, so state_ holds a list before any source has signalled.
  rebuild();
}

void InboxItemsProvider::rebuild() {
  InboxSources sources;
  sources.languageCode = in_.locale.state();
  sources.l10n = L10n::forLanguage(in_.translations, sources.languageCode);
  sources.ack = in_.ack.state();
  sources.history = in_.history.state();
  sources.hideAdultResume =
      hidesAdultResume(in_.hideAdult.state(), in_.lockAdult.state(), in_.lockedCategories.state(),
                       in_.catalog.state().valueOrNull());
  sources.changelog = in_.changelog;
  sources.remoteConfig = in_.remoteConfig.state();
  sources.appBuild = in_.appBuild;
  sources.alert = in_.alerts.state();
  QList<InboxItem> items = buildInboxItems(sources);
  // Equal lists emit nothing, so a source that changes without changing the items causes no
  // recount or redraw downstream.
  if (items == state_) return;
  state_ = std::move(items);
  Q_EMIT itemsChanged();
}

InboxUnreadProvider::InboxUnreadProvider(InboxItemsProvider& items, QObject* parent)
    : QObject(parent), items_(items) {
  connect(&items_, &InboxItemsProvider::itemsChanged, this, &InboxUnreadProvider::recount);
  // Counts once at construction, since the items may already hold unread entries.
  recount();
}

void InboxUnreadProvider::recount() {
  int unread = 0;
  // For example, three items with two unread give 2; an empty list gives 0.
  for (const InboxItem& item : items_.state()) unread += item.unread ? 1 : 0;
  if (unread == state_) return;
  state_ = unread;
  Q_EMIT unreadChanged();
}

}  // namespace orvane
