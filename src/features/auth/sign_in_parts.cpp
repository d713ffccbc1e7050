/*
 * Builds the widgets and helpers the sign-in screens share: styled labels, an error line and its
 * scrolling into view, header and page bars, a centred see-through scroll column, tappable strips,
 * outlined buttons and the password-keeping line. Widgets come back without a parent, except where
 * one is passed to label or errorLabel, for the caller to place. runConnect drives one connect
 * coroutine for a form and turns its outcome into error texts. It holds the form, router and
 * window through QPointer, since any of them may go away while it awaits.
 */
#include "features/auth/sign_in_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/app_brand_lockup.h"
#include "ui/auth/auth_back_button.h"
#include "ui/auth/auth_icons.h"
#include "ui/auth/auth_text_styles.h"
#include "ui/busy_spinner.h"
#include "ui/focus/focus_traversal_group.h"
#include "ui/focus/focusable_tile.h"
#include "ui/focus/form_rows_focus_policy.h"
#include "ui/routing/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/transient_notice.h"

namespace orvane::signin {

// Every text on these screens goes through here: the style's font at the app's text scale, its
// colour as the palette's WindowText, and word wrap, so long translations break rather than widen
// the form.
QLabel* label(const QString& text, const TextStyle& style, Qt::Alignment alignment,
              QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setFont(style.font(appTextScale()));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, style.color);
  l->setPalette(pal);
  l->setAlignment(alignment);
  l->setWordWrap(true);
  return l;
}

// Starts empty and hidden; setError is what fills and shows it.
QLabel* errorLabel(QWidget* parent) {
  QLabel* l = label(QString(), authBody(14, QColor::fromRgba(kThemeError)), Qt::AlignLeft, parent);
  l->setObjectName(QStringLiteral("signInError"));
  l->hide();
  return l;
}

void setError(QLabel* l, const std::optional<ErrorText>& error) {
  // Shown only for an error with a headline: an error whose headline is empty hides the label just
  // as no error does. Both parts are escaped before going into rich text, so a server message with
  // "<" shows as text, not markup. For example, headline "Wrong password" and detail "401" give
  // the headline, a line break and "401" in small muted type.
  const bool shown = error && !error->headline.isEmpty();
  QString html;
  if (shown) {
    html = error->headline.toHtmlEscaped();
    if (!error->detail.isEmpty()) {
      html += QStringLiteral("<br><span style=\"font-size:small; color:%1\">%2</span>")
                  .arg(authMuted().name(), error->detail.toHtmlEscaped());
    }
  }
  l->setTextFormat(Qt::RichText);
  l->setText(html);
  l->setVisible(shown);
}

// Does nothing for a missing or hidden label. Walks up the parents to the nearest QScrollArea;
// without one, only the focus moves.
void revealError(QLabel* l, int coveredBelow, QWidget* retry) {
  if (!l || l->isHidden()) return;
  QScrollArea* scroll = nullptr;
  for (QWidget* w = l->parentWidget(); w && !scroll; w = w->parentWidget())
    scroll = qobject_cast<QScrollArea*>(w);
  if (scroll && scroll->widget()) {
    // Laid out first: a label just shown has no place yet.
    if (QLayout* layout = scroll->widget()->layout()) layout->activate();
    // Worked example: with a viewport of 600 and coveredBelow 120, shown is 480. A label at top
    // 900 and 40 high has bottom 940. With the bar at 300, 956 exceeds 780, so the bar goes to
    // 476, leaving the label's bottom 16 pixels above the covered strip. The second check runs
    // last, so when the label is taller than the room, its top wins.
    constexpr int kMargin = 16;
    const int top = l->mapTo(scroll->widget(), QPoint(0, 0)).y();
    const int bottom = top + l->sizeHint().height();
    const int shown = std::max(0, scroll->viewport()->height() - coveredBelow);
    QScrollBar* bar = scroll->verticalScrollBar();
    if (bottom + kMargin > bar->value() + shown) bar->setValue(bottom + kMargin - shown);
    if (top - kMargin < bar->value()) bar->setValue(std::max(0, top - kMargin));
  }
  // Focus moves even when there was nothing to scroll, so Enter retries at once.
  if (retry) retry->setFocus(Qt::OtherFocusReason);
}

// With an empty back there is no button. The trailing stretch keeps the brand at the left however
// wide the row is.
QWidget* headerRow(std::function<void()> back) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);
  if (back) {
    auto* button = new AuthBackButton(std::move(back));
    button->setObjectName(QStringLiteral("signInBack"));
    layout->addWidget(button);
  }
  layout->addWidget(new AppBrandLockup(36, std::nullopt, AppBrandLayout::row));
  layout->addStretch(1);
  return row;
}

// The dot is part of the label's own text, so it wraps and aligns with it.
QWidget* kicker(const QString& text, Qt::Alignment alignment) {
  return label(QStringLiteral("●  ") + text, authBody(12, authTeal()), alignment);
}

