/*
 * Builds the phone sign-in page. It starts the local portal service, shows the portal address as a
 * QR code and as text, and turns a form sent from a phone into a stored playlist profile once the
 * viewer accepts it in a dialog. The four pages (starting, failed, wide, narrow) are built once
 * and stacked in one card. refresh picks the visible page from phase() and narrow_, and pushes
 * url_, the local-only flag and the status state into every copy of the code, address label, badge
 * and status line. startServer and handleIncomingPayload change starting_, url_, processing_ and
 * statusMessage_, then call refresh. maskUrlCredentials and portalSubmissionSummary keep passwords
 * out of the confirmation text.
 */
#include "features/auth/tv_web_portal_screen.h"

#include <QCoroSignal>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QUuid>
#include <QVBoxLayout>

#include "core/errors/error_text.h"
#include "core/utils/guarded_task.h"
#include "core/utils/text_rules.h"
#include "features/auth/sign_in_parts.h"
#include "ui/auth/auth_layout.h"
#include "ui/auth/auth_scene.h"
#include "ui/auth/auth_text_styles.h"
#include "ui/busy_spinner.h"
#include "ui/confirm_dialog.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/focusable_tile.h"
#include "ui/qr_code_view.h"
#include "ui/routing/app_router.h"
#include "ui/transient_notice.h"

namespace orvane {

namespace {

// Every hidden credential becomes this same fixed text, so its length says nothing about the
// secret's length.
const QString kMask = QStringLiteral("••••");

QLabel* plainLabel(const QString& text, const TextStyle& style, Qt::Alignment alignment = Qt::AlignLeft) {
  QLabel* l = signin::label(text, style, alignment);
  // Parts of these texts come from the network: never read them as markup.
  l->setTextFormat(Qt::PlainText);
  return l;
}

// A fixed square the same size as the painted pixmap, so the icon is never scaled by the layout.
QLabel* iconLabel(AuthIcon icon, int size, const QColor& color) {
  auto* l = new QLabel;
  l->setFixedSize(size, size);
  l->setPixmap(paintAuthIcon(icon, size, color, 2.0));
  return l;
}

// A line with an icon in front.
QWidget* iconRow(AuthIcon icon, const QString& text, const QColor& iconColor, const TextStyle& style) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(iconLabel(icon, 20, iconColor), 0, Qt::AlignTop);
  layout->addWidget(plainLabel(text, style), 1);
  return row;
}

// Shown in place of the network badge when no network address was found.
QLabel* localOnlyNote(const L10n& t) {
  QLabel* note = plainLabel(t.t(QStringLiteral("portal_local_only")),
                            authBody(13, QColor::fromRgba(kThemeError)));
  note->setObjectName(QStringLiteral("portalLocalOnly"));
  return note;
}

// The pill sits in a holder with a trailing stretch, so it hugs its text instead of spanning the
// column. Word wrap is off to keep it on one line.
QWidget* networkBadge(const L10n& t) {
  auto* badge = new QWidget;
  badge->setObjectName(QStringLiteral("portalBadge"));
  badge->setAttribute(Qt::WA_StyledBackground);
  badge->setStyleSheet(QStringLiteral("#portalBadge { background: %1; border-radius: 14px; }")
                           .arg(withOpacity(authTeal(), 0.14).name(QColor::HexArgb)));
  auto* layout = new QHBoxLayout(badge);
  layout->setContentsMargins(12, 6, 14, 6);
  layout->setSpacing(8);
  layout->addWidget(iconLabel(AuthIcon::wifi, 18, authTeal()));
  QLabel* text = plainLabel(t.t(QStringLiteral("portal_same_network")), authBody(13, authTeal()));
  text->setWordWrap(false);
  layout->addWidget(text);
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(badge);
  row->addStretch(1);
  return holder;
}

// Any type other than xtream is shown as "M3U".
QString kindOf(const TvPortalPayload& p) {
  return p.type == PlaylistType::xtream ? QStringLiteral("Xtream") : QStringLiteral("M3U");
}

}  // namespace

