/*
 * Checks that the Live TV, Movies, search, watchlist and favourites pages and the lock picker draw
 * group names, packs and badges in the viewer's language. The chips still report the Turkish
 * labels the app stores. SetUp caches one catalogue built from kPageChannels and kPageFilms under
 * profile p, starts it, and adds a favourite and a recent entry. It then builds the player and
 * parental gate that the pages need. Each reading helper switches the locale and the toolkit's
 * texts, shows a freshly built page and collects its visible texts. Apart from the item names in
 * names_, sameInBoth must find no text left unchanged between Turkish and English.
 */
#include <QDBusConnection>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "engine/fake_media_engine.h"
#include "features/favorites/favorites_screen.h"
#include "features/live/live_screen.h"
#include "features/navigation/parental_gate.h"
#include "features/page_texts.h"
#include "features/search/search_page.h"
#include "features/search/search_screen.h"
#include "features/settings/lock_picker_view.h"
#include "features/vod/poster_browse_screen.h"
#include "features/watchlist/watchlist_screen.h"
#include "player/player_root.h"
#include "state/catalog_controller.h"
#include "state/favorites_controller.h"
#include "state/history_controller.h"
#include "state/l10n_provider.h"
#include "state/scope_fixture.h"
#include "state/setting_controllers.h"
#include "state/settings/parental_locks.h"
#include "state/watchlist_controller.h"
#include "storage/catalog_cache.h"
#include "storage/profile_store.h"
#include "ui/adaptive_text_field.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/focus/focusable_tile.h"
#include "ui/routing/app_router.h"
#include "ui/toolkit_texts.h"
#include "ui/tv_country_rail.h"

using namespace orvane;
using namespace orvane::testing;
using testkit::spinUntil;