// The holder's margins give sidePadding on both sides, 20 on top and bottomRoom below, which is
// the room a caller leaves for controls pinned over the bottom. Content sits between two stretches
// with factor 100 against their 1 each. It therefore takes the width up to maxWidth and stays
// centred once the window is wider.
QWidget* scrollColumn(QWidget* header, QWidget* content, int maxWidth, int bottomRoom,
                      int sidePadding) {
  auto* scroll = new QScrollArea;
  // The arrows move between the controls, which scroll themselves into view: the area itself
  // never holds the keys.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  // The holder follows the viewport's width, so the centring stretches see the real width and only
  // height scrolls.
  scroll->setWidgetResizable(true);
  // See-through, so that the scene's backdrop shows behind the form.
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  scroll->viewport()->setAutoFillBackground(false);
  auto* holder = new QWidget;
  holder->setAttribute(Qt::WA_TranslucentBackground);
  auto* outer = new QVBoxLayout(holder);
  outer->setContentsMargins(sidePadding, 20, sidePadding, bottomRoom);
  outer->setSpacing(18);
  if (header) outer->addWidget(header);
  auto* centre = new QHBoxLayout;
  centre->addStretch(1);
  content->setMaximumWidth(maxWidth);
  centre->addWidget(content, 100);
  centre->addStretch(1);
  outer->addLayout(centre);
  // The last stretch takes any spare height, so a short form keeps to the top instead of spreading
  // out.
  outer->addStretch(1);
  scroll->setWidget(holder);
  holder->setAutoFillBackground(false);  // setWidget turns it on
  return scroll;
}

// With a subtitle, the title turns teal and a second line follows; without one, the single title
// line is muted. The tile gets onTap as its action and a 14-pixel corner radius matching
// outlinedButton.
QWidget* hintStrip(const QString& title, const QString& subtitle, std::function<void()> onTap) {
  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(12);
  auto* icon = new QLabel;
  icon->setFixedSize(24, 24);
  icon->setPixmap(paintAuthIcon(AuthIcon::qrCode, 22, authTeal(), 2.0));
  row->addWidget(icon);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(2);
  lines->addWidget(label(title, authBody(14, subtitle.isEmpty() ? authMuted() : authTeal())));
  if (!subtitle.isEmpty()) lines->addWidget(label(subtitle, authBody(13)));
  row->addLayout(lines, 1);
  auto* chevron = new QLabel;
  chevron->setFixedSize(20, 20);
  chevron->setPixmap(paintAuthIcon(AuthIcon::arrowForward, 18, authMuted(), 2.0));
  row->addWidget(chevron);
  FocusableTile::Options o;
  o.onTap = std::move(onTap);
  o.borderRadius = CornerRadii::all(14);
  auto* tile = new FocusableTile(body, o);
  tile->setObjectName(QStringLiteral("signInPortalHint"));
  return tile;
}

QWidget* formRows(QWidget* form) {
  // The group takes ownership of the policy through the unique_ptr.
  return new FocusTraversalGroup(std::make_unique<FormRowsFocusPolicy>(), form);
}

QLabel* passwordNotKeptNote(const QString& text) {
  QLabel* l = label(text, authBody(13, QColor(0xFF, 0xC8, 0x57)));
  l->setObjectName(QStringLiteral("passwordNotKept"));
  return l;
}

// The caller turns this key into text and passes that with the same flag to passwordKeepingLine,
// so the sentence and its look agree.
QString passwordKeepingKey(bool kept) {
  return kept ? QStringLiteral("password_kept_encrypted") : QStringLiteral("password_not_kept");
}

// A kept password gets a muted lock row; otherwise the warning-coloured note stands alone, without
// an icon.
QWidget* passwordKeepingLine(bool kept, const QString& text) {
  if (!kept) return passwordNotKeptNote(text);
  QWidget* row = iconLine(AuthIcon::lock, text);
  row->setObjectName(QStringLiteral("passwordKept"));
  return row;
}

QCoro::Task<std::optional<ErrorText>> runConnect(
    QPointer<QObject> form, AppRouter* router, L10n l10n,
    std::function<QCoro::Task<void>(ConnectTarget)> connect,
    std::shared_ptr<HttpCancelToken> cancel) {
  // The success action checks this pointer, so it does nothing once the router is gone.
  QPointer<AppRouter> guardedRouter(router);
  // Shared between the target's fallback callback and this coroutine, so a reason recorded during
  // the connect is still here after it returns.
  auto fellBack = std::make_shared<std::exception_ptr>();
  ConnectTarget target{form,
                       [guardedRouter] {
                         if (guardedRouter) guardedRouter->go(QStringLiteral("/home"));
                       },
                       std::move(cancel),
                       [fellBack](std::exception_ptr why) { *fellBack = std::move(why); }};
  // The notice goes to the window, which outlives the form the connect leaves.
  QPointer<QWidget> window;
  // The window is taken before awaiting, because the form may be destroyed by the time the connect
  // ends.
  if (auto* widget = qobject_cast<QWidget*>(form.data())) window = widget->window();
  std::optional<ErrorText> failure;
  try {
    co_await connect(target);
  } catch (...) {
    // Any exception ends here. A cancel, or a failure after the form is gone, gives none;
    // otherwise the error's texts come back. The fallback notice is never shown after a failure.
    const std::exception_ptr error = std::current_exception();
    if (form && errorKindOf(error) != ErrorKind::cancelled) failure = describeError(error, l10n);
    co_return failure;
  }
  // Reached only on success. When the connect recorded a fallback reason, a notice that stays
  // until dismissed puts that reason's headline into the translated sentence at {reason}, and
  // failure is still empty.
  if (*fellBack && window) {
    const QString text =
        l10n.t(QStringLiteral("signin_stored_as_export"))
            .replace(QLatin1String("{reason}"), describeError(*fellBack, l10n).headline);
    TransientNotice::showIn(window, text, TransientNotice::kUntilDismissed);
  }
  co_return failure;
}

