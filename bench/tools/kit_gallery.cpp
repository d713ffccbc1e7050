// Shows one scene built from the browse kit at a given window size, for looking at by eye:
//   orvane_kit_gallery <scene> <width>x<height> [out.png] [picture base URL]
//   orvane_kit_gallery --pictures <folder>   (writes test pictures to serve on loopback)
// Scenes: states, chrome, detail, cards, browse, browse-loading, live. With an output file the
// window is grabbed to it after the first frames and the program ends; without, it stays open.

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

#include "models/media_item.h"
#include "ui/catalog_chrome.h"
#include "ui/catalog_pills.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/catalog_view/channel_row_delegate.h"
#include "ui/catalog_view/poster_card_delegate.h"
#include "ui/content_detail.h"
#include "ui/hub_icon_button.h"
#include "ui/last_watched_hero.h"
#include "ui/layout/tv_browse_metrics.h"
#include "ui/state_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/packaged_fonts.h"
#include "ui/tv_country_rail.h"

using namespace orvane;

namespace {

// Picture base URL taken from the fifth argument. While it is empty, pictureUrl returns null
// strings, so every generated item and hero is left without a cover or logo. main sets it before
// any scene is built, and the scene builders read it only through pictureUrl.
QString g_base;

// Builds "<base>/<kind>_<n>.png" with n = i mod 12, which matches the twelve files of each kind
// that writePictures produces. For example, i = 15 with kind "poster" gives "<base>/poster_3.png".
QString pictureUrl(int i, const char* kind) {
  if (g_base.isEmpty()) return {};
  return QStringLiteral("%1/%2_%3.png").arg(g_base).arg(QLatin1String(kind)).arg(i % 12);
}

// Creates the folder with any missing parents, then writes twelve posters and twelve logos named
// poster_<i>.png and logo_<i>.png. Each index gets two colours: hue (i*37) mod 360, and that hue
// plus 140 degrees. For example, i = 10 gives hues 10 and 150. Failed saves are not reported.
void writePictures(const QString& folder) {
  QDir().mkpath(folder);
  for (int i = 0; i < 12; ++i) {
    const QColor a = QColor::fromHsv((i * 37) % 360, 160, 200);
    const QColor b = QColor::fromHsv((i * 37 + 140) % 360, 200, 60);
    // Posters are opaque 400x600 images: a diagonal gradient from the bright colour to the dark
    // one, with a translucent white ring drawn above centre.
    QImage poster(400, 600, QImage::Format_RGB32);
    QPainter p(&poster);
    QLinearGradient g(0, 0, 400, 600);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(poster.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 90), 18));
    p.drawEllipse(QPointF(200, 250), 110, 110);
    // Ends the painter before the image is saved, so that all drawing on it is finished first.
    p.end();
    poster.save(QDir(folder).filePath(QStringLiteral("poster_%1.png").arg(i)));
    // Logos are 200x200 with a transparent background. The result is a rounded coloured plate
    // labelled "T<i>", which lets the delegates' handling of alpha show.
    QImage logo(200, 200, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter l(&logo);
    l.setRenderHint(QPainter::Antialiasing);
    l.setBrush(a);
    l.setPen(Qt::NoPen);
    l.drawRoundedRect(QRectF(20, 50, 160, 100), 24, 24);
    l.setPen(Qt::white);
    l.setFont(QFont(QStringLiteral("Sora"), 40, QFont::Black));
    l.drawText(QRectF(20, 50, 160, 100), Qt::AlignCenter, QStringLiteral("T%1").arg(i));
    l.end();
    logo.save(QDir(folder).filePath(QStringLiteral("logo_%1.png").arg(i)));
  }
}

