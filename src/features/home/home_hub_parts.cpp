/*
 * Widgets of the home hub. DoorArea owns three door tiles (live, movies, series), each a
 * FocusableTile around a DoorFace, plus the play disc on the live door, a row of three action
 * tiles and the ContinueStrip. It places all of these by hand from the HubAreaLayout that the
 * logic helpers compute, and lays them out again whenever its size, shape flags or cover rectangle
 * change. DoorFace and ContinueFace paint a framed background, stack a NetworkImage over it, and
 * put a mouse-transparent overlay on top that paints the gradient and text. ContinueStrip rebuilds
 * its ContinueTile row only when the visible data changes, and keeps focus at the same position
 * across a rebuild. Header and Footer are refilled from plain strings the caller passes in.
 */
#include "features/home/home_hub_parts.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/busy_spinner.h"
#include "ui/elided_text.h"
#include "ui/focus/corner_button_focus_policy.h"
#include "ui/focus/focus_marks.h"
#include "ui/focus/focus_node.h"
#include "ui/focus/focus_traversal_group.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/focusable_tile.h"
#include "ui/hub_chrome.h"
#include "ui/hub_icon_button.h"
#include "ui/images/image_sizes.h"
#include "ui/images/network_image.h"
#include "ui/kit_parts.h"
#include "ui/theme/app_theme.h"

namespace orvane::hub {

namespace {

// Shared by door faces, their pictures and the overlay clip. The door tiles add 3 to it, so their
// focus ring follows the same curve.
constexpr double kDoorRadius = 20;

QColor light() { return QColor::fromRgba(kThemeTextLight); }
QColor muted() { return QColor::fromRgba(kThemeTextMuted); }

// Each picture asks for a poster-sized image matching its logical size and pixel ratio. It ignores
// the mouse, so taps reach the tile that wraps the face.
NetworkImage* makePicture(ImageFit fit, QWidget* parent) {
  auto* image = new NetworkImage(
      fit, 180,
      [](QSizeF logical, double dpr) {
        return ImageSizes::poster(logical.width(), logical.height(), dpr);
      },
      parent);
  image->setRadius(kDoorRadius);
  image->setAttribute(Qt::WA_TransparentForMouseEvents);
  return image;
}

// Text lines laid from `top` down (or from the bottom up), each cut to the width.
double drawLines(QPainter& p, const QFont& font, const QColor& color, const QString& text,
                 const QRectF& box, double top, int maxLines) {
  p.setFont(font);
  p.setPen(color);
  const QFontMetricsF m(font);
  // The area is maxLines lines high, so wrapped text past that many lines is clipped. Only
  // single-line text is elided to the width.
  QRectF area(box.left(), top, box.width(), m.lineSpacing() * maxLines);
  const QString shown = maxLines == 1 ? elidedText(m, text, box.width()) : text;
  QRectF used;
  p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown, &used);
  // Returns the bottom of what was drawn, at most the area's height, so a caller can stack the
  // next block under it.
  return top + std::min(used.height(), area.height());
}

// The padding equals the ring width on every side, so the ring is drawn inside the tile's own
// geometry.
FocusableTile* wrapTile(QWidget* child, std::function<void()> onTap, double radius, qreal ring,
                        bool scale, QWidget* parent) {
  FocusableTile::Options options;
  options.onTap = std::move(onTap);
  options.borderRadius = CornerRadii::all(radius);
  options.focusBorderWidth = ring;
  options.scaleOnFocus = scale;
  options.padding = QMargins(int(ring), int(ring), int(ring), int(ring));
  return new FocusableTile(child, std::move(options), parent);
}

// A tile placed by hand: its content at `content` in the parent, its padding and ring around it.
void placeAround(FocusableTile* tile, const QRect& content) {
  // Grows the content rectangle by the tile's margins, so the wrapped child lands exactly on
  // `content`.
  tile->setGeometry(content.marginsAdded(tile->contentsMargins()));
}

}  // namespace

// ---- PlayButton

PlayButton::PlayButton(QWidget* parent) : QAbstractButton(parent) {
  // The button never takes keyboard focus; only clicks reach it.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
}

void PlayButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor accent = paletteAccent(palette());
  p.setPen(Qt::NoPen);
  // Lighter accent while hovered.
  p.setBrush(underMouse() ? accent.lighter(115) : accent);
  p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  const QRectF r(rect());
  // The triangle is 20% of the width and nudged right by 0.18 of that, so it looks centred. A 56
  // px disc gives s = 11.2.
  const double s = r.width() * 0.2;
  const QPointF c = r.center() + QPointF(s * 0.18, 0);
  QPainterPath tri;
  tri.moveTo(c + QPointF(-s * 0.8, -s));
  tri.lineTo(c + QPointF(s, 0));
  tri.lineTo(c + QPointF(-s * 0.8, s));
  tri.closeSubpath();
  p.fillPath(tri, QColor::fromRgba(kThemeBackground));
}

// ---- DoorFace

class DoorOverlay : public QWidget {
 public:
  explicit DoorOverlay(DoorFace* face) : QWidget(face), face_(face) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath clip;
    clip.addRoundedRect(r, kDoorRadius, kDoorRadius);
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    // The gradient lies light over the middle and dark at the bottom, where most of the text sits.
    shade.setColorAt(0, themeColor(kThemeBackground, 120));
    shade.setColorAt(0.45, themeColor(kThemeBackground, 60));
    shade.setColorAt(1, themeColor(kThemeBackground, 235));
    p.fillPath(clip, shade);
    const QColor accent = paletteAccent(palette());
    // Faces under 200 px high use smaller fonts and padding.
    const bool compact = r.height() < 200;
    const double pad = compact ? 14 : 20;
    const QRectF box = r.adjusted(pad, pad, -pad, -pad);
    const DoorFace::Texts& t = face_->texts_;
    // The live door runs its title and hint from the top, and anchors the now-playing line and
    // caption at the bottom. The other doors anchor only a title and a two-line hint at the
    // bottom.
    if (face_->live_) {
      // The title is 22 when compact, 32 from 360 px wide, and otherwise 26.
      const double titleSize = compact ? 22 : (r.width() >= 360 ? 32 : 26);
      double y = drawLines(p, kitFont(titleSize, 800, -0.8, true), accent, t.title, box, box.top(), 1);
      drawLines(p, kitFont(type::labelSemibold), muted(), t.hint, box, y + 4, compact ? 2 : 4);
      const QFont nowFont =
          kitFont(compact ? type::bodyLargeHeavyHeading : type::titleHeavyHeading);
      const QFont capFont = kitFont(type::noteBold, 0.8);
      const double capH = QFontMetricsF(capFont).lineSpacing();
      const double nowH = QFontMetricsF(nowFont).lineSpacing();
      // The now line sits directly above the caption, 2 px apart, counted up from the bottom edge.
      drawLines(p, nowFont, light(), t.nowLine, box, box.bottom() - capH - nowH - 2, 1);
      drawLines(p, capFont, muted(), t.caption.toUpper(), box, box.bottom() - capH, 1);
    } else {
      const QFont titleFont =
          kitFont(compact ? type::titleHeavyHeading : type::headlineHeavyHeading, -0.6);
      const QFont hintFont = kitFont(type::captionSemibold);
      const double hintH = QFontMetricsF(hintFont).lineSpacing() * 2;
      const double titleH = QFontMetricsF(titleFont).lineSpacing();
      drawLines(p, titleFont, accent, t.title, box, box.bottom() - hintH - titleH, 1);
      drawLines(p, hintFont, muted(), t.hint, box, box.bottom() - hintH, 2);
    }
  }

 private:
  DoorFace* face_;
};

// There are two pictures, one cropped (cover) and one fitted (contain); setPicture shows exactly
// one of them.
DoorFace::DoorFace(bool live, QWidget* parent) : QWidget(parent), live_(live) {
  picture_ = makePicture(ImageFit::cover, this);
  contained_ = makePicture(ImageFit::contain, this);
  contained_->hide();
  // The overlay is created last, so it starts above both pictures.
  overlay_ = new DoorOverlay(this);
}

void DoorFace::setTexts(Texts texts) {
  texts_ = std::move(texts);
  overlay_->update();
}

