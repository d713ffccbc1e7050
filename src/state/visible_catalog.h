#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <array>
#include <memory>
#include <optional>

#include "catalog/dead_stream_memo.h"
#include "models/content_type.h"
#include "models/media_item.h"

namespace orvane {

class AppStorage;
class BoolSettingController;
class CatalogController;
class DeadStreamsController;

// The app's one dead-stream memo: the active catalogue's lists without the streams marked dead
// for the active profile while hiding them is on, and the same rule for any other list (saved
// lists, search hits, the player's zap list). A DeadStreamMemo is built on the worker pool once
// per catalogue, set of marks, flag and profile; the UI thread only reads it, so no page or
// player open does catalogue-sized work. Until a build lands the previous memo answers (a new
// catalogue shows whole), and visibilityChanged tells when the answer changed. One instance,
// made by StateScope; UI thread only.
//
//   const QList<MediaItem> channels = visible.items(ContentType::live);  // shared, no copy
//   if (visible.revision() != myRevision) ...                           // rebuild what uses it
class VisibleCatalog : public QObject {
  Q_OBJECT
 public:
  // Every argument must outlive it.
  VisibleCatalog(CatalogController& catalog, DeadStreamsController& deadStreams,
                 BoolSettingController& hideDeadStreams, std::shared_ptr<AppStorage> storage,
                 QObject* parent = nullptr);
  ~VisibleCatalog() override;

  // The catalogue's list of a kind (live channels, movies, series) without the hidden dead
  // streams; the catalogue's own list when nothing is hidden; empty without a catalogue.
  QList<MediaItem> items(ContentType kind) const;
  // Any list without its hidden dead streams: the catalogue's own lists and what items() gave
  // are answered from the memo, other lists are keyed item by item.
  QList<MediaItem> filter(const QList<MediaItem>& list) const;
  // Whether one item is hidden as a dead stream now.
  bool hides(const MediaItem& item) const;
  // Whether `list` is a list items() gave (or a catalogue list): indexOf finds in it by a lookup
  // once its memo has landed.
  bool owns(const QList<MediaItem>& list) const;
  // The first place of `id` in `list`.
  std::optional<qsizetype> indexOf(const QList<MediaItem>& list, const QString& id) const;
  // Grows whenever what items(), filter() or hides() give may have changed: another catalogue,
  // a memo landed, the flag or the profile. Equal revisions give equal lists; a revision is never
  // given twice in the process, so it may key caches shared between instances.
  quint64 revision() const;
  // Whether the memo is the one for the current catalogue, marks, flag and profile.
  bool settled() const;

 Q_SIGNALS:
  // The marks or the flag changed, or a memo landed that changes what items(), filter() or
  // hides() give (a new catalogue is announced by the catalogue itself).
  void visibilityChanged();
  // A memo landed: settled() may hold now.
  void landed();

 private:
  struct Stamp {
    DeadStreamMemo::Lists lists;
    quint64 marks = 0;
    bool hide = false;
    QString playlistId;
  };
  // What the answers are made of now: compared before and after a change to tell whether
  // anything a reader sees moved.
  struct Answer {
    std::array<const MediaItem*, 3> lists{};
    std::array<qsizetype, 3> sizes{};
    const DeadStreamMemo* memo = nullptr;
    bool operator==(const Answer&) const = default;
  };

  Stamp wanted() const;
  static bool sameStamp(const Stamp& a, const Stamp& b);
  // Whether a mark of the active profile can hide anything now.
  bool mayHide() const;
  Answer answer() const;
  // Runs `change`, then tells readers when the answers moved.
  template <typename Change>
  void changing(Change change);
  void rebuildSoon();
  QCoro::Task<void> rebuild();
  void bump();

  CatalogController& catalog_;
  DeadStreamsController& deadStreams_;
  BoolSettingController& hideDeadStreams_;
  std::shared_ptr<AppStorage> storage_;
  // The marks and the flag as last announced: a change is compared with what was shown before.
  quint64 marks_ = 0;
  bool hide_ = false;
  mutable quint64 revision_ = 0;
  mutable QString lastPlaylistId_;
  std::shared_ptr<const DeadStreamMemo> memo_ = std::make_shared<DeadStreamMemo>();
  std::optional<Stamp> memoStamp_;
  bool building_ = false;
  // mayHide() for (marks, profile); the key list is read once per change.
  mutable std::optional<std::pair<std::pair<quint64, QString>, bool>> mayHide_;
};

}  // namespace orvane
