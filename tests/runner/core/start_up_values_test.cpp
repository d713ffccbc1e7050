/*
 * Checks the runner's start-up helpers, each as a pure function fed with fixed inputs: scaling the
 * first window rectangle for a DPI, turning UTF-16 text and command lines into UTF-8, packing
 * engine arguments, building project paths from the program folder, registering plugins in a fixed
 * order through a scripted engine, and choosing the title bar colour from a registry value.
 */
#include <gtest/gtest.h>

#include "dpi_scaling.h"
#include "plugin_table.h"
#include "project_settings.h"
#include "scripted_window_platform.h"
#include "wide_to_utf8.h"
#include "win32_window.h"

namespace orvane::runner {
namespace {

// At 96 the rectangle comes back unchanged, so the scale is dpi/96 and each product is truncated:
// at 110, 80*110/96 = 91.67 gives 91, 60*110/96 = 68.75 gives 68 and 900*110/96 = 1031.25 gives
// 1031.
TEST(DpiScaling, StartUpGeometryTruncatesTowardZero) {
  struct Case {
    unsigned dpi;
    WindowRect expected;
  };
  const Case cases[] = {
      {96, {80, 60, 1440, 900}},
      {120, {100, 75, 1800, 1125}},
      {144, {120, 90, 2160, 1350}},
      {110, {91, 68, 1650, 1031}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scaleForDpi({80, 60, 1440, 900}, c.dpi), c.expected) << "dpi " << c.dpi;
  }
}

// A null pointer and an empty string both give an empty result, and one unpaired surrogate
// anywhere empties the whole result rather than dropping just that unit. The broken inputs are
// split into two literals because a hex escape is greedy: written as one, \xD800b would read as a
// single code unit and swallow the b.
TEST(WideToUtf8, ConvertsValidTextAndRejectsBrokenSurrogates) {
  struct Case {
    const char16_t* input;
    std::string expected;
  };
  const Case cases[] = {
      {nullptr, ""},
      {u"", ""},
      {u"plain", "plain"},
      {u"a b", "a b"},
      {u"\u011Fi\u015F \u0627",
       "\xC4\x9F"
       "i\xC5\x9F \xD8\xA7"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"x\U0001F3AC", "x\xF0\x9F\x8E\xAC"},
      {u"a\xD800"
       u"b",
       ""},  // high surrogate without its pair
      {u"a\xDC00"
       u"b",
       ""},               // low surrogate alone
      {u"ab\xD83C", ""},  // high surrogate at the end
  };
  for (const Case& c : cases) EXPECT_EQ(WideToUtf8(c.input), c.expected);
}

// The first element is always dropped as the program name, and an empty list gives no arguments.
// An argument that fails to convert becomes an empty string in its own slot, so "last" stays third
// rather than moving up.
TEST(CommandLine, ArgumentsAfterTheProgramNameKeepTheirPlaces) {
  const char16_t* none[] = {u"C:\\app\\Orvane.exe"};
  EXPECT_TRUE(argumentsAfterProgramName(none).empty());
  EXPECT_TRUE(argumentsAfterProgramName({}).empty());

  const char16_t* three[] = {u"C:\\app\\Orvane.exe", u"x", u"y", u"a b"};
  EXPECT_EQ(argumentsAfterProgramName(three), (std::vector<std::string>{"x", "y", "a b"}));

  const char16_t* broken[] = {u"Orvane.exe", u"first", u"bad\xD801", u"last"};
  EXPECT_EQ(argumentsAfterProgramName(broken), (std::vector<std::string>{"first", "", "last"}));
}

// An empty list gives a null array rather than a pointer to zero elements, so the engine sees
// count 0 with no data; otherwise the C strings come in list order.
TEST(EngineArguments, EmptyListGivesCountZeroAndNoArray) {
  const std::vector<std::string> empty;
  EngineArgumentArray none(empty);
  EXPECT_EQ(none.count(), 0);
  EXPECT_EQ(none.data(), nullptr);

  const std::vector<std::string> two{"x", "a b"};
  EngineArgumentArray some(two);
  ASSERT_EQ(some.count(), 2);
  EXPECT_STREQ(some.data()[0], "x");
  EXPECT_STREQ(some.data()[1], "a b");
}

TEST(ProjectSettings, PathsResolveAgainstTheProgramFolderNeverTheWorkingFolder) {
  const auto settings = makeProjectSettings(L"C:\\Program Files\\Orvane", {"x"});
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->assetsPath, L"C:\\Program Files\\Orvane\\data\\app_assets");
  EXPECT_EQ(settings->icuDataPath, L"C:\\Program Files\\Orvane\\data\\icudtl.dat");
  EXPECT_EQ(settings->appLibraryPath, L"C:\\Program Files\\Orvane\\data\\app.so");
  EXPECT_EQ(settings->entryPointName, "");
  EXPECT_EQ(settings->entryArguments, std::vector<std::string>{"x"});
  EXPECT_EQ(settings->gpuPreference, 0);
  EXPECT_EQ(settings->uiThreadPolicy, 0);