void DoorFace::setPicture(const QString& url, bool contain) {
  NetworkImage* shown = contain ? contained_ : picture_;
  NetworkImage* other = contain ? picture_ : contained_;
  // Clearing the other picture's URL keeps a stale image from reappearing if that picture is shown
  // again later.
  other->setUrl(QString());
  other->hide();
  shown->setUrl(url);
  shown->show();
  // Showing a picture can reorder siblings, so the overlay is raised to stay on top.
  overlay_->raise();
}

// The pictures and the overlay all fill the face exactly.
void DoorFace::resizeEvent(QResizeEvent*) {
  picture_->setGeometry(rect());
  contained_->setGeometry(rect());
  overlay_->setGeometry(rect());
}

void DoorFace::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor::fromRgba(kThemeOutline), 1));
  p.setBrush(QColor::fromRgba(kThemeSurfaceHighest));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kDoorRadius, kDoorRadius);
}

// ---- Header

Header::Header(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 0, 0);
}

void Header::update(bool compact, const QString& name, const QString& bellTooltip, int unread,
                    const QString& searchTooltip, const QString& switchTooltip) {
  // Any change of layout or text rebuilds the row. A change of unread count alone only updates the
  // badge on the bell, which is buttons_[1].
  const bool rebuild = compact_ != compact || name_ != name || bellTooltip_ != bellTooltip ||
                       searchTooltip_ != searchTooltip || switchTooltip_ != switchTooltip;
  if (!rebuild) {
    if (HubIconButton* bell = buttons_.value(1)) bell->setBadgeCount(unread);
    return;
  }
  compact_ = compact;
  name_ = name;
  bellTooltip_ = bellTooltip;
  searchTooltip_ = searchTooltip;
  switchTooltip_ = switchTooltip;
  // Old items are deleted at once, and their widgets later through deleteLater. The brand column's
  // nested layout is emptied the same way before its item is deleted.
  while (QLayoutItem* item = row_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    if (QLayout* l = item->layout()) {
      while (QLayoutItem* inner = l->takeAt(0)) {
        if (QWidget* w = inner->widget()) w->deleteLater();
        delete inner;
      }
    }
    delete item;
  }
  buttons_.clear();
  const double size = compact ? 34 : 40;
  const int spacing = compact ? 6 : 10;
  row_->setSpacing(spacing);
  // buttons_ order is back, bell, search, switch; the bell's badge update above relies on this.
  buttons_.append(new HubIconButton(KitIcon::chevronLeft, actions_.back, std::nullopt, 0, size));
  row_->addWidget(buttons_.back());
  auto* brand = new QVBoxLayout();
  brand->setSpacing(2);
  brand->addWidget(new HubBrandMark(compact ? 30 : 40), 0, Qt::AlignLeft);
  // The profile name shows only in the wide header, under the brand mark.
  if (!compact && !name.isEmpty())
    brand->addWidget(
        new KitLabel(name, kitFont(type::captionSemibold), QColor::fromRgba(kThemeTextFaint)));
  row_->addLayout(brand, 1);
  buttons_.append(new HubIconButton(KitIcon::bell, actions_.notifications, bellTooltip, unread, size));
  buttons_.append(new HubIconButton(KitIcon::search, actions_.search, searchTooltip, 0, size));
  buttons_.append(new HubIconButton(KitIcon::repeat, actions_.switchPlaylist, switchTooltip, 0, size));
  // Starts at 1 because the back button was already placed before the brand column.
  for (int i = 1; i < buttons_.size(); ++i) row_->addWidget(buttons_[i]);
}

// ---- Continue tiles

