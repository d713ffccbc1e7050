/*
 * Shows the filter choices as a modal bottom sheet on a ModalOverlay. The constructor builds the
 * panel, wires two single-shot one-frame timers, builds the rows, moves the focus to a choice,
 * shows the sheet and starts the scroll attempts. rebuild asks the page for its sections afresh,
 * keeps that snapshot in shown_, swaps the model's rows, restores the focus and resizes the panel.
 * choose applies a row through applyCatalogFilterChoice, then either dismisses the sheet or
 * schedules a rebuild. closed is emitted once, through dismiss or, failing that, the destructor,
 * guarded by announced_.
 */
#include "ui/catalog_filter/catalog_filter_sheet.h"

#include "ui/catalog_filter/catalog_filter_row_delegate.h"
#include "ui/catalog_filter/catalog_filter_rows_model.h"
#include "ui/catalog_filter/filter_glyphs.h"
#include "ui/focus/focusable_tile.h"
#include "ui/focus/remote_keys.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Corner radius of the panel's two top corners in SheetPanel's path.
constexpr qreal kTopRadius = 20;
// 138 of 255 in alpha.
constexpr int kBarrierAlpha = 138;  // 54 % black
// Lower bound on the panel height in placePanel, unless the window's share is smaller.
constexpr int kMinPanelHeight = 120;

// The 40 by 4 drag handle.
class DragHandle : public QWidget {
 public:
  explicit DragHandle(QWidget* parent) : QWidget(parent) { setFixedHeight(20); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(kThemeOutline));
    // A 40-wide bar centred horizontally, from y 8 to 12 inside the 20-high widget.
    painter.drawRoundedRect(QRectF(width() / 2.0 - 20, 8, 40, 4), 2, 2);
  }
};

// A glyph drawn in a fixed box: the header's menu icon or the close button's cross.
class Glyph : public QWidget {
 public:
  Glyph(bool cross, QWidget* parent) : QWidget(parent), cross_(cross) { setFixedSize(24, 24); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (cross_) {
      filter_glyphs::cross(painter, QRectF(rect()), QColor(kThemeTextLight));
    } else {
      filter_glyphs::menu(painter, QRectF(rect()), paletteAccent(palette()));
    }
  }

 private:
  bool cross_;
};

// The sheet's panel: surface fill with rounded top corners. It takes the clicks that land on it,
// so that only a click on the backdrop closes the sheet.
class SheetPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect();
    // The path runs up the left edge, curves the top-left corner, crosses the top, curves the
    // top-right corner and comes down the right edge. The +1 reaches the last pixel column and
    // row, because QRect's right and bottom are width − 1 and height − 1.
    path.moveTo(r.left(), r.bottom() + 1);
    path.lineTo(r.left(), r.top() + kTopRadius);
    path.quadTo(r.topLeft(), QPointF(r.left() + kTopRadius, r.top()));
    path.lineTo(r.right() + 1 - kTopRadius, r.top());
    path.quadTo(QPointF(r.right() + 1, r.top()), QPointF(r.right() + 1, r.top() + kTopRadius));
    path.lineTo(r.right() + 1, r.bottom() + 1);
    path.closeSubpath();
    painter.fillPath(path, QColor(kThemeSurface));
  }
};

}  // namespace

CatalogFilterSheet::CatalogFilterSheet(QWidget* context, QString title,
                                       CatalogFilterSections sections)
    : ModalOverlay(context, true), title_(std::move(title)), sections_(std::move(sections)) {
  setObjectName(QStringLiteral("catalogFilterSheet"));
  setBackdropAlpha(kBarrierAlpha);
  // Built first because rebuild and the focus code below use model_ and list_.
  panel_ = buildPanel();
  // Both timers fire once, one frame (16 ms) after start; each new attempt is started explicitly.
  rebuildTimer_.setSingleShot(true);
  rebuildTimer_.setTimerType(Qt::PreciseTimer);
  rebuildTimer_.setInterval(kFrame);
  connect(&rebuildTimer_, &QTimer::timeout, this, &CatalogFilterSheet::rebuild);
  scrollTimer_.setSingleShot(true);
  scrollTimer_.setTimerType(Qt::PreciseTimer);
  scrollTimer_.setInterval(kFrame);
  connect(&scrollTimer_, &QTimer::timeout, this, &CatalogFilterSheet::tryScroll);
  rebuild();
  // The current choice holds the focus, else the first choice.
  QModelIndex current = model_->scrollTarget();
  for (int i = 0; !current.isValid() && i < model_->rowCount(); ++i) {
    if (model_->flags(model_->index(i)).testFlag(Qt::ItemIsEnabled)) current = model_->index(i);
  }
  if (current.isValid()) list_->setCurrentIndex(current);
  showOverWindow(list_);
  scrollTimer_.start();  // after the first frame
}

