/*
 * Keeps one DeadStreamMemo in step with the catalogue, the dead marks, the hide flag and the
 * active profile. Each change bumps the revision and calls rebuildSoon, which runs at most one
 * background loop at a time. The loop builds a memo from a Stamp of the current inputs, installs
 * it through changing() so readers hear only when what they see moved, and repeats until
 * settled(). Reads answer from the installed memo and show a list whole when the memo was built
 * from another list. Lists are matched by their shared data, never by content.
 */
#include "state/visible_catalog.h"

#include <atomic>

#include "core/utils/background.h"
#include "core/utils/guarded_task.h"
#include "state/catalog_controller.h"
#include "state/dead_streams_controller.h"
#include "state/setting_controllers.h"
#include "storage/app_storage.h"
#include "storage/profile_store.h"

namespace orvane {

namespace {

// The three kinds in the same order as listsOf and Answer's arrays.
constexpr std::array<ContentType, 3> kKinds{ContentType::live, ContentType::vod,
                                            ContentType::series};

// One counter for the whole process, starting at 1, so no two instances or calls ever hand out the
// same revision.
quint64 nextRevision() {
  static std::atomic<quint64> last{0};
  return ++last;
}

bool sameList(const QList<MediaItem>& a, const QList<MediaItem>& b) {
  // Identity, not content: copies of one QList share their data and match, while equal items in
  // separate storage do not, so a memo answers only for the exact lists it was built from.
  return a.size() == b.size() && a.constData() == b.constData();
}

bool sameLists(const DeadStreamMemo::Lists& a, const DeadStreamMemo::Lists& b) {
  for (std::size_t k = 0; k < a.size(); ++k)
    if (!sameList(a[k], b[k])) return false;
  return true;
}

DeadStreamMemo::Lists listsOf(const CatalogSnapshot* catalog) {
  // Without a catalogue every list is empty.
  if (!catalog) return {};
  return {catalog->liveStreams, catalog->vodStreams, catalog->seriesList};
}

}  // namespace

VisibleCatalog::VisibleCatalog(CatalogController& catalog, DeadStreamsController& deadStreams,
                               BoolSettingController& hideDeadStreams,
                               std::shared_ptr<AppStorage> storage, QObject* parent)
    : QObject(parent),
      catalog_(catalog),
      deadStreams_(deadStreams),
      hideDeadStreams_(hideDeadStreams),
      storage_(std::move(storage)),
      hide_(hideDeadStreams_.state()),
      revision_(nextRevision()) {
  // The stored marks count from the start, for saved lists too; only the marks are read here
  // (no catalogue is shown before the app starts).
  Stamp start = wanted();
  // With the lists cleared, this stamp equals wanted() only while no catalogue is loaded, so the
  // first catalogue leaves the memo unsettled.
  start.lists = {};
  memo_ = DeadStreamMemo::build(
      {{}, start.hide ? deadStreams_.state() : QSet<QString>(), start.playlistId, nullptr});
  memoStamp_ = std::move(start);
  // The old catalogue's lists are let go at once; its marks still serve other lists.
  connect(&catalog_, &CatalogController::catalogChanged, this, [this] {
    memo_ = memo_->withoutLists();
    // With no stamp, settled() is false, so rebuildSoon starts a build even if the new catalogue
    // shares its lists.
    memoStamp_.reset();
    bump();
    rebuildSoon();
  });
  // Readers hear of a change of marks or flag at once (keys of their own may name them), and
  // again when the memo that follows it lands.
  connect(&deadStreams_, &DeadStreamsController::deadKeysChanged, this, [this] {
    // The count stands for the marks in every stamp and in mayHide_'s key, so raising it makes
    // both stale without comparing sets.
    ++marks_;
    bump();
    Q_EMIT visibilityChanged();
    rebuildSoon();
  });
  connect(&hideDeadStreams_, &SettingNotifier::valueChanged, this, [this] {
    hide_ = hideDeadStreams_.state();
    bump();
    Q_EMIT visibilityChanged();
    rebuildSoon();
  });
}

VisibleCatalog::~VisibleCatalog() = default;

VisibleCatalog::Stamp VisibleCatalog::wanted() const {
  // No active profile counts as the empty id.
  return {listsOf(catalog_.state().valueOrNull()), marks_, hide_,
          storage_->profiles().activePlaylistId().value_or(QString())};
}

bool VisibleCatalog::sameStamp(const Stamp& a, const Stamp& b) {
  return sameLists(a.lists, b.lists) && a.marks == b.marks && a.hide == b.hide &&
         a.playlistId == b.playlistId;
}

bool VisibleCatalog::settled() const { return memoStamp_ && sameStamp(*memoStamp_, wanted()); }

bool VisibleCatalog::mayHide() const {
  if (!hide_) return false;
  const QString playlistId = storage_->profiles().activePlaylistId().value_or(QString());
  std::pair<quint64, QString> key{marks_, playlistId};
  if (!mayHide_ || mayHide_->first != key) {
    // The separator keeps an id from matching a longer one: with id p1, the mark p1|x counts and
    // p10|x does not.
    const QString prefix = playlistId + u'|';
    bool any = false;
    for (const QString& mark : deadStreams_.state()) {
      if (mark.startsWith(prefix)) {
        any = true;
        break;
      }
    }
    mayHide_.emplace(std::move(key), any);
  }
  return mayHide_->second;
}

VisibleCatalog::Answer VisibleCatalog::answer() const {
  Answer a;
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    const QList<MediaItem> list = items(kKinds[k]);
    a.lists[k] = list.constData();
    a.sizes[k] = list.size();
  }
  // A memo that hides nothing counts as no memo, so installing one changes no answer.
  a.memo = mayHide() && memo_->hidesAny() ? memo_.get() : nullptr;
  return a;
}

