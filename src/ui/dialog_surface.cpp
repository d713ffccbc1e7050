#include "ui/dialog_surface.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "ui/focus/focusable_tile.h"
#include "ui/theme/app_decorations.h"
#include "ui/theme/app_theme_host.h"

namespace orvane {

void DialogSurface::mousePressEvent(QMouseEvent* event) { event->accept(); }

void DialogSurface::paintEvent(QPaintEvent*) {
  // The theme in force, built when the accent or text scale changed, never here.
  const DialogStyle& style = currentAppTheme().dialog;
  QPainter painter(this);
  paintBoxDecoration(painter, QRectF(rect()),
                     {style.fill, style.radius, style.border, style.borderWidth, {}});
}

FocusableTile* makeDialogButton(const QString& objectName, const QString& text, bool primary,
                                std::function<void()> onTap, const QWidget* themeSource) {
  const AppTheme theme = buildAppTheme(paletteAccent(themeSource->palette()));
  auto* label = new QLabel(text);
  label->setFont(makeAppFont(kManropeFamily, 14, 700));
  label->setContentsMargins(16, 9, 16, 9);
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
