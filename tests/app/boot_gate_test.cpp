#include "app/boot_gate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/instance_claim.h"
#include "core/utils/boot_progress.h"
#include "storage/app_storage.h"
#include "storage/box_exception.h"
#include "storage/storage_notices.h"
#include "storage/data_folder_lock.h"
#include "storage/memory_secret_store.h"
#include "storage/preference_store.h"
#include "run_task.h"
#include "ui/app_brand_lockup.h"
#include "ui/app_preparing_screen.h"
#include "ui/app_wordmark.h"
#include "ui/confirm_dialog.h"
#include "ui/focus/focus_tree.h"
#include "ui/theme/app_theme_host.h"
#include "ui/transient_notice.h"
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
    s.peekLanguage = [this] {
      return PreferenceStore::peekString(QStringLiteral("locale"),
                                         tempPath(QStringLiteral("prefs.json")))
          .value_or(QString());
    };
    s.loadTables = [] { return loadI18nMaps(); };
    s.makeStorage = [this](std::shared_ptr<PreferenceStore> prefs) {
      ++storageAttempts;
      if (storageAttempts <= failingAttempts) failure();
      return std::make_shared<AppStorage>(std::move(prefs), std::make_shared<MemorySecretStore>(),
                                          tempPath(QStringLiteral("boxes")));
    };
    s.quit = [this] { ++quits; };
    s.buildRoot = [this](const BootResult& result) -> std::unique_ptr<MountedApp> {
      built = result;
      return std::make_unique<LabelApp>(&started);
    };
    return s;
  }

  // An app that is a label and counts its starts.
  class LabelApp : public MountedApp {
   public:
    explicit LabelApp(int* started) : started_(started) {}
    QWidget* widget() override { return label_; }
    void start() override { ++*started_; }

   private:
    int* started_;
    QLabel* label_ = new QLabel(QStringLiteral("root"));
  };

  static TranslationTable loadedEnglish() { return runTask(loadI18nMaps()).value(QStringLiteral("en")); }

  int started = 0;
  int storageAttempts = 0;
  int failingAttempts = 0;
  int quits = 0;
  std::function<void()> failure = [] { throw std::runtime_error("disk is full"); };
  BootResult built;
};

TEST_F(BootGateTest, OpensEverythingThenMountsTheRootUnderTheCover) {
  BootGate gate(steps());
  gate.resize(800, 600);
  gate.show();
  ASSERT_TRUE(spinUntil([&] { return gate.root() != nullptr; }));
  EXPECT_NE(gate.app(), nullptr);
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(built.storage && built.prefs);
  EXPECT_EQ(built.i18n.size(), 4);
  EXPECT_DOUBLE_EQ(BootProgress::progress(), 0.82);
  EXPECT_TRUE(gate.cover()->isVisible());
  BootProgress::hide();
  EXPECT_FALSE(gate.cover()->isVisible());
}

TEST_F(BootGateTest, TheCoverKeepsTheStartupTealWhateverAccentTheAppTakesOn) {
  applyAppTheme(startupAppTheme(), ThemeChange::Immediate);
  BootSteps s = steps();
  const auto build = s.buildRoot;
  s.buildRoot = [build](const BootResult& result) {
    // The root brings the viewer's accent (gold) while the cover is still up.
    applyAppTheme(buildAppTheme(accentForIndex(1)), ThemeChange::Immediate);
    return build(result);
  };
  BootGate gate(std::move(s));
  gate.resize(1280, 720);
  gate.show();
  ASSERT_TRUE(spinUntil([&] { return gate.root() != nullptr; }));
  EXPECT_EQ(paletteAccent(gate.root()->palette()).rgba(), accentForIndex(1).rgba());
  EXPECT_EQ(paletteAccent(gate.cover()->palette()).rgba(), 0xFF00E8C8u);
  // "Orv" of the wordmark is drawn in teal, with no gold anywhere in it.
  const QImage word = gate.cover()->lockup()->wordmark()->grab().toImage();
  int teal = 0;
  int gold = 0;
  for (int y = 0; y < word.height(); ++y)
    for (int x = 0; x < word.width(); ++x) {
      const QColor c = word.pixelColor(x, y);
      if (c.alpha() < 200) continue;
      if (c.green() > 180 && c.blue() > 150 && c.red() < 60) ++teal;
      if (c.red() > 200 && c.green() > 150 && c.blue() < 120) ++gold;
    }
  EXPECT_GT(teal, 20);
  EXPECT_EQ(gold, 0);
  applyAppTheme(startupAppTheme(), ThemeChange::Immediate);
}

