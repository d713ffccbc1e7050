#include "ui/transient_notice.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include "ui/dialog_surface.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/focusable_tile.h"
#include "ui/focus/remote_keys.h"
#include "ui/glow_effect.h"
#include "ui/modal_overlay.h"
#include "ui/theme/app_decorations.h"
#include "ui/theme/app_theme_host.h"

namespace orvane {

namespace {

constexpr int kBottomMargin = 24;
constexpr int kSideMargin = 16;
constexpr int kMaxWidth = 560;

}  // namespace

TransientNotice::TransientNotice(QWidget* window, const QString& text, NoticeAction* action)
    : QWidget(window) {
  setObjectName(QStringLiteral("transientNotice"));
  // A plain notice lets the pointer through to the page under it.
  if (!action) setAttribute(Qt::WA_TransparentForMouseEvents);
  label_ = new QLabel(text, this);
  label_->setObjectName(QStringLiteral("transientNoticeText"));
  label_->setWordWrap(true);
  shadow_ = new GlowEffect(this);
  setGraphicsEffect(shadow_);
  applyTheme();
  connect(AppThemeHost::instance(), &AppThemeHost::themeChanged, this,
          &TransientNotice::applyTheme);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->addWidget(label_, 1);
  if (action) {
    QPointer<TransientNotice> self(this);
    action_ = makeDialogButton(
        QStringLiteral("transientNoticeAction"), action->label, false,
        [self, onTap = std::move(action->onTap)] {
          if (!self || self->closed_) return;
          self->answered_ = true;
          self->dismiss();
          if (onTap) onTap();
        },
        window);
    layout->addWidget(action_, 0, Qt::AlignVCenter);
  }
  window->installEventFilter(this);
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("noticeLapse"));
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &TransientNotice::lapse);
}

TransientNotice* TransientNotice::current(QWidget* context) {
  if (!context) return nullptr;
  const auto found = context->window()->findChildren<TransientNotice*>(
      QString(), Qt::FindDirectChildrenOnly);
  for (TransientNotice* notice : found)
    if (notice->isVisible()) return notice;
  return nullptr;
}

TransientNotice* TransientNotice::showIn(QWidget* context, const QString& text,
                                         std::chrono::milliseconds duration) {
  return open(context, text, nullptr, duration);
}

TransientNotice* TransientNotice::showIn(QWidget* context, const QString& text,
                                         NoticeAction action, std::chrono::milliseconds duration) {
  return open(context, text, &action, duration);
}

TransientNotice* TransientNotice::offerUndo(QWidget* context, const QString& text,
                                            NoticeAction undo,
                                            std::function<QWidget*()> keysBackTo) {
  TransientNotice* notice = open(context, text, &undo, kDuration);
  if (!notice) return nullptr;
  notice->keysBackTo_ = std::move(keysBackTo);
  notice->takeKeys();
  return notice;
}

TransientNotice* TransientNotice::open(QWidget* context, const QString& text, NoticeAction* action,
                                       std::chrono::milliseconds duration) {
  if (!context) return nullptr;
  QWidget* window = context->window();
  for (TransientNotice* old :
       window->findChildren<TransientNotice*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (old->isVisible()) old->dismiss();
  }
  auto* notice = new TransientNotice(window, text, action);
  notice->place();
  notice->show();
  notice->raise();
  if (duration > kUntilDismissed) {
    notice->timer_->start(duration);
  } else {
    // Back reaches the page only after it has closed this notice.
    notice->staysUntilDismissed_ = true;
    qApp->installEventFilter(notice);
  }
  return notice;
}

QString TransientNotice::text() const { return label_->text(); }

void TransientNotice::setText(const QString& text, const QString& actionLabel) {
  label_->setText(text);
  if (action_ && !actionLabel.isEmpty())
    if (auto* face = action_->findChild<QLabel*>()) face->setText(actionLabel);
  place();
}

void TransientNotice::takeKeys() {
  if (!action_) return;
  QWidget* window = parentWidget();
  // A dialog over the page keeps the keys; the undo is then reached once it closes.
  if (focus::activeTrap(window)) return;
  QWidget* focused = window->focusWidget();
  if (focused) {
    keysWere_ = focused;
    keysWereAt_ = focus::windowRect(focused);
    for (QWidget* w = focused->parentWidget(); w && w != window; w = w->parentWidget())
      keysWereWithin_.append(w);
  }
  holdsKeys_ = true;
  if (!staysUntilDismissed_) qApp->installEventFilter(this);
  action_->setFocus(Qt::OtherFocusReason);
  // The viewer moving the keys away lets go of them; a notice whose time is up then leaves.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!holdsKeys_ || !now || now->window() != this->window() || isAncestorOf(now)) return;
    holdsKeys_ = false;
    if (lapsed_) dismiss();
  });
}

