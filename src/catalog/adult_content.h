#pragma once

#include "models/catalog_snapshot.h"
#include "models/category.h"
#include "models/content_type.h"
#include "models/media_item.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// Adult-content decisions over labels, categories and catalogue items, and the orderings that
// move adult material to the end of every list. Pure functions; the two memo caches are per
// thread, so background index builders can call them freely.
namespace orvane {

// The group label under which adult material is shown.
inline constexpr QStringView kAdultGroupLabel = u"Yetişkin";

// Matched anywhere inside the folded text (substring test).
inline constexpr std::array<QStringView, 35> adultWords = {
    u"adult",    u"adulto",       u"adultos",        u"adulte",     u"adulti",     u"xxx",
    u"porn",     u"erotik",       u"erotic",         u"erotica",    u"erotique",   u"erotiek",
    u"erotisch", u"yetiskin",     u"yetişkin",       u"nsfw",       u"onlyfans",   u"brazzers",
    u"xhamster", u"xvideos",      u"redtube",        u"xnxx",       u"playboy",    u"penthouse",
    u"hustler",  u"dorcel",       u"vixen",          u"tushy",      u"blacked",    u"bellesa",
    u"bangbros", u"realitykings", u"naughtyamerica", u"for adults", u"adults only"};

// True for a label that names adult content. Empty text is not adult.
bool isAdultLabel(const QString& text);
// The same without the memo, for texts that seldom repeat (channel and title names), which a
// memo would only copy in and drop again.
bool isAdultName(const QString& text);

// True for a category name that names adult content: an adult label, or a name that is only an
// age mark ("18", "XX", "FSK18"...) once country words and codes are stripped. Empty is not adult.
bool isAdultCategory(const QString& name);

// True for the adult group label or any adult label.
bool isAdultGroupName(const QString& label);

namespace detail {

// Which elements of a list are adult.
struct AdultMarks {
  std::vector<bool> adult;
  qsizetype count = 0;

  void set(qsizetype i, bool flag) {
    adult[static_cast<std::size_t>(i)] = flag;
    count += flag;
  }
  bool at(qsizetype i) const { return adult[static_cast<std::size_t>(i)]; }
  // Every adult element already after all the others, as in a list ordered before.
  bool inOrder() const {
    for (auto i = adult.size() - static_cast<std::size_t>(count); i < adult.size(); ++i)
      if (!adult[i]) return false;
    return true;
  }
};

template <typename T, typename Pred>
AdultMarks markAdult(const QList<T>& items, Pred&& isAdult) {
  AdultMarks marks{std::vector<bool>(static_cast<std::size_t>(items.size())), 0};
  for (qsizetype i = 0; i < items.size(); ++i) marks.set(i, isAdult(items.at(i)));
  return marks;
}

// Stable partition by the marks into a new list; the input itself when it is in order already.
template <typename T>
QList<T> moveAdultLast(const QList<T>& items, const AdultMarks& marks) {
  if (marks.inOrder()) return items;
  QList<T> out;
  out.reserve(items.size());
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (!marks.at(i)) out.append(items.at(i));
  }
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (marks.at(i)) out.append(items.at(i));
  }
  return out;
}

// The same for a list handed over: reordered in place by moves, unless its storage is shared.
template <typename T>
QList<T> moveAdultLast(QList<T>&& items, const AdultMarks& marks) {
  if (marks.inOrder()) return std::move(items);
  if (!items.isDetached()) return moveAdultLast(std::as_const(items), marks);
  std::vector<T> tail;
  tail.reserve(static_cast<std::size_t>(marks.count));
  T* data = items.data();
  qsizetype write = 0;
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (marks.at(i)) {
      tail.push_back(std::move(data[i]));
    } else {
      if (write != i) data[write] = std::move(data[i]);
      ++write;
    }
  }
  for (T& element : tail) data[write++] = std::move(element);
  return std::move(items);
}

}  // namespace detail

// Stable partition: elements the predicate rejects first, then the adult ones, each part in its
// old order. The predicate runs once per element. A list already in that order (a catalogue
// ordered before it was stored) comes back sharing the input's storage: nothing is copied.
template <typename T, typename Pred>
QList<T> adultItemsLast(const QList<T>& items, Pred&& isAdult) {
  return detail::moveAdultLast(items, detail::markAdult(items, isAdult));
}

// The same for a list handed over: reordered in place, without copying its elements, unless its
// storage is shared.
template <typename T, typename Pred>
QList<T> adultItemsLast(QList<T>&& items, Pred&& isAdult) {
  const detail::AdultMarks marks = detail::markAdult(std::as_const(items), isAdult);
  return detail::moveAdultLast(std::move(items), marks);
}

// Name, or else genre, is an adult label.
bool isAdultItem(const MediaItem& item);

// In one of the given adult categories, or adult by name or genre.
bool isAdultContent(const MediaItem& item, const QSet<QString>& adultCategoryIds);

// Ids of the adult categories in list order, without duplicates.
QStringList adultCategoryIds(const QList<Category>& categories);

// Adult category ids of one kind of the catalogue; empty without a catalogue.
QSet<QString> adultCategoryIdsFor(const CatalogSnapshot& snapshot, ContentType kind);
QSet<QString> adultCategoryIdsFor(const std::optional<CatalogSnapshot>& snapshot, ContentType kind);

// Adult category ids of live, movie and series categories together; empty without a catalogue.
QSet<QString> allAdultCategoryIds(const CatalogSnapshot& snapshot);
QSet<QString> allAdultCategoryIds(const std::optional<CatalogSnapshot>& snapshot);

// The adult lock is in force whenever its setting is on, whatever category ids are stored: adult
// categories can arrive later (another catalogue, a refresh with new ids) than the ids were
// stored, and the lock must not open for them.
bool adultLockActive(bool lockAdult);

// The locked ids, plus every adult category of the list while the adult lock setting is on.
QStringList mergedLockedCategoryIds(const QList<Category>& categories, bool lockAdult,
                                    const QStringList& lockedCategoryIds);

// The catalogue with adult categories and items after the others in each of its six lists;
// fetchedAt and playlistId carried over. Idempotent. A snapshot handed over (an rvalue) is
// reordered in place, which spares copying every item of a freshly loaded catalogue.
CatalogSnapshot adultLastCatalog(const CatalogSnapshot& snapshot);
CatalogSnapshot adultLastCatalog(CatalogSnapshot&& snapshot);

// Drops live items that look adult by name or genre but sit outside the adult categories.
template <typename Item>
QList<Item> withoutStrayAdultLive(const QList<Item>& items, const QSet<QString>& adultCategoryIds) {
  if (items.isEmpty()) return items;
  QList<Item> kept;
  kept.reserve(items.size());
  for (const Item& item : items) {
    if (!isAdultItem(item) || (item.categoryId && !item.categoryId->isEmpty() &&
                               adultCategoryIds.contains(*item.categoryId))) {
      kept.append(item);
    }
  }
  return kept;
}

QStringList adultLabelsLast(const QStringList& labels);

// Present labels without duplicates: the preferred ones in preferred order, then the rest in
// present order, and the adult group names last.
QStringList orderLabelsAdultLast(const QStringList& present, const QStringList& preferred);

// Memo caches of the calling thread; for tests and benchmarks.
qsizetype adultLabelMemoSize();
qsizetype adultCategoryMemoSize();
void clearAdultMemos();

}  // namespace orvane
