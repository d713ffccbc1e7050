/*
 * Shared helpers for parental lock checks. They build categories, items and a catalogue with adult
 * content of each kind. ParentalScopeTest makes the app scope and shows a catalogue through the
 * real controller: first it saves the catalogue to the catalogue cache, then it binds its
 * playlist. It also offers short accessors for the lock switches and the locked id lists.
 */
#pragma once

#include <QFile>

#include "storage/catalog_cache.h"
#include "state/settings/parental_locks.h"
#include "state/catalog_controller.h"
#include "state/flag_provider.h"
#include "state/scope_fixture.h"
#include "state/setting_controllers.h"

namespace orvane::testing {

// The id is read as Latin-1 and the name as UTF-8. The third member is left empty.
inline Category category(const char* id, const char* name) {
  return Category{QString::fromLatin1(id), QString::fromUtf8(name), {}};
}

// Builds any kind of item, not only live ones; type defaults to live.
inline MediaItem channel(const char* id, const char* name, std::optional<QString> categoryId,
                         ContentType type = ContentType::live) {
  MediaItem item;
  item.id = QString::fromLatin1(id);
  item.name = QString::fromUtf8(name);
  item.type = type;
  item.categoryId = std::move(categoryId);
  return item;
}

// A catalogue with one plain and one adult category of each kind.
inline CatalogSnapshot mixedLocksCatalog(const QString& playlistId = QStringLiteral("p1")) {
  // c3 has an adult-looking name but sits in the plain "news" category.
  CatalogSnapshot s;
  s.playlistId = playlistId;
  s.liveCategories = {category("news", "News"), category("lx", "XXX Adult")};
  s.vodCategories = {category("drama", "Drama"), category("vx", "Adult Movies")};
  s.seriesCategories = {category("kids", "Kids"), category("sx", "Erotik Series")};
  s.liveStreams = {channel("c1", "Morning News", QStringLiteral("news")),
                   channel("c2", "Night Show", QStringLiteral("lx")),
                   channel("c3", "Porn Stray", QStringLiteral("news"))};
  s.vodStreams = {channel("m1", "Quiet Film", QStringLiteral("drama"), ContentType::vod),
                  channel("m2", "Late Film", QStringLiteral("vx"), ContentType::vod)};
  s.seriesList = {channel("s1", "Little Show", QStringLiteral("kids"), ContentType::series)};
  return s;
}

// The app's state with a catalogue shown through the real controller (cached, then bound).
class ParentalScopeTest : public ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    makeScope();
  }

  // The save must come first, since binding reads the cached catalogue. A missing playlist id
  // binds an empty string. The ASSERT only leaves this helper, not the calling check.
  void showCatalog(const CatalogSnapshot& snapshot) {
    runTask(storage_->catalogCache().saveCatalog(snapshot));
    runTask(scope_->catalog().bindPlaylist(snapshot.playlistId.value_or(QString())));
    ASSERT_NE(scope_->catalog().state().valueOrNull(), nullptr);
  }

  // Lock stores are built from the scope's catalogue and content filters.
  ParentalLockStores stores() {
    return ParentalLockStores{scope_->catalog(), scope_->contentFilters()};
  }
  QStringList lockedCats() { return scope_->lockedCategories().state(); }
  QStringList lockedChs() { return scope_->lockedChannels().state(); }
  bool lockAdult() { return scope_->lockAdult().state(); }
  bool hideAdult() { return scope_->hideAdult().state(); }
  bool unlocked() { return scope_->parentalUnlocked().state(); }
};

}  // namespace orvane::testing
