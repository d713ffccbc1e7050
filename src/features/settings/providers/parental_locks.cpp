/*
 * Builds the lock picker's sections from the current catalogue and writes the picker's and the
 * adult switches' results into the setting stores. Adult detection combines category names with a
 * check on each item. Each store-writing function ends by clearing parentalUnlocked.
 * adultChannelIds scans a large channel list in turns, giving the event loop a chance to run
 * between them.
 */
#include "features/settings/providers/parental_locks.h"

#include <QTimer>

#include <QCoroTimer>

#include "core/catalog/adult_content.h"
#include "core/catalog/category_labels.h"
#include "shared/providers/catalog_controller.h"
#include "shared/providers/flag_provider.h"
#include "shared/providers/setting_controllers.h"

namespace orvane {

namespace {

constexpr qsizetype kAdultScanTurn = 800;
constexpr int kChannelRowsWithoutQuery = 250;

// Returns the ids of the first entry whose key matches, or an empty list when the result has no
// such section.
QStringList idsOf(const LockPickerResult& result, const QString& key) {
  for (const auto& [sectionKey, ids] : result)
    if (sectionKey == key) return ids;
  return {};
}

// A channel counts as adult when its non-empty category id is in the given set; otherwise its own
// item check decides.
bool isAdultChannel(const MediaItem& channel, const QSet<QString>& adultCategories) {
  if (channel.categoryId && !channel.categoryId->isEmpty() &&
      adultCategories.contains(*channel.categoryId))
    return true;
  return isAdultItem(channel);
}

// The adult category ids of live, movie and series categories, in that order.
QStringList adultCategoryIdsInOrder(const std::optional<CatalogSnapshot>& catalog) {
  if (!catalog) return {};
  return adultCategoryIds(catalog->liveCategories) + adultCategoryIds(catalog->vodCategories) +
         adultCategoryIds(catalog->seriesCategories);
}

}  // namespace

std::optional<CatalogSnapshot> ParentalLockStores::currentCatalog() const {
  // The snapshot is copied out when the catalogue state holds a value; otherwise the result is
  // nullopt.
  if (const CatalogSnapshot* value = catalog.state().valueOrNull()) return *value;
  return std::nullopt;
}

QCoro::Task<void> applyAdultLockState(ParentalLockStores stores, bool enabled) {
  const QStringList adult = adultCategoryIdsInOrder(stores.currentCatalog());
  LockedIdSet ids(stores.lockedCategories.state());
  // Enabling adds every adult category id of all three kinds to the locked set. Disabling removes
  // them and also switches hideAdult off before the ids are written.
  if (enabled) {
    for (const QString& id : adult) ids.add(id);
  } else {
    for (const QString& id : adult) ids.remove(id);
    co_await stores.hideAdult.setEnabled(false);
  }
  co_await stores.lockedCategories.setIds(ids.ids());
  co_await stores.lockAdult.setEnabled(enabled);
  stores.parentalUnlocked.set(false);
}

QCoro::Task<void> applyHideAdult(ParentalLockStores stores, bool hide) {
  co_await stores.hideAdult.setEnabled(hide);
  // Hiding adult content also turns the adult lock on. Showing it leaves the lock and the locked
  // ids as they are.
  if (hide) co_await applyAdultLockState(stores, true);
  stores.parentalUnlocked.set(false);
}

QCoro::Task<QSet<QString>> adultChannelIds(QList<MediaItem> channels, QSet<QString> adultCategories,
                                           std::function<void(qsizetype)> onYield) {
  QSet<QString> found;
  for (qsizetype i = 0; i < channels.size(); ++i) {
    const MediaItem& channel = channels.at(i);
    if (isAdultChannel(channel, adultCategories)) found.insert(channel.id);
    // The scan yields at i = 0, 800, 1600 and so on. A fresh zero-delay single-shot timer lets
    // pending events run before the scan continues, and onYield gets the index reached.
    if (i % kAdultScanTurn == 0) {
      if (onYield) onYield(i);
      QTimer turn;
      turn.setSingleShot(true);
      turn.start(0);
      co_await turn;
    }
  }
  co_return found;
}

QList<LockPickerSection> lockPickerSections(const std::optional<CatalogSnapshot>& catalog,
                                            const L10n& l10n, bool lockAdult,
                                            const QStringList& lockedCategories,
                                            const QStringList& lockedChannels) {
  QList<LockPickerSection> sections;
  // No catalogue gives no sections. Only live categories and live streams are offered, each only
  // when the list is non-empty.
  if (!catalog) return sections;
  const QList<Category>& cats = catalog->liveCategories;
  const QList<MediaItem>& chs = catalog->liveStreams;
  QSet<QString> adultCats;
  // Adult live categories are found by name here and reused for the channel section's adult flags
  // and its picker.
  for (const Category& c : cats)
    if (isAdultCategory(c.name)) adultCats.insert(c.id);

  if (!cats.isEmpty()) {
    LockPickerSection section;
    section.sectionKey = QStringLiteral("cats");
    section.title = l10n.t(QStringLiteral("categories"));
    section.searchHint = l10n.t(QStringLiteral("search_categories_lock"));
    section.icon = LockPickerIcon::folder;
    section.items.reserve(cats.size());
    for (const Category& c : cats)
      section.items.append({c.id, formatCategoryLabel(c.name), isAdultCategory(c.name)});
    // Locked categories start from mergedLockedCategoryIds, which also sees the lockAdult switch.
    // Channels start from the list passed in, as it is.
    section.initiallyLocked = mergedLockedCategoryIds(cats, lockAdult, lockedCategories);
    // Categories need no scan: their picker hands back the adult ids already computed.
    section.adultPicker = [adultCats]() -> QCoro::Task<QSet<QString>> { co_return adultCats; };
    section.initialLimit = 0;
    sections.append(std::move(section));
  }
  if (!chs.isEmpty()) {
    LockPickerSection section;
    section.sectionKey = QStringLiteral("chs");
    section.title = l10n.t(QStringLiteral("channels"));
    section.searchHint = l10n.t(QStringLiteral("search_channels_lock"));
    section.icon = LockPickerIcon::liveTv;
    section.items.reserve(chs.size());
    for (const MediaItem& ch : chs)
      section.items.append({ch.id, ch.name, isAdultChannel(ch, adultCats)});
    section.initiallyLocked = lockedChannels;
    // The channel picker captures the channel list and the adult category set, and runs the
    // yielding scan each time it is called.
    section.adultPicker = [chs, adultCats]() { return adultChannelIds(chs, adultCats); };
    // Channels get kChannelRowsWithoutQuery (250) as their initial limit; categories get 0.
    section.initialLimit = kChannelRowsWithoutQuery;
    sections.append(std::move(section));
  }
  return sections;
}

QCoro::Task<void> saveLockChoice(ParentalLockStores stores, std::optional<CatalogSnapshot> catalog,
                                 LockPickerResult result) {
  const QStringList savedCats = idsOf(result, QStringLiteral("cats"));
  const QStringList savedChs = idsOf(result, QStringLiteral("chs"));
  // A kind the catalogue does not have is never written, so its stored locks stay as they were.
  const bool hasCats = catalog && !catalog->liveCategories.isEmpty();
  const bool hasChs = catalog && !catalog->liveStreams.isEmpty();
  if (hasCats) co_await stores.lockedCategories.setIds(savedCats);
  if (hasChs) co_await stores.lockedChannels.setIds(savedChs);

  // lockAdult follows the saved choice. It is on when any saved category is adult, or when any
  // saved channel is adult by category or by its own check. Otherwise it is off, which also
  // switches hideAdult off. Example: saving one non-adult category and no adult channel turns both
  // switches off.
  const QSet<QString> allAdult = allAdultCategoryIds(catalog);
  bool adultLocked = false;
  for (const QString& id : savedCats) adultLocked = adultLocked || allAdult.contains(id);
  if (!adultLocked && hasChs) {
    const QSet<QString> chosen(savedChs.begin(), savedChs.end());
    for (const MediaItem& ch : catalog->liveStreams) {
      if (chosen.contains(ch.id) && isAdultChannel(ch, allAdult)) {
        adultLocked = true;
        break;
      }
    }
  }
  co_await stores.lockAdult.setEnabled(adultLocked);
  if (!adultLocked) co_await stores.hideAdult.setEnabled(false);
  stores.parentalUnlocked.set(false);
}

}  // namespace orvane
