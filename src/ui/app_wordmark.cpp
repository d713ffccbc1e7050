/*
 * Paints the product word with its first three letters in the accent colour and the rest in the
 * light text colour, either as its own widget or through the static paint for any rectangle. The
 * font and the line-box height are both derived from the font size times the app's text scale, so
 * sizeHint, minimumSizeHint and paint all measure the same box. paint elides the word to the
 * rectangle's width first, then splits it where the accent ends or where the ellipsis begins,
 * whichever comes first.
 */
#include "ui/app_wordmark.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <cmath>

#include "ui/elided_text.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

constexpr int kAccentLetters = 3;  // "Orv"

// Baseline inside a line box of `box` height: the font's ascent and descent scaled into it.
double baselineIn(const QFontMetricsF& fm, double top, double box) {
  // The ascent is scaled by box/natural. For example, ascent 16, descent 4 and a box of 21 put the
  // baseline at top + 16.8. With a zero natural height the baseline falls at the bottom of the
  // box.
  const double natural = fm.ascent() + fm.descent();
  return top + (natural > 0 ? fm.ascent() * box / natural : box);
}

}  // namespace

AppWordmark::AppWordmark(double fontSize, bool centered, QWidget* parent)
    : QWidget(parent), fontSize_(fontSize), centered_(centered) {
  setAccessibleName(word());
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

const QString& AppWordmark::word() {
  static const QString kWord = QStringLiteral("Orvane");
  return kWord;
}

QFont AppWordmark::wordmarkFont(double fontSize) {
  return makeAppFont(kSoraFamily, fontSize, 700, -0.4, appTextScale());
}

// The line box is 5 % taller than the scaled font size. For example, size 20 at scale 1 gives 21
// px.
double AppWordmark::lineHeight(double fontSize) { return 1.05 * fontSize * appTextScale(); }

QSize AppWordmark::sizeHint() const {
  const QFontMetricsF fm(wordmarkFont(fontSize_));
  return {int(std::ceil(fm.horizontalAdvance(word()) + 1)), int(std::ceil(lineHeight(fontSize_)))};
}

QSize AppWordmark::minimumSizeHint() const {
  const QFontMetricsF fm(wordmarkFont(fontSize_));
  // The minimum width is the ellipsis alone, so the widget can shrink until only "…" is drawn.
  return {int(std::ceil(fm.horizontalAdvance(QChar(0x2026)))),
          int(std::ceil(lineHeight(fontSize_)))};
}

void AppWordmark::paint(QPainter& painter, const QRectF& rect, double fontSize,
                        const QColor& accent, Qt::Alignment alignment) {
  const QFont font = wordmarkFont(fontSize);
  const QFontMetricsF fm(font);
  const QString text = elidedText(fm, word(), rect.width());
  // The loop stops at the ellipsis, so it never takes the accent colour. "Orvane" splits into
  // "Orv" and "ane", and a cut "Or…" splits into "Or" and "…".
  int accentCount = 0;
  while (accentCount < kAccentLetters && accentCount < text.size() &&
         text.at(accentCount) != QChar(0x2026))
    ++accentCount;
  const QString head = text.left(accentCount);
  const QString tail = text.mid(accentCount);
  const double width = fm.horizontalAdvance(text);

  double x = rect.left();
  // Centring wins over right alignment; with neither flag set, the text starts at the left edge.
  if (alignment & Qt::AlignHCenter)
    x = rect.center().x() - width / 2;
  else if (alignment & Qt::AlignRight)
    x = rect.right() - width;
  const double box = lineHeight(fontSize);
  // The line box is centred vertically in rect, and the baseline is then placed inside that box.
  const double y = baselineIn(fm, rect.top() + (rect.height() - box) / 2, box);

  painter.save();
  painter.setFont(font);
  painter.setPen(accent);
  painter.drawText(QPointF(x, y), head);
  painter.setPen(QColor::fromRgba(kThemeTextLight));
  painter.drawText(QPointF(x + fm.horizontalAdvance(head), y), tail);
  painter.restore();
}

void AppWordmark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  // Under a right-to-left layout, visualAlignment turns AlignLeading into right alignment, so a
  // non-centred wordmark hugs the right edge.
  const Qt::Alignment align =
      QStyle::visualAlignment(layoutDirection(), centered_ ? Qt::AlignHCenter : Qt::AlignLeading);
  paint(p, rect(), fontSize_, paletteAccent(palette()), align);
}

}  // namespace orvane