namespace {

class ContinueFace : public QWidget {
 public:
  ContinueFace(const WatchProgress& entry, QString badge, QString category, QWidget* parent)
      : QWidget(parent),
        live_(entry.type == ContentType::live),
        title_(entry.title),
        badge_(std::move(badge)),
        category_(std::move(category)),
        share_(std::clamp(entry.fraction(), 0.0, 1.0)) {
    // Live channels usually carry logos, so they are fitted; films and episodes are cropped to
    // fill.
    picture_ = makePicture(live_ ? ImageFit::contain : ImageFit::cover, this);
    picture_->setRadius(14);
    // A missing image becomes an empty URL.
    picture_->setUrl(entry.imageUrl.value_or(QString()).trimmed());
    overlay_ = new Overlay(this);
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    picture_->setGeometry(rect());
    overlay_->setGeometry(rect());
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(kThemeOutline), 1));
    p.setBrush(QColor::fromRgba(kThemeSurfaceHighest));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
  }

 private:
  class Overlay : public QWidget {
   public:
    explicit Overlay(ContinueFace* face) : QWidget(face), f_(face) {
      setAttribute(Qt::WA_TransparentForMouseEvents);
    }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      const QRectF r(rect());
      QPainterPath clip;
      clip.addRoundedRect(r, 14, 14);
      p.setClipPath(clip);
      QLinearGradient shade(r.topLeft(), r.bottomLeft());
      shade.setColorAt(0.35, themeColor(kThemeBackground, 20));
      shade.setColorAt(1, themeColor(kThemeBackground, 230));
      p.fillPath(clip, shade);
      const QColor accent = paletteAccent(palette());
      // Badge at the top right.
      const QFont badgeFont = kitFont(type::tinyHeavy, 0.4);
      const QFontMetricsF bm(badgeFont);
      // The badge is the text plus 14 px, at most 60% of the tile; its text is elided 10 px
      // narrower than the pill.
      const double bw = std::min(r.width() * 0.6, bm.horizontalAdvance(f_->badge_) + 14);
      // The pill sits 8 px from the top and right edges, with its ends fully rounded.
      const QRectF badge(r.right() - bw - 8, 8, bw, bm.height() + 6);
      p.setPen(Qt::NoPen);
      // Live badges are accent-filled with background-coloured text; the rest are dark with light
      // text.
      p.setBrush(f_->live_ ? accent : themeColor(kThemeSurface, 220));
      p.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
      p.setFont(badgeFont);
      p.setPen(f_->live_ ? QColor::fromRgba(kThemeBackground) : light());
      p.drawText(badge, Qt::AlignCenter, elidedText(bm, f_->badge_, bw - 10));
      // Title and category at the bottom left.
      const QRectF box = r.adjusted(12, 0, -12, -12);
      const QFont titleFont =
          kitFont(r.height() >= 140 ? type::bodyLargeHeavyHeading : type::labelHeavyHeading);
      const QFont catFont = kitFont(type::noteSemibold);
      const double catH = QFontMetricsF(catFont).lineSpacing();
      const double titleH = QFontMetricsF(titleFont).lineSpacing();
      drawLines(p, titleFont, light(), f_->title_, box, box.bottom() - catH - titleH, 1);
      drawLines(p, catFont, muted(), f_->category_, box, box.bottom() - catH, 1);
      // Progress along the bottom edge.
      const QRectF track(0, r.height() - 3, r.width(), 3);
      p.fillRect(track, QColor::fromRgba(kThemeProgressTrack));
      // The fill width is share × width; for example, 0.25 on a 240 px tile gives 60 px.
      p.fillRect(QRectF(0, track.top(), r.width() * f_->share_, 3), accent);
    }

   private:
    ContinueFace* f_;
  };

  bool live_;
  QString title_;
  QString badge_;
  QString category_;
  double share_;
  NetworkImage* picture_ = nullptr;
  QWidget* overlay_ = nullptr;
};

}  // namespace