void popOr(AppRouter* router, const QString& fallback) {
  // With no router, nothing happens.
  if (router) router->popOr(fallback);
}

std::optional<QUrl> openableLink(const ParsedQrPayload& payload) {
  // Only a payload marked as a link and carrying raw text is considered.
  if (!payload.isLink || !payload.raw) return std::nullopt;
  // StrictMode rejects loosely formed text instead of repairing it. A URL without a host, or with
  // any scheme other than http or https, gives none. The scheme is compared lowercased, so an
  // upper-case "HTTPS" passes too.
  const QUrl url(*payload.raw, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
  return url;
}

// Stretches above and below centre the spinner and text vertically. Without onCancel there is no
// button, and cancelLabel goes unused.
QWidget* busyView(const QString& text, const QString& cancelLabel, std::function<void()> onCancel) {
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("signInBusy"));
  auto* column = new QVBoxLayout(view);
  column->addStretch(1);
  auto* spinner = new BusySpinner(36, authTeal(), 3.0);
  column->addWidget(spinner, 0, Qt::AlignHCenter);
  column->addSpacing(14);
  column->addWidget(label(text, authBody(15, QColor::fromRgba(kThemeTextLight)), Qt::AlignHCenter));
  if (onCancel) {
    column->addSpacing(18);
    column->addWidget(outlinedButton(QStringLiteral("signInCancel"), cancelLabel, std::nullopt,
                                     std::move(onCancel)),
                      0, Qt::AlignHCenter);
  }
  column->addStretch(1);
  return view;
}

QWidget* outlinedButton(const QString& objectName, const QString& text, std::optional<AuthIcon> icon,
                        std::function<void()> onTap) {
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("outlinedBody"));
  // The border comes from a style sheet selected by the body's object name, so it does not cascade
  // to the label inside. The tile carries the caller's objectName and the tap.
  body->setStyleSheet(QStringLiteral("#outlinedBody { border: 1.5px solid %1; border-radius: 14px; }")
                          .arg(authTeal().name()));
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(16, 10, 18, 10);
  row->setSpacing(10);
  if (icon) {
    auto* glyph = new QLabel;
    glyph->setFixedSize(20, 20);
    glyph->setPixmap(paintAuthIcon(*icon, 20, authTeal(), 2.0));
    row->addWidget(glyph);
  }
  row->addWidget(label(text, authHeading(14, authTeal())));
  FocusableTile::Options o;
  o.onTap = std::move(onTap);
  o.borderRadius = CornerRadii::all(14);
  auto* tile = new FocusableTile(body, o);
  tile->setObjectName(objectName);
  return tile;
}

QWidget* iconLine(AuthIcon icon, const QString& text) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* glyph = new QLabel;
  glyph->setFixedSize(18, 18);
  glyph->setPixmap(paintAuthIcon(icon, 16, authMuted(), 2.0));
  glyph->setObjectName(QStringLiteral("iconLineGlyph"));
  QLabel* sentence = label(text, authBody(13, authMuted()));
  // The icon leads the sentence: on its right when it reads right to left, the page staying
  // left to right.
  if (text.isRightToLeft()) {
    // AlignAbsolute keeps this alignment at the right edge, since the row itself stays left to
    // right.
    sentence->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    layout->addWidget(sentence, 1);
    layout->addWidget(glyph);
  } else {
    layout->addWidget(glyph);
    layout->addWidget(sentence, 1);
  }
  return row;
}

// Unlike headerRow, this bar always has a back button. The title takes the stretch, which pushes
// trailing to the right end.
QWidget* appBar(const QString& title, std::function<void()> back, QWidget* trailing) {
  auto* bar = new QWidget;
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);
  auto* button = new AuthBackButton(std::move(back));
  button->setObjectName(QStringLiteral("signInBack"));
  layout->addWidget(button);
  QLabel* heading = label(title, authHeading(22));
  heading->setObjectName(QStringLiteral("appBarTitle"));
  layout->addWidget(heading, 1);
  if (trailing) layout->addWidget(trailing);
  return bar;
}

}  // namespace orvane::signin
