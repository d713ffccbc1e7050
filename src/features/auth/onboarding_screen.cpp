/*
 * Builds the add-playlist method chooser: a scrollable column of five tappable method cards under
 * a brand mark and heading, with a back button held above the scroll area. Each card is a painted
 * body (icon badge, title, subtitle, chevron) wrapped in a FocusableTile whose tap either pushes a
 * sign-in route or starts a QR scan. A scan's text goes through handleQrText, which sends links to
 * the URL opener and Xtream or M3U payloads to their forms with prefilled route arguments. Every
 * action captures a QPointer to the screen, so a tap or scan that ends after the screen is deleted
 * does nothing.
 */
#include "features/auth/onboarding_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/utils/guarded_task.h"
#include "core/utils/parsed_qr_payload.h"
#include "features/auth/sign_in_parts.h"
#include "ui/auth/auth_icons.h"
#include "ui/auth/auth_layout.h"
#include "ui/auth/auth_scene.h"
#include "ui/auth/auth_text_styles.h"
#include "ui/brand_mark.h"
#include "ui/focus/focusable_tile.h"
#include "ui/qr_scanner_dialog.h"
#include "ui/routing/app_router.h"
#include "ui/theme/app_gradients.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

using Args = QHash<QString, QString>;

// The widest the column of method cards grows.
constexpr int kMethodColumnWidth = 560;

// The rounded square behind a card's icon, filled with the accent gradient.
class IconBadge : public QWidget {
 public:
  // The fixed 44 by 44 size matches paintEvent's layout: a 24-pixel glyph at offset 10 leaves 10
  // pixels on each side, 10 + 24 + 10 = 44.
  explicit IconBadge(AuthIcon icon) : icon_(icon) {
    setFixedSize(44, 44);
    setObjectName(QStringLiteral("methodIcon"));
    // Which icon it draws, for whoever checks the cards (tests, accessibility tools).
    setProperty("authIcon", int(icon));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(AppGradients::brand(authTeal(), r));
    p.drawRoundedRect(r, 12, 12);
    // The widget's device pixel ratio is passed along with the 24-pixel size, so the glyph follows
    // the screen the badge is on.
    const QPixmap glyph = paintAuthIcon(icon_, 24, authInk(), devicePixelRatioF());
    p.drawPixmap(QPointF(10, 10), glyph);
  }

 private:
  AuthIcon icon_;
};

// One method card; highlighted cards carry an accent tint, border and title.
class MethodCardBody : public QWidget {
 public:
  // `highlighted` decides both the title colour here and the fill and border drawn in paintEvent.
  MethodCardBody(AuthIcon icon, const QString& title, const QString& subtitle, bool highlighted)
      : highlighted_(highlighted) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 11, 16, 11);
    row->setSpacing(14);
    row->addWidget(new IconBadge(icon));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    QLabel* t = signin::label(title, authHeading(16, highlighted ? authTeal() : QColor(Qt::white)));
    // The title never wraps, so a long title is cut rather than making the card taller.
    t->setWordWrap(false);
    t->setObjectName(QStringLiteral("methodTitle"));
    QLabel* s = signin::label(subtitle, authBody(13));
    // The subtitle is capped at two lines' height plus 2 pixels, so a long hint is clipped instead
    // of growing the card.
    s->setMaximumHeight(s->fontMetrics().lineSpacing() * 2 + 2);
    lines->addWidget(t);
    lines->addWidget(s);
    row->addLayout(lines, 1);
    auto* chevron = new QLabel;
    chevron->setFixedSize(20, 20);
    // Unlike the badge glyph, the chevron is painted at a fixed ratio of 2.0 into its 20-pixel
    // label.
    chevron->setPixmap(paintAuthIcon(AuthIcon::arrowForward, 18, authMuted(), 2.0));
    row->addWidget(chevron);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 1-pixel inset keeps the border stroke, which is centred on the path, from being cut off
    // at the widget's edges.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = highlighted_ ? authTeal() : themeColor(kThemeGlass);
    // Highlighted cards get a 12% accent fill with a 1.5-pixel accent border; the others get a 5%
    // glass fill with a 1-pixel glass border.
    fill.setAlphaF(highlighted_ ? 0.12 : 0.05);
    p.setBrush(fill);
    if (highlighted_) {
      p.setPen(QPen(authTeal(), 1.5));
    } else {
      p.setPen(QPen(themeColor(kThemeGlass, 22), 1));
    }
    p.drawRoundedRect(r, 20, 20);
  }

 private:
  bool highlighted_;
};

}  // namespace