TEST_F(BootGateTest, AfterAFewFailuresItStopsSaysWhyAndTriesAgainWhenAsked) {
  failingAttempts = 4;
  BootGate gate(steps());
  gate.resize(800, 600);
  gate.show();
  double highest = 0;
  bool movedBack = false;
  QObject::connect(&BootProgress::instance(), &BootProgress::progressChanged, &gate,
                   [&](double p) {
                     movedBack = movedBack || p < highest;
                     highest = std::max(highest, p);
                   });
  ASSERT_TRUE(spinUntil([&] { return gate.askingWayForward(); }));
  EXPECT_EQ(storageAttempts, 3);
  EXPECT_TRUE(gate.cover()->notice().contains(QStringLiteral("disk is full")));
  // It waits for the viewer, not in a loop.
  spin(300);
  EXPECT_EQ(storageAttempts, 3);
  ConfirmDialog* question = gate.window()->findChild<ConfirmDialog*>();
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(question->isVisible());
  question->finish(true);  // try again
  ASSERT_TRUE(spinUntil([&] { return gate.root() != nullptr; }));
  EXPECT_EQ(storageAttempts, 5);
  EXPECT_EQ(quits, 0);
  EXPECT_FALSE(movedBack);
  EXPECT_TRUE(gate.cover()->notice().isEmpty());
}

TEST_F(BootGateTest, AFullDiskIsSaidInTheViewersLanguageAndQuitEndsTheApp) {
  auto prefs = PreferenceStore::load(tempPath(QStringLiteral("prefs.json")));
  runTask(prefs->setString(QStringLiteral("locale"), QStringLiteral("en")));
  failingAttempts = 1000;
  failure = [] { throw BoxException("database or disk is full", StorageFault::diskFull); };
  BootGate gate(steps());
  gate.resize(800, 600);
  gate.show();
  ASSERT_TRUE(spinUntil([&] { return gate.askingWayForward(); }));
  const QString full = loadedEnglish().value(QStringLiteral("boot_failed_full"));
  ASSERT_FALSE(full.isEmpty());
  EXPECT_TRUE(gate.cover()->notice().contains(full)) << gate.cover()->notice().toStdString();
  gate.window()->findChild<ConfirmDialog*>()->finish(false);
  ASSERT_TRUE(spinUntil([&] { return quits == 1; }));
  spin(200);
  EXPECT_EQ(storageAttempts, 3);
  EXPECT_EQ(gate.root(), nullptr);
}

// A data folder that cannot be made is said in the viewer's words, in every language: the
// storage's own English never reaches the cover or the question.
TEST_F(BootGateTest, AFolderThatCannotBeMadeIsSaidInTheViewersLanguage) {
  // A plain file where the data folder's parent belongs.
  {
    QFile blocker(tempPath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  const I18nMaps tables = runTask(loadI18nMaps());
  for (const char* language : {"tr", "en", "de", "ar"}) {
    SCOPED_TRACE(language);
    auto prefs = PreferenceStore::load(tempPath(QStringLiteral("prefs.json")));
    runTask(prefs->setString(QStringLiteral("locale"), QLatin1String(language)));
    prefs.reset();
    BootSteps s = steps();
    s.makeStorage = [this](std::shared_ptr<PreferenceStore> p) {
      ++storageAttempts;
      return std::make_shared<AppStorage>(std::move(p), std::make_shared<MemorySecretStore>(),
                                          tempPath(QStringLiteral("blocker/data/boxes")));
    };
    BootGate gate(std::move(s));
    gate.resize(800, 600);
    gate.show();
    ASSERT_TRUE(spinUntil([&] { return gate.askingWayForward(); }));
    const TranslationTable& table = tables[QLatin1String(language)];
    const QString reason = table.value(QStringLiteral("error_storage_folder"));
    ASSERT_FALSE(reason.isEmpty());
    const QString notice = gate.cover()->notice();
    EXPECT_TRUE(notice.contains(reason)) << notice.toStdString();
    EXPECT_TRUE(notice.contains(table.value(QStringLiteral("boot_failed_other"))
                                    .section(QStringLiteral("{reason}"), 0, 0)))
        << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("cannot create"))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("box"))) << notice.toStdString();
    gate.window()->findChild<ConfirmDialog*>()->finish(false);
    ASSERT_TRUE(spinUntil([&] { return quits > 0; }));
    quits = 0;
  }
}

