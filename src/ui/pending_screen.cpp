/*
 * Paints a screen name centred in muted text on the theme background, and keeps the name and
 * arguments it was opened with so they can be looked up.
 */
#include "ui/pending_screen.h"

#include <QPainter>

#include "ui/theme/app_theme.h"

namespace orvane {

PendingScreen::PendingScreen(QString screenName, QHash<QString, QString> arguments, QWidget* parent)
    : QWidget(parent), screenName_(std::move(screenName)), arguments_(std::move(arguments)) {
  // Setting the object name to the screen name lets the page be found by name.
  setObjectName(screenName_);
  // StrongFocus lets the page take focus from both Tab and clicks.
  setFocusPolicy(Qt::StrongFocus);
}

void PendingScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor::fromRgba(kThemeBackground));
  // With an empty name only the background is painted.
  if (screenName_.isEmpty()) return;
  p.setPen(QColor::fromRgba(kThemeTextMuted));
  p.setFont(makeAppFont(kSoraFamily, 22, QFont::DemiBold, 0, 1.0));
  p.drawText(rect(), Qt::AlignCenter, screenName_);
}

}  // namespace orvane
