/*
 * Builds the Xtream sign-in form and runs its autofill and connect flow. A host edit by the user
 * restarts a single-shot debounce timer whose timeout runs autofillFromHost. Pasting, scanning a
 * QR code, pressing Enter in the host field and a non-empty starting host run it straight away.
 * Each autofill takes a ticket from generations_ before it parses anything, and applyAutofill
 * writes a field only where generations_ still lets that ticket write it. connectProfile switches
 * the stacked body to the busy view, gives a snapshot of the fields to the connector through
 * signin::runConnect, then restores the form and shows any failure.
 */
#include "features/auth/xtream_login_screen.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/utils/guarded_task.h"
#include "core/utils/http_client.h"
#include "core/utils/parsed_qr_payload.h"
#include "core/utils/text_rules.h"
#include "features/auth/sign_in_parts.h"
#include "ui/adaptive_text_field.h"
#include "ui/auth/auth_cta.h"
#include "ui/auth/auth_glass_card.h"
#include "ui/auth/auth_icon_field.h"
#include "ui/auth/auth_icons.h"
#include "ui/auth/auth_layout.h"
#include "ui/auth/auth_scene.h"
#include "ui/auth/auth_text_styles.h"
#include "ui/focus/focusable_tile.h"
#include "ui/qr_scanner_dialog.h"
#include "ui/routing/app_router.h"
#include "ui/text_controller.h"

namespace orvane {

namespace {

// Glyph size in pixels, shared by iconButton and by toggleObscure when it repaints the eye, so
// both draws match.
constexpr int kIconButtonGlyph = 20;

// Wraps a 32×32 centred glyph label in a FocusableTile that runs onTap and does not grow on focus.
// The label is the tile's content, which is how the constructor later reaches the eye's glyph
// through child().
FocusableTile* iconButton(AuthIcon icon, const QString& tooltip, std::function<void()> onTap,
                          const QColor& color = authTeal()) {
  auto* glyph = new QLabel;
  glyph->setFixedSize(32, 32);
  glyph->setAlignment(Qt::AlignCenter);
  glyph->setPixmap(paintAuthIcon(icon, kIconButtonGlyph, color, 2.0));
  FocusableTile::Options o;
  o.onTap = std::move(onTap);
  o.borderRadius = CornerRadii::all(16);
  o.scaleOnFocus = false;
  auto* tile = new FocusableTile(glyph, o);
  tile->setToolTip(tooltip);
  return tile;
}

}  // namespace

// Every arg may be absent, and a missing key reads as an empty string, so the form then starts
// blank.
XtreamLoginScreen::XtreamLoginScreen(SignInDeps deps, const QHash<QString, QString>& args,
                                     QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("XtreamLoginScreen"));
  const L10n& t = deps_.l10n;
  const QString givenName = args.value(QStringLiteral("name"));
  host_ = new TextController(args.value(QStringLiteral("host")), this);
  user_ = new TextController(args.value(QStringLiteral("username")), this);
  pass_ = new TextController(args.value(QStringLiteral("password")), this);
  // An empty or missing "name" gives the profile the default name "Xtream".
  name_ = new TextController(givenName.isEmpty() ? QStringLiteral("Xtream") : givenName, this);
  // Callbacks handed to child widgets and the tasks they start check this pointer first, so they
  // do nothing once the screen is destroyed.
  QPointer<XtreamLoginScreen> self(this);

  const AuthLayout layout = AuthLayout::of(this);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  column->addWidget(signin::kicker(t.t(QStringLiteral("xtream_kicker"))));
  column->addWidget(
      signin::label(t.t(QStringLiteral("xtream_heading")), authHeading(layout.titleSize)));
  column->addWidget(signin::label(t.t(QStringLiteral("xtream_intro")), authBody(15)));
  // Tapping the hint opens the TV portal sign-in route, if a router was given.
  column->addWidget(signin::hintStrip(t.t(QStringLiteral("xtream_phone_hint")), QString(), [self] {
    if (self && self->deps_.router) self->deps_.router->push(QStringLiteral("/login/tv-portal"));
  }));

