/*
 * Paints the dialog card from the current theme's dialog style and builds dialog buttons.
 * makeDialogButton puts a ButtonLabel, coloured from themeSource's accent, inside a FocusableTile.
 * The tile is padded by kRingGap, and its corner radius grows by the gap and the focus border.
 */
#include "ui/dialog_surface.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "ui/focus/focusable_tile.h"
#include "ui/theme/app_decorations.h"
#include "ui/theme/app_theme_host.h"

namespace orvane {

// Accepting the press stops it propagating to the overlay beneath, so a click on the card never
// counts as a click beside it.
void DialogSurface::mousePressEvent(QMouseEvent* event) { event->accept(); }

void DialogSurface::paintEvent(QPaintEvent*) {
  // The theme in force, built when the accent or text scale changed, never here.
  const DialogStyle& style = currentAppTheme().dialog;
  QPainter painter(this);
  paintBoxDecoration(painter, QRectF(rect()),
                     {style.fill, style.radius, style.border, style.borderWidth, {}});
}

ButtonLabel::ButtonLabel(const QString& text, bool filled, qreal radius, QWidget* parent)
    : QLabel(text, parent), filled_(filled), radius_(radius) {}

void ButtonLabel::paintEvent(QPaintEvent* event) {
  // Only a filled label paints its Window colour as a rounded rect; QLabel then draws the text on
  // top.
  if (filled_) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
  }
  QLabel::paintEvent(event);
}

FocusableTile* makeDialogButton(const QString& objectName, const QString& text, bool primary,
                                std::function<void()> onTap, const QWidget* themeSource) {
  const AppTheme theme = buildAppTheme(paletteAccent(themeSource->palette()));
  constexpr qreal kFillRadius = 8;
  auto* label = new ButtonLabel(text, primary, kFillRadius);
  label->setFont(makeAppFont(kManropeFamily, 14, 700));
  label->setContentsMargins(16, 9, 16, 9);
  QPalette pal = label->palette();
  pal.setColor(QPalette::Window, theme.accent);
  // A primary button gets onPrimary text on the accent fill. A text button gets accent text, and
  // its Window colour goes unpainted because it is not filled.
  pal.setColor(QPalette::WindowText, primary ? theme.scheme.onPrimary : theme.accent);
  label->setPalette(pal);
  FocusableTile::Options options;
  options.onTap = std::move(onTap);
  // Every button keeps the gap, so that a filled one and a text one beside it stand as high.
  const int gap = ButtonLabel::kRingGap;
  options.padding = QMargins(gap, gap, gap, gap);
  // The radius is 8 + 2 + the focus border width, so the ring runs concentric with the fill.
  options.borderRadius = CornerRadii::all(kFillRadius + gap + options.focusBorderWidth);
  auto* tile = new FocusableTile(label, std::move(options));
  tile->setObjectName(objectName);
  return tile;
}

}  // namespace orvane
