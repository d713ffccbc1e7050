#pragma once

#include <QDir>
#include <QFile>

#include <algorithm>
#include <memory>

#include "catalog/media_lock.h"
#include "core/utils/l10n.h"
#include "scope_fixture.h"
#include "state/catalog_controller.h"
#include "state/playlists_controller.h"
#include "state/setting_controllers.h"
#include "state/settings/parental_locks.h"
#include "storage/profile_store.h"
#include "storage/settings_store.h"

namespace orvane::testing {

// Where a profile's channels come from: an M3U file on this computer, or an Xtream panel on
// loopback. A playlist's ids are its rows' positions; a panel's are its stream ids.
enum class SourceKind { playlist, panel };

// A channel of a source: its stream id (a panel's), its name, and the path of its address (by
// default one of its own, made from its name).
struct Row {
  int id = 0;
  QString name;
  QString path;
};

class Source {
 public:
  Source(SourceKind kind, QString profileId, const QString& folder)
      : kind_(kind), id_(std::move(profileId)) {
    if (kind_ == SourceKind::playlist) {
      file_ = QDir(folder).filePath(id_ + QStringLiteral(".m3u"));
    } else {
      panel_ = std::make_unique<testkit::LoopbackServer>();
    }
  }

  void set(const QList<Row>& rows) {
    if (kind_ == SourceKind::playlist) {
      QByteArray text = "#EXTM3U\n";
      for (const Row& row : rows) {
        const QString path = row.path.isEmpty()
                                 ? QStringLiteral("/") + QString(row.name).replace(u' ', u'_')
                                 : row.path;
        text += "#EXTINF:-1 group-title=\"News\"," + row.name.toUtf8() + "\nhttp://127.0.0.1:9/" +
                id_.toUtf8() + path.toUtf8() + ".ts\n";
      }
      QFile out(file_);
      EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(text);
      return;
    }
    QByteArray live = "[";
    for (const Row& row : rows) {
      if (live.size() > 1) live += ',';
      live += "{\"stream_id\":" + QByteArray::number(row.id) + ",\"name\":\"" + row.name.toUtf8() +
              "\",\"category_id\":\"1\"}";
    }
    live += "]";
    panel_->route("/player_api.php", [live](const testkit::RecordedRequest& r) {
      const QString action = r.queryValue(QStringLiteral("action"));
      if (action.isEmpty())
        return testkit::ScriptedResponse::json(
            R"({"user_info":{"auth":1,"status":"Active"},"server_info":{}})");
      if (action == QLatin1String("get_live_categories"))
        return testkit::ScriptedResponse::json(R"([{"category_id":"1","category_name":"News"}])");
      if (action == QLatin1String("get_live_streams")) return testkit::ScriptedResponse::json(live);
      return testkit::ScriptedResponse::json("[]");
    });
  }

  PlaylistProfile profile() const {
    return kind_ == SourceKind::playlist ? fileProfile(id_, file_)
                                         : xtreamProfile(id_, panel_->base(), QStringLiteral("u"));
  }

 private:
  SourceKind kind_;
  QString id_;
  QString file_;
  std::unique_ptr<testkit::LoopbackServer> panel_;
};

inline QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

// Profiles on real sources, their catalogues shown through the real controller, and locks made
// as the lock picker makes them.
class ChannelLocksScopeTest : public ScopeTest {
 protected:
  Source source(SourceKind kind, const QString& profile) {
    return Source(kind, profile, tempPath());
  }

  // Everything closed, and every write of the preferences on disk.
  void closeAll() {
    scope_.reset();
    storage_.reset();
    runTask(BoxStore::instance().closeAll());
    // The store's last owner waits for its writes as it goes.
    const std::weak_ptr<PreferenceStore> prefs = prefs_;
    prefs_.reset();
    ASSERT_TRUE(testkit::spinUntil([&] { return prefs.expired(); }));
  }

  // A new start on empty storage.
  void restartEmpty() {
    closeAll();
    QDir(tempPath(QStringLiteral("boxes"))).removeRecursively();
    QFile::remove(tempPath(QStringLiteral("prefs.json")));
    QFile::remove(tempPath(QStringLiteral("prefs.json.bak")));
    prefs_ = PreferenceStore::load(tempPath(QStringLiteral("prefs.json")));
    openStorage();
  }

  // Stores the profiles, starts the app's state on the active one and waits for its catalogue.
  void saveProfiles(const QList<PlaylistProfile>& profiles, const QString& active) {
    runTask(storage_->profiles().savePlaylists(profiles));
    runTask(storage_->profiles().setActivePlaylistId(active));
    makeScope();
    scope_->start();
    ASSERT_TRUE(shows(active));
  }