  auto* fields = new QWidget;
  auto* fieldColumn = new QVBoxLayout(fields);
  fieldColumn->setContentsMargins(0, 0, 0, 0);
  fieldColumn->setSpacing(16);
  AuthIconField::Options nameOptions;
  nameOptions.textInputAction = TextInputAction::Next;
  fieldColumn->addWidget(new AuthIconField(name_, t.t(QStringLiteral("profile_name")),
                                           authIcon(AuthIcon::television), nameOptions));

  AuthIconField::Options hostOptions;
  hostOptions.hint = t.t(QStringLiteral("xtream_host_hint"));
  hostOptions.keyboardType = KeyboardType::Url;
  hostOptions.footnote = t.t(QStringLiteral("xtream_host_note"));
  // Enter in the host field runs the autofill at once instead of waiting for the debounce.
  hostOptions.onSubmitted = [self](const QString&) {
    if (self) fireAndForget(self->autofillFromHost(), "filling the form from its host");
  };
  auto* hostTrailing = new QWidget;
  auto* trailingRow = new QHBoxLayout(hostTrailing);
  trailingRow->setContentsMargins(0, 0, 0, 0);
  trailingRow->setSpacing(2);
  auto* paste = iconButton(AuthIcon::link, t.t(QStringLiteral("paste_from_clipboard")), [self] {
    if (self) self->pasteIntoHost();
  });
  paste->setObjectName(QStringLiteral("pasteButton"));
  auto* qr = iconButton(AuthIcon::qrCode, t.t(QStringLiteral("scan_qr_title")), [self] {
    if (self) fireAndForget(self->scanQr(), "scanning a QR code");
  });
  trailingRow->addWidget(paste);
  trailingRow->addWidget(qr);
  hostOptions.trailing = hostTrailing;
  // Opened to ask again for the password of a stored account: the keys start there.
  const bool asksPassword =
      !host_->text().isEmpty() && !user_->text().isEmpty() && pass_->text().isEmpty();
  // The host field takes the first focus unless the form was opened only to ask for a missing
  // password.
  hostOptions.autofocus = !asksPassword;
  auto* hostBox = new AuthIconField(host_, t.t(QStringLiteral("server_url")),
                                    authIcon(AuthIcon::link), hostOptions);
  hostBox->setObjectName(QStringLiteral("hostField"));
  fieldColumn->addWidget(hostBox);

  AuthIconField::Options userOptions;
  userOptions.textInputAction = TextInputAction::Next;
  fieldColumn->addWidget(new AuthIconField(user_, t.t(QStringLiteral("username")),
                                           authIcon(AuthIcon::person), userOptions));

  AuthIconField::Options passOptions;
  passOptions.obscure = true;
  passOptions.autofocus = asksPassword;
  passOptions.textInputAction = TextInputAction::Done;
  passOptions.onSubmitted = [self](const QString&) {
    if (self) fireAndForget(self->connectProfile(), "connecting the profile");
  };
  auto* eye = iconButton(AuthIcon::eye, QString(), [self] {
    if (self) self->toggleObscure();
  }, authMuted());
  eye->setObjectName(QStringLiteral("eyeButton"));
  // qobject_cast yields null if the tile's child is not a QLabel, and toggleObscure checks for
  // that before repainting.
  eyeGlyph_ = qobject_cast<QLabel*>(eye->child());
  passOptions.trailing = eye;
  passBox_ = new AuthIconField(pass_, t.t(QStringLiteral("password")), authIcon(AuthIcon::lock),
                               passOptions);
  fieldColumn->addWidget(passBox_);
  column->addWidget(new AuthGlassCard(fields, QMargins(20, 20, 20, 20)));