// The cover speaks the stored language from its first frame, before the start-up has read
// anything: Turkish when none is stored, whatever the platform's language is.
TEST_F(BootGateTest, TheCoverSpeaksTheStoredLanguageFromItsFirstFrame) {
  for (const char* language : {"", "en", "de", "ar", "tr"}) {
    SCOPED_TRACE(language);
    QFile::remove(tempPath(QStringLiteral("prefs.json")));
    auto prefs = PreferenceStore::load(tempPath(QStringLiteral("prefs.json")));
    if (*language) runTask(prefs->setString(QStringLiteral("locale"), QLatin1String(language)));
    prefs.reset();
    BootGate gate(steps());
    const QLocale expected(QLatin1String(*language ? language : "tr"));
    // Not one event has run: this is what the first paint draws.
    EXPECT_EQ(gate.cover()->textLocale().language(), expected.language());
    EXPECT_EQ(AppPreparingScreen::defaultMessage(gate.cover()->textLocale()),
              AppPreparingScreen::defaultMessage(expected));
  }
}

// Once the preferences are read, the cover speaks the app's language, as the question in front of
// it does, whatever the platform's language is.
TEST_F(BootGateTest, TheCoverSpeaksTheAppsLanguageOnceThePreferencesAreRead) {
  for (const char* language : {"", "en", "de", "ar"}) {
    SCOPED_TRACE(language);
    auto prefs = PreferenceStore::load(tempPath(QStringLiteral("prefs.json")));
    if (*language) runTask(prefs->setString(QStringLiteral("locale"), QLatin1String(language)));
    prefs.reset();
    storageAttempts = 0;
    failingAttempts = 1000;
    BootGate gate(steps());
    gate.resize(800, 600);
    gate.show();
    ASSERT_TRUE(spinUntil([&] { return gate.askingWayForward(); }));
    // Turkish when the viewer chose nothing.
    const QLocale expected(QLatin1String(*language ? language : "tr"));
    EXPECT_EQ(gate.cover()->textLocale().language(), expected.language());
    EXPECT_EQ(AppPreparingScreen::defaultMessage(gate.cover()->textLocale()),
              AppPreparingScreen::defaultMessage(expected));
    gate.window()->findChild<ConfirmDialog*>()->finish(false);
    ASSERT_TRUE(spinUntil([&] { return quits > 0; }));
    quits = 0;
  }
}

