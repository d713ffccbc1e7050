#include "shared/widgets/pin_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "shared/widgets/theme/app_theme.h"
#include "shared/widgets/focus/remote_keys.h"
#include "shared/widgets/adaptive_text_field.h"
#include "shared/widgets/focus/focusable_tile.h"
#include "shared/widgets/text_controller.h"

namespace orvane {

namespace {

constexpr int kCardWidth = 360;

// The card's fill and border, painted behind its content.
class PinCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme theme = buildAppTheme(paletteAccent(palette()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double radius = theme.dialog.radius > 0 ? theme.dialog.radius : 16;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(path, theme.dialog.fill.isValid() ? theme.dialog.fill : QColor(kThemeSurface));
    const QColor border = theme.dialog.border.isValid() ? theme.dialog.border : QColor(kThemeOutline);
    painter.setPen(QPen(border, std::max(1.0, theme.dialog.borderWidth)));
    painter.drawPath(path);
  }
};

}  // namespace

PinDialog::PinDialog(QWidget* context, const PinDialogTexts& texts)
    : QWidget(context->window()), previousFocus_(QApplication::focusWidget()) {
  setObjectName(QStringLiteral("pinDialog"));
  setAttribute(Qt::WA_DeleteOnClose);
  controller_ = new TextController(QString(), this);
  auto* outer = new QVBoxLayout(this);
  outer->addStretch(1);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  row->addWidget(buildCard(texts));
  row->addStretch(1);
  outer->addLayout(row);
  outer->addStretch(1);
  parentWidget()->installEventFilter(this);
  setGeometry(parentWidget()->rect());
  show();
  raise();
  field_->lineEdit()->setFocus(Qt::OtherFocusReason);
}

PinDialog::~PinDialog() {
  // A dialog torn down with its window still answers whoever waits for it.
  if (!done_) {
    done_ = true;
    Q_EMIT closed(false, QString());
  }
}

QWidget* PinDialog::buildCard(const PinDialogTexts& texts) {
  const AppTheme theme = buildAppTheme(paletteAccent(parentWidget()->palette()));
  auto* card = new PinCard(this);
  card->setObjectName(QStringLiteral("pinDialogCard"));
  card->setFixedWidth(kCardWidth);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(16);

  auto* title = new QLabel(texts.title, card);
  title->setObjectName(QStringLiteral("pinDialogTitle"));
  title->setFont(theme.font(TextRole::titleLarge));
  column->addWidget(title);

  AdaptiveTextField::Options options;
  options.decoration.hintText = texts.hint;
  options.obscureText = true;
  options.keyboardType = KeyboardType::Number;
  options.textInputAction = TextInputAction::Done;
  options.autofocus = true;
  QPointer<PinDialog> self(this);
  options.onSubmitted = [self](const QString&) {
    if (self) self->finish(true);
  };
  field_ = new AdaptiveTextField(controller_, std::move(options), card);
  field_->setObjectName(QStringLiteral("pinDialogField"));
  column->addWidget(field_);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(8);
  buttons->addStretch(1);
  buttons->addWidget(buildButton(QStringLiteral("pinDialogCancel"), texts.cancel, false, false));
  buttons->addWidget(buildButton(QStringLiteral("pinDialogConfirm"), texts.confirm, true, true));
  column->addLayout(buttons);
  return card;
}

QWidget* PinDialog::buildButton(const QString& name, const QString& text, bool primary,
                                bool accepted) {
  const AppTheme theme = buildAppTheme(paletteAccent(parentWidget()->palette()));
  auto* label = new QLabel(text);
  label->setFont(makeAppFont(kManropeFamily, 14, 700));
  label->setContentsMargins(16, 9, 16, 9);
  label->setAutoFillBackground(primary);
  QPalette pal = label->palette();
  pal.setColor(QPalette::Window, theme.accent);
  pal.setColor(QPalette::WindowText, primary ? theme.scheme.onPrimary : theme.accent);
  label->setPalette(pal);
  FocusableTile::Options options;
  QPointer<PinDialog> self(this);
  options.onTap = [self, accepted] {
    if (self) self->finish(accepted);
  };
  options.borderRadius = CornerRadii::all(10);
  auto* tile = new FocusableTile(label, std::move(options));
  tile->setObjectName(name);
  return tile;
}

void PinDialog::finish(bool accepted) {
  if (done_) return;
  done_ = true;
  const QString text = controller_->text();
  hide();
  if (previousFocus_) previousFocus_->setFocus(Qt::OtherFocusReason);
  Q_EMIT closed(accepted, text);
  deleteLater();
}

bool PinDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void PinDialog::keyPressEvent(QKeyEvent* event) {
  if (isBackKey(event->key())) {
    event->accept();
    finish(false);
    return;
  }
  // Nothing behind the dialog hears keys while it is open.
  event->accept();
}

void PinDialog::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::BackButton) finish(false);
  // A click on the backdrop does not close the dialog, nor reach the page below.
  event->accept();
}

void PinDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 150));
}

}  // namespace orvane
