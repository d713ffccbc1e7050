/*
 * Works out what the movie and series poster pages show from plain input values. update stores the
 * inputs and recompute derives the View and emits viewChanged, while updateWatching only moves the
 * focus and emits marksChanged. The browse index is keyed by the catalogue: small title lists are
 * indexed inline, and large ones get a skeleton at once and a coroutine build whose result is
 * dropped if indexGeneration_ has moved on. The chosen group and pack are read from settings on
 * construction and written back on each choice. The group switch and the scroll are deferred with
 * zero-delay timers bound to the model, so they run after the current event.
 */
#include "features/vod/poster_browse_model.h"

#include <QPointer>
#include <QTimer>

#include "catalog/adult_content.h"
#include "catalog/live_pack_selection.h"
#include "catalog/media_lock.h"
#include "storage/app_storage.h"
#include "storage/settings_store.h"
#include "core/utils/guarded_task.h"
#include "models/media_matching.h"

namespace orvane {

namespace {

const QString& adultGroup() {
  // The label is built once from the UTF-8 constant and then reused, since it is compared on every
  // recompute.
  static const QString label = QString::fromUtf8(PosterBrowseModel::kAdultGroup);
  return label;
}

std::optional<QString> nonEmpty(std::optional<QString> value) {
  // A stored empty string means no choice, the same as an absent value.
  if (value && value->isEmpty()) return std::nullopt;
  return value;
}

}  // namespace

PosterPageKind PosterPageKind::movies() {
  return {ContentType::vod, QStringLiteral("vodGroup"), QStringLiteral("vodPack")};
}

PosterPageKind PosterPageKind::series() {
  // Series carry no pack key, so hasPacks is false and every pack step is skipped.
  return {ContentType::series, QStringLiteral("seriesGroup"), std::nullopt};
}

PosterBrowseModel::PosterBrowseModel(PosterPageKind page, std::shared_ptr<AppStorage> storage,
                                     QObject* parent)
    : QObject(parent), page_(std::move(page)), storage_(std::move(storage)) {
  // The stored choices are read only here; persist writes them back after each change.
  group_ = nonEmpty(storage_->settings().catalogBrowseValue(page_.groupKey));
  if (page_.packKey) pack_ = nonEmpty(storage_->settings().catalogBrowseValue(*page_.packKey));
}

const QList<Category>& PosterBrowseModel::categoriesOf(const CatalogSnapshot& catalog) const {
  return page_.kind == ContentType::vod ? catalog.vodCategories : catalog.seriesCategories;
}

BrowseIndexKey PosterBrowseModel::keyOf(const PosterBrowseInputs& in, ContentType kind) {
  const qsizetype categories = kind == ContentType::vod ? in.catalog.vodCategories.size()
                                                        : in.catalog.seriesCategories.size();
  // The title and category counts and the dead-stream values all go into the key along with the
  // catalogue.
  return BrowseIndexKey::of(in.catalog, kind, in.visibleTitles.size(), categories,
                            in.hideDeadStreams, in.deadStreamKeys);
}

void PosterBrowseModel::update(PosterBrowseInputs inputs) {
  in_ = std::move(inputs);
  recompute();
}

void PosterBrowseModel::ensureIndex() {
  const BrowseIndexKey key = keyOf(in_, page_.kind);
  // A new key drops the old index, takes the cached one if there is one, and bumps the generation
  // so that a build running for the old key throws its result away.
  if (!indexKey_ || *indexKey_ != key) {
    indexKey_ = key;
    index_ = PosterBrowseIndex::cached(key);
    indexBuilding_ = false;
    ++indexGeneration_;
  }
  // Either the page is already indexed, or a build is running with its skeleton in place.
  if (index_ || indexBuilding_) return;
  // Lists at or above kWorkerThreshold show a skeleton now and build in the background; smaller
  // lists are built inline and remembered under the key.
  if (in_.visibleTitles.size() >= PosterBrowseIndex::kWorkerThreshold) {
    indexBuilding_ = true;
    ++indexGeneration_;
    index_ = PosterBrowseIndex::skeleton(in_.visibleTitles);
    startBackgroundBuild();
    return;
  }
  index_ = PosterBrowseIndex(in_.visibleTitles, categoriesOf(in_.catalog));
  PosterBrowseIndex::remember(key, *index_);
}

void PosterBrowseModel::startBackgroundBuild() {
  // The generation, key and lists are copied so the build works on the inputs of this moment,
  // whatever update brings later.
  const int generation = indexGeneration_;
  const BrowseIndexKey key = *indexKey_;
  const QList<MediaItem> titles = in_.visibleTitles;
  const QList<Category> categories = categoriesOf(in_.catalog);
  // After the frame that shows the skeleton.
  QTimer::singleShot(0, this, [this, generation, key, titles, categories] {
    auto build = [](PosterBrowseModel* self, int g, BrowseIndexKey k, QList<MediaItem> t,
                    QList<Category> c) -> QCoro::Task<void> {
      std::optional<PosterBrowseIndex> result;
      try {
        auto task = PosterBrowseIndex::buildAsync(t, c);
        result.emplace(co_await guarded(self, std::move(task)));
      } catch (const OwnerGone&) {
        // An OwnerGone from guarded is rethrown, so the coroutine ends before self is used.
        throw;
      } catch (...) {
        // The worker failed: the same titles are built here instead.
      }
      // A generation moved on by a newer key means this result is stale, and it is dropped even
      // when it is complete.
      if (g != self->indexGeneration_) co_return;
      if (!result) result.emplace(t, c);
      PosterBrowseIndex::remember(k, *result);
      self->index_ = std::move(*result);
      self->indexBuilding_ = false;
      self->recompute();
    };
    fireAndForget(build(this, generation, key, titles, categories), "poster index build");
  });
}

void PosterBrowseModel::recompute() {
  ensureIndex();
  View v;
  // ensureIndex leaves index_ set on every path, at worst to a skeleton, so it can be dereferenced
  // here.
  const PosterBrowseIndex& index = *index_;
  v.skeleton = index.isSkeleton();
  v.adultCategoryIds = adultCategoryIdsFor(in_.catalog, page_.kind);
  v.adultLock = adultLockActive(in_.lockAdult);
  // Hiding takes effect only while the lock is active.
  v.adultHide = in_.hideAdult && v.adultLock;
  v.groups = index.groups(v.adultHide);
  // A skeleton shows every group. The stored adult group is not shown while adult titles are
  // hidden, but group_ keeps it for later.
  if (!v.skeleton && !(v.adultHide && group_ == adultGroup())) v.group = group_;
  if (page_.hasPacks() && !v.skeleton) v.packs = index.packs(v.group, v.adultHide);
  if (!v.packs.isEmpty()) v.pack = pickLivePack(v.packs, pack_);
  // For example, when the stored pack is not among v.packs, pack_ takes the one pickLivePack chose
  // instead.
  if (page_.hasPacks() && !v.skeleton && v.group == adultGroup() && pack_ != v.pack)
    pack_ = v.pack;  // kept in memory; stored with the next choice
  const bool adultChosen = v.group == adultGroup();
  // Packs filter titles only inside the adult group; any other group lists all its titles.
  v.shown = index.items(v.group, v.adultHide,
                        page_.hasPacks() && adultChosen ? v.pack : std::nullopt);

  focusNow(v);
  view_ = std::move(v);
  ensureFocusGroup();
  scrollToFocus();
  Q_EMIT viewChanged();
}

void PosterBrowseModel::focusNow(View& v) {
  // A new title list rebuilds the lookup and forgets the cached playing match, which was found in
  // the old list.
  if (!lookup_.isFor(in_.visibleTitles)) {
    lookup_ = PosterLookup(in_.visibleTitles);
    playingMatch_.reset();
  }
  // The playing title is looked for again only when another item plays.
  const std::optional<QString> playingKey =
      in_.playing ? std::optional<QString>(
                        QStringList{in_.playing->id, in_.playing->streamId.value_or(QString()),
                                    in_.playing->name, QString::number(int(in_.playing->type)),
                                    in_.playing->streamUrl.value_or(QString())}
                            .join(QChar(1)))
                  : std::nullopt;
  // The fields are joined with a control character so that neighbouring fields cannot run together
  // into the same key.
  if (!playingMatch_ || playingMatch_->first != playingKey)
    playingMatch_.emplace(playingKey, matchCatalogPoster(in_.visibleTitles, in_.playing));
  const std::optional<MediaItem>& playing = playingMatch_->second;
  v.playingId = playing ? std::optional<QString>(playing->id) : std::nullopt;
  // With nothing playing, or no catalogue match, the last watched title of the page's kind is
  // focused.
  v.focus = playing ? playing : lookup_.lastWatched(in_.history, page_.kind);
}

void PosterBrowseModel::updateWatching(QList<WatchProgress> history,
                                       std::optional<MediaItem> playing) {
  in_.history = std::move(history);
  in_.playing = std::move(playing);
  // Before the first update there is no index or view to mark, so only the inputs are stored.
  if (!index_) return;
  focusNow(view_);
  ensureFocusGroup();
  scrollToFocus();
  Q_EMIT marksChanged();
}

void PosterBrowseModel::ensureFocusGroup() {
  const View& v = view_;
  if (!v.focus || v.skeleton) return;
  const QString id = v.focus->id;
  // The group is switched at most once per focus id, and not at all when the title is already
  // shown, has no group, or sits in a hidden adult group.
  if (focusGroupFor_ == id) return;
  if (shownRowOf(id) >= 0) return;
  const std::optional<QString> group = index_->groupOf(id);
  if (!group) return;
  if (v.adultHide && *group == adultGroup()) return;
  focusGroupFor_ = id;
  const std::optional<QString> pack =
      *group == adultGroup() ? index_->countryOf(id) : std::nullopt;
  // The switch is deferred so it runs after the current recompute has returned instead of inside
  // it.
  QTimer::singleShot(0, this, [this, group, pack] {
    group_ = group;
    if (page_.hasPacks()) pack_ = pack;
    persist();
    recompute();
  });
}

int PosterBrowseModel::shownRowOf(const QString& id) const {
  const QList<MediaItem>& shown = view_.shown;
  // The memo holds the list it answered for, so another list cannot take its place in memory.
  if (rowMemo_.id == id && rowMemo_.list.constData() == shown.constData() &&
      rowMemo_.list.size() == shown.size())
    return rowMemo_.row;
  int row = -1;
  for (int i = 0; i < shown.size(); ++i)
    if (shown[i].id == id) {
      row = i;
      break;
    }
  rowMemo_ = {id, shown, row};
  return row;
}

void PosterBrowseModel::scrollToFocus() {
  const View& v = view_;
  if (!v.focus) return;
  // Each focus id is scrolled to only once.
  if (scrolledTo_ == v.focus->id) return;
  const int row = shownRowOf(v.focus->id);
  // A title missing from the list leaves scrolledTo_ unset, so a later recompute that shows it
  // still scrolls to it.
  if (row < 0) return;
  scrolledTo_ = v.focus->id;
  QTimer::singleShot(0, this, [this, id = v.focus->id] {
    // The shown titles may have changed since; scroll to where the title is now.
    const int now = shownRowOf(id);
    if (now >= 0) Q_EMIT scrollRequested(now);
  });
}

void PosterBrowseModel::chooseGroup(std::optional<QString> group) {
  group_ = nonEmpty(std::move(group));
  // Leaving the adult group clears the pack, since packs exist only inside that group.
  if (page_.hasPacks() && group_ != adultGroup()) pack_ = std::nullopt;
  persist();
  recompute();
}

void PosterBrowseModel::choosePack(std::optional<QString> pack) {
  // The pack is checked against the packs listed now before it is stored.
  pack_ = pickLivePack(view_.packs, pack);
  persist();
  recompute();
}

void PosterBrowseModel::persist() {
  // Pages with packs write the group and the pack together; the other pages write only the group.
  if (page_.hasPacks()) {
    fireAndForget(storage_->settings().setCatalogBrowseValues(
                      {{page_.groupKey, group_}, {*page_.packKey, pack_}}),
                  "browse choice");
  } else {
    fireAndForget(storage_->settings().setCatalogBrowseValue(group_), "browse choice");
  }
}

bool PosterBrowseModel::isLocked(const MediaItem& item) const {
  // The lock uses the view's adult ids and lock and the session unlock, with two arguments passed
  // empty.
  return isMediaLocked(view_.adultCategoryIds, item, view_.adultLock, {}, {},
                       in_.parentalUnlocked);
}

}  // namespace orvane
