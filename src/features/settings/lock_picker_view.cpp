/*
 * Builds a modal picker for which items are locked, one locked-id set per section. The card stacks
 * a close button with a total count, a title with a shield badge, section tabs, a search field,
 * all/locked/adult filters, the row list and clear/save buttons. LockRowsModel exposes the current
 * tab's visible rows as indices into the section's items, and LockRowDelegate paints each row from
 * the model's roles. User actions change view state or a locked_ set, then call refresh or
 * refreshRows, which rebuild the model and enable or disable controls from isBusy. Saving collects
 * every section's ids under its key and awaits onSave_; only success closes the picker.
 */
#include "features/settings/lock_picker_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

#include "core/utils/guarded_task.h"
#include "ui/busy_spinner.h"
#include "ui/dialog_reply.h"
#include "ui/dialog_surface.h"
#include "ui/elided_text.h"
#include "ui/focus/focusable_tile.h"
#include "ui/kit_icons.h"
#include "ui/kit_parts.h"
#include "ui/theme/app_theme.h"
#include "ui/transient_notice.h"

namespace orvane {

namespace lock_picker_detail {

// The face of a tab, filter pill, chip or footer button: a rounded box with one or two lines,
// tinted in the accent while selected; a spinner may stand in place of the icon or text.
class ChoiceFace : public QWidget {
 public:
  // The spinner is a hidden child here; resizeEvent keeps it on spinnerBox.
  ChoiceFace(QString text, std::optional<KitIcon> icon, bool filled, QWidget* parent = nullptr)
      : QWidget(parent), text_(std::move(text)), icon_(icon), filled_(filled) {
    spinner_ = new BusySpinner(16, QColor::fromRgba(kThemeTextLight), 2.0, this);
    spinner_->hide();
    setMinimumHeight(40);
  }
  void setText(const QString& text, const QString& second = {}) {
    text_ = text;
    second_ = second;
    // A second line raises the face from 40 to 52 px; updateGeometry makes the layout re-read the
    // hint.
    setMinimumHeight(second_.isEmpty() ? 40 : 52);
    updateGeometry();
    update();
  }
  void setSelected(bool selected) {
    selected_ = selected;
    update();
  }
  void setSpinning(bool spinning) {
    spinning_ = spinning;
    spinner_->setVisible(spinning);
    update();
  }
  bool isSelected() const { return selected_; }
  bool isFilled() const { return filled_; }
  // Width is the text advance plus 26 for an icon plus 32 of side room; a 60 px label with an icon
  // asks for 118 px. Height follows the minimum, 40 or 52.
  QSize sizeHint() const override {
    const QFontMetrics fm(kitFont(type::labelBold));
    const int iconSpace = icon_ ? 26 : 0;
    return {fm.horizontalAdvance(text_) + iconSpace + 32, minimumHeight()};
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const QRect box = spinnerBox();
    spinner_->setGeometry(box);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = paletteAccent(palette());
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Filled faces get the accent fill with background-coloured ink. Selection below only changes
    // unfilled faces, which get a light accent tint, accent border and accent ink.
    QColor fill = filled_ ? accent : themeColor(kThemeGlass, 14);
    QColor border = QColor::fromRgba(kThemeOutline);
    QColor ink = filled_ ? QColor::fromRgba(kThemeBackground) : QColor::fromRgba(kThemeTextLight);
    if (selected_ && !filled_) {
      fill = withOpacity(accent, 0.18);
      border = accent;
      ink = accent;
    }
    if (!isEnabled()) ink = withOpacity(ink, 0.5);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 12, 12);
    QRectF content = r.adjusted(12, 0, -12, 0);
    // While spinning, the spinner sits where the icon would be, so the icon is skipped. Content
    // still shifts 26 px so the text does not jump.
    if (icon_ && !spinning_) {
      paintKitIcon(p, *icon_, QRectF(content.left(), r.center().y() - 9, 18, 18), 18, ink);
    }
    if (icon_) content.setLeft(content.left() + 26);
    // Without an icon the spinner is centred over where the text goes.
    if (spinning_ && !icon_) return;  // the spinner stands in place of the text
    p.setPen(ink);
    p.setFont(kitFont(type::labelBold));
    const QFontMetrics fm(p.font());
    // Icon faces left-align their text beside the icon; plain faces centre it.
    const Qt::Alignment align = icon_ ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
    if (second_.isEmpty()) {
      p.drawText(content, align, elidedText(fm, text_, int(content.width())));
      return;
    }
    // r is the rect inset by 1, so on a 52 px face the top line starts at y 7 with height 21. The
    // bottom line starts at the centre, y 26, with height 19.
    const QRectF top(content.left(), r.top() + 6, content.width(), r.height() / 2 - 4);
    const QRectF bottom(content.left(), r.center().y(), content.width(), r.height() / 2 - 6);
    p.drawText(top, Qt::AlignCenter, elidedText(fm, text_, int(top.width())));
    p.setFont(kitFont(type::captionSemibold));
    p.setPen(withOpacity(ink, 0.8));
    p.drawText(bottom, Qt::AlignCenter, second_);
  }

