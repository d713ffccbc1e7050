/*
 * Tests the LiveScreen widget as the route table builds it, over a real state scope with a cached
 * catalogue of thirty channels. SetUp also builds a PlayerRoot with a fake media engine, a
 * parental gate and English and German strings for two keys. makePage creates the page without a
 * parent, and showInWindow puts it into a shown window, which then owns it. The tests check that
 * the browse metrics follow the window size, that the pane's texts follow a locale change, and how
 * very long or direction-overriding channel names are handled.
 */
#include "features/live/live_screen.h"

#include <QDBusConnection>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

#include <memory>

#include "core/utils/text_rules.h"
#include "data/catalog/xtream_mapping.h"
#include "storage/catalog_cache.h"
#include "storage/profile_store.h"
#include "features/live/live_tv_browse.h"
#include "features/navigation/parental_gate.h"
#include "engine/fake_media_engine.h"
#include "player/player_root.h"
#include "state/catalog_controller.h"
#include "state/l10n_provider.h"
#include "state/scope_fixture.h"
#include "state/setting_controllers.h"
#include "state/visible_catalog.h"
#include "ui/catalog_view/catalog_list_model.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/hub_icon_button.h"
#include "ui/kit_parts.h"
#include "ui/last_watched_hero.h"
#include "ui/routing/app_router.h"
#include "ui/tv_country_rail.h"

using namespace orvane;
using namespace orvane::testing;
using testkit::spinUntil;

namespace {

QList<MediaItem> pageChannels(int count) {
  // Unlike the state tests' channels, these have no stream address; the page tests never play
  // them.
  QList<MediaItem> out;
  for (int i = 0; i < count; ++i) {
    MediaItem c;
    c.id = QStringLiteral("ch_%1").arg(i);
    c.name = QStringLiteral("Haber Kanal %1").arg(i);
    c.type = ContentType::live;
    c.streamId = QString::number(100 + i);
    c.categoryId = QStringLiteral("1");
    out.append(c);
  }
  return out;
}

// The live page as the app's route table makes it (no parent, no window until the shell takes
// it), over the app's real state with a cached catalogue.
class LiveScreenTest : public ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    CatalogSnapshot s;
    s.liveCategories = {Category{QStringLiteral("1"), QStringLiteral("TR | Haber"), std::nullopt}};
    s.liveStreams = pageChannels(30);
    s.fetchedAt = clock_.now();
    s.playlistId = QStringLiteral("p");
    runTask(
        storage_->profiles().savePlaylists({xtreamProfile(QStringLiteral("p"), backend_.base())}));
    runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("p")));
    runTask(storage_->catalogCache().saveCatalog(s));
    // Two locales for two keys, so a locale change shows up in the pane's visible labels.
    I18nMaps maps;
    maps.insert(QStringLiteral("en"),
                {{QStringLiteral("live_channels_on_air"), QStringLiteral("On air")},
                 {QStringLiteral("live_on_air"), QStringLiteral("LIVE")}});
    maps.insert(QStringLiteral("de"),
                {{QStringLiteral("live_channels_on_air"), QStringLiteral("Auf Sendung")},
                 {QStringLiteral("live_on_air"), QStringLiteral("LIVE DE")}});
    StateScope& st = makeScope(maps);
    st.catalog().start();
    ASSERT_TRUE(spinUntil([&] { return st.catalog().state().hasValue(); }));
    // Each engine the player asks for is a fake, and the D-Bus connection is given a fixed name.
    player_ = std::make_unique<PlayerRoot>(
        st, PlayerRoot::Inputs{[](const QString&) -> std::unique_ptr<MediaEngine> {
                                 return std::make_unique<FakeMediaEngine>();
                               },
                               QDBusConnection(QStringLiteral("orvane-no-bus"))});
    gate_ = std::make_unique<ParentalGate>(
        ParentalGate{st.catalog(), st.contentFilters(), storage_, st.l10n()});
  }

  void TearDown() override {
    window_.reset();
    gate_.reset();
    player_.reset();
    ScopeTest::TearDown();
  }

  LiveScreen* makePage() {
    StateScope& st = *scope_;
    // Every optional callback is left null here; the page gets the player's playback controller,
    // the gate and the router instead.
    LiveScreenState::Inputs live{
        .catalog = st.catalog(),
        .favorites = st.favorites(),
        .history = st.history(),
        .watchHistory = player_->watchHistory(),
        .filters = st.contentFilters(),
        .settings = st.appSettings(),
        .l10n = st.l10n(),
        .storage = storage_,
        .clock = clock_,
        .playing = nullptr,
        .loadShortEpg = nullptr,
        .unlock = nullptr,
        .pushPlayer = nullptr,
    };
    // The page has no parent; adding it to the window's layout reparents it, so window_.reset() in
    // TearDown deletes it.
    return new LiveScreen(LiveScreen::Inputs{std::move(live), player_->playbackController(),
                                             *gate_, router_, nullptr});
  }

  // Puts the page in a window of this size, as the shell does once it shows the branch.
  void showInWindow(QWidget* page, QSize size) {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    window_->resize(size);
    window_->show();
    // The wait for exposure, followed by a short spin, lets the layout apply the size before the
    // metrics are read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    testkit::spin(20);
  }

  std::unique_ptr<PlayerRoot> player_;
  std::unique_ptr<ParentalGate> gate_;
  std::unique_ptr<QWidget> window_;
  AppRouter router_;
};

