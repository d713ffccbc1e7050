/*
 * Shows the watch history as a page header over a body, which holds either an empty view or a
 * clear tile above a CatalogView list. Data comes from HistoryController: entriesChanged runs
 * rebuild, which copies the entries, removes selected ids that are gone, rebuilds the header when
 * needed, and then either swaps the list's items in place or replaces the whole body. The row
 * delegate reads selecting_, selected_ and the drag fields from this screen through a callback, so
 * each change to them is followed by marksChanged or a viewport update. Pointer events on the
 * list's viewport pass through an event filter, which handles the remove button and
 * drag-to-dismiss before the view sees them. Removals, confirmations and resuming run as
 * coroutines, and busy_ stops two confirmation dialogs from overlapping.
 */
#include "features/history/history_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/utils/guarded_task.h"
#include "features/history/history_row_delegate.h"
#include "features/navigation/parental_gate.h"
#include "state/history_controller.h"
#include "state/l10n_provider.h"
#include "ui/catalog_chrome.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/confirm_dialog.h"
#include "ui/focus/focusable_tile.h"
#include "ui/focus/remote_keys.h"
#include "ui/gesture_input.h"
#include "ui/hub_icon_button.h"
#include "ui/kit_parts.h"
#include "ui/routing/app_router.h"
#include "ui/state_views.h"
#include "ui/theme/app_theme.h"
#include "ui/transient_notice.h"

namespace orvane {

namespace {

// The clear-history row: a panel with the sweep icon and its label.
class ClearPanel : public QWidget {
 public:
  // A fixed 60 px row; the label's stretch of 1 gives it all the width the icon leaves.
  explicit ClearPanel(const QString& text, QWidget* parent = nullptr) : QWidget(parent) {
    setFixedHeight(60);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 0, 18, 0);
    row->setSpacing(14);
    auto* icon = new KitIconDisc(KitIcon::sweep, 36, 18, 20);
    icon->setColors(QColor::fromRgba(kThemeSurface), QColor::fromRgba(kThemeOutline),
                    QColor::fromRgba(kThemeError));
    row->addWidget(icon);
    row->addWidget(
        new KitLabel(text, kitFont(type::bodyLargeBold), QColor::fromRgba(kThemeTextLight)), 1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(kThemeOutline), 1));
    p.setBrush(QColor::fromRgba(kThemeSurfaceHighest));
    // The half-pixel inset keeps the 1 px outline sharp.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
  }
};

// Carries only what the row shows and what selection keys on: id, title, type and cover.
MediaItem rowItemOf(const WatchProgress& entry) {
  MediaItem item;
  item.id = entry.id;
  item.name = entry.title;
  item.type = entry.type;
  item.cover = entry.imageUrl;
  return item;
}

}  // namespace