CatalogFilterSheet::~CatalogFilterSheet() {
  // Torn down with its window rather than closed: the bar still hears of it.
  if (!announced_) {
    // Set before emitting so a second emission cannot happen.
    announced_ = true;
    Q_EMIT closed();
  }
}

QWidget* CatalogFilterSheet::buildPanel() {
  auto* panel = new SheetPanel(this);
  panel->setObjectName(QStringLiteral("catalogFilterSheetPanel"));
  auto* column = new QVBoxLayout(panel);
  // The 12 side margins are taken off the window width when placePanel measures the list.
  column->setContentsMargins(12, 0, 12, 16);
  column->setSpacing(0);
  column->addWidget(new DragHandle(panel));

  auto* header = new QHBoxLayout();
  header->setContentsMargins(8, 4, 0, 8);
  header->setSpacing(10);
  header->addWidget(new Glyph(false, panel));
  auto* title = new QLabel(title_, panel);
  title->setObjectName(QStringLiteral("catalogFilterSheetTitle"));
  title->setFont(makeAppFont(kSoraFamily, 18, QFont::ExtraBold));
  QPalette pal = title->palette();
  pal.setColor(QPalette::WindowText, QColor(kThemeTextLight));
  title->setPalette(pal);
  header->addWidget(title, 1);
  FocusableTile::Options closeOptions;
  QPointer<CatalogFilterSheet> self(this);
  // The QPointer makes a tap that arrives after the sheet is gone do nothing.
  closeOptions.onTap = [self] {
    if (self) self->dismiss();
  };
  closeOptions.borderRadius = CornerRadii::all(20);
  closeOptions.padding = QMargins(8, 8, 8, 8);
  auto* close = new FocusableTile(new Glyph(true, nullptr), std::move(closeOptions), panel);
  close->setObjectName(QStringLiteral("catalogFilterSheetClose"));
  header->addWidget(close);
  column->addLayout(header);

  model_ = new CatalogFilterRowsModel(this);
  delegate_ = new CatalogFilterRowDelegate(this);
  list_ = new QListView(panel);
  list_->setObjectName(QStringLiteral("catalogFilterSheetList"));
  list_->setModel(model_);
  list_->setItemDelegate(delegate_);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setResizeMode(QListView::Adjust);                  // row heights follow the width
  list_->setSelectionMode(QAbstractItemView::NoSelection);  // the rows carry their own marks
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setMouseTracking(true);
  list_->viewport()->setAutoFillBackground(false);
  list_->setAutoFillBackground(false);
  // Key presses on the list go through eventFilter for Back and activation.
  list_->installEventFilter(this);
  connect(list_, &QListView::clicked, this,
          [this](const QModelIndex& index) { choose(index.row()); });
  column->addWidget(list_, 1);
  return panel;
}

void CatalogFilterSheet::rebuild() {
  // shown_ must match the rows just built, since each row's `section` indexes into it.
  shown_ = sections_ ? sections_() : QList<CatalogFilterSection>();
  const QModelIndex current = list_->currentIndex();
  // The focused row's section and entry are copied before setRows replaces the rows.
  const auto was =
      current.isValid() ? std::optional(model_->rows().value(current.row())) : std::nullopt;
  model_->setRows(catalogFilterRows(shown_));
  // Keep the focus on the same choice across the rebuild.
  if (was) {
    const auto& rows = model_->rows();
    for (int i = 0; i < rows.size(); ++i) {
      if (rows[i].kind == CatalogFilterRow::Kind::choice && rows[i].section == was->section &&
          rows[i].entry == was->entry) {
        list_->setCurrentIndex(model_->index(i));
        break;
      }
    }
  }
  // The panel height follows the new content.
  placePanel();
  Q_EMIT rowsRebuilt();
}

