/*
 * A full-window layer over the context's window that dims it, centres one card, takes all keys and
 * clicks while open, and hands focus back when it closes. Callers build the card and then call
 * present. closeOnce does the teardown at most once and deletes the overlay later.
 */
#include "shared/widgets/modal_overlay.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "shared/widgets/focus/remote_keys.h"

namespace orvane {

ModalOverlay::ModalOverlay(QWidget* context, bool backdropDismisses)
    : QWidget(context->window()),
      previousFocus_(QApplication::focusWidget()),
      backdropDismisses_(backdropDismisses) {
  setAttribute(Qt::WA_DeleteOnClose);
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
  // Watching the parent lets the overlay follow its resizes; raise puts it above siblings that are
  // already shown.
  parentWidget()->installEventFilter(this);
  setGeometry(parentWidget()->rect());
  show();
  raise();
  if (focus) focus->setFocus(Qt::OtherFocusReason);
}

void ModalOverlay::closeOnce(const std::function<void()>& announce) {
  // The flag turns repeated closes, such as a dismiss followed by the destructor, into no-ops;
  // focus returns before announce runs.
  if (closing_) return;
  closing_ = true;
  hide();
  if (previousFocus_) previousFocus_->setFocus(Qt::OtherFocusReason);
  if (announce) announce();
  deleteLater();
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
  // Nothing behind the dialog hears keys while it is open.
  event->accept();
  if (isBackKey(event->key())) dismiss();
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