template <typename Change>
void VisibleCatalog::changing(Change change) {
  const Answer before = answer();
  change();
  // Nothing a reader sees moved: no new revision and no signal.
  if (answer() == before) return;
  bump();
  Q_EMIT visibilityChanged();
}

void VisibleCatalog::bump() { revision_ = nextRevision(); }

quint64 VisibleCatalog::revision() const {
  // A switch of profile changes which marks count even before its catalogue arrives.
  const QString playlistId = storage_->profiles().activePlaylistId().value_or(QString());
  // Checked on each read because no signal here reports a profile switch; the first read after a
  // switch gets a new revision.
  if (playlistId != lastPlaylistId_) {
    lastPlaylistId_ = playlistId;
    revision_ = nextRevision();
  }
  return revision_;
}

void VisibleCatalog::rebuildSoon() {
  // A build that runs looks at the inputs again when it lands.
  if (building_ || settled()) return;
  // The flag stays set until the loop ends, so changes meanwhile only alter the inputs the loop
  // reads again.
  building_ = true;
  fireAndForget(rebuild(), "building the dead-stream memo");
}

QCoro::Task<void> VisibleCatalog::rebuild() {
  try {
    while (!settled()) {
      const Stamp stamp = wanted();
      // With hiding off no marks go in, so the memo hides nothing; the installed memo is passed
      // along too.
      DeadStreamMemo::Inputs in{stamp.lists, stamp.hide ? deadStreams_.state() : QSet<QString>(),
                                stamp.playlistId, memo_};
      auto job = [in = std::move(in)]() mutable { return DeadStreamMemo::build(std::move(in)); };
      QCoro::Task<std::shared_ptr<const DeadStreamMemo>> building = runInBackground(std::move(job));
      std::shared_ptr<const DeadStreamMemo> built = co_await guarded(this, std::move(building));
      // A memo of a catalogue replaced meanwhile keeps only its marks.
      const bool sameCatalogue = sameLists(stamp.lists, wanted().lists);
      changing([this, &built, &stamp, sameCatalogue] {
        // A memo of replaced lists gets no stamp, so the loop builds again; a stamp whose marks or
        // flag moved meanwhile is kept but fails settled(), which also loops.
        memo_ = sameCatalogue ? std::move(built) : built->withoutLists();
        if (sameCatalogue) memoStamp_ = stamp;
      });
      // Emitted after every pass, settled or not.
      Q_EMIT landed();
    }
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    building_ = false;
    throw;
  }
  building_ = false;
}

QList<MediaItem> VisibleCatalog::items(ContentType kind) const {
  const CatalogSnapshot* catalog = catalog_.state().valueOrNull();
  if (!catalog) return {};
  const QList<MediaItem>& list = catalog->items(kind);
  // Until the memo of this catalogue lands its lists show whole.
  if (mayHide() && sameList(memo_->source(kind), list)) return memo_->visible(kind);
  return list;
}

QList<MediaItem> VisibleCatalog::filter(const QList<MediaItem>& list) const {
  // Returned unchanged when empty or when no mark of this profile can hide anything.
  if (list.isEmpty() || !mayHide()) return list;
  if (const CatalogSnapshot* catalog = catalog_.state().valueOrNull()) {
    for (ContentType kind : kKinds)
      if (sameList(catalog->items(kind), list)) return items(kind);
  }
  // Other lists are checked item by item against the memo's marks.
  return memo_->withoutDead(list);
}

bool VisibleCatalog::hides(const MediaItem& item) const { return mayHide() && memo_->isDead(item); }

bool VisibleCatalog::owns(const QList<MediaItem>& list) const {
  if (list.isEmpty()) return false;
  const CatalogSnapshot* catalog = catalog_.state().valueOrNull();
  for (ContentType kind : kKinds) {
    if (catalog && sameList(catalog->items(kind), list)) return true;
    // A list that items() returned shares the memo's visible data, so it is recognised too.
    if (sameList(memo_->visible(kind), list)) return true;
  }
  return false;
}

std::optional<qsizetype> VisibleCatalog::indexOf(const QList<MediaItem>& list,
                                                 const QString& id) const {
  if (list.isEmpty()) return std::nullopt;
  for (ContentType kind : kKinds)
    if (sameList(memo_->visible(kind), list)) return memo_->indexOf(kind, id);
  // A list whose memo has not landed yet.
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list.at(i).id == id) return i;
  return std::nullopt;
}

}  // namespace orvane
