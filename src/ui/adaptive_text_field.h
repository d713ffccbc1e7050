#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/text_controller.h"

class QAction;
class QLabel;
class QLineEdit;

namespace orvane {

// Hint, label and icons around a text field.
struct InputDecoration {
  QString hintText;               // shown while the field is empty
  QString labelText;              // a caption above the field
  QIcon prefixIcon;               // at the leading end
  QList<QAction*> suffixActions;  // buttons at the trailing end (QR, paste and the like)
  bool dense = false;             // tighter inner spacing
  bool frame = true;              // false: no border or fill
};

// What the keyboard's enter key does besides submitting.
enum class TextInputAction { Next, Previous, Done, Go, Search, Send };
enum class KeyboardType { Text, Number, Phone, Email, Url, VisiblePassword };
enum class TextCapitalization { None, Words, Sentences, Characters };

// The app's single-line text input, bound to a caller's TextController. Obscured characters show
// as "•"; onChanged gets the whole text on every change of the controller's value, cursor and
// selection moves and changes made by code included. The standard cut, copy and paste menu stays.
class AdaptiveTextField : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    InputDecoration decoration;
    bool obscureText = false;
    std::optional<TextInputAction> textInputAction;
    std::optional<KeyboardType> keyboardType;  // none: plain text
    bool autocorrect = false;
    bool enableSuggestions = false;
    std::function<void(const QString&)> onSubmitted;
    bool autofocus = false;
    TextCapitalization textCapitalization = TextCapitalization::None;
    std::function<void(const QString&)> onChanged;
    std::optional<QFont> font;  // style of the typed text
    std::optional<QColor> color;
  };

  AdaptiveTextField(TextController* controller, Options options, QWidget* parent = nullptr);
  ~AdaptiveTextField() override;

  // Listens to another controller from now on; the old one is left alone.
  void setController(TextController* controller);
  TextController* controller() const { return controller_; }
  const Options& options() const { return options_; }
  QLineEdit* lineEdit() const { return edit_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyOptions();
  void pushToController();
  void pullFromController();
  void relayChanged();
  void submit();

  QPointer<TextController> controller_;
  Options options_;
  QLineEdit* edit_ = nullptr;
  QLabel* label_ = nullptr;
  bool syncing_ = false;
  bool shownOnce_ = false;
};

}  // namespace orvane
