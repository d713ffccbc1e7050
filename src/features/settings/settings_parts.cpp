/*
 * Builds the settings page's widgets. Most interactive pieces are a painted face that ignores the
 * mouse, wrapped by tileOf in a FocusableTile that handles focus, taps and the focus ring. Faces
 * read their accent from the palette at paint time. OptionPair and JumpRow place their tiles by
 * hand in resizeEvent and fix their own height from heightForWidth, so the enclosing layout sees
 * the height change when the width does.
 */
#include "features/settings/settings_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "ui/elided_text.h"
#include "ui/focus/focusable_tile.h"
#include "ui/kit_parts.h"
#include "ui/theme/app_theme.h"

namespace orvane::settings_ui {

namespace {

QColor textLight() { return QColor::fromRgba(kThemeTextLight); }
QColor textMuted() { return QColor::fromRgba(kThemeTextMuted); }
QColor outline() { return QColor::fromRgba(kThemeOutline); }
QColor cardFill() { return themeColor(kThemeGlass, 10); }

// What a painted face shows at its end.
enum class Trailing { none, chevron, switchOn, switchOff };

// The face of rows, switches, chips, buttons and pills: painted from the tile's palette, so an
// accent change repaints it without a rebuild.
class Face : public QWidget {
 public:
  // row is a full-width settings row, chip is an OptionPair choice, ghost is an outlined button,
  // and pill is a jump pill, as used below.
  enum class Kind { row, chip, ghost, pill };

  Face(Kind kind, QString title, QString subtitle = {}, Trailing trailing = Trailing::none,
       std::optional<KitIcon> icon = std::nullopt)
      : kind_(kind), title_(std::move(title)), subtitle_(std::move(subtitle)), trailing_(trailing),
        icon_(icon) {
    // The face passes clicks through to the tile that wraps it, which handles taps.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Chips and pills are placed at a fixed size, ring included: their face takes the room
    // inside the ring. Rows and buttons grow their tile to their face.
    if (kind_ == Kind::row || kind_ == Kind::ghost) setMinimumHeight(preferredHeight());
  }

  // This only repaints. Chips and pills draw the selected state; rows and ghosts ignore it.
  void setSelected(bool selected) {
    selected_ = selected;
    update();
  }
  bool selected() const { return selected_; }

  // Rows are 54 high, or 66 with a subtitle so the second line fits. Chips follow
  // OptionPair::kChipHeight so the face matches the slot OptionPair gives it.
  int preferredHeight() const {
    switch (kind_) {
      case Kind::row:
        return subtitle_.isEmpty() ? 54 : 66;
      case Kind::chip:
        return OptionPair::kChipHeight;
      case Kind::ghost:
        return 48;
      case Kind::pill:
        return 40;
    }
    return 48;
  }

  // The width is the title's advance plus 32 of padding, plus 26 when an icon sits before it.
  // Example: a 60-wide title with an icon asks for 118.
  QSize sizeHint() const override {
    const QFontMetrics fm(titleFont());
    int w = fm.horizontalAdvance(title_) + 32;
    if (icon_) w += 26;
    return {w, preferredHeight()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = paletteAccent(palette());
    // The rectangle is inset by one pixel so outlines up to 1.5 wide are not clipped at the
    // widget's edge.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    switch (kind_) {
      case Kind::row:
        paintRow(p, r, accent);
        break;
      case Kind::chip:
        paintChip(p, r, accent);
        break;
      case Kind::ghost:
        p.setPen(QPen(withOpacity(accent, 0.7), 1.2));
        p.setBrush(withOpacity(accent, 0.06));
        p.drawRoundedRect(r, 14, 14);
        paintCentred(p, r, accent, true);
        break;
      case Kind::pill:
        p.setPen(QPen(selected_ ? accent : outline(), 1));
        p.setBrush(selected_ ? withOpacity(accent, 0.2) : cardFill());
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        paintCentred(p, r, selected_ ? accent : textLight(), true);
        break;
    }
  }

