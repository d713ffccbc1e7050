#pragma once

#include <QObject>
#include <QString>

namespace orvane {

// The text and selection behind a text field, owned by the caller. `base` is where the selection
// started and `extent` where the cursor is; both equal when nothing is selected.
struct TextValue {
  QString text;
  int base = 0;
  int extent = 0;

  bool operator==(const TextValue&) const = default;
};

class TextController : public QObject {
  Q_OBJECT

 public:
  explicit TextController(QString text = {}, QObject* parent = nullptr);

  const TextValue& value() const { return value_; }
  const QString& text() const { return value_.text; }
  int cursorPosition() const { return value_.extent; }

  // Replaces the value; positions are clamped to the text.
  void setValue(TextValue value);
  // Replaces the text and puts the cursor at its end.
  void setText(const QString& text);
  void setSelection(int base, int extent);
  void clear() { setText({}); }

 Q_SIGNALS:
  // Any change: text, cursor or selection.
  void valueChanged();

 private:
  TextValue value_;
};

}  // namespace orvane
