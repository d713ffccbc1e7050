/*
 * Shows the inbox as a scrolling column of cards, rebuilt from scratch whenever the items or the
 * language change. Each item becomes an InboxCard inside a FocusableTile. A resume item with
 * progress is also wrapped in a DismissRow, and the screen filters its tile's events so the item
 * can be dragged or deleted away. RowHeights sizes each row to its card's wrapped text at the
 * list's current width. A tap opens the item according to its kind, and unread items are marked
 * read one frame after they appear.
 */
#include "features/notifications/notifications_screen.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/utils/guarded_task.h"
#include "state/l10n_provider.h"
#include "state/notifications/inbox_ack_controller.h"
#include "state/notifications/inbox_items_provider.h"
#include "ui/catalog_chrome.h"
#include "ui/elided_text.h"
#include "ui/focus/focusable_tile.h"
#include "ui/gesture_input.h"
#include "ui/kit_icons.h"
#include "ui/kit_parts.h"
#include "ui/routing/app_router.h"
#include "ui/state_views.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// Store and playlist share the gold accent, which also covers any kind the switch leaves out.
QColor accentOf(InboxKind kind) {
  switch (kind) {
    case InboxKind::update:
      return QColor::fromRgba(kThemeTertiary);
    case InboxKind::resume:
      return QColor::fromRgba(kThemeSky);
    case InboxKind::store:
    case InboxKind::playlist:
      break;
  }
  return QColor::fromRgba(kThemeGold);
}

// Playlist, and any kind the switch does not list, get the megaphone.
KitIcon iconOf(InboxKind kind) {
  switch (kind) {
    case InboxKind::update:
      return KitIcon::sparkle;
    case InboxKind::resume:
      return KitIcon::play;
    case InboxKind::store:
      return KitIcon::systemUpdate;
    case InboxKind::playlist:
      break;
  }
  return KitIcon::megaphone;
}

// Only these items can be dismissed, because dismissing needs the progress id and its updatedAt.
bool dismissible(const InboxItem& item) {
  return item.kind == InboxKind::resume && item.progress.has_value();
}

// One inbox card: the kind's icon in a tinted square, the title (2 lines) over the body
// (6 lines), an accent border and dot while unread.
class InboxCard : public QWidget {
 public:
  InboxCard(const InboxItem& item, QWidget* parent) : QWidget(parent), item_(item) {
    // 72 is 16 + 40 + 16, the icon square with its top and bottom margins, and is the same floor
    // heightFor returns.
    setMinimumHeight(72);
  }

