/*
 * Checks the UI kit's building blocks in two ways: pure static helpers are called with fixed
 * inputs and compared with exact numbers or strings, and real widgets are built, shown, driven by
 * focus and key presses, and rendered to images. Rendered images are judged only loosely: a count
 * of distinct colours proves something was painted, and single pixels are compared with palette or
 * accent colours within a tolerance. Tiles are triggered through the keyboard path of focus plus
 * Return, so each widget is shown first. One test switches the global app theme and switches it
 * back to the startup theme at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "run_task.h"
#include "models/media_item.h"
#include "ui/catalog_chrome.h"
#include "ui/catalog_pills.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/catalog_view/poster_card_delegate.h"
#include "ui/content_detail.h"
#include "ui/focus/focusable_tile.h"
#include "ui/hub_chrome.h"
#include "ui/hub_icon_button.h"
#include "ui/kit_parts.h"
#include "ui/last_watched_hero.h"
#include "ui/spin_ring.h"
#include "ui/state_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_host.h"
#include "ui/tv_country_rail.h"
#include "ui/widget_images.h"

using namespace orvane;
using namespace orvane::testkit;

namespace {

// Sets only id, name and type, so logo and cover stay empty and the poster delegate has no picture
// to use for these items.
MediaItem movie(const QString& id, const QString& name) {
  MediaItem item;
  item.id = id;
  item.name = name;
  item.type = ContentType::vod;
  return item;
}

// Goes through keyboard focus and Return, the way a remote control triggers a tile, rather than
// calling the tile's callback directly.
void activate(QWidget* tile) {
  tile->setFocus();
  QTest::keyClick(tile, Qt::Key_Return);
}

}  // namespace

// The pulse is 1.0 at mid-cycle and 0.55 at both ends, so a full cycle runs low, high, low; the
// glow follows it between 0.176 and 0.32.
TEST(LoadingView, PulseGlowAndShimmerFollowTheCycle) {
  EXPECT_DOUBLE_EQ(LoadingView::pulse(0.5), 1.0);
  EXPECT_DOUBLE_EQ(LoadingView::pulse(0), 0.55);
  EXPECT_DOUBLE_EQ(LoadingView::pulse(1), 0.55);
  EXPECT_NEAR(LoadingView::glowOpacity(0.5), 0.32, 1e-9);
  EXPECT_NEAR(LoadingView::glowOpacity(0), 0.176, 1e-9);
  // The third bar at 0.7 wraps: (0.7 + 0.36) mod 1.
  EXPECT_NEAR(LoadingView::phase(0.7, 2, 0.18), 0.06, 1e-9);
  EXPECT_NEAR(LoadingView::barOpacity(0), 0.08, 1e-9);
  EXPECT_NEAR(LoadingView::blockOpacity(1), 0.22, 1e-9);
}

// A title of only spaces trims to nothing and shows no line, while surrounding spaces are trimmed
// from a real title; an empty hint likewise shows no line.
TEST(LoadingView, BlankTitleAndHintShowNoLines) {
  LoadingView view(QStringLiteral("   "), QStringLiteral("Hint"), LoadingVariant::simple);
  EXPECT_TRUE(view.shownTitle().isEmpty());
  EXPECT_EQ(view.shownHint(), QStringLiteral("Hint"));
  view.setTexts(QStringLiteral("  Loading  "), QString());
  EXPECT_EQ(view.shownTitle(), QStringLiteral("Loading"));
  EXPECT_TRUE(view.shownHint().isEmpty());
  // Each variant must paint more than eight distinct colours at the mid-cycle value, which proves
  // it draws content rather than a flat fill.
  for (auto variant : {LoadingVariant::simple, LoadingVariant::catalog}) {
    LoadingView shown(QStringLiteral("Loading"), std::nullopt, variant);
    shown.resize(800, 600);
    shown.setValue(0.5);
    EXPECT_GT(distinctColours(render(shown)), 8);
  }
}

// Only the first case, with both a label and a callback, has a button, so the counter ends at
// exactly 1 after all four cases; without an icon argument the view falls back to the inbox icon.
TEST(EmptyView, TheActionButtonNeedsBothALabelAndACallback) {
  int runs = 0;
  const struct {
    std::optional<QString> label;
    bool callback;
    bool button;
  } cases[] = {{QStringLiteral("Browse"), true, true},
               {QStringLiteral("Browse"), false, false},
               {std::nullopt, true, false},
               {std::nullopt, false, false}};
  for (const auto& c : cases) {
    EmptyView view(QStringLiteral("Nothing here"), std::nullopt, c.label,
                   c.callback ? std::function<void()>([&] { ++runs; }) : nullptr);
    EXPECT_EQ(view.actionTile() != nullptr, c.button);
    EXPECT_EQ(view.icon(), KitIcon::inbox);
    if (view.actionTile()) {
      view.show();
      activate(view.actionTile());
    }
  }
  EXPECT_EQ(runs, 1);
  EmptyView bookmark(QStringLiteral("x"), KitIcon::bookmark);
  EXPECT_EQ(bookmark.icon(), KitIcon::bookmark);
}

// The message is empty here, yet the retry tile is still built and its callback runs once on
// Return.
TEST(ErrorView, AlwaysShowsRetry) {
  int retries = 0;
  ErrorView view(QString(), [&] { ++retries; }, QStringLiteral("Retry"));
  ASSERT_NE(view.retryTile(), nullptr);
  view.show();
  activate(view.retryTile());
  EXPECT_EQ(retries, 1);
}

// Zero and negative counts show no badge, 1 to 9 show the number, and anything from 10 up, such as
// 250, shows "9+".
TEST(HubIconButton, BadgeShowsTheCountUpToNine) {
  const struct {
    int count;
    const char* shown;
  } cases[] = {{0, ""}, {1, "1"}, {9, "9"}, {10, "9+"}, {250, "9+"}, {-3, ""}};
  for (const auto& c : cases) {
    HubIconButton button(KitIcon::bell, [] {}, std::nullopt, c.count);
    EXPECT_EQ(button.shownBadge(), QString::fromUtf8(c.shown)) << c.count;
  }
}

// Runs the same check on both header kinds, taking the first focusable tile in each as its back
// button.
TEST(KitRoundButtons, AFocusedBackButtonDrawsItsWholeRing) {
  const struct {
    const char* name;
    std::function<QWidget*()> make;
  } cases[] = {
      {"page header",
       [] { return new CatalogPageHeader(QStringLiteral("Sayfa"), std::nullopt, [] {}); }},
      {"immersive header",
       [] {
         CatalogImmersiveHeader::Params p;
         p.title = QStringLiteral("Sayfa");
         p.onBack = [] {};
         p.onSearch = [] {};
         return new CatalogImmersiveHeader(p);
       }},
  };
  for (const auto& c : cases) {
    QWidget page;
    page.setPalette(buildAppTheme(accentForIndex(0)).palette());
    auto* layout = new QVBoxLayout(&page);
    QWidget* header = c.make();
    layout->addWidget(header);
    page.resize(800, 160);
    page.show();
    QApplication::setActiveWindow(&page);
    // value(0) gives null when the header has no tiles, so the assert below stops the case instead
    // of dereferencing it.
    auto* back = header->findChildren<FocusableTile*>().value(0);
    ASSERT_NE(back, nullptr) << c.name;
    back->setFocus();
    // Focus zoom is animated, so the test waits until the tile reaches its full focus scale before
    // measuring or rendering.
    ASSERT_TRUE(spinUntil([&] { return back->zoom() == FocusableTile::kFocusZoom; })) << c.name;

    // The zoomed ring stays inside the widget that holds the tile.
    const QRectF tileRect(back->geometry());
    // Scales the tile about its centre: a 40 by 40 tile at zoom z gives a ring 40z wide, centred
    // on the same point, which must fit inside the parent's rect.
    const QSizeF zoomed = tileRect.size() * FocusableTile::kFocusZoom;
    const QRectF ring(tileRect.center() - QPointF(zoomed.width() / 2, zoomed.height() / 2), zoomed);
    EXPECT_TRUE(QRectF(back->parentWidget()->rect()).contains(ring)) << c.name;

    // The ring's colour shows on all four sides: nothing inside the tile paints over it.
    const QImage image = render(page);
    const QRect r(back->mapTo(&page, QPoint()), back->size());
    const QColor highlight = back->palette().color(QPalette::Highlight);
    // Probes one pixel inside each edge, halfway along it, where the ring is drawn.
    const QPoint sides[] = {{r.left() + 1, r.center().y()},
                            {r.right() - 1, r.center().y()},
                            {r.center().x(), r.top() + 1},
                            {r.center().x(), r.bottom() - 1}};
    for (const QPoint& at : sides) {
      const QColor seen = image.pixelColor(at);
      // Takes the largest per-channel difference from the highlight colour; up to 24 allows for
      // antialiasing and blending.
      const int off = std::max({std::abs(seen.red() - highlight.red()),
                                std::abs(seen.green() - highlight.green()),
                                std::abs(seen.blue() - highlight.blue())});
      EXPECT_LE(off, 24) << c.name << " at " << at.x() << "," << at.y() << " "
                         << seen.name().toStdString();
    }
  }
}

// The initial is the first letter after leading spaces, upper-cased ("  über" gives "Ü"), with "?"
// for empty or blank names; the image URL prefers the cover over the logo and is empty when
// neither is set.
TEST(PosterCard, InitialImageAndProgressRules) {
  EXPECT_EQ(PosterCardDelegate::initialOf(QStringLiteral("  über")), QStringLiteral("Ü"));
  EXPECT_EQ(PosterCardDelegate::initialOf(QStringLiteral("")), QStringLiteral("?"));
  EXPECT_EQ(PosterCardDelegate::initialOf(QStringLiteral("  ")), QStringLiteral("?"));
  MediaItem item = movie(QStringLiteral("1"), QStringLiteral("Kuzey Işığı"));
  EXPECT_EQ(PosterCardDelegate::imageUrlOf(item), QString());
  item.logo = QStringLiteral("http://127.0.0.1/logo.png");
  EXPECT_EQ(PosterCardDelegate::imageUrlOf(item), *item.logo);
  item.cover = QStringLiteral("http://127.0.0.1/cover.png");
  EXPECT_EQ(PosterCardDelegate::imageUrlOf(item), *item.cover);
  // Progress above 1 is clamped to a full bar, values in (0, 1] pass through, and zero, negatives,
  // NaN or no value give no bar at all.
  EXPECT_EQ(PosterCardDelegate::barShare(1.7), 1.0);
  EXPECT_EQ(PosterCardDelegate::barShare(0.4), 0.4);
  EXPECT_FALSE(PosterCardDelegate::barShare(0).has_value());
  EXPECT_FALSE(PosterCardDelegate::barShare(-1).has_value());
  EXPECT_FALSE(PosterCardDelegate::barShare(std::nan("")).has_value());
  EXPECT_FALSE(PosterCardDelegate::barShare(std::nullopt).has_value());
}

// The marks callback varies by row: row 0 has progress 1.7 (clamped to a full bar), row 1 a "NOW"
// badge and highlight, row 2 a lock, and every row progress 0.0, which draws no bar elsewhere.
TEST(PosterCard, AGridPaintsItsMarksWithoutPictures) {
  QWidget page;
  page.setPalette(buildAppTheme(accentForIndex(0)).palette());
  auto* layout = new QVBoxLayout(&page);
  auto* grid = new CatalogView(CatalogLayout::grid(180, 300, 16, {16, 16, 16, 16}),
                               std::make_unique<PosterCardDelegate>(
                                   [](const MediaItem&, int row) {
                                     PosterMarks marks;
                                     marks.subtitle = QStringLiteral("2021 · Dram");
                                     marks.progress = row == 0 ? 1.7 : 0.0;
                                     marks.badge = row == 1 ? std::optional<QString>(
                                                                  QStringLiteral("NOW"))
                                                            : std::nullopt;
                                     marks.locked = row == 2;
                                     marks.highlighted = row == 1;
                                     return marks;
                                   },
                                   true),
                               &page);
  layout->addWidget(grid);
  QList<MediaItem> items;
  for (int i = 0; i < 12; ++i) items.append(movie(QString::number(i), QStringLiteral("Film %1").arg(i)));
  grid->setItems(items);
  page.resize(900, 700);
  page.show();
  QApplication::processEvents();
  // No item has a picture, so the more than 20 colours must come from the cards, titles and marks
  // alone.
  EXPECT_GT(distinctColours(render(page)), 20);
}

// With longPressKeys off, neither Menu nor Delete triggers the long-press action, while Return
// still taps the current item.
TEST(PosterCard, LongPressComesFromThePointerOnly) {
  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  auto* grid = new CatalogView(CatalogLayout::grid(180, 300, 16),
                               std::make_unique<PosterCardDelegate>(), &page);
  layout->addWidget(grid);
  grid->setItems({movie(QStringLiteral("1"), QStringLiteral("A"))});
  int taps = 0;
  int longs = 0;
  grid->setActions({.onTap = [&](const MediaItem&, int) { ++taps; },
                    .onLongPress = [&](const MediaItem&, int) { ++longs; },
                    .longPressKeys = false});
  page.resize(600, 500);
  page.show();
  grid->setFocus();
  // Selects row 0 so the key presses below act on the one item.
  grid->setCurrentRow(0);
  QTest::keyClick(grid, Qt::Key_Menu);
  QTest::keyClick(grid, Qt::Key_Delete);
  EXPECT_EQ(longs, 0);
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(taps, 1);
}

// pillsOf works on the params without building a widget; with showAll the "all" pill comes first
// under the "__all__" key and is selected because no facet is chosen.
TEST(CategoryChipsAndFacets, FacetStripReportsItsPills) {
  std::vector<std::optional<QString>> chosen;
  CatalogFacetStrip::Params params;
  params.title = QStringLiteral("Türler");
  params.facets = {QStringLiteral("Aksiyon"), QStringLiteral("Dram")};
  params.allLabel = QStringLiteral("Tümü");
  params.showAll = true;
  params.onSelected = [&](std::optional<QString> f) { chosen.push_back(f); };
  const auto pills = CatalogFacetStrip::pillsOf(params);
  ASSERT_EQ(pills.size(), 3);
  EXPECT_EQ(pills[0].key, QStringLiteral("__all__"));
  EXPECT_TRUE(pills[0].selected);
  CatalogFacetStrip strip(params);
  strip.show();
  ASSERT_EQ(strip.pillTiles().size(), 3);
  // Activating the "all" pill reports no value, and the third pill reports its facet, "Dram".
  activate(strip.pillTiles()[0]);
  activate(strip.pillTiles()[2]);
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_FALSE(chosen[0].has_value());
  EXPECT_EQ(chosen[1], QStringLiteral("Dram"));

  // Default params have no facets, so the strip collapses to zero height; setting loading alone
  // makes it show a spinner instead.
  CatalogFacetStrip::Params none;
  CatalogFacetStrip empty(none);
  EXPECT_EQ(empty.height(), 0);
  none.loading = true;
  CatalogFacetStrip loading(none);
  EXPECT_TRUE(loading.showsSpinner());
}

// With both "all" options on and nothing selected, the "all" country is selected and expanded with
// its packs nested beneath it.
TEST(TvCountryRail, EntriesExpandTheSelectedCountry) {
  TvCountryRail::Params p;
  p.countriesLabel = QStringLiteral("Ülkeler");
  p.countries = {QStringLiteral("Türkiye"), QStringLiteral("Almanya")};
  p.packs = {QStringLiteral("Spor"), QStringLiteral("Haber")};
  p.allLabel = QStringLiteral("Tümü");
  p.showAllCountries = true;
  p.showAllPacks = true;

  // "all" selected: it is expanded with its packs beneath.
  auto entries = TvCountryRail::entriesOf(p);
  // Seven entries: one leading entry, the "all" country, three nested entries (the "all" pack plus
  // Spor and Haber) and the two countries.
  ASSERT_EQ(entries.size(), 1 + 1 + 3 + 2);
  EXPECT_EQ(entries[1].label, QStringLiteral("Tümü"));
  EXPECT_TRUE(entries[1].selected && entries[1].expanded);
  // The nested "all" pack is selected and carries no value, so choosing it means no pack filter.
  EXPECT_TRUE(entries[2].nested && entries[2].selected && !entries[2].value);
  EXPECT_EQ(entries[3].value, QStringLiteral("Spor"));

  // Without the "all" entry and no selection nothing is expanded.
  p.showAllCountries = false;
  entries = TvCountryRail::entriesOf(p);
  // Three entries: the leading entry and the two countries, none expanded because no country is
  // selected.
  ASSERT_EQ(entries.size(), 3);
  EXPECT_FALSE(entries[1].expanded || entries[2].expanded);

  // A selected country with no packs is still expanded.
  p.selectedCountry = QStringLiteral("Almanya");
  p.packs.clear();
  p.showAllPacks = false;
  entries = TvCountryRail::entriesOf(p);
  ASSERT_EQ(entries.size(), 3);
  // Almanya, the second entry, is expanded even though it has no packs to show.
  EXPECT_TRUE(entries[2].expanded);

  // No countries: the packs alone under their label, without an "all" chip.
  TvCountryRail::Params flat;
  flat.packsLabel = QStringLiteral("Paketler");
  flat.packs = {QStringLiteral("Spor")};
  flat.showAllPacks = true;
  entries = TvCountryRail::entriesOf(flat);
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[1].value, QStringLiteral("Spor"));
}

// While loading, the rail shows its loading panel with no chips, but the back tile stays built and
// still fires onBack once on Return.
TEST(TvCountryRail, LoadingShowsThePanelAndKeepsTheBackButton) {
  int backs = 0;
  TvCountryRail::Params p;
  p.metrics = TvBrowseMetrics::fromSize({1280, 720});
  p.loading = true;
  p.loadingTitle = QStringLiteral("Hazırlanıyor");
  p.onBack = [&] { ++backs; };
  TvCountryRail rail(p);
  rail.resize(260, 600);
  rail.show();
  EXPECT_TRUE(rail.showsLoading());
  EXPECT_TRUE(rail.chipTiles().isEmpty());
  activate(rail.backTile());
  EXPECT_EQ(backs, 1);
}

// The rail's list scrolls but never holds the keys itself: Down from the back button reaches
// the first entry, and the next Down the one below it.
TEST(TvCountryRail, DownFromTheBackButtonWalksTheEntries) {
  // Two categories give three chips: "all" first, then one per category.
  PosterTvBrowse::Params p;
  p.texts.all = QStringLiteral("Tümü");
  p.categories = {QStringLiteral("Aksiyon"), QStringLiteral("Dram")};
  PosterTvBrowse browse(p);
  browse.resize(1280, 720);
  browse.show();
  browse.activateWindow();
  // Keyboard focus moves only inside an active window, so the test waits for activation before
  // pressing Down.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&browse));
  const auto chips = browse.rail()->chipTiles();
  ASSERT_EQ(chips.size(), 3);
  browse.rail()->backTile()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), chips[0]);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), chips[1]);
}

// In flat mode the first chip reports no category and the third reports "Dram".
TEST(PosterTvBrowse, FlatAndGroupedModesWireTheRail) {
  std::vector<std::optional<QString>> categories;
  std::vector<std::optional<QString>> packs;
  PosterTvBrowse::Params p;
  p.texts.all = QStringLiteral("Tümü");
  p.categories = {QStringLiteral("Aksiyon"), QStringLiteral("Dram")};
  p.onCategorySelected = [&](std::optional<QString> c) { categories.push_back(c); };

  PosterTvBrowse flat(p);
  flat.resize(1280, 720);
  flat.show();
  auto chips = flat.rail()->chipTiles();
  ASSERT_EQ(chips.size(), 3);
  activate(chips[0]);
  activate(chips[2]);
  ASSERT_EQ(categories.size(), 2u);
  EXPECT_FALSE(categories[0].has_value());
  EXPECT_EQ(categories[1], QStringLiteral("Dram"));

  // Grouped without a pack action: activating a pack does nothing.
  p.hasPacks = true;
  p.packs = {QStringLiteral("4K")};
  PosterTvBrowse grouped(p);
  grouped.show();
  chips = grouped.rail()->chipTiles();
  ASSERT_EQ(chips.size(), 4);  // all (expanded), its pack, two categories
  activate(chips[1]);
  EXPECT_EQ(categories.size(), 2u);
  // A fresh browse built with a pack handler reports the pack's own value, "4K", for the same
  // chip.
  p.onPackSelected = [&](std::optional<QString> pack) { packs.push_back(pack); };
  PosterTvBrowse withPacks(p);
  withPacks.show();
  activate(withPacks.rail()->chipTiles()[1]);
  ASSERT_EQ(packs.size(), 1u);
  EXPECT_EQ(packs[0], QStringLiteral("4K"));
}

// The rating is shown only for a non-blank value other than "0"; the bookmark button exists in
// every case.
TEST(ContentDetail, RatingRowHeroAndPlayBar) {
  const struct {
    std::optional<QString> rating;
    bool shown;
  } cases[] = {{std::nullopt, false}, {QStringLiteral(""), false}, {QStringLiteral("  "), false},
               {QStringLiteral("0"), false}, {QStringLiteral("7.4"), true}};
  for (const auto& c : cases) {
    ContentRatingRow row(c.rating, QStringLiteral("IMDb"), [] {}, false);
    EXPECT_EQ(row.ratingShown(), c.shown);
    EXPECT_NE(row.bookmark(), nullptr);
  }
  // The blank second argument leaves requested() false; the hero still paints more than three
  // colours at its fixed height.
  ContentDetailHero hero(QStringLiteral("Film"), QStringLiteral("  "));
  EXPECT_FALSE(hero.requested());
  hero.resize(900, ContentDetailHero::kHeight);
  EXPECT_GT(distinctColours(render(hero)), 3);

  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  // The play bar is added after a chevron button, yet it takes focus once the page is shown and
  // active.
  auto* bar = new ContentPlayBar(QStringLiteral("Oynat"), [] {});
  layout->addWidget(new HubIconButton(KitIcon::chevronLeft, [] {}));
  layout->addWidget(bar);
  page.show();
  QApplication::setActiveWindow(&page);
  QApplication::processEvents();
  EXPECT_TRUE(bar->tile()->hasFocus());
}

// Default banners are 148 high and show the centre name; with a blank caption the bottom line
// falls back to the item's name after the lightning sign and two spaces.
TEST(LastWatchedHero, DenseBannersHideTheCentreNameAndBlankCaptionsShowTheName) {
  MediaItem channel;
  channel.id = QStringLiteral("c1");
  channel.name = QStringLiteral("Deneme TV");
  channel.type = ContentType::live;
  LastWatchedHero::Params p;
  p.item = channel;
  p.label = QStringLiteral("Canlı");
  p.caption = QStringLiteral("   ");
  LastWatchedHero normal(p);
  EXPECT_EQ(normal.bannerHeight(), 148);
  EXPECT_TRUE(normal.showsCentreName());
  EXPECT_EQ(normal.bottomLine(), QStringLiteral("\u26A1  Deneme TV"));
  // At height 104 the banner is dense and hides the centre name, and the bottom line shows the
  // caption trimmed of its spaces.
  p.height = 104;
  p.caption = QStringLiteral(" Akşam Haberleri ");
  LastWatchedHero dense(p);
  EXPECT_TRUE(dense.dense());
  EXPECT_FALSE(dense.showsCentreName());
  EXPECT_EQ(dense.bottomLine(), QStringLiteral("\u26A1  Akşam Haberleri"));
}

// For each size asked the mark keeps the row lockup and a logo of exactly that size.
TEST(HubChrome, TheBrandMarkIsTheRowLockupAtItsSize) {
  for (double size : {30.0, 40.0}) {
    HubBrandMark mark(size);
    EXPECT_EQ(mark.brandLayout(), AppBrandLayout::row);
    EXPECT_EQ(mark.logoSize(), size);
  }
}

// Paints on a dark window background so the accent border and the darker shadow can both be told
// apart from it.
TEST(HubChrome, TheAccentFrameFollowsItsTileAndStaysBeneathIt) {
  applyAppTheme(buildAppTheme(accentForIndex(1)), ThemeChange::Immediate);
  QWidget page;
  page.resize(600, 400);
  QPalette dark = page.palette();
  dark.setColor(QPalette::Window, QColor::fromRgba(kThemeBackground));
  page.setPalette(dark);
  page.setAutoFillBackground(true);
  auto* neighbour = new QLabel(QStringLiteral("Next door"), &page);
  int taps = 0;
  FocusableTile::Options options;
  options.onTap = [&taps] { ++taps; };
  options.padding = QMargins(3, 3, 3, 3);
  auto* door = new FocusableTile(new QWidget, options, &page);
  door->setGeometry(100, 60, 300, 180);
  auto* frame = new HubTealFocusDecoration(door);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

  // Around the tile's content (inside its ring and padding), and beneath every sibling.
  EXPECT_EQ(frame->frameRect(), QRectF(106, 66, 288, 168));
  EXPECT_TRUE(frame->geometry().contains(QRect(100, 60, 300, 180)));
  // Although created after its siblings, the frame sits first among the page's children, so it
  // paints beneath them.
  EXPECT_EQ(page.children().indexOf(frame), 0);
  EXPECT_LT(page.children().indexOf(frame), page.children().indexOf(neighbour));
  // The frame follows the tile's new geometry at once: 50 + 6 = 56 and 200 - 12 = 188.
  door->setGeometry(50, 40, 200, 120);
  EXPECT_EQ(frame->frameRect(), QRectF(56, 46, 188, 108));
  EXPECT_TRUE(frame->geometry().contains(QRect(50, 40, 200, 120)));
  // The pointer reaches the tile through it.
  QTest::mouseClick(door, Qt::LeftButton, Qt::NoModifier, QPoint(100, 60));
  EXPECT_EQ(taps, 1);

  const QImage image = render(page);
  keepScreenshot(image, QStringLiteral("hub_accent_frame.png"));
  const QColor accent = accentForIndex(1);
  const QColor back = QColor::fromRgba(kThemeBackground);
  // The border and halo tint the edge in the accent; the shadow darkens below the tile.
  const QColor edge = image.pixelColor(150, 45);
  const auto towardAccent = [&](const QColor& c) {
    return std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
           std::abs(c.blue() - accent.blue());
  };
  EXPECT_LT(towardAccent(edge), towardAccent(back));
  const QColor below = image.pixelColor(150, 175);
  EXPECT_LT(below.lightness(), back.lightness());

  // The frame's visibility follows the tile's.
  door->hide();
  EXPECT_FALSE(frame->isVisible());
  door->show();
  EXPECT_TRUE(frame->isVisible());
  // Restores the startup theme so later tests do not inherit accent 1.
  applyAppTheme(startupAppTheme(), ThemeChange::Immediate);
}

// Endless loading animations tick only while they can be seen: a page left with one hidden
// inside would otherwise wake the app sixty times a second for nothing.
TEST(LoadingAnimations, RunOnlyWhileTheirWidgetIsShown) {
  // Each case builds its widget inside a page inside a window, so hiding the page hides the widget
  // without touching the widget itself.
  struct Case {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
  };
  const Case cases[] = {
      {"spin ring", [](QWidget* page) { return new SpinRing(18, 2, page); }},
      {"loading view",
       [](QWidget* page) { return new LoadingView(QStringLiteral("Loading"), std::nullopt,
                                                  LoadingVariant{}, page); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    auto* page = new QWidget(&window);
    QWidget* widget = c.make(page);
    // The animation is found as a child of the widget, so each case must own exactly the animation
    // being checked.
    auto* animation = widget->findChild<QVariantAnimation*>();
    ASSERT_NE(animation, nullptr);
    EXPECT_NE(animation->state(), QAbstractAnimation::Running);  // not shown yet
    window.show();
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    page->hide();  // the page goes, the widget with it
    EXPECT_NE(animation->state(), QAbstractAnimation::Running);
    page->show();
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
  }
}

namespace {

// Where a clamped text's lines are drawn, on a transparent image of its size.
QRect clampedTextInk(const QString& text) {
  // Only children are rendered, with no background, so every opaque pixel on the transparent image
  // is text ink.
  orvane::KitClampedText widget(text, QFont(), Qt::white, 3);
  widget.resize(400, 120);
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 40) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace

// A paragraph is drawn from the side it starts on: an Arabic line against the right edge, a
// Latin one against the left; the widget itself stays where the layout puts it.
TEST(KitClampedText, EachParagraphStartsOnItsOwnSide) {
  // The text starts with a right-to-left mark; in the 400-wide widget its ink must begin past x
  // 200 and reach x 390, hugging the right edge.
  const QRect arabic = clampedTextInk(QString::fromUtf16(u"\u200Fالممثلون: ممثل أول"));
  ASSERT_FALSE(arabic.isEmpty());
  EXPECT_GT(arabic.left(), 200);
  EXPECT_GE(arabic.right(), 390);
  // The Latin text must start within 10 pixels of the left edge and end before the middle.
  const QRect latin = clampedTextInk(QStringLiteral("Cast: First Actor"));
  ASSERT_FALSE(latin.isEmpty());
  EXPECT_LE(latin.left(), 10);
  EXPECT_LT(latin.right(), 200);
}
