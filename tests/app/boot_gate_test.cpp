#include "app/boot_gate.h"

#include <QLabel>

#include <gtest/gtest.h>

#include "core/utils/boot_progress.h"
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "core/storage/preference_store.h"
#include "run_task.h"
#include "shared/providers/app_scope.h"
#include "shared/widgets/app_preparing_screen.h"
#include "temp_dir.h"

using namespace orvane;
using namespace orvane::testkit;
using namespace std::chrono_literals;

namespace {

class BootGateTest : public TempDirTest {
 protected:
  void SetUp() override { BootProgress::reset(); }
  void TearDown() override { BootProgress::reset(); }

  BootSteps steps() {
    BootSteps s;
    s.beat = 1ms;
    s.retryDelay = 40ms;
    s.openPreferences = [this] { return PreferenceStore::load(tempPath(QStringLiteral("prefs.json"))); };
    s.loadTables = [] { return loadI18nMaps(); };
    s.makeStorage = [this](std::shared_ptr<PreferenceStore> prefs) {
      ++storageAttempts;
      if (storageAttempts <= failingAttempts) throw std::runtime_error("disk is full");
      return std::make_shared<AppStorage>(std::move(prefs), std::make_shared<MemorySecretStore>(),
                                          tempPath(QStringLiteral("boxes")));
    };
    s.buildRoot = [this](AppScope&, const BootResult& result) {
      built = result;
      return new QLabel(QStringLiteral("root"));
    };
    return s;
  }

  int storageAttempts = 0;
  int failingAttempts = 0;
  BootResult built;
};

TEST_F(BootGateTest, OpensEverythingThenMountsTheRootUnderTheCover) {
  BootGate gate(steps());
  gate.resize(800, 600);
  gate.show();
  ASSERT_TRUE(spinUntil([&] { return gate.root() != nullptr; }));
  EXPECT_NE(gate.scope(), nullptr);
  EXPECT_TRUE(built.storage && built.prefs);
  EXPECT_EQ(built.i18n.size(), 4);
  EXPECT_DOUBLE_EQ(BootProgress::progress(), 0.82);
  EXPECT_TRUE(gate.cover()->isVisible());
  BootProgress::hide();
  EXPECT_FALSE(gate.cover()->isVisible());
}

TEST_F(BootGateTest, RetriesFailuresWithoutMovingBackAndSaysWhyAfterAFew) {
  failingAttempts = 4;
  BootGate gate(steps());
  gate.show();
  double highest = 0;
  bool movedBack = false;
  QObject::connect(&BootProgress::instance(), &BootProgress::progressChanged, &gate,
                   [&](double p) {
                     movedBack = movedBack || p < highest;
                     highest = std::max(highest, p);
                   });
  ASSERT_TRUE(spinUntil([&] { return gate.failures() >= 3; }));
  EXPECT_TRUE(gate.cover()->notice().contains(QStringLiteral("disk is full")));
  ASSERT_TRUE(spinUntil([&] { return gate.root() != nullptr; }));
  EXPECT_EQ(storageAttempts, 5);
  EXPECT_FALSE(movedBack);
  EXPECT_TRUE(gate.cover()->notice().isEmpty());
}

TEST_F(BootGateTest, StopsWhenTheGateIsGone) {
  failingAttempts = 1000;
  {
    BootGate gate(steps());
    spinUntil([&] { return storageAttempts >= 1; });
  }
  const int attempts = storageAttempts;
  spin(150);
  EXPECT_EQ(storageAttempts, attempts);
}

}  // namespace
