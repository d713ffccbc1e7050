#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <vector>

#include "core/errors/playback_exception.h"
#include "core/utils/signal_wait.h"
#include "features/multiview/multi_view_slots.h"
#include "engine/fake_media_engine.h"
#include "engine/media_fixture.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;
using testkit::runTask;
using testkit::spinUntil;

namespace {

const Clip kLong{.seconds = 30, .color = "blue"};

// A URL handed out once `gate` fires (the gate of a test that holds an attempt open).
QCoro::Task<QString> heldUrl(QTimer* gate, QString url) {
  if (gate) {
    // Not QCoro's signal wait: its queued call hands QTimer's private tag on as a null reference.
    // Not ready at once; ready once the gate has fired.
    std::function<bool()> fired = [asked = false]() mutable { return std::exchange(asked, true); };
    co_await waitFor(gate, &QTimer::timeout, std::move(fired), kNoLimit, Clock::system());
  }
  if (url.isEmpty()) throw PlaybackException(QStringLiteral("No stream URL"));
  co_return url;
}

// Four tiles on real engines (sound going nowhere) playing clips from the loopback server.
class MultiViewSlotsTest : public RealEngineTest {
 protected:
  void SetUp() override {
    RealEngineTest::SetUp();
    server.route("/blue.ts", tsResponse(clipBytes(kLong)));
    slots_ = std::make_unique<MultiViewSlots>(deps());
  }

  MultiViewSlots::Deps deps() {
    return MultiViewSlots::Deps{
        .makeEngine =
            [this] {
              std::unique_ptr<MediaEngine> engine = quietEngine();
              made_.push_back(engine.get());
              return engine;
            },
        .resolveUrl = [this](MediaItem channel) -> QCoro::Task<QString> {
          QTimer* gate = gates_.value(channel.id);
          return heldUrl(gate, urls_.value(channel.id));
        },
        .friendlyError = [](const QString& text) -> QString { return QStringLiteral("friendly: ") + text; },
    };
  }

  // A channel whose URL is `path` on the server (empty: it has none); `held` keeps its
  // resolution open until release().
  MediaItem channel(const QString& id, const QString& path, bool held = false) {
    MediaItem m;
    m.id = id;
    m.type = ContentType::live;
    m.name = QStringLiteral("Kanal ") + id;
    urls_.insert(id, path.isEmpty() || path.contains(QLatin1Char(':')) ? path : url(path));
    if (held) {
      auto* gate = new QTimer(&gateOwner_);
      gate->setSingleShot(true);
      gates_.insert(id, gate);
    }
    return m;
  }
  void release(const QString& id) { gates_.value(id)->start(0); }

  int alive() const {
    int n = 0;
    for (const QPointer<MediaEngine>& e : made_) n += e ? 1 : 0;
    return n;
  }
  bool playing(int index) const {
    const MultiViewSlots::Slot s = slots_->slot(index);
    return s.player && s.player->isPlaying();
  }
  // Starts a pick without waiting for it, as a screen does.
  void pick(int index, const MediaItem& m) { pending_.push_back(slots_->start(index, m)); }

