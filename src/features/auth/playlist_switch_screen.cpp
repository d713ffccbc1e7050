/*
 * Shows the playlist chooser: a header slot, titles, two error lines and a stacked middle that
 * shows either a spinner or a gallery of profile tiles. rebuild() is the one place that brings all
 * of it in line with the controller's list, the active id from storage, the busy profile and the
 * last error. It runs at construction, on each playlistsChanged and after each action. Selecting
 * marks one profile busy and disables every tile while the connector works, removing asks for
 * confirmation first, and the add tile pushes onboarding until the cap is reached.
 */
#include "features/auth/playlist_switch_screen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "storage/profile_store.h"
#include "core/utils/guarded_task.h"
#include "features/auth/password_prompt.h"
#include "core/utils/text_rules.h"
#include "features/auth/sign_in_parts.h"
#include "state/playlists_controller.h"
#include "ui/auth/auth_layout.h"
#include "ui/auth/auth_profile_gallery.h"
#include "ui/auth/auth_profile_tile.h"
#include "ui/auth/auth_scene.h"
#include "ui/auth/auth_text_styles.h"
#include "ui/busy_spinner.h"
#include "ui/confirm_dialog.h"
#include "ui/focus/remote_keys.h"
#include "ui/routing/app_router.h"
#include "ui/theme/app_theme.h"

namespace orvane {

PlaylistSwitchScreen::PlaylistSwitchScreen(SignInDeps deps, PlaylistsController* playlists,
                                           std::shared_ptr<AppStorage> storage, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), playlists_(playlists), storage_(std::move(storage)) {
  setObjectName(QStringLiteral("PlaylistSwitchScreen"));
  const L10n& t = deps_.l10n;
  const AuthLayout layout = AuthLayout::of(this);

  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(int(layout.sidePadding), 20, int(layout.sidePadding), 24);
  column->setSpacing(10);
  headerSlot_ = new QWidget;
  auto* headerLayout = new QVBoxLayout(headerSlot_);
  headerLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(headerSlot_);
  column->addSpacing(layout.isShort ? 8 : 24);
  column->addWidget(signin::kicker(t.t(QStringLiteral("choose_profile_kicker")), Qt::AlignHCenter));
  column->addWidget(signin::label(t.t(QStringLiteral("choose_playlist")),
                                  authHeading(layout.titleSize), Qt::AlignHCenter));
  QLabel* hint = signin::label(t.t(QStringLiteral("choose_playlist_hint")), authBody(15),
                               Qt::AlignHCenter);
  hint->setMaximumHeight(hint->fontMetrics().lineSpacing() * 2 + 4);
  column->addWidget(hint);
  errorLabel_ = signin::errorLabel();
  errorLabel_->setAlignment(Qt::AlignHCenter);
  column->addWidget(errorLabel_);
  loadError_ = signin::errorLabel();
  loadError_->setAlignment(Qt::AlignHCenter);
  loadError_->setObjectName(QStringLiteral("loadError"));
  column->addWidget(loadError_);

  middle_ = new QStackedWidget;
  auto* spinnerPage = new QWidget;
  auto* spinnerLayout = new QVBoxLayout(spinnerPage);
  spinnerLayout->addWidget(new BusySpinner(36, authTeal(), 3.0), 0, Qt::AlignCenter);
  middle_->addWidget(spinnerPage);
  gallery_ = new AuthProfileGallery;
  middle_->addWidget(gallery_);
  column->addWidget(middle_, 1);
  QLabel* footer = signin::label(t.t(QStringLiteral("choose_playlist_footer")),
                                 authBody(12, authMuted()), Qt::AlignHCenter);
  column->addWidget(footer);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new AuthScene(QStringLiteral("scene-chooser"), page));

  // Every list change, including load start, error and new data, goes through the same full
  // rebuild.
  if (playlists_)
    connect(playlists_, &PlaylistsController::playlistsChanged, this, [this] { rebuild(); });
  rebuild();
  // The list is read again once the page is shown.
  QPointer<PlaylistSwitchScreen> self(this);
  // The reload waits for the next event-loop turn and checks the guard, so a screen destroyed
  // before then starts no reload.
  QTimer::singleShot(0, this, [self] {
    if (self && self->playlists_)
      fireAndForget(self->playlists_->reload(), "profile list reload");
  });
}

// Trimmed values are tested, so blank ones fall through: username "  " with name "Kitchen" gives
// "Kitchen", and both blank give "Xtream" or "M3U".
QString PlaylistSwitchScreen::labelOf(const PlaylistProfile& profile) {
  const QString user = trimText(profile.username.value_or(QString()));
  if (!user.isEmpty()) return user;
  const QString name = trimText(profile.name);
  if (!name.isEmpty()) return name;
  return profile.type == PlaylistType::xtream ? QStringLiteral("Xtream") : QStringLiteral("M3U");
}

