/*
 * Form for adding an M3U playlist by address: a name field defaulting to "M3U" and an address
 * field filled by typing, pasting or scanning a QR code. A stacked body shows the form or a busy
 * view while connectProfile runs, and the busy view's cancel stops the run through the connecting_
 * token. A note under the address appears when the link will be stored as typed, and the
 * password-keeping line hides whenever it would contradict that note. Callbacks that outlive a
 * call hold a QPointer and do nothing once the form is gone.
 */
#include "features/auth/m3u_url_login_screen.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "core/utils/guarded_task.h"
#include "core/utils/http_client.h"
#include "core/utils/parsed_qr_payload.h"
#include "core/utils/playlist_url_resolver.h"
#include "core/utils/text_rules.h"
#include "features/auth/sign_in_parts.h"
#include "storage/profile_store.h"
#include "ui/adaptive_text_field.h"
#include "ui/auth/auth_cta.h"
#include "ui/auth/auth_layout.h"
#include "ui/auth/auth_scene.h"
#include "ui/auth/auth_text_styles.h"
#include "ui/focus/focusable_tile.h"
#include "ui/qr_scanner_dialog.h"
#include "ui/routing/app_router.h"
#include "ui/text_controller.h"
#include "ui/theme/app_theme.h"

namespace orvane {

M3uUrlLoginScreen::M3uUrlLoginScreen(SignInDeps deps, const QHash<QString, QString>& args,
                                     QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("M3uUrlLoginScreen"));
  const L10n& t = deps_.l10n;
  const QString givenName = args.value(QStringLiteral("name"));
  url_ = new TextController(args.value(QStringLiteral("url")), this);
  // An absent or empty name argument falls back to "M3U".
  name_ = new TextController(givenName.isEmpty() ? QStringLiteral("M3U") : givenName, this);
  QPointer<M3uUrlLoginScreen> self(this);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  column->addWidget(signin::hintStrip(t.t(QStringLiteral("m3u_phone_title")),
                                      t.t(QStringLiteral("m3u_phone_hint")), [self] {
                                        if (self && self->deps_.router)
                                          self->deps_.router->push(QStringLiteral("/login/tv-portal"));
                                      }));
  AdaptiveTextField::Options nameOptions;
  nameOptions.decoration.labelText = t.t(QStringLiteral("profile_name"));
  nameOptions.textInputAction = TextInputAction::Next;
  auto* nameInput = new AdaptiveTextField(name_, nameOptions);
  nameInput->setObjectName(QStringLiteral("nameInput"));
  column->addWidget(nameInput);

  AdaptiveTextField::Options urlOptions;
  urlOptions.decoration.labelText = t.t(QStringLiteral("playlist_url"));
  urlOptions.decoration.hintText = QStringLiteral("https://…");
  urlOptions.keyboardType = KeyboardType::Url;
  urlOptions.textInputAction = TextInputAction::Done;
  urlOptions.autofocus = true;
  // Pressing Done in the address field starts the same connect as the button; the busy_ check
  // inside stops a second start.
  urlOptions.onSubmitted = [self](const QString&) {
    if (self) fireAndForget(self->connectProfile(), "connecting the profile");
  };
  auto* qrAction = new QAction(t.t(QStringLiteral("scan_qr_title")), this);
  qrAction->setToolTip(t.t(QStringLiteral("scan_qr_title")));
  qrAction->setIcon(authIcon(AuthIcon::qrCode, authTeal()));
  // The QAction connections use this as context, so they are dropped when the form is destroyed.
  connect(qrAction, &QAction::triggered, this,
          [this] { fireAndForget(scanQr(), "scanning a QR code"); });
  auto* pasteAction = new QAction(t.t(QStringLiteral("paste_from_clipboard")), this);
  pasteAction->setToolTip(t.t(QStringLiteral("paste_from_clipboard")));
  pasteAction->setIcon(authIcon(AuthIcon::link, authTeal()));
  connect(pasteAction, &QAction::triggered, this, [this] { pasteIntoUrl(); });
  urlOptions.decoration.suffixActions = {qrAction, pasteAction};
  urlInput_ = new AdaptiveTextField(url_, urlOptions);
  urlInput_->setObjectName(QStringLiteral("urlInput"));
  column->addWidget(urlInput_);

  errorLabel_ = signin::errorLabel();
  column->addWidget(errorLabel_);
  passwordKeeping_ = signin::passwordKeepingLine(
      deps_.passwordsKept, t.t(signin::passwordKeepingKey(deps_.passwordsKept)));
  column->addWidget(passwordKeeping_);
  // A password the address holds where none can be told apart (deep in its path) is not
  // withheld: the link is stored as typed, and the form says so.
  keptAsTyped_ =
      signin::label(t.t(QStringLiteral("m3u_link_kept_as_typed")), authBody(13, authMuted()));
  keptAsTyped_->setObjectName(QStringLiteral("linkKeptAsTyped"));
  keptAsTyped_->setWordWrap(true);
  column->addWidget(keptAsTyped_);
  // Run once for the address passed in the arguments, then again on every change.
  showWhetherKeptAsTyped();
  connect(url_, &TextController::valueChanged, this, &M3uUrlLoginScreen::showWhetherKeptAsTyped);
  AuthCta::Options cta;
  cta.label = t.t(QStringLiteral("connect"));
  cta.icon = authIcon(AuthIcon::arrowForward);
  cta.onPressed = [self] {
    if (self) fireAndForget(self->connectProfile(), "connecting the profile");
  };
  connectButton_ = new AuthCta(cta);
  auto* connectButton = connectButton_;
  connectButton->setObjectName(QStringLiteral("connectButton"));
  column->addWidget(connectButton);