 private:
  // The 16 px box lands at x 13, the content's left edge after the 1 px inset and 12 px padding.
  // That is the icon's spot; faces without an icon centre the box.
  QRect spinnerBox() const {
    if (icon_) return {13, height() / 2 - 8, 16, 16};
    return {width() / 2 - 8, height() / 2 - 8, 16, 16};
  }

  QString text_;
  QString second_;
  std::optional<KitIcon> icon_;
  bool filled_;
  bool selected_ = false;
  bool spinning_ = false;
  BusySpinner* spinner_ = nullptr;
};

namespace {

// Rows are 58 px with a 10 px gap. The delegate reports 68 px, and paint takes 5 px off the top
// and the bottom.
constexpr int kRowHeight = 58;
constexpr int kRowGap = 10;

// Draws an outlined folder: a flat tab over the left 40%, a slope to 50%, then the body drops to
// 20% of the height.
void paintFolder(QPainter& p, const QRectF& box, const QColor& color) {
  QPainterPath path;
  const QRectF r = box.adjusted(1, 3, -1, -2);
  path.moveTo(r.left(), r.top() + 2);
  path.lineTo(r.left() + r.width() * 0.4, r.top() + 2);
  path.lineTo(r.left() + r.width() * 0.5, r.top() + r.height() * 0.2);
  path.lineTo(r.right(), r.top() + r.height() * 0.2);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

// Draws a shield: a top point at the centre, shoulders at 20% of the height, and curves meeting at
// the bottom point, filled at 18% opacity.
void paintShield(QPainter& p, const QRectF& box, const QColor& color) {
  QPainterPath path;
  const QRectF r = box;
  path.moveTo(r.center().x(), r.top());
  path.lineTo(r.right(), r.top() + r.height() * 0.2);
  path.quadTo(r.right(), r.top() + r.height() * 0.75, r.center().x(), r.bottom());
  path.quadTo(r.left(), r.top() + r.height() * 0.75, r.left(), r.top() + r.height() * 0.2);
  path.closeSubpath();
  p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(withOpacity(color, 0.18));
  p.drawPath(path);
}

// A lock row: leading icon, label, "18+" badge, and the knob at the end.
class LockRowDelegate : public QStyledItemDelegate {
 public:
  LockRowDelegate(LockPickerIcon icon, QObject* parent) : QStyledItemDelegate(parent), icon_(icon) {}
  void setIcon(LockPickerIcon icon) { icon_ = icon; }

  // Every row has the same height, which matches setUniformItemSizes in buildList.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), kRowHeight + kRowGap};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QColor accent = paletteAccent(option.palette);
    const bool locked = index.data(LockRowsModel::LockedRole).toBool();
    const bool adult = index.data(LockRowsModel::AdultRole).toBool();
    const bool focused = option.state & QStyle::State_HasFocus;
    const bool enabled = option.state & QStyle::State_Enabled;
    // Takes half the gap off the top and the bottom, so neighbouring rows are 10 px apart.
    const QRectF r = QRectF(option.rect).adjusted(2, kRowGap / 2.0, -2, -kRowGap / 2.0);
    // Border priority: keyboard focus (3 px accent) over locked (faded accent) over the plain
    // outline.
    p->setPen(QPen(focused ? accent : (locked ? withOpacity(accent, 0.55)
                                              : QColor::fromRgba(kThemeOutline)),
                   focused ? 3 : 1));
    p->setBrush(locked ? withOpacity(accent, 0.12) : themeColor(kThemeGlass, 8));
    p->drawRoundedRect(r.adjusted(1, 1, -1, -1), 14, 14);

    QColor ink = QColor::fromRgba(kThemeTextLight);
    if (!enabled) ink = withOpacity(ink, 0.5);
    const QRectF iconBox(r.left() + 14, r.center().y() - 10, 20, 20);
    // A locked row shows the lock icon whatever the section's icon is.
    if (locked) {
      paintKitIcon(*p, KitIcon::lock, iconBox, 20, accent);
    } else if (icon_ == LockPickerIcon::folder) {
      paintFolder(*p, iconBox, QColor::fromRgba(kThemeTextMuted));
    } else {
      paintKitIcon(*p, KitIcon::tv, iconBox, 20, QColor::fromRgba(kThemeTextMuted));
    }

    // The 46×26 knob sits 14 px from the right. The text runs from 14 px after the icon to 12 px
    // before the knob.
    const QRectF knob(r.right() - 14 - 46, r.center().y() - 13, 46, 26);
    const QRectF text(iconBox.right() + 14, r.top(), knob.left() - iconBox.right() - 26, r.height());
    p->setFont(kitFont(type::bodySemibold));
    const QFontMetrics fm(p->font());
    const QString label =
        elidedText(fm, index.data(LockRowsModel::LabelRole).toString(), int(text.width()));
    p->setPen(ink);
    // Adult rows put the label on an upper line and an "18+" badge under it; other rows centre the
    // label vertically.
    if (adult) {
      p->drawText(QRectF(text.left(), r.top() + 8, text.width(), 22), Qt::AlignLeft | Qt::AlignVCenter, label);
      const QRectF badge(text.left(), r.top() + 32, 34, 16);
      p->setPen(Qt::NoPen);
      p->setBrush(withOpacity(QColor::fromRgba(kThemeError), 0.22));
      p->drawRoundedRect(badge, 8, 8);
      p->setPen(QColor::fromRgba(kThemeError));
      p->setFont(kitFont(type::tinyHeavy));
      p->drawText(badge, Qt::AlignCenter, QStringLiteral("18+"));
    } else {
      p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, label);
    }

    p->setPen(Qt::NoPen);
    p->setBrush(locked ? withOpacity(accent, 0.35) : themeColor(kThemeGlass, 24));
    p->drawRoundedRect(knob, 13, 13);
    // The 22 px thumb rests at the knob's right end when locked and at its left end otherwise.
    const QRectF thumb = locked ? QRectF(knob.right() - 24, knob.top() + 2, 22, 22)
                                : QRectF(knob.left() + 2, knob.top() + 2, 22, 22);
    p->setBrush(locked ? accent : QColor::fromRgba(kThemeTextMuted));
    p->drawEllipse(thumb);
    p->restore();
  }