  // Makes the profile the active one and shows its catalogue, refreshed.
  void showProfile(const QString& profile) {
    runTask(scope_->playlists().setActive(profile));
    runTask(scope_->catalog().bindPlaylist(profile));
    refresh();
    ASSERT_TRUE(shows(profile));
  }

  void refresh() { runTask(scope_->catalog().forceRefresh(), testkit::kLongWait); }

  bool shows(const QString& profile) {
    return testkit::spinUntil([&] {
      const CatalogSnapshot* v = scope_->catalog().state().valueOrNull();
      return v && v->playlistId == profile && !scope_->catalog().state().isLoading();
    });
  }

  const CatalogSnapshot& shown() { return *scope_->catalog().state().valueOrNull(); }

  MediaItem channelNamed(const QString& name) {
    for (const MediaItem& item : shown().liveStreams)
      if (item.name == name) return item;
    ADD_FAILURE() << "no channel " << name.toStdString();
    return {};
  }

  LockedChannelsController& locks() { return scope_->lockedChannels(); }

  QList<ChannelLock> locksOf(const QString& profile) {
    QList<ChannelLock> out;
    for (const ChannelLock& lock : locks().locks())
      if (lock.profile == profile) out.append(lock);
    return out;
  }

  // Whether every lock of the shown profile names a channel the catalogue shows by its id, and
  // the ids are written: none but the locks' (a change being written locks more).
  bool placed() {
    const QStringList ids = locks().state();
    QSet<QString> lockIds;
    for (const ChannelLock& lock : locks().locks()) lockIds.insert(lock.id);
    if (QSet<QString>(ids.begin(), ids.end()) != lockIds ||
        storage_->settings().setting(settings::lockedChannels) != ids)
      return false;
    const QString profile = shown().playlistId.value_or(QString());
    for (const ChannelLock& lock : locksOf(profile)) {
      const bool there =
          std::any_of(shown().liveStreams.cbegin(), shown().liveStreams.cend(),
                      [&](const MediaItem& c) { return c.id == lock.id && c.name == lock.name; });
      if (!there) return false;
    }
    return true;
  }

  bool gateLocks(const MediaItem& channel) {
    return isMediaLocked({}, channel, false, {}, locks().state(), false);
  }

  // The names of the shown channels the gate asks the PIN for.
  QStringList lockedNames() {
    QStringList out;
    for (const MediaItem& channel : shown().liveStreams)
      if (gateLocks(channel)) out << channel.name;
    return sorted(out);
  }

  // Exactly the channels of these names ask for the PIN, and those of `alsoIds` (another
  // profile's locks of ids this catalogue shares).
  void expectLockedOnly(const QStringList& names, const QStringList& alsoIds = {}) {
    for (const MediaItem& channel : shown().liveStreams) {
      SCOPED_TRACE(channel.name.toStdString());
      EXPECT_EQ(gateLocks(channel), names.contains(channel.name) || alsoIds.contains(channel.id));
    }
  }

  ParentalLockStores stores() {
    return ParentalLockStores{scope_->catalog(), scope_->contentFilters()};
  }

  // What the lock picker shows locked for the shown profile.
  QStringList pickerLocked() { return stores().channelLocksShown(shown()); }
  QStringList pickerLockedNames() {
    QStringList out;
    const QStringList ids = pickerLocked();
    for (const MediaItem& channel : shown().liveStreams)
      if (ids.contains(channel.id)) out << channel.name;
    return out;
  }

  // The picker's save on the shown catalogue, its channel section ending with these channels
  // locked (none: its "clear").
  void saveInPicker(const QStringList& names) {
    const CatalogSnapshot catalog = shown();
    const QList<LockPickerSection> sections =
        lockPickerSections(catalog, L10n(), scope_->lockAdult().state(),
                           scope_->lockedCategories().state(), pickerLocked());
    const LockPickerResult initial = initialLockChoice(sections);
    LockPickerResult result = initial;
    for (auto& [key, ids] : result) {
      if (key != QLatin1String("chs")) continue;
      ids.clear();
      for (const QString& name : names) ids << channelNamed(name).id;
    }
    runTask(saveLockChoice(stores(), catalog, initial, result));
  }

  // The picker's save that adds these channels to what it showed locked.
  void lockInPicker(const QStringList& names) { saveInPicker(pickerLockedNames() + names); }
};

}  // namespace orvane::testing
