/*
 * Builds the app's two modal choosers and turns each into an awaitable answer. ChoiceSheet lays
 * its rows out as focusable tiles in a scrolling card pinned to the bottom of the overlay.
 * SearchablePickerDialog centres a card that holds a search field over a list view; its model
 * shows only the positions of labels that match the query. Both answer through closed: finish
 * emits the chosen index through closeOnce, and the destructor emits -1 through answerGone.
 * showChoiceSheet and showSearchableDialog wrap each in a DialogReply and co_await that signal.
 */
#include "ui/choice_picker.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

#include "core/utils/text_rules.h"
#include "ui/adaptive_text_field.h"
#include "ui/dialog_reply.h"
#include "ui/dialog_surface.h"
#include "ui/elided_text.h"
#include "ui/focus/focusable_tile.h"
#include "ui/focus/remote_keys.h"
#include "ui/kit_icons.h"
#include "ui/kit_parts.h"
#include "ui/text_controller.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

constexpr int kSheetMaxWidth = 640;
constexpr int kDialogMaxWidth = 480;
constexpr int kEdge = 24;
constexpr int kRowHeight = 48;

// The tick is drawn in a square of the box's smaller side, centred in it, at fixed fractions. A 24
// px box gives the points (4.8, 12.5), (10.1, 17.8) and (19.7, 6.7) from the square's corner.
void paintCheck(QPainter& p, const QRectF& box, const QColor& colour) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(colour, 2.4);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  const double s = std::min(box.width(), box.height());
  const QPointF o(box.center().x() - s / 2, box.center().y() - s / 2);
  p.drawPolyline(QPolygonF({o + QPointF(0.2 * s, 0.52 * s), o + QPointF(0.42 * s, 0.74 * s),
                            o + QPointF(0.82 * s, 0.28 * s)}));
  p.restore();
}

// The trailing check mark of a chosen row.
class CheckMark : public QWidget {
 public:
  // Fixed at 24 px and transparent to the mouse, so a press on it goes to the row beneath.
  CheckMark(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setFixedSize(24, 24);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintCheck(p, rect(), colour_);
  }

 private:
  QColor colour_;
};

// Each label ignores the mouse so taps land on the surrounding tile; its colour is set as the
// palette's WindowText.
QLabel* textLine(const QString& text, const QFont& font, QRgb colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

QLabel* titleLine(const QString& title, const AppTheme& theme, QWidget* parent) {
  auto* label = textLine(title, theme.font(TextRole::titleLarge), kThemeTextLight, parent);
  label->setObjectName(QStringLiteral("pickerTitle"));
  return label;
}

}  // namespace

// ---------------------------------------------------------------- choice sheet

ChoiceSheet::ChoiceSheet(QWidget* context, const QString& title, const QList<ChoiceRow>& rows)
    : ModalOverlay(context, true) {
  setObjectName(QStringLiteral("choiceSheet"));
  // parentWidget() is dereferenced here, so the overlay must already have a parent when the
  // constructor runs.
  const QColor accent = paletteAccent(parentWidget()->palette());
  const AppTheme theme = buildAppTheme(accent);
  card_ = new DialogSurface(this);
  card_->setObjectName(QStringLiteral("choiceSheetCard"));
  auto* outer = new QVBoxLayout(card_);
  outer->setContentsMargins(0, 0, 0, 0);
  // The rows scroll inside the card; horizontal scrolling is off and the content widget is resized
  // to the scroll area.
  auto* scroll = new QScrollArea(card_);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("background: transparent;"));
  outer->addWidget(scroll);
  auto* content = new QWidget(scroll);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 18, 16, 8);
  column->setSpacing(2);
  auto* heading = titleLine(title, theme, content);
  heading->setContentsMargins(8, 0, 8, 10);
  column->addWidget(heading);

  // Each tap handler holds a QPointer and the row's position. A tap after the sheet is gone does
  // nothing, and the answer is the index into rows.
  QPointer<ChoiceSheet> self(this);
  for (int i = 0; i < rows.size(); ++i) {
    const ChoiceRow& row = rows.at(i);
    auto* body = new QWidget();
    auto* line = new QHBoxLayout(body);
    line->setContentsMargins(12, 8, 12, 8);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(textLine(row.label, theme.font(TextRole::bodyLarge), kThemeTextLight, body));
    if (row.subtitle) {
      texts->addWidget(
          textLine(*row.subtitle, theme.font(TextRole::bodySmall), kThemeTextMuted, body));
    }
    line->addLayout(texts, 1);
    // Only a selected row gets a check mark; its selected property is read back below to pick the
    // opening row.
    if (row.selected) line->addWidget(new CheckMark(accent, body));
    FocusableTile::Options options;
    options.onTap = [self, i] {
      if (self) self->finish(i);
    };
    options.scaleOnFocus = false;
    options.borderRadius = CornerRadii::all(12);
    auto* tile = new FocusableTile(body, options, content);
    tile->setObjectName(QStringLiteral("choiceRow"));
    tile->setProperty("selected", row.selected);
    column->addWidget(tile);
    rows_.push_back(tile);
  }
  column->addSpacing(8);
  scroll->setWidget(content);
  // The sheet opens on the current choice, so the arrows and Return act on it at once; with no
  // marked row, on the first.
  FocusableTile* first = nullptr;
  for (FocusableTile* tile : rows_)
    if (!first && tile->property("selected").toBool()) first = tile;
  if (!first && !rows_.isEmpty()) first = rows_.first();
  // showOverWindow gets the opening row, or the overlay itself when there are no rows.
  showOverWindow(first ? static_cast<QWidget*>(first) : this);
  // Called once by hand so the card is placed before any real resize arrives.
  resizeEvent(nullptr);
}