OnboardingScreen::OnboardingScreen(SignInDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("OnboardingScreen"));
  const L10n& t = deps_.l10n;
  const AuthLayout layout = AuthLayout::of(this);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  // The method cards span the column; a focused one grows past its sides by this much.
  const int room = FocusableTile::zoomOverflow(kMethodColumnWidth);
  column->setContentsMargins(room, 0, room, 0);
  column->setSpacing(10);
  // Full column width: centred at its own size hint, the wrapping tagline broke into two lines.
  column->addWidget(new BrandMark(layout.isShort ? 44 : 56, t.t(QStringLiteral("app_name")),
                                  t.t(QStringLiteral("tagline"))));
  column->addSpacing(8);
  // The heading is 80% of the layout's title size. Its text comes from title() once, here, so it
  // does not change if a session becomes ready while the screen is open.
  QLabel* heading = signin::label(title(), authHeading(layout.titleSize * 0.8), Qt::AlignHCenter);
  heading->setObjectName(QStringLiteral("onboardingTitle"));
  column->addWidget(heading);
  column->addSpacing(6);

  // Every card action and the back handler capture this guard instead of `this`, so an action that
  // runs after the screen is destroyed does nothing.
  QPointer<OnboardingScreen> self(this);
  // Builds one tap action per route. Each route is a string literal, so the captured `const char*`
  // stays valid for the whole run.
  const auto push = [self](const char* route) {
    return [self, route] {
      if (self && self->deps_.router) self->deps_.router->push(QLatin1String(route));
    };
  };
  // The order of this array sets the card order and the object names methodCard1 to methodCard5;
  // the loop below reads exactly five entries.
  const struct {
    AuthIcon icon;
    QString title;
    QString subtitle;
    std::function<void()> action;
  } methods[] = {
      {AuthIcon::qrScanner, t.t(QStringLiteral("method_qr_camera")),
       t.t(QStringLiteral("method_qr_camera_hint")),
       [self] {
         // The scan runs as a detached coroutine through fireAndForget, tagged with a short
         // description.
         if (self) fireAndForget(self->scanAndHandleQr(), "scanning a QR code");
       }},
      {AuthIcon::qrCode, t.t(QStringLiteral("method_phone")),
       t.t(QStringLiteral("method_phone_hint")), push("/login/tv-portal")},
      {AuthIcon::key, t.t(QStringLiteral("xtream_login")),
       t.t(QStringLiteral("method_xtream_hint")), push("/login/xtream")},
      {AuthIcon::link, t.t(QStringLiteral("m3u_url")), t.t(QStringLiteral("method_m3u_url_hint")),
       push("/login/m3u")},
      {AuthIcon::folderOpen, t.t(QStringLiteral("m3u_file")), t.t(QStringLiteral("method_m3u_file_hint")),
       push("/login/m3u-file")},
  };
  for (int i = 0; i < 5; ++i) {
    const bool first = i == 0;
    FocusableTile::Options o;
    o.onTap = methods[i].action;
    o.borderRadius = CornerRadii::all(20);
    o.focusBorderWidth = 3;
    // `first` drives both autofocus and the highlighted body, so the camera card is the one that
    // is both focused and tinted.
    o.autofocus = first;
    auto* card = new FocusableTile(
        new MethodCardBody(methods[i].icon, methods[i].title, methods[i].subtitle, first), o);
    card->setObjectName(QStringLiteral("methodCard%1").arg(i + 1));
    // cards_ keeps the tiles in creation order for cards().
    cards_ << card;
    column->addWidget(card);
  }
  column->addSpacing(8);
  column->addWidget(signin::label(t.t(QStringLiteral("legal_note")), authBody(12, authMuted()),
                                  Qt::AlignHCenter));

  // The header's back action calls back(), which pops a page or, when there is none below, leaves
  // for home or the playlists.
  auto* header = signin::headerRow([self] {
    if (self) self->back();
  });
  // The back button stays in reach while the cards scroll.
  auto* page = new QWidget;
  auto* pageLayout = new QVBoxLayout(page);
  const int side = int(layout.sidePadding);
  pageLayout->setContentsMargins(0, 20, 0, 0);
  pageLayout->setSpacing(0);
  auto* headerHolder = new QWidget;
  auto* headerLayout = new QVBoxLayout(headerHolder);
  headerLayout->setContentsMargins(side, 0, side, 0);
  headerLayout->addWidget(header);
  pageLayout->addWidget(headerHolder);
  // The scroll column gets stretch factor 1, so it takes all the height left under the header.
  pageLayout->addWidget(signin::scrollColumn(nullptr, content, kMethodColumnWidth, 24, side), 1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new AuthScene(QStringLiteral("scene-onboarding"), page));
}

