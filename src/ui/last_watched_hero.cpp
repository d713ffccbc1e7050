/*
 * Builds the last-watched banner. The constructor takes the cover URL (or the logo URL when there
 * is no cover), the bottom line and the dense flag from Params, and passes them to a private
 * HeroFace. That face is wrapped in a FocusableTile with a fixed banner height. HeroFace asks for
 * its cover on resizes that need a new pixel width, and repaints once the loader's callback stores
 * the image. Its paintEvent draws the whole banner in one pass, and on each paint it asks the hero
 * through a stored reference whether the centre name shows.
 */
#include "ui/last_watched_hero.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/utils/text_rules.h"
#include "ui/elided_text.h"
#include "ui/focus/focusable_tile.h"
#include "ui/images/image_sizes.h"
#include "ui/images/network_image.h"
#include "ui/images/network_image_loader.h"
#include "ui/kit_icons.h"
#include "ui/kit_parts.h"
#include "ui/theme/app_decorations.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// Prefix shared by the name pill and the bottom line, so both start with the same mark followed by
// two spaces.
const QString kBolt = QStringLiteral("\u26A1  ");

// Draws every part of the banner itself instead of using child widgets; the strings are fixed at
// construction and only the cover image changes later.
class HeroFace : public QWidget {
 public:
  HeroFace(const LastWatchedHero& hero, QString name, QString label, QString bottom, QString url,
           bool dense)
      : hero_(hero),
        name_(std::move(name)),
        label_(std::move(label)),
        bottom_(std::move(bottom)),
        url_(std::move(url)),
        dense_(dense) {}

 protected:
  void resizeEvent(QResizeEvent*) override {
    // With an unfetchable URL or no width yet, no request is made and the sunken fill stays as the
    // background.
    if (!NetworkImageLoader::isFetchable(url_) || width() <= 0) return;
    // The request size depends only on the width and the pixel ratio (height 0), so a resize that
    // changes only the height never reloads.
    const QSize box(ImageSizes::coverWidth(width(), devicePixelRatioF()), 0);
    if (box == box_) return;
    box_ = box;
    // The image arrives later; storing it and calling update() lets the next paint draw it.
    NetworkImageLoader::shared().load(url_, box, this, [this](const QImage& image) {
      cover_ = image;
      update();
    });
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = paletteAccent(palette());
    const double radius = dense_ ? 16 : 22;
    // Inset by 0.75, half of the 1.5-pixel border pen, so the stroke drawn on r stays inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath clip;
    // The clip sits one pixel inside the border with a radius 2 smaller, so the cover and gradient
    // do not spill past the stroked outline.
    clip.addRoundedRect(r.adjusted(1, 1, -1, -1), radius - 2, radius - 2);
    // Saved and restored around the clip so the border and the foreground are not clipped.
    p.save();
    p.setClipPath(clip);
    p.fillRect(r, QColor::fromRgba(kThemeSunken));
    if (!cover_.isNull()) paintFitted(p, cover_, r, ImageFit::cover);
    // Goes from the scrim at the top to the background at 0.92 opacity at the bottom, which
    // darkens the area where the caption and play button sit.
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, themeColor(kThemeScrim, 60));
    shade.setColorAt(1, withOpacity(QColor::fromRgba(kThemeBackground), 0.92));
    p.fillRect(r, shade);
    p.restore();
    p.setPen(QPen(withOpacity(accent, 0.55), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, radius, radius);

    const QMarginsF pad = dense_ ? QMarginsF(14, 10, 14, 8) : QMarginsF(16, 12, 16, 10);
    const QRectF c = r.marginsRemoved(pad);
    // Top line: the red pill, then the name pill filling the rest.
    const QFont pillFont = kitFont(type::noteBlack, 1.1);
    const QFontMetricsF pm(pillFont);
    const QString label = label_.toUpper();
    const double pillH = 24;
    // Width is 10 inset + 7 dot + 6 gap + label advance + 12 inset; for example, a label 40 wide
    // gives a pill 75 wide.
    const QRectF red(c.left(), c.top(), 10 + 7 + 6 + pm.horizontalAdvance(label) + 12, pillH);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kThemeError));
    p.drawRoundedRect(red, pillH / 2, pillH / 2);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(red.left() + 10, red.center().y() - 3.5, 7, 7));
    p.setFont(pillFont);
    p.setPen(Qt::white);
    // Moving down by (ascent - descent) / 2 from the pill's centre puts the glyphs' visual middle
    // on its centre line; every text below is centred the same way.
    p.drawText(QPointF(red.left() + 23, red.center().y() + (pm.ascent() - pm.descent()) / 2),
               label);
    // Fills from 8 past the red pill to the right edge of the content, with the width clamped at 0
    // when the face is too narrow.
    const QRectF namePill(red.right() + 8, c.top(), std::max(0.0, c.right() - red.right() - 8),
                          pillH);
    p.setPen(QPen(themeColor(kThemeGlass, 61), 1));
    p.setBrush(withOpacity(QColor::fromRgba(kThemeBackground), 0.8));
    p.drawRoundedRect(namePill, pillH / 2, pillH / 2);
    const QFont nameFont = kitFont(type::noteHeavy, 0.6);
    const QFontMetricsF nm(nameFont);
    p.setFont(nameFont);
    p.setPen(QColor::fromRgba(kThemeTextLight));
    p.drawText(
        QPointF(namePill.left() + 12, namePill.center().y() + (nm.ascent() - nm.descent()) / 2),
        elidedText(nm, kBolt + name_.toUpper(), std::max(0.0, namePill.width() - 24)));

    const double button = dense_ ? 40 : 44;
    // The button is a square anchored to the bottom-right corner of the content.
    const QRectF play(c.right() - button, c.bottom() - button, button, button);
    // Only banners 128 or more tall have room between the pills and the button for the large name.
    if (hero_.showsCentreName()) {
      const QFont big = kitFont(type::headlineHeavyHeading, -1.2);
      const QFontMetricsF bm(big);
      // The name is centred vertically halfway between the bottom of the red pill and the top of
      // the play button.
      const double mid = (red.bottom() + play.top()) / 2;
      const QString text = elidedText(bm, name_.toUpper(), c.width());
      const QPointF at(c.center().x() - bm.horizontalAdvance(text) / 2,
                       mid + (bm.ascent() - bm.descent()) / 2);
      // Using a path gives bounds for sizing the shadow and lets the text be filled with the gold
      // brush.
      QPainterPath glyphs;
      glyphs.addText(at, big, text);
      paintBoxShadows(p, glyphs.boundingRect(), 4,
                      {BoxShadow{themeColor(kThemeScrim, 150), {0, 2}, 16, 0}});
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgba(kThemeGold));
      p.drawPath(glyphs);
    }
    paintBoxShadows(p, play, button / 2, AppDecorations::glow(accent, 0.4));
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(play);
    paintKitIcon(p, KitIcon::play, play.adjusted(2, 0, 2, 0), dense_ ? 26 : 28,
                 QColor::fromRgba(kThemeBackground));
    const QFont captionFont = kitFont(dense_ ? type::captionSemibold : type::labelSemibold);
    const QFontMetricsF cm(captionFont);
    p.setFont(captionFont);
    p.setPen(QColor::fromRgba(kThemeTextMuted));
    p.drawText(QPointF(c.left(), play.center().y() + (cm.ascent() - cm.descent()) / 2),
               elidedText(cm, bottom_, std::max(0.0, play.left() - 12 - c.left())));
  }

 private:
  const LastWatchedHero& hero_;
  QString name_;
  QString label_;
  QString bottom_;
  QString url_;
  bool dense_;
  // The last requested cover size; it starts empty, so the first resize with a fetchable URL
  // always loads.
  QSize box_;
  QImage cover_;
};

}  // namespace