 private:
  QFont titleFont() const {
    return kitFont(kind_ == Kind::row ? type::bodyLargeBold : type::bodyBold);
  }

  // The icon and the title are centred together as one block. The title is capped at the width
  // minus the icon and 20 of padding, then elided to fit. Example: a 200-wide rect with an icon
  // leaves at most 154 for text.
  void paintCentred(QPainter& p, const QRectF& r, const QColor& ink, bool withIcon) {
    // Measured with the painter's own metrics: the widget's differ slightly on some screens and
    // cut the last letter.
    p.setFont(titleFont());
    const QFontMetricsF fm = p.fontMetrics();
    const int iconSpace = withIcon && icon_ ? 26 : 0;
    const qreal textWidth = std::min(fm.horizontalAdvance(title_), r.width() - iconSpace - 20);
    const qreal left = r.center().x() - (textWidth + iconSpace) / 2.0;
    if (withIcon && icon_)
      paintKitIcon(p, *icon_, QRectF(left, r.center().y() - 9, 18, 18), 18, ink);
    p.setPen(ink);
    // The two extra pixels and TextDontClip keep the overhang of the last glyph from being cut.
    p.drawText(QRectF(left + iconSpace, r.top(), textWidth + 2, r.height()),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextDontClip,
               elidedText(fm, title_, textWidth + 2));
  }

