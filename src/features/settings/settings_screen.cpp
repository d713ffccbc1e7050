/*
 * Builds the settings page as a scroll area holding a fixed chrome column (header, search field,
 * jump pills) and a column of section cards, with one card per entry of a static section table
 * whose search labels match the query. Any watched setting, the language, the playlist list, the
 * dead-stream keys or a switch into or out of the mini player queues one full rebuild. Each
 * rebuild puts back the scroll position and moves the focus to the new control with the same
 * object name. Taps launch coroutine actions through fireAndForget. These actions copy the
 * dependencies first and check QPointer guards before touching the page. The speed-test card and
 * the search field are the only widgets that live across rebuilds. The version and device lines
 * are filled in place after construction.
 */
#include "features/settings/settings_screen.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroSignal>

#include <boost/json.hpp>

#include "backend/backend_api.h"
#include "core/platform/package_info.h"
#include "core/platform/phone_to_tv_mirror.h"
#include "storage/device_label.h"
#include "storage/profile_store.h"
#include "core/utils/guarded_task.h"
#include "core/utils/parsed_qr_payload.h"
#include "core/utils/text_rules.h"
#include "data/catalog/catalog_repository.h"
#include "features/history/watch_resume.h"
#include "features/player/cast_destination_sheet.h"
#include "features/player/mini_player_room.h"
#include "player/playback_controller.h"
#include "features/settings/dead_stream_scan_dialog.h"
#include "features/settings/settings_parts.h"
#include "features/settings/speed_test_card.h"
#include "state/settings/dead_stream_scan.h"
#include "state/settings/settings_actions.h"
#include "state/app_settings.h"
#include "state/catalog_controller.h"
#include "state/dead_streams_controller.h"
#include "state/history_controller.h"
#include "state/l10n_provider.h"
#include "state/playlists_controller.h"
#include "state/setting_controllers.h"
#include "ui/confirm_dialog.h"
#include "ui/focus/focus_traversal_group.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/focusable_tile.h"
#include "ui/focus/vertical_list_focus_policy.h"
#include "ui/kit_icons.h"
#include "ui/kit_parts.h"
#include "ui/qr_scanner_dialog.h"
#include "ui/routing/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/transient_notice.h"

