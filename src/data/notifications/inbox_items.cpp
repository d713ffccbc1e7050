/*
 * Builds the inbox list afresh from its sources. Separate appenders add update notices from the
 * changelog, at most one store notice from the remote config, at most one playlist alert, and up
 * to kMaxResumeItems resume reminders. A stable sort then orders them with compareInboxItems.
 * Unread state comes from InboxAck by item id, while dismissals only affect resume reminders.
 * Titles and bodies come from L10n templates with their placeholders replaced.
 */
#include "data/notifications/inbox_items.h"

#include <boost/json.hpp>

#include <algorithm>
#include <cmath>

#include "catalog/adult_content.h"
#include "core/utils/json_rules.h"
#include "core/utils/text_rules.h"
#include "data/notifications/changelog.h"

namespace orvane {

namespace json = boost::json;

namespace {

// Applied only when the duration is unknown; with a known duration, an early position still passes
// keepsResume.
constexpr qint64 kMinResumePositionMs = 15'000;

// Items of these kinds have no date of their own; fixed far-future dates keep them first.
DateTime storeDate() { return DateTime::utc(2099, 1, 1); }
DateTime playlistDate() { return DateTime::utc(2097, 1, 1); }

// The member's text form; none when it is absent or null.
std::optional<QString> textMember(const json::object& o, std::string_view key) {
  const json::value* v = o.if_contains(key);
  if (!v || v->is_null()) return std::nullopt;
  return jsonTextForm(*v);
}

// The entry's notes in the language, else in English; each trimmed, blank ones dropped.
QStringList changelogNotes(const json::object& entry, const QString& languageCode) {
  const std::string language = languageCode.toStdString();
  const json::value* notes = entry.if_contains(language);
  // The language's notes win even when they are an empty array; only an absent or null member
  // falls back to English, and a non-array gives no notes.
  if (!notes || notes->is_null()) notes = entry.if_contains("en");
  QStringList out;
  if (!notes || !notes->is_array()) return out;
  for (const json::value& note : notes->get_array()) {
    QString text = trimText(jsonTextForm(note));
    if (!text.isEmpty()) out.append(std::move(text));
  }
  return out;
}

void appendUpdateItems(const InboxSources& s, QList<InboxItem>& items) {
  for (const json::object& entry : s.changelog) {
    const qint64 build = changelogBuild(entry);
    // Notes of later versions stay hidden once this app's build is known.
    if (build <= 0 || (s.appBuild > 0 && build > s.appBuild)) continue;
    const QStringList notes = changelogNotes(entry, s.languageCode);
    if (notes.isEmpty()) continue;
    InboxItem item;
    item.kind = InboxKind::update;
    item.id = QStringLiteral("update:") + QString::number(build);
    const json::value* date = entry.if_contains("date");
    // An absent, non-text or unparsable date leaves a default DateTime.
    item.date = (date && date->is_string())
                    ? DateTime::tryParse(std::string_view(date->get_string())).value_or(DateTime())
                    : DateTime();
    // "{version}" becomes empty text when the entry has no version.
    item.title =
        s.l10n.t(QStringLiteral("notif_update_title"))
            .replace(QStringLiteral("{version}"), textMember(entry, "version").value_or(QString()));
    QStringList lines;
    // Each note becomes a bullet line, so ["A","B"] gives "· A\n· B".
    for (const QString& note : notes) lines.append(QStringLiteral("· ") + note);
    item.body = lines.join(u'\n');
    item.sortValue = build;
    item.unread = !s.ack.isRead(item.id);
    items.append(std::move(item));
  }
}

void appendStoreItem(const InboxSources& s, QList<InboxItem>& items) {
  // Text that is not a whole decimal number gives 0, which never exceeds a known appBuild.
  const qint64 latest =
      buildNumberFromText(textMember(s.remoteConfig, "latestAndroidBuild").value_or(QString()));
  // No store notice appears until this app's build is known, and only when the remote build is
  // strictly higher.
  if (s.appBuild <= 0 || latest <= s.appBuild) return;
  InboxItem item;
  item.kind = InboxKind::store;
  // The id carries the offered build, so a later release gets an id not yet read and shows as
  // unread again.
  item.id = QStringLiteral("store:") + QString::number(latest);
  QString version = textMember(s.remoteConfig, "latestAndroidVersion").value_or(QString());
  if (version.isEmpty()) version = QString::number(latest);
  const std::optional<QString> direct = textMember(s.remoteConfig, "apkDownloadUrl");
  // An empty or absent direct link falls back to the store link, which may itself be none.
  item.actionUrl =
      (direct && !direct->isEmpty()) ? direct : textMember(s.remoteConfig, "playStoreUrl");
  item.title = s.l10n.t(QStringLiteral("notif_store_title"));
  item.body =
      s.l10n.t(QStringLiteral("notif_store_body")).replace(QStringLiteral("{version}"), version);
  item.date = storeDate();
  item.unread = !s.ack.isRead(item.id);
  items.append(std::move(item));
}

void appendPlaylistItem(const InboxSources& s, QList<InboxItem>& items) {
  // Once the viewer has voted, the alert has done its work.
  if (!s.alert || !s.alert->showCommunityBanner() || s.alert->mine) return;
  const PlaylistAlertSnapshot& alert = *s.alert;
  InboxItem item;
  item.kind = InboxKind::playlist;
  // Because the id follows dismissalKey, a change of fingerprint or headline gives a fresh unread
  // notice.
  item.id = QStringLiteral("playlist:") + alert.dismissalKey();
  item.title = s.l10n.t(QStringLiteral("notif_playlist_title"));
  // Any headline but "down" takes the elsewhere text; showCommunityBanner has already limited the
  // headline to those two kinds.
  const QString key = alert.headline == playlist_vote::down
                          ? QStringLiteral("notif_playlist_down")
                          : QStringLiteral("notif_playlist_elsewhere");
  // The count passed is already clamped to 2..999.
  item.body = s.l10n.counted(key, alert.shownCount());
  item.date = playlistDate();
  item.unread = !s.ack.isRead(item.id);
  items.append(std::move(item));
}

bool keepsResume(const InboxSources& s, const WatchProgress& entry) {
  if (entry.type == ContentType::live) return false;
  if (entry.fraction() >= kResumeFinishedFraction) return false;
  if (entry.positionMs < kMinResumePositionMs && entry.durationMs <= 0) return false;
  if (s.hideAdultResume && isAdultLabel(entry.title)) return false;
  // A dismissed reminder returns once the entry is watched again (its updatedAt moves).
  return s.ack.dismissedAt(entry.id) != entry.updatedAt.millisecondsSinceEpoch();
}

QString resumeBody(const InboxSources& s, const WatchProgress& entry) {
  const double f = entry.fraction();
  // Remaining minutes are rounded and clamped to 1..999. For example, f = 0.25 of 3,600,000 ms
  // gives 45. They are 0 only without a duration, which selects the short body.
  const qint64 minutes =
      entry.durationMs >= 1
          ? safeClamp<qint64>(std::llround((1.0 - f) * double(entry.durationMs) / 60'000.0), 1, 999)
          : 0;
  // Clamping keeps the percentage within 1..99, so 0.4% shows as 1 and 99.7% as 99.
  const qint64 percent = safeClamp<qint64>(std::llround(f * 100.0), 1, 99);
  QString body = minutes == 0 ? s.l10n.t(QStringLiteral("notif_resume_body_short"))
                              : s.l10n.t(QStringLiteral("notif_resume_body"))
                                    .replace(QStringLiteral("{pct}"), s.l10n.number(percent))
                                    .replace(QStringLiteral("{mins}"), s.l10n.number(minutes));
  // The "S2E5 · " prefix needs both numbers; either one missing leaves the body bare.
  if (entry.seasonNumber && entry.episodeNumber) {
    body = QStringLiteral("S%1E%2 · ").arg(*entry.seasonNumber).arg(*entry.episodeNumber) + body;
  }
  return body;
}

void appendResumeItems(const InboxSources& s, QList<InboxItem>& items) {
  int taken = 0;
  for (const WatchProgress& entry : s.history) {
    // Only kept entries are counted, and history is newest first, so the newest qualifying entries
    // fill the limit.
    if (taken == kMaxResumeItems) break;
    if (!keepsResume(s, entry)) continue;
    InboxItem item;
    item.kind = InboxKind::resume;
    item.id = QStringLiteral("resume:") + entry.id;
    const QString titleKey = entry.type == ContentType::series
                                 ? QStringLiteral("notif_resume_series")
                                 : QStringLiteral("notif_resume_movie");
    item.title = s.l10n.t(titleKey).replace(QStringLiteral("{title}"), isolatedText(entry.title));
    item.body = resumeBody(s, entry);
    item.date = entry.updatedAt;
    item.unread = !s.ack.isRead(item.id);
    item.progress = entry;
    items.append(std::move(item));
    ++taken;
  }
}

// The ranks follow the order in the header; 4 covers a value outside the enumerators.
int kindRank(InboxKind kind) {
  switch (kind) {
    case InboxKind::store:
      return 0;
    case InboxKind::playlist:
      return 1;
    case InboxKind::update:
      return 2;
    case InboxKind::resume:
      return 3;
  }
  return 4;
}

}  // namespace

QList<InboxItem> buildInboxItems(const InboxSources& sources) {
  QList<InboxItem> items;
  appendUpdateItems(sources, items);
  appendStoreItem(sources, items);
  appendPlaylistItem(sources, items);
  appendResumeItems(sources, items);
  std::stable_sort(items.begin(), items.end(), [](const InboxItem& a, const InboxItem& b) {
    return compareInboxItems(a, b) < 0;
  });
  return items;
}

int compareInboxItems(const InboxItem& a, const InboxItem& b) {
  // The ranks are small, so their difference cannot overflow.
  if (const int byKind = kindRank(a.kind) - kindRank(b.kind); byKind != 0) return byKind;
  // Builds compare only between two update items; every other pair goes straight to the date.
  if (a.kind == InboxKind::update && b.kind == InboxKind::update && a.sortValue != b.sortValue)
    return a.sortValue > b.sortValue ? -1 : 1;
  // Negated so that the later date comes first.
  if (const int byDate = a.date.compareTo(b.date); byDate != 0) return -byDate;
  // The final tie-break by id, greater first, makes the order fixed for distinct ids.
  return -QString::compare(a.id, b.id);
}

qint64 buildNumberFromText(const QString& text) {
  bool ok = false;
  // Empty, non-numeric or overflowing text fails conversion and gives 0.
  const qint64 n = text.toLongLong(&ok, 10);
  return ok ? n : 0;
}

bool hidesAdultResume(bool hideAdult, bool lockAdult, const QStringList& lockedCategoryIds,
                      const CatalogSnapshot* catalog) {
  Q_UNUSED(lockedCategoryIds);
  // The category ids play no part in the result, and a null catalogue gives false.
  return hideAdult && adultLockActive(lockAdult) && catalog;
}

}  // namespace orvane