QString maskUrlCredentials(const QString& url) {
  static const QRegularExpression secretQuery(
      QStringLiteral("([?&;](?:password|passwd|pass|pwd)=)[^&#;]*"),
      QRegularExpression::CaseInsensitiveOption);
  QString out = url;
  // The authority runs to the first "/", "?" or "#" after "//"; its user part to its last "@"
  // (a password may hold "@" itself).
  const qsizetype slashes = out.indexOf(QLatin1String("//"));
  // Without "//" the authority scan starts at 0, and the user part is never masked because of the
  // slashes check below.
  const qsizetype from = slashes < 0 ? 0 : slashes + 2;
  qsizetype end = from;
  while (end < out.size() && out[end] != u'/' && out[end] != u'?' && out[end] != u'#') ++end;
  // Searching back from the authority's last character means an "@" in the path or query is never
  // taken. The at >= from check keeps the match inside the authority.
  const qsizetype at = out.lastIndexOf(u'@', end - 1);
  if (slashes >= 0 && at >= from) {
    const qsizetype colon = out.indexOf(u':', from);
    if (colon >= 0 && colon < at) {
      out.replace(colon + 1, at - colon - 1, kMask);
      // The replacement changed the string's length, so the authority's end is scanned again from
      // the "@".
      end = out.indexOf(u'@', colon) + 1;
      while (end < out.size() && out[end] != u'/' && out[end] != u'?' && out[end] != u'#') ++end;
    }
  }
  // A path of two segments or more can be an account ("/user/pass/…", "/live/user/pass/1.ts"):
  // every segment is masked; a single file name stays.
  qsizetype pathEnd = end;
  while (pathEnd < out.size() && out[pathEnd] != u'?' && out[pathEnd] != u'#') ++pathEnd;
  const QString path = out.mid(end, pathEnd - end);
  QStringList segments = path.split(u'/');
  int named = 0;
  // Only non-empty segments count, so "/list.m3u" and "/list.m3u/" both count 1 and stay unmasked.
  for (const QString& segment : segments) named += segment.isEmpty() ? 0 : 1;
  if (named >= 2) {
    for (QString& segment : segments)
      if (!segment.isEmpty()) segment = kMask;
    // Joining the split list keeps the empty segments, so the leading and doubled slashes stay
    // where they were.
    out.replace(end, pathEnd - end, segments.join(u'/'));
  }
  // Key names match in any case. A value runs to the next "&", "#" or ";", and "\1" keeps the
  // separator and key, as in "&pwd=".
  out.replace(secretQuery, QStringLiteral("\\1") + kMask);
  return out;
}

// payload.password is never read here. Xtream forms show the server and user, and other kinds show
// the list address. Both addresses pass through maskUrlCredentials.
QString portalSubmissionSummary(const TvPortalPayload& p, const L10n& t) {
  // Every value came from the phone: isolated, so its own direction controls turn nothing here.
  const auto line = [&t](const char* label, const QString& value) {
    return t.directed(t.t(QLatin1String(label)) + QStringLiteral(": ") + value);
  };
  QStringList lines;
  lines << line("portal_offer_profile", isolatedText(p.name))
        << line("portal_offer_kind", kindOf(p));
  if (p.type == PlaylistType::xtream) {
    lines << line("portal_offer_server",
                  isolatedText(maskUrlCredentials(p.host.value_or(QString()))));
    lines << line("portal_offer_user", isolatedText(p.username.value_or(QString())));
  } else {
    lines << line("portal_offer_list",
                  isolatedText(maskUrlCredentials(p.m3uUrl.value_or(QString()))));
  }
  return lines.join(u'\n');
}