  auto* qrButton = signin::outlinedButton(
      QStringLiteral("qrButton"), t.t(QStringLiteral("scan_qr_button")), AuthIcon::qrCode, [self] {
        if (self) fireAndForget(self->scanQr(), "scanning a QR code");
      });
  column->addWidget(qrButton, 0, Qt::AlignLeft);
  errorLabel_ = signin::errorLabel();
  column->addWidget(errorLabel_);
  // The form's own line is true only while the vault keeps its key; otherwise the note says
  // instead that the password lasts as long as this run.
  QWidget* keeping =
      deps_.passwordsKept
          ? signin::iconLine(AuthIcon::lock, t.t(QStringLiteral("xtream_details_encrypted")))
          : signin::passwordNotKeptNote(t.t(QStringLiteral("password_not_kept")));
  column->addWidget(keeping);

  auto* header = signin::headerRow([self] {
    if (self) self->back();
  });
  // Page 0 is the scrolling form and page 1 the busy view. setBusy switches by these indexes, so
  // the order of the two addWidget calls matters.
  body_ = new QStackedWidget;
  body_->addWidget(signin::scrollColumn(header, content, AuthScene::kCtaMaxWidth,
                                        AuthScene::ctaPanelHeight(), int(layout.sidePadding)));
  // The cancel button on the busy view ends the running connect through its cancel token.
  body_->addWidget(signin::busyView(t.t(QStringLiteral("connecting")),
                                    t.t(QStringLiteral("cancel")), [this] { cancelConnect(); }));

