#include "features/navigation/parental_gate.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

MediaItem item(const char* id, std::optional<QString> category, const char* name = "News") {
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
  const Case cases[] = {
      {"plain entry", item("a", QStringLiteral("1")), true, false, false},
      {"locked id", item("locked", QStringLiteral("1")), false, false, true},
      {"session unlock passes everything", item("locked", QStringLiteral("7")), true, true, false},
      {"own category locked", item("b", QStringLiteral("7")), false, false, true},
      {"empty category never locked by category", item("c", QString()), false, false, false},
      {"no category", item("c", std::nullopt), false, false, false},
      {"adult category with lock in force", item("d", QStringLiteral("99")), true, false, true},
      {"adult category without the lock", item("d", QStringLiteral("99")), false, false, false},
      {"adult name with lock in force", item("e", QStringLiteral("2"), "XXX Night"), true, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isMediaLocked(adultCats, c.entry, c.adultLock, lockedCats, lockedIds, c.unlocked), c.want)
        << c.what;
  }
}

}  // namespace