  EXPECT_EQ(makeProjectSettings(L"C:\\", {})->appLibraryPath, L"C:\\data\\app.so");
  EXPECT_EQ(makeProjectSettings(L"\\\\host\\share\\", {})->icuDataPath,
            L"\\\\host\\share\\data\\icudtl.dat");
  // Anything the working folder or the current drive could decide gives no settings.
  for (const wchar_t* folder : {L"", L".", L"data", L"..\\x", L"C:", L"C:data", L"\\app"}) {
    EXPECT_FALSE(makeProjectSettings(folder, {})) << "folder accepted";
  }
}

// Everything after the last separator, backslash or slash, is cut off; a bare file name gives an
// empty folder, which makeProjectSettings then refuses.
TEST(ProjectSettings, ProgramFolderIsTheModulePathWithoutItsName) {
  EXPECT_EQ(programFolderOf(L"C:\\app\\Orvane.exe"), L"C:\\app");
  EXPECT_EQ(programFolderOf(L"Z:/wine/Orvane.exe"), L"Z:/wine");
  EXPECT_EQ(programFolderOf(L"Orvane.exe"), L"");
}

// Records each plugin function call, so the test can see which ones ran and in what order.
std::vector<std::string> calls;
void firstPlugin(PluginRegistrar) { calls.push_back("first"); }
void otherPlugin(PluginRegistrar registrar) {
  calls.push_back(registrar != nullptr ? "other" : "other without registrar");
}

// Seven functions fill seven registrar slots. Because one registrar is reported missing, its
// function never runs, so calls holds six entries, and none reads "other without registrar": every
// function that runs gets a non-null registrar.
TEST(PluginTable, RegistersInFixedOrderAndSkipsMissingRegistrars) {
  std::vector<std::string> log;
  testing::ScriptedEngine engine(log);
  const PluginFunctions functions{firstPlugin, otherPlugin, otherPlugin, otherPlugin,
                                  otherPlugin, otherPlugin, otherPlugin};
  const auto table = orderedPluginTable(functions);
  // Cleared only after the table is built, so the check sees just the calls made by
  // RegisterAllPlugins.
  calls.clear();

  engine.missingRegistrars = {"VideoOutputPlugin"};
  const auto skipped = RegisterAllPlugins(engine, nullptr, table);

  EXPECT_EQ(
      engine.registrarRequests,
      (std::vector<std::string>{"FirebaseCorePlugin", "SecureStoragePlugin", "MediaLibrariesPlugin",
                                "VideoOutputPlugin", "ScreenBrightnessPlugin", "UrlLauncherPlugin",
                                "VolumeControllerPlugin"}));
  EXPECT_EQ(skipped, std::vector<std::string>{"VideoOutputPlugin"});
  EXPECT_EQ(calls,
            (std::vector<std::string>{"first", "other", "other", "other", "other", "other"}));
}

// A stored 0 selects a dark title bar and any other number a light one; with no value there is no
// decision, and the result is nullopt.
TEST(SystemTheme, RegistryValueDecidesTheTitleBar) {
  EXPECT_EQ(darkTitleBarFor(0u), std::optional<bool>(true));
  EXPECT_EQ(darkTitleBarFor(1u), std::optional<bool>(false));
  EXPECT_EQ(darkTitleBarFor(2u), std::optional<bool>(false));
  EXPECT_EQ(darkTitleBarFor(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace orvane::runner