 private:
  LockPickerIcon icon_;
};

}  // namespace

}  // namespace lock_picker_detail

using lock_picker_detail::ChoiceFace;

// Keeps plain pointers to one section and its locked set, plus indices into section->items.
// refreshRows points these into sections_ and locked_, which only the constructor fills. The reset
// makes the view re-query every row.
void LockRowsModel::show(const LockPickerSection* section, const LockedIdSet* locked,
                         std::vector<qsizetype> rows) {
  beginResetModel();
  section_ = section;
  locked_ = locked;
  rows_ = std::move(rows);
  endResetModel();
}

int LockRowsModel::rowCount(const QModelIndex& parent) const {
  // The model is a flat list, so a valid parent has no children.
  return parent.isValid() ? 0 : int(rows_.size());
}

QVariant LockRowsModel::data(const QModelIndex& index, int role) const {
  // Stale or out-of-range indexes answer with an empty QVariant.
  if (!section_ || !index.isValid() || index.row() >= int(rows_.size())) return {};
  const LockPickerItem& item = section_->items.at(rows_[std::size_t(index.row())]);
  switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
      return item.label;
    case AdultRole:
      return item.isAdult;
    case LockedRole:
      // Reads the live set, so a toggle shows as soon as the view repaints.
      return locked_ && locked_->contains(item.id);
    case IdRole:
      return item.id;
    default:
      return {};
  }
}

