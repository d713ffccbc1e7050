/*
 * Turns the parental settings page's actions into store changes: switching the adult lock and
 * hiding, finding adult channels, building the lock picker's sections from a catalogue, and saving
 * the picker's answer. The three functions that write stores each hold a SessionUnlockReset over
 * the unlock flag for their whole run and await each write before the next. The picker flow builds
 * sections with lockPickerSections, takes their starting answer from initialLockChoice, and hands
 * both answers and the same catalogue to saveLockChoice. Adult categories are matched by their
 * stored lock key, adult channels by their plain category id.
 */
#include "state/settings/parental_locks.h"

#include <QTimer>

#include <QCoroTimer>

#include <algorithm>

#include "catalog/adult_content.h"
#include "catalog/catalog_label_text.h"
#include "catalog/category_labels.h"
#include "catalog/category_lock.h"
#include "state/catalog_controller.h"
#include "state/flag_provider.h"
#include "state/session_unlock_reset.h"
#include "state/setting_controllers.h"

namespace orvane {

namespace {

// How many channels adultChannelIds checks between event-loop turns.
constexpr qsizetype kAdultScanTurn = 800;
// The unlocked channel rows shown without a query; the category section has no cap.
constexpr int kChannelRowsWithoutQuery = 250;

// A linear search over the sections; an absent key gives an empty list, read by callers as nothing
// locked.
QStringList idsOf(const LockPickerResult& result, const QString& key) {
  for (const auto& [sectionKey, ids] : result)
    if (sectionKey == key) return ids;
  return {};
}

// A channel with an absent or empty category id skips the category test and depends on isAdultItem
// alone.
bool isAdultChannel(const MediaItem& channel, const QSet<QString>& adultCategories) {
  if (channel.categoryId && !channel.categoryId->isEmpty() &&
      adultCategories.contains(*channel.categoryId))
    return true;
  return isAdultItem(channel);
}

// The stored locks, every older bare id in the stored form (category_lock.h), so whatever a
// change writes back is in that form.
QStringList storedCategoryLocks(const ParentalLockStores& stores,
                                const std::optional<CatalogSnapshot>& catalog) {
  return categoryLocksInStoredForm(stores.filters.lockedCategories.state(), catalog);
}

QSet<QString> setOf(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }

// Whether both choices lock the same ids in every section, in whatever order.
bool sameChoice(const LockPickerResult& a, const LockPickerResult& b) {
  const auto keys = [](const LockPickerResult& r) {
    QSet<QString> out;
    for (const auto& [key, ids] : r) out.insert(key);
    return out;
  };
  // Different sets of section keys count as different choices, even when the extra section locks
  // nothing.
  if (keys(a) != keys(b)) return false;
  // The key sets are equal, so walking a's keys covers b's too; ids are compared as sets, so a new
  // order or a repeated id is not a change.
  for (const auto& [key, ids] : a) {
    const QStringList other = idsOf(b, key);
    if (QSet<QString>(ids.begin(), ids.end()) != QSet<QString>(other.begin(), other.end()))
      return false;
  }
  return true;
}

// The ids of a section locked at the start and not in the answer.
QStringList droppedIds(const LockPickerResult& initial, const LockPickerResult& result,
                       const QString& key) {
  const QStringList kept = idsOf(result, key);
  const QSet<QString> keptSet(kept.begin(), kept.end());
  QStringList dropped;
  // Keeps the initial order; ids the answer added are not part of the result.
  for (const QString& id : idsOf(initial, key))
    if (!keptSet.contains(id)) dropped.append(id);
  return dropped;
}

bool anyAdultCategory(const QStringList& ids, const QSet<QString>& adultCategories) {
  return std::any_of(ids.begin(), ids.end(),
                     [&](const QString& id) { return adultCategories.contains(id); });
}

bool anyAdultChannel(const QStringList& ids, const QList<MediaItem>& channels,
                     const QSet<QString>& adultCategories) {
  // Nothing chosen means no set to build and no pass over every channel.
  if (ids.isEmpty()) return false;
  const QSet<QString> chosen(ids.begin(), ids.end());
  // The pass is over the catalogue's channels, so a chosen id with no channel in the list never
  // counts as adult.
  return std::any_of(channels.begin(), channels.end(), [&](const MediaItem& ch) {
    return chosen.contains(ch.id) && isAdultChannel(ch, adultCategories);
  });
}

}  // namespace

std::optional<CatalogSnapshot> ParentalLockStores::currentCatalog() const {
  // Copies the snapshot out of the controller's state; nullopt when that state holds no value.
  if (const CatalogSnapshot* value = catalog.state().valueOrNull()) return *value;
  return std::nullopt;
}

QStringList ParentalLockStores::channelLocksShown(
    const std::optional<CatalogSnapshot>& snapshot) const {
  if (!snapshot) return {};
  // A snapshot without a playlist id asks with the empty string.
  return filters.lockedChannels.idsShownTo(snapshot->playlistId.value_or(QString()),
                                           snapshot->liveStreams);
}

QCoro::Task<void> applyAdultLockState(ParentalLockStores stores, bool enabled) {
  // Lives until the coroutine finishes, across every co_await below.
  const SessionUnlockReset resetUnlock(stores.filters.parentalUnlocked);
  const std::optional<CatalogSnapshot> catalog = stores.currentCatalog();
  const QStringList adult = adultCategoryLockKeys(catalog);
  // Starting from the stored locks in stored form means the adds and removes below match keys of
  // the same form as the adult keys.
  LockedIdSet ids(storedCategoryLocks(stores, catalog));
  if (enabled) {
    for (const QString& id : adult) ids.add(id);
  } else {
    // Only the catalogue's adult keys go; locks the viewer set on other categories stay. Hiding is
    // turned off before the list is written.
    for (const QString& id : adult) ids.remove(id);
    co_await stores.filters.hideAdult.setEnabled(false);
  }
  // The list is written before the flag, each awaited in turn.
  co_await stores.filters.lockedCategories.setIds(ids.ids());
  co_await stores.filters.lockAdult.setEnabled(enabled);
}

QCoro::Task<void> applyHideAdult(ParentalLockStores stores, bool hide) {
  const SessionUnlockReset resetUnlock(stores.filters.parentalUnlocked);
  co_await stores.filters.hideAdult.setEnabled(hide);
  // Hiding on takes the whole lock-on path, adding every adult category as well; hiding off leaves
  // the lock as it was.
  if (hide) co_await applyAdultLockState(stores, true);
}

QCoro::Task<QSet<QString>> adultChannelIds(QList<MediaItem> channels, QSet<QString> adultCategories,
                                           std::function<void(qsizetype)> onYield) {
  QSet<QString> found;
  for (qsizetype i = 0; i < channels.size(); ++i) {
    const MediaItem& channel = channels.at(i);
    if (isAdultChannel(channel, adultCategories)) found.insert(channel.id);
    // Index 0 also yields, so with 2000 channels the turns come after items 0, 800 and 1600, and
    // onYield hears those indexes.
    if (i % kAdultScanTurn == 0) {
      if (onYield) onYield(i);
      // A zero-length single-shot timer: awaiting it lets queued events run before the loop goes
      // on. The channel list is a by-value parameter, so the reference above stays valid across
      // the suspension.
      QTimer turn;
      turn.setSingleShot(true);
      turn.start(0);
      co_await turn;
    }
  }
  co_return found;
}

namespace {

// Category labels drop the country a name starts with, so groups of several countries can read
// alike ("DE | XXX ADULT" and "FR | XXX ADULT" are both "XXX ADULT"): each of those rows names
// its country beside the label, in the viewer's language.
void namedApart(QList<LockPickerItem>& items, const QList<Category>& categories, const L10n& l10n) {
  // Labels are counted first so that only a label used two or more times gets a country.
  QHash<QString, int> uses;
  for (const LockPickerItem& item : std::as_const(items)) ++uses[item.label];
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (uses.value(items.at(i).label) < 2) continue;
    // Indexing categories by the row index needs items and categories in the same order and of the
    // same size, as lockPickerSections builds them.
    const QString country = detectCategoryCountry(categories.at(i).name);
    // A name with no detected country keeps its plain label.
    if (country == kOtherLabel) continue;
    items[i].label += QStringLiteral(" · ") + catalogLabelText(country, l10n);
  }
}

}  // namespace

