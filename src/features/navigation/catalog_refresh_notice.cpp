/*
 * Turns the catalogue controller's refresh issue and its dropped saved entries into localized
 * notices over a host widget. The constructor wires the controller's and the language's signals to
 * show, showDropped and retranslate. Each of these builds its message from the controller's
 * current state, so a notice says what holds at that moment. The issue notice carries a Retry
 * action that forces a refresh, and an issue that has cleared hides and deletes its notice. Both
 * notices are held through QPointer, so a notice that was dismissed reads as null.
 */
#include "features/navigation/catalog_refresh_notice.h"

#include <QTimer>
#include <QWidget>

#include "core/errors/error_text.h"
#include "core/utils/guarded_task.h"
#include "state/catalog_controller.h"
#include "state/l10n_provider.h"
#include "ui/transient_notice.h"

namespace orvane {

namespace {

// The live case falls out of the switch to the return below, which also catches any value the
// switch does not list.
QString partName(ContentType part, const L10n& l10n) {
  switch (part) {
    case ContentType::vod:
      return l10n.t(QStringLiteral("movies"));
    case ContentType::series:
      return l10n.t(QStringLiteral("series"));
    case ContentType::live:
      break;
  }
  return l10n.t(QStringLiteral("live"));
}

}  // namespace

CatalogRefreshNotice::CatalogRefreshNotice(CatalogController& catalog, L10nProvider& l10n,
                                           QWidget* host)
    : QObject(host), catalog_(catalog), l10n_(l10n), host_(host) {
  connect(&catalog_, &CatalogController::refreshIssueChanged, this, &CatalogRefreshNotice::show);
  connect(&catalog_, &CatalogController::savedEntriesDroppedChanged, this,
          &CatalogRefreshNotice::showDropped);
  connect(&l10n_, &L10nProvider::l10nChanged, this, &CatalogRefreshNotice::retranslate);
  // An issue from before the shell existed (the first load) is told once the window is up.
  if (catalog_.refreshIssue()) QTimer::singleShot(0, this, &CatalogRefreshNotice::show);
}

QString CatalogRefreshNotice::text() const {
  const std::optional<CatalogRefreshIssue>& issue = catalog_.refreshIssue();
  if (!issue) return {};
  const L10n& l10n = l10n_.state();
  // An issue without an error object adds no headline.
  const QString reason = issue->error ? describeError(issue->error, l10n).headline : QString();
  QStringList sentences;
  // The lists came from the panel's playlist export: say so first, then which lists are old.
  if (issue->loginFailed) sentences.append(l10n.t(QStringLiteral("catalog_login_failed_export")));
  // When parts are named, the order is: the sentence naming them (for example "movies · series"),
  // then whether the saved copy is shown, then the reason last.
  if (!issue->parts.isEmpty()) {
    QStringList names;
    for (const ContentType part : issue->parts) names.append(partName(part, l10n));
    sentences.append(l10n.t(QStringLiteral("catalog_parts_not_loaded"))
                         .replace(QLatin1String("{parts}"), names.join(QStringLiteral(" · "))));
    if (issue->savedCopyShown)
      sentences.append(l10n.t(QStringLiteral("catalog_saved_parts_shown")));
    if (!reason.isEmpty()) sentences.append(reason);
  } else {
    // With no parts named, the message is the reason alone, which may be empty, plus the
    // saved-copy sentence unless the login failed.
    sentences.append(reason);
    if (issue->savedCopyShown && !issue->loginFailed)
      sentences.append(l10n.t(QStringLiteral("catalog_saved_copy_kept")));
  }
  // trimmed removes the leading space an empty reason leaves behind: joining "" and "kept" gives "
  // kept".
  return sentences.join(QLatin1Char(' ')).trimmed();
}

void CatalogRefreshNotice::show() {
  const QString message = text();
  if (message.isEmpty()) {
    // A later refresh brought everything: what the notice said is no longer so.
    if (shown_) {
      shown_->hide();
      shown_->deleteLater();
    }
    return;
  }
  // Without a host there is no window to draw in, so nothing is shown.
  if (!host_) return;
  // The Retry action may run after the controller is gone, so it holds a QPointer and then does
  // nothing.
  QPointer<CatalogController> catalog(&catalog_);
  NoticeAction retry{l10n_.t(QStringLiteral("retry")), [catalog] {
                       if (catalog) fireAndForget(catalog->forceRefresh(), "notice retry");
                     }};
  // shown_ is pointed at the newest notice, which is the one the empty-message branch above hides
  // and retranslate rewrites.
  shown_ =
      TransientNotice::showIn(host_, message, std::move(retry), TransientNotice::kUntilDismissed);
}

QString CatalogRefreshNotice::droppedText() const {
  return droppedText(l10n_.state(), catalog_.savedEntriesDropped());
}

QString CatalogRefreshNotice::droppedText(const L10n& l10n, const SavedEntriesDropped& dropped) {
  if (dropped.isEmpty()) return {};
  // Only the kinds that lost something, each counted in the language's own form.
  QStringList parts;
  // Zero counts are left out. With 2 favourites and no watchlist entries or locks, only the
  // favourites count is named.
  const auto add = [&](const char* key, qint64 n) {
    if (n > 0) parts << l10n.counted(QString::fromLatin1(key), n);
  };
  add("count_dropped_favorites", dropped.favorites);
  add("count_dropped_watchlist", dropped.watchlist);
  add("count_dropped_locks", dropped.locks.size());
  QString text = l10n.t(QStringLiteral("saved_entries_dropped"))
                     .replace(QLatin1String("{what}"),
                              parts.join(l10n.t(QStringLiteral("list_separator"))));
  // Locks are also listed by name, joined with the same separator as the counts.
  if (!dropped.locks.isEmpty()) {
    text += u' ' + l10n.t(QStringLiteral("saved_locks_dropped"))
                       .replace(QLatin1String("{names}"),
                                dropped.locks.join(l10n.t(QStringLiteral("list_separator"))));
  }
  return l10n.directed(text);
}

void CatalogRefreshNotice::showDropped() {
  const QString message = droppedText();
  // Unlike show, an empty message leaves an earlier dropped notice in place.
  if (message.isEmpty() || !host_) return;
  dropped_ = TransientNotice::showIn(host_, message, TransientNotice::kUntilDismissed);
}

void CatalogRefreshNotice::retranslate() {
  // Only visible notices are rewritten, and a message that is now empty keeps the old text instead
  // of blanking it.
  if (shown_ && shown_->isVisible()) {
    if (const QString message = text(); !message.isEmpty())
      shown_->setText(message, l10n_.t(QStringLiteral("retry")));
  }
  if (dropped_ && dropped_->isVisible()) {
    if (const QString message = droppedText(); !message.isEmpty()) dropped_->setText(message);
  }
}

}  // namespace orvane