  QObject gateOwner_;
  QHash<QString, QString> urls_;
  QHash<QString, QTimer*> gates_;
  std::vector<QPointer<MediaEngine>> made_;
  std::vector<QCoro::Task<void>> pending_;
  std::unique_ptr<MultiViewSlots> slots_;
};

TEST_F(MultiViewSlotsTest, FourTilesPlayAndShrinkingToTwoStopsTheThirdAndFourth) {
  for (int i = 0; i < 4; ++i) pick(i, channel(QString::number(i), QStringLiteral("/blue.ts")));
  ASSERT_TRUE(spinUntil([&] { return playing(0) && playing(1) && playing(2) && playing(3); },
                        std::chrono::seconds(20)));
  EXPECT_EQ(alive(), 4);
  // Every tile asks with the fixed headers.
  for (const testkit::RecordedRequest& r : server.requests())
    EXPECT_EQ(r.header("User-Agent"), QByteArray("VLC/3.0.20 LibVLC/3.0.20"));

  runTask(slots_->setGrid(2));
  EXPECT_EQ(slots_->gridCount(), 2);
  for (int i : {2, 3}) {
    EXPECT_FALSE(slots_->slot(i).item.has_value());
    EXPECT_EQ(slots_->slot(i).player, nullptr);
  }
  EXPECT_TRUE(spinUntil([&] { return alive() == 2; }));
  EXPECT_TRUE(playing(0) && playing(1));

  runTask(slots_->setGrid(4));
  EXPECT_FALSE(slots_->slot(2).item.has_value());
  EXPECT_FALSE(slots_->slot(3).loading);
}

// On a machine without a sound device every tile keeps its picture, and the viewer is told once.
TEST_F(MultiViewSlotsTest, WithoutASoundDeviceEveryTileKeepsItsPicture) {
  MultiViewSlots::Deps d = deps();
  d.makeEngine = [] { return engineWithoutSoundDevice(); };
  slots_ = std::make_unique<MultiViewSlots>(d);
  QSignalSpy sound(slots_.get(), &MultiViewSlots::soundUnavailable);
  for (int i = 0; i < 4; ++i) pick(i, channel(QString::number(i), QStringLiteral("/blue.ts")));
  const auto drawing = [&](int i) {
    const MultiViewSlots::Slot s = slots_->slot(i);
    return s.controller && centreLooksLike(s.controller->currentFrame(), Qt::blue);
  };
  ASSERT_TRUE(spinUntil([&] { return drawing(0) && drawing(1) && drawing(2) && drawing(3); },
                        std::chrono::seconds(20)));
  ASSERT_TRUE(spinUntil([&] { return sound.count() > 0; }));
  testkit::spin(300);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(slots_->slot(i).message.has_value()) << i;
    EXPECT_TRUE(playing(i)) << i;
  }
  EXPECT_EQ(sound.count(), 1);
}

// A second pick on a tile whose first attempt is still opening: whichever attempt finishes
// first, exactly one engine remains, the newer channel's, and it plays.
TEST_F(MultiViewSlotsTest, ARePickWhileOpeningLeavesExactlyOneEngine) {
  for (const bool firstFinishesFirst : {true, false}) {
    SCOPED_TRACE(firstFinishesFirst);
    slots_ = std::make_unique<MultiViewSlots>(deps());
    made_.clear();
    const QString a = QStringLiteral("a%1").arg(firstFinishesFirst);
    const QString b = QStringLiteral("b%1").arg(firstFinishesFirst);
    pick(0, channel(a, QStringLiteral("/blue.ts"), true));
    pick(0, channel(b, QStringLiteral("/blue.ts"), true));
    release(firstFinishesFirst ? a : b);
    testkit::spin(50);
    release(firstFinishesFirst ? b : a);
    ASSERT_TRUE(spinUntil([&] { return playing(0) && alive() == 1; }, orvane::testkit::kLongWait));
    EXPECT_EQ(slots_->slot(0).item->id, b);
    EXPECT_EQ(made_.size(), 2u);
  }
}

TEST_F(MultiViewSlotsTest, ShrinkingWhileATileOpensLetsItsEngineGo) {
  pick(3, channel(QStringLiteral("late"), QStringLiteral("/blue.ts"), true));
  ASSERT_TRUE(slots_->slot(3).loading);
  runTask(slots_->setGrid(2));
  release(QStringLiteral("late"));
  ASSERT_TRUE(spinUntil([&] { return made_.size() == 1 && alive() == 0; }));
  EXPECT_FALSE(slots_->slot(3).item.has_value());
  EXPECT_FALSE(slots_->slot(3).loading);
}

TEST_F(MultiViewSlotsTest, LeavingWhileATileOpensLetsItsEngineGo) {
  pick(1, channel(QStringLiteral("held"), QStringLiteral("/blue.ts"), true));
  pick(0, channel(QStringLiteral("on"), QStringLiteral("/blue.ts")));
  ASSERT_TRUE(spinUntil([&] { return playing(0); }, orvane::testkit::kLongWait));
  slots_.reset();
  release(QStringLiteral("held"));
  EXPECT_TRUE(spinUntil([&] { return alive() == 0; }));
}

// A pick whose slots went while it waited still lets its own engine go, then ends quietly
// without touching the slots.
TEST_F(MultiViewSlotsTest, APickOutlivedByItsSlotsEndsQuietlyAfterLettingItsEngineGo) {
  pick(0, channel(QStringLiteral("held"), QStringLiteral("/blue.ts"), true));
  slots_.reset();
  release(QStringLiteral("held"));
  EXPECT_NO_THROW(runTask(std::move(pending_.back())));
  EXPECT_TRUE(spinUntil([&] { return alive() == 0; }));
}

