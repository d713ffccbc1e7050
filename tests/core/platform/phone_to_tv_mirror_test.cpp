/*
 * Tests that opening phone-to-TV mirroring first runs the projection settings opener and waits for
 * it, and starts DisplaySwitch.exe without waiting only when that first way fails. A scripted
 * FakeLauncher stands in for ProcessLauncher and records each program it is asked to start, so
 * each case can check the result, the call count and the call order. On hosts other than Windows
 * it also checks that the default overload reports failure, and that SystemProcessLauncher passes
 * exit codes through and turns a failed start or an overrun into no code.
 */
#include "core/platform/phone_to_tv_mirror.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/platform/process_launcher.h"
#include "run_task.h"

using namespace orvane;

namespace {

// One recorded launch; waited is true for run, whose exit code is awaited, and false for
// startDetached.
struct Call {
  QString program;
  QStringList arguments;
  bool waited;
};

// Scripted answers for the two ways; records every program it was asked to start.
class FakeLauncher : public ProcessLauncher {
 public:
  // Exit0 and Exit1 finish with that exit code, NotStarted finishes with no code, and Throws
  // raises from inside the coroutine.
  enum class Run { Exit0, Exit1, NotStarted, Throws };

  FakeLauncher(Run run, bool detachedStarts) : run_(run), detachedStarts_(detachedStarts) {}

  // The call is recorded before the scripted outcome, so even a throwing run counts as a call.
  QCoro::Task<std::optional<int>> run(QString program, QStringList arguments) override {
    calls.push_back({program, arguments, true});
    switch (run_) {
      case Run::Exit0:
        co_return 0;
      case Run::Exit1:
        co_return 1;
      case Run::NotStarted:
        co_return std::nullopt;
      case Run::Throws:
        // The exception is stored in the task and rethrown where the task is awaited, which is
        // where openPhoneToTvMirror must catch it and fall back.
        throw std::runtime_error("spawn failed");
    }
    // Never reached, since the switch covers every enumerator.
    co_return std::nullopt;
  }

  // Records the detached start and returns the scripted flag.
  bool startDetached(const QString& program, const QStringList& arguments) override {
    calls.push_back({program, arguments, false});
    return detachedStarts_;
  }

  std::vector<Call> calls;

 private:
  Run run_;
  bool detachedStarts_;
};

// expected is the result openPhoneToTvMirror must return; fallsBack says whether a second,
// detached start must follow the first call.
struct MirrorCase {
  const char* name;
  FakeLauncher::Run run;
  bool detachedStarts;
  bool expected;
  bool fallsBack;
};

class OpenPhoneToTvMirror : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(OpenPhoneToTvMirror, SettingsPageFirstThenDisplaySwitcher) {
  const MirrorCase& c = GetParam();
  FakeLauncher launcher(c.run, c.detachedStarts);
  EXPECT_EQ(testkit::runTask(openPhoneToTvMirror(launcher)), c.expected);

  // Asserted rather than expected, so the indexing of calls[1] below is guarded.
  ASSERT_EQ(launcher.calls.size(), c.fallsBack ? 2u : 1u);
  EXPECT_EQ(launcher.calls[0].program, ProjectionPrograms::settingsOpener());
  EXPECT_EQ(launcher.calls[0].arguments, ProjectionPrograms::settingsArguments());
  EXPECT_TRUE(launcher.calls[0].waited);
  if (c.fallsBack) {
    EXPECT_EQ(launcher.calls[1].program, QStringLiteral("DisplaySwitch.exe"));
    EXPECT_TRUE(launcher.calls[1].arguments.isEmpty());
    EXPECT_FALSE(launcher.calls[1].waited);
  }
}

// settings_open: exit 0, one call, true, and the detached flag is never consulted. exit_code_1,
// not_started and launcher_throws: the first way fails, the detached start succeeds, so two calls
// and true. both_fail: exit 1 and a failed detached start give two calls and false.
INSTANTIATE_TEST_SUITE_P(
    Ways, OpenPhoneToTvMirror,
    ::testing::Values(MirrorCase{"settings_open", FakeLauncher::Run::Exit0, false, true, false},
                      MirrorCase{"exit_code_1", FakeLauncher::Run::Exit1, true, true, true},
                      MirrorCase{"not_started", FakeLauncher::Run::NotStarted, true, true, true},
                      MirrorCase{"launcher_throws", FakeLauncher::Run::Throws, true, true, true},
                      MirrorCase{"both_fail", FakeLauncher::Run::Exit1, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectionPrograms, OpenTheProjectionSettingsUri) {
  EXPECT_TRUE(ProjectionPrograms::settingsArguments().join(' ').contains(
      QStringLiteral("ms-settings:project")));
}

#ifndef Q_OS_WIN
// The overload without a launcher reports false here.
TEST(OpenPhoneToTvMirrorHere, MirroringIsNotAvailableOffWindows) {
  EXPECT_FALSE(testkit::runTask(openPhoneToTvMirror()));
}

// The exit code passes through unchanged, here 3 and 0; a program that cannot be started gives no
// code from run and false from startDetached.
TEST(SystemProcessLauncher, ReportsExitCodesAndStartFailures) {
  SystemProcessLauncher launcher;
  EXPECT_EQ(testkit::runTask(launcher.run(QStringLiteral("/bin/sh"),
                                          {QStringLiteral("-c"), QStringLiteral("exit 3")})),
            3);
  EXPECT_EQ(testkit::runTask(launcher.run(QStringLiteral("/bin/sh"),
                                          {QStringLiteral("-c"), QStringLiteral("exit 0")})),
            0);
  EXPECT_EQ(testkit::runTask(launcher.run(QStringLiteral("/nonexistent/program"), {})),
            std::nullopt);
  EXPECT_FALSE(launcher.startDetached(QStringLiteral("/nonexistent/program"), {}));
  EXPECT_TRUE(launcher.startDetached(QStringLiteral("/bin/true"), {}));
}

// With a 200 ms limit, a 10 s sleep is given up on and reported as no code, the same as a failed
// start.
TEST(SystemProcessLauncher, GivesUpOnAProgramThatDoesNotEnd) {
  SystemProcessLauncher launcher(std::chrono::milliseconds(200));
  EXPECT_EQ(testkit::runTask(launcher.run(QStringLiteral("/bin/sleep"), {QStringLiteral("10")})),
            std::nullopt);
}
#endif

}  // namespace