  AuthCta::Options cta;
  cta.label = t.t(QStringLiteral("connect"));
  cta.icon = authIcon(AuthIcon::arrowForward);
  cta.onPressed = [self] {
    if (self) fireAndForget(self->connectProfile(), "connecting the profile");
  };
  cta_ = new AuthCta(cta);
  cta_->setObjectName(QStringLiteral("connectButton"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(signin::formRows(new AuthScene(QStringLiteral("scene-xtream"), body_, cta_)));

  // Attached after the initial texts, so that they arm nothing.
  connect(host_, &TextController::valueChanged, this, [this, last = host_->text()]() mutable {
    if (host_->text() == last) return;  // a caret move
    last = host_->text();
    onHostChanged();
  });
  connect(user_, &TextController::valueChanged, this, [this, last = user_->text()]() mutable {
    if (user_->text() == last) return;
    last = user_->text();
    // A user edit marks the username as edited in generations_, which mayWrite consults for later
    // autofills. Writes made by applyAutofill itself are not counted.
    if (!applyingAutofill_) generations_.edited(AutofillGenerations::username);
  });
  connect(pass_, &TextController::valueChanged, this, [this, last = pass_->text()]() mutable {
    if (pass_->text() == last) return;
    last = pass_->text();
    if (!applyingAutofill_) generations_.edited(AutofillGenerations::password);
  });
  // Starting a running single-shot QTimer restarts it, so the autofill runs once, kAutofillDelay
  // after the last host edit.
  debounce_.setSingleShot(true);
  debounce_.setTimerType(Qt::PreciseTimer);
  debounce_.setInterval(kAutofillDelay);
  connect(&debounce_, &QTimer::timeout, this, [this] {
    if (!applyingAutofill_) fireAndForget(autofillFromHost(), "filling the form from its host");
  });
  // A host passed in through args is parsed once the event loop runs, after construction has
  // finished. The valueChanged handlers are already attached by then.
  if (!host_->text().isEmpty()) {
    QTimer::singleShot(
        0, this, [this] { fireAndForget(autofillFromHost(), "filling the form from its host"); });
  }
}

// Stops any pending debounced autofill before the screen goes.
XtreamLoginScreen::~XtreamLoginScreen() { debounce_.stop(); }

// Changes made by the autofill itself, and any made while a connect is running (the connector's
// write-back), neither count as edits nor arm the debounce.
void XtreamLoginScreen::onHostChanged() {
  if (applyingAutofill_ || busy_) return;
  generations_.edited(AutofillGenerations::host);
  debounce_.start();
}

// Works in two stages. First the host text is parsed locally, and its credentials are applied at
// once if it holds a user name or a password. Then, only for a short link, the link is resolved
// over the network through the backend and the result is applied with the same ticket. Text that
// is neither changes nothing.
QCoro::Task<void> XtreamLoginScreen::autofillFromHost() {
  const QString text = trimText(host_->text());
  if (text.isEmpty()) co_return;
  // The ticket is taken before any await, so a field the user edits while a short link resolves
  // counts as edited after it.
  const AutofillGenerations::Ticket ticket = generations_.begin();
  const std::optional<ResolvedPlaylistUrl> parsed = PlaylistUrlResolver::tryParseCredentials(text);
  if (parsed && (!parsed->username.isEmpty() || !parsed->password.isEmpty()))
    applyAutofill(parsed->host, parsed->username, parsed->password, ticket);
  if (!PlaylistUrlResolver::isShortener(text)) co_return;
  std::shared_ptr<BackendApi> backend = deps_.connector.deps().backend;
  try {
    // guarded ties the resolve to the screen's lifetime. Its OwnerGone failure is the one kind not
    // swallowed below.
    const ResolvedPlaylistUrl r = co_await guarded(this, resolvePlaylistWithFallback(text, backend));
    applyAutofill(r.host, r.username, r.password, ticket);
  } catch (const OwnerGone&) {
    // Rethrown so a gone screen ends the task, while every other failure is dropped silently.
    throw;
  } catch (...) {
    // An autofill never shows a failure: the fields stay as they are.
  }
}

// Empty values never overwrite a field, and each field is written only if mayWrite allows it for
// this ticket. applyingAutofill_ stays true for the whole call, so the valueChanged handlers
// neither mark fields as edited nor restart the debounce.
void XtreamLoginScreen::applyAutofill(const QString& host, const QString& user, const QString& pass,
                                      const AutofillGenerations::Ticket& ticket) {
  applyingAutofill_ = true;
  using G = AutofillGenerations;
  if (!host.isEmpty() && generations_.mayWrite(ticket, G::host)) {
    const QString h = PlaylistUrlResolver::normalizeXtreamHost(host);
    // The normalised host replaces the text only when it differs from the trimmed current text,
    // which avoids a redundant rewrite when the host is already in that form.
    if (!h.isEmpty() && h != trimText(host_->text())) host_->setValue(TextValue{h, 0, 0});
  }
  if (!user.isEmpty() && generations_.mayWrite(ticket, G::username)) user_->setText(user);
  if (!pass.isEmpty() && generations_.mayWrite(ticket, G::password)) pass_->setText(pass);
  applyingAutofill_ = false;
}

// With no clipboard reader, or a blank clipboard, nothing happens. Otherwise the trimmed text is
// forced to http and parsed at once. The setText also passes through onHostChanged and restarts
// the debounce, so a second autofill follows after kAutofillDelay.
void XtreamLoginScreen::pasteIntoHost() {
  const QString clip = deps_.clipboardText ? deps_.clipboardText() : QString();
  if (isBlankText(clip)) return;
  host_->setText(PlaylistUrlResolver::forceHttp(trimText(clip)));
  fireAndForget(autofillFromHost(), "filling the form from its host");
}

// Flips the password field between hidden and shown and repaints the eye glyph to match.
void XtreamLoginScreen::toggleObscure() {
  obscure_ = !obscure_;
  passBox_->setObscure(obscure_);
  // An open eye while the password is hidden, a crossed one while it shows.
  if (eyeGlyph_)
    eyeGlyph_->setPixmap(
        paintAuthIcon(obscure_ ? AuthIcon::eye : AuthIcon::eyeOff, kIconButtonGlyph, authMuted(), 2.0));
}

// A dismissed scanner yields nullopt and ends here. An Xtream payload fills the fields directly
// under a fresh ticket. Any other raw text becomes the host and goes through the usual autofill. A
// payload that is neither is ignored.
QCoro::Task<void> XtreamLoginScreen::scanQr() {
  const std::optional<QString> text =
      co_await guarded(this, showQrScanner(this, deps_.l10n.t(QStringLiteral("xtream_qr_hint")),
                                           deps_.l10n.t(QStringLiteral("xtream_qr_title"))));
  if (!text) co_return;
  const ParsedQrPayload payload = ParsedQrPayload::parse(*text);
  if (payload.isXtream) {
    applyAutofill(payload.host.value_or(QString()), payload.username.value_or(QString()),
                  payload.password.value_or(QString()), generations_.begin());
  } else if (payload.raw) {
    host_->setText(*payload.raw);
    fireAndForget(autofillFromHost(), "filling the form from its host");
  }
}

// Pops the route, or goes to /playlists when there is nothing to pop.
void XtreamLoginScreen::back() { signin::popOr(deps_.router, QStringLiteral("/playlists")); }

// Stopping the debounce keeps a pending autofill from firing during a connect.
void XtreamLoginScreen::setBusy(bool busy) {
  busy_ = busy;
  body_->setCurrentIndex(busy ? 1 : 0);
  cta_->setBusy(busy);
  if (busy) debounce_.stop();
}

void XtreamLoginScreen::setError(std::optional<ErrorText> error) {
  error_ = std::move(error);
  signin::setError(errorLabel_, error_);
}

// Does nothing when no connect has started. Otherwise the running connect's token is cancelled
// with the reason "viewer".
void XtreamLoginScreen::cancelConnect() {
  if (connecting_) connecting_->cancel(QStringLiteral("viewer"));
}

// A tap or Enter while busy returns at once, so only one connect runs at a time. The form is
// hidden and the old error cleared before the connect starts.
QCoro::Task<void> XtreamLoginScreen::connectProfile() {
  if (busy_) co_return;
  setBusy(true);
  setError(std::nullopt);
  QPointer<XtreamLoginScreen> self(this);
  // Snapshot taken by value: edits made while connecting do not change what is sent.
  const XtreamFormFields fields{host_->text(), user_->text(), pass_->text(), name_->text()};
  // Lets the connector write corrected values back. Only fields whose text differs are set, and
  // nothing is set once the screen is gone. While busy_ is true, these writes do not arm the
  // autofill.
  const auto write = [self](const XtreamFormFields& f) {
    if (!self) return;
    if (self->host_->text() != f.host) self->host_->setText(f.host);
    if (self->user_->text() != f.username) self->user_->setText(f.username);
    if (self->pass_->text() != f.password) self->pass_->setText(f.password);
  };
  const PlaylistConnector connector = deps_.connector;
  // Captures copies of the connector, the fields and the write callback, so run does not reach
  // into the screen itself.
  std::function<QCoro::Task<void>(ConnectTarget)> run = [connector, fields, write](ConnectTarget target) {
    return connector.connectXtream(fields, write, std::move(target));
  };
  // A fresh token for each run, which cancelConnect uses.
  connecting_ = std::make_shared<HttpCancelToken>();
  QCoro::Task<std::optional<ErrorText>> task =
      signin::runConnect(QPointer<QObject>(this), deps_.router, deps_.l10n, run, connecting_);
  const std::optional<ErrorText> failure = co_await guarded(this, std::move(task));
  // The error is set before the form comes back, so the restored form already shows it.
  if (failure) setError(failure);
  setBusy(false);
  // The error sits below the fields: bring it above the pinned connect button.
  if (failure) signin::revealError(errorLabel_, AuthScene::ctaPanelHeight(), cta_->tile());
}

}  // namespace orvane