QString OnboardingScreen::title() const {
  // A missing sessionReady callback counts as no session, which gives "get_started".
  const bool ready = deps_.sessionReady && deps_.sessionReady();
  return deps_.l10n.t(ready ? QStringLiteral("add_playlist") : QStringLiteral("get_started"));
}

// Pops when the router has a page below. Otherwise it uses go: to "/home" when a session is ready,
// else to "/playlists". Without a router it does nothing.
void OnboardingScreen::back() {
  if (!deps_.router) return;
  if (deps_.router->canPop()) {
    deps_.router->pop();
    return;
  }
  const bool ready = deps_.sessionReady && deps_.sessionReady();
  deps_.router->go(ready ? QStringLiteral("/home") : QStringLiteral("/playlists"));
}

QCoro::Task<void> OnboardingScreen::scanAndHandleQr() {
  const std::optional<QString> text =
      co_await guarded(this, showQrScanner(this, deps_.l10n.t(QStringLiteral("qr_sign_in_hint")),
                                           deps_.l10n.t(QStringLiteral("qr_sign_in_title"))));
  // A dismissed scanner yields no text, and then nothing follows.
  if (!text) co_return;
  handleQrText(*text);
}

void OnboardingScreen::handleQrText(const QString& text) {
  const ParsedQrPayload payload = ParsedQrPayload::parse(text);
  AppRouter* router = deps_.router;
  // Links are checked first. A link payload with raw text ends here, even when there is no opener
  // or its scheme is not openable, so it never reaches a sign-in form.
  if (payload.isLink && payload.raw) {
    // Only web links are opened; any other scheme is dropped.
    if (const std::optional<QUrl> url = signin::openableLink(payload); url && deps_.openUrl)
      deps_.openUrl(*url);
    return;
  }
  // Everything below needs navigation, so without a router the scanned text is dropped.
  if (!router) return;
  if (payload.isXtream) {
    // Only the parts the payload carries are inserted, so the Xtream form gets no keys for missing
    // ones.
    Args extra;
    if (payload.host) extra.insert(QStringLiteral("host"), *payload.host);
    if (payload.username) extra.insert(QStringLiteral("username"), *payload.username);
    if (payload.password) extra.insert(QStringLiteral("password"), *payload.password);
    router->push(QStringLiteral("/login/xtream"), extra);
  } else if (payload.isM3u && payload.m3uUrl) {
    router->push(QStringLiteral("/login/m3u"), Args{{QStringLiteral("url"), *payload.m3uUrl}});
  } else if (payload.raw) {
    router->push(QStringLiteral("/login/m3u"), Args{{QStringLiteral("url"), *payload.raw}});
  }
}

}  // namespace orvane