// The status line: a spinner while a submission is handled, a failure text, or the waiting dot.
class TvWebPortalScreen::StatusLine : public QWidget {
 public:
  StatusLine() {
    setObjectName(QStringLiteral("portalStatus"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(10);
    spinner_ = new BusySpinner(16, authTeal(), 2.0);
    dot_ = new QLabel;
    dot_->setFixedSize(10, 10);
    dot_->setStyleSheet(QStringLiteral("background: #22c55e; border-radius: 5px;"));
    text_ = plainLabel(QString(), authBody(14));
    row->addWidget(spinner_, 0, Qt::AlignVCenter);
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    row->addWidget(text_, 1);
  }

  // The spinner shows only while processing, and the dot only when neither processing nor failing.
  // The text colour is muted by default, teal while processing, and the error colour when failing.
  // refresh never passes both flags as true.
  void display(bool processing, const QString& text, bool failure) {
    spinner_->setVisible(processing);
    dot_->setVisible(!processing && !failure);
    text_->setText(text);
    QColor color = QColor::fromRgba(kThemeTextMuted);
    if (processing) color = authTeal();
    if (failure) color = QColor::fromRgba(kThemeError);
    QPalette pal = text_->palette();
    pal.setColor(QPalette::WindowText, color);
    text_->setPalette(pal);
  }

 private:
  BusySpinner* spinner_;
  QLabel* dot_;
  QLabel* text_;
};

// portPlan_ is declared before service_, so portal.ports is copied before portal is moved into the
// service. The service is a child of this page.
TvWebPortalScreen::TvWebPortalScreen(SignInDeps deps, TvWebPortalService::Options portal,
                                     QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      portPlan_(portal.ports),
      service_(new TvWebPortalService(std::move(portal), this)) {
  setObjectName(QStringLiteral("TvWebPortalScreen"));
  // The back action does nothing once the router is gone.
  QPointer<AppRouter> router(deps_.router);
  QWidget* bar = signin::appBar(deps_.l10n.t(QStringLiteral("method_phone")),
                                [router] { signin::popOr(router, QStringLiteral("/onboarding")); });

  auto* card = new QWidget;
  card->setObjectName(QStringLiteral("portalCard"));
  card->setAttribute(Qt::WA_StyledBackground);
  card->setStyleSheet(QStringLiteral("#portalCard { background: rgba(255,255,255,0.05); border-radius: 24px;"
                                     " border: 1px solid rgba(255,255,255,0.09); }"));
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->setContentsMargins(28, 28, 28, 28);
  // Hidden pages take no room in a box layout, so the card fits the page it shows (a stacked
  // widget would size it for the largest).
  pages_ = {buildStarting(), buildFailed(), buildPortal(false), buildPortal(true)};
  for (QWidget* page : pages_) cardLayout->addWidget(page);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QWidget* column = signin::scrollColumn(bar, card, 720, 24, int(AuthLayout::of(this).sidePadding));
  outer->addWidget(new AuthScene(QStringLiteral("scene-tv-portal"), column));
  // starting_ starts out true, so the first refresh shows the spinner page before the server is
  // asked to start.
  refresh();
  fireAndForget(startServer(), "starting the phone portal");
}

TvWebPortalScreen::~TvWebPortalScreen() {
  // Dropping the payload connection before disposing the service means no handler is started from
  // this page afterwards.
  disconnect(subscription_);
  service_->dispose();
}

QWidget* TvWebPortalScreen::buildStarting() {
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("portalStarting"));
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 24, 0, 24);
  column->setSpacing(16);
  column->addWidget(new BusySpinner(36, authTeal(), 3.0), 0, Qt::AlignHCenter);
  column->addWidget(plainLabel(deps_.l10n.t(QStringLiteral("portal_starting")),
                               authBody(15, QColor::fromRgba(kThemeTextLight)), Qt::AlignHCenter));
  return view;
}

QWidget* TvWebPortalScreen::buildFailed() {
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("portalFailed"));
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 16, 0, 16);
  column->setSpacing(12);
  column->addWidget(iconLabel(AuthIcon::wifiOff, 56, authMuted()), 0, Qt::AlignHCenter);
  // The start fails only when every port is taken (without a network it serves this computer).
  const QList<quint16>& ports = portPlan_;
  // Built from the first and last entries of the list. For example, [8080, 8081, 8082] gives
  // "8080–8082", a single port gives "8080", and an empty list gives an empty range.
  const QString range = ports.isEmpty() ? QString()
                        : ports.size() == 1
                            ? QString::number(ports.first())
                            : QStringLiteral("%1–%2").arg(ports.first()).arg(ports.last());
  QLabel* heading = plainLabel(deps_.l10n.t(QStringLiteral("portal_ports_busy")), authHeading(20),
                               Qt::AlignHCenter);
  heading->setObjectName(QStringLiteral("portalFailedTitle"));
  column->addWidget(heading);
  column->addWidget(
      plainLabel(deps_.l10n.directed(deps_.l10n.t(QStringLiteral("portal_ports_busy_hint"))
                                         .replace(QLatin1String("{ports}"), isolatedText(range))),
                 authBody(14), Qt::AlignHCenter));
  column->addSpacing(8);
  // The retry action checks that the page still exists before restarting the portal.
  QPointer<TvWebPortalScreen> self(this);
  QWidget* retry = signin::outlinedButton(
      QStringLiteral("portalRetry"), deps_.l10n.t(QStringLiteral("portal_retry")),
      AuthIcon::refresh, [self] {
        if (self) fireAndForget(self->startServer(), "starting the phone portal");
      });
  // Marks the control that takeKeys looks up through focus::entryFocus when it hands the keys to
  // this page.
  focus::setEntryFocus(retry);
  column->addWidget(retry, 0, Qt::AlignHCenter);
  return view;
}