  // The QR tile is built here so it can be handed to the app bar as its trailing widget.
  auto* qrTile = [&] {
    auto* glyph = new QLabel;
    glyph->setFixedSize(32, 32);
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setPixmap(paintAuthIcon(AuthIcon::qrCode, 22, authTeal(), 2.0));
    FocusableTile::Options o;
    o.onTap = [self] {
      if (self) fireAndForget(self->scanQr(), "scanning a QR code");
    };
    o.borderRadius = CornerRadii::all(16);
    auto* tile = new FocusableTile(glyph, o);
    tile->setToolTip(t.t(QStringLiteral("scan_qr_title")));
    return tile;
  }();
  AppRouter* router = deps_.router;
  QWidget* bar = signin::appBar(t.t(QStringLiteral("m3u_url")),
                                [router] {
                                  if (router && router->canPop()) router->pop();
                                },
                                qrTile);
  body_ = new QStackedWidget;
  // Page 0 is the form and page 1 the busy view; setBusy switches between them by those indexes.
  body_->addWidget(signin::scrollColumn(bar, content, 640, 24, int(AuthLayout::of(this).sidePadding)));
  body_->addWidget(signin::busyView(t.t(QStringLiteral("connecting")),
                                    t.t(QStringLiteral("cancel")), [this] { cancelConnect(); }));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(signin::formRows(new AuthScene(QStringLiteral("scene-m3u"), body_)));
}

bool M3uUrlLoginScreen::keepsLinkAsTyped(const QString& link) {
  // forceHttp is applied before parsing, as for pasted text. An invalid address or one whose
  // password ProfileStore can find is not kept as typed.
  const QUrl url(PlaylistUrlResolver::forceHttp(trimText(link)));
  if (!url.isValid() || ProfileStore::carriesPassword(url.toString())) return false;
  // Two or more segments after the host could hold an account that nothing tells apart.
  return url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts).size() >= 2;
}

void M3uUrlLoginScreen::showWhetherKeptAsTyped() {
  const bool asTyped = keepsLinkAsTyped(url_->text());
  keptAsTyped_->setVisible(asTyped);
  // Without a key store the password would be kept only while the app runs, but a link kept as
  // typed is stored whole: that sentence would contradict the one below it.
  passwordKeeping_->setVisible(deps_.passwordsKept || !asTyped);
}

void M3uUrlLoginScreen::pasteIntoUrl() {
  // A missing clipboard callback counts as an empty clipboard, and blank text leaves the field
  // unchanged.
  const QString clip = deps_.clipboardText ? deps_.clipboardText() : QString();
  if (isBlankText(clip)) return;
  url_->setText(PlaylistUrlResolver::forceHttp(trimText(clip)));
}

QCoro::Task<void> M3uUrlLoginScreen::scanQr() {
  const std::optional<QString> text =
      co_await guarded(this, showQrScanner(this, deps_.l10n.t(QStringLiteral("m3u_qr_hint")),
                                           deps_.l10n.t(QStringLiteral("m3u_qr_title"))));
  // No text, as when the scanner closes without a result, leaves the address field as it was.
  if (!text) co_return;
  applyQrText(*text);
}

void M3uUrlLoginScreen::applyQrText(const QString& text) {
  const ParsedQrPayload payload = ParsedQrPayload::parse(text);
  // Prefers the payload's M3U address, then its raw text, then the scanned text itself.
  url_->setText(trimText(payload.m3uUrl.value_or(payload.raw.value_or(text))));
}

void M3uUrlLoginScreen::setBusy(bool busy) {
  busy_ = busy;
  body_->setCurrentIndex(busy ? 1 : 0);
}

void M3uUrlLoginScreen::cancelConnect() {
  // Only acts while a connect has created a token; the cancel is tagged "viewer".
  if (connecting_) connecting_->cancel(QStringLiteral("viewer"));
}

QCoro::Task<void> M3uUrlLoginScreen::connectProfile() {
  // Guards against a second run from the button and the Done key at once.
  if (busy_) co_return;
  setBusy(true);
  error_.reset();
  signin::setError(errorLabel_, error_);
  QPointer<M3uUrlLoginScreen> self(this);
  const M3uUrlFormFields fields{url_->text(), name_->text()};
  // Lets the connector rewrite the address field; the QPointer check drops the write once the form
  // is gone.
  const auto write = [self](const M3uUrlFormFields& f) {
    if (self) self->url_->setText(f.url);
  };
  const PlaylistConnector connector = deps_.connector;
  std::function<QCoro::Task<void>(ConnectTarget)> run = [connector, fields, write](ConnectTarget target) {
    return connector.connectM3uUrl(fields, write, std::move(target));
  };
  // A fresh token for each attempt, so a cancel reaches only the current run.
  connecting_ = std::make_shared<HttpCancelToken>();
  QCoro::Task<std::optional<ErrorText>> task =
      signin::runConnect(QPointer<QObject>(this), deps_.router, deps_.l10n, run, connecting_);
  const std::optional<ErrorText> failure = co_await guarded(this, std::move(task));
  // On success the error cleared at the start stays cleared.
  if (failure) {
    error_ = failure;
    signin::setError(errorLabel_, failure);
  }
  setBusy(false);
  // Revealed after switching back to the form page, so the label and button it points at are on
  // the page being shown.
  if (failure) signin::revealError(errorLabel_, 0, connectButton_->tile());
}

}  // namespace orvane
