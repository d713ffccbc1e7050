/*
 * Builds the live page: it completes LiveScreenState's inputs with the playing item, the parental
 * unlock and the player push, then shows a loading, error or browse widget in a stacked layout
 * according to the state's phase. Each viewChanged from the state rebuilds the page, while the
 * playback controller's snapshots refresh the state only when the playing row's key changes. The
 * browse widget's callbacks lead back into the state or the router. Removing and clearing recents
 * run as coroutines that hold the page through a QPointer and check it after every await.
 */
#include "features/live/live_screen.h"

#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>
#include <QStackedLayout>

#include "core/utils/guarded_task.h"
#include "features/live/live_tv_browse.h"
#include "features/navigation/catalog_nav.h"
#include "features/navigation/parental_gate.h"
#include "player/playback_controller.h"
#include "state/catalog_controller.h"
#include "state/l10n_provider.h"
#include "ui/confirm_dialog.h"
#include "ui/routing/app_router.h"
#include "ui/state_views.h"
#include "ui/transient_notice.h"

namespace orvane {

namespace {

// With no player arguments nothing is playing, so the state sees no playing row.
std::optional<MediaItem> playingOf(const PlaybackController& playback) {
  const std::optional<PlayerArgs>& args = playback.state().args;
  if (!args) return std::nullopt;
  return args->item;
}

// What names the playing row: its address, and its id for an item without one.
std::pair<QString, QString> playingKeyOf(const PlaybackController& playback) {
  const std::optional<PlayerArgs>& args = playback.state().args;
  // Both strings are empty when nothing plays, so stopping playback also counts as a change of the
  // playing channel.
  if (!args) return {};
  return {args->item.streamUrl.value_or(QString()), args->item.id};
}

}  // namespace

// The lambdas below keep pointers to the playback controller, gate, router and catalogue, so all
// of them must outlive this page and its state.
LiveScreen::LiveScreen(Inputs inputs, QWidget* parent)
    : QWidget(parent), router_(inputs.router), makeBanner_(std::move(inputs.makeBanner)) {
  LiveScreenState::Inputs s = std::move(inputs.state);
  PlaybackController* playback = &inputs.playback;
  ParentalGate* gate = &inputs.gate;
  AppRouter* router = &inputs.router;
  s.playing = [playback] { return playingOf(*playback); };
  s.unlock = [this, gate](MediaItem channel) {
    return ensureContentUnlocked(this, *gate, std::move(channel));
  };
  s.pushPlayer = [this, router](PlayerArgs args) { return pushPlayer(this, router, std::move(args)); };
  CatalogController* catalog = &s.catalog;
  // Asks for a forced catalogue refresh without waiting for it; the error view holds this callback
  // for its retry button.
  retry_ = [catalog] { fireAndForget(catalog->forceRefresh(), "catalogue retry"); };
  // Parented to this page, so the state is deleted with it.
  state_ = new LiveScreenState(std::move(s), this);

  stack_ = new QStackedLayout(this);
  // Connected before the first rebuild, so no change of view made after construction is missed.
  connect(state_, &LiveScreenState::viewChanged, this, &LiveScreen::rebuild);
  // Only a change of the playing channel rebuilds; the session's other changes do not show here.
  auto lastPlaying = std::make_shared<std::pair<QString, QString>>(playingKeyOf(*playback));
  connect(playback, &PlaybackController::snapshotChanged, this, [this, playback, lastPlaying] {
    const std::pair<QString, QString> now = playingKeyOf(*playback);
    // A pause or a seek emits snapshotChanged with the same address and id, and returns here
    // without a rebuild.
    if (now == *lastPlaying) return;
    *lastPlaying = now;
    // refresh builds the view again and emits viewChanged, which rebuilds this page.
    state_->refresh();
  });

  // Up keys step one row forward and down keys one row back; nudgeTvChannel wraps at both ends of
  // the list.
  for (const auto& [key, delta] : {std::pair{Qt::Key_PageUp, 1}, std::pair{Qt::Key_ChannelUp, 1},
                                   std::pair{Qt::Key_PageDown, -1},
                                   std::pair{Qt::Key_ChannelDown, -1}}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    // Fires while the focus is on the page or any of its children, not only on the page itself.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // Holding the key keeps zapping, each repeat starting another open.
    shortcut->setAutoRepeat(true);
    // Each shortcut's lambda keeps its own copy of the step.
    const int step = delta;
    connect(shortcut, &QShortcut::activated, this, [this, step] {
      // While the catalogue loads or has failed, the zap keys do nothing.
      if (state_->view().phase == LiveBrowseView::Phase::browse)
        fireAndForget(state_->nudgeTvChannel(step), "zap from the live page");
    });
  }
  // Shows whichever phase the state's constructor built.
  rebuild();
}

LiveScreen::~LiveScreen() = default;

void LiveScreen::rebuild() {
  const LiveBrowseView& view = state_->view();
  const L10n t = state_->l10n();
  switch (view.phase) {
    case LiveBrowseView::Phase::loading:
      // Made once and reused; its texts keep the language current when it was first made.
      if (!loading_) {
        loading_ = new LoadingView(t.t(QStringLiteral("loading_live")),
                                   t.t(QStringLiteral("loading_hint")), LoadingVariant::catalog);
        stack_->addWidget(loading_);
      }
      stack_->setCurrentWidget(loading_);
      return;
    case LiveBrowseView::Phase::failed:
      // The same error message reuses its view; a different one replaces it, the old view being
      // deleted later.
      if (!error_ || errorMessage_ != view.errorMessage) {
        if (error_) error_->deleteLater();
        errorMessage_ = view.errorMessage;
        error_ = new ErrorView(view.errorMessage, retry_, t.t(QStringLiteral("retry")));
        stack_->addWidget(error_);
      }
      stack_->setCurrentWidget(error_);
      return;
    case LiveBrowseView::Phase::browse:
      break;
  }
  if (!browse_) {
    // The banner factory is called once, when the browse widget is first made; without a factory
    // there is no banner.
    browse_ = new LiveTvBrowse(makeBanner_ ? makeBanner_() : nullptr, this);
    stack_->addWidget(browse_);
  }
  stack_->setCurrentWidget(browse_);
  // Every rebuild in the browse phase hands the widget a fresh copy of the view.
  browse_->setInputs(browseInputs());
}

LiveTvBrowseInputs LiveScreen::browseInputs() {
  const LiveBrowseView& v = state_->view();
  LiveTvBrowseInputs in;
  in.l10n = state_->l10n();
  in.channelCountLabel = v.channelCountLabel;
  in.countries = v.countries;
  in.packs = v.packs;
  in.selectedCountry = v.selectedCountry;
  in.selectedPack = v.selectedPack;
  in.onCountry = [this](const QString& label) { state_->chooseCountry(label); };
  in.onPack = [this](const QString& label) { state_->choosePack(label); };
  in.channels = v.channels;
  in.hero = v.hero;
  in.heroNowTitle = v.heroNowTitle;
  in.favoriteIds = v.favoriteIds;
  in.isLocked = [this](const MediaItem& channel) { return state_->isLocked(channel); };
  in.onHome = [this] { router_.go(QStringLiteral("/home")); };
  in.onSearch = [this] { router_.push(QStringLiteral("/search")); };
  in.onPlayHero = [this] { fireAndForget(state_->playHero(), "play the hero channel"); };
  // The list is read from the view when a row is clicked, not when these inputs were made.
  in.onOpenChannel = [this](const MediaItem& channel, int index) {
    fireAndForget(state_->openChannel(channel, state_->view().channels, index), "open a channel");
  };
  in.onToggleFavorite = [this](const MediaItem& channel) {
    fireAndForget(state_->toggleFavorite(channel), "toggle a favourite");
  };
  in.onOpenSettings = [this] { router_.go(QStringLiteral("/settings")); };
  // Outside the recents pack these callbacks stay empty.
  if (v.recentsActions) {
    in.onRemoveRecent = [this](const MediaItem& channel) { removeRecent(channel); };
    in.onClearRecents = [this] { clearRecents(); };
  }
  in.playingId = v.playingId;
  in.indexLoading = v.indexLoading;
  in.nowTitles = v.nowTitles;
  in.lastWatchedId = v.lastWatchedId;
  return in;
}

void LiveScreen::removeRecent(const MediaItem& channel) {
  const QPointer<LiveScreen> self(this);
  // The coroutine takes the page and item as parameters, not captures, so they live in its frame
  // after the lambda object is gone.
  const auto run = [](QPointer<LiveScreen> page, MediaItem item) -> QCoro::Task<void> {
    // Runs before the first await, from removeRecent itself, so the page is still alive here.
    QCoro::Task<std::optional<WatchProgress>> remove = page->state_->removeFromRecents(item);
    const std::optional<WatchProgress> removed = co_await std::move(remove);
    // The page may have been deleted while the removal ran; then no notice is shown.
    if (!page) co_return;
    const L10n l10n = page->state_->l10n();
    const QString text = l10n.t(QStringLiteral("removed_from_recents"));
    // A channel with no live history entry gets the notice without an undo.
    if (!removed) {
      TransientNotice::showIn(page, text);
      co_return;
    }
    // Undo saves the same entry again; its time is unchanged, so it returns to its place.
    const WatchProgress entry = *removed;
    // The undo holds the page by QPointer and the removed entry by value, and does nothing if the
    // page is gone when it is pressed.
    NoticeAction undo{l10n.t(QStringLiteral("undo")), [page, entry] {
                        if (page)
                          fireAndForget(page->state_->restoreRecent(entry), "undo a removal");
                      }};
    TransientNotice::offerUndo(page, text, std::move(undo));
  };
  fireAndForget(run(self, channel), "remove a recent channel");
}

void LiveScreen::clearRecents() {
  const QPointer<LiveScreen> self(this);
  const auto run = [](QPointer<LiveScreen> page) -> QCoro::Task<void> {
    // Read before the first await while the page is alive; the copied texts are used again after
    // the dialog.
    const L10n l10n = page->state_->l10n();
    ConfirmDialogTexts texts{l10n.t(QStringLiteral("clear_recents")),
                             l10n.t(QStringLiteral("clear_recents_confirm")),
                             l10n.t(QStringLiteral("cancel")), l10n.t(QStringLiteral("clear"))};
    QCoro::Task<bool> ask = askConfirmation(page, std::move(texts));
    const bool yes = co_await std::move(ask);
    // Cancelling, or the page closing during the dialog, leaves the recents untouched.
    if (!yes || !page) co_return;
    QCoro::Task<void> clear = page->state_->clearLiveRecents();
    co_await std::move(clear);
    if (!page) co_return;
    TransientNotice::showIn(page, l10n.t(QStringLiteral("recents_cleared")));
  };
  fireAndForget(run(self), "clear recent channels");
}

}  // namespace orvane