ContinueTile::ContinueTile(const WatchProgress& entry, const QString& badge,
                           const QString& category, ContinueTileSize size,
                           std::function<void()> onResume, std::function<void()> onRemove,
                           QWidget* parent)
    : QWidget(parent) {
  // The ring lies inside the tile's size: the strip is as high as its tiles and scrolls sideways
  // only, so a ring past that height would be cut.
  setFixedSize(int(size.width), int(size.height));
  // The tile and its remove button are one group: Up or Left from the tile reaches the button.
  auto* group = new FocusTraversalGroup(
      std::make_unique<CornerButtonFocusPolicy>(QLatin1String(kFocusMarkContinueTile),
                                                QLatin1String(kFocusMarkContinueRemove),
                                                Qt::TopLeftCorner),
      nullptr, this);
  group->setGeometry(rect());
  // The face gets a 2 px ring with radius 16 and does not zoom on focus. Zooming would spill past
  // the strip's fixed height.
  tile_ = wrapTile(new ContinueFace(entry, badge, category, nullptr), std::move(onResume), 16, 2,
                   false, group);
  // Keys reach the remove button's action from the tile too (Delete, menu, held select).
  FocusableTile::Options keys = tile_->options();
  keys.onLongPress = onRemove;
  // Marked focus nodes let CornerButtonFocusPolicy find the tile and the remove button within the
  // group.
  keys.focusNode = new FocusNode(QLatin1String(kFocusMarkContinueTile), this);
  tile_->setOptions(std::move(keys));
  tile_->setGeometry(rect());
  // The disc is 14 px larger than its icon: a 16 icon gives a 30 px disc of radius 15, and the
  // ring's radius adds 4.
  const int button = int(size.removeIcon) + 14;
  auto* face = new KitIconDisc(KitIcon::close, button, button / 2.0, size.removeIcon);
  face->setColors(themeColor(kThemeBackground, 200), QColor::fromRgba(kThemeOutline), light());
  remove_ = wrapTile(face, std::move(onRemove), button / 2.0 + 4, 2, false, group);
  FocusableTile::Options removeKeys = remove_->options();
  removeKeys.focusNode = new FocusNode(QLatin1String(kFocusMarkContinueRemove), this);
  remove_->setOptions(std::move(removeKeys));
  // Placed at the top-left corner, inside the tile. It is raised so it stays above the resume tile
  // it overlaps.
  placeAround(remove_, QRect(10, 10, button, button));
  remove_->raise();
}

ContinueStrip::ContinueStrip(std::function<void()> onSeeAll, QWidget* parent)
    : QWidget(parent), onSeeAll_(std::move(onSeeAll)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* head = new QWidget(this);
  head->setFixedHeight(26);
  auto* headRow = new QHBoxLayout(head);
  headRow->setContentsMargins(0, 0, 0, 0);
  title_ = new KitLabel(QString(), kitFont(type::subtitleHeavyHeading, -0.2), light());
  headRow->addWidget(title_, 1);
  seeAllLabel_ = new KitLabel(QString(), kitFont(type::labelHeavy),
                              QColor::fromRgba(kDefaultAccent), Qt::AlignCenter);
  // The see-all tile shares the callback kept in onSeeAll_.
  seeAll_ = wrapTile(seeAllLabel_, onSeeAll_, 10, 3, false, head);
  headRow->addWidget(seeAll_);
  column->addWidget(head);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The row widget is sized by hand in setEntries, so the scroll area must not stretch it.
  scroll_->setWidgetResizable(false);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  row_ = new QWidget();
  scroll_->setWidget(row_);
  row_->setAutoFillBackground(false);  // setWidget turns it on
  column->addWidget(scroll_, 1);
}

void ContinueStrip::setEntries(const QList<WatchProgress>& entries, const QStringList& badges,
                               const QStringList& categories, ContinueTileSize size,
                               const Texts& texts,
                               std::function<void(const WatchProgress&)> onResume,
                               std::function<void(const WatchProgress&)> onRemove) {
  title_->setText(texts.title);
  seeAllLabel_->setText(texts.seeAll);
  seeAllLabel_->setColor(paletteAccent(palette()));
  // A fixed width of the text plus 12 keeps the ring around the label from hugging the text.
  seeAllLabel_->setFixedWidth(seeAllLabel_->sizeHint().width() + 12);
  // The key covers tile height plus, per entry, id, position, update time, badge, category and
  // image. When nothing shown changes, the tiles, and the focus on them, are left alone.
  QStringList key{QString::number(size.height)};
  for (int i = 0; i < entries.size(); ++i) {
    const WatchProgress& e = entries[i];
    key << e.id + QLatin1Char('|') + QString::number(e.positionMs) + QLatin1Char('|') +
               QString::number(e.updatedAt.microsecondsSinceEpoch()) + QLatin1Char('|') +
               badges.value(i) + categories.value(i) + e.imageUrl.value_or(QString());
  }
  if (key == shownKey_) return;
  shownKey_ = key;
  // Focus inside the strip moves to the tile now at the same place.
  int focusedAt = -1;
  // Records the last tile whose body or remove button has focus.
  for (int i = 0; i < tiles_.size(); ++i)
    if (tiles_[i]->tile()->hasFocus() || tiles_[i]->removeButton()->hasFocus()) focusedAt = i;
  // Old tiles are deleted immediately, before the new row is built.
  qDeleteAll(tiles_);
  tiles_.clear();
  const int gap = int(size.gap);
  int x = 0;
  for (int i = 0; i < entries.size(); ++i) {
    // Copied so each tile's callbacks hold their own entry after the list changes.
    const WatchProgress entry = entries[i];
    auto* tile = new ContinueTile(
        entry, badges.value(i), categories.value(i), size,
        [onResume, entry] { onResume(entry); }, [onRemove, entry] { onRemove(entry); }, row_);
    tile->move(x, 0);
    tile->show();
    x += tile->width() + gap;
    tiles_.append(tile);
  }
  // Width is the tiles plus the gaps between them, with no trailing gap; an empty list gives 0.
  row_->resize(std::max(0, x - gap), int(size.height));
  if (focusedAt >= 0 && !tiles_.isEmpty())
    tiles_[std::min<int>(focusedAt, int(tiles_.size()) - 1)]->tile()->setFocus(Qt::OtherFocusReason);
}