  int heightFor(int width) const {
    // This is the text column width: the card width minus the 16 left margin, the 40 icon, the 14
    // gap and the 16 right margin, minus 22 more for the unread dot. For example, 400 gives 314,
    // or 292 when unread, and the result is never below 40.
    const double text = std::max(40.0, width - 16.0 - 40 - 14 - 16 - (item_.unread ? 22 : 0));
    const QFontMetricsF tm(titleFont());
    const QFontMetricsF bm(bodyFont());
    // The title is capped at two lines and the body at six, the same line limits paintEvent draws
    // with.
    const double titleH = std::min(
        tm.boundingRect(QRectF(0, 0, text, 1e6), Qt::TextWordWrap, item_.title).height(),
        tm.lineSpacing() * 2);
    // An empty body adds nothing, not even the 4 px gap above it.
    const double bodyH =
        item_.body.isEmpty()
            ? 0
            : std::min(bm.boundingRect(QRectF(0, 0, text, 1e6), Qt::TextWordWrap, item_.body).height(),
                       bm.lineSpacing() * 6) + 4;
    // The height is rounded up and never goes below 72.
    return int(std::ceil(std::max(72.0, 16 + titleH + bodyH + 16)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px antialiased border on pixel centres.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor accent = accentOf(item_.kind);
    p.setPen(QPen(item_.unread ? withOpacity(accent, 0.7) : QColor::fromRgba(kThemeOutline), 1));
    p.setBrush(QColor::fromRgba(kThemeSurfaceHighest));
    p.drawRoundedRect(r, 14, 14);
    const QRectF square(r.left() + 16, r.top() + 16, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(accent, 0.16));
    p.drawRoundedRect(square, 10, 10);
    paintKitIcon(p, iconOf(item_.kind), square, 20, accent);
    const double left = square.right() + 14;
    // The right edge leaves room for the unread dot, matching the 22 taken off in heightFor.
    const double right = r.right() - 16 - (item_.unread ? 22 : 0);
    const double width = std::max(10.0, right - left);
    const QFontMetricsF tm(titleFont());
    const QFontMetricsF bm(bodyFont());
    double y = r.top() + 16;
    // drawClamped returns the height it used, so the body starts under the title's actual lines,
    // whether one or two.
    y += drawClamped(p, titleFont(), QColor::fromRgba(kThemeTextLight), item_.title,
                     QRectF(left, y, width, tm.lineSpacing() * 2), 2);
    if (!item_.body.isEmpty())
      drawClamped(p, bodyFont(), QColor::fromRgba(kThemeTextMuted), item_.body,
                  QRectF(left, y + 4, width, bm.lineSpacing() * 6), 6);
    if (item_.unread) {
      p.setPen(Qt::NoPen);
      p.setBrush(accent);
      // The dot sits 20 px in from the right edge, inside the 22 px reserved for it.
      p.drawEllipse(QPointF(r.right() - 20, r.center().y()), 4.5, 4.5);
    }
  }

 private:
  static QFont titleFont() { return kitFont(type::bodyLargeHeavy); }
  static QFont bodyFont() { return kitFont(type::labelMedium); }

  // Up to `lines` wrapped lines, the last cut with an ellipsis when the text goes on.
  static double drawClamped(QPainter& p, const QFont& font, const QColor& color,
                            const QString& text, const QRectF& box, int lines) {
    const QFontMetricsF m(font);
    p.setFont(font);
    p.setPen(color);
    QStringList shown;
    QString rest = text;
    // The text is split on newlines first, then each paragraph is wrapped by width, until `lines`
    // lines have been collected.
    while (!rest.isEmpty() && shown.size() < lines) {
      const qsizetype newline = rest.indexOf(QLatin1Char('\n'));
      QString para = newline < 0 ? rest : rest.left(newline);
      rest = newline < 0 ? QString() : rest.mid(newline + 1);
      while (true) {
        // On the last allowed line, the rest of the paragraph is taken whole and elided instead of
        // being wrapped further.
        if (shown.size() == lines - 1 || m.horizontalAdvance(para) <= box.width()) {
          // more is true when text follows, either later paragraphs or the rest of an over-wide
          // paragraph. When later paragraphs exist, " …" is appended before eliding, so a last
          // line that fits still shows that text was cut.
          const bool more = !rest.isEmpty() || m.horizontalAdvance(para) > box.width();
          shown << (shown.size() == lines - 1 && more
                        ? elidedText(m, para + (rest.isEmpty() ? QString() : QStringLiteral(" …")),
                                     box.width())
                        : para);
          break;
        }
        qsizetype cut = para.size();
        while (cut > 1 && m.horizontalAdvance(para.left(cut)) > box.width()) --cut;
        const qsizetype space = para.left(cut).lastIndexOf(QLatin1Char(' '));
        // The cut then backs up to the last space for a word break. A space at position 0 is
        // ignored, so a word wider than the line is split mid-word.
        if (space > 0) cut = space;
        shown << para.left(cut);
        // The remainder is trimmed so the next line does not start with the breaking space.
        para = para.mid(cut).trimmed();
        if (para.isEmpty()) break;
      }
    }
    for (int i = 0; i < shown.size(); ++i)
      drawLineAtStart(p, QRectF(box.left(), box.top() + i * m.lineSpacing(), box.width(), m.lineSpacing()),
                      shown[i], text.isRightToLeft());
    return shown.size() * m.lineSpacing();
  }

  InboxItem item_;
};

// Keeps every row as high as its card needs at the width the list gives it now.
class RowHeights : public QObject {
 public:
  // The margins are read once here, so the list must already have its layout when this filter is
  // made.
  explicit RowHeights(QWidget* list) : QObject(list), margins_(list->layout()->contentsMargins()) {
    list->installEventFilter(this);
  }
  void add(QWidget* row, InboxCard* card, int padding) {
    rows_.append({row, card, padding});
    // A row added later is sized at the last width seen, or at 760 before the first resize.
    fit(rows_.constLast(), width_);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      // This is the width inside the list's side margins: 800 wide with margins of 20 and 20 gives
      // 760.
      width_ = static_cast<QWidget*>(watched)->width() - margins_.left() - margins_.right();
      for (const Row& row : std::as_const(rows_)) fit(row, width_);
    }
    // Returning false lets the list still handle its own resize.
    return false;
  }

 private:
  struct Row {
    QPointer<QWidget> row;
    QPointer<QWidget> card;
    int padding = 0;
  };
  static void fit(const Row& r, int width) {
    // Rows and cards are held through QPointer, so ones deleted by a rebuild are skipped.
    if (!r.row || !r.card) return;
    // The padding comes off both sides for the card and is added back for the row. At 760 with
    // padding 6, the card is measured at 748 and the row is 12 taller than the card.
    const int cardWidth = std::max(1, width - 2 * r.padding);
    // add only stores InboxCards here, so the cast back holds.
    r.row->setFixedHeight(static_cast<InboxCard*>(r.card.data())->heightFor(cardWidth) +
                          2 * r.padding);
  }

  QMargins margins_;
  int width_ = 760;  // until the list is first laid out
  QList<Row> rows_;
};

// A row that can slide towards the start edge over a red strip with a close mark.
class DismissRow : public QWidget {
 public:
  explicit DismissRow(QWidget* parent = nullptr) : QWidget(parent) {}
  void setContent(QWidget* content) {
    content_ = content;
    // The row becomes the content's parent, so the content is deleted with it.
    content_->setParent(this);
  }
  void setOffset(double offset) {
    offset_ = offset;
    placeContent();
    update();
  }
  double offset() const { return offset_; }
  QSize sizeHint() const override { return content_ ? content_->sizeHint() : QSize(); }

