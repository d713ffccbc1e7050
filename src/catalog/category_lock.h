#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

#include "models/catalog_snapshot.h"
#include "models/category.h"
#include "models/content_type.h"

namespace orvane {

// A locked category is stored with its kind, "<kind>:<id>" ("live:5", "vod:5", "series:5"):
// panels reuse category ids across live TV, movies and series, and a lock on one kind must not
// reach the others. Records of older versions hold the bare id; they keep working as they were
// made: the lock picker only ever offered live categories, and the adult lock added the adult
// categories of every kind. So a bare id locks the live category of that id, and a movie or
// series category of that id only while it is adult. Pure functions.

// The stored form of a lock on category `id` of `kind`.
QString categoryLockKey(ContentType kind, const QString& id);
// The stored forms of a list of categories of one kind, in order.
QStringList categoryLockKeys(ContentType kind, const QList<Category>& categories);
QStringList categoryLockKeys(ContentType kind, const QStringList& ids);

// Whether `locks` lock category `id` of `kind`; `adultIdsOfKind` are that kind's adult category
// ids, which an older bare id of a movie or series category needs.
bool isCategoryLocked(const QStringList& locks, ContentType kind, QStringView id,
                      const QSet<QString>& adultIdsOfKind);

// The locks with every older bare id written in the stored form, read against the catalogue as
// `isCategoryLocked` reads it; order kept, duplicates dropped. Without a catalogue a bare id
// stays as it is (it still reads the same).
QStringList categoryLocksInStoredForm(const QStringList& locks,
                                      const std::optional<CatalogSnapshot>& catalog);

// The stored forms of the adult categories of live, movie and series categories, in that order.
QStringList adultCategoryLockKeys(const std::optional<CatalogSnapshot>& catalog);

}  // namespace orvane
