#include "state/app_settings.h"

#include <QSignalSpy>

#include "scope_fixture.h"
#include "state/content_filters.h"
#include "state/setting_controllers.h"
#include "storage/settings_store.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

using AppSettingsTest = ScopeTest;

// Every reader of a flag holds the one controller, also through a copy of the table's entry (each
// library may hold its own), so a change through one reaches them all and is kept.
TEST_F(AppSettingsTest, AFlagIsOneControllerForEveryReader) {
  StateScope& scope = makeScope();
  const AppSettings& app = scope.appSettings();
  const Setting<bool> copy = settings::compactChannels;
  BoolSettingController& flag = app.flag(settings::compactChannels);
  EXPECT_EQ(&app.flag(copy), &flag);
  EXPECT_EQ(&scope.compactChannels(), &flag);
  EXPECT_NE(&app.flag(settings::hwDecode), &flag);

  QSignalSpy changed(&app.flag(copy), &SettingNotifier::valueChanged);
  runTask(flag.setEnabled(true));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(app.flag(copy).state());
  EXPECT_EQ(storage_->settings().getSetting<bool>("compact_channels"), std::optional<bool>(true));

  // A flag first asked for in a later run starts from what was stored.
  EXPECT_TRUE(makeScope().appSettings().flag(settings::compactChannels).state());
}

// The filters the pages get are the controllers the settings page changes.
TEST_F(AppSettingsTest, TheContentFiltersFollowTheSettings) {
  StateScope& scope = makeScope();
  const ContentFilters& filters = scope.contentFilters();
  const AppSettings& app = scope.appSettings();
  EXPECT_EQ(&filters.hideAdult, &app.flag(settings::hideAdult));
  EXPECT_EQ(&filters.lockAdult, &app.flag(settings::lockAdult));
  EXPECT_EQ(&filters.hideDeadStreams, &app.flag(settings::hideDeadStreams));
  EXPECT_EQ(&filters.lockedCategories, &app.lockedCategories());
  EXPECT_EQ(&filters.lockedChannels, &app.lockedChannels());

  runTask(app.flag(settings::hideAdult).setEnabled(true));
  EXPECT_TRUE(filters.hideAdult.state());
}

}  // namespace
