/*
 * Derives the sign-in measures from a size: padding and title size follow the compact and short
 * flags, and the card width follows the width left between the paddings.
 */
#include "ui/auth/auth_layout.h"

#include "core/utils/text_rules.h"
#include "ui/layout/screen_metrics.h"

namespace orvane {

AuthLayout AuthLayout::fromSize(const QSizeF& size) {
  AuthLayout l;
  l.compact = size.width() < 390;
  l.isShort = size.height() < 700;
  l.sidePadding = l.compact ? 16 : 24;
  l.titleSize = l.isShort ? 26 : (l.compact ? 28 : 34);
  // For a 375-wide screen: compact, padding 16, b = 343, a = (343 − 10) / 2 = 166.5, card width
  // 166.5 × 0.82 = 136.53, all inside their bounds.
  const double b = safeClamp(size.width() - 2 * l.sidePadding, 240.0, 720.0);
  const double a = safeClamp((b - 10) / 2, 132.0, 168.0);
  l.cardWidth = safeClamp(a * 0.82, 112.0, 148.0);
  return l;
}

AuthLayout AuthLayout::of(const QWidget* context) {
  return fromSize(ScreenMetrics::of(context).size);
}

}  // namespace orvane