namespace {

// A category label and an item name. It serves both the channel table and the film table.
struct PageChannel {
  const char* category;
  const char* name;
};

// Channels whose categories give five countries, the six sections of Türkiye and the adult
// group; one favourite and one recently watched channel add the two user packs.
const PageChannel kPageChannels[] = {
    {"TR | ULUSAL", "Anadolu Bir"},      {"TR | SPOR", "Arena Bir"},
    {"TR | BELGESEL", "Doga Bir"},       {"TR | COCUK", "Masal Bir"},
    {"TR | MUZIK", "Ritim Bir"},         {"TR | SINEMA", "Perde Bir"},
    {"USA | NEWS", "Harbor News"},       {"UK | NEWS", "Thames News"},
    {"DE | NACHRICHTEN", "Rhein Info"},  {"FR | INFO", "Seine Info"},
    {"XXX | ADULT 18+", "Velvet Night"},
};

// Films in three genres and the adult group.
const PageChannel kPageFilms[] = {
    {"Aksiyon Filmleri", "Demir Yumruk"},
    {"Komedi Filmleri", "Gulen Yuz"},
    {"Belgesel Filmleri", "Derin Mavi"},
    {"XXX | ADULT", "Gece Yarisi"},
};

class CatalogPagesLanguageTest : public ScopeTest {
 protected:
  // Builds the catalogue snapshot first and stores it with the profile, so the scope created
  // afterwards can start its catalogue from that cache.
  void SetUp() override {
    ScopeTest::SetUp();
    CatalogSnapshot s;
    // n runs across both tables: ids 1–11 are channels and 12–15 are films. Each item's streamId
    // is 100 + n, and it gets a category of its own with the same id.
    int n = 0;
    for (const PageChannel& c : kPageChannels) {
      const QString id = QString::number(++n);
      s.liveCategories << Category{id, QString::fromUtf8(c.category), std::nullopt};
      MediaItem m;
      m.id = QStringLiteral("live_%1").arg(n);
      m.name = QString::fromUtf8(c.name);
      m.type = ContentType::live;
      m.streamId = QString::number(100 + n);
      m.categoryId = id;
      s.liveStreams << m;
      names_ << m.name;
    }
    for (const PageChannel& c : kPageFilms) {
      const QString id = QString::number(++n);
      s.vodCategories << Category{id, QString::fromUtf8(c.category), std::nullopt};
      MediaItem m;
      m.id = QStringLiteral("vod_%1").arg(n);
      m.name = QString::fromUtf8(c.name);
      m.type = ContentType::vod;
      m.streamId = QString::number(100 + n);
      m.categoryId = id;
      s.vodStreams << m;
      names_ << m.name;
    }
    s.fetchedAt = clock_.now();
    s.playlistId = QStringLiteral("p");
    runTask(
        storage_->profiles().savePlaylists({xtreamProfile(QStringLiteral("p"), backend_.base())}));
    runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("p")));
    runTask(storage_->catalogCache().saveCatalog(s));
    // The scope is made only after the profile and the cached catalogue are saved, so starting the
    // catalogue finds them. The spin waits until it has published.
    StateScope& st = makeScope(runTask(loadI18nMaps()));
    st.catalog().start();
    ASSERT_TRUE(spinUntil([&] { return st.catalog().state().hasValue(); }));
    // liveStreams.at(6) is Harbor News, the favourite. at(0), Anadolu Bir, becomes the recently
    // watched entry under p. Together they make the two user packs.
    runTask(st.favorites().toggle(s.liveStreams.at(6)));
    WatchProgress recent;
    recent.id = s.liveStreams.at(0).id;
    recent.type = ContentType::live;
    recent.title = s.liveStreams.at(0).name;
    recent.updatedAt = clock_.now();
    recent.playlistId = QStringLiteral("p");
    runTask(st.history().save(recent));
    player_ = std::make_unique<PlayerRoot>(
        st, PlayerRoot::Inputs{[](const QString&) -> std::unique_ptr<MediaEngine> {
                                 return std::make_unique<FakeMediaEngine>();
                               },
                               QDBusConnection(QStringLiteral("orvane-no-bus"))});
    // One gate is shared by every page built in this fixture.
    gate_ = std::make_unique<ParentalGate>(
        ParentalGate{st.catalog(), st.contentFilters(), storage_, st.l10n()});
  }

  // The window and its page go before the gate and the player, which the pages were given
  // references to.
  void TearDown() override {
    window_.reset();
    gate_.reset();
    player_.reset();
    ScopeTest::TearDown();
  }

  // The optional callbacks, such as the player push and the short guide loader, are left null, so
  // the page runs without them.
  LiveScreen* makeLivePage() {
    StateScope& st = *scope_;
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
    return new LiveScreen(LiveScreen::Inputs{std::move(live), player_->playbackController(), *gate_,
                                             router_, nullptr});
  }

  // The deps are filled as pointers into the scope and the fixture. The gate and router must
  // outlive the page, which TearDown's order keeps.
  PosterBrowseScreen* makeMoviesPage() {
    StateScope& s = *scope_;
    VodScreenDeps d;
    d.catalog = &s.catalog();
    d.repository = s.sharedRepository();
    d.storage = storage_;
    d.l10n = &s.l10n();
    d.settings = &s.appSettings();
    d.history = &s.history();
    d.watchlist = &s.watchlist();
    d.extrasLoading = &s.catalogExtrasLoading();
    d.filters = &s.contentFilters();
    d.gate = gate_.get();
    d.router = &router_;
    return new PosterBrowseScreen(PosterPageKind::movies(), d);
  }

  // Replaces window_ with a 1280×720 window whose only child is `page`, and waits until it is
  // exposed before reading it.
  void showInWindow(QWidget* page) {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    window_->resize(1280, 720);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    testkit::spin(20);
  }

  // The labels of the rail's chips, as drawn.
  QStringList chipLabels() const {
    QStringList labels;
    if (!window_) return labels;
    for (const TvCountryRail* rail : window_->findChildren<TvCountryRail*>())
      for (const FocusableTile* chip : rail->chipTiles())
        if (chip->isVisibleTo(window_.get())) labels << chip->accessibleName();
    return labels;
  }

  // Reads the page `make` builds in `language` once its rail shows its chips.
  QStringList textsOf(const char* language, const std::function<QWidget*()>& make) {
    runTask(scope_->locale().setLocale(QLatin1String(language)));
    // The toolkit's own texts are switched along with the app's, so shared controls such as Back
    // are read in the same language.
    toolkit_.use(QLatin1String(language), scope_->l10n().state());
    // The previous window and its page are dropped before the new page is built.
    window_.reset();
    showInWindow(make());
    EXPECT_TRUE(spinUntil([&] { return chipLabels().size() >= 4; })) << language;
    testkit::spin(20);
    return visibleTexts(window_.get());
  }

  // Shows the page `make` builds in `language` and reads it once it has settled.
  QStringList pageTexts(const char* language, const std::function<QWidget*()>& make) {
    runTask(scope_->locale().setLocale(QLatin1String(language)));
    toolkit_.use(QLatin1String(language), scope_->l10n().state());
    window_.reset();
    showInWindow(make());
    testkit::spin(20);
    return visibleTexts(window_.get());
  }

  // Switches the language under a page already shown, and reads it again.
  QStringList afterLanguageChange(const char* language) {
    runTask(scope_->locale().setLocale(QLatin1String(language)));
    toolkit_.use(QLatin1String(language), scope_->l10n().state());
    testkit::spin(50);
    return visibleTexts(window_.get());
  }

  // The query is typed in a queued call, which runs only once the event loop turns after the page
  // is shown. The clock is then moved by the debounce so the search runs without waiting real
  // time.
  SearchScreen* makeSearchPage(const QString& query) {
    StateScope& st = *scope_;
    auto* page = new SearchScreen(SearchScreen::Inputs{st.catalog(), st.l10n(), st.contentFilters(),
                                                       storage_, *gate_, router_, clock_, nullptr});
    QMetaObject::invokeMethod(
        page,
        [this, page, query] {
          QLineEdit* edit = page->field()->lineEdit();
          edit->setFocus();
          QTest::keyClicks(edit, query);
          clock_.advance(SearchQuery::kDebounce);
        },
        Qt::QueuedConnection);
    return page;
  }

  WatchlistScreen* makeWatchlistPage() {
    StateScope& st = *scope_;
    return new WatchlistScreen(WatchlistScreen::Inputs{st.watchlist(), st.catalog(), st.l10n(),
                                                       st.contentFilters(), storage_, *gate_,
                                                       router_});
  }

  FavoritesScreen* makeFavoritesPage() {
    StateScope& st = *scope_;
    return new FavoritesScreen(FavoritesScreen::Inputs{st.favorites(), st.catalog(), st.history(),
                                                       st.l10n(), st.appSettings(),
                                                       st.contentFilters(), storage_, *gate_,
                                                       router_, nullptr});
  }

  // The words a channel list draws on its rows.
  QString drawnOn(const char* listName) const {
    const auto* list = window_->findChild<CatalogView*>(QLatin1String(listName));
    return list ? list->drawnText() : QString();
  }

  // Activates a chip by its object name, which carries the label the app stores.
  void tapChip(const QString& objectName) {
    ASSERT_TRUE(spinUntil([&] {
      return window_ && window_->findChild<FocusableTile*>(objectName) != nullptr;
    })) << objectName.toStdString();
    FocusableTile* chip = window_->findChild<FocusableTile*>(objectName);
    chip->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(chip, Qt::Key_Return);
    testkit::spin(20);
  }

  std::unique_ptr<PlayerRoot> player_;
  std::unique_ptr<ParentalGate> gate_;
  std::unique_ptr<QWidget> window_;
  AppRouter router_;
  ToolkitTexts toolkit_;  // the toolkit's own texts (Back) as the app installs them
  QStringList names_;
};

