/*
 * Draws the rounded card behind dialog content from the theme's dialog values, with fallbacks for
 * unset ones. It also builds the text buttons that dialogs use, each a label wrapped in a
 * FocusableTile.
 */
#include "shared/widgets/dialog_surface.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "shared/widgets/focus/focusable_tile.h"
#include "shared/widgets/theme/app_theme.h"

namespace orvane {

// Accepting keeps a press on the card from reaching the parent, such as an overlay that dismisses
// on backdrop clicks.
void DialogSurface::mousePressEvent(QMouseEvent* event) { event->accept(); }

void DialogSurface::paintEvent(QPaintEvent*) {
  const AppTheme theme = buildAppTheme(paletteAccent(palette()));
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  const double radius = theme.dialog.radius > 0 ? theme.dialog.radius : 16;
  // The half-pixel inset keeps the stroke inside the widget; an unset radius falls back to 16.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  painter.fillPath(path, theme.dialog.fill.isValid() ? theme.dialog.fill : QColor(kThemeSurface));
  const QColor border = theme.dialog.border.isValid() ? theme.dialog.border : QColor(kThemeOutline);
  painter.setPen(QPen(border, std::max(1.0, theme.dialog.borderWidth)));
  painter.drawPath(path);
}

FocusableTile* makeDialogButton(const QString& objectName, const QString& text, bool primary,
                                std::function<void()> onTap, const QWidget* themeSource) {
  const AppTheme theme = buildAppTheme(paletteAccent(themeSource->palette()));
  auto* label = new QLabel(text);
  label->setFont(makeAppFont(kManropeFamily, 14, 700));
  label->setContentsMargins(16, 9, 16, 9);
  // Only primary buttons paint their Window colour, so they show an accent fill with onPrimary
  // text; the others show accent text with no fill.
  label->setAutoFillBackground(primary);
  QPalette pal = label->palette();
  pal.setColor(QPalette::Window, theme.accent);
  pal.setColor(QPalette::WindowText, primary ? theme.scheme.onPrimary : theme.accent);
  label->setPalette(pal);
  FocusableTile::Options options;
  options.onTap = std::move(onTap);
  options.borderRadius = CornerRadii::all(10);
  auto* tile = new FocusableTile(label, std::move(options));
  tile->setObjectName(objectName);
  return tile;
}

}  // namespace orvane
