/*
 * Tests that AdaptiveTextField keeps its QLineEdit and a TextController in step in both
 * directions. Key presses in the edit reach the controller, and changes made in code reach the
 * edit. The options' onChanged and onSubmitted callbacks are called in both cases. The tests also
 * cover obscured input, swapping controllers, moving focus on submit, and autofocus.
 */
#include "ui/adaptive_text_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "run_task.h"
#include "ui/text_controller.h"

using namespace orvane;

namespace {

// Bundles a controller, lists that record every callback text, and the field under test; the field
// is declared last, so it is destroyed before the controller it listens to.
struct Field {
  TextController controller;
  QStringList changes;
  QStringList submitted;
  std::unique_ptr<AdaptiveTextField> field;

  // The callbacks capture this, so a Field has to stay where it was built; each test builds one on
  // the stack and never copies it.
  explicit Field(AdaptiveTextField::Options options = {}) {
    options.onChanged = [this](const QString& text) { changes << text; };
    options.onSubmitted = [this](const QString& text) { submitted << text; };
    field = std::make_unique<AdaptiveTextField>(&controller, options);
  }
  QLineEdit* edit() const { return field->lineEdit(); }
};

TEST(AdaptiveTextField, TypingReachesTheControllerAndOnChanged) {
  Field f;
  QTest::keyClicks(f.edit(), QStringLiteral("ab"));
  EXPECT_EQ(f.controller.text(), QStringLiteral("ab"));
  EXPECT_EQ(f.controller.cursorPosition(), 2);
  ASSERT_FALSE(f.changes.isEmpty());
  EXPECT_EQ(f.changes.last(), QStringLiteral("ab"));
}

// Every change is counted: setting the text, changing the selection and moving the cursor each add
// exactly one entry to changes.
TEST(AdaptiveTextField, ChangesByCodeAndCursorMovesAlsoReachOnChanged) {
  Field f;
  f.controller.setText(QStringLiteral("1234"));
  EXPECT_EQ(f.edit()->text(), QStringLiteral("1234"));
  EXPECT_EQ(f.changes, QStringList{QStringLiteral("1234")});

  // Selecting from 1 to 3 in "1234" gives "23" in the edit; the text is unchanged, but onChanged
  // still runs a second time.
  f.controller.setSelection(1, 3);
  EXPECT_EQ(f.edit()->selectedText(), QStringLiteral("23"));
  EXPECT_EQ(f.changes.size(), 2);

  QTest::keyClick(f.edit(), Qt::Key_Home);
  EXPECT_EQ(f.controller.cursorPosition(), 0);
  EXPECT_EQ(f.controller.value().base, 0);
  EXPECT_EQ(f.changes.size(), 3);
  EXPECT_EQ(f.changes.last(), QStringLiteral("1234"));

  // A selection made in the field keeps its direction: the cursor is where the user moved it.
  QTest::keyClick(f.edit(), Qt::Key_End);
  // After End the cursor is at 4; Shift+Left extends the selection to 3, so base stays at 4 and
  // the cursor end is 3, not a normalised 3..4.
  QTest::keyClick(f.edit(), Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(f.controller.value(), (TextValue{QStringLiteral("1234"), 4, 3}));
}

// Each of the four digits shows as one bullet character, and the number keyboard with obscuring
// sets the no-prediction input hint.
TEST(AdaptiveTextField, ObscuredTextShowsDots) {
  AdaptiveTextField::Options options;
  options.obscureText = true;
  options.keyboardType = KeyboardType::Number;
  Field f(options);
  f.controller.setText(QStringLiteral("1234"));
  EXPECT_EQ(f.edit()->displayText(), QString(4, QChar(0x2022)));
  EXPECT_TRUE(f.edit()->inputMethodHints() & Qt::ImhNoPredictiveText);
}

// After setController the edit takes the new controller's text, ignores the old one, and sends
// typing only to the new one.
TEST(AdaptiveTextField, ListensOnlyToItsCurrentController) {
  Field f;
  TextController other(QStringLiteral("other"));
  f.field->setController(&other);
  EXPECT_EQ(f.edit()->text(), QStringLiteral("other"));
  f.controller.setText(QStringLiteral("old"));
  EXPECT_EQ(f.edit()->text(), QStringLiteral("other"));
  QTest::keyClicks(f.edit(), QStringLiteral("!"));
  EXPECT_EQ(other.text(), QStringLiteral("other!"));
  EXPECT_EQ(f.controller.text(), QStringLiteral("old"));
  // Setting text on the other controller after the field is destroyed must not reach the destroyed
  // field.
  f.field.reset();
  other.setText(QStringLiteral("after"));  // no listener left behind
}

// With TextInputAction::Next, Return reports the current text once through onSubmitted and then
// moves focus to the following widget in the layout.
TEST(AdaptiveTextField, SubmitRunsOnSubmittedAndNextMovesFocusOn) {
  AdaptiveTextField::Options options;
  options.textInputAction = TextInputAction::Next;
  options.decoration.hintText = QStringLiteral("hint");
  options.decoration.labelText = QStringLiteral("label");
  TextController controller(QStringLiteral("name"));
  QStringList submitted;
  options.onSubmitted = [&submitted](const QString& text) { submitted << text; };

  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new AdaptiveTextField(&controller, options);
  auto* next = new QLineEdit;
  layout->addWidget(field);
  layout->addWidget(next);
  window.show();
  window.activateWindow();
  // Focus checks only work once the window is really active, so the test stops here if it never
  // becomes active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(field->lineEdit()->placeholderText(), QStringLiteral("hint"));

  // Focusing the field itself hands focus to its inner line edit.
  field->setFocus();
  EXPECT_TRUE(field->lineEdit()->hasFocus());
  QTest::keyClick(field->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(submitted, QStringList{QStringLiteral("name")});
  EXPECT_TRUE(next->hasFocus());
}

TEST(AdaptiveTextField, AutofocusTakesFocusWhenShown) {
  AdaptiveTextField::Options options;
  options.autofocus = true;
  TextController controller;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLineEdit);
  auto* field = new AdaptiveTextField(&controller, options);
  layout->addWidget(field);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Autofocus does not take effect at once when the window is shown, so the test polls until the
  // line edit has focus.
  EXPECT_TRUE(testkit::spinUntil([&] { return field->lineEdit()->hasFocus(); }));
}

}  // namespace