// The id is i as text. The name comes from a twelve-entry list: channel names for live items and
// titles for everything else. The literals are UTF-8, so fromUtf8 keeps the Turkish letters
// intact.
MediaItem item(int i, ContentType type) {
  static const char* names[] = {"Kuzey Işığı",  "Sessiz Liman", "Demir Vadi",  "Mavi Saat",
                                "Son Durak",    "Gölgeler",     "Yedinci Kat", "Rüzgar Yolu",
                                "Kayıp Harita", "Gece Treni",   "Ada",         "Beyaz Orman"};
  static const char* channels[] = {"Deneme TV HD",  "Spor Bir",   "Haber Merkez", "Belgesel Plus",
                                   "Çocuk Dünyası", "Müzik Kutu", "Sinema Bir",   "Yerel Kanal",
                                   "Ekonomi TV",    "Doğa HD",    "Tarih Kanalı", "Film Max"};
  MediaItem m;
  m.id = QString::number(i);
  m.type = type;
  if (type == ContentType::live) {
    m.name = QString::fromUtf8(channels[i % 12]);
    // Live items with i mod 5 == 3 (3, 8, 13, …) get no logo, so a list always mixes items with
    // and without one.
    if (i % 5 != 3) m.logo = pictureUrl(i, "logo");
  } else {
    m.name = QString::fromUtf8(names[i % 12]);
    // Non-live items with i mod 7 == 4 (4, 11, 18, …) get no cover.
    if (i % 7 != 4) m.cover = pictureUrl(i, "poster");
  }
  return m;
}

// Returns n items with ids 0 to n-1. Names and pictures repeat every twelve.
QList<MediaItem> items(int n, ContentType type) {
  QList<MediaItem> out;
  for (int i = 0; i < n; ++i) out.append(item(i, type));
  return out;
}

// Builds a grid view with spacing 18 and margins {4, 8, 4, 8}, filled with 400 VOD items. The
// caller gets the raw pointer and must parent or place it, as browseParams does through
// Params::grid.
CatalogView* posterGrid(double maxCell, double height) {
  auto* grid = new CatalogView(
      CatalogLayout::grid(maxCell, height, 18, {4, 8, 4, 8}),
      std::make_unique<PosterCardDelegate>(
          [](const MediaItem&, int row) {
            // Marks are decided by row alone. Every card gets the same subtitle. Row 1 is
            // highlighted with a badge, row 2 shows 42 % progress, and row 5 is locked, so each
            // look appears near the top of the grid.
            PosterMarks marks;
            marks.subtitle = QStringLiteral("2024 · Dram · 1 s 52 dk");
            if (row == 2) marks.progress = 0.42;
            if (row == 1) {
              marks.badge = QStringLiteral("İZLENİYOR");
              marks.highlighted = true;
            }
            marks.locked = row == 5;
            return marks;
          },
          true));
  grid->setItems(items(400, ContentType::vod));
  return grid;
}

ChannelMarksFn channelMarks() {
  // Marks shared by the channel lists: row 1 is current, row 2 removable and row 4 locked. Rows
  // divisible by 3 are favourites, and even rows get an overline. So row 0 is a favourite with an
  // overline, while row 3 is a favourite without one.
  return [](const MediaItem&, int row) {
    ChannelMarks m;
    m.isCurrent = row == 1;
    m.isFavorite = row % 3 == 0;
    m.locked = row == 4;
    m.removable = row == 2;
    m.subtitle = QStringLiteral("21:00 Akşam Bülteni");
    if (row % 2 == 0) m.overline = QStringLiteral("Ulusal · HD");
    return m;
  };
}

// Places four status views in a 2x2 grid with no margins. The top row holds the simple loading
// view at 0.5 and the catalog variant (with subtitle) at 0.3. The bottom row holds the empty view
// and the error view. Their actions are no-ops.
QWidget* states() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* simple = new LoadingView(QStringLiteral("Bağlanıyor"), std::nullopt, LoadingVariant::simple);
  simple->setValue(0.5);
  auto* catalog = new LoadingView(QStringLiteral("Filmler yükleniyor"),
                                  QStringLiteral("Büyük kataloglar biraz sürebilir"),
                                  LoadingVariant::catalog);
  catalog->setValue(0.3);
  grid->addWidget(simple, 0, 0);
  grid->addWidget(catalog, 0, 1);
  grid->addWidget(new EmptyView(QStringLiteral("İzleme listen boş"), KitIcon::bookmark,
                                QStringLiteral("Canlı TV'ye göz at"), [] {}),
                  1, 0);
  grid->addWidget(new ErrorView(QStringLiteral("Sunucuya ulaşılamadı. Bağlantını kontrol et."),
                                [] {}, QStringLiteral("Tekrar dene")),
                  1, 1);
  return page;
}