// Shortens the conversion of the u"" literals used in the label tables.
QString fromUtf16(const char16_t* text) { return QString::fromUtf16(text); }

// The Live TV page draws the countries, sections and packs the app makes in the viewer's
// language, while the chips still report (and the app stores) the Turkish labels.
TEST_F(CatalogPagesLanguageTest, TheLivePageDrawsItsCountriesSectionsAndPacksInTheViewersLanguage) {
  // Turkish is read first and English second, and the chip labels are taken after each read while
  // that page is still shown.
  const auto read = [&](const char* language) {
    return textsOf(language, [&] { return makeLivePage(); });
  };
  const QStringList turkish = read("tr");
  const QStringList turkishChips = chipLabels();
  const QStringList english = read("en");
  const QStringList englishChips = chipLabels();
  for (const char16_t* label :
       {u"Favoriler", u"Son izlenen", u"Türkiye", u"ABD", u"İngiltere", u"Almanya", u"Fransa",
        u"Yetişkin", u"Ulusal", u"Spor", u"Belgesel", u"Çocuk", u"Müzik", u"Sinema"})
    EXPECT_TRUE(turkishChips.contains(fromUtf16(label))) << turkishChips.join(" | ").toStdString();
  for (const char* label :
       {"Favorites", "Recently watched", "Turkey", "USA", "United Kingdom", "Germany", "France",
        "Adult", "National", "Sports", "Documentary", "Kids", "Music", "Cinema"})
    EXPECT_TRUE(englishChips.contains(QLatin1String(label)))
        << englishChips.join(" | ").toStdString();
  // Besides the item names, nothing drawn on the page may read the same in both languages.
  EXPECT_EQ(sameInBoth(turkish, english, names_), QStringList())
      << turkish.join(" | ").toStdString();
  // The choice is still the Turkish label: the chip of Germany reports "Almanya", and the page
  // keeps that.
  auto* page = window_->findChild<LiveScreen*>();
  ASSERT_NE(page, nullptr);
  // The English page is still shown. Its Germany chip is found by its Turkish object name, and the
  // selection that is kept is that Turkish label.
  tapChip(QStringLiteral("country:Almanya"));
  EXPECT_TRUE(
      spinUntil([&] { return page->state().view().selectedCountry == QStringLiteral("Almanya"); }));
}

