#include "storage/device_label.h"

#include <gtest/gtest.h>

#include "storage/preference_store.h"
#include "run_task.h"
#include "temp_dir.h"

using namespace orvane;
using testkit::runTask;

namespace {

class DeviceLabelTest : public testkit::TempDirTest {
 protected:
  void SetUp() override { prefs_ = PreferenceStore::load(tempPath(QStringLiteral("p.json"))); }

  QString resolve(DeviceInfo info) {
    return runTask(resolveDeviceLabel(prefs_, QStringLiteral("Windows"), [this, info] {
      ++reads_;
      return info;
    }));
  }

  std::shared_ptr<PreferenceStore> prefs_;
  int reads_ = 0;
};

}  // namespace

TEST_F(DeviceLabelTest, BuildsFromNameAndProduct) {
  struct Case {
    DeviceInfo info;
    QString label;
  };
  const QString longName = QString(90, QLatin1Char('x'));
  const Case cases[] = {
      {{QStringLiteral(" DESK "), QStringLiteral("Windows 11 Pro")},
       QStringLiteral("Windows DESK (Windows 11 Pro)")},
      {{QStringLiteral("DESK"), QString()}, QStringLiteral("Windows DESK")},
      {{QString(), QStringLiteral("Windows 10")}, QStringLiteral("Windows Windows 10")},
      {{QString(), QStringLiteral(" \t ")}, QStringLiteral("Windows")},
      {{QStringLiteral("my\r\n\tbox  two\u00A0 three"), QString()},
       QStringLiteral("Windows my box two three")},
      {{longName, QString()}, QString(QStringLiteral("Windows ") + longName).left(80)},
  };
  for (const Case& c : cases) {
    runTask(prefs_->remove(QString::fromLatin1(kDeviceLabelKey)));
    EXPECT_EQ(resolve(c.info), c.label);
    EXPECT_EQ(prefs_->getString(QString::fromLatin1(kDeviceLabelKey)), c.label);
    EXPECT_EQ(prefs_->getInt(QString::fromLatin1(kDeviceLabelVersionKey)), 2);
  }
}

TEST_F(DeviceLabelTest, OlderLabelIsRebuiltOnceAndBareFamilyEveryTime) {
  runTask(prefs_->setString(QString::fromLatin1(kDeviceLabelKey), QStringLiteral("Old label")));
  runTask(prefs_->setInt(QString::fromLatin1(kDeviceLabelVersionKey), 1));
  EXPECT_EQ(resolve({QStringLiteral("PC"), QString()}), QStringLiteral("Windows PC"));
  EXPECT_EQ(resolve({QStringLiteral("Other"), QString()}), QStringLiteral("Windows PC"));
  EXPECT_EQ(reads_, 1);

  runTask(prefs_->setString(QString::fromLatin1(kDeviceLabelKey), QStringLiteral("Windows")));
  resolve({});
  resolve({});
  EXPECT_EQ(reads_, 3);
  EXPECT_EQ(prefs_->getString(QString::fromLatin1(kDeviceLabelKey)), QStringLiteral("Windows"));
}

TEST_F(DeviceLabelTest, FailingDeviceInfoGivesTheFamilyName) {
  const QString label =
      runTask(resolveDeviceLabel(prefs_, QStringLiteral("Windows"), []() -> DeviceInfo {
        throw std::runtime_error("no device information");
      }));
  EXPECT_EQ(label, QStringLiteral("Windows"));
  EXPECT_EQ(prefs_->getInt(QString::fromLatin1(kDeviceLabelVersionKey)), 2);
}

TEST_F(DeviceLabelTest, PlatformDefaultsGiveALabel) {
  const QString label = runTask(resolveDeviceLabel(prefs_));
  EXPECT_TRUE(label.startsWith(platformFamilyName()));
  EXPECT_LE(label.size(), 80);
}
