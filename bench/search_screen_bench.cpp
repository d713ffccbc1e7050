#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_catalog.h"
#include "catalog_scope_rig.h"
#include "features/navigation/parental_gate.h"
#include "features/search/search_screen.h"
#include "state/catalog_controller.h"
#include "ui/adaptive_text_field.h"
#include "ui/routing/app_router.h"
#include "ui/theme/app_theme_host.h"
#include "ui/theme/packaged_fonts.h"

using namespace orvane;

namespace {

// Real time, but the page's waits run only when the benchmark says so: the timed part starts
// exactly when the typing pause ends. Longer waits of the app's state (refreshes, probes) never run.
class StepClock : public Clock {
 public:
  DateTime now() const override { return DateTime::now(); }
  void callLater(std::chrono::milliseconds delay, QObject* context,
                 std::function<void()> fn) override {
    pending_.push_back({delay, QPointer<QObject>(context), std::move(fn)});
  }
  // The typing pause is over: runs the waits it covers.
  void elapse() {
    std::vector<Pending> due;
    std::vector<Pending> later;
    for (Pending& p : pending_) (p.delay <= SearchQuery::kDebounce ? due : later).push_back(std::move(p));
    pending_.swap(later);
    for (Pending& p : due)
      if (p.context) p.fn();
  }

 private:
  struct Pending {
    std::chrono::milliseconds delay;
    QPointer<QObject> context;
    std::function<void()> fn;
  };
  std::vector<Pending> pending_;
};

// The search page over the app's real state with a 150,000-entry catalogue (30 % channels,
// 45 % movies, the rest series), shown in a window of the given size.
struct SearchRig {
  StepClock clock;
  bench::CatalogScopeRig rig;
  ParentalGate gate;
  AppRouter router;
  QWidget window;
  SearchScreen* screen = nullptr;

  SearchRig(int entries, QSize size)
      : rig(bench::benchCatalog(entries, QStringLiteral("bench-search"), DateTime::now()), &clock),
        gate{rig.scope->catalog(), rig.scope->contentFilters(), rig.storage, rig.scope->l10n()} {
    static bool themed = false;
    if (!themed) {
      themed = true;
      loadPackagedFonts();
      applyAppTheme(startupAppTheme(), ThemeChange::Immediate);
    }
    StateScope& s = *rig.scope;
    window.resize(size);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    screen = new SearchScreen(SearchScreen::Inputs{s.catalog(), s.l10n(), s.contentFilters(),
                                                   rig.storage, gate, router, clock, nullptr});
    layout->addWidget(screen);
    window.show();
    QCoreApplication::processEvents();
  }

  void type(const QString& text) { screen->field()->lineEdit()->setText(text); }

  // The pause ends: the page searches, lays out and paints its window once.
  void answer() {
    clock.elapse();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.repaint();
  }

  qsizetype shown() const {
    const SearchResults& r = screen->results();
    return r.live.size() + r.movies.size() + r.series.size();
  }
};

// From the end of the typing pause to the painted answer, for a query typed after another one
// (the index of the catalogue is already built, as it is from the second search on).
void searchAnswer(benchmark::State& state, QString query, QString before) {
  SearchRig rig(150'000, QSize(1280, 720));
  rig.type(before);
  rig.answer();
  // The first answer may be the preparing state: the index is built on a worker.
  while (rig.screen->showsPreparing()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  for (auto _ : state) {
    state.PauseTiming();
    rig.type(before);
    rig.answer();
    rig.type(query);
    state.ResumeTiming();
    rig.answer();
  }
  state.counters["shown"] = double(rig.shown());
  state.counters["index_builds"] = rig.screen->indexCache().builds();
}

// The first search of a freshly opened page, `typingMs` after it opened (the page builds the
// catalogue's index on a worker meanwhile; an answer before it is ready is the preparing state,
// shown at once, and the results follow when the index is).
void firstSearchAnswer(benchmark::State& state, QString query, int typingMs) {
  int preparing = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<SearchRig>(150'000, QSize(1280, 720));
    rig->type(query);
    QElapsedTimer typing;
    typing.start();
    while (typing.elapsed() < typingMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    state.ResumeTiming();
    rig->answer();
    state.PauseTiming();
    state.counters["shown"] = double(rig->shown());
    preparing += rig->screen->showsPreparing() ? 1 : 0;
    rig.reset();
    state.ResumeTiming();
  }
  state.counters["answered_preparing"] = preparing;
}

}  // namespace

BENCHMARK_CAPTURE(searchAnswer, channel_12, QStringLiteral("channel 12"),
                  QStringLiteral("channel 1"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchAnswer, sport_12, QStringLiteral("sport 12"), QStringLiteral("sport 1"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchAnswer, dark, QStringLiteral("dark"), QStringLiteral("dar"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstSearchAnswer, channel_12_at_once, QStringLiteral("channel 12"), 0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(firstSearchAnswer, channel_12_after_2s, QStringLiteral("channel 12"), 2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