// The Movies page draws its genres and the adult group, and the adult group's packs, in the
// viewer's language.
TEST_F(CatalogPagesLanguageTest, TheMoviesPageDrawsItsGroupsInTheViewersLanguage) {
  const auto read = [&](const char* language) {
    return textsOf(language, [&] { return makeMoviesPage(); });
  };
  const QStringList turkish = read("tr");
  const QStringList turkishChips = chipLabels();
  const QStringList english = read("en");
  const QStringList englishChips = chipLabels();
  for (const char16_t* label : {u"Aksiyon", u"Komedi", u"Belgesel", u"Yetişkin"})
    EXPECT_TRUE(turkishChips.contains(fromUtf16(label))) << turkishChips.join(" | ").toStdString();
  for (const char* label : {"Action", "Comedy", "Documentary", "Adult"})
    EXPECT_TRUE(englishChips.contains(QLatin1String(label)))
        << englishChips.join(" | ").toStdString();
  EXPECT_EQ(sameInBoth(turkish, english, names_), QStringList())
      << turkish.join(" | ").toStdString();
}

// A channel found by search and a channel on the watchlist carry the live badge of the viewer's
// language, as the Live TV page's rows do; nothing on either page is left in Turkish.
TEST_F(CatalogPagesLanguageTest, SearchAndWatchlistChannelRowsSpeakTheViewersLanguage) {
  // liveStreams.at(7), Thames News, goes on the watchlist. The search for "Harbor" finds the other
  // UK/US news channel, so both pages show one channel row.
  runTask(scope_->watchlist().toggle(scope_->catalog().state().valueOrNull()->liveStreams.at(7)));
  const struct {
    const char* name;
    std::function<QWidget*()> make;
    const char* list;
  } pages[] = {
      {"search", [&] { return makeSearchPage(QStringLiteral("Harbor")); }, "searchLiveList"},
      {"watchlist", [&] { return makeWatchlistPage(); }, "watchLiveList"},
  };
  // German shows the same badge as English. Each page's channel list must draw exactly the badge
  // for the current language.
  const QHash<QString, QString> badge{{"tr", QString::fromUtf16(u"Canlı")},
                                      {"en", QStringLiteral("Live")},
                                      {"de", QStringLiteral("Live")},
                                      {"ar", QString::fromUtf16(u"مباشر")}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    QHash<QString, QStringList> texts;
    for (const char* language : {"tr", "en", "de", "ar"}) {
      pageTexts(language, page.make);
      EXPECT_TRUE(spinUntil([&] { return !drawnOn(page.list).isEmpty(); })) << language;
      texts[QLatin1String(language)] = visibleTexts(window_.get());
      EXPECT_EQ(drawnOn(page.list), badge.value(QLatin1String(language))) << language;
      // No page in any language may show the upper-case Turkish badge.
      EXPECT_FALSE(visibleTexts(window_.get()).join(u'|').contains(QStringLiteral("CANLI")))
          << language;
    }
    EXPECT_EQ(sameInBoth(texts["tr"], texts["en"], names_), QStringList())
        << texts["tr"].join(" | ").toStdString();
  }
}