TEST_F(BootGateTest, ADamagedPreferencesFileIsToldEvenWhenTheFirstStartFails) {
  {
    QFile damaged(tempPath(QStringLiteral("prefs.json")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"locale\":");
  }
  failingAttempts = 1;
  BootGate gate(steps());
  gate.show();
  ASSERT_TRUE(spinUntil([&] { return gate.root() != nullptr; }));
  EXPECT_EQ(storageAttempts, 2);
  int told = 0;
  for (const StorageNotices::Notice& n : built.storage->notices().takePending())
    told += n.kind == StorageNotices::Notice::Kind::preferencesRecovered ? 1 : 0;
  EXPECT_EQ(told, 1);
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

namespace {

// The page the start-up uncovers takes the keys on its entry control (a form's password field),
// not on the next tab stop, which here is a scroll area that would only scroll; a page with no
// entry (the profile chooser) takes them on its first control instead of leaving them nowhere.
TEST_F(BootGateTest, TheCoverHandsTheKeysToTheUncoveredPagesEntry) {
  class FormApp : public MountedApp {
   public:
    explicit FormApp(bool withEntry) {
      auto* column = new QVBoxLayout(page_);
      if (withEntry) {
        auto* scroll = new QScrollArea(page_);
        scroll->setWidget(new QPushButton(QStringLiteral("back")));
        column->addWidget(scroll);
        expected_ = new QLineEdit(page_);
        focus::setEntryFocus(expected_);
        column->addWidget(expected_);
      } else {
        auto* hidden = new QPushButton(QStringLiteral("hidden"), page_);
        hidden->hide();
        column->addWidget(hidden);
        expected_ = new QPushButton(QStringLiteral("first card"), page_);
        column->addWidget(expected_);
        column->addWidget(new QPushButton(QStringLiteral("second card"), page_));
      }
    }
    QWidget* widget() override { return page_; }
    void start() override {}
    QWidget* expected_ = nullptr;

   private:
    QWidget* page_ = new QWidget();
  };
  for (const bool withEntry : {true, false}) {
    SCOPED_TRACE(withEntry);
    BootProgress::reset();
    FormApp* app = nullptr;
    BootSteps s = steps();
    s.buildRoot = [&app, withEntry](const BootResult&) -> std::unique_ptr<MountedApp> {
      auto made = std::make_unique<FormApp>(withEntry);
      app = made.get();
      return made;
    };
    BootGate gate(s);
    gate.resize(800, 600);
    gate.show();
    gate.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&gate));
    ASSERT_TRUE(spinUntil([&] { return gate.root() != nullptr; }));
    EXPECT_TRUE(gate.cover()->hasFocus());
    BootProgress::hide();
    EXPECT_EQ(QApplication::focusWidget(), app->expected_);
  }
}

// While another run holds the data folders, a start opens nothing at all: it says, in the
// viewer's language, that the app is already open, calls the other run's window to the front as
// it goes, and quits. The holder comes forward when called.
TEST_F(BootGateTest, WithTheFoldersHeldByAnotherRunNothingOpensAndTheAppSaysSo) {
  const QStringList folders{tempPath(QStringLiteral("data")), tempPath(QStringLiteral("config"))};
  auto holder = InstanceClaim::claim(folders);
  ASSERT_TRUE(holder->held());
  QSignalSpy called(holder.get(), &InstanceClaim::frontAsked);
  const I18nMaps tables = runTask(loadI18nMaps());
  const struct {
    const char* peeked;    // the language the preferences hold
    const char* language;  // the language spoken
    bool byKey;            // ended with Back before its time
  } cases[] = {{"de", "de", true}, {"ar", "ar", false}, {"en", "en", false}, {"", "tr", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    quits = 0;
    int preferencesOpened = 0;
    BootSteps s = steps();
    const auto open = s.openPreferences;
    s.openPreferences = [&preferencesOpened, open] {
      ++preferencesOpened;
      return open();
    };
    s.claimFolders = [folders] { return InstanceClaim::claim(folders); };
    s.peekLanguage = [&c] { return QString::fromLatin1(c.peeked); };
    const int calledBefore = int(called.size());
    BootGate gate(std::move(s));
    gate.resize(800, 600);
    gate.show();
    TransientNotice* notice = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (notice = TransientNotice::current(&gate)) != nullptr; }));
    const L10n t = L10n::forLanguage(tables, QString::fromLatin1(c.language));
    EXPECT_EQ(notice->text(), t.t(QStringLiteral("already_open")));
    EXPECT_TRUE(gate.foundAnotherRun());
    if (c.byKey) {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &gate,
                      Qt::Key_Escape);
    } else {
      auto* lapse = notice->findChild<QTimer*>(QStringLiteral("noticeLapse"));
      ASSERT_TRUE(lapse);
      lapse->start(0);
    }
    ASSERT_TRUE(spinUntil([&] { return quits == 1; }));
    EXPECT_EQ(called.size(), calledBefore + 1);
    EXPECT_EQ(preferencesOpened, 0);
    EXPECT_EQ(storageAttempts, 0);
    EXPECT_EQ(gate.root(), nullptr);
    EXPECT_FALSE(QFile::exists(tempPath(QStringLiteral("prefs.json"))));
  }
  // The run that holds the folders brings its window back from the task bar when called.
  BootSteps s = steps();
  s.claimFolders = [this] { return InstanceClaim::claim({tempPath(QStringLiteral("own"))}); };
  BootGate gate(std::move(s));
  gate.resize(800, 600);
  gate.showMinimized();
  ASSERT_TRUE(spinUntil([&] { return gate.root() != nullptr; }));
  auto later = InstanceClaim::claim({tempPath(QStringLiteral("own"))});
  ASSERT_FALSE(later->held());
  std::optional<bool> heard;
  later->askHolderToFront(&gate, [&heard](bool answered) { heard = answered; });
  ASSERT_TRUE(spinUntil([&] { return heard.has_value(); }));
  EXPECT_TRUE(*heard);
  EXPECT_FALSE(gate.isMinimized());
}

