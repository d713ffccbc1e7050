/*
 * Paints and lays out the detail page's top hero, rating row and play bar. The hero asks the
 * shared loader for two decodes of one address: the 480x270 one is blurred once into backdrop_,
 * and the 360x540 one becomes poster_. Each paint then draws the stored images with no further
 * decoding: a surface fill, the zoomed and darkened backdrop, the poster centred in a 2:3 box, a
 * vertical veil and the kind pill. The rating row hides its star and value when showsRating
 * rejects the text. The play bar wraps a KitPill in a FocusableTile and paints the glow behind it.
 */
#include "ui/content_detail.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "core/utils/text_rules.h"
#include "ui/focus/focusable_tile.h"
#include "ui/hub_icon_button.h"
#include "ui/images/network_image.h"
#include "ui/images/network_image_loader.h"
#include "ui/kit_parts.h"
#include "ui/theme/app_decorations.h"
#include "ui/theme/app_gradients.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// The sigma is in pixels of the 480x270 backdrop decode. The zoom draws the backdrop 12% larger
// than the hero, centred on it.
constexpr double kBlurSigma = 18;
constexpr double kBackdropZoom = 1.12;

// One horizontal box pass of `radius` over premultiplied ARGB rows.
void boxPass(QImage& image, int radius) {
  const int w = image.width();
  const int h = image.height();
  // A copy of the row is needed because line is overwritten while the window still reads the
  // original pixels.
  std::vector<QRgb> row(w);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::copy(line, line + w, row.begin());
    int sum[4] = {0, 0, 0, 0};
    auto add = [&](QRgb p, int sign) {
      sum[0] += sign * qRed(p);
      sum[1] += sign * qGreen(p);
      sum[2] += sign * qBlue(p);
      sum[3] += sign * qAlpha(p);
    };
    const int span = 2 * radius + 1;
    for (int i = -radius; i <= radius; ++i) add(row[std::clamp(i, 0, w - 1)], 1);
    for (int x = 0; x < w; ++x) {
      line[x] = qRgba(sum[0] / span, sum[1] / span, sum[2] / span, sum[3] / span);
      add(row[std::clamp(x + radius + 1, 0, w - 1)], 1);
      add(row[std::clamp(x - radius, 0, w - 1)], -1);
    }
  }
}

QImage transposed(const QImage& image) {
  // The matrix (0,1,1,0) swaps x and y. Horizontal passes on the result therefore blur the former
  // columns, and a second transpose restores the orientation.
  return image.transformed(QTransform(0, 1, 1, 0, 0, 0));
}

}  // namespace

QImage ContentDetailHero::blurred(const QImage& source, double sigma) {
  if (source.isNull()) return source;
  QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Three box passes of this radius come close to a gaussian of `sigma`.
  const int radius = std::max(1, int(std::lround(std::sqrt(12 * sigma * sigma / 3 + 1) / 2)));
  // The first round blurs rows and transposes; the second blurs the former columns and transposes
  // back.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 3; ++i) boxPass(image, radius);
    image = transposed(image);
  }
  return image;
}

ContentDetailHero::ContentDetailHero(const QString& kindLabel, const QString& imageUrl,
                                     QWidget* parent)
    : QWidget(parent), kindLabel_(kindLabel) {
  setFixedHeight(kHeight);
  // paintEvent fills the whole rect first, so Qt need not clear the background.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // An address the loader will not fetch leaves requested_ false, and only the fills, veil and
  // pill are drawn.
  if (!NetworkImageLoader::isFetchable(imageUrl)) return;
  auto& loader = NetworkImageLoader::shared();
  requested_ = true;
  // The backdrop is blurred from a small decode: the blur hides the detail anyway.
  loader.load(imageUrl, QSize(480, 270), this, [this](const QImage& image) {
    // A failed backdrop decode is ignored. A null poster is stored but never drawn.
    if (image.isNull()) return;
    backdrop_ = blurred(image, kBlurSigma);
    update();
  });
  loader.load(imageUrl, QSize(360, 540), this, [this](const QImage& image) {
    poster_ = image;
    update();
  });
}

