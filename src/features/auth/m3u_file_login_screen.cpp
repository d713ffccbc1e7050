#include "features/auth/m3u_file_login_screen.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/utils/guarded_task.h"
#include "features/auth/sign_in_parts.h"
#include "ui/auth/auth_cta.h"
#include "ui/auth/auth_icons.h"
#include "ui/auth/auth_layout.h"
#include "ui/auth/auth_scene.h"
#include "ui/auth/auth_text_styles.h"
#include "ui/focus/focusable_tile.h"
#include "ui/routing/app_router.h"

namespace orvane {

M3uFileLoginScreen::M3uFileLoginScreen(SignInDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("M3uFileLoginScreen"));
  const L10n& t = deps_.l10n;
  QPointer<M3uFileLoginScreen> self(this);
  AppRouter* router = deps_.router;

  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  const int side = int(AuthLayout::of(this).sidePadding);
  outer->setContentsMargins(side, 20, side, 24);
  outer->setSpacing(16);
  outer->addWidget(signin::appBar(t.t(QStringLiteral("m3u_file")), [router] {
    if (router && router->canPop()) router->pop();
  }));
  pickButton_ = signin::outlinedButton(QStringLiteral("pickButton"), t.t(QStringLiteral("pick_file")),
                                       std::nullopt, [self] {
                                         if (self) self->pick();
                                       });
  outer->addWidget(pickButton_, 0, Qt::AlignLeft);
  pathLabel_ = signin::label(QString(), authBody(14, authMuted()));
  pathLabel_->setObjectName(QStringLiteral("pickedPath"));
  pathLabel_->hide();
  outer->addWidget(pathLabel_);
  errorLabel_ = signin::errorLabel();
  outer->addWidget(errorLabel_);
  outer->addStretch(1);
  connect_ = new AuthCta(AuthCta::Options{});
  connect_->setObjectName(QStringLiteral("connectButton"));
  outer->addWidget(connect_);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(signin::formRows(new AuthScene(QStringLiteral("scene-m3u-file"), page)));
  refresh();
}

void M3uFileLoginScreen::refresh() {
  pathLabel_->setText(path_.value_or(QString()));
  pathLabel_->setVisible(path_.has_value());
  signin::setError(errorLabel_, error_);
  AuthCta::Options o;
  o.label = deps_.l10n.t(busy_ ? QStringLiteral("connecting") : QStringLiteral("connect"));
  o.icon = authIcon(AuthIcon::arrowForward);
  o.busy = busy_;
  // Without a picked file the button has no action and draws faded.
  if (path_) {
    QPointer<M3uFileLoginScreen> self(this);
    o.onPressed = [self] {
      if (self && self->canConnect())
        fireAndForget(self->connectProfile(), "connecting the profile");
    };
  }
  connect_->setOptions(o);
}

void M3uFileLoginScreen::pick() {
  if (!deps_.pickFile) return;
  // The file dialog runs its own event loop, in which the form may be closed and freed, and the
  // picker it holds with it: the call runs on a copy.
  const QPointer<M3uFileLoginScreen> self(this);
  const auto pickFile = deps_.pickFile;
  const std::optional<QString> picked = pickFile(this);
  if (!self) return;
  // The picker is a modal window: ours gets the focus back only when it is activated again, which
  // nothing does without a window manager, and the next arrow would then start over at the top of
  // the page (the back button). The keys stay where the pick began.
  activateWindow();
  pickButton_->setFocus(Qt::OtherFocusReason);
  if (!picked) return;
  path_ = picked;
  refresh();
}

QCoro::Task<void> M3uFileLoginScreen::connectProfile() {
  if (!path_ || busy_) co_return;
  busy_ = true;
  error_.reset();
  refresh();
  const PlaylistConnector connector = deps_.connector;
  const QString path = *path_;
  std::function<QCoro::Task<void>(ConnectTarget)> run = [connector, path](ConnectTarget target) {
    return connector.connectM3uFile(path, std::move(target));
  };
  QCoro::Task<std::optional<ErrorText>> task =
      signin::runConnect(QPointer<QObject>(this), deps_.router, deps_.l10n, run);
  const std::optional<ErrorText> failure = co_await guarded(this, std::move(task));
  error_ = failure;
  busy_ = false;
  refresh();
  if (failure) signin::revealError(errorLabel_, 0, connect_->tile());
}

}  // namespace orvane
