/*
 * Builds and reads category locks in the kind-qualified form while still honouring bare ids.
 * keyedId splits a lock against one kind, and isKeyed asks whether any of the three kinds claims
 * it. Both isCategoryLocked and categoryLocksInStoredForm use that test to spot a bare id, so a
 * lock reads the same before and after it is rewritten.
 */
#include "catalog/category_lock.h"

#include "catalog/adult_content.h"

namespace orvane {

namespace {

// The three kinds a lock can name, in the order adultCategoryLockKeys lists them.
constexpr ContentType kLockKinds[] = {ContentType::live, ContentType::vod, ContentType::series};

// The id a stored lock names for `kind`, or an empty view when it names another kind or is an
// older bare id.
QStringView keyedId(QStringView lock, ContentType kind) {
  const QLatin1String name(contentTypeName(kind));
  // The size test comes first so at() never reads past the end; a lock that is only "<kind>:"
  // gives an empty id and so counts as not keyed for that kind.
  if (lock.size() <= name.size() || lock.at(name.size()) != u':' || !lock.startsWith(name))
    return {};
  return lock.mid(name.size() + 1);
}

bool isKeyed(QStringView lock) {
  for (ContentType kind : kLockKinds)
    if (!keyedId(lock, kind).isEmpty()) return true;
  return false;
}

}  // namespace

QString categoryLockKey(ContentType kind, const QString& id) {
  return QLatin1String(contentTypeName(kind)) + u':' + id;
}

QStringList categoryLockKeys(ContentType kind, const QList<Category>& categories) {
  QStringList keys;
  keys.reserve(categories.size());
  for (const Category& c : categories) keys.append(categoryLockKey(kind, c.id));
  return keys;
}

QStringList categoryLockKeys(ContentType kind, const QStringList& ids) {
  QStringList keys;
  keys.reserve(ids.size());
  for (const QString& id : ids) keys.append(categoryLockKey(kind, id));
  return keys;
}

bool isCategoryLocked(const QStringList& locks, ContentType kind, QStringView id,
                      const QSet<QString>& adultIdsOfKind) {
  // Without this, every lock that is not keyed for `kind` would give an empty view equal to the
  // empty id and read as a match.
  if (id.isEmpty()) return false;
  for (const QString& lock : locks) {
    if (keyedId(lock, kind) == id) return true;
    // An older bare id (never read as a keyed one of another kind).
    if (lock == id && !isKeyed(lock) &&
        (kind == ContentType::live || adultIdsOfKind.contains(lock)))
      return true;
  }
  return false;
}

QStringList categoryLocksInStoredForm(const QStringList& locks,
                                      const std::optional<CatalogSnapshot>& catalog) {
  QStringList out;
  QSet<QString> seen;
  const auto add = [&](const QString& lock) {
    if (!seen.contains(lock)) {
      seen.insert(lock);
      out.append(lock);
    }
  };
  QSet<QString> adultOf[3];
  if (catalog)
    for (ContentType kind : kLockKinds) adultOf[int(kind)] = adultCategoryIdsFor(*catalog, kind);
  for (const QString& lock : locks) {
    if (!catalog || isKeyed(lock)) {
      add(lock);
      continue;
    }
    // A bare id always locks the live category, so it always gets a live key; the seen set drops
    // it when the list already held that key.
    add(categoryLockKey(ContentType::live, lock));
    for (ContentType kind : {ContentType::vod, ContentType::series})
      if (adultOf[int(kind)].contains(lock)) add(categoryLockKey(kind, lock));
  }
  return out;
}

QStringList adultCategoryLockKeys(const std::optional<CatalogSnapshot>& catalog) {
  if (!catalog) return {};
  QStringList keys;
  for (ContentType kind : kLockKinds)
    keys += categoryLockKeys(kind, adultCategoryIds(catalog->categories(kind)));
  return keys;
}

}  // namespace orvane