void ContentDetailHero::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF r = rect();
  const QColor page = QColor::fromRgba(kThemeBackground);
  p.fillRect(r, QColor::fromRgba(kThemeSurface));
  if (!backdrop_.isNull()) {
    const QSizeF zoomed = r.size() * kBackdropZoom;
    // The zoomed rect is clipped to the hero's height only; the 2000-pixel widening leaves the
    // sides unclipped. For a 1000x340 hero: zoomed is 1120x380.8 at y -20.4, so it becomes x
    // -60..1060 and y 0..340 before the cover fit.
    paintFitted(p, backdrop_, QRectF(r.center() - QPointF(zoomed.width() / 2, zoomed.height() / 2),
                                     zoomed).intersected(r.adjusted(-2000, 0, 2000, 0)),
                ImageFit::cover);
    p.fillRect(r, withOpacity(page, 0.6));
  }
  if (!poster_.isNull()) {
    // The box is 20 below the top with 20 spare beneath. At height 340 it is 200x300, and a
    // 360x540 picture scales by 0.556 to fill it exactly. A 480x270 picture scales by 0.417 to
    // 200x112.5 and sits centred vertically.
    const double h = r.height() - 40;
    const QSizeF box(h * 2 / 3, h);
    const QRectF frame(r.center().x() - box.width() / 2, 20, box.width(), box.height());
    // The picture fitted whole inside the 2:3 box, on the card fill, with a shadow.
    const double scale = std::min(box.width() / poster_.width(), box.height() / poster_.height());
    const QSizeF drawn = QSizeF(poster_.size()) * scale;
    const QRectF shown(frame.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
    // The shadow is painted before the clip, so it spreads outside the rounded card.
    paintBoxShadows(p, shown, 16, {BoxShadow{themeColor(kThemeScrim, 150), {0, 12}, 32, 0}});
    QPainterPath clip;
    clip.addRoundedRect(shown, 16, 16);
    p.save();
    p.setClipPath(clip);
    // The card fill shows through any transparent parts of the poster.
    p.fillRect(shown, QColor::fromRgba(kThemeSurfaceHighest));
    p.drawImage(shown, poster_);
    p.restore();
  }
  // The veil darkens the top by 33%, is clear from 35% down, and darkens the bottom by 53%.
  QLinearGradient veil(r.topLeft(), r.bottomLeft());
  veil.setColorAt(0, withOpacity(page, 0.33));
  veil.setColorAt(0.35, withOpacity(page, 0));
  veil.setColorAt(1, withOpacity(page, 0.53));
  p.fillRect(r, veil);

  // The kind pill at the top right.
  const QFont font = kitFont(type::tinyBold, 0.8);
  const QFontMetricsF m(font);
  const QString label = kindLabel_.toUpper();
  // The width is 12 padding, a 6 dot, an 8 gap, the text and 12 padding. The text therefore starts
  // at left+26, and a radius of 13 (half the 26 height) rounds the ends fully.
  const double pillW = 12 + 6 + 8 + m.horizontalAdvance(label) + 12;
  const QRectF pill(r.right() - 16 - pillW, 8, pillW, 26);
  p.setPen(QPen(themeColor(kThemeGlass, 61), 1));
  p.setBrush(withOpacity(page, 0.65));
  p.drawRoundedRect(pill, 13, 13);
  p.setPen(Qt::NoPen);
  p.setBrush(paletteAccent(palette()));
  p.drawEllipse(QRectF(pill.left() + 12, pill.center().y() - 3, 6, 6));
  p.setFont(font);
  p.setPen(QColor::fromRgba(kThemeTextLight));
  // Offsetting by half of ascent minus descent centres the text's ink vertically on the pill.
  p.drawText(QPointF(pill.left() + 26, pill.center().y() + (m.ascent() - m.descent()) / 2), label);
}