// Folders that cannot be locked at all stop the start before anything opens: the viewer hears why
// in their language and chooses; trying again claims them again.
TEST_F(BootGateTest, FoldersThatCannotBeLockedAreSaidAndNothingOpens) {
  {
    QFile blocker(tempPath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  const I18nMaps tables = runTask(loadI18nMaps());
  for (const char* language : {"de", "ar"}) {
    SCOPED_TRACE(language);
    quits = 0;
    int claims = 0;
    int preferencesOpened = 0;
    BootSteps s = steps();
    const auto open = s.openPreferences;
    s.openPreferences = [&preferencesOpened, open] {
      ++preferencesOpened;
      return open();
    };
    // A data folder whose parent is a file: neither it nor its lock can be made.
    s.claimFolders = [this, &claims] {
      ++claims;
      return InstanceClaim::claim(
          {tempPath(QStringLiteral("blocker/data")), tempPath(QStringLiteral("config"))});
    };
    s.peekLanguage = [language] { return QString::fromLatin1(language); };
    BootGate gate(std::move(s));
    gate.resize(800, 600);
    gate.show();
    ASSERT_TRUE(spinUntil([&] { return gate.askingWayForward(); }));
    const QString reason =
        tables[QLatin1String(language)].value(QStringLiteral("error_storage_access"));
    ASSERT_FALSE(reason.isEmpty());
    EXPECT_TRUE(gate.cover()->notice().contains(reason)) << gate.cover()->notice().toStdString();
    EXPECT_FALSE(gate.foundAnotherRun());
    const auto question = [&gate] {
      for (ConfirmDialog* dialog : gate.window()->findChildren<ConfirmDialog*>())
        if (dialog->isVisible()) return dialog;
      return static_cast<ConfirmDialog*>(nullptr);
    };
    question()->finish(true);
    ASSERT_TRUE(spinUntil([&] { return claims == 2 && gate.askingWayForward() && question(); }));
    question()->finish(false);
    ASSERT_TRUE(spinUntil([&] { return quits > 0; }));
    EXPECT_EQ(preferencesOpened, 0);
    EXPECT_EQ(storageAttempts, 0);
    EXPECT_EQ(gate.root(), nullptr);
    EXPECT_FALSE(QFile::exists(tempPath(QStringLiteral("prefs.json"))));
    EXPECT_FALSE(QFile::exists(tempPath(QStringLiteral("config/orvane.lock"))));
  }
}

// A second start ends once, however the viewer ends it and whether or not the run it calls
// answers: nothing of it runs once its event loop has ended. It runs here as the program runs it:
// the gate in a window, its quit ending the loop, the window destroyed after the loop, then
// whatever is left posted drained. Several ways at once (two presses read in one turn, the
// button and the notice's time) are ways too.
TEST_F(BootGateTest, ASecondStartEndsCleanlyHoweverItIsClosed) {
  const QString data = tempPath(QStringLiteral("data"));
  const QStringList folders{data, tempPath(QStringLiteral("config"))};
  enum class Holder { answers, silent, unreachable };
  enum class Way { button, enter, escape, windowClosed, lapse, enterTwice, everyWayAtOnce };
  const struct {
    Way way;
    const char* name;
  } ways[] = {{Way::button, "button"},
              {Way::enter, "Return"},
              {Way::escape, "Escape"},
              {Way::windowClosed, "window closed"},
              {Way::lapse, "notice's time"},
              {Way::enterTwice, "Return twice in one turn"},
              {Way::everyWayAtOnce, "button, time, Escape and close in one turn"}};
  const struct {
    Holder holder;
    const char* name;
  } holders[] = {{Holder::answers, "answers"},
                 {Holder::silent, "listens, never answers"},
                 {Holder::unreachable, "no one listens"}};
  constexpr auto kCallWait = 300ms;
  for (int round = 0; round < 3; ++round) {
    for (const auto& h : holders) {
      std::unique_ptr<InstanceClaim> claim;
      std::unique_ptr<DataFolderLock> lock;
      QLocalServer silent;
      if (h.holder == Holder::answers) {
        claim = InstanceClaim::claim(folders);
        ASSERT_TRUE(claim->held());
      } else {
        lock = DataFolderLock::take(folders);
        ASSERT_TRUE(lock);
      }
      if (h.holder == Holder::silent) {
        // A run that is frozen: its socket takes the call and no one reads it.
        QLocalServer::removeServer(InstanceClaim::socketNameFor(data));
        ASSERT_TRUE(silent.listen(InstanceClaim::socketNameFor(data)));
      }
      int called = 0;
      if (claim) QObject::connect(claim.get(), &InstanceClaim::frontAsked, [&called] { ++called; });
      for (const auto& w : ways) {
        SCOPED_TRACE(std::string(h.name) + ", " + w.name + ", round " + std::to_string(round));
        quits = 0;
        called = 0;
        QEventLoop loop;
        BootSteps s = steps();
        s.claimFolders = [folders] { return InstanceClaim::claim(folders); };
        s.peekLanguage = [] { return QStringLiteral("de"); };
        s.callWait = kCallWait;
        s.quit = [this, &loop] {
          ++quits;
          loop.quit();
        };
        auto window = std::make_unique<QWidget>();
        auto* gate = new BootGate(std::move(s));
        (new QVBoxLayout(window.get()))->addWidget(gate);
        window->resize(800, 600);
        window->show();
        TransientNotice* notice = nullptr;
        ASSERT_TRUE(
            spinUntil([&] { return (notice = TransientNotice::current(gate)) != nullptr; }));
        ASSERT_TRUE(gate->foundAnotherRun());
        const auto press = [gate](Qt::Key key) {
          QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : gate, key);
        };
        const auto tapButton = [notice] {
          auto* button = notice->findChild<QWidget*>(QStringLiteral("transientNoticeAction"));
          ASSERT_TRUE(button);
          QTest::mouseClick(button, Qt::LeftButton);
        };
        const auto lapse = [notice] {
          auto* timer = notice->findChild<QTimer*>(QStringLiteral("noticeLapse"));
          ASSERT_TRUE(timer);
          timer->start(0);
        };
        const QElapsedTimer since = [] {
          QElapsedTimer t;
          t.start();
          return t;
        }();
        switch (w.way) {
          case Way::button:
            tapButton();
            break;
          case Way::enter:
            press(Qt::Key_Return);
            break;
          case Way::escape:
            press(Qt::Key_Escape);
            break;
          case Way::windowClosed:
            window->close();
            break;
          case Way::lapse:
            lapse();
            break;
          case Way::enterTwice:
            press(Qt::Key_Return);
            press(Qt::Key_Return);
            break;
          case Way::everyWayAtOnce:
            lapse();
            tapButton();
            press(Qt::Key_Escape);
            window->close();
            break;
        }
        // The program's own loop: it ends with the app's quit.
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
        bound.start(10s);
        const int code = quits > 0 ? 0 : loop.exec();
        EXPECT_EQ(code, 0) << "the start never ended";
        EXPECT_LT(since.elapsed(), (kCallWait + 2s).count());
        // As the program does after its loop: the window goes, then what was posted is drained.
        window.reset();
        QCoreApplication::sendPostedEvents();
        QTest::qWait(20);
        EXPECT_EQ(quits, 1);
        EXPECT_EQ(called, h.holder == Holder::answers ? 1 : 0);
        EXPECT_EQ(storageAttempts, 0);
      }
    }
  }
}

}  // namespace
