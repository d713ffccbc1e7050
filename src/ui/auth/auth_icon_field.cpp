/*
 * Builds a vertical column of the label, the FieldBox holding the icon, the AdaptiveTextField and
 * an optional trailing widget, and an optional footnote. An event filter on the field's line edit
 * forwards focus-in and focus-out to FieldBox, which repaints its border and fill. Focus aimed at
 * the whole widget goes to the text field through the focus proxy. setObscure switches the echo
 * mode and the hidden-text input-method hints together, and isObscure reads the echo mode back.
 */
#include "ui/auth/auth_icon_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/auth/auth_icons.h"
#include "ui/auth/auth_text_styles.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// The field inside the box draws nothing of its own: no border, fill or padding; hidden
// characters show as "•" whether the field starts hidden or is hidden later.
constexpr const char* kBareFieldStyle =
    "QLineEdit { background: transparent; border: none; padding: 0px; margin: 0px; "
    "lineedit-password-character: 8226; lineedit-password-mask-delay: 0; }";

// Font and colour go through the palette rather than a style sheet, so the label keeps whatever
// style sheet it inherits.
void styleLabel(QLabel* label, const TextStyle& style) {
  label->setFont(style.font(appTextScale()));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, style.color);
  label->setPalette(pal);
}

// The rounded box: dark fill, thin border, the accent's border while the field has focus.
class FieldBox : public QWidget {
 public:
  explicit FieldBox(QWidget* parent) : QWidget(parent) {
    setFixedHeight(AuthIconField::kBoxHeight);
  }
  void setFocused(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The focused border is 1.6 px against 1.0. The rect is inset by half the width so the stroke
    // stays inside the widget.
    const double border = focused_ ? 1.6 : 1.0;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath path;
    path.addRoundedRect(box, AuthIconField::kBoxRadius, AuthIconField::kBoxRadius);
    // The fill darkens while focused, from 0.55 to 0.72 opacity.
    p.fillPath(path, withOpacity(QColor::fromRgba(kThemeBackground), focused_ ? 0.72 : 0.55));
    const QColor accent = paletteAccent(palette());
    p.setPen(QPen(focused_ ? accent : withOpacity(QColor::fromRgba(kThemeOutline), 0.9), border));
    p.drawPath(path);
  }

 private:
  bool focused_ = false;
};

}  // namespace

AuthIconField::AuthIconField(TextController* controller, const QString& label, const QIcon& icon,
                             Options options, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  label_ = new QLabel(label, this);
  label_->setObjectName(QStringLiteral("authFieldLabel"));
  TextStyle labelStyle = authBody(14, QColor::fromRgba(kThemeTextLight));
  labelStyle.weight = 700;
  styleLabel(label_, labelStyle);
  column->addWidget(label_);

  auto* box = new FieldBox(this);
  box_ = box;
  box_->setObjectName(QStringLiteral("authFieldBox"));
  // The style sheet set on the box cascades to the line edit inside it.
  box_->setStyleSheet(QLatin1String(kBareFieldStyle));
  auto* row = new QHBoxLayout(box_);
  // With a trailing widget the right margin shrinks from 14 to 6.
  row->setContentsMargins(14, 0, options.trailing ? 6 : 14, 0);
  row->setSpacing(12);

  auto* iconLabel = new QLabel(box_);
  iconLabel->setObjectName(QStringLiteral("authFieldIcon"));
  iconLabel->setFixedSize(kIconSize, kIconSize);
  iconLabel->setPixmap(tintedIcon(icon, kIconSize, authMuted(), devicePixelRatioF()));
  row->addWidget(iconLabel);

  const TextStyle textStyle = authBody(15, QColor::fromRgba(kThemeTextLight));
  AdaptiveTextField::Options fieldOptions;
  fieldOptions.decoration.hintText = options.hint;
  fieldOptions.decoration.dense = true;
  fieldOptions.decoration.frame = false;
  fieldOptions.obscureText = options.obscure;
  fieldOptions.keyboardType = options.keyboardType;
  fieldOptions.textInputAction = options.textInputAction;
  fieldOptions.onSubmitted = std::move(options.onSubmitted);
  fieldOptions.autofocus = options.autofocus;
  // Autocorrect, suggestions and capitalization are off whatever the caller passes in options.
  fieldOptions.autocorrect = false;
  fieldOptions.enableSuggestions = false;
  fieldOptions.textCapitalization = TextCapitalization::None;
  fieldOptions.font = textStyle.font(appTextScale());
  fieldOptions.color = textStyle.color;
  field_ = new AdaptiveTextField(controller, std::move(fieldOptions), box_);
  QPalette pal = field_->lineEdit()->palette();
  pal.setColor(QPalette::PlaceholderText, authMuted());
  field_->lineEdit()->setPalette(pal);
  // Watching the line edit itself is what lets focus changes reach the box's border.
  field_->lineEdit()->installEventFilter(this);
  row->addWidget(field_, 1);

  if (options.trailing) {
    // The trailing widget is reparented into the box, which then owns it through Qt's parent
    // chain.
    options.trailing->setParent(box_);
    row->addWidget(options.trailing);
  }
  column->addWidget(box_);

  if (!options.footnote.isEmpty()) {
    footnote_ = new QLabel(options.footnote, this);
    footnote_->setObjectName(QStringLiteral("authFieldFootnote"));
    footnote_->setWordWrap(true);
    styleLabel(footnote_, authBody(12, authMuted()));
    // The −2 is added to the column's 8 px spacing, so the footnote sits 6 px under the box.
    column->addSpacing(-2);
    column->addWidget(footnote_);
  }
  // The proxy sends focus given to this widget, for example by setFocus, to the text field.
  setFocusProxy(field_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

AuthIconField::AuthIconField(TextController* controller, const QString& label, const QIcon& icon)
    : AuthIconField(controller, label, icon, Options()) {}

void AuthIconField::setObscure(bool obscure) {
  QLineEdit* edit = field_->lineEdit();
  edit->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
  Qt::InputMethodHints hints = edit->inputMethodHints();
  // Only the hidden and sensitive hints are added or removed; any other hints already set are
  // kept.
  const Qt::InputMethodHints hidden = Qt::ImhHiddenText | Qt::ImhSensitiveData;
  edit->setInputMethodHints(obscure ? hints | hidden : hints & ~hidden);
}

bool AuthIconField::isObscure() const {
  return field_->lineEdit()->echoMode() == QLineEdit::Password;
}

bool AuthIconField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_->lineEdit() &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    // box_ is always the FieldBox created in the constructor, which is why the cast holds.
    static_cast<FieldBox*>(box_)->setFocused(event->type() == QEvent::FocusIn);
  }
  // The event is not consumed, so the line edit still handles its own focus change.
  return QWidget::eventFilter(watched, event);
}

}  // namespace orvane
