/*
 * Shows a PIN entry card over a modal overlay, keeps it in step with the application theme and
 * reports the outcome through `closed`. The constructor builds the card, styles it and then
 * presents it with the field's line edit. Submitting the field and tapping either button all lead
 * to `finish`, which turns a confirm away while the `holdWhile` callback still reports time left.
 * `showHold` schedules itself again on the given clock each time the shown seconds change. The
 * card's shadow is rendered lazily in `paintEvent` and cached in `shadow_`, which a theme change
 * or a card resize clears.
 */
#include "ui/pin_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "core/utils/clock.h"
#include "ui/adaptive_text_field.h"
#include "ui/dialog_surface.h"
#include "ui/focus/focusable_tile.h"
#include "ui/text_controller.h"
#include "ui/theme/app_decorations.h"
#include "ui/theme/app_theme_host.h"

namespace orvane {

namespace {

constexpr int kPinCardWidth = 360;

// The dialog's drop shadow: its elevation as a soft blur in the theme's shadow colour.
BoxShadow cardShadow(const DialogStyle& style) {
  // The shadow sits half the elevation below the card and blurs over twice the elevation, so an
  // elevation of 6 gives an offset of (0, 3) and a blur of 12.
  return {style.shadow, QPointF(0, style.elevation / 2), 2 * style.elevation, 0};
}

}  // namespace

PinDialog::PinDialog(QWidget* context, const PinDialogTexts& texts)
    : ModalOverlay(context, false) {
  setObjectName(QStringLiteral("pinDialog"));
  // Parented to the dialog so it goes with it; it must exist before `buildCard`, because the field
  // is built on it.
  controller_ = new TextController(QString(), this);
  QWidget* card = buildCard(texts);
  // Runs after `buildCard` because it styles `title_`, `waitLabel_` and `buttonLabels_`, which are
  // still null before it.
  applyTheme();
  connect(AppThemeHost::instance(), &AppThemeHost::themeChanged, this, &PinDialog::applyTheme);
  // Lets `eventFilter` see the card's resizes and moves, so the cached shadow is dropped or
  // redrawn.
  card_->installEventFilter(this);
  present(card, field_->lineEdit());
}

PinDialog::~PinDialog() {
  // A dialog torn down with its window still answers whoever waits for it.
  answerGone([this] { Q_EMIT closed(false, QString()); });
}

QWidget* PinDialog::buildCard(const PinDialogTexts& texts) {
  card_ = new DialogSurface(this);
  card_->setObjectName(QStringLiteral("pinDialogCard"));
  card_->setFixedWidth(kPinCardWidth);
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(24, 24, 24, 20);
  column->setSpacing(16);

  title_ = new QLabel(texts.title, card_);
  title_->setObjectName(QStringLiteral("pinDialogTitle"));
  column->addWidget(title_);

  AdaptiveTextField::Options options;
  options.decoration.hintText = texts.hint;
  options.obscureText = true;
  options.keyboardType = KeyboardType::Number;
  options.textInputAction = TextInputAction::Done;
  options.autofocus = true;
  // The guard makes a submit that arrives after the dialog is deleted do nothing.
  QPointer<PinDialog> self(this);
  options.onSubmitted = [self](const QString&) {
    if (self) self->finish(true);
  };
  field_ = new AdaptiveTextField(controller_, std::move(options), card_);
  field_->setObjectName(QStringLiteral("pinDialogField"));
  column->addWidget(field_);

  // Kept for `showHold`, which formats the wait line again for every second.
  waitText_ = texts.wait;
  l10n_ = texts.l10n;
  waitLabel_ = new QLabel(card_);
  waitLabel_->setObjectName(QStringLiteral("pinDialogWait"));
  waitLabel_->setWordWrap(true);
  // Hidden until a hold with time left is shown.
  waitLabel_->hide();
  column->addWidget(waitLabel_);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(8);
  // The stretch pushes both buttons to the right end of the row.
  buttons->addStretch(1);
  buttons->addWidget(buildButton(QStringLiteral("pinDialogCancel"), texts.cancel, false, false));
  // Kept in `confirm_` so `showHold` can disable it during a wait.
  confirm_ = buildButton(QStringLiteral("pinDialogConfirm"), texts.confirm, true, true);
  buttons->addWidget(confirm_);
  column->addLayout(buttons);
  return card_;
}

QWidget* PinDialog::buildButton(const QString& name, const QString& text, bool primary,
                                bool accepted) {
  const qreal radius = currentAppTheme().textButton.radius;
  constexpr qreal kRing = 2;
  auto* label =
      new ButtonLabel(text, primary, std::max(0.0, radius - kRing - ButtonLabel::kRingGap));
  label->setObjectName(name + QStringLiteral("Text"));
  // Read back in `applyTheme` to choose between the filled and the text button style.
  label->setProperty("primary", primary);
  // Listed so that every theme change restyles each label.
  buttonLabels_.append(label);
  FocusableTile::Options options;
  QPointer<PinDialog> self(this);
  options.onTap = [self, accepted] {
    if (self) self->finish(accepted);
  };
  options.borderRadius = CornerRadii::all(radius);
  options.focusBorderWidth = kRing;
  const int gap = ButtonLabel::kRingGap;
  // Padding equal to the ring gap on every side keeps the label that far inside the focus ring.
  options.padding = QMargins(gap, gap, gap, gap);
  auto* tile = new FocusableTile(label, std::move(options));
  tile->setObjectName(name);
  return tile;
}

// Colours and type from the application's theme; run again when the theme changes.
void PinDialog::applyTheme() {
  const AppTheme& theme = currentAppTheme();
  const TextStyle& titleStyle = theme.textStyle(TextRole::headlineSmall);
  title_->setFont(titleStyle.font(theme.textScale));
  QPalette titlePalette = title_->palette();
  titlePalette.setColor(QPalette::WindowText, titleStyle.color);
  title_->setPalette(titlePalette);
  const TextStyle& waitStyle = theme.textStyle(TextRole::bodyMedium);
  waitLabel_->setFont(waitStyle.font(theme.textScale));
  QPalette waitPalette = waitLabel_->palette();
  waitPalette.setColor(QPalette::WindowText, QColor::fromRgba(kThemeTextMuted));
  waitLabel_->setPalette(waitPalette);
  for (QLabel* label : buttonLabels_) {
    const bool primary = label->property("primary").toBool();
    const ButtonStyle& style = primary ? theme.filledButton : theme.textButton;
    // The size always comes from the text button style, so both buttons share a text size; only
    // the weight and letter spacing follow the label's kind.
    label->setFont(makeAppFont(kManropeFamily, theme.textButton.textSize,
                               primary ? theme.filledButton.textWeight : style.textWeight,
                               style.letterSpacing, theme.textScale));
    label->setContentsMargins(16, 9, 16, 9);
    QPalette pal = label->palette();
    // Only the primary label gets a fill; the other stays transparent.
    pal.setColor(QPalette::Window, primary ? style.fill : QColor(Qt::transparent));
    pal.setColor(QPalette::WindowText, style.text);
    label->setPalette(pal);
  }
  // A null image makes the next `paintEvent` render the shadow again with the new theme's colour
  // and elevation.
  shadow_ = QImage();
  update();
}

void PinDialog::finish(bool accepted) {
  // Taps and submits that come in after the close has begun are ignored.
  if (isClosing()) return;
  // During a wait only the confirm path is refused; cancel, Escape and Back still close.
  if (accepted && holding()) return;
  // Captured by reference below, so it is valid only while `finish` runs.
  const QString text = controller_->text();
  closeOnce([this, accepted, &text] { Q_EMIT closed(accepted, text); });
}

void PinDialog::holdWhile(Clock& clock, std::function<std::chrono::milliseconds()> waitLeft) {
  // The clock must outlive the hold, since `showHold` schedules callbacks on it.
  holdClock_ = &clock;
  waitLeft_ = std::move(waitLeft);
  showHold();
}

bool PinDialog::holding() const {
  // Without a callback there is no hold.
  return waitLeft_ && waitLeft_() > std::chrono::milliseconds::zero();
}

// The count-down in whole seconds, rounded up; looks again when the shown number changes.
void PinDialog::showHold() {
  // A missing callback counts as no wait left.
  const std::chrono::milliseconds left =
      waitLeft_ ? waitLeft_() : std::chrono::milliseconds::zero();
  const bool hold = left > std::chrono::milliseconds::zero();
  confirm_->setEnabled(!hold);
  waitLabel_->setVisible(hold);
  // Once the wait is over, the chain of scheduled updates stops here.
  if (!hold) return;
  // Rounds up to whole seconds: 2500 ms shows 3, and 1000 ms shows 1.
  const qint64 seconds = (left.count() + 999) / 1000;
  QString text = waitText_;
  // `replace` works in place, so it edits a copy of the template, never `waitText_` itself.
  waitLabel_->setText(text.replace(QStringLiteral("{n}"), l10n_.digits(QString::number(seconds))));
  // The delay until the shown number drops. With 2500 ms left, `seconds` is 3 and the next update
  // is due in 2500 − 2000 = 500 ms, when 2 is shown.
  const std::chrono::milliseconds nextChange =
      left - std::chrono::milliseconds((seconds - 1) * 1000);
  QPointer<PinDialog> self(this);
  holdClock_->callLater(nextChange, this, [self] {
    // A closing or deleted dialog ends the count-down instead of touching its widgets.
    if (self && !self->isClosing()) self->showHold();
  });
}

bool PinDialog::eventFilter(QObject* watched, QEvent* event) {
  // Only a resize changes the shadow's size; a move just repaints, because the shadow is drawn at
  // the card's position.
  if (watched == card_ && event->type() == QEvent::Resize) shadow_ = QImage();
  if (watched == card_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
    update();
  return ModalOverlay::eventFilter(watched, event);
}

void PinDialog::paintEvent(QPaintEvent* event) {
  // The base is painted first, then the shadow. The card is a child widget, so it paints over the
  // shadow.
  ModalOverlay::paintEvent(event);
  QPainter painter(this);
  const DialogStyle& style = currentAppTheme().dialog;
  if (shadow_.isNull())
    shadow_ = renderBoxShadow(card_->size(), style.radius, cardShadow(style), devicePixelRatioF(),
                              &shadowOffset_);
  painter.drawImage(QPointF(card_->pos()) + shadowOffset_, shadow_);
}

}  // namespace orvane
