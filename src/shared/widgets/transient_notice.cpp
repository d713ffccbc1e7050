/*
 * Shows one short text in a rounded box centred near the bottom of a window and deletes it when
 * its timer fires. showIn removes the window's earlier notices, builds the new one as a direct
 * child, then places, shows and raises it and starts the timer. An event filter on the window
 * calls place again on each resize, and paintEvent draws the box from the snack bar theme with
 * fixed fallbacks.
 */
#include "shared/widgets/transient_notice.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "shared/widgets/theme/app_theme.h"

namespace orvane {

namespace {

constexpr int kBottomMargin = 24;
constexpr int kSideMargin = 16;
constexpr int kMaxWidth = 560;

}  // namespace

TransientNotice::TransientNotice(QWidget* window, const QString& text) : QWidget(window) {
  setObjectName(QStringLiteral("transientNotice"));
  // Clicks pass through the notice to whatever lies under it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  const AppTheme theme = buildAppTheme(paletteAccent(window->palette()));
  label_ = new QLabel(text, this);
  label_->setObjectName(QStringLiteral("transientNoticeText"));
  label_->setWordWrap(true);
  label_->setFont(theme.font(TextRole::bodyMedium));
  QPalette pal = label_->palette();
  pal.setColor(QPalette::WindowText, theme.snackBar.text.isValid() ? theme.snackBar.text
                                                                    : QColor(kThemeTextLight));
  label_->setPalette(pal);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->addWidget(label_);
  window->installEventFilter(this);
  timer_.setSingleShot(true);
  // Deletes itself on timeout; showIn starts the timer with the requested duration.
  connect(&timer_, &QTimer::timeout, this, &QObject::deleteLater);
}

TransientNotice* TransientNotice::current(QWidget* context) {
  if (!context) return nullptr;
  const auto found = context->window()->findChildren<TransientNotice*>(
      QString(), Qt::FindDirectChildrenOnly);
  // Only direct children of the window are considered, and the first visible one wins.
  for (TransientNotice* notice : found)
    if (notice->isVisible()) return notice;
  return nullptr;
}

TransientNotice* TransientNotice::showIn(QWidget* context, const QString& text,
                                         std::chrono::milliseconds duration) {
  if (!context) return nullptr;
  QWidget* window = context->window();
  for (TransientNotice* old :
       window->findChildren<TransientNotice*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Hidden at once because deleteLater waits for the event loop; until then current() would
    // still find the old notice visible.
    old->hide();
    old->deleteLater();
  }
  auto* notice = new TransientNotice(window, text);
  notice->place();
  notice->show();
  notice->raise();
  notice->timer_.start(duration);
  return notice;
}

QString TransientNotice::text() const { return label_->text(); }

void TransientNotice::place() {
  QWidget* window = parentWidget();
  // For a 400 px window: width = min(560, 400 - 32) = 368, and the label gets 368 - 32 = 336,
  // matching the layout's 16 px side margins.
  const int width = std::min(kMaxWidth, std::max(0, window->width() - 2 * kSideMargin));
  label_->setFixedWidth(std::max(0, width - 32));
  adjustSize();
  const int w = std::max(width, 0);
  setGeometry((window->width() - w) / 2, window->height() - height() - kBottomMargin, w,
              height());
}

bool TransientNotice::eventFilter(QObject* watched, QEvent* event) {
  // Returns the base result so the window still handles its own resize.
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

void TransientNotice::paintEvent(QPaintEvent*) {
  const AppTheme theme = buildAppTheme(paletteAccent(palette()));
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  const double radius = theme.snackBar.radius > 0 ? theme.snackBar.radius : 12;
  // Inset by half a pixel so an antialiased 1 px border falls inside the widget.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  painter.fillPath(path, theme.snackBar.fill.isValid() ? theme.snackBar.fill
                                                       : QColor(kThemeSurface));
  if (theme.snackBar.border.isValid() && theme.snackBar.borderWidth > 0) {
    painter.setPen(QPen(theme.snackBar.border, theme.snackBar.borderWidth));
    painter.drawPath(path);
  }
}

}  // namespace orvane