bool TransientNotice::holdsKeysNow() const {
  QWidget* focused = QApplication::focusWidget();
  return holdsKeys_ && focused && isAncestorOf(focused);
}

// Its time is up: a notice still holding the keys stays until the viewer moves away, answers it
// or presses Escape, since the next key is meant for it.
void TransientNotice::lapse() {
  lapsed_ = true;
  if (!holdsKeysNow()) dismiss();
}

// The control that had the keys, else the one nearest its place in the nearest container of it
// still shown.
void TransientNotice::giveKeysBack() {
  if (!holdsKeys_) return;
  holdsKeys_ = false;
  QWidget* focused = parentWidget()->focusWidget();
  // The viewer took the keys elsewhere meanwhile: they stay there.
  if (focused && focused->isVisible() && !isAncestorOf(focused)) return;
  const auto takes = [](const QWidget* w) { return w && w->isVisible() && focus::canTakeFocus(w); };
  if (QWidget* given = keysBackTo_ ? keysBackTo_() : nullptr; takes(given)) {
    given->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (takes(keysWere_)) {
    keysWere_->setFocus(Qt::OtherFocusReason);
    return;
  }
  QList<QPointer<QWidget>> within = keysWereWithin_;
  within.append(QPointer<QWidget>(parentWidget()));
  for (const QPointer<QWidget>& container : within) {
    if (!container || !container->isVisible()) continue;
    QWidget* nearest = nullptr;
    qreal best = 0;
    for (QWidget* node : focus::traversalDescendants(container)) {
      if (isAncestorOf(node) || !focus::isEligible(node) || !focus::isShown(node)) continue;
      const QPointF d = focus::windowRect(node).center() - keysWereAt_.center();
      const qreal distance = d.x() * d.x() + d.y() * d.y();
      if (!nearest || distance < best) {
        nearest = node;
        best = distance;
      }
    }
    if (nearest) {
      focus::giveFocus(nearest);
      return;
    }
  }
}

void TransientNotice::dismiss() {
  if (closed_) return;
  closed_ = true;
  timer_->stop();
  // Handed back first: hidden with the keys, the notice would give them to the next tab stop.
  giveKeysBack();
  hide();
  deleteLater();
  Q_EMIT closed(answered_);
}

void TransientNotice::applyTheme() {
  const AppTheme& theme = currentAppTheme();
  label_->setFont(theme.font(TextRole::bodyMedium));
  QPalette pal = label_->palette();
  pal.setColor(QPalette::WindowText, theme.snackBar.text);
  label_->setPalette(pal);
  syncShadow();
  update();
}

// The floating bar's elevation as a soft dark shadow below it.
void TransientNotice::syncShadow() {
  const SnackBarStyle& style = currentAppTheme().snackBar;
  shadow_->setGlow(
      QRectF(rect()), style.radius,
      {{themeColor(kThemeScrim, 110), QPointF(0, style.elevation / 2), 2 * style.elevation}});
}

void TransientNotice::place() {
  QWidget* window = parentWidget();
  const int width = std::min(kMaxWidth, std::max(0, window->width() - 2 * kSideMargin));
  const int actionWidth = action_ ? action_->sizeHint().width() + 8 : 0;
  label_->setFixedWidth(std::max(0, width - 32 - actionWidth));
  adjustSize();
  const int w = std::max(width, 0);
  setGeometry((window->width() - w) / 2, window->height() - height() - kBottomMargin, w,
              height());
  syncShadow();
}

// Escape or Back pressed in this notice's window, unless a dialog over the page holds the focus;
// a notice that closes by itself hears it only while it holds the keys.
bool TransientNotice::dismissesOn(QObject* receiver, QEvent* event) const {
  if (event->type() != QEvent::KeyPress || !isVisible()) return false;
  QWidget* focused = QApplication::focusWidget();
  if (!staysUntilDismissed_ && !holdsKeysNow()) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (!isBackKey(key->key()) || key->isAutoRepeat()) return false;
  // Each key once: at the focus widget, or at the window when nothing has focus.
  QWidget* first = focused ? focused : parentWidget();
  if (receiver != first || first->window() != parentWidget()->window()) return false;
  for (QWidget* w = focused; w; w = w->parentWidget())
    if (qobject_cast<ModalOverlay*>(w)) return false;
  return true;
}

bool TransientNotice::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  if (dismissesOn(watched, event)) {
    dismiss();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TransientNotice::paintEvent(QPaintEvent*) {
  const SnackBarStyle& style = currentAppTheme().snackBar;
  QPainter painter(this);
  paintBoxDecoration(painter, QRectF(rect()),
                     {style.fill, style.radius, style.border, style.borderWidth, {}});
}

}  // namespace orvane
