/*
 * Fixture for screen tests of saved lists. SetUp builds a state scope, a parental gate, a window
 * with a vertical layout, and a router whose routes record how they were reached and return blank
 * widgets. Helpers load a catalogue into storage and bind it, save favourites or watchlist entries
 * one clock second apart, and send clicks and drags. SetUp must run before any helper. TearDown
 * destroys the window, and the screens inside it, before the scope goes.
 */
#pragma once

#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "storage/catalog_cache.h"
#include "features/navigation/parental_gate.h"
#include "state/catalog_controller.h"
#include "state/favorites_controller.h"
#include "state/scope_fixture.h"
#include "state/watchlist_controller.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/routing/app_router.h"

namespace orvane::testing {

// The saved-list pages over the app's real state (storage in a temp folder), with a router whose
// player and details routes record how they were opened.
class SavedScreenTest : public ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    StateScope& s = makeScope();
    gate_ = std::make_unique<ParentalGate>(
        ParentalGate{s.catalog(), s.contentFilters(), storage_, s.l10n()});
    window_ = std::make_unique<QWidget>();
    window_->resize(1280, 900);
    // The layout becomes the window's layout, which `show` later adds screens to.
    new QVBoxLayout(window_.get());
    for (const char* path : {"/start", "/home", "/live", "/search"}) {
      // `path` points at a string literal, so capturing it in the lambda stays valid.
      router_.addRoute(QLatin1String(path), [this, path](const RouteContext&) {
        visited_.append(QLatin1String(path));
        return new QWidget();
      });
    }
    router_.addRoute(QStringLiteral("/player"), [this](const RouteContext& c) {
      // Each player route records its arguments, overwriting those of the previous visit.
      playerArgs_ = *c.extraAs<PlayerArgs>();
      return new QWidget();
    });
    for (const char* path : {"/movies/:id", "/series/:id"}) {
      router_.addRoute(QLatin1String(path), [this](const RouteContext& c) {
        // The concrete location is recorded, such as "/movies/m", not the route pattern.
        visited_.append(c.location);
        return new QWidget();
      });
    }
    router_.go(QStringLiteral("/start"));
  }

  void TearDown() override {
    // The window goes first, so screens are gone before the state they read is torn down.
    window_.reset();
    ScopeTest::TearDown();
  }

  // Puts `screen` in the window and shows it.
  void show(QWidget* screen) {
    window_->layout()->addWidget(screen);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  void loadCatalog(CatalogSnapshot catalog) {
    // The playlist id "p1" links the saved catalogue to the `bindPlaylist` call below.
    catalog.playlistId = QStringLiteral("p1");
    catalog.fetchedAt = DateTime::now();
    // A 150,000-entry catalogue takes a while on a busy machine.
    runTask(storage_->catalogCache().saveCatalog(catalog), std::chrono::minutes(2));
    runTask(scope_->catalog().bindPlaylist(QStringLiteral("p1")), std::chrono::minutes(2));
  }

  // Saved one after another, so the newest-first order is the reverse of the calls.
  void favorite(const MediaItem& item, std::optional<QString> folder = std::nullopt) {
    // Moving the clock on a second gives each save a later time than the one before.
    clock_.advance(std::chrono::seconds(1));
    runTask(scope_->favorites().toggle(item, std::move(folder)));
  }
  void watch(const MediaItem& item) {
    clock_.advance(std::chrono::seconds(1));
    runTask(scope_->watchlist().toggle(item));
  }

  static MediaItem item(const QString& id, ContentType type, const QString& name = {},
                        std::optional<QString> category = std::nullopt) {
    // `mediaItem` supplies the default fields. The name is replaced only when one is given.
    MediaItem m = mediaItem(id, type);
    if (!name.isEmpty()) m.name = name;
    m.categoryId = std::move(category);
    return m;
  }

  static QStringList ids(const QList<MediaItem>& items) {
    QStringList out;
    for (const MediaItem& m : items) out.append(m.id);
    return out;
  }

  static void clickRow(CatalogView* view, int row) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(row).center().toPoint());
  }

  // A pointer drag over a view's viewport, as the window system sends it.
  static void drag(QWidget* viewport, QPoint from, QPoint to) {
    const auto send = [viewport](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons,
                        Qt::NoModifier);
      QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The six moves step evenly with integer division. From x 100 to 40, the points are 90, 80,
    // 70, 60, 50, 40.
    const int steps = 6;
    for (int i = 1; i <= steps; ++i)
      send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::LeftButton);
    // The release reports no buttons held, matching a real button-up.
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  }

  std::unique_ptr<ParentalGate> gate_;
  std::unique_ptr<QWidget> window_;
  AppRouter router_;
  std::optional<PlayerArgs> playerArgs_;
  QStringList visited_;
};

}  // namespace orvane::testing