QList<LockPickerSection> lockPickerSections(const std::optional<CatalogSnapshot>& catalog,
                                            const L10n& l10n, bool lockAdult,
                                            const QStringList& lockedCategories,
                                            const QStringList& lockedChannels) {
  QList<LockPickerSection> sections;
  // No catalogue gives no sections at all.
  if (!catalog) return sections;
  const QList<Category>& cats = catalog->liveCategories;
  const QList<MediaItem>& chs = catalog->liveStreams;
  QSet<QString> adultCats;
  // Plain category ids, used for the channel rows and the channel section's adult picker; the
  // category section uses the keyed form.
  for (const Category& c : cats)
    if (isAdultCategory(c.name)) adultCats.insert(c.id);

  if (!cats.isEmpty()) {
    LockPickerSection section;
    section.sectionKey = QStringLiteral("cats");
    section.title = l10n.t(QStringLiteral("categories"));
    section.searchHint = l10n.t(QStringLiteral("search_categories_lock"));
    section.icon = LockPickerIcon::folder;
    // Rows, choices and what is saved name live categories by their stored form (kind and id).
    QList<Category> keyed = cats;
    // A keyed copy, so row ids, namedApart's categories and the initial locks all use the stored
    // form while adultCats keeps plain ids.
    for (Category& c : keyed) c.id = categoryLockKey(ContentType::live, c.id);
    section.items.reserve(keyed.size());
    for (const Category& c : keyed)
      section.items.append({c.id, formatCategoryLabel(c.name), isAdultCategory(c.name)});
    namedApart(section.items, keyed, l10n);
    // The stored category locks are rewritten in stored form first, so they can match the keyed
    // rows.
    section.initiallyLocked = mergedLockedCategoryIds(
        keyed, lockAdult, categoryLocksInStoredForm(lockedCategories, catalog));
    const QSet<QString> adultKeys =
        setOf(categoryLockKeys(ContentType::live, QStringList(adultCats.begin(), adultCats.end())));
    // The adult keys are worked out once here; the picker's task only hands back its copy.
    section.adultPicker = [adultKeys]() -> QCoro::Task<QSet<QString>> { co_return adultKeys; };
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
    // Captures copies of the channel list and adult ids, so the task can run after this function
    // returns; each call scans the channels again.
    section.adultPicker = [chs, adultCats]() { return adultChannelIds(chs, adultCats); };
    section.initialLimit = kChannelRowsWithoutQuery;
    sections.append(std::move(section));
  }
  return sections;
}

