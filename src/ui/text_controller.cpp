/*
 * Holds a text and its selection, clamping both ends into the text and emitting valueChanged only
 * when the clamped value differs; selecting (-2, 9) in "abc" stores (0, 3).
 */
#include "ui/text_controller.h"

#include "core/utils/text_rules.h"

namespace orvane {

TextController::TextController(QString text, QObject* parent) : QObject(parent) {
  const int end = int(text.size());
  value_ = {std::move(text), end, end};
}

void TextController::setValue(TextValue value) {
  const int length = int(value.text.size());
  value.base = safeClamp(value.base, 0, length);
  value.extent = safeClamp(value.extent, 0, length);
  // Comparing after clamping suppresses the signal for no-op updates.
  if (value == value_) return;
  value_ = std::move(value);
  Q_EMIT valueChanged();
}

void TextController::setText(const QString& text) {
  const int end = int(text.size());
  setValue({text, end, end});
}

void TextController::setSelection(int base, int extent) { setValue({value_.text, base, extent}); }

}  // namespace orvane