  // A selected chip gets a thicker accent outline, a tinted fill, accent ink and a tick in a
  // 20-wide slot before the title; tick and title are centred together.
  void paintChip(QPainter& p, const QRectF& r, const QColor& accent) {
    p.setPen(QPen(selected_ ? accent : outline(), selected_ ? 1.5 : 1));
    p.setBrush(selected_ ? withOpacity(accent, 0.18) : themeColor(kThemeGlass, 6));
    p.drawRoundedRect(r, 12, 12);
    const QColor ink = selected_ ? accent : textLight();
    const QFontMetrics fm(titleFont());
    const int check = selected_ ? 20 : 0;
    // 16 is kept for side padding. Example: a 120-wide inner rect leaves 84 for the elided title
    // when selected and 104 when not.
    const int avail = int(r.width()) - 16 - check;
    const QString text = elidedText(fm, title_, avail);
    const int textWidth = fm.horizontalAdvance(text);
    const qreal left = r.center().x() - (textWidth + check) / 2.0;
    if (selected_) {
      QPainterPath tick;
      const qreal y = r.center().y();
      tick.moveTo(left + 2, y);
      tick.lineTo(left + 6, y + 4);
      tick.lineTo(left + 13, y - 4);
      p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPath(tick);
    }
    p.setPen(ink);
    p.setFont(titleFont());
    p.drawText(QRectF(left + check, r.top(), textWidth + 2, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
  }

  void paintRow(QPainter& p, const QRectF& r, const QColor& accent) {
    p.setPen(QPen(outline(), 1));
    p.setBrush(cardFill());
    p.drawRoundedRect(r, 14, 14);
    // Trailing marks take space from the right first: the chevron reserves 22 and a switch 58 (a
    // 46-wide track plus a gap). The text gets what remains, starting 16 in from the left.
    qreal right = r.right() - 14;
    if (trailing_ == Trailing::chevron) {
      QPainterPath chevron;
      chevron.moveTo(right - 8, r.center().y() - 6);
      chevron.lineTo(right - 2, r.center().y());
      chevron.lineTo(right - 8, r.center().y() + 6);
      p.setPen(QPen(textMuted(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPath(chevron);
      right -= 22;
    } else if (trailing_ == Trailing::switchOn || trailing_ == Trailing::switchOff) {
      // On shows an accent track with a background-coloured knob at the right end; off shows a dim
      // track with a muted knob at the left.
      const bool on = trailing_ == Trailing::switchOn;
      const QRectF track(right - 46, r.center().y() - 13, 46, 26);
      p.setPen(Qt::NoPen);
      p.setBrush(on ? accent : themeColor(kThemeGlass, 40));
      p.drawRoundedRect(track, 13, 13);
      p.setBrush(on ? QColor::fromRgba(kThemeBackground) : textMuted());
      p.drawEllipse(on ? QRectF(track.right() - 24, track.top() + 2, 22, 22)
                       : QRectF(track.left() + 2, track.top() + 2, 22, 22));
      right -= 58;
    }
    const qreal left = r.left() + 16;
    const QRectF text(left, r.top(), right - left, r.height());
    p.setFont(titleFont());
    const QFontMetrics fm(p.font());
    p.setPen(textLight());
    // Without a subtitle, the title is centred over the whole height. With one, the title sits in
    // a 24-high band at 10 and the subtitle in a 20-high band at 34, which fits the 66-high row.
    if (subtitle_.isEmpty()) {
      p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, elidedText(fm, title_, int(text.width())));
      return;
    }
    p.drawText(QRectF(left, r.top() + 10, text.width(), 24), Qt::AlignVCenter | Qt::AlignLeft,
               elidedText(fm, title_, int(text.width())));
    p.setFont(kitFont(type::captionPlusMedium));
    const QFontMetrics small(p.font());
    p.setPen(textMuted());
    p.drawText(QRectF(left, r.top() + 34, text.width(), 20), Qt::AlignVCenter | Qt::AlignLeft,
               elidedText(small, subtitle_, int(text.width())));
  }

  Kind kind_;
  QString title_;
  QString subtitle_;
  Trailing trailing_;
  std::optional<KitIcon> icon_;
  bool selected_ = false;
};

// Every face here gets the same kind of tile: it scales on focus, has a 3-wide focus ring and the
// given corner radius, and carries `name` as its object name so it can be found.
FocusableTile* tileOf(QWidget* face, const QString& name, std::function<void()> onTap,
                      qreal radius = 14) {
  FocusableTile::Options options;
  options.onTap = std::move(onTap);
  options.borderRadius = CornerRadii::all(radius);
  options.scaleOnFocus = true;
  options.focusBorderWidth = 3;
  auto* tile = new FocusableTile(face, std::move(options));
  tile->setObjectName(name);
  return tile;
}

// Makes a label with a fixed font and sets its text colour through the WindowText palette role.
QLabel* label(const QString& text, const QFont& font, const QColor& color, bool wrap) {
  auto* l = new QLabel(text);
  // Names and notes come from tables and profiles: never read as markup.
  l->setTextFormat(Qt::PlainText);
  l->setFont(font);
  l->setWordWrap(wrap);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  return l;
}

// A card's background and the section's icon square.
class Card : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // The half-pixel inset puts the 1-wide outline on whole pixels instead of blurring it across
  // two.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(outline(), 1));
    p.setBrush(QColor::fromRgba(kThemeSurface));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
  }
};

// A 36-pixel square tinted with the accent. It shows a kit icon, or the tune mark when built
// without one, as the page header builds it.
class IconSquare : public QWidget {
 public:
  explicit IconSquare(std::optional<KitIcon> icon) : icon_(icon) { setFixedSize(36, 36); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = paletteAccent(palette());
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(accent, 0.16));
    p.drawRoundedRect(rect(), 10, 10);
    if (icon_) {
      paintKitIcon(p, *icon_, QRectF(rect()), 20, accent);
      return;
    }
    // The tune mark: three sliders.
    p.setPen(QPen(accent, 2, Qt::SolidLine, Qt::RoundCap));
    // Slider lines sit at y 11, 18 and 25, each with a filled knob at a different x (14, 23, 17).
    for (int i = 0; i < 3; ++i) {
      const qreal y = 11 + i * 7;
      p.drawLine(QPointF(9, y), QPointF(27, y));
    }
    p.setBrush(accent);
    p.drawEllipse(QPointF(14, 11), 3, 3);
    p.drawEllipse(QPointF(23, 18), 3, 3);
    p.drawEllipse(QPointF(17, 25), 3, 3);
  }

 private:
  std::optional<KitIcon> icon_;
};

}  // namespace

// The page header: a card with the tune-mark square next to a single-line title and a wrapping
// subtitle.
QWidget* header(const QString& title, const QString& subtitle) {
  auto* card = new Card();
  card->setObjectName(QStringLiteral("settingsHeader"));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(20, 18, 20, 18);
  row->setSpacing(14);
  row->addWidget(new IconSquare(std::nullopt), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(4);
  texts->addWidget(label(title, kitFont(type::headlineLargeBoldHeading), textLight(), false));
  texts->addWidget(label(subtitle, kitFont(type::labelPlusMedium), textMuted(), true));
  row->addLayout(texts, 1);
  return card;
}

// Puts `child` below an icon square and a title. The subtitle line is added only when non-empty.
// The heading is named sectionTitle so it can be found among the cards.
QWidget* sectionCard(const QString& title, KitIcon icon, const QString& subtitle, QWidget* child) {
  auto* card = new Card();
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(18, 16, 18, 18);
  column->setSpacing(14);
  auto* top = new QHBoxLayout();
  top->setSpacing(12);
  top->addWidget(new IconSquare(icon), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* heading = label(title, kitFont(type::labelHeavyHeading, 1.2), textLight(), false);
  heading->setObjectName(QStringLiteral("sectionTitle"));
  texts->addWidget(heading);
  if (!subtitle.isEmpty())
    texts->addWidget(label(subtitle, kitFont(type::captionPlusMedium), textMuted(), true));
  top->addLayout(texts, 1);
  column->addLayout(top);
  column->addWidget(child);
  return card;
}

// A tappable row with a chevron at its end; a subtitle, when given, makes it 66 high instead of
// 54.
FocusableTile* row(const QString& name, const QString& title, const QString& subtitle,
                   std::function<void()> onTap) {
  return tileOf(new Face(Face::Kind::row, title, subtitle, Trailing::chevron), name, std::move(onTap));
}

FocusableTile* prefSwitch(const QString& name, const QString& title, const QString& subtitle,
                          bool value, std::function<void(bool)> onChanged) {
  // The face shows `value` as built, and each tap reports !value. Nothing here flips the face, so
  // a new state shows only when the switch is built again with it. The built value is also kept as
  // the switchValue property.
  auto* face = new Face(Face::Kind::row, title, subtitle, value ? Trailing::switchOn : Trailing::switchOff);
  auto* tile = tileOf(face, name, [onChanged = std::move(onChanged), value] { onChanged(!value); });
  tile->setProperty("switchValue", value);
  return tile;
}

FocusableTile* ghostButton(const QString& name, const QString& label, std::function<void()> onTap) {
  FocusableTile* tile = tileOf(new Face(Face::Kind::ghost, label), name, std::move(onTap));
  // The face is painted: its words reach a screen reader this way.
  tile->setAccessibleName(label);
  return tile;
}

// A bare title with an optional wrapping hint below it, without a card.
QWidget* heading(const QString& title, const QString& hint) {
  auto* box = new QWidget();
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(2, 4, 2, 0);
  column->setSpacing(2);
  column->addWidget(label(title, kitFont(type::bodyPlusBold), textLight(), false));
  if (!hint.isEmpty())
    column->addWidget(label(hint, kitFont(type::captionPlusMedium), textMuted(), true));
  return box;
}

// A muted, wrapping label under the given object name.
QWidget* note(const QString& text, const QString& name) {
  QLabel* l = label(text, kitFont(type::labelMedium), textMuted(), true);
  l->setObjectName(name);
  return l;
}

// Makes one chip per label, named name_0, name_1 and so on. A nullopt `selected` leaves every chip
// unselected. The chips are children placed by resizeEvent, not by a layout.
OptionPair::OptionPair(const QString& name, QStringList labels, std::optional<int> selected,
                       std::function<void(int)> onChosen, QWidget* parent)
    : QWidget(parent) {
  setObjectName(name);
  for (int i = 0; i < labels.size(); ++i) {
    auto* face = new Face(Face::Kind::chip, labels.at(i));
    face->setSelected(selected == i);
    auto* tile = tileOf(face, name + QStringLiteral("_%1").arg(i), [onChosen, i] { onChosen(i); }, 12);
    tile->setParent(this);
    tile->setProperty("selected", selected == i);
    // The face is painted: its words reach a screen reader this way.
    tile->setAccessibleName(labels.at(i));
    chips_.append(tile);
  }
  // The vertical policy is fixed because resizeEvent sets the height itself with setFixedHeight.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Chips wrap only when there are three or more and the width is below kWrapBelow; two chips always
// share one row.
bool OptionPair::wrapsAt(int width) const { return chips_.size() > 2 && width < kWrapBelow; }
bool OptionPair::wraps() const { return wrapsAt(width()); }

// A single row is the chip plus 4 above and 4 below, matching the track inset. Wrapped chips go
// two per line. Example: 3 chips make 2 lines, giving 2 × kChipHeight + kGap.
int OptionPair::heightForWidth(int width) const {
  if (!wrapsAt(width)) return kChipHeight + 8;
  const int lines = int((chips_.size() + 1) / 2);
  return lines * kChipHeight + (lines - 1) * kGap;
}

QSize OptionPair::sizeHint() const { return {kWrapBelow, heightForWidth(kWrapBelow)}; }

void OptionPair::resizeEvent(QResizeEvent* event) {
  const int w = event->size().width();
  const int n = int(chips_.size());
  if (wrapsAt(w)) {
    // Two columns with kGap between them; chip i goes to column i % 2 on line i / 2.
    const int cw = (w - kGap) / 2;
    for (int i = 0; i < n; ++i)
      chips_[i]->setGeometry((i % 2) * (cw + kGap), (i / 2) * (kChipHeight + kGap), cw, kChipHeight);
  } else if (n > 0) {
    // One row inside the track, equal parts.
    const int inner = w - 8;
    for (int i = 0; i < n; ++i) {
      // Edges come from the running integer fraction, so the widths add up to the inner width
      // exactly. Example: w 300 with 3 chips gives edges 4, 101, 198 and 296, so widths 97, 97 and
      // 98.
      const int x0 = 4 + inner * i / n;
      const int x1 = 4 + inner * (i + 1) / n;
      chips_[i]->setGeometry(x0, 4, x1 - x0, kChipHeight);
    }
  }
  // The height is fixed only when it differs, so a width change that moves between one row and a
  // grid reaches the layout.
  const int h = heightForWidth(w);
  if (height() != h) setFixedHeight(h);
}

// The dark track is drawn only in the single-row form; wrapped chips stand on their own.
void OptionPair::paintEvent(QPaintEvent*) {
  if (wraps()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(themeColor(kThemeScrim, 70));
  p.drawRoundedRect(QRectF(rect()), 14, 14);
}

// One swatch per kAccentPalette entry, left-aligned by the trailing stretch. A `selected` outside
// the palette marks none.
QWidget* accentSwatches(int selected, std::function<void(int)> onChosen) {
  struct Swatch : QWidget {
    Swatch(QColor c, bool on) : colour(c), chosen(on) { setFixedSize(44, 44); }
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      const QRectF circle(4, 4, 36, 36);
      // The chosen swatch gets a translucent halo 4 wider on each side, which fills the 44-pixel
      // square, plus a white ring and a white tick.
      if (chosen) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(colour, 0.35));
        p.drawEllipse(circle.adjusted(-4, -4, 4, 4));
      }
      p.setBrush(colour);
      p.setPen(QPen(chosen ? QColor(Qt::white) : themeColor(kThemeGlass, 60), chosen ? 2.5 : 1));
      p.drawEllipse(circle);
      if (chosen) {
        QPainterPath tick;
        tick.moveTo(15, 22);
        tick.lineTo(20, 27);
        tick.lineTo(29, 17);
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
      }
    }
    QColor colour;
    bool chosen;
  };
  auto* box = new QWidget();
  auto* rowLayout = new QHBoxLayout(box);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(12);
  for (int i = 0; i < int(kAccentPalette.size()); ++i) {
    // The tile radius of 22 is half the swatch, so the focus ring is round.
    auto* tile = tileOf(new Swatch(QColor::fromRgba(kAccentPalette[std::size_t(i)]), i == selected),
                        QStringLiteral("accentSwatch_%1").arg(i), [onChosen, i] { onChosen(i); }, 22);
    tile->setProperty("selected", i == selected);
    rowLayout->addWidget(tile);
  }
  rowLayout->addStretch(1);
  return box;
}

// Each pill's label is kept alongside its tile so setSelected can match by text. Tiles are
// positioned by place(), not by a layout.
JumpRow::JumpRow(QList<Pill> pills, std::function<void(int)> onJump, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("settingsJumpRow"));
  for (int i = 0; i < pills.size(); ++i) {
    auto* face = new Face(Face::Kind::pill, pills.at(i).label, {}, Trailing::none, pills.at(i).icon);
    auto* tile = tileOf(face, QStringLiteral("jumpPill_%1").arg(i), [onJump, i] { onJump(i); }, 20);
    tile->setParent(this);
    tiles_.append(tile);
    labels_.append(pills.at(i).label);
  }
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void JumpRow::setSelected(const std::optional<QString>& label) {
  for (int i = 0; i < tiles_.size(); ++i) {
    // The cast holds because the constructor built every tile here around a Face. nullopt, or a
    // label that is not present, clears all pills; pills with equal labels all light up together.
    auto* face = static_cast<Face*>(tiles_[i]->child());
    const bool on = label && *label == labels_.at(i);
    face->setSelected(on);
    tiles_[i]->setProperty("selected", on);
  }
}

// Flows the pills left to right with 8 between them, starting a new line when the next pill would
// pass `width`. A pill wider than the width is clamped and gets a line to itself. With apply false
// it only measures. Example: width 300 and three 120-wide tiles put two on the first line and move
// the third down by h + 8.
int JumpRow::place(int width, bool apply) const {
  int x = 0;
  int y = 0;
  // A pill's face is 40 high; its tile adds the ring around it.
  const QMargins ring = tiles_.isEmpty() ? QMargins() : tiles_.first()->contentsMargins();
  const int h = 40 + ring.top() + ring.bottom();
  for (FocusableTile* tile : tiles_) {
    const int w = std::min(width, tile->child()->sizeHint().width() + ring.left() + ring.right());
    if (x > 0 && x + w > width) {
      x = 0;
      y += h + 8;
    }
    if (apply) tile->setGeometry(x, y, w, h);
    x += w + 8;
  }
  // A row with no pills is 0 high.
  return tiles_.isEmpty() ? 0 : y + h;
}

int JumpRow::heightForWidth(int width) const { return place(width, false); }
// The size hint assumes a row 800 wide.
QSize JumpRow::sizeHint() const { return {800, place(800, false)}; }

void JumpRow::resizeEvent(QResizeEvent* event) {
  const int h = place(event->size().width(), true);
  if (height() != h) setFixedHeight(h);
}

// A playlist row: a painted body tile that calls `onTap` and a separate delete tile. Both are
// named with the id, so each row's parts have their own names.
QWidget* playlistRow(const QString& id, const QString& name, bool xtream, bool active,
                     const QString& badge, std::function<void()> onTap,
                     std::function<void()> onDelete) {
  struct Body : QWidget {
    Body(QString n, bool x, bool a, QString b) : name(std::move(n)), xtream(x), active(a), badge(std::move(b)) {
      setMinimumHeight(64);
      setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      const QColor accent = paletteAccent(palette());
      const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
      // The active playlist gets an accent outline, a tint and a badge capsule at the right.
      p.setPen(QPen(active ? accent : outline(), active ? 1.5 : 1));
      p.setBrush(active ? withOpacity(accent, 0.1) : cardFill());
      p.drawRoundedRect(r, 14, 14);
      const QRectF square(r.left() + 12, r.center().y() - 18, 36, 36);
      p.setPen(Qt::NoPen);
      p.setBrush(withOpacity(accent, 0.16));
      p.drawRoundedRect(square, 10, 10);
      // Xtream playlists show the lock icon; others show the inbox icon.
      paintKitIcon(p, xtream ? KitIcon::lock : KitIcon::inbox, square, 20, accent);
      qreal right = r.right() - 14;
      if (active) {
        p.setFont(kitFont(type::notePlusHeavy));
        const QFontMetrics fm(p.font());
        const QRectF capsule(right - fm.horizontalAdvance(badge) - 20, r.center().y() - 12,
                             fm.horizontalAdvance(badge) + 20, 24);
        p.setBrush(withOpacity(accent, 0.2));
        p.drawRoundedRect(capsule, 12, 12);
        p.setPen(accent);
        p.drawText(capsule, Qt::AlignCenter, badge);
        // The name ends 10 before the badge, so a long name is elided rather than drawn under the
        // badge.
        right = capsule.left() - 10;
      }
      const QRectF text(square.right() + 12, r.top(), right - square.right() - 12, r.height());
      p.setFont(kitFont(type::bodyLargeBold));
      p.setPen(textLight());
      p.drawText(QRectF(text.left(), r.top() + 10, text.width(), 24),
                 Qt::AlignVCenter | Qt::AlignLeft,
                 elidedText(QFontMetrics(p.font()), name, int(text.width())));
      p.setFont(kitFont(type::captionPlusMedium));
      p.setPen(textMuted());
      p.drawText(QRectF(text.left(), r.top() + 34, text.width(), 20), Qt::AlignVCenter | Qt::AlignLeft,
                 xtream ? QStringLiteral("Xtream Codes") : QStringLiteral("M3U Playlist"));
    }
    QString name;
    bool xtream;
    bool active;
    QString badge;
  };
  auto* box = new QWidget();
  box->setObjectName(QStringLiteral("playlistRow_") + id);
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  FocusableTile* body = tileOf(new Body(name, xtream, active, badge),
                               QStringLiteral("playlistBody_") + id, std::move(onTap));
  body->setAccessibleName(name);
  // The badge text is used as the accessible description only for the active row.
  body->setAccessibleDescription(active ? badge : QString());
  layout->addWidget(body, 1);
  auto* bin = new KitIconDisc(KitIcon::close, 44, 12, 18);
  bin->setColors(cardFill(), outline(), QColor::fromRgba(kThemeError));
  FocusableTile::Options options;
  options.onTap = std::move(onDelete);
  options.borderRadius = CornerRadii::all(12);
  // Unlike the body, the delete disc does not grow on focus and has a thinner focus ring.
  options.scaleOnFocus = false;
  options.focusBorderWidth = 2;
  auto* del = new FocusableTile(bin, std::move(options));
  del->setObjectName(QStringLiteral("playlistDelete_") + id);
  layout->addWidget(del, 0, Qt::AlignVCenter);
  // The active flag and the badge shown are recorded as properties on the row box.
  box->setProperty("active", active);
  box->setProperty("badge", active ? badge : QString());
  return box;
}

}  // namespace orvane::settings_ui
