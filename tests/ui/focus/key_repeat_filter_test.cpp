#include "ui/focus/key_repeat_filter.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include "focus_test_window.h"
#include "ui/focus/focusable_tile.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

// Keeps each key down that reaches it and whether it came as a repeat.
class PressLog : public QWidget {
 public:
  PressLog() { setFocusPolicy(Qt::StrongFocus); }
  QList<std::pair<int, bool>> presses;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    presses.append({event->key(), event->isAutoRepeat()});
    event->accept();
  }
};

struct Step {
  QEvent::Type type;
  Qt::Key key;
  quint64 at;
  bool marked;
};

// A key down of the moment of the same key's last release is a repeat, marked or not; a key
// down of another moment, another key's moment, or of no time at all stays a press.
TEST(KeyRepeatFilter, APressOfTheMomentOfTheSameKeysReleaseIsARepeat) {
  KeyRepeatFilter::ensureInstalled();
  auto* log = new PressLog();
  auto window = showWindow(std::unique_ptr<QWidget>(log), {300, 200});
  log->setFocus(Qt::OtherFocusReason);
  const Step steps[] = {
      {QEvent::KeyPress, Qt::Key_Right, 100, false},    // down
      {QEvent::KeyRelease, Qt::Key_Right, 150, false},  // an unmarked repeat pair
      {QEvent::KeyPress, Qt::Key_Right, 150, false},
      {QEvent::KeyRelease, Qt::Key_Right, 200, true},  // a marked one
      {QEvent::KeyPress, Qt::Key_Right, 200, true},
      {QEvent::KeyRelease, Qt::Key_Right, 230, false},  // up
      {QEvent::KeyPress, Qt::Key_Left, 230, false},     // another key at that moment
      {QEvent::KeyRelease, Qt::Key_Left, 260, false},
      {QEvent::KeyPress, Qt::Key_Right, 400, false},  // a new press
      {QEvent::KeyRelease, Qt::Key_Right, 0, false},  // events made without a time
      {QEvent::KeyPress, Qt::Key_Right, 0, false},
  };
  for (const Step& s : steps) windowKey(window.get(), s.type, s.key, s.marked, Qt::NoModifier, s.at);
  const QList<std::pair<int, bool>> expected{{Qt::Key_Right, false}, {Qt::Key_Right, true},
                                             {Qt::Key_Right, true},  {Qt::Key_Left, false},
                                             {Qt::Key_Right, false}, {Qt::Key_Right, false}};
  EXPECT_EQ(log->presses, expected);
}

// A tile without a long press still acts on its key down and on each repeat of a held OK, when
// the repeats come as unmarked pairs and are marked on the way.
TEST(KeyRepeatFilter, AHeldOkStillActsOnEveryRepeatOfATile) {
  KeyRepeatFilter::ensureInstalled();
  int taps = 0;
  FocusableTile::Options options;
  options.onTap = [&taps] { ++taps; };
  auto top = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(top.get());
  auto* tile = new FocusableTile(new QLabel(QStringLiteral("tile")), options);
  layout->addWidget(tile);
  auto window = showWindow(std::move(top), {300, 200});
  tile->setFocus(Qt::OtherFocusReason);
  windowKey(window.get(), QEvent::KeyPress, Qt::Key_Space, false, Qt::NoModifier, 1000);
  for (quint64 at = 1500; at < 1700; at += 50) {
    windowKey(window.get(), QEvent::KeyRelease, Qt::Key_Space, false, Qt::NoModifier, at);
    windowKey(window.get(), QEvent::KeyPress, Qt::Key_Space, false, Qt::NoModifier, at);
  }
  windowKey(window.get(), QEvent::KeyRelease, Qt::Key_Space, false, Qt::NoModifier, 1800);
  EXPECT_EQ(taps, 5);
}

}  // namespace