 protected:
  void resizeEvent(QResizeEvent*) override { placeContent(); }
  void paintEvent(QPaintEvent*) override {
    // Nothing is painted at rest or for a positive offset; only a leftward slide reveals the
    // strip.
    if (offset_ >= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC0, 0x26, 0x3A, 150));
    p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 14, 14);
    // The close mark sits near the right edge, which the content uncovers as it slides left.
    paintKitIcon(p, KitIcon::close, QRectF(width() - 56, height() / 2.0 - 14, 28, 28), 22,
                 QColor::fromRgba(kThemeTextLight));
  }

 private:
  void placeContent() {
    // The content keeps its full width and is only shifted, so a negative offset moves it left and
    // leaves the right side open.
    if (content_) content_->setGeometry(int(offset_), 0, width(), height());
  }
  QWidget* content_ = nullptr;
  double offset_ = 0;
};

}  // namespace

NotificationsScreen::NotificationsScreen(Deps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("notificationsScreen"));
  // Without an injected opener, links go to the system's default URL handler.
  if (!deps_.openUrl) deps_.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  page_ = new QVBoxLayout(this);
  page_->setContentsMargins(0, 0, 0, 0);
  page_->setSpacing(0);
  connect(&deps_.items, &InboxItemsProvider::itemsChanged, this, [this] {
    rebuild();
    // A list that changes while the page is shown is read at once.
    if (isVisible() && !shown_.isEmpty()) {
      QStringList ids;
      for (const InboxItem& item : std::as_const(shown_)) ids << item.id;
      fireAndForget(deps_.ack.markRead(ids), "inbox read");
    }
  });
  connect(&deps_.l10n, &L10nProvider::l10nChanged, this, [this] { rebuild(); });
  rebuild();
}