LastWatchedHero::LastWatchedHero(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)) {
  const bool isDense = dense();
  // A padding given in Params overrides both defaults; dense banners have no side padding.
  const QMargins padding =
      params_.padding.value_or(isDense ? QMargins(0, 0, 0, 10) : QMargins(32, 0, 32, 10));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(padding);
  QString url = params_.item.cover.value_or(QString());
  // An empty cover also falls back to the logo; with neither, the URL stays empty.
  if (url.isEmpty()) url = params_.item.logo.value_or(QString());
  auto* face = new HeroFace(*this, params_.item.name, params_.label, bottomLine(), url, isDense);
  FocusableTile::Options options;
  options.onTap = params_.onTap;
  // The radii 16 and 22 match the face's own border radius for each density.
  options.borderRadius = CornerRadii::all(isDense ? 16 : 22);
  options.autofocus = params_.autofocus;
  options.scaleOnFocus = params_.scaleOnFocus;
  options.focusBorderWidth = 3;
  // The 3-pixel padding equals the focus border width.
  options.padding = QMargins(3, 3, 3, 3);
  tile_ = new FocusableTile(face, std::move(options), this);
  // The height is truncated to an int; the default is 148.
  tile_->setFixedHeight(int(bannerHeight()));
  layout->addWidget(tile_);
}

// Any explicit height makes the banner dense, even a tall one such as 200.
bool LastWatchedHero::dense() const { return params_.compact || params_.height.has_value(); }

QString LastWatchedHero::bottomLine() const {
  // A caption that is only whitespace counts as blank and falls back to the item name.
  const QString caption = trimText(params_.caption.value_or(QString()));
  return kBolt + (caption.isEmpty() ? params_.item.name : caption);
}

}  // namespace orvane