// Stacks the catalog chrome pieces top to bottom: two immersive headers, the featured and page
// headers, a row of icon buttons and chips, two facet strips, and a footer pinned to the bottom by
// the stretch.
QWidget* chrome() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 16, 0, 0);
  column->setSpacing(8);
  CatalogImmersiveHeader::Params header;
  header.title = QStringLiteral("Filmler");
  header.countLabel = QStringLiteral("12.480 FİLM");
  header.subtitle = QStringLiteral("Bu akşam için seçilenler");
  header.titleMark = CatalogTitleMark::bar;
  header.countBelowTitle = true;
  header.trailingHint = QStringLiteral("OK ile ayrıntılar");
  header.action = new HubIconButton(KitIcon::bell, [] {}, QStringLiteral("Bildirimler"), 12);
  header.onBack = [] {};
  header.onSearch = [] {};
  column->addWidget(new CatalogImmersiveHeader(header));
  // The second header starts as a copy of the first, so onBack and onSearch carry over. Its action
  // is reset to null, so the bell button made above is handed only to the first header. It then
  // shows the dot mark with the count beside the title and no subtitle or hint.
  CatalogImmersiveHeader::Params dot = header;
  dot.title = QStringLiteral("Canlı TV");
  dot.countLabel = QStringLiteral("3.204 KANAL");
  dot.countBelowTitle = false;
  dot.titleMark = CatalogTitleMark::dot;
  dot.subtitle.reset();
  dot.trailingHint.reset();
  dot.action = nullptr;
  column->addWidget(new CatalogImmersiveHeader(dot));
  column->addWidget(new CatalogFeaturedHeader(QStringLiteral("Öne çıkanlar"),
                                              QStringLiteral("Son eklenen filmler"),
                                              QStringLiteral("Yön tuşlarıyla gez")));
  column->addWidget(new CatalogPageHeader(
      QStringLiteral("Favoriler"), QStringLiteral("42 KANAL · 3 KLASÖR"), [] {},
      {new HubIconButton(KitIcon::search, [] {}), new HubIconButton(KitIcon::bell, [] {}, {}, 3)}));
  auto* buttons = new QHBoxLayout();
  buttons->setContentsMargins(32, 0, 32, 0);
  buttons->setSpacing(12);
  // The same bell button is shown with its count argument set to 0, 1, 9 and 10, side by side, for
  // comparison.
  for (int count : {0, 1, 9, 10})
    buttons->addWidget(new HubIconButton(KitIcon::bell, [] {}, std::nullopt, count));
  buttons->addSpacing(24);
  buttons->addWidget(new CategoryChip(QStringLiteral("Sezon 1"), true, [] {}));
  buttons->addWidget(new CategoryChip(QStringLiteral("Sezon 2"), false, [] {}));
  // A chip with a long label, next to two short ones, to see how it sizes in the row.
  buttons->addWidget(new CategoryChip(QStringLiteral("Çok uzun bir klasör adı burada"), false, [] {}));
  buttons->addStretch(1);
  column->addLayout(buttons);
  CatalogFacetStrip::Params facets;
  facets.title = QStringLiteral("Türler");
  facets.facets = {QStringLiteral("Aksiyon"), QStringLiteral("Dram"), QStringLiteral("Komedi"),
                   QStringLiteral("Belgesel"), QStringLiteral("Bilim Kurgu")};
  facets.selected = QStringLiteral("Dram");
  facets.allLabel = QStringLiteral("Tümü");
  facets.showAll = true;
  column->addWidget(new CatalogFacetStrip(facets));
  // A strip built from default parameters with only the loading flag and its label set.
  CatalogFacetStrip::Params loading;
  loading.loading = true;
  loading.loadingLabel = QStringLiteral("Türler hazırlanıyor");
  column->addWidget(new CatalogFacetStrip(loading));
  column->addStretch(1);
  column->addWidget(new CatalogHintFooter(QStringLiteral("OK: ayrıntılar   ·   Geri: menü"),
                                          QStringLiteral("FİLM ARŞİVİ")));
  return page;
}

// Builds a detail page. The hero picture is poster 3 (empty when no base URL was given). The
// stretch pushes the play bar to the bottom edge.
QWidget* detail() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new ContentDetailHero(QStringLiteral("Film"), pictureUrl(3, "poster")));
  column->addWidget(new ContentRatingRow(QStringLiteral("7.8"), QStringLiteral("IMDb puanı"),
                                         [] {}, true));
  column->addWidget(new CatalogPageHeader(QStringLiteral("Mavi Saat"),
                                          QStringLiteral("2023 · DRAM · 1 S 48 DK"), [] {}));
  column->addStretch(1);
  column->addWidget(new ContentPlayBar(QStringLiteral("Oynat"), [] {}));
  return page;
}