const QList<CatalogFilterRow>& CatalogFilterSheet::rows() const { return model_->rows(); }

void CatalogFilterSheet::choose(int rowIndex) {
  if (isClosing() || rowIndex < 0 || rowIndex >= model_->rows().size()) return;
  // Row and section are copied by value, so they stay valid whatever the page does inside
  // onSelect.
  const CatalogFilterRow row = model_->rows()[rowIndex];
  if (row.kind != CatalogFilterRow::Kind::choice || row.section >= shown_.size()) return;
  const CatalogFilterSection section = shown_[row.section];
  // Lets the sheet notice its own deletion during the page's callback.
  QPointer<CatalogFilterSheet> self(this);
  const bool close = applyCatalogFilterChoice(section, row.entry, row.closes, sections_);
  if (!self) return;  // the page tore the sheet down while applying the choice
  if (close) {
    dismiss();
  } else {
    rebuildTimer_.start();  // after the next frame the new sub-sections show
  }
}

void CatalogFilterSheet::dismiss() {
  if (isClosing()) return;
  // Stopping both timers keeps a pending rebuild or scroll from running while the sheet closes.
  rebuildTimer_.stop();
  scrollTimer_.stop();
  closeOnce([this] {
    // Marks the announcement so the destructor does not emit closed again.
    announced_ = true;
    Q_EMIT closed();
  });
}

int CatalogFilterSheet::contentHeight(int width) const {
  int height = 0;
  for (int i = 0; i < model_->rowCount(); ++i)
    height += delegate_->heightFor(model_->index(i), width);
  return height;
}

void CatalogFilterSheet::placePanel() {
  if (!panel_ || !parentWidget()) return;
  const QSize area = parentWidget()->size();
  // E.g. an 800-high window gives at most 624.
  const int maxHeight = int(area.height() * kMaxHeightShare);
  const QMargins margins = panel_->layout()->contentsMargins();
  const int listWidth = area.width() - margins.left() - margins.right();
  // The chrome is the handle, header and margins: the layout's height minus the list's own hint.
  const int chrome = panel_->layout()->sizeHint().height() - list_->sizeHint().height();
  const int wanted = chrome + contentHeight(listWidth) + 4;
  // With chrome 80 and content 300 the wanted height is 384, which lies between 120 and 624 and is
  // used as is. The panel is anchored to the bottom edge.
  const int height = std::min(maxHeight, std::max(wanted, kMinPanelHeight));
  panel_->setGeometry(0, area.height() - height, area.width(), height);
}

// The selected row of the flat or primary section goes to the top of the visible area.
void CatalogFilterSheet::tryScroll() {
  if (isClosing()) return;
  // Counts every attempt; retries continue while the count is at most 12, so there are at most 13
  // attempts in all.
  ++scrollAttempts_;
  const QModelIndex target = model_->scrollTarget();
  QScrollBar* bar = list_->verticalScrollBar();
  std::optional<int> offset;
  // A hidden list or a zero-height viewport cannot report a usable row position yet.
  if (target.isValid() && list_->isVisible() && list_->viewport()->height() > 0) {
    const QRect row = list_->visualRect(target);
    if (row.isValid())
      offset = catalogFilterScrollOffset(bar->value(), row.top(), 0, bar->maximum());
  }
  if (offset) {
    bar->setValue(*offset);
    Q_EMIT scrollSettled(true);
  } else if (scrollAttempts_ <= kScrollRetries) {
    scrollTimer_.start();
  } else {
    Q_EMIT scrollSettled(false);
  }
}

bool CatalogFilterSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (isBackKey(key->key())) {
      dismiss();
      // Back is consumed so the overlay does not handle it again.
      return true;
    }
    if (isActivationKey(*key)) {
      if (list_->currentIndex().isValid()) choose(list_->currentIndex().row());
      // Activation is consumed even when no row is current.
      return true;
    }
  }
  return ModalOverlay::eventFilter(watched, event);
}

void CatalogFilterSheet::resizeEvent(QResizeEvent* event) {
  ModalOverlay::resizeEvent(event);
  // The panel is placed again for the new window size.
  placePanel();
}

}  // namespace orvane