// Called once for the wide page and once for the narrow one. Each call adds its label to
// urlLabels_, so refresh keeps both addresses in step.
QWidget* TvWebPortalScreen::urlBar() {
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("portalUrlBar"));
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setStyleSheet(QStringLiteral("#portalUrlBar { background: rgba(0,0,0,0.35); border-radius: 14px;"
                                    " border: 1px solid rgba(255,255,255,0.10); }"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(14, 6, 6, 6);
  row->setSpacing(8);
  auto* text = new QLabel;
  text->setObjectName(QStringLiteral("portalUrl"));
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setBold(true);
  mono.setPointSizeF(11);
  text->setFont(mono);
  QPalette pal = text->palette();
  pal.setColor(QPalette::WindowText, QColor::fromRgba(kThemeTextLight));
  text->setPalette(pal);
  // Selectable with the pointer only: the keys go to the controls, never to a text.
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text->setFocusPolicy(Qt::NoFocus);
  urlLabels_ << text;
  row->addWidget(text, 1);
  QPointer<TvWebPortalScreen> self(this);
  FocusableTile::Options o;
  // The copy tile checks that the page still exists before copying.
  o.onTap = [self] {
    if (self) self->copyUrl();
  };
  o.borderRadius = CornerRadii::all(10);
  auto* copy = new FocusableTile(iconLabel(AuthIcon::copy, 22, authTeal()), o);
  copy->setObjectName(QStringLiteral("portalCopy"));
  focus::setEntryFocus(copy);
  copy->setToolTip(deps_.l10n.t(QStringLiteral("copy")));
  row->addWidget(copy, 0, Qt::AlignVCenter);
  return bar;
}

// The code, status line, badge and local-only note of each variant are appended to the member
// lists. The wide variant puts the code beside the steps; the narrow one stacks them with shorter
// texts and icons.
QWidget* TvWebPortalScreen::buildPortal(bool narrow) {
  auto* view = new QWidget;
  view->setObjectName(narrow ? QStringLiteral("portalNarrow") : QStringLiteral("portalWide"));
  auto* code = new QrCodeView(narrow ? kNarrowCode : kWideCode);
  codes_ << code;
  auto* status = new StatusLine;
  statusLines_ << status;
  const TextStyle step = authBody(15, QColor::fromRgba(kThemeTextLight));
  const TextStyle muted = authBody(13);
  const L10n& t = deps_.l10n;
  // Both lambdas record the widget for refresh and hand it back, so they can wrap an addWidget
  // argument.
  const auto badge = [this](QWidget* w) {
    badges_ << w;
    return w;
  };
  const auto localOnly = [this](QWidget* w) {
    localOnlyNotes_ << w;
    return w;
  };
  if (!narrow) {
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(28);
    row->addWidget(code, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    column->addWidget(badge(networkBadge(t)));
    column->addWidget(localOnly(localOnlyNote(t)));
    column->addWidget(plainLabel(t.t(QStringLiteral("portal_step_scan")), step));
    column->addWidget(plainLabel(t.t(QStringLiteral("portal_step_address")), muted));
    column->addWidget(urlBar());
    column->addWidget(plainLabel(t.t(QStringLiteral("portal_step_send")), step));
    column->addWidget(status);
    column->addStretch(1);
    row->addLayout(column, 1);
    return view;
  }
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  column->addWidget(badge(networkBadge(t)));
  column->addWidget(localOnly(localOnlyNote(t)));
  column->addWidget(code, 0, Qt::AlignHCenter);
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("portalSteps"));
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(QStringLiteral("#portalSteps { background: rgba(255,255,255,0.04); border-radius: 16px; }"));
  auto* steps = new QVBoxLayout(box);
  steps->setContentsMargins(14, 14, 14, 14);
  steps->setSpacing(10);
  steps->addWidget(
      iconRow(AuthIcon::camera, t.t(QStringLiteral("portal_step_scan_short")), authTeal(), step));
  steps->addWidget(plainLabel(t.t(QStringLiteral("portal_step_address_short")), muted));
  steps->addWidget(urlBar());
  steps->addWidget(
      iconRow(AuthIcon::send, t.t(QStringLiteral("portal_step_send_short")), authTeal(), step));
  column->addWidget(box);
  column->addWidget(status);
  return view;
}

TvWebPortalScreen::Phase TvWebPortalScreen::phase() const {
  if (starting_) return Phase::starting;
  // Once starting is over, a start that gave no address counts as failed.
  return url_ ? Phase::waiting : Phase::failed;
}

QString TvWebPortalScreen::statusText() const {
  // While processing, a set message is progress text such as "portal_received"; otherwise it is a
  // failure text.
  if (processing_)
    return statusMessage_.value_or(deps_.l10n.t(QStringLiteral("portal_signing_in")));
  if (statusMessage_) return *statusMessage_;
  return deps_.l10n.t(QStringLiteral("portal_waiting"));
}

// Follows narrow_ even while the starting or failed page is shown.
int TvWebPortalScreen::shownCodeSize() const { return narrow_ ? kNarrowCode : kWideCode; }

void TvWebPortalScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // With kWideFrom at 620, a width of 619 is narrow and 620 is wide. refresh runs only when the
  // width crosses that line.
  const bool narrow = width() < kWideFrom;
  if (narrow != narrow_) {
    narrow_ = narrow;
    refresh();
  }
}