QList<PlaylistProfile> PlaylistSwitchScreen::loadedProfiles() const {
  if (!playlists_) return {};
  // The list is empty both without a controller and while the state holds no value, such as during
  // a first load or after a failed one.
  const QList<PlaylistProfile>* list = playlists_->state().valueOrNull();
  return list ? *list : QList<PlaylistProfile>{};
}

void PlaylistSwitchScreen::keyPressEvent(QKeyEvent* event) {
  // The event is accepted without calling the base class, so the key goes no further up the widget
  // chain.
  if (isBackKey(event->key()) && !back_) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

QList<AuthProfileTile*> PlaylistSwitchScreen::tiles() const {
  QList<AuthProfileTile*> out;
  // Gallery children that are not profile tiles are skipped.
  for (QWidget* w : gallery_->tiles())
    if (auto* tile = qobject_cast<AuthProfileTile*>(w)) out << tile;
  return out;
}

void PlaylistSwitchScreen::rebuild() {
  const L10n& t = deps_.l10n;
  QPointer<PlaylistSwitchScreen> self(this);

  // Header: a back button while a session is ready or a page lies below. With no profile left
  // the pages below would show the removed one's catalogue: there is no way back then.
  const bool ready = deps_.sessionReady && deps_.sessionReady();
  const bool canPop = deps_.router && deps_.router->canPop();
  const bool wantBack = ready || (canPop && !loadedProfiles().isEmpty());
  // The header is replaced only when the wanted back state differs from the current one, or on the
  // first call while the slot is still empty.
  if (wantBack != (back_ != nullptr) || headerSlot_->layout()->count() == 0) {
    while (QLayoutItem* item = headerSlot_->layout()->takeAt(0)) {
      // Deleting each widget and then its layout item empties the slot; back_ is cleared because
      // it pointed into the deleted row.
      delete item->widget();
      delete item;
    }
    back_ = nullptr;
    std::function<void()> back;
    if (wantBack) {
      AppRouter* router = deps_.router;
      // The back action captures the router, not the screen, and falls back to "/home" when there
      // is nothing to pop.
      back = [router] { signin::popOr(router, QStringLiteral("/home")); };
    }
    // With an empty function the row gets no back action; back_ is looked up by the object name
    // "signInBack" only when a back action was asked for.
    QWidget* row = signin::headerRow(std::move(back));
    headerSlot_->layout()->addWidget(row);
    if (wantBack) back_ = row->findChild<QWidget*>(QStringLiteral("signInBack"));
  }

  signin::setError(errorLabel_, error_);
  const PlaylistsController::State* state = playlists_ ? &playlists_->state() : nullptr;
  const QList<PlaylistProfile> profiles = loadedProfiles();
  std::optional<ErrorText> loadError;
  // The load error is shown only when no profiles are at hand; with a list already loaded, a
  // failed reload leaves the list showing and hides the error.
  if (state && state->hasError() && profiles.isEmpty())
    loadError = describeError(state->error().error, deps_.l10n);
  signin::setError(loadError_, loadError);

  // Page 0 is the spinner and page 1 the gallery. The spinner shows only while loading with no
  // profiles yet, and the early return leaves the tiles as they were.
  if (state && state->isLoading() && profiles.isEmpty()) {
    middle_->setCurrentIndex(0);
    return;
  }
  middle_->setCurrentIndex(1);

  const std::optional<QString> active =
      storage_ ? storage_->profiles().activePlaylistId() : std::nullopt;
  QList<AuthProfileTile::Options> options;
  // At most kMaxTiles profiles get cards: with 6 loaded, the first 4 are shown.
  for (int i = 0; i < std::min<int>(kMaxTiles, profiles.size()); ++i) {
    const PlaylistProfile& p = profiles[i];
    AuthProfileTile::Options o;
    // Names come from outside: their own direction controls turn nothing around them.
    o.title = withoutBidiControls(labelOf(p));
    // Artwork alternates by index parity: tiles 0, 1, 2, 3 get art 0, 1, 0, 1.
    o.artwork = QStringLiteral("profile-art-%1").arg(i % 2);
    const bool isActive = active && p.id == *active;
    if (isActive) {
      o.subtitle = t.t(QStringLiteral("profile_ready"));
    } else {
      o.subtitle = t.t(p.type == PlaylistType::xtream  ? QStringLiteral("xtream_login")
                       : p.type == PlaylistType::m3uUrl ? QStringLiteral("m3u_url")
                                                        : QStringLiteral("m3u_file"));
    }
    o.active = isActive;
    // While any profile is busy, every tile (the add tile too) is disabled, and only the busy one
    // shows its busy state.
    o.busy = busyId_ && *busyId_ == p.id;
    o.enabled = !busyId_;
    // Each callback holds its own copy of the profile, so a later change to the list does not
    // change what an existing tile acts on.
    o.onTap = [self, p] {
      if (self) fireAndForget(self->selectProfile(p), "switching profiles");
    };
    o.onRemove = [self, p] {
      if (self) fireAndForget(self->removeProfile(p), "removing the profile");
    };
    o.removeLabel = t.t(QStringLiteral("remove"));
    options << o;
  }
  // The add card appears only below the cap: 3 profiles give 3 cards plus add, and 4 profiles give
  // 4 cards alone.
  if (profiles.size() < kMaxTiles) {
    AuthProfileTile::Options add;
    add.title = t.t(QStringLiteral("add_profile"));
    add.caption = t.t(QStringLiteral("add_profile_caption"));
    add.isAdd = true;
    add.enabled = !busyId_;
    add.onTap = [self] {
      if (self) self->addProfile();
    };
    options << add;
  }
  // Cards of the same kinds are updated in place, so that the focus stays where it was.
  const QList<AuthProfileTile*> current = tiles();
  // The shape matches when the count is the same and the add card sits in the same slot. Going
  // from 2 profiles to 3 changes the count from 3 cards to 4, so the gallery is rebuilt with new
  // tiles.
  bool sameShape = current.size() == options.size();
  for (int i = 0; sameShape && i < current.size(); ++i)
    sameShape = current[i]->options().isAdd == options[i].isAdd;
  if (sameShape) {
    for (int i = 0; i < current.size(); ++i) current[i]->setOptions(options[i]);
    return;
  }
  QList<QWidget*> cards;
  for (const AuthProfileTile::Options& o : options) cards << new AuthProfileTile(o);
  gallery_->setChildren(cards);
}

void PlaylistSwitchScreen::addProfile() {
  const int count = int(loadedProfiles().size());
  // The cap is checked against the loaded profiles. At the cap, the screen shows an error through
  // rebuild instead of navigating; the error stays until a later select clears it.
  if (count < kMaxTiles) {
    if (deps_.router) deps_.router->push(QStringLiteral("/onboarding"));
    return;
  }
  error_ = ErrorText{deps_.l10n.t(QStringLiteral("max_profiles")), {}};
  rebuild();
}

QCoro::Task<void> PlaylistSwitchScreen::removeProfile(PlaylistProfile profile) {
  const L10n& t = deps_.l10n;
  ConfirmDialogTexts texts;
  texts.title = t.t(QStringLiteral("remove"));
  texts.message = t.t(QStringLiteral("remove_account_confirm"))
                      .replace(QStringLiteral("{user}"), isolatedText(profile.name));
  texts.cancel = t.t(QStringLiteral("cancel"));
  texts.confirm = t.t(QStringLiteral("remove"));
  const bool yes = co_await guarded(this, askConfirmation(this, texts));
  // A declined confirmation returns before the connector is touched.
  if (!yes) co_return;
  // The connector is copied into the coroutine frame before it is awaited.
  const PlaylistConnector connector = deps_.connector;
  co_await guarded(this, connector.removeProfile(profile.id));
  rebuild();
}

QCoro::Task<void> PlaylistSwitchScreen::selectProfile(PlaylistProfile profile) {
  // A second select while one is running is ignored here as well as by the disabled tiles.
  if (busyId_) co_return;
  // A password this run does not hold is asked for on the profile's own form.
  if (std::optional<PasswordPrompt> prompt = passwordPromptFor(profile, deps_.passwordsKept)) {
    if (deps_.router) deps_.router->push(prompt->route, std::move(prompt->arguments));
    co_return;
  }
  // busyId_ is set and the old error cleared before rebuild, so the tiles lock and the old message
  // goes away while connecting.
  busyId_ = profile.id;
  error_.reset();
  rebuild();
  AppRouter* router = deps_.router;
  // The target pairs the screen, as owner, with a callback that goes to "/home"; the router is
  // captured as a raw pointer and only checked for null.
  ConnectTarget target{QPointer<QObject>(this), [router] {
                         if (router) router->go(QStringLiteral("/home"));
                       }};
  const PlaylistConnector connector = deps_.connector;
  std::optional<ErrorText> failure;
  try {
    co_await guarded(this, connector.selectProfile(profile.id, target));
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    failure = describeError(std::current_exception(), deps_.l10n);
  }
  // On success `failure` is empty, so the old error is cleared as well; the busy mark is dropped
  // either way.
  error_ = failure;
  busyId_.reset();
  rebuild();
}

}  // namespace orvane