// The favourites page follows a language change at once: its rows' badge, its titles and its
// counts read as a page opened in the new language.
TEST_F(CatalogPagesLanguageTest, FavouritesFollowALanguageChangeAtOnce) {
  // Opened in English first, then switched to Turkish in place.
  const QStringList english = pageTexts("en", [&] { return makeFavoritesPage(); });
  EXPECT_EQ(drawnOn("favLiveList"), QStringLiteral("Live"));
  const QStringList switched = afterLanguageChange("tr");
  EXPECT_EQ(drawnOn("favLiveList"), QString::fromUtf16(u"Canlı"));
  const QStringList turkish = pageTexts("tr", [&] { return makeFavoritesPage(); });
  // The page switched in place must read exactly like one opened directly in Turkish.
  EXPECT_EQ(switched, turkish);
  EXPECT_EQ(sameInBoth(switched, english, names_), QStringList())
      << switched.join(" | ").toStdString();
}

// The lock picker's adult groups that only the country told apart name it beside each, in the
// viewer's language; groups with a name of their own stay as they are.
TEST_F(CatalogPagesLanguageTest, TheLockPickersAdultGroupsAreToldApart) {
  // Four adult groups differ only by their country. "TR | SPOR" and "XXX | ADULT 18+" have names
  // of their own and should stay as they are.
  CatalogSnapshot catalog;
  int n = 0;
  for (const char* name : {"DE | XXX ADULT", "FR | XXX ADULT", "UK | XXX ADULT", "TR | XXX ADULT",
                           "TR | SPOR", "XXX | ADULT 18+"})
    catalog.liveCategories << Category{QString::number(++n), QLatin1String(name), std::nullopt};
  const auto labels = [&](const char* language) {
    // The L10n is built straight from the i18n maps for each language, without touching the
    // scope's locale.
    const L10n l10n = L10n::forLanguage(runTask(loadI18nMaps()), QLatin1String(language));
    const QList<LockPickerSection> sections = lockPickerSections(catalog, l10n, false, {}, {});
    window_ = std::make_unique<QWidget>();
    window_->resize(1280, 720);
    window_->show();
    // The picker is read through its rows model's LabelRole and deleted before the next language
    // builds a new window.
    auto* view = new LockPickerView(window_.get(), l10n, QStringLiteral("t"), QStringLiteral("s"),
                                    sections, [](LockPickerResult) -> QCoro::Task<void> {
                                      co_return;
                                    });
    QStringList out;
    for (int row = 0; row < view->rows().rowCount(); ++row)
      out << view->rows().data(view->rows().index(row), LockRowsModel::LabelRole).toString();
    delete view;
    return out;
  };
  const QStringList turkish = labels("tr");
  const QStringList english = labels("en");
  for (const char16_t* label : {u"XXX ADULT · Almanya", u"XXX ADULT · Fransa",
                                u"XXX ADULT · İngiltere", u"XXX ADULT · Türkiye"})
    EXPECT_TRUE(turkish.contains(QString::fromUtf16(label))) << turkish.join(" | ").toStdString();
  for (const char* label : {"XXX ADULT · Germany", "XXX ADULT · France",
                            "XXX ADULT · United Kingdom", "XXX ADULT · Turkey"})
    EXPECT_TRUE(english.contains(QString::fromUtf8(label))) << english.join(" | ").toStdString();
  // Every English label is distinct, and no adult group is left as a bare "XXX ADULT".
  EXPECT_EQ(QSet<QString>(english.begin(), english.end()).size(), english.size());
  EXPECT_FALSE(english.contains(QStringLiteral("XXX ADULT")));
}

}  // namespace
