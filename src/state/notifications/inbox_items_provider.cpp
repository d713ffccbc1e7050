/*
 * Builds the inbox list from its inputs and counts its unread items. InboxItemsProvider rebuilds
 * the whole list whenever any input signals, and emits only when the result differs;
 * InboxUnreadProvider follows that signal and recounts, also emitting only when the count changes.
 * Each constructor connects first and then computes once, so a first state exists before any
 * signal.
 */
#include "state/notifications/inbox_items_provider.h"

#include "data/notifications/inbox_items.h"
#include "state/notifications/inbox_ack_controller.h"
#include "state/notifications/remote_app_config_provider.h"
#include "state/playlist_alerts/playlist_alert_controller.h"
#include "state/catalog_controller.h"
#include "state/history_controller.h"
#include "state/setting_controllers.h"

namespace orvane {

InboxItemsProvider::InboxItemsProvider(Inputs inputs, QObject* parent)
    : QObject(parent), in_(std::move(inputs)) {
  // Every input is wired to the same full rebuild; no signal says which input changed.
  const auto follow = [this](auto* source, auto signal) {
    connect(source, signal, this, &InboxItemsProvider::rebuild);
  };
  follow(&in_.ack, &InboxAckController::ackChanged);
  follow(&in_.history, &HistoryController::entriesChanged);
  follow(&in_.alerts, &PlaylistAlertController::snapshotChanged);
  follow(&in_.remoteConfig, &RemoteAppConfigProvider::configChanged);
  follow(&in_.locale, &SettingNotifier::valueChanged);
  follow(&in_.hideAdult, &SettingNotifier::valueChanged);
  follow(&in_.lockAdult, &SettingNotifier::valueChanged);
  follow(&in_.lockedCategories, &SettingNotifier::valueChanged);
  follow(&in_.catalog, &CatalogController::catalogChanged);
  rebuild();
}

void InboxItemsProvider::rebuild() {
  InboxSources sources;
  sources.languageCode = in_.locale.state();
  sources.l10n = L10n::forLanguage(in_.translations, sources.languageCode);
  sources.ack = in_.ack.state();
  sources.history = in_.history.state();
  // Whether adult resume entries are hidden comes from the hide and lock settings, the locked
  // categories and the catalogue, which may be absent (valueOrNull).
  sources.hideAdultResume =
      hidesAdultResume(in_.hideAdult.state(), in_.lockAdult.state(), in_.lockedCategories.state(),
                       in_.catalog.state().valueOrNull());
  sources.changelog = in_.changelog;
  sources.remoteConfig = in_.remoteConfig.state();
  sources.appBuild = in_.appBuild;
  sources.alert = in_.alerts.state();
  QList<InboxItem> items = buildInboxItems(sources);
  // Equal lists emit nothing, so an input change that leaves the items alike stays silent.
  if (items == state_) return;
  state_ = std::move(items);
  Q_EMIT itemsChanged();
}

InboxUnreadProvider::InboxUnreadProvider(InboxItemsProvider& items, QObject* parent)
    : QObject(parent), items_(items) {
  connect(&items_, &InboxItemsProvider::itemsChanged, this, &InboxUnreadProvider::recount);
  recount();
}

void InboxUnreadProvider::recount() {
  int unread = 0;
  for (const InboxItem& item : items_.state()) unread += item.unread ? 1 : 0;
  if (unread == state_) return;
  state_ = unread;
  Q_EMIT unreadChanged();
}

}  // namespace orvane
