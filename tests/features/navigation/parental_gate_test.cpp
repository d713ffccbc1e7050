/*
 * Runs isMediaLocked over a table of entries, each with its own adult-lock and session-unlock
 * flags, against fixed adult, locked-category and locked-id lists.
 */
#include "features/navigation/parental_gate.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// The default name "News" triggers no lock: the "plain entry" case expects false even with the
// adult lock in force.
MediaItem gatedItem(const char* id, std::optional<QString> category, const char* name = "News") {
  MediaItem m;
  m.id = QLatin1String(id);
  m.name = QLatin1String(name);
  m.categoryId = std::move(category);
  return m;
}

TEST(ParentalGate, LockRulesInOrder) {
  const QSet<QString> adultCats{QStringLiteral("99")};
  const QStringList lockedCats{QStringLiteral("7")};
  const QStringList lockedIds{QStringLiteral("locked")};
  struct Case {
    const char* what;
    MediaItem entry;
    bool adultLock;
    bool unlocked;
    bool want;
  };
  // Rows are ordered so the session-unlock row carries both a locked id and locked category 7,
  // showing the unlock overrides both.
  const Case cases[] = {
      {"plain entry", gatedItem("a", QStringLiteral("1")), true, false, false},
      {"locked id", gatedItem("locked", QStringLiteral("1")), false, false, true},
      {"session unlock passes everything", gatedItem("locked", QStringLiteral("7")), true, true,
       false},
      {"own category locked", gatedItem("b", QStringLiteral("7")), false, false, true},
      {"empty category never locked by category", gatedItem("c", QString()), false, false, false},
      {"no category", gatedItem("c", std::nullopt), false, false, false},
      {"adult category with lock in force", gatedItem("d", QStringLiteral("99")), true, false,
       true},
      {"adult category without the lock", gatedItem("d", QStringLiteral("99")), false, false,
       false},
      {"adult name with lock in force", gatedItem("e", QStringLiteral("2"), "XXX Night"), true,
       false, true},
  };
  // The streamed label names the failing row, since every row shares one assertion.
  for (const Case& c : cases) {
    EXPECT_EQ(isMediaLocked(adultCats, c.entry, c.adultLock, lockedCats, lockedIds, c.unlocked), c.want)
        << c.what;
  }
}

}  // namespace