ChoiceSheet::~ChoiceSheet() {
  answerGone([this] { Q_EMIT closed(-1); });
}

void ChoiceSheet::finish(int index) {
  closeOnce([this, index] { Q_EMIT closed(index); });
}

void ChoiceSheet::resizeEvent(QResizeEvent*) {
  // A resize before the card is built does nothing.
  if (!card_) return;
  const int width = std::min(kSheetMaxWidth, std::max(0, this->width()));
  auto* scroll = card_->findChild<QScrollArea*>();
  // The content's height plus 2 px, or 200 when there is no scroll area or content.
  const int wanted = scroll && scroll->widget() ? scroll->widget()->sizeHint().height() + 2 : 200;
  const int height = std::min(wanted, this->height() * 9 / 16);
  // At most 640 px wide and centred, on the bottom edge, no taller than 9/16 of the overlay.
  // Example: an 800 px tall overlay holding 600 px of content gives a 450 px card.
  card_->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
}

// Answers the tapped row's position in rows, or -1.
QCoro::Task<int> showChoiceSheet(QWidget* context, QString title, QList<ChoiceRow> rows) {
  // A sheet torn down with its window answers -1 from its destructor.
  DialogReply<int> answer(new ChoiceSheet(context, title, rows), &ChoiceSheet::closed);
  const int index = co_await answer;
  co_return index;
}

// ---------------------------------------------------------------- searchable picker

QList<int> searchablePickerHits(const QStringList& labels, const QString& query) {
  // Both the query and each label go through simpleLower, and the query is also trimmed. An empty
  // query keeps every position, in label order. Example: labels News, Sport, BBC News with the
  // query News give 0 and 2.
  const QString q = simpleLower(trimText(query));
  QList<int> hits;
  hits.reserve(labels.size());
  for (int i = 0; i < labels.size(); ++i)
    if (q.isEmpty() || simpleLower(labels.at(i)).contains(q)) hits.push_back(i);
  return hits;
}

// The shown rows: positions into the labels, the labels themselves never copied per row.
class SearchablePickerDialog::Model : public QAbstractListModel {
 public:
  Model(QStringList labels, QList<bool> selected, QList<bool> locked, QObject* parent)
      : QAbstractListModel(parent),
        labels_(std::move(labels)),
        selected_(std::move(selected)),
        locked_(std::move(locked)) {
    shown_ = searchablePickerHits(labels_, QString());
  }
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
  }
  // Roles read the label position, not the row. UserRole hands that position back as the answer.
  // selected and locked lists shorter than the labels read false past their end.
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= shown_.size()) return {};
    const int at = shown_.at(index.row());
    if (role == Qt::DisplayRole) return labels_.at(at);
    if (role == Qt::UserRole) return at;
    if (role == Qt::CheckStateRole) return at < selected_.size() && selected_.at(at);
    if (role == LockedRole) return at < locked_.size() && locked_.at(at);
    return {};
  }
  // A full reset rather than row moves, so the view's current index is cleared; refilter sets it
  // again.
  void filter(const QString& query) {
    beginResetModel();
    shown_ = searchablePickerHits(labels_, query);
    endResetModel();
  }
  const QList<int>& shown() const { return shown_; }
  // The first shown row whose entry is marked, or -1.
  int firstMarkedRow() const {
    for (int row = 0; row < shown_.size(); ++row) {
      const int at = shown_.at(row);
      if (at < selected_.size() && selected_.at(at)) return row;
    }
    return -1;
  }

 private:
  QStringList labels_;
  QList<bool> selected_;
  QList<bool> locked_;
  QList<int> shown_;
};

