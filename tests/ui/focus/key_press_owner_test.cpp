#include "ui/focus/key_press_owner.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "focus_test_window.h"
#include "run_task.h"
#include "ui/focus/focusable_tile.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

struct HeldKeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

const HeldKeyCase kOwnedKeys[] = {{"enter", Qt::Key_Return, Qt::NoModifier},
                                  {"numpad_enter", Qt::Key_Enter, Qt::KeypadModifier},
                                  {"select", Qt::Key_Select, Qt::NoModifier},
                                  {"space", Qt::Key_Space, Qt::NoModifier}};

// The first control of the page a key down opens.
enum class PageControl { tile, holdTile, button };

const char* controlName(PageControl target) {
  switch (target) {
    case PageControl::tile:
      return "tile";
    case PageControl::holdTile:
      return "tile with a long press";
    case PageControl::button:
      return "push button";
  }
  return "";
}

// A window with a door tile whose key down shows a page and focuses its first control, as a
// route change does.
struct DoorAndPage {
  explicit DoorAndPage(PageControl kind) {
    auto top = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(top.get());
    FocusableTile::Options doorOptions;
    doorOptions.onTap = [this] {
      ++doorTaps;
      page->show();
      first->setFocus(Qt::OtherFocusReason);
    };
    door = new FocusableTile(new QLabel(QStringLiteral("door")), doorOptions);
    layout->addWidget(door);
    page = new QWidget();
    auto* pageLayout = new QVBoxLayout(page);
    if (kind == PageControl::button) {
      auto* button = new QPushButton(QStringLiteral("first"));
      button->setAutoDefault(true);  // Return and Enter click it on key down
      QObject::connect(button, &QPushButton::clicked, [this] { ++firstActs; });
      first = button;
    } else {
      FocusableTile::Options options;
      options.onTap = [this] { ++firstActs; };
      if (kind == PageControl::holdTile) options.onLongPress = [this] { ++firstLongPresses; };
      first = new FocusableTile(new QLabel(QStringLiteral("first")), options);
    }
    pageLayout->addWidget(first);
    layout->addWidget(page);
    page->hide();
    window = showWindow(std::move(top), {600, 400});
    door->setFocus(Qt::OtherFocusReason);
  }

  std::unique_ptr<QWidget> window;
  FocusableTile* door = nullptr;
  QWidget* page = nullptr;
  QWidget* first = nullptr;
  int doorTaps = 0;
  int firstActs = 0;
  int firstLongPresses = 0;
};

TEST(KeyPressOwner, RepeatsAndReleaseOfAKeyPressedOnTheDoorNeverActOnThePageItOpened) {
  for (const PageControl kind : {PageControl::tile, PageControl::holdTile, PageControl::button}) {
    for (const HeldKeyCase& k : kOwnedKeys) {
      SCOPED_TRACE(std::string(controlName(kind)) + ", " + k.name);
      DoorAndPage s(kind);
      // A tap, then a key held long enough to repeat.
      for (const int repeats : {0, 3}) {
        if (repeats > 0) {
          s.page->hide();
          s.door->setFocus(Qt::OtherFocusReason);
        }
        holdKey(s.window.get(), k.key, repeats, k.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), s.first);
        EXPECT_EQ(s.firstActs, 0) << repeats << " repeats";
        EXPECT_EQ(s.firstLongPresses, 0);
      }
      EXPECT_EQ(s.doorTaps, 2);
      // A key pressed on the page's control acts there as always.
      holdKey(s.window.get(), k.key, 0, k.modifiers);
      EXPECT_EQ(s.firstActs, 1);
      EXPECT_EQ(s.doorTaps, 2);
    }
  }
}

// X11 repeats a held key as a release and a press of the same moment, and the toolkit does not
// always mark the pair as a repeat: such a pair is still the held key, not a new press.
TEST(KeyPressOwner, AnUnmarkedRepeatOfTheHeldKeyIsNoNewPress) {
  for (const PageControl kind : {PageControl::tile, PageControl::holdTile}) {
    SCOPED_TRACE(controlName(kind));
    DoorAndPage s(kind);
    QWidget* window = s.window.get();
    const Qt::Key key = Qt::Key_Return;
    windowKey(window, QEvent::KeyPress, key, false, Qt::NoModifier, 1000);
    ASSERT_EQ(QApplication::focusWidget(), s.first);
    for (quint64 at = 1660; at < 1800; at += 40) {
      const bool marked = (at / 40) % 2;
      windowKey(window, QEvent::KeyRelease, key, marked, Qt::NoModifier, at);
      windowKey(window, QEvent::KeyPress, key, marked, Qt::NoModifier, at);
    }
    windowKey(window, QEvent::KeyRelease, key, false, Qt::NoModifier, 1900);
    EXPECT_EQ(s.firstActs, 0);
    EXPECT_EQ(s.firstLongPresses, 0);
    // The next press, a moment later, is a press of its own.
    windowKey(window, QEvent::KeyPress, key, false, Qt::NoModifier, 2500);
    windowKey(window, QEvent::KeyRelease, key, false, Qt::NoModifier, 2560);
    EXPECT_EQ(s.firstActs, 1);
    EXPECT_EQ(s.doorTaps, 1);
  }
}

// A select key held on a control with a long press still runs it once the hold time is up; the
// sheet the long press opens takes none of the same key's later repeats or its release.
TEST(KeyPressOwner, AHeldSelectKeyLongPressesWhereItWentDownAndNothingAfter) {
  for (const Qt::Key key : {Qt::Key_Select, Qt::Key_Return}) {
    SCOPED_TRACE(int(key));
    DoorAndPage s(PageControl::holdTile);
    int sheetTaps = 0;
    FocusableTile::Options sheetOptions;
    sheetOptions.onTap = [&sheetTaps] { ++sheetTaps; };
    auto* sheetRow = new FocusableTile(new QLabel(QStringLiteral("sheet row")), sheetOptions);
    s.page->layout()->addWidget(sheetRow);
    auto* hold = static_cast<FocusableTile*>(s.first);
    FocusableTile::Options holdOptions = hold->options();
    holdOptions.onLongPress = [&s, sheetRow] {
      ++s.firstLongPresses;
      sheetRow->setFocus(Qt::OtherFocusReason);
    };
    hold->setOptions(holdOptions);
    s.page->show();
    hold->setFocus(Qt::OtherFocusReason);

    QWidget* window = s.window.get();
    windowKey(window, QEvent::KeyPress, key);
    // Repeats until the hold time is up, as a held key sends them.
    ASSERT_TRUE(testkit::spinUntil([&] {
      windowKey(window, QEvent::KeyRelease, key, true);
      windowKey(window, QEvent::KeyPress, key, true);
      return s.firstLongPresses == 1;
    }));
    EXPECT_EQ(QApplication::focusWidget(), sheetRow);
    for (int i = 0; i < 3; ++i) {
      windowKey(window, QEvent::KeyRelease, key, true);
      windowKey(window, QEvent::KeyPress, key, true);
    }
    windowKey(window, QEvent::KeyRelease, key);
    EXPECT_EQ(s.firstLongPresses, 1);
    EXPECT_EQ(s.firstActs, 0);
    EXPECT_EQ(sheetTaps, 0);
  }
}

}  // namespace