// Out-of-range rows, including -1 for no current index, give an empty id; refreshRows reads that
// as nothing to restore.
QString LockRowsModel::idAt(int row) const {
  if (!section_ || row < 0 || row >= int(rows_.size())) return {};
  return section_->items.at(rows_[std::size_t(row)]).id;
}

LockPickerView::LockPickerView(QWidget* context, L10n l10n, QString title, QString subtitle,
                               QList<LockPickerSection> sections, SaveStep onSave)
    : ModalOverlay(context, false),
      l10n_(std::move(l10n)),
      sections_(std::move(sections)),
      onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("lockPicker"));
  // A later section with the same key replaces an earlier one in the result.
  for (const LockPickerSection& section : sections_) locked_.emplace_back(section.initiallyLocked);
  // refresh needs count_, the faces, search_ and list_, so the card is built before it. The card
  // is placed last, against the overlay's size.
  card_ = buildCard(title, subtitle);
  refresh();
  showOverWindow(list_);
  placeCard();
}

LockPickerView::~LockPickerView() {
  answerGone([this] { Q_EMIT closed(); });
}

QWidget* LockPickerView::buildCard(const QString& title, const QString& subtitle) {
  auto* card = new DialogSurface(this);
  card->setObjectName(QStringLiteral("lockPickerCard"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(22, 18, 22, 18);
  column->setSpacing(12);
  column->addWidget(buildHeader());
  column->addWidget(buildTitleBlock(title, subtitle));
  // With a single section no tabs exist, and the tab loop in refresh runs zero times.
  if (sections_.size() > 1) column->addWidget(buildTabs());
  search_ = new QLineEdit(card);
  search_->setObjectName(QStringLiteral("lockPickerSearch"));
  search_->setClearButtonEnabled(true);
  search_->setMinimumHeight(42);
  search_->setFont(kitFont(type::bodyMedium));
  // Every edit goes through setQuery; programmatic changes block this signal.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { setQuery(text); });
  column->addWidget(search_);
  column->addWidget(buildFilters());
  column->addWidget(buildList(), 1);
  column->addWidget(buildFooter());
  return card;
}

// Filled faces are padded by the ring gap. The tile's radius grows by the gap plus the focus
// border width so the ring follows the face's 12 px corners at that gap.
FocusableTile* LockPickerView::choiceTile(ChoiceFace* face, std::function<void()> onTap) {
  FocusableTile::Options options;
  options.onTap = std::move(onTap);
  options.borderRadius = CornerRadii::all(12);
  options.scaleOnFocus = false;
  // A ring in the accent reads on an accent fill only with a gap between them.
  if (face->isFilled()) {
    const int gap = ButtonLabel::kRingGap;
    options.padding = QMargins(gap, gap, gap, gap);
    options.borderRadius = CornerRadii::all(12 + gap + options.focusBorderWidth);
  }
  return new FocusableTile(face, std::move(options));
}

QWidget* LockPickerView::buildHeader() {
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* disc = new KitIconDisc(KitIcon::close, 40, 20, 18);
  disc->setColors(themeColor(kThemeGlass, 16), QColor::fromRgba(kThemeOutline),
                  QColor::fromRgba(kThemeTextLight));
  FocusableTile::Options options;
  QPointer<LockPickerView> self(this);
  // Tapping after the view is gone does nothing, because of the QPointer.
  options.onTap = [self] {
    if (self) self->close();
  };
  options.borderRadius = CornerRadii::all(20);
  closeTile_ = new FocusableTile(disc, std::move(options));
  closeTile_->setObjectName(QStringLiteral("lockPickerClose"));
  closeTile_->setToolTip(l10n_.t(QStringLiteral("cancel")));
  layout->addWidget(closeTile_);
  layout->addStretch(1);
  count_ = new QLabel();
  count_->setObjectName(QStringLiteral("lockPickerCount"));
  count_->setFont(kitFont(type::captionBold));
  count_->setContentsMargins(12, 6, 12, 6);
  count_->setStyleSheet(QStringLiteral("QLabel { border-radius: 12px; background: rgba(255,255,255,0.08); }"));
  layout->addWidget(count_);
  return row;
}

QWidget* LockPickerView::buildTitleBlock(const QString& title, const QString& subtitle) {
  auto* block = new QWidget();
  auto* layout = new QHBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  struct Badge : QWidget {
    QSize sizeHint() const override { return {44, 44}; }
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      const QColor accent = paletteAccent(palette());
      p.setPen(Qt::NoPen);
      p.setBrush(withOpacity(accent, 0.16));
      p.drawRoundedRect(rect(), 12, 12);
      lock_picker_detail::paintShield(p, QRectF(11, 9, 22, 26), accent);
    }
  };
  auto* badge = new Badge();
  badge->setFixedSize(44, 44);
  layout->addWidget(badge, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(4);
  auto* titleLabel =
      new KitLabel(title, kitFont(type::titleLargeBoldHeading), QColor::fromRgba(kThemeTextLight));
  titleLabel->setObjectName(QStringLiteral("lockPickerTitle"));
  texts->addWidget(titleLabel);
  auto* sub = new QLabel(subtitle);
  sub->setObjectName(QStringLiteral("lockPickerSubtitle"));
  sub->setWordWrap(true);
  sub->setFont(kitFont(type::labelMedium));
  // Caps the subtitle at two lines plus 2 px; longer text is cut off.
  sub->setMaximumHeight(QFontMetrics(sub->font()).lineSpacing() * 2 + 2);
  QPalette pal = sub->palette();
  pal.setColor(QPalette::WindowText, QColor::fromRgba(kThemeTextMuted));
  sub->setPalette(pal);
  texts->addWidget(sub);
  layout->addLayout(texts, 1);
  return block;
}

QWidget* LockPickerView::buildTabs() {
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  for (int i = 0; i < sections_.size(); ++i) {
    auto* face = new ChoiceFace(sections_.at(i).title, std::nullopt, false);
    QPointer<LockPickerView> self(this);
    // Each tab captures its own index; object names run lockPickerTab0, lockPickerTab1 and so on.
    auto* tile = choiceTile(face, [self, i] {
      if (self) self->switchTab(i);
    });
    tile->setObjectName(QStringLiteral("lockPickerTab%1").arg(i));
    tabFaces_.append(face);
    tabTiles_.append(tile);
    layout->addWidget(tile, 1);
  }
  return row;
}

QWidget* LockPickerView::buildFilters() {
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  QPointer<LockPickerView> self(this);
  allFace_ = new ChoiceFace(l10n_.t(QStringLiteral("all")), std::nullopt, false);
  lockedFace_ = new ChoiceFace(l10n_.t(QStringLiteral("locked")), std::nullopt, false);
  // This is the only filter with an icon, so while fetching its spinner takes the icon's place and
  // the label stays.
  adultFace_ = new ChoiceFace(l10n_.t(QStringLiteral("select_adult")), KitIcon::lock, false);
  auto* all = choiceTile(allFace_, [self] {
    if (self) self->setLockedOnly(false);
  });
  auto* locked = choiceTile(lockedFace_, [self] {
    if (self) self->setLockedOnly(true);
  });
  auto* adult = choiceTile(adultFace_, [self] {
    // The fetch runs detached; a failure it rethrows goes to fireAndForget under this label.
    if (self) fireAndForget(self->pickAdult(), "lock picker adult fetch");
  });
  all->setObjectName(QStringLiteral("lockPickerAll"));
  locked->setObjectName(QStringLiteral("lockPickerLocked"));
  adult->setObjectName(QStringLiteral("lockPickerAdult"));
  filterTiles_ = {all, locked, adult};
  layout->addWidget(all);
  layout->addWidget(locked);
  layout->addStretch(1);
  layout->addWidget(adult);
  return row;
}

QWidget* LockPickerView::buildList() {
  listStack_ = new QStackedWidget();
  list_ = new QListView();
  list_->setObjectName(QStringLiteral("lockPickerRows"));
  list_->setModel(&model_);
  // Starts with the first section's icon, or the folder when there are none; refreshRows sets it
  // for each tab.
  list_->setItemDelegate(new lock_picker_detail::LockRowDelegate(
      sections_.isEmpty() ? LockPickerIcon::folder : sections_.first().icon, list_));
  list_->setUniformItemSizes(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  // With a transparent viewport the card's surface shows behind the rows.
  list_->viewport()->setAutoFillBackground(false);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  // The filter in eventFilter turns activation keys into toggles.
  list_->installEventFilter(this);
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { toggleRow(index.row()); });
  auto* spinnerBox = new QWidget();
  auto* spinnerLayout = new QVBoxLayout(spinnerBox);
  spinnerLayout->addStretch(1);
  spinnerLayout->addWidget(new BusySpinner(28, QColor::fromRgba(kThemeTextLight), 2.6), 0, Qt::AlignCenter);
  spinnerLayout->addStretch(1);
  empty_ = new QLabel(l10n_.t(QStringLiteral("no_results")));
  empty_->setObjectName(QStringLiteral("lockPickerEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setFont(kitFont(type::bodySemibold));
  // Page order matters: refreshRows picks 0 for the list, 1 for the spinner and 2 for the empty
  // label.
  listStack_->addWidget(list_);
  listStack_->addWidget(spinnerBox);
  listStack_->addWidget(empty_);
  return listStack_;
}

QWidget* LockPickerView::buildFooter() {
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  QPointer<LockPickerView> self(this);
  clearTile_ = makeDialogButton(QStringLiteral("lockPickerClear"), l10n_.t(QStringLiteral("clear")),
                                false, [self] {
                                  if (self) self->clearSection();
                                }, parentWidget());
  saveFace_ = new ChoiceFace(l10n_.t(QStringLiteral("save")), std::nullopt, true);
  saveFace_->setMinimumWidth(120);
  saveTile_ = choiceTile(saveFace_, [self] {
    if (self) fireAndForget(self->save(), "lock picker save");
  });
  saveTile_->setObjectName(QStringLiteral("lockPickerSave"));
  layout->addWidget(clearTile_);
  layout->addStretch(1);
  layout->addWidget(saveTile_);
  return row;
}

// Counts locked ids across all sections, not just the current tab.
int LockPickerView::totalLocked() const {
  int total = 0;
  for (const LockedIdSet& set : locked_) total += int(set.size());
  return total;
}

QString LockPickerView::countText() const {
  return l10n_.t(QStringLiteral("locked_count")).replace(QStringLiteral("{n}"), l10n_.number(totalLocked()));
}

void LockPickerView::refresh() {
  count_->setText(countText());
  for (int i = 0; i < tabFaces_.size(); ++i) {
    // The count as a second line makes each tab face 52 px tall.
    tabFaces_[i]->setText(sections_.at(i).title, l10n_.number(qint64(locked_[std::size_t(i)].size())));
    tabFaces_[i]->setSelected(i == tab_);
  }
  if (!sections_.isEmpty()) search_->setPlaceholderText(sections_.at(tab_).searchHint);
  allFace_->setSelected(!lockedOnly_);
  lockedFace_->setSelected(lockedOnly_);
  adultFace_->setSpinning(pickingAdult_);
  saveFace_->setSpinning(saving_);
  // While busy, every interactive control is disabled, so only the in-flight step can finish.
  const bool enabled = !isBusy();
  for (QWidget* w : std::initializer_list<QWidget*>{closeTile_, search_, list_, clearTile_, saveTile_})
    w->setEnabled(enabled);
  for (FocusableTile* t : tabTiles_) t->setEnabled(enabled);
  for (FocusableTile* t : filterTiles_) t->setEnabled(enabled);
  refreshRows();
}

void LockPickerView::refreshRows() {
  // With no sections there is nothing to show, and section 0 would not exist.
  if (sections_.isEmpty()) return;
  const LockPickerSection& section = sections_.at(tab_);
  // The delegate is the LockRowDelegate installed in buildList.
  static_cast<lock_picker_detail::LockRowDelegate*>(list_->itemDelegate())->setIcon(section.icon);
  // The current id is read before the reset, since resetting the model drops the current index.
  const QString currentId = model_.idAt(list_->currentIndex().row());
  model_.show(&section, &locked_[std::size_t(tab_)],
              visibleLockRows(section, locked_[std::size_t(tab_)], query_, lockedOnly_));
  // The row the keys were on stays current as rows re-sort.
  for (int row = 0; !currentId.isEmpty() && row < model_.rowCount(); ++row) {
    if (model_.idAt(row) == currentId) {
      list_->setCurrentIndex(model_.index(row));
      break;
    }
  }
  // The spinner page wins while the adult fetch runs; otherwise an empty result shows the
  // no-results label.
  if (pickingAdult_) {
    listStack_->setCurrentIndex(1);
  } else {
    listStack_->setCurrentIndex(model_.rowCount() == 0 ? 2 : 0);
  }
}

void LockPickerView::switchTab(int index) {
  // A new tab resets the query and the locked-only filter. The blocker stops the clear from
  // re-entering setQuery.
  if (isBusy() || index == tab_ || index < 0 || index >= sections_.size()) return;
  tab_ = index;
  query_.clear();
  lockedOnly_ = false;
  const QSignalBlocker block(search_);
  search_->clear();
  refresh();
}

void LockPickerView::setQuery(const QString& text) {
  if (isBusy()) return;
  query_ = text;
  // Text arriving from textChanged already matches, so only outside calls write into the field.
  if (search_->text() != text) {
    const QSignalBlocker block(search_);
    search_->setText(text);
  }
  refreshRows();
}

void LockPickerView::setLockedOnly(bool lockedOnly) {
  if (isBusy()) return;
  lockedOnly_ = lockedOnly;
  refresh();
}

void LockPickerView::toggleRow(int row) {
  if (isBusy()) return;
  if (row < 0 || row >= model_.rowCount()) return;
  const QString id = model_.idAt(row);
  // Toggling by id rather than row keeps the change on the right item whatever the filter and
  // sort.
  locked_[std::size_t(tab_)].toggle(id);
  refresh();
}

void LockPickerView::clearSection() {
  if (isBusy() || sections_.isEmpty()) return;
  locked_[std::size_t(tab_)].clear();
  refresh();
}

QCoro::Task<void> LockPickerView::pickAdult() {
  // tab_ is captured because the ids belong to the section that started the fetch.
  if (isBusy() || sections_.isEmpty()) co_return;
  const int section = tab_;
  const auto picker = sections_.at(section).adultPicker;
  if (!picker) co_return;
  pickingAdult_ = true;
  refresh();
  std::exception_ptr failure;
  QSet<QString> ids;
  try {
    // OwnerGone means the view is gone, so it is rethrown without touching state. Other failures
    // are held so the spinner is cleared first.
    ids = co_await guarded(this, picker());
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  // If closing began during the await, nothing more is updated.
  if (isClosing()) co_return;
  if (!failure)
    for (const LockPickerItem& item : sections_.at(section).items)
      if (ids.contains(item.id)) locked_[std::size_t(section)].add(item.id);
  // Ids the finder gives that no row has are still locked, after those in row order.
  if (!failure)
    for (const QString& id : ids) locked_[std::size_t(section)].add(id);
  pickingAdult_ = false;
  refresh();
  // Rethrown after the refresh so fireAndForget still sees the failure.
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> LockPickerView::save() {
  // saveCalled_ stops a second save once one has succeeded.
  if (isBusy() || saveCalled_) co_return;
  saving_ = true;
  refresh();
  LockPickerResult result;
  // Sections sharing a key keep the first one's position with the last one's ids; keys a, b, a
  // give [(a, third's ids), (b, second's ids)].
  for (int i = 0; i < sections_.size(); ++i) {
    const QString& key = sections_.at(i).sectionKey;
    const QStringList ids = locked_[std::size_t(i)].ids();
    auto same = std::find_if(result.begin(), result.end(), [&](const auto& e) { return e.first == key; });
    if (same != result.end()) {
      same->second = ids;
    } else {
      result.emplace_back(key, ids);
    }
  }
  try {
    // OwnerGone is passed on as in pickAdult; any other failure leaves the picker open with a
    // notice.
    co_await guarded(this, onSave_(std::move(result)));
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    // The choice stays on screen so it can be saved again or closed.
    saving_ = false;
    refresh();
    TransientNotice::showIn(parentWidget(), l10n_.t(QStringLiteral("error_generic")));
    co_return;
  }
  // Only a successful save marks the picker saved and closes it.
  saveCalled_ = true;
  closeOnce([this] { Q_EMIT closed(); });
}

void LockPickerView::close() {
  // Closing, including Escape via dismiss, is ignored while a fetch or save runs.
  if (isBusy()) return;
  closeOnce([this] { Q_EMIT closed(); });
}

void LockPickerView::dismiss() { close(); }

void LockPickerView::resizeEvent(QResizeEvent* event) {
  ModalOverlay::resizeEvent(event);
  placeCard();
}

void LockPickerView::placeCard() {
  if (!card_) return;
  // The card takes at most kMaxWidth × kMaxHeight, keeps kEdgeMargin on each side, never goes
  // below 0, and is centred.
  const int w = std::max(0, std::min(kMaxWidth, width() - 2 * kEdgeMargin));
  const int h = std::max(0, std::min(kMaxHeight, height() - 2 * kEdgeMargin));
  card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

bool LockPickerView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Return, Enter, Space and Select toggle the current row and are consumed; other keys reach
    // the base filter.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space ||
        key->key() == Qt::Key_Select) {
      // With no current row this passes -1, which toggleRow ignores.
      toggleRow(list_->currentIndex().row());
      return true;
    }
  }
  return ModalOverlay::eventFilter(watched, event);
}

// Opens the picker and completes once it emits closed, whether saved or cancelled.
QCoro::Task<void> showLockPicker(QWidget* context, L10n l10n, QString title, QString subtitle,
                                 QList<LockPickerSection> sections, LockPickerView::SaveStep onSave) {
  auto* view = new LockPickerView(context, std::move(l10n), std::move(title), std::move(subtitle),
                                  std::move(sections), std::move(onSave));
  // Answered also when the picker goes with its page.
  DialogReply<void> closed(view, &LockPickerView::closed);
  co_await closed;
}

}  // namespace orvane