namespace {

// One result row: the label, semi-bold on one line, the check mark of the chosen item, the lock
// mark of a locked one and the accent ring on the current row while the list has the focus, or
// under the pointer.
class PickerRowDelegate : public QStyledItemDelegate {
 public:
  PickerRowDelegate(QColor accent, QFont font, QObject* parent)
      : QStyledItemDelegate(parent), accent_(std::move(accent)), font_(std::move(font)) {}

  // Every row is 48 px high, in keeping with setUniformItemSizes on the list.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), kRowHeight};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(option.rect).adjusted(2, 2, -2, -2);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The current row is ringed only while the list itself has focus, so typing in the search
    // field shows a ring only under the pointer.
    const bool current = view && view->hasFocus() && view->currentIndex() == index;
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (current || hovered) {
      p->setPen(Qt::NoPen);
      p->setBrush(withOpacity(accent_, 0.10));
      p->drawRoundedRect(box, 12, 12);
      FocusableTile::paintRing(*p, box, CornerRadii::all(12), 3, accent_);
    }
    const bool chosen = index.data(Qt::CheckStateRole).toBool();
    const bool locked = index.data(SearchablePickerDialog::LockedRole).toBool();
    // Trailing marks from the right edge: the check, then the lock.
    double trailing = box.right() - 14;
    if (chosen) {
      paintCheck(*p, QRectF(trailing - 22, box.center().y() - 11, 22, 22), accent_);
      // Each mark moves the text's right limit left: 30 px for the check, then 24 px for the lock.
      trailing -= 30;
    }
    if (locked) {
      paintKitIcon(*p, KitIcon::lock, QRectF(trailing - 16, box.center().y() - 8, 16, 16), 16,
                   QColor::fromRgba(kThemeTextMuted));
      trailing -= 24;
    }
    // The text runs from 16 px in to 2 px short of the leftmost mark. With a box right edge of 400
    // and both marks, trailing is 400 - 14 - 30 - 24 = 332, so the text ends at 330.
    QRectF text = box.adjusted(16, 0, -(box.right() - trailing) - 2, 0);
    p->setFont(font_);
    p->setPen(QColor::fromRgba(kThemeTextLight));
    const QString label = elidedText(QFontMetricsF(font_), index.data().toString(), text.width());
    p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, label);
    p->restore();
  }

 private:
  QColor accent_;
  QFont font_;
};

QIcon searchIcon(const QColor& colour) {
  // A 40 px pixmap at pixel ratio 2 is 20 logical pixels, the rect the icon is painted into.
  QPixmap pixmap(QSize(40, 40));
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  paintKitIcon(p, KitIcon::search, QRectF(0, 0, 20, 20), 18, colour);
  return QIcon(pixmap);
}

}  // namespace

