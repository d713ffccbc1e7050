/*
 * A labelled single-line editor kept in step with a TextController in both directions. Typing,
 * caret and selection moves in the line edit are pushed to the controller, and the controller's
 * valueChanged pulls its value back into the edit and then calls onChanged; syncing_ stops each
 * direction from echoing the other. Options are applied once at construction: decoration,
 * input-method hints, echo mode, font and colour. Enter moves focus along the tab chain for Next
 * or Previous and then calls onSubmitted, while an event filter on the edit scrolls the field into
 * view on focus and hands Left and Right to directional focus at the text's ends.
 */
#include "ui/adaptive_text_field.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/focus/directional_focus.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/scroll_into_view.h"
#include "ui/text_controller.h"

namespace orvane {
namespace {

// Qt has no setter for the mask character; the style sheet property is the supported way.
constexpr const char* kObscureStyle =
    "QLineEdit { lineedit-password-character: 8226; lineedit-password-mask-delay: 0; }";

Qt::InputMethodHints keyboardHints(std::optional<KeyboardType> type) {
  // No keyboard type counts as Text; the return after the switch covers a value outside the listed
  // cases.
  switch (type.value_or(KeyboardType::Text)) {
    case KeyboardType::Text:
      return Qt::ImhNone;
    case KeyboardType::Number:
      return Qt::ImhFormattedNumbersOnly;
    case KeyboardType::Phone:
      return Qt::ImhDialableCharactersOnly;
    case KeyboardType::Email:
      return Qt::ImhEmailCharactersOnly;
    case KeyboardType::Url:
      return Qt::ImhUrlCharactersOnly;
    case KeyboardType::VisiblePassword:
      return Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
  }
  return Qt::ImhNone;
}

Qt::InputMethodHints capitalisationHints(TextCapitalization mode) {
  switch (mode) {
    // None asks the input method not to uppercase; Words and Sentences add no hint at all.
    case TextCapitalization::None:
      return Qt::ImhNoAutoUppercase;
    case TextCapitalization::Characters:
      return Qt::ImhPreferUppercase;
    case TextCapitalization::Words:
    case TextCapitalization::Sentences:
      return Qt::ImhNone;
  }
  return Qt::ImhNone;
}

// The next (or previous) widget in the tab chain that takes keyboard focus.
QWidget* neighbourInChain(QWidget* from, bool forward) {
  // Steps along the focus chain until it finds an enabled, visible widget in the same window that
  // takes Tab focus; running off the chain or back to the start gives null.
  QWidget* w = from;
  for (;;) {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == from) return nullptr;
    if (w->window() == from->window() && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
        w->isVisible()) {
      return w;
    }
  }
}

}  // namespace

AdaptiveTextField::AdaptiveTextField(TextController* controller, Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  label_ = new QLabel(this);
  edit_ = new QLineEdit(this);
  layout->addWidget(label_);
  layout->addWidget(edit_);
  // Focus given to the field goes straight to the edit.
  setFocusProxy(edit_);
  // Text, caret and selection changes all push the whole value, so the controller's base and
  // extent follow every move.
  connect(edit_, &QLineEdit::textChanged, this, &AdaptiveTextField::pushToController);
  connect(edit_, &QLineEdit::cursorPositionChanged, this, &AdaptiveTextField::pushToController);
  connect(edit_, &QLineEdit::selectionChanged, this, &AdaptiveTextField::pushToController);
  connect(edit_, &QLineEdit::returnPressed, this, &AdaptiveTextField::submit);
  // The filter watches the edit, not this widget, for focus-in and arrow keys.
  edit_->installEventFilter(this);
  // Options are applied before the controller is bound, so the first pull lands in an edit whose
  // echo mode and hints are already set.
  applyOptions();
  setController(controller);
}

AdaptiveTextField::~AdaptiveTextField() = default;

void AdaptiveTextField::applyOptions() {
  const InputDecoration& d = options_.decoration;
  label_->setText(d.labelText);
  label_->setVisible(!d.labelText.isEmpty());
  // dense cuts the label-to-edit spacing from 6 to 2.
  layout()->setSpacing(d.dense ? 2 : 6);
  edit_->setPlaceholderText(d.hintText);
  edit_->setFrame(d.frame);
  if (d.dense) edit_->setTextMargins(0, 0, 0, 0);
  if (!d.prefixIcon.isNull()) edit_->addAction(d.prefixIcon, QLineEdit::LeadingPosition);
  for (QAction* action : d.suffixActions) edit_->addAction(action, QLineEdit::TrailingPosition);

  Qt::InputMethodHints hints =
      keyboardHints(options_.keyboardType) | capitalisationHints(options_.textCapitalization);
  // Predictive text stays on only when autocorrect and suggestions are both on; either one off
  // adds ImhNoPredictiveText.
  if (!options_.autocorrect || !options_.enableSuggestions) hints |= Qt::ImhNoPredictiveText;
  if (options_.obscureText) {
    edit_->setEchoMode(QLineEdit::Password);
    edit_->setStyleSheet(QLatin1String(kObscureStyle));
    // The hidden and sensitive hints are added to whatever the keyboard type gave.
    hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
  }
  edit_->setInputMethodHints(hints);
  focus::setEntryFocus(edit_, options_.autofocus);
  if (options_.font) edit_->setFont(*options_.font);
  if (options_.color) {
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Text, *options_.color);
    edit_->setPalette(palette);
  }
}