TEST_F(LiveScreenTest, ThePaneFollowsTheWindowItIsShownInAndItsResizes) {
  LiveScreen* page = makePage();
  ASSERT_NE(page->browse(), nullptr);  // made before the page had a window
  // The size goes back to 1920x1080 at the end, which checks that metrics follow a resize in both
  // directions.
  for (const QSize size : {QSize(1920, 1080), QSize(1280, 720), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    if (!window_) {
      showInWindow(page, size);
    } else {
      window_->resize(size);
      testkit::spin(20);
    }
    // The expected metrics come from the same size function the page uses, so the test checks that
    // they are applied, not their values.
    const TvBrowseMetrics want = TvBrowseMetrics::fromSize(QSizeF(size));
    LiveTvBrowse* browse = page->browse();
    EXPECT_EQ(browse->metrics(), want);
    // The metrics are floating point and the rail's width is an integer, so the expected width is
    // rounded.
    EXPECT_EQ(browse->rail()->width(), int(std::round(want.railWidth)));
    CatalogView* list = browse->pane()->list();
    EXPECT_DOUBLE_EQ(list->cellRect(0).height(), want.rowHeight);
    ASSERT_NE(browse->pane()->hero(), nullptr);
    EXPECT_EQ(browse->pane()->hero()->height(), int(std::round(want.heroHeight)));
  }
}

TEST_F(LiveScreenTest, ThePaneTextsFollowALanguageChange) {
  LiveScreen* page = makePage();
  showInWindow(page, QSize(1280, 720));
  TvChannelPane* pane = page->browse()->pane();
  // Collects the text of every visible KitLabel in the pane, so hidden labels holding stale text
  // don't count.
  const auto caption = [pane] {
    QStringList texts;
    for (KitLabel* label : pane->findChildren<KitLabel*>())
      if (label->isVisible()) texts << label->text();
    return texts;
  };
  EXPECT_TRUE(caption().contains(QStringLiteral("On air")));
  // Switching to de should swap On air for Auf Sendung in place, without rebuilding the page.
  runTask(scope_->locale().setLocale(QStringLiteral("de")));
  ASSERT_TRUE(spinUntil([&] { return caption().contains(QStringLiteral("Auf Sendung")); }));
  EXPECT_FALSE(caption().contains(QStringLiteral("On air")));
}

// A panel sending channel names of a megabyte, and names holding a direction override: what
// the mapping keeps opens Live TV like any catalogue, every name bounded and the override inert.
TEST_F(LiveScreenTest, MegabyteNamesAndOverridesFromAPanelOpenLiveTvAsUsual) {
  QByteArray body = "[";
  for (int i = 0; i < 150; ++i) {
    QByteArray name = "Kanal " + QByteArray::number(i);
    // Names differ: the page lists a name once.
    if (i % 10 == 0) name += " " + QByteArray("Haberler ").repeated(1 << 17);
    // The names where i % 10 == 1, another 15, start with the override bytes and end in "
    // exe.evil".
    if (i % 10 == 1) name = "\xE2\x80\xAE" + name + " exe.evil";
    body += (i ? "," : "") + QByteArray(R"({"stream_id":)") + QByteArray::number(i) +
            R"(,"category_id":"1","name":")" + name + "\"}";
  }
  body += "]";
  CatalogSnapshot s;
  s.liveCategories = {Category{QStringLiteral("1"), QStringLiteral("TR | Haber"), std::nullopt}};
  // The names go through the real Xtream mapping, so the page sees only what that mapping keeps.
  s.liveStreams = XtreamMapping::liveStreams(body);
  s.fetchedAt = clock_.now();
  s.playlistId = QStringLiteral("q");
  runTask(storage_->catalogCache().saveCatalog(s));
  // Binding q makes the cached snapshot above the scope's catalogue before the page is made.
  runTask(scope_->catalog().bindPlaylist(QStringLiteral("q")));

  LiveScreen* page = makePage();
  showInWindow(page, QSize(1280, 720));
  CatalogListModel* rows = page->browse()->pane()->list()->catalogModel();
  ASSERT_TRUE(spinUntil([&] { return rows->rowCount() == 150; })) << rows->rowCount();
  int cut = 0, turned = 0;
  for (int row = 0; row < rows->rowCount(); ++row) {
    const QString& name = rows->item(row).name;
    // Every name is cut to at most kNameLength characters.
    EXPECT_LE(name.size(), kNameLength);
    cut += name.endsWith(QChar(0x2026)) ? 1 : 0;
    // Counts names where the override was stripped but the rest of the name kept.
    turned += name.startsWith(u"Kanal ") && name.endsWith(u" exe.evil") ? 1 : 0;
    for (const QChar c : name) EXPECT_NE(c, QChar(0x202E));
  }
  // Exactly the fifteen oversized names end in an ellipsis.
  EXPECT_EQ(cut, 15);
  EXPECT_EQ(turned, 15);
  // The page paints its rows without trouble.
  page->browse()->pane()->list()->viewport()->repaint();
}

}  // namespace