void TvWebPortalScreen::refresh() {
  int page = 0;
  switch (phase()) {
    case Phase::starting: page = 0; break;
    case Phase::failed: page = 1; break;
    case Phase::waiting: page = narrow_ ? 3 : 2; break;
  }
  // A control of a part about to hide hands the keys to the part shown (copy to copy), not to
  // the next tab stop.
  QWidget* focused = window()->focusWidget();
  bool handOver = false;
  for (int i = 0; i < pages_.size(); ++i) {
    // Clearing focus inside a page about to hide makes takeKeys(true) move the keys to the shown
    // page's control.
    if (i != page && focused && pages_[i]->isAncestorOf(focused)) {
      focused->clearFocus();
      handOver = true;
    }
  }
  for (int i = 0; i < pages_.size(); ++i) pages_[i]->setVisible(i == page);
  takeKeys(handOver);
  // With no address the code and labels get an empty text.
  const QString url = url_.value_or(QString());
  for (QrCodeView* code : codes_) code->setText(url);
  for (QLabel* label : urlLabels_) label->setText(url);
  const bool local = service_->localOnly();
  for (QWidget* b : badges_) b->setVisible(!local);
  for (QWidget* n : localOnlyNotes_) n->setVisible(local);
  // This counts as a failure only when nothing is processing and a message remains, which is the
  // failure text left by handleIncomingPayload.
  const bool failure = !processing_ && statusMessage_.has_value();
  for (StatusLine* line : statusLines_) line->display(processing_, statusText(), failure);
}

// The page's control for the phase it shows (copy, retry) takes the keys when they were handed
// over or nothing shown holds them; else the back button.
void TvWebPortalScreen::takeKeys(bool handOver) {
  // A hidden page takes no keys; showEvent calls this again once the page appears.
  if (!isVisible()) return;
  const QWidget* focused = window()->focusWidget();
  // Focus already on a visible widget is kept unless a hand-over was asked for.
  if (!handOver && focused && focused->isVisible()) return;
  QWidget* entry = focus::entryFocus(this);
  // Falls back to the back tile by object name when no entry control is found.
  if (!entry) entry = findChild<QWidget*>(QStringLiteral("authBackTile"));
  if (entry) entry->setFocus(Qt::OtherFocusReason);
}

void TvWebPortalScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  takeKeys(false);
}

