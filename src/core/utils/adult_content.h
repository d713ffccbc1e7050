#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

// Adult-content decisions over labels, categories and catalogue items, and the orderings that
// move adult material to the end of every list. Pure functions; the two memo caches are per
// thread, so background index builders can call them freely.
namespace orvane {

// The group label under which adult material is shown.
inline constexpr QStringView kAdultGroupLabel = u"Yetişkin";

// Matched anywhere inside the folded text (substring test).
inline constexpr std::array<QStringView, 35> adultWords = {
    u"adult",     u"adulto",   u"adultos",      u"adulte",         u"adulti",    u"xxx",
    u"porn",      u"erotik",   u"erotic",       u"erotica",        u"erotique",  u"erotiek",
    u"erotisch",  u"yetiskin", u"yetişkin",     u"nsfw",           u"onlyfans",  u"brazzers",
    u"xhamster",  u"xvideos",  u"redtube",      u"xnxx",           u"playboy",   u"penthouse",
    u"hustler",   u"dorcel",   u"vixen",        u"tushy",          u"blacked",   u"bellesa",
    u"bangbros",  u"realitykings", u"naughtyamerica", u"for adults", u"adults only"};

// True for a label that names adult content. Empty text is not adult.
bool isAdultLabel(const QString& text);

// True for a category name that names adult content: an adult label, or a name that is only an
// age mark ("18", "XX", "FSK18"...) once country words and codes are stripped. Empty is not adult.
bool isAdultCategory(const QString& name);

// True for the adult group label or any adult label.
bool isAdultGroupName(const QString& label);

// Stable partition: elements the predicate rejects first, then the adult ones, each part in its
// old order. The predicate runs once per element. Without adult elements the result shares the
// input's storage.
template <typename T, typename Pred>
QList<T> adultItemsLast(const QList<T>& items, Pred&& isAdult) {
  QList<T> regular;
  QList<T> adult;
  qsizetype firstAdult = -1;
  for (qsizetype i = 0; i < items.size(); ++i) {
    const T& element = items.at(i);
    if (isAdult(element)) {
      if (firstAdult < 0) {
        firstAdult = i;
        regular.reserve(items.size());
        regular.append(items.cbegin(), items.cbegin() + i);
      }
      adult.append(element);
    } else if (firstAdult >= 0) {
      regular.append(element);
    }
  }
  if (firstAdult < 0) return items;
  regular.append(std::move(adult));
  return regular;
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