namespace orvane {

namespace {

using namespace settings_ui;

// One row of the section table. `key` is at once the section's identity, the suffix of its object
// name and the translation key of its title. `labels` holds every translation key that the search
// compares against. `subtitle` is a translation key, or null when there is none.
struct SectionInfo {
  const char* key;
  KitIcon icon;
  QStringList labels;  // translation keys; the first is the title
  const char* subtitle;
};

// The table's order is the page's order: visibleSections, sectionKeys and rebuildSections all walk
// it from the top, and the static list is built on the first call.
const QList<SectionInfo>& sectionInfos() {
  static const QList<SectionInfo> infos = {
      {"playlists", KitIcon::inbox, {"playlists", "add_playlist"}, nullptr},
      {"display",
       KitIcon::star,
       {"display", "language", "theme_accent", "epg", "hide_dead_streams", "compact_channels",
        "screen_orientation"},
       "display_hint"},
      {"parental_pin",
       KitIcon::lock,
       {"parental_pin", "set_pin", "locked_content", "locked_categories", "locked_channels",
        "lock_adult", "hide_adult"},
       nullptr},
      {"playback",
       KitIcon::play,
       {"playback", "stream_format", "cast_to_tv", "sleep_timer", "buffer_profile", "audio_boost",
        "hw_decode", "autoplay_next"},
       "playback_hint"},
      {"network", KitIcon::arrows, {"network", "speed_test_start"}, nullptr},
      {"library",
       KitIcon::bookmark,
       {"library", "watchlist", "history", "clear_cache", "reload_catalog", "clear_history",
        "clear_history_hint", "mini_player_close"},
       nullptr},
      {"about",
       KitIcon::bell,
       {"about", "version", "support", "device_info", "legal", "privacy_policy"},
       nullptr},
  };
  return infos;
}

// The jump pills, in their own order.
const QList<const char*>& pillKeys() {
  // JumpRow reports a tap as an index into this list, and jumpTo maps it back to a key. Each key
  // must also appear in sectionInfos, because rebuildChrome dereferences infoOf's result for the
  // pill icon without checking it.
  static const QList<const char*> keys = {"playlists", "playback",   "display", "parental_pin",
                                          "library",   "network",    "about"};
  return keys;
}

// Linear search by key. It returns null for a key the table lacks, so every caller has to pass
// keys taken from the table itself.
const SectionInfo* infoOf(const QString& key) {
  for (const SectionInfo& info : sectionInfos())
    if (key == QLatin1String(info.key)) return &info;
  return nullptr;
}

// Maps a stored setting value to its option's position, or to nullopt so that OptionPair marks no
// chip. Example: with codes {tr, en, de, ar}, "de" gives 2, and a value outside the list gives
// nullopt.
template <typename T>
std::optional<int> indexOf(const QList<T>& values, const T& value) {
  const qsizetype i = values.indexOf(value);
  return i < 0 ? std::nullopt : std::optional<int>(int(i));
}

// A zero-margin vertical box. Null entries are skipped, and the children are parented to the box
// once they are added to its layout.
QWidget* column(const QList<QWidget*>& children, int spacing) {
  auto* box = new QWidget();
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* child : children)
    if (child) layout->addWidget(child);
  return box;
}

// Only http and https URLs with a host pass, and the scheme comparison ignores case. A file URL or
// a mailto link fails on its scheme and its empty host, and an invalid URL fails too.
bool isWebLink(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

// The undo of a profile's removal: the profile back in its place, and the keys back on the ×
// that removed it once the page has rebuilt its row. `hold` keeps the page from the redirect
// until the list holds a profile again.
QCoro::Task<void> putBack(PlaylistConnector connector, PlaylistProfile profile, qsizetype at,
                          bool wasActive, QPointer<AppRouter> router, QPointer<QWidget> page,
                          bool emptied, AppRouter::RefreshHold hold) {
  // The id is copied out before the profile is moved into restoreProfile, because the focus lookup
  // below still needs it.
  const QString id = profile.id;
  co_await connector.restoreProfile(std::move(profile), at, wasActive);
  // The list was left empty: a page the viewer reached meanwhile is a sign-in page.
  if (emptied && router && router->currentRoutePath() != QStringLiteral("/settings"))
    router->go(QStringLiteral("/settings"));
  // The refresh hold is released only after the restore and the possible return to /settings, so
  // the router cannot redirect while the list is still empty.
  hold.reset();
  // The page may have been destroyed while the restore was awaited; in that case there is no
  // button to focus.
  if (!page) co_return;
  // A zero timer defers the lookup until events already queued have run, such as a pending rebuild
  // that recreates the rows. The widget searched for is the one named "playlistDelete_" followed
  // by the id.
  QTimer::singleShot(0, page, [page, id] {
    if (auto* again = page->findChild<QWidget*>(QStringLiteral("playlistDelete_") + id))
      again->setFocus(Qt::OtherFocusReason);
  });
}

}  // namespace

// Binds the hooks to the desktop's facilities. Every use of openUrl, openMirror, scanQr and
// deviceLabel in this file checks that the hook is set before calling it, so a host that leaves
// them empty only loses those features.
void SettingsDeps::usePlatformFacilities() {
  openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  openMirror = [] { return openPhoneToTvMirror(); };
  scanQr = [](QWidget* context, QString hint, QString title) {
    return showQrScanner(context, std::move(hint), std::move(title));
  };
  const PackageInfo info = PackageInfo::current();
  version = info.version;
  buildNumber = info.buildNumber;
  // The shared pointer is copied into the lambda, so the coroutine does not depend on the deps
  // struct staying alive. An empty storage gives an empty label, and the constructor treats an
  // empty label as nothing to show.
  const std::shared_ptr<AppStorage> store = storage;
  deviceLabel = [store]() -> QCoro::Task<QString> {
    if (!store) co_return QString();
    const QString label = co_await resolveDeviceLabel(store->sharedPrefs());
    co_return label;
  };
}

// The section keys in table order, built once from the table on the first call.
const QStringList& SettingsScreen::sectionKeys() {
  static const QStringList keys = [] {
    QStringList out;
    for (const SectionInfo& info : sectionInfos()) out << QLatin1String(info.key);
    return out;
  }();
  return keys;
}

SettingsScreen::SettingsScreen(SettingsDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("settingsScreen"));
  // The parental flows exist only when both the gate and the parental controls are provided.
  // Without them, every action in the parental section does nothing.
  if (deps_.gate && deps_.parental)
    parental_ = std::make_unique<ParentalLockFlows>(this, *deps_.gate, *deps_.parental);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea();
  scroll_->setObjectName(QStringLiteral("settingsScroll"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // An unfilled viewport lets the page's own background show through behind the content.
  scroll_->viewport()->setAutoFillBackground(false);
  // The area itself takes no focus: a move into the page lands on a control, and the focused
  // control scrolls the page, never the arrow keys directly.
  scroll_->setFocusPolicy(Qt::NoFocus);
  // Up and Down step through the page's controls in reading order.
  outer->addWidget(new FocusTraversalGroup(std::make_unique<VerticalListFocusPolicy>(), scroll_, this));
  content_ = new QWidget();
  content_->setObjectName(QStringLiteral("settingsContent"));
  contentLayout_ = new QVBoxLayout(content_);
  // All rebuilds keep this 16 px spacing between the chrome and the sections, while
  // rebuildSections resets the margins each time.
  contentLayout_->setSpacing(16);

  search_ = new QLineEdit();
  search_->setObjectName(QStringLiteral("settingsSearch"));
  search_->setClearButtonEnabled(true);
  // The magnifier sits at the leading edge, so it stays on the reading-start side in right-to-left
  // languages too.
  QAction* magnifier = search_->addAction(
      kitFieldIcon(KitIcon::search, QColor::fromRgba(kThemeTextMuted)), QLineEdit::LeadingPosition);
  magnifier->setObjectName(QStringLiteral("settingsSearchIcon"));
  search_->setMinimumHeight(46);
  search_->setFont(kitFont(type::bodyPlusMedium));
  // Arrow keys and the remote never land on the field; a pointer click still focuses it.
  search_->setFocusPolicy(Qt::ClickFocus);
  // Every keystroke goes to setQuery, which rebuilds the sections so that only the matching ones
  // remain.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { setQuery(text); });

  // Both chrome_ and sections_ are placeholders at fixed layout positions. rebuildChrome and
  // rebuildSections swap them with replaceWidget, which keeps each position. The stretch after
  // them holds a short page at the top.
  chrome_ = new QWidget();
  contentLayout_->addWidget(chrome_);
  sections_ = new QWidget();
  contentLayout_->addWidget(sections_);
  contentLayout_->addStretch(1);
  scroll_->setWidget(content_);

  // The helper skips null sources, and it routes every signal to scheduleRebuild, so a burst of
  // changes ends in a single rebuild.
  const auto on = [this](auto* source, auto signal) {
    if (source) connect(source, signal, this, [this] { scheduleRebuild(); });
  };
  on(deps_.l10n, &L10nProvider::l10nChanged);
  // The settings are dereferenced without a check, so deps_.settings must be set before the page
  // is constructed.
  const AppSettings& s = *deps_.settings;
  for (SettingNotifier* n : std::initializer_list<SettingNotifier*>{
           &s.locale(), &s.accent(), &s.epgEnabled(), &s.streamFormat(), &s.bufferProfile(),
           &s.audioBoost(), &s.flag(settings::hideDeadStreams), &s.flag(settings::compactChannels),
           &s.flag(settings::hwDecode), &s.flag(settings::autoplayNext),
           &s.flag(settings::resumePlayback), &s.screenLayout(), &s.autoHideControls(),
           &s.sleepTimer()})
    on(n, &SettingNotifier::valueChanged);
  if (deps_.parental) {
    on(&deps_.parental->filters.lockAdult, &SettingNotifier::valueChanged);
    on(&deps_.parental->filters.hideAdult, &SettingNotifier::valueChanged);
  }
  on(deps_.playlists, &PlaylistsController::playlistsChanged);
  on(deps_.deadStreams, &DeadStreamsController::deadKeysChanged);
  if (deps_.playback) {
    // `mini` captures the mode at connect time. Only a change into or out of the mini player
    // triggers a rebuild, because the padding and the close row in the library section depend on
    // it. A snapshot that only moves the playback position returns early.
    connect(deps_.playback, &PlaybackController::snapshotChanged, this, [this, mini = miniShown()]() mutable {
      if (miniShown() == mini) return;
      mini = miniShown();
      scheduleRebuild();
    });
  }

  // A placeholder until the deferred step below fills in the version, so the first build already
  // has a line to update.
  versionText_ = QStringLiteral("…");
  // The chrome is built first so that jumpRow_ and the search field exist. The rebuild that
  // follows does not rebuild the chrome a second time.
  rebuildChrome();
  rebuild();
  // The version and device line arrive once the about section has been built.
  QTimer::singleShot(0, this, [this] {
    // An empty version keeps the ellipsis. A build number B is appended in parentheses, so version
    // V becomes "V (B)".
    versionText_ = deps_.version.isEmpty() ? QStringLiteral("…") : deps_.version;
    if (!deps_.buildNumber.isEmpty()) versionText_ += QStringLiteral(" (") + deps_.buildNumber + QLatin1Char(')');
    showAboutLines();
  });
  if (deps_.deviceLabel) {
    // The page and the reader come in as coroutine parameters, so they are stored in the coroutine
    // frame. An empty label changes nothing on the page.
    launch([](SettingsScreen* page, std::function<QCoro::Task<QString>()> read) -> QCoro::Task<void> {
      const QString label = co_await guarded(page, read());
      if (label.isEmpty()) co_return;
      page->deviceLabel_ = label;
      page->showAboutLines();
    }(this, deps_.deviceLabel),
           "device label");
  }
}

SettingsScreen::~SettingsScreen() = default;

// Without a provider, the raw key is shown in place of a translation.
QString SettingsScreen::t(const char* key) const {
  return deps_.l10n ? deps_.l10n->t(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

QString SettingsScreen::number(qint64 count) const {
  return deps_.l10n ? deps_.l10n->state().number(count) : QString::number(count);
}

QString SettingsScreen::digits(const QString& text) const {
  return deps_.l10n ? deps_.l10n->state().digits(text) : text;
}

// Without a provider, the placeholder inside t(key) is replaced by the plain number. Since t
// returns the key itself in that case, the text changes only if the key contains the placeholder.
QString SettingsScreen::counted(const char* key, qint64 count, QLatin1String placeholder) const {
  return deps_.l10n ? deps_.l10n->state().counted(QString::fromLatin1(key), count, placeholder)
                    : t(key).replace(placeholder, number(count));
}

// Upper-casing follows the language's own rules when a provider exists, and Qt's default rules
// otherwise.
QString SettingsScreen::upper(const QString& text) const {
  return deps_.l10n ? deps_.l10n->state().upper(text) : text.toUpper();
}

void SettingsScreen::notify(const QString& text) { TransientNotice::showIn(this, text); }

// Every action goes through here with a short label that names the task it launches.
void SettingsScreen::launch(QCoro::Task<void> task, const char* what) {
  fireAndForget(std::move(task), what);
}

bool SettingsScreen::miniShown() const {
  return deps_.playback && deps_.playback->mode() == PlaybackMode::mini;
}

// Reserves extra room at the bottom while the mini player is shown. This is why a change of mini
// mode has to rebuild the page.
int SettingsScreen::bottomPadding() const {
  return kBottomPadding + (miniShown() ? kMiniPlayerRoom : 0);
}

// The flag lets only one rebuild be queued at a time. The flag is cleared before rebuild(true), so
// a change during the rebuild queues another one. The chrome is rebuilt too, because a language
// change alters the pill labels and the placeholder text.
void SettingsScreen::scheduleRebuild() {
  if (rebuildQueued_) return;
  rebuildQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    rebuildQueued_ = false;
    rebuild(true);
  });
}

// A blank query matches every section. Otherwise the match is a case-insensitive substring test on
// each label's translation. Example: the query " PIN " becomes "pin" and matches any section whose
// translated labels contain "pin".
bool SettingsScreen::hit(const QStringList& labels) const {
  const QString q = query_.trimmed().toLower();
  if (q.isEmpty()) return true;
  for (const QString& key : labels) {
    const QString text = deps_.l10n ? deps_.l10n->t(key) : key;
    if (text.toLower().contains(q)) return true;
  }
  return false;
}

// The keys of the sections that the current query keeps, in table order.
QStringList SettingsScreen::visibleSections() const {
  QStringList out;
  for (const SectionInfo& info : sectionInfos())
    if (hit(info.labels)) out << QLatin1String(info.key);
  return out;
}

// It returns early only when both the stored query and the field already hold the text. The
// blocker stops setText from emitting textChanged, which would call this method again.
void SettingsScreen::setQuery(const QString& text) {
  if (query_ == text && search_->text() == text) return;
  query_ = text;
  if (search_->text() != text) {
    const QSignalBlocker block(search_);
    search_->setText(text);
  }
  rebuild();
}

void SettingsScreen::jumpTo(int pill) {
  // An index outside the pill list is ignored.
  if (pill < 0 || pill >= pillKeys().size()) return;
  const QString key = QLatin1String(pillKeys().at(pill));
  // The translated label is stored because JumpRow's selection is keyed by label. rebuildChrome
  // also passes it to every new pill row.
  activeJump_ = t(pillKeys().at(pill));
  {
    // Clearing the field under the blocker avoids a rebuild from setQuery on top of the one below.
    const QSignalBlocker block(search_);
    search_->clear();
  }
  query_.clear();
  // With the query cleared, every section is built again, so the target section exists for the
  // deferred focus step.
  rebuild();
  // rebuild() without the chrome keeps this same JumpRow, so its selection is set here directly.
  if (jumpRow_) jumpRow_->setSelected(activeJump_);
  // The keys go with the page to the section's first control; its arrival scrolls it into view,
  // the section's title above it.
  QTimer::singleShot(0, this, [this, key] {
    QWidget* target = sections_->findChild<QWidget*>(QStringLiteral("section_") + key);
    if (!target) return;
    // Activating the layout first makes positions and visibility current, so readingOrder and
    // isShown work on the new geometry.
    content_->layout()->activate();
    QList<QWidget*> controls;
    // Only eligible and shown controls count. The first one in reading order receives the focus.
    for (QWidget* node : focus::traversalDescendants(target))
      if (focus::isEligible(node) && focus::isShown(node)) controls.append(node);
    controls = focus::readingOrder(controls);
    if (!controls.isEmpty()) focus::giveFocus(controls.first());
  });
}

void SettingsScreen::rebuildChrome() {
  // Set again on each chrome rebuild, so the placeholder follows the current language.
  search_->setPlaceholderText(t("settings_search"));
  // The clear button alone says what it does; the field itself has no tooltip.
  if (auto* clear = search_->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction")))
    clear->setToolTip(t("clear_search"));
  auto* fresh = new QWidget();
  auto* layout = new QVBoxLayout(fresh);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  layout->addWidget(header(t("settings"), t("settings_subtitle")));
  layout->addWidget(search_);
  QList<JumpRow::Pill> pills;
  for (const char* key : pillKeys()) pills.append({t(key), infoOf(QLatin1String(key))->icon});
  // The pill callback holds only a QPointer, so a tap after the page is gone does nothing.
  QPointer<SettingsScreen> self(this);
  jumpRow_ = new JumpRow(pills, [self](int i) {
    if (self) self->jumpTo(i);
  });
  // A new JumpRow is created on each chrome rebuild, so the remembered selection is carried into
  // it.
  jumpRow_->setSelected(activeJump_);
  layout->addWidget(jumpRow_);
  // The layout item that held the old widget is ours to delete.
  delete contentLayout_->replaceWidget(chrome_, fresh);
  // search_ was re-parented into `fresh` when it was added to its layout, so only the old header
  // and the old JumpRow die with chrome_.
  delete chrome_;
  chrome_ = fresh;
  // The new column is shown explicitly as it takes the old column's place.
  chrome_->show();
}

// The control that had the focus is rebuilt too: its successor under the same name takes the
// focus back, and the page keeps its place, also while a dialog over it holds the focus.
void SettingsScreen::rebuild(bool withChrome) {
  // The focus name is taken only from a control inside the content. When a dialog holds the focus,
  // the name is empty and only the scroll position is restored.
  const QWidget* focused = QApplication::focusWidget();
  const QString focusName =
      focused && content_->isAncestorOf(focused) ? focused->objectName() : QString();
  QScrollBar* bar = scroll_->verticalScrollBar();
  const int scrolled = bar->value();
  if (withChrome) rebuildChrome();
  rebuildSections();
  // The new content's height, now, so that the old position is still there to go back to.
  contentLayout_->activate();
  // Layout requests still posted for the content are delivered now, so the scroll area resizes to
  // the new content first. Otherwise the old value would be clamped to an outdated range.
  QCoreApplication::sendPostedEvents(content_, QEvent::LayoutRequest);
  bar->setValue(scrolled);
  if (!focusName.isEmpty()) {
    // findChild returns the first match, so the focus can return correctly only when object names
    // are unique on the page.
    QWidget* again = content_->findChild<QWidget*>(focusName);
    // A hidden successor is left alone rather than given the focus.
    if (again && !again->isHidden()) again->setFocus(Qt::OtherFocusReason);
  }
}

void SettingsScreen::rebuildSections() {
  // The speed test keeps running across rebuilds: its card moves to the new network section.
  if (speedCard_) {
    // Hidden and moved under the page, so that deleting the old sections_ does not delete the
    // card. networkSection places it in the new column again.
    speedCard_->hide();
    speedCard_->setParent(this);
  }

  auto* fresh = new QWidget();
  auto* layout = new QVBoxLayout(fresh);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  for (const SectionInfo& info : sectionInfos()) {
    // Sections that the query filters out are not built at all, so none of their controls exist
    // until the query changes.
    if (!hit(info.labels)) continue;
    QWidget* section = buildSection(QLatin1String(info.key));
    // jumpTo finds a section by this name.
    section->setObjectName(QStringLiteral("section_") + QLatin1String(info.key));
    layout->addWidget(section);
  }
  // The layout item that held the old widget is ours to delete.
  delete contentLayout_->replaceWidget(sections_, fresh);
  delete sections_;
  sections_ = fresh;
  sections_->show();
  // Applied again on every rebuild because the bottom padding depends on the mini-player mode.
  contentLayout_->setContentsMargins(28, 16, 28, bottomPadding());
}

// The table entry and the body are chosen by key. The about section returns its two cards
// unwrapped, while every other section is wrapped in one card here.
QWidget* SettingsScreen::buildSection(const QString& key) {
  const SectionInfo* info = infoOf(key);
  QWidget* body = nullptr;
  if (key == QLatin1String("playlists")) body = playlistsSection();
  if (key == QLatin1String("display")) body = displaySection();
  if (key == QLatin1String("parental_pin")) body = parentalSection();
  if (key == QLatin1String("playback")) body = playbackSection();
  if (key == QLatin1String("network")) body = networkSection();
  if (key == QLatin1String("library")) body = librarySection();
  if (key == QLatin1String("about")) return aboutSection();
  // A null subtitle key gives an empty subtitle rather than a translated one.
  const QString subtitle = info->subtitle ? t(info->subtitle) : QString();
  return sectionCard(upper(t(info->key)), info->icon, subtitle, body);
}

QWidget* SettingsScreen::playlistsSection() {
  QPointer<SettingsScreen> self(this);
  QList<PlaylistProfile> profiles;
  // The profiles come from the controller's loaded state. While that state holds no value, the
  // list stays empty.
  if (deps_.playlists)
    if (const auto* list = deps_.playlists->state().valueOrNull()) profiles = *list;
  const QString active =
      deps_.storage ? deps_.storage->profiles().activePlaylistId().value_or(QString()) : QString();
  const QString badge = t("active_badge");
  auto* list = column({}, 8);
  for (const PlaylistProfile& p : profiles) {
    const QString id = p.id;
    // The name is stripped of bidi control characters before it is shown.
    list->layout()->addWidget(playlistRow(
        id, withoutBidiControls(p.name), p.type == PlaylistType::xtream, id == active, badge,
        [self, id] {
          if (self) self->launch(self->selectProfile(id), "select profile");
        },
        [self, id] {
          if (self) self->launch(self->deleteProfile(id), "delete profile");
        }));
  }
  auto* buttons = column({ghostButton(QStringLiteral("scanQr"), t("scan_playlist_qr"),
                                      [self] {
                                        if (self) self->launch(self->scanQrCode(), "scan QR");
                                      }),
                          ghostButton(QStringLiteral("addPlaylist"), t("add_playlist"),
                                      [self] {
                                        if (self) self->addPlaylist();
                                      })},
                         10);
  // With no profiles, the spacing is 0, so no gap appears above the buttons.
  auto* box = column({list, buttons}, profiles.isEmpty() ? 0 : 10);
  return box;
}

QWidget* SettingsScreen::displaySection() {
  QPointer<SettingsScreen> self(this);
  QList<QWidget*> parts;
  // These codes are parallel to the option labels below. The last two labels stay untranslated,
  // written in their own languages.
  const QStringList codes = {QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ar")};
  LocaleController* locale = &deps_.settings->locale();
  parts << heading(t("language"))
        << new OptionPair(QStringLiteral("language"),
                          {t("turkish"), t("english"), QStringLiteral("Deutsch"), QStringLiteral("العربية")},
                          locale ? indexOf(codes, locale->state()) : std::nullopt,
                          [locale, codes](int i) {
                            // The chip index maps straight to a code, so the labels and codes must
                            // keep the same order and length.
                            if (locale) fireAndForget(locale->setLocale(codes.at(i)), "locale");
                          });
  AccentController* accent = &deps_.settings->accent();
  parts << heading(t("theme_accent"))
        << accentSwatches(accent ? accent->state() : 0, [accent](int i) {
             if (accent) fireAndForget(accent->setIndex(i), "accent");
           });
  EpgEnabledController* epg = &deps_.settings->epgEnabled();
  parts << prefSwitch(QStringLiteral("epgEnabled"), t("epg_enabled"), t("epg_enabled_hint"),
                      epg && epg->state(), [epg](bool v) {
                        if (epg) fireAndForget(epg->setEnabled(v), "epg");
                      });
  BoolSettingController* hideDead = &deps_.settings->flag(settings::hideDeadStreams);
  parts << prefSwitch(QStringLiteral("hideDeadStreams"), t("hide_dead_streams"), t("hide_dead_streams_hint"),
                      hideDead && hideDead->state(), [hideDead](bool v) {
                        if (hideDead) fireAndForget(hideDead->setEnabled(v), "hide dead");
                      });
  // The dead-stream box.
  parts << ghostButton(QStringLiteral("scanDeadStreams"), t("scan_dead_streams"), [self] {
    if (self) self->launch(self->scanDeadStreams(), "dead-stream scan");
  });
  const QString active =
      deps_.storage ? deps_.storage->profiles().activePlaylistId().value_or(QString()) : QString();
  // Only the dead streams of the active playlist are counted. Without the controller, the count is
  // 0.
  const int count = deps_.deadStreams ? deadStreamCountOf(deps_.deadStreams->state(), active) : 0;
  // The count note and the clear button appear only when at least one dead stream is stored.
  if (count > 0) {
    DeadStreamsController* dead = deps_.deadStreams;
    parts << note(counted("dead_streams_count", count, QLatin1String("{count}")),
                  QStringLiteral("deadStreamsCount"))
          << ghostButton(QStringLiteral("clearDeadStreams"), t("clear_dead_streams"), [dead] {
               fireAndForget(dead->clearCurrentPlaylist(), "clear dead streams");
             });
  }
  BoolSettingController* compact = &deps_.settings->flag(settings::compactChannels);
  parts << prefSwitch(QStringLiteral("compactChannels"), t("compact_channels"), t("compact_channels_hint"),
                      compact && compact->state(), [compact](bool v) {
                        if (compact) fireAndForget(compact->setEnabled(v), "compact");
                      });
  ScreenLayoutController* layout = &deps_.settings->screenLayout();
  // Parallel to the three orientation labels: chip 1 stores "portrait".
  const QStringList layouts = {QStringLiteral("auto"), QStringLiteral("portrait"), QStringLiteral("landscape")};
  parts << heading(t("screen_orientation"), t("screen_orientation_hint"))
        << new OptionPair(QStringLiteral("screenLayout"),
                          {t("orientation_auto"), t("orientation_portrait"), t("orientation_landscape")},
                          layout ? indexOf(layouts, layout->state()) : std::nullopt, [layout, layouts](int i) {
                            if (layout) fireAndForget(layout->setLayout(layouts.at(i)), "layout");
                          });
  return column(parts, 10);
}

QWidget* SettingsScreen::parentalSection() {
  QPointer<SettingsScreen> self(this);
  // Both switches show as off when no parental controls are provided.
  const bool lock = deps_.parental && deps_.parental->filters.lockAdult.state();
  const bool hide = deps_.parental && deps_.parental->filters.hideAdult.state();
  // Builds a tap callback that starts the flow only while the page and its parental flows both
  // exist. The switches pass their new value through `v`.
  const auto run = [self](std::function<QCoro::Task<void>(ParentalLockFlows&)> flow, const char* what) {
    return [self, flow, what] {
      if (self && self->parental_) self->launch(flow(*self->parental_), what);
    };
  };
  QList<QWidget*> rows;
  rows << prefSwitch(QStringLiteral("lockAdult"), t("lock_adult"), t("lock_adult_hint"), lock,
                     [run](bool v) {
                       run([v](ParentalLockFlows& f) { return f.setAdultLock(v); }, "adult lock")();
                     });
  rows << prefSwitch(QStringLiteral("hideAdult"), t("hide_adult"), t("hide_adult_hint"), hide,
                     [run](bool v) {
                       run([v](ParentalLockFlows& f) { return f.setHideAdult(v); }, "hide adult")();
                     });
  rows << row(QStringLiteral("setPin"), t("set_pin"), t("pin_set_hint"),
              run([](ParentalLockFlows& f) { return f.setPin(); }, "set PIN"));
  rows << row(QStringLiteral("lockedContent"), t("locked_content"), t("locked_content_hint"),
              run([](ParentalLockFlows& f) { return f.manageLocks(); }, "locked content"));
  return column(rows, 10);
}

QWidget* SettingsScreen::playbackSection() {
  QPointer<SettingsScreen> self(this);
  QList<QWidget*> parts;
  StreamFormatController* format = &deps_.settings->streamFormat();
  // Parallel to the HLS and TS labels: chip 0 stores m3u8 and chip 1 stores ts.
  const QList<StreamFormat> formats = {StreamFormat::m3u8, StreamFormat::ts};
  parts << heading(t("stream_format"), t("stream_format_hint"))
        << new OptionPair(QStringLiteral("streamFormat"), {QStringLiteral("HLS"), QStringLiteral("TS")},
                          format ? indexOf(formats, format->state()) : std::nullopt, [format, formats](int i) {
                            if (format) fireAndForget(format->setFormat(formats.at(i)), "format");
                          });
  parts << row(QStringLiteral("castToTv"), t("cast_to_tv"), t("cast_mirror_hint"), [self] {
    if (self) self->launch(self->castToTv(), "cast");
  });
  // Captures by reference only for immediate use. The returned chip row keeps copies of the values
  // and the setter. Example for the sleep timer: chip 2 stores 30, and a stored 45 matches no
  // chip, so none is marked.
  const auto intChoice = [&](const char* name, QList<int> values, QStringList labels,
                             SettingController<int>* controller, std::function<QCoro::Task<void>(int)> set) {
    return new OptionPair(QLatin1String(name), std::move(labels),
                          controller ? indexOf(values, controller->state()) : std::nullopt,
                          [values, set](int i) { fireAndForget(set(values.at(i)), "setting"); });
  };
  SleepTimerController* sleep = &deps_.settings->sleepTimer();
  parts << heading(t("sleep_timer"))
        << intChoice("sleepTimer", {0, 15, 30, 60, 90},
                     {t("sleep_timer_off"), t("sleep_15"), t("sleep_30"), t("sleep_60"), t("sleep_90")}, sleep,
                     [sleep](int v) { return sleep->setMinutes(v); });
  BufferProfileController* buffer = &deps_.settings->bufferProfile();
  const QStringList buffers = {QStringLiteral("low"), QStringLiteral("normal"), QStringLiteral("high")};
  parts << heading(t("buffer_profile"))
        << new OptionPair(QStringLiteral("bufferProfile"), {t("buffer_low"), t("buffer_normal"), t("buffer_high")},
                          buffer ? indexOf(buffers, buffer->state()) : std::nullopt, [buffer, buffers](int i) {
                            if (buffer) fireAndForget(buffer->setProfile(buffers.at(i)), "buffer");
                          });
  AudioBoostController* boost = &deps_.settings->audioBoost();
  // 100 stands for no boost, so the "+25%" chip stores 125. digits() renders the digits in the
  // language's numerals.
  parts << heading(t("audio_boost"), t("audio_boost_hint"))
        << intChoice("audioBoost", {100, 125, 150, 200},
                     {t("audio_boost_off"), digits(QStringLiteral("+25%")),
                      digits(QStringLiteral("+50%")), digits(QStringLiteral("+100%"))},
                     boost, [boost](int v) { return boost->setBoost(v); });
  // The switch shows the controller's state at build time. A later change arrives through the
  // valueChanged connection and triggers a rebuild.
  const auto flag = [&](const char* name, const char* title, const char* hint,
                        const Setting<bool>& setting) {
    BoolSettingController* c = &deps_.settings->flag(setting);
    return prefSwitch(QLatin1String(name), t(title), t(hint), c->state(),
                      [c](bool v) { fireAndForget(c->setEnabled(v), "flag"); });
  };
  parts << flag("hwDecode", "hw_decode", "hw_decode_hint", settings::hwDecode)
        << flag("autoplayNext", "autoplay_next", "autoplay_next_hint", settings::autoplayNext)
        << flag("resumePlayback", "resume_playback", "resume_playback_hint",
                settings::resumePlayback);
  AutoHideControlsController* hideControls = &deps_.settings->autoHideControls();
  parts << heading(t("auto_hide_controls"), t("auto_hide_controls_hint"))
        << intChoice("autoHideControls", {3, 4, 5, 8},
                     {digits(QStringLiteral("3s")), digits(QStringLiteral("4s")),
                      digits(QStringLiteral("5s")), digits(QStringLiteral("8s"))},
                     hideControls, [hideControls](int v) { return hideControls->setSeconds(v); });
  return column(parts, 10);
}

QWidget* SettingsScreen::networkSection() {
  // The card is created once and kept across rebuilds, so a running test continues. Later builds
  // only hand it the current translations.
  if (!speedCard_) {
    const L10n l10n = deps_.l10n ? deps_.l10n->state() : L10n();
    speedCard_ = new SpeedTestCard(l10n, deps_.speedTester);
    speedCard_->setObjectName(QStringLiteral("speedTestCard"));
  } else if (deps_.l10n) {
    speedCard_->setL10n(deps_.l10n->state());
  }
  // Shown once inside the section: shown before, a card without a parent opens as a window of
  // its own and takes the activation from the app's window.
  QWidget* section = column({speedCard_.data()}, 0);
  speedCard_->show();
  return section;
}

QWidget* SettingsScreen::librarySection() {
  QPointer<SettingsScreen> self(this);
  AppRouter* router = deps_.router;
  // Each row pushes a route. A router that is gone makes the tap do nothing.
  const auto push = [router](const char* where) {
    return [router, where] {
      if (router) router->push(QLatin1String(where));
    };
  };
  QList<QWidget*> rows;
  // The close row appears only while the mini player is shown.
  if (miniShown()) {
    PlaybackController* playback = deps_.playback;
    rows << row(QStringLiteral("miniPlayerClose"), t("mini_player_close"), t("mini_player_close_hint"),
                [playback] { fireAndForget(playback->stop(), "stop mini player"); });
  }
  rows << row(QStringLiteral("openWatchlist"), t("watchlist"), {}, push("/watchlist"))
       << row(QStringLiteral("openHistory"), t("history"), {}, push("/history"))
       << row(QStringLiteral("openMultiview"), t("multi_view"), {}, push("/multiview"))
       << row(QStringLiteral("clearCache"), t("clear_cache"), t("clear_cache_hint"), [self] {
            if (self) self->launch(self->clearCache(), "clear cache");
          })
       << row(QStringLiteral("reloadCatalog"), t("reload_catalog"), t("reload_catalog_hint"), [self] {
            if (self) self->launch(self->reloadCatalog(), "reload catalogue");
          })
       << row(QStringLiteral("clearHistory"), t("clear_history"), t("clear_history_hint"), [self] {
            if (self) self->launch(self->clearHistory(), "clear history");
          });
  return column(rows, 6);
}

QString SettingsScreen::versionLine() const {
  return t("version") + QLatin1Char(' ') + versionText_;
}

QString SettingsScreen::deviceLine() const {
  // The label is isolated so that its text direction does not reorder the surrounding line.
  // directed() then fits the whole line to the language's direction.
  const QString line = t("device_info") + QStringLiteral(": ") + isolatedText(deviceLabel_);
  return deps_.l10n ? deps_.l10n->state().directed(line) : line;
}

// The lines that arrive after the page opened are set where they stand: a rebuild would replace
// every control of the page under the viewer's keys while they walk it.
void SettingsScreen::showAboutLines() {
  // The version label is found by name. Without it, the about section is not built because of the
  // search, and aboutSection will read both texts on its next build.
  auto* version = sections_->findChild<QLabel*>(QStringLiteral("versionLine"));
  if (!version) return;  // a search hides the section; its next build reads the texts
  version->setText(versionLine());
  // Without a device label there is nothing more to show.
  if (deviceLabel_.isEmpty()) return;
  if (auto* device = sections_->findChild<QLabel*>(QStringLiteral("deviceLine"))) {
    device->setText(deviceLine());
    return;
  }
  // The device note goes right after the version in the same box layout, which keeps the order
  // that aboutSection builds.
  auto* lines = qobject_cast<QBoxLayout*>(version->parentWidget()->layout());
  if (lines)
    lines->insertWidget(lines->indexOf(version) + 1, note(deviceLine(), QStringLiteral("deviceLine")));
}

QWidget* SettingsScreen::aboutSection() {
  QPointer<SettingsScreen> self(this);
  QList<QWidget*> about;
  // The version line is always present, showing the ellipsis until the deferred step replaces it.
  about << note(versionLine(), QStringLiteral("versionLine"));
  // Made on every rebuild, so that a change of language reaches it as well.
  if (!deviceLabel_.isEmpty()) about << note(deviceLine(), QStringLiteral("deviceLine"));
  about << note(t("legal_note"));
  about << row(QStringLiteral("support"), t("support"), {}, [self] {
    if (self) self->launch(self->openSupport(), "support");
  });
  AppRouter* router = deps_.router;
  about << row(QStringLiteral("openNotifications"), t("notifications"), {}, [router] {
    if (router) router->push(QStringLiteral("/notifications"));
  });
  about << row(QStringLiteral("checkUpdates"), t("check_updates"), {}, [self] {
    if (self) self->launch(self->checkUpdates(), "update check");
  });
  QList<QWidget*> legal;
  const std::function<bool(const QUrl&)> open = deps_.openUrl;
  const QString site = deps_.siteOrigin;
  // Each link is the site origin plus a fixed path. When that result is not a web link, the tap
  // does nothing.
  for (const auto& [key, path] : std::initializer_list<std::pair<const char*, const char*>>{
           {"privacy_policy", "/privacy"}, {"kvkk_notice", "/kvkk"}, {"data_security_policy", "/data-security"}}) {
    const QUrl url(site + QLatin1String(path));
    legal << row(QLatin1String(key), t(key), {}, [open, url] {
      if (open && isWebLink(url)) open(url);
    });
  }
  // Two cards in one column. rebuildSections names this column "section_about", so a jump lands on
  // its first control.
  auto* block = column({sectionCard(upper(t("about")), KitIcon::bell, {}, column(about, 8)),
                        sectionCard(upper(t("legal")), KitIcon::inbox, {}, column(legal, 6))},
                       14);
  return block;
}

// ---- Actions

QCoro::Task<void> SettingsScreen::scanDeadStreams() {
  // Hooks and pointers are copied into the coroutine frame, so they stay fixed across the awaits
  // below.
  const SettingsDeps deps = deps_;
  // The repository, the dead-stream store and the parental controls are all required. Without any
  // of them, or without a catalogue or any items, the scan ends before a dialog opens.
  if (!deps.repository || !deps.deadStreams || !deps.parental) co_return;
  const std::optional<CatalogSnapshot> catalog = deps.parental->currentCatalog();
  if (!catalog) co_return;
  QList<MediaItem> items = DeadStreamScan::itemsOf(*catalog);
  if (items.isEmpty()) co_return;

  DeadStreamScanDialog::Texts texts{t("scan_dead_streams"), t("scan_dead_streams_hint"),
                                    t("scan_dead_progress"), t("cancel"),
                                    deps_.l10n ? deps_.l10n->state() : L10n()};
  QPointer<DeadStreamScanDialog> dialog = new DeadStreamScanDialog(this, texts);
  DeadStreamScan::Inputs inputs;
  inputs.items = std::move(items);
  inputs.playlistId =
      deps.storage ? deps.storage->profiles().activePlaylistId().value_or(QString()) : QString();
  const std::shared_ptr<CatalogRepository> repository = deps.repository;
  // The probe holds its own share of the repository, so it stays usable while the scan runs on
  // after a cancel.
  inputs.probe = [repository](MediaItem item) { return repository->probeReachable(std::move(item)); };
  DeadStreamsController* dead = deps.deadStreams;
  // Findings are stored only while the dead-stream controller still exists.
  const QPointer<DeadStreamsController> deadAlive(dead);
  inputs.addKeys = [deadAlive](QStringList keys) -> QCoro::Task<void> {
    if (deadAlive) co_await deadAlive->addKeys(std::move(keys));
  };
  inputs.online = deps.online;
  auto scan = std::make_shared<DeadStreamScan>(std::move(inputs));
  // The listener and the close handler hold only weak references. The running task below owns the
  // scan.
  std::weak_ptr<DeadStreamScan> weak = scan;
  scan->setProgressListener([dialog, weak] {
    if (auto s = weak.lock(); s && dialog) dialog->showCounts(s->done(), s->total(), s->dead());
  });
  // The dialog starts at zero, out of the total number of items.
  dialog->showCounts(0, scan->total(), 0);
  // Shared between the close handler and this coroutine. It shows whether the dialog closed before
  // the await below, so the await is skipped instead of waiting for a signal that already came.
  auto outcome = std::make_shared<std::optional<bool>>();
  connect(dialog, &DeadStreamScanDialog::closed, dialog.data(),
          [outcome, weak](bool cancelled) {
            *outcome = cancelled;
            // A cancel stops the scan from probing further. A normal close leaves the scan alone.
            if (auto s = weak.lock(); s && cancelled) s->cancel();
          });
  // The run outlives the dialog after a cancel: it still stores what its probes find.
  fireAndForget([](std::shared_ptr<DeadStreamScan> s, QPointer<DeadStreamScanDialog> d) -> QCoro::Task<void> {
    // The run is awaited in its own task, so the dialog is told to finish only when the probing is
    // really done.
    co_await s->run();
    if (d) d->finish();
  }(scan, dialog),
                "dead-stream scan");
  // Waits for the dialog to close, unless it already has or no longer exists.
  if (!outcome->has_value() && dialog)
    co_await guarded(this, qCoro(dialog.data(), &DeadStreamScanDialog::closed));
  // Results are checked in a fixed order: going offline first, then findings the store refused,
  // and only then the plain count. Example: with 3 dead and nothing unsaved, "{dead}" in
  // scan_dead_done becomes 3.
  if (scan->wentOffline()) {
    notify(t("scan_dead_offline"));
    co_return;
  }
  // The store refused some findings to the end: say so rather than report a clean scan.
  if (!scan->unsaved().isEmpty()) {
    notify(counted("scan_dead_not_saved", scan->dead(), QLatin1String("{dead}")));
    co_return;
  }
  notify(counted("scan_dead_done", scan->dead(), QLatin1String("{dead}")));
}

QCoro::Task<void> SettingsScreen::selectProfile(QString id) {
  const SettingsDeps deps = deps_;
  if (!deps.playlists) co_return;
  // The active profile is switched first, and then the connector rebinds and refreshes the
  // catalogue for it.
  co_await deps.playlists->setActive(id);
  // The catalogue follows the new profile and refreshes; the page stays where it is.
  co_await deps.connector.bindActiveAndRefresh();
}

// One key removes a profile at once; the notice's undo puts it back with everything stored under
// it, and the keys then go to the row that took its place.
QCoro::Task<void> SettingsScreen::deleteProfile(QString id) {
  // Copies, and texts read before any await, keep the later steps independent of the page staying
  // alive.
  const SettingsDeps deps = deps_;
  const QPointer<SettingsScreen> self(this);
  const QPointer<QWidget> window(this->window());
  const QString undoLabel = t("undo");
  QString text = t("playlist_removed");
  // The profile as stored, secrets included, and its place: what the undo saves again.
  QList<PlaylistProfile> before;
  // Loaded from storage rather than from the controller, because the undo must save the full
  // stored profile.
  if (deps.storage) before = co_await guarded(this, deps.storage->profiles().loadPlaylists());
  qsizetype at = -1;
  // `at` stays -1 when the id is not stored, and then no undo is offered.
  for (qsizetype i = 0; i < before.size() && at < 0; ++i)
    if (before[i].id == id) at = i;
  const bool wasActive = deps.storage && deps.storage->profiles().activePlaylistId() == id;
  // Example: with stored [a, b, c], removing b targets "playlistBody_c". Removing c, the last
  // profile, targets the "scanQr" button.
  const QString nextRow = at >= 0 && at + 1 < before.size()
                              ? QStringLiteral("playlistBody_") + before[at + 1].id
                              : QStringLiteral("scanQr");
  // The only profile's removal empties the list: the redirect would take the page, and its undo,
  // away at once. The page stays until the removal is final.
  AppRouter::RefreshHold hold;
  // The hold is taken only when the single stored profile is the one being removed.
  if (deps.router && at >= 0 && before.size() == 1) hold = deps.router->holdRefresh();
  co_await deps.connector.removeProfile(id);
  bool emptied = false;
  if (deps.storage) {
    // The list is read again after the removal to see whether any profile is left.
    const QList<PlaylistProfile> left = co_await deps.storage->profiles().loadPlaylists();
    emptied = left.isEmpty();
  }
  const QPointer<AppRouter> router(deps.router);
  const auto toOnboarding = [router] {
    if (router) router->go(QStringLiteral("/onboarding"));
  };
  // Without a known position or a window, no undo can be offered. An empty list then goes straight
  // to onboarding.
  if (at < 0 || !window) {
    if (emptied) toOnboarding();
    co_return;
  }
  const PlaylistProfile removed = before[at];
  // The undo captures the hold by value, so it goes with the callback to putBack, which releases
  // it after the restore.
  NoticeAction undo{
      undoLabel, [connector = deps.connector, removed, at, wasActive, router, self, emptied, hold] {
        fireAndForget(putBack(connector, removed, at, wasActive, router,
                              QPointer<QWidget>(self.data()), emptied, hold),
                      "undo a profile removal");
      }};
  // The removed profile's name fills "{name}", isolated so that its text direction does not
  // reorder the sentence.
  text.replace(QStringLiteral("{name}"), isolatedText(removed.name));
  TransientNotice* notice =
      TransientNotice::offerUndo(window, text, std::move(undo), [self, nextRow]() -> QWidget* {
        return self ? self->findChild<QWidget*>(nextRow) : nullptr;
      });
  if (!emptied) co_return;
  // When no notice could be shown, no undo is possible, so the page goes to onboarding at once.
  if (!notice) {
    toOnboarding();
    co_return;
  }
  // With no profile left the app starts over, but only once the undo is no longer offered.
  connect(notice, &TransientNotice::closed, notice, [toOnboarding, hold](bool answered) {
    // `answered` is true when the undo was taken, and putBack then handles navigation. Any other
    // close of the notice starts onboarding.
    if (!answered) toOnboarding();
  });
}

QCoro::Task<void> SettingsScreen::scanQrCode() {
  const SettingsDeps deps = deps_;
  // Without the scanner hook, no scan is offered. A cancelled scan returns no text and ends here.
  if (!deps.scanQr) co_return;
  const std::optional<QString> text =
      co_await guarded(this, deps.scanQr(this, t("scan_playlist_qr_hint"), t("scan_qr_title")));
  if (!text || !deps.router) co_return;
  const ParsedQrPayload payload = ParsedQrPayload::parse(*text);
  // Payload kinds are checked in a fixed order: link, then Xtream, then M3U, and finally the raw
  // text as an M3U URL.
  if (payload.isLink && payload.raw) {
    const QUrl url(*payload.raw);
    // Outside input: only web links go to the browser.
    if (deps.openUrl && isWebLink(url)) deps.openUrl(url);
    co_return;
  }
  if (payload.isXtream) {
    RouteArguments args;
    // Only the fields found in the code are passed, and the login page receives the others empty.
    if (payload.host) args.insert(QStringLiteral("host"), *payload.host);
    if (payload.username) args.insert(QStringLiteral("username"), *payload.username);
    if (payload.password) args.insert(QStringLiteral("password"), *payload.password);
    deps.router->push(QStringLiteral("/login/xtream"), args);
    co_return;
  }
  if (payload.isM3u && payload.m3uUrl) {
    deps.router->push(QStringLiteral("/login/m3u"), RouteArguments{{QStringLiteral("url"), *payload.m3uUrl}});
    co_return;
  }
  // Unrecognised text is still offered to the M3U login as its URL.
  if (payload.raw)
    deps.router->push(QStringLiteral("/login/m3u"), RouteArguments{{QStringLiteral("url"), *payload.raw}});
}

void SettingsScreen::addPlaylist() {
  // A list that has not loaded counts as zero profiles.
  int count = 0;
  if (deps_.playlists)
    if (const auto* list = deps_.playlists->state().valueOrNull()) count = int(list->size());
  // Below the limit the page goes to onboarding. At or above it, only a notice is shown.
  if (count < kMaxProfiles) {
    if (deps_.router) deps_.router->push(QStringLiteral("/onboarding"));
    return;
  }
  notify(t("max_profiles"));
}

QCoro::Task<void> SettingsScreen::castToTv() {
  const SettingsDeps deps = deps_;
  const L10n l10n = deps.l10n ? deps.l10n->state() : L10n();
  // No device can be chosen on the desktop: screen mirroring is the one destination offered.
  QCoro::Task<std::optional<player_sheets::CastDestination>> asking =
      showCastDestinationSheet(false, false, this, l10n);
  const std::optional<player_sheets::CastDestination> destination =
      co_await guarded(this, std::move(asking));
  // A dismissed sheet gives nullopt, and any destination other than mirroring also ends here.
  if (destination != player_sheets::CastDestination::mirror) co_return;
  bool opened = false;
  if (deps.openMirror) opened = co_await guarded(this, deps.openMirror());
  // The mirror hint doubles as the success notice. A missing hook counts as a failure.
  notify(t(opened ? "cast_mirror_hint" : "cast_mirror_failed"));
}

QCoro::Task<void> SettingsScreen::clearCache() {
  const SettingsDeps deps = deps_;
  // Both the repository and the parental controls must exist, because the refresh goes through the
  // parental controls' catalogue.
  if (!deps.repository || !deps.parental) co_return;
  co_await guarded(this, deps.repository->clearCache());
  // The notice comes right after the cache is cleared, before the catalogue refresh that follows.
  notify(t("cache_cleared"));
  co_await deps.parental->catalog.forceRefresh();
}

QCoro::Task<void> SettingsScreen::reloadCatalog() {
  const SettingsDeps deps = deps_;
  if (!deps.parental) co_return;
  // The notice appears only after the forced refresh completes.
  co_await guarded(this, deps.parental->catalog.forceRefresh());
  notify(t("catalog_reloaded"));
}

QCoro::Task<void> SettingsScreen::clearHistory() {
  const SettingsDeps deps = deps_;
  if (!deps.history) co_return;
  const L10n l10n = deps.l10n ? deps.l10n->state() : L10n();
  // The confirmation dialog does the clearing itself. It reports false when the user declines, and
  // then no notice is shown.
  QCoro::Task<bool> clearing = confirmClearWatchHistory(this, l10n, *deps.history);
  const bool cleared = co_await guarded(this, std::move(clearing));
  if (cleared) notify(t("history_cleared"));
}

QCoro::Task<void> SettingsScreen::openSupport() {
  const SettingsDeps deps = deps_;
  QPointer<SettingsScreen> self(this);
  std::optional<QString> configured;
  if (deps.backend) {
    // Any exception from the config request leaves `configured` empty, so the built-in support
    // path is used.
    try {
      const boost::json::object config = co_await deps.backend->appConfig();
      // Only a string value is accepted as the configured support link.
      if (const boost::json::value* v = config.if_contains("supportUrl"); v && v->is_string())
        configured = QString::fromUtf8(v->as_string().data(), qsizetype(v->as_string().size()));
    } catch (...) {
      // No configuration: the built-in link.
    }
  }
  const QUrl url = supportLinkWithGreeting(configured, deps.siteOrigin + QStringLiteral("/support"),
                                           QStringLiteral("Merhaba, Orvane destek."));
  // The conditions short-circuit, so the link is opened only when a hook exists and the URL is a
  // web link. A failed open counts the same as a missing hook.
  const bool opened = deps.openUrl && isWebLink(url) && deps.openUrl(url);
  // The error notice is skipped when the page died during the config request.
  if (!opened && self) notify(t("error_generic"));
}

QCoro::Task<void> SettingsScreen::checkUpdates() {
  const SettingsDeps deps = deps_;
  const UpdateCheck result = co_await guarded(this, checkForUpdates(deps.siteOrigin, deps.version));
  // Each outcome ends in a notice written in the app's language.
  switch (result.kind) {
    case UpdateCheck::Kind::upToDate:
      notify(t("up_to_date"));
      break;
    case UpdateCheck::Kind::failed:
      // The failure's own text is the HTTP client's, in English: the notice says it in words
      // of the app's language.
      notify(t("update_check_failed"));
      break;
    case UpdateCheck::Kind::available: {
      // The installer opens in the browser; nothing downloaded is run by the app.
      const auto openInstaller = [open = deps.openUrl, url = result.installerUrl] {
        // Without the hook, neither the action nor the direct call opens anything.
        if (open) open(url);
      };
      // The notice stays until dismissed, with a download action, and the installer link is also
      // opened once right away.
      TransientNotice::showIn(this, t("update_available") + QStringLiteral(" · ") + result.latest,
                              NoticeAction{t("download_windows"), openInstaller},
                              TransientNotice::kUntilDismissed);
      openInstaller();
      break;
    }
  }
}

}  // namespace orvane
