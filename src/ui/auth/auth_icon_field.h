#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "ui/adaptive_text_field.h"
#include "ui/text_controller.h"

class QLabel;

namespace orvane {


// A labelled input of the sign-in forms: the label above a rounded dark box holding a muted
// leading icon, the text field and an optional trailing element, and an optional small line
// under the box. The box's border turns to the accent while the field has focus. No error text
// is ever shown under it.
class AuthIconField : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString hint;
    bool obscure = false;
    std::optional<KeyboardType> keyboardType;  // none: plain text
    std::optional<TextInputAction> textInputAction;
    std::function<void(const QString&)> onSubmitted;
    QWidget* trailing = nullptr;  // taken over by the field
    bool autofocus = false;
    QString footnote;  // empty: none
  };

  static constexpr int kBoxHeight = 48;
  static constexpr double kBoxRadius = 16;
  static constexpr int kIconSize = 20;

  AuthIconField(TextController* controller, const QString& label, const QIcon& icon,
                Options options, QWidget* parent = nullptr);
  AuthIconField(TextController* controller, const QString& label, const QIcon& icon);

  // Shows the text as dots or in the clear (the password's eye button).
  void setObscure(bool obscure);
  bool isObscure() const;

  AdaptiveTextField* field() const { return field_; }
  QLabel* label() const { return label_; }
  QLabel* footnote() const { return footnote_; }
  QWidget* box() const { return box_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AdaptiveTextField* field_ = nullptr;
  QLabel* label_ = nullptr;
  QLabel* footnote_ = nullptr;
  QWidget* box_ = nullptr;
};

}  // namespace orvane