HistoryScreen::HistoryScreen(Deps deps, QWidget* parent) : QWidget(parent), deps_(deps) {
  setObjectName(QStringLiteral("historyScreen"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  // Connected before the first rebuild, so no change made after construction is missed.
  connect(&deps_.history, &HistoryController::entriesChanged, this, [this] { rebuild(); });
  // A language change drops the whole body, so every label is made again with the new texts. The
  // body's children die with it, so their pointers are cleared as well, and rebuild then treats
  // the screen as having no body.
  connect(&deps_.l10n, &L10nProvider::l10nChanged, this, [this] {
    rebuildHeader();
    delete body_;
    body_ = nullptr;
    empty_ = nullptr;
    list_ = nullptr;
    clearTile_ = nullptr;
    rebuild();
  });
  rebuild();
}

QString HistoryScreen::title() const {
  const L10n& l10n = deps_.l10n.state();
  // In selection mode the title carries the count, so three selected rows read as the localised
  // "select" followed by "  (3)".
  if (!selecting_) return l10n.t(QStringLiteral("history"));
  return l10n.t(QStringLiteral("select")) + QStringLiteral("  (") +
         l10n.number(selected_.size()) + QLatin1Char(')');
}

void HistoryScreen::rebuildHeader() {
  const L10n& l10n = deps_.l10n.state();
  const auto t = [&l10n](const char* key) { return l10n.t(QLatin1String(key)); };
  QList<QWidget*> actions;
  // The old buttons go with the old header, so no pointer may still name them.
  selectAction_ = selectAllAction_ = deleteAction_ = cancelAction_ = nullptr;
  if (!selecting_) {
    // Select is offered only when there is something to select.
    if (!entries_.isEmpty()) {
      selectAction_ = new HubIconButton(KitIcon::checklist, [this] { startSelecting(); },
                                        t("select"));
      actions.append(selectAction_);
    }
  } else {
    selectAllAction_ = new HubIconButton(KitIcon::selectAll, [this] { selectAll(); },
                                         t("select_all"));
    deleteAction_ = new HubIconButton(KitIcon::trash, [this] { fireAndForget(removeSelected(), "history delete selected"); },
                                      t("delete_selected"));
    // The header is rebuilt on every toggle, which keeps this state in step with the selection.
    deleteAction_->setEnabled(!selected_.isEmpty());
    cancelAction_ = new HubIconButton(KitIcon::close, [this] { stopSelecting(); }, t("cancel"));
    actions = {selectAllAction_.data(), deleteAction_.data(), cancelAction_.data()};
  }
  AppRouter* router = deps_.resume.router;
  QPointer<HistoryScreen> self(this);
  // The back button can outlive this screen, so the press acts only while the screen still exists.
  auto onBack = [router, self] {
    if (self && router) router->popOr(QStringLiteral("/home"));
  };
  auto* header = new CatalogPageHeader(title(), std::nullopt, std::move(onBack), actions,
                                       {20, 12, 20, 8}, t("back"));
  if (header_) {
    // The layout hands back the old header's item; it is ours to free.
    delete layout_->replaceWidget(header_, header);
    header_->deleteLater();
    header_->hide();
  } else {
    layout_->insertWidget(0, header);
  }
  header_ = header;
}

void HistoryScreen::rebuild() {
  // Taken before the update: a switch between empty and non-empty adds or drops the Select button.
  const bool wasEmpty = entries_.isEmpty();
  entries_ = deps_.history.state();
  // Ids that left the history leave the selection too.
  QStringList kept;
  // Keeps the chosen order and costs selected × entries comparisons.
  for (const QString& id : std::as_const(selected_))
    for (const WatchProgress& e : std::as_const(entries_))
      if (e.id == id) {
        kept.append(id);
        break;
      }
  selected_ = kept;
  // The header is rebuilt when there is none, when Select must appear or vanish, or in selection
  // mode, where the count and Delete's enabled state may change.
  if (!header_ || wasEmpty != entries_.isEmpty() || selecting_) rebuildHeader();

  const bool wantList = !entries_.isEmpty();
  // If the body already shows the right kind (list or empty view), only the items are swapped,
  // which keeps scroll position and focus.
  if (body_ && (list_ != nullptr) == wantList) {
    refreshList();
    return;
  }
  if (list_) {
    // The list goes with the old body; its teardown must not run through the filter.
    list_->removeEventFilter(this);
    list_->viewport()->removeEventFilter(this);
    list_ = nullptr;
  }
  // Deleting the body frees the empty view, the tile and the list with it.
  delete body_;
  body_ = new QWidget(this);
  empty_ = nullptr;
  clearTile_ = nullptr;
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(20, 4, 20, 0);
  column->setSpacing(10);
  const L10n& l10n = deps_.l10n.state();
  if (!wantList) {
    AppRouter* router = deps_.resume.router;
    empty_ = new EmptyView(l10n.t(QStringLiteral("no_history")), KitIcon::history,
                           l10n.t(QStringLiteral("browse_live")), [router] {
                             if (router) router->go(QStringLiteral("/live"));
                           });
    column->addWidget(empty_, 1);
  } else {
    FocusableTile::Options options;
    options.onTap = [this] { fireAndForget(clearAll(), "history clear"); };
    options.autofocus = true;
    options.borderRadius = CornerRadii::all(16);
    options.padding = QMargins(2, 2, 2, 2);
    options.focusBorderWidth = 3;
    options.scaleOnFocus = true;
    clearTile_ = new FocusableTile(new ClearPanel(l10n.t(QStringLiteral("clear_history"))),
                                   std::move(options));
    clearTile_->setObjectName(QStringLiteral("clearHistoryTile"));
    column->addWidget(clearTile_);
    QPointer<HistoryScreen> self(this);
    // The delegate lives inside the list; if the screen is gone, the rows get default marks.
    auto delegate = std::make_unique<HistoryRowDelegate>([self](int row) {
      HistoryRowMarks marks;
      if (!self) return marks;
      const WatchProgress* entry = self->entryAt(row);
      if (!entry) return marks;
      marks.fraction = entry->fraction();
      marks.selecting = self->selecting_;
      marks.selected = self->selected_.contains(entry->id);
      // Only the row under the press slides, and only once a drag has started.
      if (self->dragging_ && row == self->pressRow_) marks.dragOffset = self->dragOffset_;
      return marks;
    });
    // The rows are 1 px apart, with 4 px above the first and 24 px below the last.
    list_ = new CatalogView(CatalogLayout::list(HistoryRowDelegate::kRowHeight, 1, {0, 4, 0, 24}),
                            std::move(delegate));
    list_->setObjectName(QStringLiteral("historyList"));
    list_->setActions({.onTap =
                           [this](const MediaItem& item, int row) {
                             // In selection mode a tap toggles the row; otherwise it resumes that
                             // entry.
                             if (selecting_) {
                               toggle(item.id);
                             } else if (const WatchProgress* e = entryAt(row)) {
                               fireAndForget(resume(*e), "history resume");
                             }
                           },
                       // Delete and the context-menu key are a long press: selection mode.
                       .onLongPress =
                           [this](const MediaItem& item, int) {
                             if (!selecting_) startSelecting(item.id);
                           },
                       .longPressKeys = true,
                       .onFocusChange = nullptr,
                       .onFavorite = nullptr,
                       // The remove button from the keys (right arrow onto it, then select).
                       .onRemove =
                           [this](const MediaItem&, int row) {
                             // Ignored in selection mode, where the row shows no button.
                             if (const WatchProgress* e = entryAt(row); e && !selecting_)
                               fireAndForget(removeOne(*e), "history remove");
                           }});
    // Both are watched, but eventFilter acts only on the viewport's pointer events.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    column->addWidget(list_, 1);
    refreshList();
  }
  layout_->addWidget(body_, 1);
  // At once rather than on the layout's next turn: the entry an undo put back takes the keys
  // from the body's first control.
  if (isVisible()) {
    // Showing now, not on the layout's next pass, lets landReturning move focus onto a visible
    // list.
    body_->show();
    landReturning();
  }
}

void HistoryScreen::refreshList() {
  if (!list_) return;
  QList<MediaItem> items;
  items.reserve(entries_.size());
  for (const WatchProgress& e : std::as_const(entries_)) items.append(rowItemOf(e));
  list_->setItems(std::move(items));
  // The clear tile is hidden while selecting, so it cannot act on the whole history.
  if (clearTile_) clearTile_->setVisible(!selecting_);
  landReturning();
}

void HistoryScreen::landReturning() {
  // An empty awaited id means no undo is waiting for its entry.
  if (!list_ || returning_.awaited().isEmpty()) return;
  // The row is −1 until the restored entry is back in the list; the refresh that follows the
  // controller's change tries again.
  const int row = list_->catalogModel()->rowOf(returning_.awaited());
  if (row < 0) return;
  list_->setCurrentRow(row);
  // A list built just now shows with its body, which lands it again.
  if (list_->isVisible()) returning_.arrive(this, list_);
}

const WatchProgress* HistoryScreen::entryAt(int row) const {
  // Rows match entries_ one to one, because refreshList builds the items in the same order.
  if (row < 0 || row >= entries_.size()) return nullptr;
  return &entries_[row];
}

void HistoryScreen::startSelecting(const QString& withId) {
  selecting_ = true;
  selected_.clear();
  // A long press passes in its row, so selection starts with that row already chosen.
  if (!withId.isEmpty()) selected_.append(withId);
  rebuildHeader();
  if (clearTile_) clearTile_->setVisible(false);
  if (list_) list_->marksChanged();
}

void HistoryScreen::toggle(const QString& id) {
  // If the id was not in the list to remove, it is added; this flips the row either way.
  if (!selected_.removeOne(id)) selected_.append(id);
  rebuildHeader();
  if (list_) list_->marksChanged();
}

void HistoryScreen::selectAll() {
  // Cleared first, so selecting all never adds an id twice.
  selected_.clear();
  for (const WatchProgress& e : std::as_const(entries_)) selected_.append(e.id);
  rebuildHeader();
  if (list_) list_->marksChanged();
}

void HistoryScreen::stopSelecting() {
  selecting_ = false;
  selected_.clear();
  rebuildHeader();
  if (clearTile_) clearTile_->setVisible(true);
  if (list_) list_->marksChanged();
}

// The entry is taken by value, so it outlives the removal and the undo can save it back.
QCoro::Task<void> HistoryScreen::removeOne(WatchProgress entry) {
  HistoryController* history = &deps_.history;
  co_await guarded(this, history->remove(entry.id));
  QPointer<HistoryController> guard(history);
  QPointer<HistoryScreen> self(this);
  // The notice can outlive the screen and the controller, so the undo holds only guarded pointers
  // to them.
  NoticeAction undo{deps_.l10n.t(QStringLiteral("undo")), [guard, self, entry] {
                      if (!guard) return;
                      // The keys go to the entry put back, once the list shows it again.
                      if (self) self->returning_.await(entry.id);
                      fireAndForget(guard->save(entry), "history undo");
                    }};
  TransientNotice::offerUndo(this, deps_.l10n.t(QStringLiteral("removed_from_continue")),
                             std::move(undo));
}

// Drag-to-dismiss removes with no undo notice.
QCoro::Task<void> HistoryScreen::removeQuietly(QString id) {
  co_await deps_.history.remove(std::move(id));
}

QCoro::Task<void> HistoryScreen::removeSelected() {
  // busy_ stops a second question while one is open.
  if (selected_.isEmpty() || busy_) co_return;
  const L10n l10n = deps_.l10n.state();
  const QString message = l10n.counted(QStringLiteral("delete_selected_confirm"), selected_.size());
  ConfirmDialogTexts texts{l10n.t(QStringLiteral("delete_selected")), message,
                           l10n.t(QStringLiteral("cancel")), l10n.t(QStringLiteral("remove"))};
  busy_ = true;
  const bool yes = co_await guarded(this, askConfirmation(this, std::move(texts)));
  busy_ = false;
  if (!yes) co_return;
  // Copied before the wait, because entriesChanged can trim selected_ while the removal runs.
  const QStringList ids = selected_;
  HistoryController* history = &deps_.history;
  co_await guarded(this, history->removeMany(ids));
  // Leaving selection mode also rebuilds the header and shows the clear tile again.
  stopSelecting();
}

QCoro::Task<void> HistoryScreen::clearAll() {
  // Shares busy_ with removeSelected, so only one question is open at a time.
  if (busy_) co_return;
  busy_ = true;
  const bool cleared =
      co_await guarded(this, confirmClearWatchHistory(this, deps_.l10n.state(), deps_.history));
  busy_ = false;
  if (cleared)
    TransientNotice::showIn(this, deps_.l10n.t(QStringLiteral("history_cleared")));
}

QCoro::Task<void> HistoryScreen::resume(WatchProgress entry) {
  co_await resumeWatchProgress(this, deps_.resume, std::move(entry));
}

// Escape and Back end the selection before they leave the page.
void HistoryScreen::keyPressEvent(QKeyEvent* event) {
  // Outside selection mode, or for any other key, the default handling applies, so Back leaves the
  // page.
  if (!selecting_ || !isBackKey(event->key())) return QWidget::keyPressEvent(event);
  event->accept();
  // The event is already accepted, so a held key that repeats cannot go on to leave the page after
  // the selection ends.
  if (event->isAutoRepeat()) return;
  // The header's controls are made again without the selection's actions: a focus among them
  // goes to the list, where the selection was made.
  const bool inHeader = header_ && header_->isAncestorOf(QApplication::focusWidget());
  stopSelecting();
  if (inHeader && list_ && list_->isVisible()) list_->setFocus(Qt::OtherFocusReason);
}

bool HistoryScreen::eventFilter(QObject* watched, QEvent* event) {
  // Only pointer and touch input is looked at; everything else goes the usual way.
  if (!isGestureInput(event->type())) return QWidget::eventFilter(watched, event);
  // A handled event is swallowed, so the view never sees it.
  if (list_ && watched == list_->viewport() && handleViewportMouse(event)) return true;
  return QWidget::eventFilter(watched, event);
}

// The pointer's own gestures on a row: the remove button, and a drag towards the start edge.
// Everything else goes on to the view (tap, long press, hover).
bool HistoryScreen::handleViewportMouse(QEvent* event) {
  // In selection mode every press goes to the view, so taps toggle rows.
  if (selecting_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      const QPointF pos = mouse->position();
      // indexAt gives row −1 for empty space below the rows.
      pressRow_ = list_->indexAt(pos.toPoint()).row();
      pressPos_ = pos;
      dragging_ = false;
      dragOffset_ = 0;
      pressOnRemove_ = pressRow_ >= 0 &&
                       HistoryRowDelegate::removeButtonRect(list_->cellRect(pressRow_)).contains(pos);
      // Swallowing a press on the button keeps the view from starting a tap or long press on that
      // row.
      return pressOnRemove_;
    }
    case QEvent::MouseMove: {
      // After a press on the button, moves are swallowed; with no row pressed, they pass through.
      if (pressRow_ < 0 || pressOnRemove_) return pressOnRemove_;
      auto* mouse = static_cast<QMouseEvent*>(event);
      const double dx = mouse->position().x() - pressPos_.x();
      // A drag starts only after 16 px to the left with less than 24 px of vertical drift, so
      // scrolling and jitter stay taps.
      if (!dragging_ && dx < -16 && std::abs(mouse->position().y() - pressPos_.y()) < 24)
        dragging_ = true;
      if (!dragging_) return false;
      // Capped at 0: moving back to the right returns the row to rest and never slides it past its
      // place.
      dragOffset_ = std::min(0.0, dx);
      list_->viewport()->update();
      return true;
    }
    case QEvent::MouseButtonRelease: {
      const int row = pressRow_;
      pressRow_ = -1;
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (pressOnRemove_) {
        pressOnRemove_ = false;
        // The row is removed only if the release is still over its button, so sliding off cancels.
        if (row >= 0 && HistoryRowDelegate::removeButtonRect(list_->cellRect(row))
                            .contains(mouse->position()))
          if (const WatchProgress* e = entryAt(row)) fireAndForget(removeOne(*e), "history remove");
        return true;
      }
      if (!dragging_) return false;
      dragging_ = false;
      const double width = list_->cellRect(std::max(row, 0)).width();
      // On a 600 px row the threshold is 0.35 · 600 = 210 px, so a drag of 210 px or more removes
      // it.
      const bool dismiss = -dragOffset_ >= kDragDismissShare * width;
      // The row snaps back and repaints before the removal starts, so it is drawn in place while
      // the controller works.
      dragOffset_ = 0;
      list_->viewport()->update();
      if (dismiss)
        if (const WatchProgress* e = entryAt(row))
          fireAndForget(removeQuietly(e->id), "history remove");
      return true;
    }
    default:
      return false;
  }
}

}  // namespace orvane
