#include "ui/modal_overlay.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/focus/directional_focus.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/remote_keys.h"

namespace orvane {

namespace {

bool isInside(const QWidget* widget, const QWidget* container) {
  return widget && (widget == container || container->isAncestorOf(widget));
}

}  // namespace

ModalOverlay* ModalOverlay::topmost(const QWidget* window) {
  return qobject_cast<ModalOverlay*>(focus::activeTrap(window));
}

ModalOverlay::ModalOverlay(QWidget* context, bool backdropDismisses)
    : QWidget(context->window()),
      previousFocus_(QApplication::focusWidget()),
      previousFocusName_(previousFocus_ ? previousFocus_->objectName() : QString()),
      backdropDismisses_(backdropDismisses) {
  setAttribute(Qt::WA_DeleteOnClose);
  // Arrow keys search only inside the layer, and nothing beneath it is a place to land on.
  focus::setFocusTrap(this);
}

ModalOverlay::~ModalOverlay() {
  // The widget's own teardown moves focus around: this part is gone by then.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  qApp->removeEventFilter(this);
}

void ModalOverlay::present(QWidget* card, QWidget* focus) {
  auto* outer = new QVBoxLayout(this);
  outer->addStretch(1);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  row->addWidget(card);
  row->addStretch(1);
  outer->addLayout(row);
  outer->addStretch(1);
  showOverWindow(focus);
}

void ModalOverlay::showOverWindow(QWidget* focus) {
  parentWidget()->installEventFilter(this);
  // Keys aimed at anything beneath the layer (a page that held on to the focus, a window with
  // no focus widget) are answered here before they reach it.
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { keepFocusInside(now); });
  firstFocus_ = focus;
  setGeometry(parentWidget()->rect());
  show();
  raise();
  if (focus) focus->setFocus(Qt::OtherFocusReason);
}

void ModalOverlay::closeOnce(const std::function<void()>& announce) {
  if (closing_) return;
  closing_ = true;
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  qApp->removeEventFilter(this);
  hide();
  if (QWidget* back = returnFocus()) back->setFocus(Qt::OtherFocusReason);
  if (announce) announce();
  deleteLater();
}

void ModalOverlay::answerGone(const std::function<void()>& announce) {
  if (closing_) return;
  closing_ = true;
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  qApp->removeEventFilter(this);
  // Only the control itself, never a search of the window: a window that is being destroyed is
  // hidden first, and its children may be half gone.
  if (previousFocus_ && window() != this && window()->isVisible())
    previousFocus_->setFocus(Qt::OtherFocusReason);
  if (announce) announce();
}

// The control that had the focus when the layer opened; when the page rebuilt it meanwhile, the
// shown control that took its place under the same name.
QWidget* ModalOverlay::returnFocus() const {
  if (previousFocus_) return previousFocus_;
  if (previousFocusName_.isEmpty()) return nullptr;
  for (QWidget* w : window()->findChildren<QWidget*>(previousFocusName_)) {
    if (w->isVisible() && w->focusPolicy() != Qt::NoFocus) return w;
  }
  return nullptr;
}

bool ModalOverlay::holdsKeyboard() const {
  return !closing_ && isVisible() && topmost(window()) == this;
}

void ModalOverlay::takeFocusBack() {
  QWidget* target = nullptr;
  for (QWidget* candidate : {lastInside_.data(), firstFocus_.data()}) {
    if (candidate && candidate != this && candidate->isVisible() && isInside(candidate, this)) {
      target = candidate;
      break;
    }
  }
  if (!target) {
    const QList<QWidget*> stops = tabStops();
    target = stops.isEmpty() ? this : stops.first();
  }
  target->setFocus(Qt::OtherFocusReason);
}

// Focus that lands beneath the open layer (a page focusing a control of its own, a focused
// control deleted by a rebuild) goes back to where it was inside.
void ModalOverlay::keepFocusInside(QWidget* now) {
  if (!holdsKeyboard()) return;
  if (isInside(now, this)) {
    lastInside_ = now;
    return;
  }
  if (now ? now->window() != window() : !window()->isActiveWindow()) return;
  takeFocusBack();
}

// The layer's own focus stops in Qt's focus chain order.
QList<QWidget*> ModalOverlay::tabStops() const {
  QList<QWidget*> stops;
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
    if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
        !w->focusProxy())
      stops.append(w);
  }
  return stops;
}

bool ModalOverlay::focusNextPrevChild(bool next) {
  // While closing, focus leaves the layer the usual way.
  if (closing_) return QWidget::focusNextPrevChild(next);
  const QList<QWidget*> stops = tabStops();
  if (stops.isEmpty()) return true;
  const qsizetype at = stops.indexOf(QApplication::focusWidget());
  const qsizetype count = stops.size();
  const qsizetype target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : -1) + count) % count;
  stops[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

bool ModalOverlay::event(QEvent* event) {
  // Shortcuts of the page behind never fire while the layer is open; the keys reach its own
  // controls as plain presses.
  if (event->type() == QEvent::ShortcutOverride && !closing_) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  const QEvent::Type type = event->type();
  if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && watched->isWidgetType()) {
    auto* receiver = static_cast<QWidget*>(watched);
    if (receiver->window() == window() && !isInside(receiver, this) && holdsKeyboard()) {
      // A key on its way to the page beneath: the layer answers it instead. A back key closes
      // the layer; any other key brings the focus back into it.
      event->accept();
      if (type == QEvent::KeyPress) {
        if (isBackKey(static_cast<QKeyEvent*>(event)->key()))
          dismiss();
        else
          takeFocusBack();
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
  // Nothing behind the dialog hears keys while it is open.
  event->accept();
  if (isBackKey(event->key())) {
    dismiss();
    return;
  }
  if (const auto direction = DirectionalFocus::directionOf(*event)) {
    QWidget* focused = QApplication::focusWidget();
    if (isInside(focused, this) && focused != this)
      DirectionalFocus::move(focused, *direction);
    else
      takeFocusBack();
  }
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
  // Clicks never reach the page below.
  event->accept();
  if (event->button() == Qt::BackButton ||
      (backdropDismisses_ && event->button() == Qt::LeftButton))
    dismiss();
}

void ModalOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, backdropAlpha_));
}

}  // namespace orvane
