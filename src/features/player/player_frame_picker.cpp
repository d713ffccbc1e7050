/*
 * Shows the aspect modes as a modal bottom panel and turns the viewer's pick into a mode. The
 * constructor builds a header (glyph, title, the current mode's short name, a close tile), a
 * wrapping hint and one focusable preview card per entry of ps::aspectModes(), then shows itself
 * over the window with the current mode's card first. Card taps call finish with the card's index
 * in that list and the close tile with -1; finish hands the closed emission to closeOnce, and the
 * destructor hands a -1 to answerGone. showPlayerAspectPicker awaits closed and maps the index
 * back through aspectModeAt, so cards and modes must keep the same order.
 */
#include "features/player/player_frame_picker.h"

#include <QApplication>
#include <QCoroSignal>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "features/player/player_icons.h"
#include "features/player/player_sheet_rows.h"
#include "ui/dialog_surface.h"
#include "ui/elided_text.h"
#include "ui/focus/directional_focus.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/focusable_tile.h"
#include "ui/kit_parts.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace ps = player_sheets;

namespace {

// kEdge keeps the panel off the window's sides and bottom, kPickerGap separates cards across and
// down, and kPanelPadding lines the panel's inside.
constexpr int kEdge = 12;
constexpr int kPickerGap = 8;
constexpr int kPanelMaxWidth = 860;
constexpr int kPanelPadding = 16;
// kPreviewHeight is the drawn screen frame's height inside a card; kCardHeight is each card's
// fixed height and, with the gap, the pitch of its row.
constexpr int kPreviewHeight = 44;
constexpr int kCardHeight = 92;
// The screen a preview stands for.
constexpr double kFrameRatio = 20.0 / 9.0;

// Labels ignore the mouse so presses reach the tile or panel under them; the colour goes in as the
// palette's WindowText, the role QLabel paints its text with.
QLabel* line(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

// A card's face: the screen frame with the mode's picture block, and the label below.
class AspectCardFace : public QWidget {
 public:
  AspectCardFace(PlayerAspectMode mode, QString label, bool selected, QColor accent)
      : mode_(mode), label_(std::move(label)), selected_(selected), accent_(std::move(accent)) {
    // The face only paints: the FocusableTile around it takes presses and focus.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMinimumHeight(kCardHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 0.8, half the selected pen's 1.6, so the selected outline stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.8, 0.8, -0.8, -0.8);
    p.setPen(QPen(selected_ ? accent_ : QColor::fromRgba(kThemeOutline), selected_ ? 1.6 : 1.0));
    p.setBrush(selected_ ? withOpacity(accent_, 0.14) : QColor::fromRgba(kThemeSurfaceHighest));
    p.drawRoundedRect(box, 14, 14);

    // The frame keeps the 20:9 shape, 44 × 20/9 ≈ 97.8 px wide, until the card is too narrow; then
    // it leaves 8 px on each side, e.g. a box 88.4 wide gives a frame 72.4 wide.
    const double frameWidth = std::min(kPreviewHeight * kFrameRatio, box.width() - 16);
    const QRectF frame(box.center().x() - frameWidth / 2, box.top() + 10, frameWidth,
                       kPreviewHeight);
    p.setPen(QPen(selected_ ? accent_ : QColor::fromRgba(kThemeTextFaint), 1.2));
    p.setBrush(themeColor(kThemeScrim, 150));
    p.drawRoundedRect(frame, 6, 6);
    const QRectF inner = frame.adjusted(3, 3, -3, -3);
    // The block is this mode's picture placed within the frame's inner rect; the clip keeps
    // whatever it covers inside the frame's border.
    QRectF block = ps::aspectPreviewBlock(mode_, inner);
    const bool wide = mode_ == PlayerAspectMode::fill || mode_ == PlayerAspectMode::stretch;
    p.save();
    p.setClipRect(frame.adjusted(1, 1, -1, -1));
    QLinearGradient g(block.topLeft(), block.bottomRight());
    g.setColorAt(0, withOpacity(accent_, 0.85));
    g.setColorAt(1, withOpacity(accent_, 0.35));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    const double radius = wide ? 4 : 3;
    p.drawRoundedRect(block, radius, radius);
    p.restore();

    p.setFont(kitFont(type::captionSemibold));
    p.setPen(selected_ ? accent_ : QColor::fromRgba(kThemeTextLight));
    // The label sits 8 px under the frame in a 20 px row, so the face uses 10 + 44 + 8 + 20 = 82
    // px of the 92 px card.
    const QRectF labelBox(box.left() + 6, frame.bottom() + 8, box.width() - 12, 20);
    p.drawText(labelBox, Qt::AlignHCenter | Qt::AlignVCenter,
               elidedText(p.fontMetrics(), label_, int(labelBox.width())));
  }

 private:
  PlayerAspectMode mode_;
  QString label_;
  bool selected_;
  QColor accent_;
};

// A small drawn glyph: the aspect mark of the header or the close cross.
class Glyph : public QWidget {
 public:
  Glyph(bool cross, QColor colour, QWidget* parent)
      : QWidget(parent), cross_(cross), colour_(std::move(colour)) {
    setFixedSize(28, 28);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!cross_) {
      paintPlayerIcon(p, PlayerIcon::aspectRatio, rect(), 22, colour_);
      return;
    }
    QPen pen(colour_, 2.2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QRectF c = QRectF(rect()).adjusted(8, 8, -8, -8);
    p.drawLine(c.topLeft(), c.bottomRight());
    p.drawLine(c.topRight(), c.bottomLeft());
  }

 private:
  bool cross_;
  QColor colour_;
};

}  // namespace

// Maps an index in ps::aspectModes() order back to its mode; -1, the no-choice answer, and any
// index past the end give nullopt.
std::optional<PlayerAspectMode> aspectModeAt(int index) {
  const QList<PlayerAspectMode> modes = ps::aspectModes();
  if (index < 0 || index >= modes.size()) return std::nullopt;
  return modes.at(index);
}

PlayerAspectPanel::PlayerAspectPanel(QWidget* context, PlayerAspectMode current, const L10n& l10n)
    : ModalOverlay(context, true) {
  setObjectName(QStringLiteral("aspectPanel"));
  setBackdropAlpha(115);  // 45 % black
  // Arrow keys move between the cards and the close button and stay inside the panel.
  focus::setFocusScope(this);
  focus::setDirectionalEdge(this, FocusEdge::Stop);
  // The accent is read once here and copied into the header glyph, the current label and every
  // card face, so they keep it for the panel's life.
  const QColor accent = paletteAccent(parentWidget()->palette());
  panel_ = new DialogSurface(this);
  panel_->setObjectName(QStringLiteral("aspectPanelSurface"));

  header_ = new QWidget(panel_);
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(new Glyph(false, accent, header_));
  auto* title =
      line(l10n.t(QStringLiteral("player_aspect_title")), kitFont(type::titleSmallBoldHeading),
           QColor::fromRgba(kThemeTextLight), header_);
  title->setObjectName(QStringLiteral("aspectTitle"));
  row->addWidget(title);
  row->addStretch(1);
  auto* currentLabel =
      line(l10n.t(ps::aspectShortKey(current)), kitFont(type::labelBold), accent, header_);
  currentLabel->setObjectName(QStringLiteral("aspectCurrent"));
  row->addWidget(currentLabel);

  // The tap callbacks go through this guarded pointer, so a tap that lands after the panel is gone
  // does nothing.
  QPointer<PlayerAspectPanel> self(this);
  FocusableTile::Options closeOptions;
  closeOptions.onTap = [self] {
    if (self) self->finish(-1);
  };
  closeOptions.scaleOnFocus = false;
  closeOptions.borderRadius = CornerRadii::all(14);
  close_ = new FocusableTile(new Glyph(true, QColor::fromRgba(kThemeTextLight), nullptr),
                             closeOptions, header_);
  close_->setObjectName(QStringLiteral("aspectClose"));
  close_->setToolTip(l10n.t(QStringLiteral("back")));
  row->addWidget(close_);

  auto* hint = line(l10n.t(QStringLiteral("player_aspect_hint")), kitFont(type::captionMedium),
                    QColor::fromRgba(kThemeTextMuted), panel_);
  hint->setWordWrap(true);
  hint_ = hint;

  const QList<PlayerAspectMode> modes = ps::aspectModes();
  for (int i = 0; i < modes.size(); ++i) {
    const PlayerAspectMode mode = modes.at(i);
    const bool selected = mode == current;
    FocusableTile::Options options;
    // Each card answers with its index in the mode list, the same order aspectModeAt reads back.
    options.onTap = [self, i] {
      if (self) self->finish(i);
    };
    options.borderRadius = CornerRadii::all(14);
    options.focusBorderWidth = 3;
    // Only the current mode's card asks for focus, so the picker opens on it.
    options.autofocus = selected;
    auto* card = new FocusableTile(
        new AspectCardFace(mode, l10n.t(ps::aspectShortKey(mode)), selected, accent), options,
        panel_);
    card->setObjectName(QStringLiteral("aspectCard"));
    card->setProperty("selected", selected);
    cards_.push_back(card);
  }
  // indexOf gives -1 when current is not in the list, and value(-1, fallback) then returns the
  // first card; with no cards at all the result is null.
  FocusableTile* first = cards_.value(int(modes.indexOf(current)), cards_.value(0));
  showOverWindow(first);
  // resizeEvent ignores its event, so calling it here lays out the panel before any real resize
  // arrives.
  resizeEvent(nullptr);
}

PlayerAspectPanel::~PlayerAspectPanel() {
  // A panel destroyed without an answer gives answerGone the same -1 that the close tile sends.
  answerGone([this] { Q_EMIT closed(-1); });
}

void PlayerAspectPanel::finish(int index) {
  // Card taps, the close tile and dismiss all end here; the emission of the index goes through
  // closeOnce.
  closeOnce([this, index] { Q_EMIT closed(index); });
}

void PlayerAspectPanel::keyPressEvent(QKeyEvent* event) {
  // Every arrow key is consumed here, so none reaches ModalOverlay; focus moves only when it
  // already lies inside the panel.
  if (const auto direction = DirectionalFocus::directionOf(*event)) {
    event->accept();
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
      DirectionalFocus::move(focused, *direction);
    return;
  }
  ModalOverlay::keyPressEvent(event);
}

void PlayerAspectPanel::resizeEvent(QResizeEvent*) {
  // A resize that arrives before the constructor has built panel_ finds it null and does nothing.
  if (!panel_) return;
  // E.g. a 1280 × 720 window: outerWidth = min(860, 1256) = 860 and area = 828; the panel is
  // centred, its bottom 12 px above the window's.
  const int outerWidth = std::max(0, std::min(kPanelMaxWidth, width() - 2 * kEdge));
  const int area = std::max(0, outerWidth - 2 * kPanelPadding);
  columns_ = ps::aspectColumns(area, width() > height());
  cardWidth_ = ps::aspectCardWidth(area, columns_);
  const int headerHeight = std::max(28, header_->sizeHint().height());
  hint_->setFixedWidth(area);
  const int hintHeight = hint_->heightForWidth(area);
  // Rows round up: 7 cards in 4 columns make 2 rows, so cardsHeight = 2 × 92 + 8 = 192.
  const int rows = int(std::ceil(double(cards_.size()) / columns_));
  const int cardsHeight = rows * kCardHeight + (rows - 1) * kPickerGap;
  const int height =
      kPanelPadding + headerHeight + 6 + hintHeight + 12 + cardsHeight + kPanelPadding;

  // The stack is padding, header (at least 28 px), 6 px, hint, 12 px, cards and padding, capped at
  // the window height less both edges.
  const int panelHeight = std::min(height, std::max(0, this->height() - 2 * kEdge));
  panel_->setGeometry((width() - outerWidth) / 2, this->height() - kEdge - panelHeight, outerWidth,
                      panelHeight);
  header_->setGeometry(kPanelPadding, kPanelPadding, area, headerHeight);
  hint_->setGeometry(kPanelPadding, kPanelPadding + headerHeight + 6, area, hintHeight);
  const int top = kPanelPadding + headerHeight + 6 + hintHeight + 12;
  for (int i = 0; i < cards_.size(); ++i) {
    const int r = i / columns_;
    const int c = i % columns_;
    // Cards run left to right and wrap every columns_; toAlignedRect rounds the fractional card
    // width out to whole pixels.
    const double x = kPanelPadding + c * (cardWidth_ + kPickerGap);
    cards_.at(i)->setGeometry(
        QRectF(x, top + r * (kCardHeight + kPickerGap), cardWidth_, kCardHeight).toAlignedRect());
  }
}

// l10n is taken by value, so the coroutine frame holds its own copy across the co_await.
QCoro::Task<std::optional<PlayerAspectMode>> showPlayerAspectPicker(QWidget* context,
                                                                    PlayerAspectMode current,
                                                                    L10n l10n) {
  auto* panel = new PlayerAspectPanel(context, current, l10n);
  const int index = co_await qCoro(panel, &PlayerAspectPanel::closed);
  co_return aspectModeAt(index);
}

}  // namespace orvane