// Stacks a hero, a fixed-height horizontal strip of 30 posters, and two channel lists side by side
// in a 2 : 3 width ratio that take the remaining height.
QWidget* cards(const QSize& size) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 12, 0, 0);
  column->setSpacing(10);
  LastWatchedHero::Params hero;
  // The hero uses live item 0, but its cover is swapped for poster 5, so a picture shows even
  // though live items carry only logos.
  hero.item = item(0, ContentType::live);
  hero.item.cover = pictureUrl(5, "poster");
  hero.label = QStringLiteral("Şimdi izleniyor");
  hero.caption = QStringLiteral("21:00 Akşam Bülteni");
  column->addWidget(new LastWatchedHero(hero));
  auto* strip = new CatalogView(CatalogLayout::strip({132, 232}, 14, {32, 6, 32, 6}),
                                std::make_unique<PosterCardDelegate>([](const MediaItem&, int row) {
                                  PosterMarks m;
                                  if (row == 0) m.progress = 0.65;
                                  // Row 0 gets 0.65 progress and row 2 gets 1.7, a value above 1,
                                  // to show how the delegate draws a progress outside 0 to 1.
                                  if (row == 2) m.progress = 1.7;
                                  return m;
                                }));
  strip->setItems(items(30, ContentType::vod));
  strip->setFixedHeight(246);
  column->addWidget(strip);
  auto* lists = new QHBoxLayout();
  lists->setContentsMargins(32, 0, 32, 0);
  lists->setSpacing(20);
  auto* tiles = new CatalogView(CatalogLayout::list(78, 10),
                                std::make_unique<ChannelTileDelegate>(QStringLiteral("CANLI"), false,
                                                                      channelMarks()));
  tiles->setItems(items(20, ContentType::live));
  auto* rows = new CatalogView(CatalogLayout::list(96, 10),
                               std::make_unique<ChannelRowDelegate>(
                                   QStringLiteral("Canlı"), false, QStringLiteral("İzleniyor"),
                                   channelMarks()));
  rows->setItems(items(20, ContentType::live));
  lists->addWidget(tiles, 2);
  lists->addWidget(rows, 3);
  column->addLayout(lists, 1);
  (void)size;
  return page;
}

// Fills every text, category and pack of the browse screen with fixed values. Dram and Yerli are
// preselected, and the selection callbacks do nothing. A fresh posterGrid(190, 330) is built on
// each call. Only the loading flag differs between the browse and browse-loading scenes.
PosterTvBrowse::Params browseParams(bool loading) {
  PosterTvBrowse::Params p;
  p.texts = {QStringLiteral("Kategoriler"), QStringLiteral("Paketler"), QStringLiteral("Tümü"),
             QStringLiteral("Liste hazırlanıyor"), QStringLiteral("Ara"), QStringLiteral("Geri")};
  p.title = QStringLiteral("Filmler");
  p.subtitle = QStringLiteral("12.480 FİLM");
  p.headline = QStringLiteral("Bu akşam için seçtiklerimiz");
  p.categories = {QStringLiteral("Aksiyon"), QStringLiteral("Dram"), QStringLiteral("Komedi"),
                  QStringLiteral("Belgesel"), QStringLiteral("Aile")};
  p.selectedCategory = QStringLiteral("Dram");
  p.packs = {QStringLiteral("4K"), QStringLiteral("Yerli"), QStringLiteral("Yabancı")};
  p.selectedPack = QStringLiteral("Yerli");
  p.hasPacks = true;
  p.onCategorySelected = [](std::optional<QString>) {};
  p.onPackSelected = [](std::optional<QString>) {};
  p.footerHint = QStringLiteral("OK: ayrıntılar");
  p.footerLabel = QStringLiteral("FİLM ARŞİVİ");
  p.loading = loading;
  p.loadingSubtitle = QStringLiteral("Filmler kategorilere ayrılıyor; bu biraz sürebilir.");
  p.grid = posterGrid(190, 330);
  return p;
}