// Failures show the viewer's words in the tile and keep the channel there; no engine stays.
TEST_F(MultiViewSlotsTest, FailuresShowTheirTextAndKeepTheChannel) {
  server.route("/gone.ts", testkit::ScriptedResponse::text(404, "missing"));
  struct Case {
    const char* name;
    QString path;
    const char* expected;  // part of the message
  };
  const QList<Case> cases = {
      {"no URL", QString(), "No stream URL"},
      {"local file", QStringLiteral("file:///etc/hostname"), "not supported"},
      {"engine-internal source", QStringLiteral("lavfi://sine"), "not supported"},
      {"stream missing", QStringLiteral("/gone.ts"), "friendly: "},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int tile = index++ % 4;
    made_.clear();
    pick(tile, channel(QString::fromLatin1(c.name), c.path));
    ASSERT_TRUE(spinUntil([&] { return slots_->slot(tile).message.has_value(); },
                          std::chrono::seconds(20)))
        << slots_->slot(tile).loading << " " << slots_->slot(tile).item.has_value() << " "
        << (slots_->slot(tile).player != nullptr);
    const MultiViewSlots::Slot s = slots_->slot(tile);
    EXPECT_TRUE(s.message->startsWith(QStringLiteral("friendly: ")));
    EXPECT_TRUE(s.message->contains(QLatin1String(c.expected))) << s.message->toStdString();
    EXPECT_EQ(s.item->name, QStringLiteral("Kanal ") + QString::fromLatin1(c.name));
    EXPECT_FALSE(s.loading);
    EXPECT_EQ(s.player, nullptr);
    EXPECT_TRUE(spinUntil([&] { return alive() == 0; }));
  }
}

// The engine's complaints decide nothing while it plays on; once it stops, the latest one is
// what the tile shows. A picture or a normal end forgets earlier ones. The engine ending the
// stream with an error fails it whether or not a stop follows.
TEST_F(MultiViewSlotsTest, OnlyAComplaintFollowedByAStopFailsATile) {
  QList<QPointer<FakeMediaEngine>> scripted;
  MultiViewSlots::Deps d = deps();
  d.makeEngine = [&scripted] {
    auto e = std::make_unique<FakeMediaEngine>();
    scripted << e.get();
    return std::unique_ptr<MediaEngine>(std::move(e));
  };
  slots_ = std::make_unique<MultiViewSlots>(d);
  struct Case {
    const char* name;
    std::function<void(FakeMediaEngine&)> script;
    bool fails;
  };
  const QList<Case> cases = {
      {"complaint while playing", [](FakeMediaEngine& e) { e.fail(QStringLiteral("no cuda")); }, false},
      {"complaint then stop",
       [](FakeMediaEngine& e) {
         e.fail(QStringLiteral("HTTP error 404"));
         e.setPlayingState(false);
       },
       true},
      {"complaint, picture, stop",
       [](FakeMediaEngine& e) {
         e.fail(QStringLiteral("no cuda"));
         e.showPicture();
         e.setPlayingState(false);
       },
       false},
      {"complaint, end, stop",
       [](FakeMediaEngine& e) {
         e.fail(QStringLiteral("no cuda"));
         e.finish();
         e.setPlayingState(false);
       },
       false},
      {"the stream ends with an error, no stop reported",
       [](FakeMediaEngine& e) { e.stopOnFailure(QStringLiteral("HTTP error 404")); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runTask(slots_->start(0, channel(QString::fromLatin1(c.name), QStringLiteral("/blue.ts"))));
    ASSERT_FALSE(scripted.isEmpty());
    FakeMediaEngine& engine = *scripted.last();
    ASSERT_EQ(slots_->slot(0).player, &engine);
    engine.setPlayingState(true);
    c.script(engine);
    const MultiViewSlots::Slot s = slots_->slot(0);
    EXPECT_EQ(s.message.has_value(), c.fails);
    EXPECT_EQ(s.player == nullptr, c.fails);
    if (c.fails) EXPECT_EQ(*s.message, QStringLiteral("friendly: HTTP error 404"));
  }
}

}  // namespace