SearchablePickerDialog::SearchablePickerDialog(QWidget* context, const QString& title,
                                               QStringList labels, QList<bool> selected,
                                               QList<bool> locked)
    : ModalOverlay(context, true) {
  setObjectName(QStringLiteral("searchablePicker"));
  const QColor accent = paletteAccent(parentWidget()->palette());
  const AppTheme theme = buildAppTheme(accent);
  card_ = new DialogSurface(this);
  card_->setObjectName(QStringLiteral("searchablePickerCard"));
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(20, 20, 20, 16);
  column->setSpacing(8);
  column->addWidget(titleLine(title, theme, card_));

  text_ = new TextController(QString(), this);
  AdaptiveTextField::Options options;
  options.decoration.hintText = title;
  options.decoration.dense = true;
  options.decoration.prefixIcon = searchIcon(QColor::fromRgba(kThemeTextMuted));
  options.textCapitalization = TextCapitalization::None;
  QPointer<SearchablePickerDialog> self(this);
  // Every edit refilters; the QPointer guard covers a change that arrives after the dialog is
  // gone.
  options.onChanged = [self](const QString& text) {
    if (self) self->refilter(text);
  };
  field_ = new AdaptiveTextField(text_, options, card_);
  field_->setObjectName(QStringLiteral("pickerSearch"));
  column->addWidget(field_);

  model_ = new Model(std::move(labels), std::move(selected), std::move(locked), this);
  list_ = new QListView(card_);
  list_->setObjectName(QStringLiteral("pickerList"));
  list_->setModel(model_);
  list_->setItemDelegate(new PickerRowDelegate(accent, theme.font(TextRole::titleSmall), list_));
  list_->setUniformItemSizes(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setMouseTracking(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  // Both the list and the field's line edit are watched, so eventFilter can move focus between
  // them and take the activation keys.
  list_->installEventFilter(this);
  field_->lineEdit()->installEventFilter(this);
  // Click and activation both answer with the label position held in UserRole, not the row in the
  // filtered list.
  const auto choose = [self](const QModelIndex& index) {
    if (self && index.isValid()) self->finish(index.data(Qt::UserRole).toInt());
  };
  connect(list_, &QListView::clicked, this, choose);
  connect(list_, &QListView::activated, this, choose);
  column->addWidget(list_, 1);

  // Focus opens on the list when it has rows, else on the overlay.
  showOverWindow(model_->rowCount({}) > 0 ? static_cast<QWidget*>(list_) : this);
  resizeEvent(nullptr);
  // The list opens on the current entry (the playing channel or episode), else on the first.
  if (model_->rowCount({}) > 0) {
    // firstMarkedRow gives -1 when no shown entry is marked, which the max turns into row 0.
    list_->setCurrentIndex(model_->index(std::max(0, model_->firstMarkedRow()), 0));
    list_->scrollTo(list_->currentIndex(), QAbstractItemView::PositionAtCenter);
  }
}

SearchablePickerDialog::~SearchablePickerDialog() {
  answerGone([this] { Q_EMIT closed(-1); });
}

QList<int> SearchablePickerDialog::shownIndexes() const { return model_->shown(); }

void SearchablePickerDialog::finish(int index) {
  closeOnce([this, index] { Q_EMIT closed(index); });
}

void SearchablePickerDialog::refilter(const QString& query) {
  model_->filter(query);
  // After a filter the first hit becomes current again; an empty result leaves no current row.
  if (model_->rowCount({}) > 0) list_->setCurrentIndex(model_->index(0, 0));
}

// Activation keys on the list answer with the current row's label position and are consumed even
// when there is no current row. Up on the first row, or with no current row (-1), returns focus to
// the search field. Down in the field moves to the list's first row when any row is shown. Every
// other event goes to ModalOverlay.
bool SearchablePickerDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Select, Enter, numpad Enter and Space choose, as on every other control of the app.
    if (watched == list_ && isActivationKey(*key)) {
      if (const QModelIndex current = list_->currentIndex(); current.isValid())
        finish(current.data(Qt::UserRole).toInt());
      return true;
    }
    if (watched == list_ && key->key() == Qt::Key_Up && list_->currentIndex().row() <= 0) {
      field_->lineEdit()->setFocus(Qt::TabFocusReason);
      return true;
    }
    if (watched == field_->lineEdit() && key->key() == Qt::Key_Down &&
        model_->rowCount({}) > 0) {
      list_->setFocus(Qt::TabFocusReason);
      list_->setCurrentIndex(model_->index(0, 0));
      return true;
    }
  }
  return ModalOverlay::eventFilter(watched, event);
}

void SearchablePickerDialog::resizeEvent(QResizeEvent*) {
  if (!card_) return;
  // The card keeps 24 px from each edge, is at most 480 px wide and 70% of the overlay's height,
  // and is centred. A 1000x600 overlay gives a 480x420 card at (260, 90).
  const int width = std::min(kDialogMaxWidth, std::max(0, this->width() - 2 * kEdge));
  const int height =
      std::min(static_cast<int>(this->height() * 0.7), std::max(0, this->height() - 2 * kEdge));
  card_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

QCoro::Task<int> showSearchableDialog(QWidget* context, QString title, QStringList labels,
                                      QList<bool> selected, QList<bool> locked) {
  // Resolves with the chosen label's position in labels, whatever the filter, or -1 when the
  // dialog goes without an answer.
  DialogReply<int> answer(new SearchablePickerDialog(context, title, std::move(labels),
                                                     std::move(selected), std::move(locked)),
                          &SearchablePickerDialog::closed);
  const int index = co_await answer;
  co_return index;
}

}  // namespace orvane