void AdaptiveTextField::setController(TextController* controller) {
  if (controller_ == controller) return;
  // Only this field's connections to the old controller are dropped; its value is left as it was.
  if (controller_) controller_->disconnect(this);
  controller_ = controller;
  if (!controller_) return;
  // Every value change, from typing or from code, is pulled into the edit and then reported
  // through onChanged.
  connect(controller_, &TextController::valueChanged, this, [this] {
    pullFromController();
    relayChanged();
  });
  // The edit takes the new controller's value at once, without calling onChanged.
  pullFromController();
}

void AdaptiveTextField::pushToController() {
  if (syncing_ || !controller_) return;
  TextValue value{edit_->text(), edit_->cursorPosition(), edit_->cursorPosition()};
  if (edit_->hasSelectedText()) {
    const int start = edit_->selectionStart();
    const int end = edit_->selectionEnd();
    // QLineEdit gives the selection as start and end; the end away from the caret becomes the
    // base. E.g. selecting 2..5 with the caret at 2 gives extent 2, base 5.
    value.base = value.extent == start ? end : start;
  }
  // Set while the controller applies the value, so its valueChanged does not pull the same value
  // straight back into the edit.
  syncing_ = true;
  controller_->setValue(std::move(value));
  syncing_ = false;
}

void AdaptiveTextField::pullFromController() {
  if (syncing_ || !controller_) return;
  syncing_ = true;
  const TextValue& value = controller_->value();
  // Text is set only when it differs, since setText moves the caret and drops the selection.
  if (edit_->text() != value.text) edit_->setText(value.text);
  if (value.base == value.extent) {
    edit_->setCursorPosition(value.extent);
  } else {
    // A base past the extent gives a negative length, which selects backwards and leaves the caret
    // at the extent: base 5, extent 2 selects 2..5 with the caret at 2.
    edit_->setSelection(value.base, value.extent - value.base);
  }
  syncing_ = false;
}

void AdaptiveTextField::relayChanged() {
  // The text comes from the controller, not the edit.
  if (options_.onChanged && controller_) options_.onChanged(controller_->text());
}

void AdaptiveTextField::submit() {
  const QString text = edit_->text();
  if (options_.textInputAction == TextInputAction::Next ||
      options_.textInputAction == TextInputAction::Previous) {
    const bool forward = options_.textInputAction == TextInputAction::Next;
    // Focus moves only when a neighbour exists; other actions leave focus where it is.
    if (QWidget* target = neighbourInChain(edit_, forward)) target->setFocus(Qt::TabFocusReason);
  }
  if (options_.onSubmitted) {
    // The callback runs from a local copy, not from this field's options.
    const auto submitted = options_.onSubmitted;
    submitted(text);
  }
}

// A field the keys arrive at scrolls into view as a tile does: never left under a pinned button.
// Left and Right move the caret; at the end of the text they move on to the button beside the
// field (paste, show password), as from any control.
bool AdaptiveTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_) return QWidget::eventFilter(watched, event);
  // Focus-in scrolls the whole field into view, label included.
  if (event->type() == QEvent::FocusIn) focus::scrollIntoView(this, QRectF(rect()));
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto direction = DirectionalFocus::directionOf(*static_cast<QKeyEvent*>(event));
  if (direction != FocusDirection::Left && direction != FocusDirection::Right)
    return QWidget::eventFilter(watched, event);
  // The caret's visual end in the key's direction.
  const bool towardsEnd = (direction == FocusDirection::Right) != edit_->isRightToLeft();
  // E.g. text "abc" with Right in left-to-right gives edge 3.
  const int edge = towardsEnd ? int(edit_->text().size()) : 0;
  // With a selection, or with the caret short of the edge, false lets the edit handle the key.
  if (edit_->hasSelectedText() || edit_->cursorPosition() != edge) return false;
  // The move's result becomes the filter's, so the edit gets the key only when the move reports
  // false.
  return DirectionalFocus::move(edit_, *direction);
}

void AdaptiveTextField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Autofocus is requested on the first show only.
  if (shownOnce_) return;
  shownOnce_ = true;
  if (options_.autofocus) focus::requestAutofocus(edit_);
}

}  // namespace orvane