// Only the exact text "0" after trimText is rejected, so a value such as "0.0" is still shown.
bool ContentRatingRow::showsRating(const std::optional<QString>& rating) {
  if (!rating) return false;
  const QString trimmed = trimText(*rating);
  return !trimmed.isEmpty() && trimmed != QLatin1String("0");
}

ContentRatingRow::ContentRatingRow(std::optional<QString> rating, const QString& ratingLabel,
                                   std::function<void()> onToggleWatchlist, bool inWatchlist,
                                   QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 8, 12, 0);
  row->setSpacing(0);
  // Without a rating the row holds only the stretch and the bookmark, which stays at the right.
  ratingShown_ = showsRating(rating);
  if (ratingShown_) {
    const QColor gold = QColor::fromRgba(kThemeGold);
    auto* star = new KitIconDisc(KitIcon::star, 22, 0, 22, this);
    star->setColors(Qt::transparent, QColor(), gold);
    row->addWidget(star);
    row->addSpacing(4);
    auto* value = new KitLabel(trimText(*rating), kitFont(type::titleBold), gold,
                               Qt::AlignLeft | Qt::AlignVCenter, this);
    value->setObjectName(QStringLiteral("ratingValue"));
    row->addWidget(value);
    row->addSpacing(8);
    row->addWidget(new KitLabel(ratingLabel, kitFont(type::captionMedium),
                                QColor::fromRgba(kThemeTextFaint), Qt::AlignLeft | Qt::AlignVCenter,
                                this));
  }
  row->addStretch(1);
  bookmark_ = new HubIconButton(inWatchlist ? KitIcon::bookmarkFilled : KitIcon::bookmark,
                                std::move(onToggleWatchlist), std::nullopt, 0, 40, this);
  row->addWidget(bookmark_);
}

// Only the icon changes; the toggle callback given at construction stays the same.
void ContentRatingRow::setInWatchlist(bool inWatchlist) {
  bookmark_->setIcon(inWatchlist ? KitIcon::bookmarkFilled : KitIcon::bookmark);
}

QString ContentPlayBar::label() const { return pill_->label(); }

void ContentPlayBar::setLabel(const QString& label) { pill_->setLabel(label); }

ContentPlayBar::ContentPlayBar(const QString& label, std::function<void()> onPressed,
                               QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 8, 20, 14);
  const QColor accent = paletteAccent(palette());
  PillLook look;
  look.text = QColor::fromRgba(kThemeBackground);
  look.font = kitFont(type::bodyHeavy);
  look.icon = KitIcon::play;
  look.iconSize = 22;
  look.height = 52;
  look.radius = 26;
  look.minWidth = 188;
  look.maxWidth = 420;
  // The accent is captured once at construction, so the fill keeps this accent even if the palette
  // changes later.
  look.paintFill = [accent](QPainter& painter, const QRectF& rect) {
    painter.fillRect(rect, AppGradients::cta(accent, rect));
  };
  auto* pill = new KitPill(label, look);
  pill_ = pill;
  FocusableTile::Options options;
  options.onTap = std::move(onPressed);
  // A corner radius of 29 is the pill's 26 plus the 3 padding, so the tile's corners run
  // concentric with the pill.
  options.borderRadius = CornerRadii::all(29);
  options.autofocus = true;
  options.padding = QMargins(3, 3, 3, 3);
  tile_ = new FocusableTile(pill, std::move(options), this);
  tile_->setObjectName(QStringLiteral("playBar"));
  row->addStretch(1);
  row->addWidget(tile_);
  row->addStretch(1);
}

void ContentPlayBar::paintEvent(QPaintEvent*) {
  // The glow lies behind the tile, where the bar itself has room to draw it.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Shrinking the tile's geometry by its 3 padding gives the pill's rect in the bar's coordinates.
  // The bar paints before its children, so the glow lies under the tile.
  const QRectF pill = QRectF(tile_->geometry()).adjusted(3, 3, -3, -3);
  paintBoxShadows(p, pill, pill.height() / 2, AppDecorations::glow(paletteAccent(palette()), 0.7));
}

}  // namespace orvane