// Metrics derived from the window size set the rail width, the gap between rail and pane, the hero
// height, and the row height and spacing of the channel list. As a result, the same scene rescales
// with the size given on the command line.
QWidget* live(const QSize& size) {
  const TvBrowseMetrics m = TvBrowseMetrics::fromSize(QSizeF(size));
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(16, 12, 16, 16);
  row->setSpacing(int(m.sidePadding));
  TvCountryRail::Params r;
  r.metrics = m;
  r.title = QStringLiteral("Canlı TV");
  r.subtitle = QStringLiteral("3.204 KANAL");
  r.countriesLabel = QStringLiteral("Ülkeler");
  r.countries = {QStringLiteral("Türkiye"), QStringLiteral("Almanya"), QStringLiteral("Fransa"),
                 QStringLiteral("İngiltere")};
  r.packs = {QStringLiteral("Ulusal"), QStringLiteral("Spor"), QStringLiteral("Haber"),
             QStringLiteral("Belgesel")};
  r.selectedCountry = QStringLiteral("Türkiye");
  r.selectedPack = QStringLiteral("Spor");
  r.showAllCountries = true;
  r.showAllPacks = true;
  r.allLabel = QStringLiteral("Tümü");
  r.packsLabel = QStringLiteral("Paketler");
  auto* rail = new TvCountryRail(r);
  rail->setFixedWidth(int(m.railWidth));
  row->addWidget(rail);
  auto* pane = new QVBoxLayout();
  pane->setSpacing(int(m.gap));
  LastWatchedHero::Params hero;
  // The hero uses live item 1 with poster 8 as its cover, and 60 live channels fill the list below
  // it.
  hero.item = item(1, ContentType::live);
  hero.item.cover = pictureUrl(8, "poster");
  hero.label = QStringLiteral("Canlı");
  hero.height = m.heroHeight;
  pane->addWidget(new LastWatchedHero(hero));
  auto* list = new CatalogView(CatalogLayout::list(m.rowHeight, m.gap),
                               std::make_unique<ChannelRowDelegate>(
                                   QStringLiteral("Canlı"), true, QStringLiteral("İzleniyor"),
                                   channelMarks()));
  list->setItems(items(60, ContentType::live));
  pane->addWidget(list, 1);
  row->addLayout(pane, 1);
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  loadPackagedFonts();
  // "--pictures <folder>" writes the test images and exits before any theme or window is set up.
  // It still needs the QApplication above, for QImage and QPainter font use.
  if (argc >= 3 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--pictures")) {
    writePictures(QString::fromLocal8Bit(argv[2]));
    return 0;
  }
  // Fewer than two arguments after the program name means usage, with exit code 2.
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <scene> <width>x<height> [out.png] [picture base URL]\n",
                 argv[0]);
    return 2;
  }
  const QString scene = QString::fromLocal8Bit(argv[1]);
  // "1280x720" splits into 1280 and 720. A missing or non-numeric part becomes 0, because value()
  // yields an empty string and toInt() then gives 0.
  const QStringList dims = QString::fromLocal8Bit(argv[2]).split(u'x');
  const QSize size(dims.value(0).toInt(), dims.value(1).toInt());
  // The picture base is the fifth argument, so using it also requires an output file. It must be
  // set before the scenes below are built.
  if (argc > 4) g_base = QString::fromLocal8Bit(argv[4]);
  // The theme's style sheet and palette go on the application before any widget is created, so
  // every scene is built under it.
  const AppTheme theme = buildAppTheme(accentForIndex(0), appTextScale());
  app.setStyleSheet(theme.styleSheet());
  app.setPalette(theme.palette());

  QWidget window;
  window.setWindowTitle(QStringLiteral("Orvane kit gallery"));
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  window.resize(size);
  // Any unrecognised scene name falls through to the live scene.
  if (scene == QLatin1String("states")) layout->addWidget(states());
  else if (scene == QLatin1String("chrome")) layout->addWidget(chrome());
  else if (scene == QLatin1String("detail")) layout->addWidget(detail());
  else if (scene == QLatin1String("cards")) layout->addWidget(cards(size));
  else if (scene == QLatin1String("browse")) layout->addWidget(new PosterTvBrowse(browseParams(false), &window));
  else if (scene == QLatin1String("browse-loading")) layout->addWidget(new PosterTvBrowse(browseParams(true), &window));
  else layout->addWidget(live(size));
  window.show();
  window.activateWindow();
  // With an output file, the window is grabbed 1.5 s after the event loop starts, giving time for
  // the first frames and picture loads. The program then quits. The timer belongs to the window,
  // and the window outlives exec(), so the reference capture stays valid.
  if (argc > 3) {
    const QString out = QString::fromLocal8Bit(argv[3]);
    QTimer::singleShot(1500, &window, [&window, out] {
      window.grab().save(out);
      QApplication::quit();
    });
  }
  return app.exec();
}