bool NotificationsScreen::isOpenableLink(const QString& link) {
  // StrictMode rejects malformed input instead of repairing it. A link counts only if it has a
  // host and an http or https scheme.
  const QUrl url(link.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void NotificationsScreen::rebuild() {
  shown_ = deps_.items.state();
  const L10n& l10n = deps_.l10n.state();
  // The subtitle is the localized item count, or a hint when the list is empty.
  subtitle_ = shown_.isEmpty() ? l10n.t(QStringLiteral("notifications_empty_hint"))
                               : l10n.number(shown_.size());
  AppRouter* router = deps_.resume.router;
  auto* header = new CatalogPageHeader(
      l10n.t(QStringLiteral("notifications")), subtitle_,
      [router] {
        if (router) router->popOr(QStringLiteral("/home"));
      },
      {}, {20, 12, 20, 8}, l10n.t(QStringLiteral("back")));
  // The header is replaced in place so it stays at the top of the page layout.
  if (header_) {
    // The layout hands back the old header's item; it is ours to free.
    delete page_->replaceWidget(header_, header);
    delete header_;
  } else {
    page_->insertWidget(0, header);
  }
  header_ = header;

  // The index of the focused tile is remembered so focus can return to the same position after the
  // rebuild.
  int focusedAt = -1;
  for (int i = 0; i < tiles_.size(); ++i) {
    if (tiles_[i]->hasFocus()) focusedAt = i;
    // The old tiles go now; their events must not reach the filter while they do.
    tiles_[i]->removeEventFilter(this);
  }
  // Deleting the body deletes the old list with its tiles and rows, so the pointers into it are
  // cleared next.
  delete body_;
  tiles_.clear();
  empty_ = nullptr;
  // Any drag in progress is dropped, because its row is gone.
  dragRow_ = nullptr;
  dragging_ = false;
  if (shown_.isEmpty()) {
    empty_ = new EmptyView(l10n.t(QStringLiteral("notifications_empty")), KitIcon::bell,
                           l10n.t(QStringLiteral("continue_watching")), [router] {
                             if (router) router->push(QStringLiteral("/history"));
                           });
    body_ = empty_;
  } else {
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget();
    list->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(20, 4, 20, 24);
    column->setSpacing(8);
    QPointer<NotificationsScreen> self(this);
    auto* heights = new RowHeights(list);
    for (const InboxItem& item : std::as_const(shown_)) {
      auto* card = new InboxCard(item, nullptr);
      FocusableTile::Options options;
      options.onTap = [self, item] {
        if (self) fireAndForget(self->open(item), "inbox open");
      };
      if (dismissible(item))
        options.onLongPress = [self, item] {
          if (self) self->dismissSoon(item);
        };
      options.borderRadius = CornerRadii::all(17);
      options.padding = QMargins(3, 3, 3, 3);
      options.focusBorderWidth = 3;
      options.scaleOnFocus = true;
      // Only the first tile autofocuses, and only on the first non-empty build, so a rebuild does
      // not pull focus away.
      options.autofocus = tiles_.isEmpty() && !focusedOnce_;
      auto* tile = new FocusableTile(card, std::move(options));
      // The id stored on the tile lets eventFilter find its item again in the current list.
      tile->setProperty("inboxId", item.id);
      tiles_.append(tile);
      QWidget* row = tile;
      if (dismissible(item)) {
        auto* dismissRow = new DismissRow();
        dismissRow->setContent(tile);
        // Only dismissible tiles are filtered, which is why eventFilter may treat a filtered
        // tile's parent as a DismissRow.
        tile->installEventFilter(this);
        row = dismissRow;
      }
      // 6 is the tile's 3 px padding plus its 3 px focus ring.
      heights->add(row, card, 6);  // the tile's padding and ring
      column->addWidget(row);
    }
    column->addStretch(1);
    scroll->setWidget(list);
    list->setAutoFillBackground(false);  // setWidget turns it on
    body_ = scroll;
    focusedOnce_ = true;
  }
  page_->addWidget(body_, 1);
  // Focus returns to the same index, or to the last tile when the list shrank below it.
  if (focusedAt >= 0 && !tiles_.isEmpty())
    tiles_[std::min<int>(focusedAt, int(tiles_.size()) - 1)]->setFocus(Qt::OtherFocusReason);

  // Unread marks show for one frame, then everything shown is read.
  QStringList unread;
  for (const InboxItem& item : std::as_const(shown_))
    if (item.unread) unread << item.id;
  if (!unread.isEmpty()) {
    QPointer<NotificationsScreen> self(this);
    // The captured ids are those unread at this rebuild; each later rebuild schedules its own
    // marking.
    QTimer::singleShot(kFrameMs, Qt::PreciseTimer, this, [self, unread] {
      if (self) fireAndForget(self->deps_.ack.markRead(unread), "inbox read");
    });
  }
}

QCoro::Task<void> NotificationsScreen::open(InboxItem item) {
  switch (item.kind) {
    case InboxKind::resume:
      // A resume item without progress does nothing.
      if (item.progress)
        co_await resumeWatchProgress(this, deps_.resume, *item.progress);
      co_return;
    case InboxKind::store:
      // Only a web link opens, in the browser: the app never runs what it downloads.
      if (item.actionUrl && isOpenableLink(*item.actionUrl))
        deps_.openUrl(QUrl(item.actionUrl->trimmed(), QUrl::StrictMode));
      co_return;
    case InboxKind::playlist:
      // Playlist items lead to the live section.
      if (deps_.resume.router) deps_.resume.router->go(QStringLiteral("/live"));
      co_return;
    case InboxKind::update:
      // Update items have no action.
      co_return;
  }
}

void NotificationsScreen::dismissSoon(const InboxItem& item) {
  // Dismissing rebuilds the list, which deletes the tile whose event asked for it: the tile's
  // own handling ends first.
  QPointer<NotificationsScreen> self(this);
  QTimer::singleShot(0, this, [self, item] {
    if (self) fireAndForget(self->dismiss(item), "inbox dismiss");
  });
}

QCoro::Task<void> NotificationsScreen::dismiss(InboxItem item) {
  // This guards the progress dereference below.
  if (!dismissible(item)) co_return;
  co_await deps_.ack.dismissResume(item.progress->id, item.progress->updatedAt);
}

bool NotificationsScreen::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Only gesture input is handled here; everything else goes to the default filter.
  if (!isGestureInput(type)) return QWidget::eventFilter(watched, event);
  auto* tile = qobject_cast<FocusableTile*>(watched);
  // Tiles left over from an earlier build are ignored.
  if (!tile || !tiles_.contains(tile)) return QWidget::eventFilter(watched, event);
  auto* row = static_cast<DismissRow*>(tile->parentWidget());
  // The item is looked up by the tile's id in the current list, so a tile whose item has left
  // gives none.
  const auto itemOf = [this, tile]() -> std::optional<InboxItem> {
    const QString id = tile->property("inboxId").toString();
    for (const InboxItem& item : std::as_const(shown_))
      if (item.id == id) return item;
    return std::nullopt;
  };
  switch (type) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Delete dismisses the item, and the key is consumed even when the item is no longer listed.
      if (key->key() == Qt::Key_Delete) {
        if (auto item = itemOf()) dismissSoon(*item);
        return true;
      }
      return false;
    }
    case QEvent::MouseButtonPress:
      // The press marks this row as a possible drag. It is not consumed, so the tile still sees
      // the tap.
      pressPos_ = static_cast<QMouseEvent*>(event)->globalPosition();
      dragRow_ = row;
      dragging_ = false;
      return false;
    case QEvent::MouseMove: {
      if (dragRow_ != row) return false;
      const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
      const double dx = at.x() - pressPos_.x();
      // A drag starts only after more than 16 px of leftward travel with less than 24 px of
      // vertical travel. For example, x -20 and y 10 starts a drag, while x -20 and y 30 does not.
      if (!dragging_ && dx < -16 && std::abs(at.y() - pressPos_.y()) < 24) dragging_ = true;
      if (!dragging_) return false;
      // The row follows the pointer leftward only; moving back right past the start holds it at 0.
      row->setOffset(std::min(0.0, dx));
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (dragRow_ != row) return false;
      dragRow_ = nullptr;
      if (!dragging_) return false;
      dragging_ = false;
      // The item is dismissed when the row was dragged at least kDragDismissShare of its width.
      // The row snaps back to 0 either way, before the list rebuilds.
      const bool away = -row->offset() >= kDragDismissShare * row->width();
      row->setOffset(0);
      // The drag is not a tap.
      QEvent cancel(QEvent::Leave);
      QCoreApplication::sendEvent(tile, &cancel);
      // A drag shorter than the threshold only springs back, and the release is still consumed.
      if (away)
        if (auto item = itemOf()) dismissSoon(*item);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace orvane