QCoro::Task<void> TvWebPortalScreen::startServer() {
  // Clearing the message drops any earlier sign-in failure, and the spinner page shows while the
  // start runs.
  starting_ = true;
  statusMessage_.reset();
  refresh();
  QCoro::Task<std::optional<QString>> start = service_->start();
  // If the page is destroyed during the start, the guarded await leaves the coroutine and nothing
  // below runs.
  const std::optional<QString> url = co_await guarded(this, std::move(start));
  url_ = url;
  starting_ = false;
  // Dropping the earlier connection first means a retry does not leave two handlers per payload.
  // The connection is made even when the start failed.
  disconnect(subscription_);
  subscription_ = connect(
      service_, &TvWebPortalService::payloadReceived, this, [this](const TvPortalPayload& payload) {
        fireAndForget(handleIncomingPayload(payload), "taking the phone's sign-in");
      });
  refresh();
}

QCoro::Task<void> TvWebPortalScreen::handleIncomingPayload(TvPortalPayload payload) {
  // A form that arrives while another is being handled is dropped, not queued.
  if (processing_) co_return;
  processing_ = true;
  const L10n& t = deps_.l10n;
  statusMessage_ = t.t(QStringLiteral("portal_received"));
  refresh();

  // The wording depends on whether passwords are kept, as decided by deps_.passwordsKept.
  const QString keeping = t.t(signin::passwordKeepingKey(deps_.passwordsKept));
  ConfirmDialogTexts texts{
      t.t(QStringLiteral("portal_offer_title")),
      portalSubmissionSummary(payload, t) + QStringLiteral("\n\n") + keeping +
          QStringLiteral("\n\n") + t.t(QStringLiteral("portal_offer_question")),
      t.t(QStringLiteral("portal_offer_reject")), t.t(QStringLiteral("portal_offer_accept"))};
  // Anyone on the network can send a form: the dialog opens on the safe choice.
  QPointer<ConfirmDialog> dialog = new ConfirmDialog(this, texts);
  dialog->cancelButton()->setFocus(Qt::OtherFocusReason);
  // The closed signal's value is the viewer's answer; true means accept.
  const bool accepted = co_await guarded(this, qCoro(dialog.data(), &ConfirmDialog::closed));
  // A rejection returns the page to the waiting state with no message.
  if (!accepted) {
    processing_ = false;
    statusMessage_.reset();
    refresh();
    co_return;
  }

  PlaylistProfile profile;
  // Each accepted form gets a fresh id, so sending the same form twice gives two profiles.
  profile.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  // An empty name falls back to the kind label, as in kindOf.
  profile.name = payload.name.isEmpty()
                     ? (payload.type == PlaylistType::xtream ? QStringLiteral("Xtream") : QStringLiteral("M3U"))
                     : payload.name;
  profile.type = payload.type;
  profile.host = payload.host;
  profile.username = payload.username;
  profile.password = payload.password;
  profile.m3uUrl = payload.m3uUrl;
  profile.createdAt = deps_.connector.deps().clock->now();

  QPointer<AppRouter> router(deps_.router);
  // The callback routes to "/home" only if the router still exists.
  ConnectTarget target{QPointer<QObject>(this), [router] {
                         if (router) router->go(QStringLiteral("/home"));
                       }};
  const PlaylistConnector connector = deps_.connector;
  std::exception_ptr failure;
  try {
    QCoro::Task<void> store = connector.storeAndOpen(profile, target);
    co_await guarded(this, std::move(store));
  } catch (const OwnerGone&) {
    // The page is gone, so there is no state left to update.
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  // On success processing_ stays true, so any further forms are ignored while the app leaves the
  // page.
  if (!failure) co_return;
  processing_ = false;
  // The reason is the failure's kind in the app's words, never the exception's English.
  const L10n& words = deps_.l10n;
  statusMessage_ = words.directed(
      words.t(QStringLiteral("portal_sign_in_failed"))
          .replace(QLatin1String("{reason}"), describeError(failure, words).headline));
  refresh();
}

void TvWebPortalScreen::copyUrl() {
  // Without an address there is nothing to copy. When one exists, the notice shows even if no
  // copyText function was given.
  if (!url_) return;
  if (deps_.copyText) deps_.copyText(*url_);
  TransientNotice::showIn(this, deps_.l10n.t(QStringLiteral("portal_url_copied")),
                          std::chrono::seconds(2));
}

}  // namespace orvane
