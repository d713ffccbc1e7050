/*
 * Checks that the packaged fonts register and that the translation tables and changelog are in the
 * resources, and that startApp gives a window the app background and keeps its arguments as a
 * property.
 */
#include "app/app_entry.h"

#include <QFile>
#include <QFontDatabase>
#include <QWidget>

#include <gtest/gtest.h>

using namespace orvane;

TEST(AppEntry, PackagedFontsAndTablesAreInResources) {
  // At least two, as both Sora and Manrope are expected among the families.
  EXPECT_GE(loadPackagedFonts(), 2);
  const QStringList families = QFontDatabase::families();
  EXPECT_TRUE(families.contains(QStringLiteral("Sora")));
  EXPECT_TRUE(families.contains(QStringLiteral("Manrope")));
  for (const char* lang : {"en", "tr", "de", "ar"})
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/assets/i18n/%1.json").arg(QLatin1String(lang))));
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/assets/changelog.json")));
}

TEST(AppEntry, WindowGetsTheAppBackgroundAndArguments) {
  QWidget window;
  startApp(&window, {QStringLiteral("--flag")});
  EXPECT_EQ(window.palette().color(QPalette::Window).rgba(), kAppBackground);
  EXPECT_EQ(window.property("orvaneArguments").toStringList(), QStringList{QStringLiteral("--flag")});
}