LockPickerResult initialLockChoice(const QList<LockPickerSection>& sections) {
  LockPickerResult initial;
  for (const LockPickerSection& section : sections)
    initial.emplace_back(section.sectionKey, section.initiallyLocked);
  return initial;
}

QCoro::Task<void> saveLockChoice(ParentalLockStores stores, std::optional<CatalogSnapshot> catalog,
                                 LockPickerResult initial, LockPickerResult result) {
  const SessionUnlockReset resetUnlock(stores.filters.parentalUnlocked);
  // An unchanged choice returns before any write, while the unlock reset still runs on the way
  // out.
  if (sameChoice(initial, result)) co_return;
  const QStringList savedCats = idsOf(result, QStringLiteral("cats"));
  const QStringList savedChs = idsOf(result, QStringLiteral("chs"));
  const bool hasCats = catalog && !catalog->liveCategories.isEmpty();
  const bool hasChs = catalog && !catalog->liveStreams.isEmpty();
  // Without a category section the stored category ids stay, and still count below.
  const QStringList cats = hasCats ? savedCats : storedCategoryLocks(stores, catalog);
  // Read before any write, so the decision below uses the flag as it was before this save.
  const bool wasOn = stores.filters.lockAdult.state();
  if (hasCats) co_await stores.filters.lockedCategories.setIds(savedCats);
  // Only the catalogue's profile's locks (and the older ones it showed) are the picker's.
  if (hasChs) {
    const QStringList shownChs = idsOf(initial, QStringLiteral("chs"));
    // Passes the ids the picker started with beside the answer, so the store is told what this
    // profile's picker showed.
    co_await stores.filters.lockedChannels.setProfileIds(*catalog, shownChs, savedChs);
  }

  // Categories are told apart by their stored form; channels by their plain category ids.
  const QSet<QString> adultKeys = setOf(adultCategoryLockKeys(catalog));
  const QSet<QString> liveAdult = adultCategoryIdsFor(catalog, ContentType::live);
  const QList<MediaItem> noChannels;
  // Without a channel section no channel is looked at, so the channel test finds nothing.
  const QList<MediaItem>& channels = hasChs ? catalog->liveStreams : noChannels;
  const bool adultLocked =
      anyAdultCategory(cats, adultKeys) || anyAdultChannel(savedChs, channels, liveAdult);
  // The adult lock is the viewer's: a save turns it off only when the viewer unlocked adult
  // content that was locked; adult content known only by name has nothing to unlock here.
  const bool adultUnlocked =
      anyAdultCategory(droppedIds(initial, result, QStringLiteral("cats")), adultKeys) ||
      anyAdultChannel(droppedIds(initial, result, QStringLiteral("chs")), channels, liveAdult);
  // With the lock on and an adult category unlocked, and nothing adult left locked, the lock goes
  // off; with it off and an adult channel newly locked, it goes on; with it on and only a
  // non-adult lock removed, it stays on.
  const bool lockAdult = adultLocked || (wasOn && !adultUnlocked);
  co_await stores.filters.lockAdult.setEnabled(lockAdult);
  // Hiding is never left on without the adult lock.
  if (!lockAdult) co_await stores.filters.hideAdult.setEnabled(false);
}

}  // namespace orvane
