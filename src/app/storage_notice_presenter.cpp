/*
 * Turns the notices that local storage raises into text and shows them in a TransientNotice over
 * the root widget. showPending is the one entry point: it runs queued after a notice is raised,
 * after the start-up cover changes, and once right after construction. It returns early while the
 * cover is up or while a notice that does not close by itself is showing. Pending notices split in
 * two: those that stay until dismissed are joined into one report, and the others collapse into
 * deferred_, which holds only the newest. textOf picks a translation key by kind and fault, then
 * fills in {file} and {lost}.
 */
#include "app/storage_notice_presenter.h"

#include <QDir>
#include <QHash>
#include <QWidget>

#include "core/utils/boot_progress.h"
#include "core/utils/text_rules.h"
#include "state/l10n_provider.h"
#include "ui/transient_notice.h"

namespace orvane {

namespace {

using Kind = StorageNotices::Notice::Kind;

// The words for a box of the database, for the list of what a damaged file lost.
QString partOf(const QString& box, const L10n& t) {
  // Maps a database box name to a translation key. A box that is not listed gives the empty text,
  // and lostParts drops it, so an unknown box never appears in the list.
  static const QHash<QString, QString> kParts{
      {QStringLiteral("favorites"), QStringLiteral("favorites")},
      {QStringLiteral("watchlist"), QStringLiteral("watchlist")},
      {QStringLiteral("watch_history"), QStringLiteral("history")},
      {QStringLiteral("settings_box"), QStringLiteral("settings")},
      {QStringLiteral("epg_cache"), QStringLiteral("epg")},
      {QStringLiteral("catalog_cache"), QStringLiteral("storage_part_catalog")},
      {QStringLiteral("secrets_vault"), QStringLiteral("storage_part_secrets")},
  };
  const auto it = kParts.constFind(box);
  return it == kParts.cend() ? QString() : t.t(*it);
}

// Fully lost boxes come first, then partly lost ones wrapped in the storage_part_partly phrase.
// For example, favorites lost and epg_cache partly lost give the favorites words, then the partly
// phrase with the epg words put in for {part}, joined by ", ". The result is empty when no box has
// known words.
QString lostParts(const StorageNotices::Notice& notice, const L10n& t) {
  QStringList parts;
  for (const QString& box : notice.lost) {
    const QString part = partOf(box, t);
    if (!part.isEmpty()) parts.append(part);
  }
  for (const QString& box : notice.partlyLost) {
    const QString part = partOf(box, t);
    if (!part.isEmpty())
      parts.append(t.t(QStringLiteral("storage_part_partly")).replace(QStringLiteral("{part}"), part));
  }
  return parts.join(QStringLiteral(", "));
}

// These four kinds are the damaged-file reports. changeNotSaved and catalogNotSaved are not
// listed, so they go to deferred_ and get a notice that closes by itself.
bool staysUntilDismissed(const StorageNotices::Notice& notice) {
  return notice.kind == Kind::preferencesRecovered || notice.kind == Kind::databaseRecovered ||
         notice.kind == Kind::logSetAside || notice.kind == Kind::valuesLeftOut;
}

}  // namespace

QString StorageNoticePresenter::textOf(const StorageNotices::Notice& notice, const L10n& t) {
  // For a change not saved, diskFull wins over damaged, because the nested choice below tests full
  // first.
  const bool full = notice.fault == StorageFault::diskFull;
  // A file name keeps its own direction inside the sentence.
  const QString file = isolatedText(QDir::toNativeSeparators(notice.setAside));
  // Every kind has a case that returns. The fallback after the switch is reached only for a value
  // outside the enumeration.
  switch (notice.kind) {
    case Kind::changeNotSaved:
      return t.t(full                                        ? QStringLiteral("storage_not_saved_full")
                 : notice.fault == StorageFault::damaged ? QStringLiteral("storage_not_saved_damaged")
                                                         : QStringLiteral("storage_not_saved"));
    case Kind::catalogNotSaved:
      return t.t(full ? QStringLiteral("catalog_not_saved_full")
                      : QStringLiteral("catalog_not_saved"));
    case Kind::preferencesRecovered:
      return t.t(notice.fromCopy ? QStringLiteral("prefs_restored") : QStringLiteral("prefs_reset"))
          .replace(QStringLiteral("{file}"), file);
    case Kind::databaseRecovered: {
      // nothingRead takes the place of the lost-parts list: the text says nothing was read,
      // whatever lost and partlyLost hold.
      if (notice.nothingRead)
        return t.t(QStringLiteral("database_recovered_nothing"))
            .replace(QStringLiteral("{file}"), file);
      const QString lost = lostParts(notice, t);
      // When no damaged box has known words, the sentence without {lost} is used instead of one
      // with an empty list.
      if (lost.isEmpty())
        return t.t(QStringLiteral("database_recovered")).replace(QStringLiteral("{file}"), file);
      return t.t(QStringLiteral("database_recovered_lost"))
          .replace(QStringLiteral("{file}"), file)
          .replace(QStringLiteral("{lost}"), lost);
    }
    case Kind::logSetAside:
      return t.t(QStringLiteral("database_log_set_aside")).replace(QStringLiteral("{file}"), file);
    case Kind::valuesLeftOut:
      return t.t(QStringLiteral("storage_values_left_out"))
          .replace(QStringLiteral("{lost}"), lostParts(notice, t));
  }
  return t.t(QStringLiteral("storage_not_saved"));
}

StorageNoticePresenter::StorageNoticePresenter(QWidget* root, StorageNotices& notices,
                                               L10nProvider& l10n)
    : QObject(root), root_(root), notices_(notices), l10n_(l10n) {
  // Both signals are queued, so showPending runs after the current event rather than inside the
  // emitter. Several raises in one event then reach a single takePending.
  connect(&notices_, &StorageNotices::raised, this, &StorageNoticePresenter::showPending,
          Qt::QueuedConnection);
  connect(&BootProgress::instance(), &BootProgress::coverChanged, this,
          &StorageNoticePresenter::showPending, Qt::QueuedConnection);
  // Runs once after construction, so notices raised before the presenter existed are shown too.
  QMetaObject::invokeMethod(this, &StorageNoticePresenter::showPending, Qt::QueuedConnection);
}

void StorageNoticePresenter::showPending() {
  // deferred_ counts as pending, so a notice held back behind a lasting report is still shown once
  // that report is gone, even when nothing new was raised.
  if (!root_ || BootProgress::cover() || (!notices_.hasPending() && !deferred_)) return;
  // A report of a damaged file is read before anything replaces it.
  if (TransientNotice* shown = TransientNotice::current(root_); shown && !shown->closesByItself()) {
    // UniqueConnection keeps repeated calls, made while the same report is up, from connecting
    // showPending to its destruction more than once.
    connect(shown, &QObject::destroyed, this, &StorageNoticePresenter::showPending,
            Qt::UniqueConnection);
    return;
  }
  const L10n& t = l10n_.state();
  QStringList lasting;
  // Each notice taken either joins the lasting report or replaces deferred_, so of several passing
  // failures only the newest is kept.
  for (StorageNotices::Notice& notice : notices_.takePending()) {
    if (staysUntilDismissed(notice)) {
      lasting.append(textOf(notice, t));
    } else {
      deferred_ = std::move(notice);  // a newer failure says the same or more
    }
  }
  if (!lasting.isEmpty()) {
    TransientNotice* report =
        TransientNotice::showIn(root_, lasting.join(u'\n'),
                                NoticeAction{t.t(QStringLiteral("done")), [] {}},
                                TransientNotice::kUntilDismissed);
    // A passing notice that arrived together with the report waits for the report's destruction.
    // showPending then finds it in deferred_.
    if (report && deferred_)
      connect(report, &QObject::destroyed, this, &StorageNoticePresenter::showPending);
    return;
  }
  if (!deferred_) return;
  const QString text = textOf(*deferred_, t);
  // deferred_ is emptied before the notice is shown, so the next call does not show it again.
  deferred_.reset();
  // Shown again even when the same words are up: the notice takes the place of the one showing,
  // with its full time, so a failure that keeps coming back stays in view.
  TransientNotice::showIn(root_, text);
}

}  // namespace orvane