// ---- DoorArea

namespace {

class ActionFace : public QWidget {
 public:
  ActionFace(KitIcon icon, bool dot, QWidget* parent) : QWidget(parent), icon_(icon), dot_(dot) {}
  void setLabel(const QString& label) {
    // Labels are always shown in upper case.
    label_ = label.toUpper();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.setPen(QPen(QColor::fromRgba(kThemeOutline), 1));
    p.setBrush(QColor::fromRgba(kThemeSurfaceHighest));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    const QFont font = kitFont(type::captionHeavy, 0.8);
    const QFontMetricsF m(font);
    const double iconSize = 20;
    const bool side = r.height() < 64;  // the 52 px row: icon beside its label
    // Capped so the icon, the text and 36 px of margins fit the face's width.
    const double textW = std::min(m.horizontalAdvance(label_), r.width() - iconSize - 36);
    QRectF iconRect;
    QRectF textRect;
    if (side) {
      // Side by side, the icon, a 10 px gap and the label are centred together as one group.
      const double total = iconSize + 10 + textW;
      const double left = r.center().x() - total / 2;
      iconRect = QRectF(left, r.center().y() - iconSize / 2, iconSize, iconSize);
      textRect = QRectF(iconRect.right() + 10, r.top(), textW + 1, r.height());
    } else {
      // Otherwise the icon sits just above the centre line and the label just below it.
      iconRect = QRectF(r.center().x() - iconSize / 2, r.center().y() - iconSize - 2, iconSize,
                        iconSize);
      textRect = QRectF(r.left() + 8, r.center().y() + 4, r.width() - 16, m.height());
    }
    paintKitIcon(p, icon_, iconRect, iconSize, light());
    // Only the third action gets the dot, set from the constructor's index.
    if (dot_) {
      p.setPen(Qt::NoPen);
      p.setBrush(paletteAccent(palette()));
      // A 3.5 px accent dot on the icon's top-right corner.
      p.drawEllipse(QPointF(iconRect.right() + 1, iconRect.top() + 1), 3.5, 3.5);
    }
    p.setFont(font);
    p.setPen(light());
    p.drawText(textRect, (side ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter,
               elidedText(m, label_, textRect.width()));
  }

 private:
  KitIcon icon_;
  bool dot_;
  QString label_;
};

}  // namespace

DoorArea::DoorArea(Actions actions, QWidget* parent) : QWidget(parent) {
  liveFace_ = new DoorFace(true);
  movieFace_ = new DoorFace(false);
  seriesFace_ = new DoorFace(false);
  doors_ = {wrapTile(liveFace_, actions.openLive, kDoorRadius + 3, 3, true, this),
            wrapTile(movieFace_, actions.movies, kDoorRadius + 3, 3, true, this),
            wrapTile(seriesFace_, actions.series, kDoorRadius + 3, 3, true, this)};
  // The hub takes the keys on its live door.
  focus::setEntryFocus(doors_[0]);
  // The accent frame that marks the live door at all times.
  new HubTealFocusDecoration(doors_[0]);
  // The disc is a child of the live face, so it moves with the door; its size and place come from
  // placePlay.
  play_ = new PlayButton(liveFace_);
  // The filter catches the live face's resizes so the disc follows them.
  liveFace_->installEventFilter(this);
  // playHero may be empty, so it is checked before the call.
  connect(play_, &QAbstractButton::clicked, this, [run = actions.playHero] {
    if (run) run();
  });
  // The three actions are favourites, multiview and settings, in that order; the settings face
  // carries the dot.
  const KitIcon icons[] = {KitIcon::heart, KitIcon::grid, KitIcon::sliders};
  const std::function<void()> runs[] = {actions.favorites, actions.multiview, actions.settings};
  for (int i = 0; i < 3; ++i) {
    auto* face = new ActionFace(icons[i], i == 2, nullptr);
    actionFaces_.append(face);
    actions_.append(wrapTile(face, runs[i], 17, 3, true, this));
  }
  strip_ = new ContinueStrip(actions.seeAll, this);
  // The strip stays hidden until relayout finds a strip height above zero.
  strip_->hide();
}

// The play disc in the middle of the live door. The door's face takes its size from the door's
// own layout, later than the doors are placed: the disc follows each size the face takes.
void DoorArea::placePlay() {
  const QSize live = liveFace_->size();
  // The disc is 48 px on faces under 200 high, 68 from 280, and otherwise 56, always centred on
  // the face.
  const int playSize = live.height() < 200 ? 48 : (live.height() >= 280 ? 68 : 56);
  play_->setGeometry(live.width() / 2 - playSize / 2, live.height() / 2 - playSize / 2, playSize,
                     playSize);
  play_->raise();
}

bool DoorArea::eventFilter(QObject* watched, QEvent* event) {
  // The event is not consumed; the face still handles its own resize.
  if (watched == liveFace_ && event->type() == QEvent::Resize) placePlay();
  return QWidget::eventFilter(watched, event);
}

void DoorArea::setActionLabels(const QStringList& labels) {
  // Missing labels become empty, so a short list blanks the remaining faces.
  for (int i = 0; i < actionFaces_.size(); ++i)
    static_cast<ActionFace*>(actionFaces_[i])->setLabel(labels.value(i));
}

void DoorArea::setShape(bool stacked, bool tall, bool hasEntries) {
  // Unchanged flags skip the full relayout.
  if (stacked == stacked_ && tall == tall_ && hasEntries == hasEntries_) return;
  stacked_ = stacked;
  tall_ = tall;
  hasEntries_ = hasEntries;
  relayout();
}

void DoorArea::setCover(std::optional<QRectF> cover) {
  // The same early return applies to an unchanged cover.
  if (cover == cover_) return;
  cover_ = cover;
  relayout();
}

// How far the action row, from `rowTop` to `rowBottom` in the area, reaches into the cover below
// it, with the ring's zoom and some room. A cover reaching up past the row's top is left to the
// focus rules, which pass over what it hides.
double DoorArea::rowIntoCover(double rowTop, double rowBottom, double left, double width) const {
  // Without a cover or a window, nothing is taken from the doors.
  if (!cover_ || !window()) return 0;
  constexpr double kRoom = 8;
  // The cover is held in window coordinates; subtracting the area's window position brings it into
  // the area's own coordinates.
  const QRectF cover = cover_->translated(-focus::windowRect(this).topLeft());
  // No horizontal overlap, or a cover starting at or above the row's top, takes nothing.
  if (cover.right() <= left || cover.left() >= left + width || cover.top() <= rowTop) return 0;
  const double bottom = rowBottom + FocusableTile::zoomOverflow(rowBottom - rowTop);
  // For example, a row bottom of 300, a zoom overflow of 4 and a cover top of 310 give 304 − 302 =
  // 2 px to take from the doors.
  return std::max(0.0, bottom - (cover.top() - kRoom));
}

HubAreaLayout DoorArea::layout() const {
  const QSizeF area(size());
  return stacked_ ? stackedHubLayout(area, hasEntries_, tall_)
                  : wideHubLayout(area, hasEntries_, tall_);
}

void DoorArea::resizeEvent(QResizeEvent*) { relayout(); }

void DoorArea::relayout() {
  const HubAreaLayout l = layout();
  const double left = l.contentLeft;
  const double width = l.contentWidth;
  const double actionH = 52;
  // Room above the doors for a focused door's zoom and ring, which the area would cut.
  const double top = 6;
  // The doors get the block minus the 6 px top room, the 8 px gap and the 52 px action row; a 400
  // block gives 334.
  double doorsH = std::max(0.0, l.doorsHeight - 8 - actionH - top);
  // The doors shrink by however far the action row would reach into the cover, which lifts the
  // action row clear of it.
  doorsH = std::max(0.0, doorsH - rowIntoCover(top + doorsH + 8, top + doorsH + 8 + actionH, left,
                                               width));
  const auto place = [](QWidget* w, double x, double y, double wd, double ht) {
    // Negative sizes are clamped to zero before rounding to whole pixels.
    w->setGeometry(QRectF(x, y, std::max(0.0, wd), std::max(0.0, ht)).toRect());
  };
  if (stacked_) {
    // Live door (flex 6) over the movies and series row (flex 5), 8 apart.
    const double liveH = std::max(0.0, (doorsH - 8) * 6 / 11);
    place(doors_[0], left, top, width, liveH);
    const double rowY = top + liveH + 8;
    const double rowH = std::max(0.0, doorsH - 8 - liveH);
    const double half = (width - 10) / 2;
    place(doors_[1], left, rowY, half, rowH);
    place(doors_[2], left + half + 10, rowY, half, rowH);
  } else {
    // One row: live (flex 11), movies (5), series (5), 12 apart.
    const double unit = std::max(0.0, width - 24) / 21;
    place(doors_[0], left, top, unit * 11, doorsH);
    place(doors_[1], left + unit * 11 + 12, top, unit * 5, doorsH);
    place(doors_[2], left + unit * 16 + 24, top, unit * 5, doorsH);
  }
  const double actionY = top + doorsH + 8;
  // Three equal action tiles with two 8 px gaps between them.
  const double actionW = (width - 16) / 3;
  for (int i = 0; i < 3; ++i) place(actions_[i], left + i * (actionW + 8), actionY, actionW, actionH);
  // Called here too because the face may already have its final size, in which case no later
  // resize event would come.
  placePlay();
  strip_->setVisible(l.stripHeight > 0);
  // The strip is placed from the unreduced doorsHeight, so shrinking the doors for a cover leaves
  // the strip where it was.
  if (l.stripHeight > 0) place(strip_, left, l.doorsHeight + l.gap, width, l.stripHeight);
}

// ---- Footer

Footer::Footer(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  // A catalogue load may take minutes: the bar moves on the spinners' few frames a second (a
  // busy QProgressBar repaints at the style's rate, about thirty).
  bar_ = new BusyBar(this);
  bar_->hide();
  column->addWidget(bar_);
  first_ = new KitLabel(QString(), kitFont(type::captionSemibold),
                        QColor::fromRgba(kThemeTextFaint), Qt::AlignCenter);
  second_ = new KitLabel(QString(), kitFont(type::captionSemibold),
                         QColor::fromRgba(kThemeTextFaint), Qt::AlignCenter);
  column->addWidget(first_);
  column->addWidget(second_);
}

void Footer::update(const QString& label, const QString& expiry, const QString& name,
                    bool loading, bool compact) {
  // The bar shows only while loading.
  bar_->setVisible(loading);
  const QString head = label + QStringLiteral(" : ") + expiry;
  // Compact footers use two lines, label with expiry over the name. Wide footers use one line,
  // with " · name" appended when the name is non-empty.
  if (compact) {
    first_->setText(head);
    second_->setText(name);
    second_->show();
  } else {
    first_->setText(name.isEmpty() ? head : head + QStringLiteral(" · ") + name);
    second_->setText(QString());
    second_->hide();
  }
}

QString Footer::text() const {
  // The second line counts only while it is not hidden, joined to the first with a newline.
  return second_->isHidden() ? first_->text() : first_->text() + QLatin1Char('\n') + second_->text();
}

}  // namespace orvane::hub
