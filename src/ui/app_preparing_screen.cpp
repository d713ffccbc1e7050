/*
 * Draws a full-window loading screen as one centred column: brand lockup, a pill with spinner,
 * percent and message, a progress bar and a wrapped hint. The shown progress only grows: it takes
 * the higher of the value set from outside and the boot progress source and, below the done mark,
 * also creeps with time toward a ceiling. A 16 ms timer runs only while visible, advancing the
 * progress and repainting the pill and bar, which also turns the clock-driven spinner. Layout is
 * recomputed on resize, language or notice change, and paint only draws into the stored
 * rectangles.
 */
#include "ui/app_preparing_screen.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

#include "core/utils/boot_progress.h"
#include "core/utils/locale_text.h"
#include "core/utils/text_rules.h"
#include "ui/app_brand_lockup.h"
#include "ui/elided_text.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// Progress starts at this floor, time alone never lifts it past the creep ceiling, and a target at
// or above the done mark fills the bar.
constexpr double kFloorStart = 0.08;
constexpr double kCreepCeiling = 0.92;
constexpr double kDoneAt = 0.995;
// The pill and hint column is at most 440 wide and keeps 24 clear on each side.
constexpr double kMaxColumn = 440;
constexpr double kPagePadding = 24;
constexpr double kPreparingSpinnerSize = 22;
constexpr double kPillPadH = 16;
constexpr double kPillPadV = 14;
constexpr double kPillGap = 12;
constexpr double kGapBelowLockup = 36;
constexpr double kGapBelowPill = 22;
constexpr double kGapBelowBar = 16;
constexpr double kPreparingBarHeight = 4;
constexpr double kPreparingWordmarkSize = 32;

QFont messageFont() { return makeAppFont(kManropeFamily, 15, 800, 0, appTextScale()); }
QFont percentFont() { return makeAppFont(kManropeFamily, 14, 800, 0, appTextScale()); }
QFont preparingHintFont() { return makeAppFont(kManropeFamily, 13, 500, 0, appTextScale()); }

// The widest of the locale's ten digits: every digit takes a cell this wide.
double digitCell(const QFontMetricsF& fm, const QLocale& locale) {
  double cell = 0;
  // Digits are formatted in the locale, so its own digit shapes are the ones measured.
  for (int d = 0; d <= 9; ++d) cell = std::max(cell, fm.horizontalAdvance(locale.toString(d)));
  return cell;
}

// Draws `text` (in order from left to right) right-aligned with every digit in a cell of the
// widest digit, so the number does not jitter as it counts.
void drawTabular(QPainter& p, const QString& text, double cell, double right, double baseline) {
  const QFontMetricsF fm(p.font());
  double x = right;
  // Walks from the last character back, placing each slot left of the one before.
  for (qsizetype i = text.size() - 1; i >= 0; --i) {
    const QChar ch = text.at(i);
    const double advance = fm.horizontalAdvance(ch);
    const double slot = ch.isDigit() ? cell : advance;
    x -= slot;
    // A narrower digit is centred in its cell: advance 7 in a cell of 9 sits 1 in from the cell's
    // left.
    p.drawText(QPointF(x + (slot - advance) / 2, baseline), QString(ch));
  }
}

}  // namespace

AppPreparingScreen::AppPreparingScreen(std::optional<double> progress, ProgressSource bootProgress,
                                       Clock clock, QWidget* parent)
    : QWidget(parent),
      progress_(progress),
      bootProgress_(bootProgress ? std::move(bootProgress)
                                 : ProgressSource([] { return BootProgress::progress(); })),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })),
      origin_(clock_()),
      shown_(safeClamp(std::max(kFloorStart, this->bootProgress()), kFloorStart, 1.0)) {
  // paintEvent fills the whole rect, so Qt need not clear behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  frame_.setTimerType(Qt::PreciseTimer);
  frame_.setInterval(16);
  connect(&frame_, &QTimer::timeout, this, &AppPreparingScreen::frame);
}

double AppPreparingScreen::bootProgress() const {
  const double value = bootProgress_();
  // A NaN or infinite value from the source counts as 0.
  return std::isfinite(value) ? value : 0;
}

void AppPreparingScreen::setProgress(double progress) {
  if (!std::isfinite(progress)) return;
  progress_ = progress;
  // Only a rise moves the bar, capped at 1; a lower value is stored but nothing goes back.
  if (progress > shown_) {
    shown_ = safeClamp(progress, kFloorStart, 1.0);
    update(pill_.united(bar_).toAlignedRect());
  }
}

int AppPreparingScreen::percent() const {
  // Rounded and kept within 1..100: 0.004 gives 1, 0.366 gives 37.
  return safeClamp(int(std::lround(shown_ * 100)), 1, 100);
}

QString AppPreparingScreen::percentText() const {
  return orvane::percentText(percent(), language_);
}

QString AppPreparingScreen::defaultMessage(const QLocale& locale) {
  // Chosen by language alone; any language not listed gets English.
  switch (locale.language()) {
    case QLocale::Turkish:
      return QStringLiteral("Uygulamanız hazırlanıyor");
    case QLocale::German:
      return QStringLiteral("Deine App wird vorbereitet");
    case QLocale::Arabic:
      return QStringLiteral("جاري تجهيز التطبيق");
    default:
      return QStringLiteral("Preparing your app");
  }
}

QString AppPreparingScreen::defaultHint(const QLocale& locale) {
  switch (locale.language()) {
    case QLocale::Turkish:
      return QStringLiteral("Kanallar ve içerik yükleniyor");
    case QLocale::German:
      return QStringLiteral("Kanäle und Inhalte werden geladen");
    case QLocale::Arabic:
      return QStringLiteral("جارٍ تحميل القنوات والمحتوى");
    default:
      return QStringLiteral("Loading channels and content");
  }
}

const QString& AppPreparingScreen::percentLeftToRight() const {
  // The text is rebuilt only when the rounded percent changes; setLanguage sets -1 to force a
  // rebuild.
  if (drawnPercentOf_ != percent()) {
    drawnPercentOf_ = percent();
    drawnPercent_ = percentTextLeftToRight(drawnPercentOf_, language_);
  }
  return drawnPercent_;
}

void AppPreparingScreen::setLanguage(const QString& code) {
  const QLocale next = localeOfLanguage(code);
  // Only a change of language counts; the same language with another country is ignored.
  if (next.language() == language_.language()) return;
  language_ = next;
  drawnPercentOf_ = -1;
  layoutColumn();
  update();
}

void AppPreparingScreen::advanceShown() {
  const double target = safeClamp(std::max(progress_.value_or(0.0), bootProgress()), 0.0, 1.0);
  if (target > shown_) shown_ = target;
  // At or past 0.995 the bar snaps to full and the time creep is skipped.
  if (target >= kDoneAt) {
    shown_ = 1;
    return;
  }
  const double seconds = double(clock_() - origin_) / 1000.0;
  // Rises from 0.08 toward 0.92 with a five-second time constant: after 5 s it is 0.08 + 0.84 ×
  // 0.632 ≈ 0.61.
  const double floor = kFloorStart + 0.84 * (1 - std::exp(-std::max(0.0, seconds) / 5));
  // Time never lifts the bar past the ceiling; a higher target was already taken above.
  const double candidate = std::min(std::max(target, floor), kCreepCeiling);
  if (candidate > shown_) shown_ = candidate;
}

void AppPreparingScreen::frame() {
  advanceShown();
  // Only pill and bar are repainted, grown 2 pixels each side for antialiased edges and the pill
  // border.
  update(pill_.united(bar_).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void AppPreparingScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Catches up on show, so the first paint after a hide counts the time that passed.
  advanceShown();
  frame_.start();
}

void AppPreparingScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // No creep or repaint while hidden; the creep is measured from origin_, so it catches up on the
  // next show.
  frame_.stop();
}

void AppPreparingScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutColumn();
}

void AppPreparingScreen::layoutColumn() {
  const QSize screen = window()->size();
  // 14% of the window's shorter side within 120..168: a 1000 × 800 window gives 112, raised to
  // 120.
  const double logo = safeClamp(0.14 * std::min(screen.width(), screen.height()), 120.0, 168.0);
  // The lockup's size is fixed when built, so it is rebuilt whenever the logo size changes.
  if (!lockup_ || logo != logoSize_) {
    delete lockup_;
    lockup_ = new AppBrandLockup(logo, kPreparingWordmarkSize, AppBrandLayout::stack, this);
    lockup_->show();
    logoSize_ = logo;
  }
  const QSize lockupSize = lockup_->sizeHint();
  // Widget width minus 24 each side, at most 440, never negative.
  const double column = std::max(0.0, std::min(kMaxColumn, width() - 2 * kPagePadding));
  const double textHeight =
      std::max(QFontMetricsF(messageFont()).height(), QFontMetricsF(percentFont()).height());
  const double pillHeight = std::max(kPreparingSpinnerSize, textHeight) + 2 * kPillPadV;
  const double barWidth = std::min(0.62 * screen.width(), 280.0);
  const QRectF hintBounds = QFontMetricsF(preparingHintFont())
                                .boundingRect(QRectF(0, 0, column, 1000),
                                              Qt::AlignHCenter | Qt::TextWordWrap, hintText());
  const double total = lockupSize.height() + kGapBelowLockup + pillHeight + kGapBelowPill +
                       kPreparingBarHeight + kGapBelowBar + hintBounds.height();

  const double cx = width() / 2.0;
  // Centred vertically; a column taller than the widget starts at the top.
  double y = std::max(0.0, (height() - total) / 2);
  lockup_->setGeometry(qRound(cx - lockupSize.width() / 2.0), qRound(y), lockupSize.width(),
                       lockupSize.height());
  y += lockupSize.height() + kGapBelowLockup;
  pill_ = QRectF(cx - column / 2, y, column, pillHeight);
  y += pillHeight + kGapBelowPill;
  bar_ = QRectF(cx - barWidth / 2, y, barWidth, kPreparingBarHeight);
  y += kPreparingBarHeight + kGapBelowBar;
  hint_ = QRectF(cx - column / 2, y, column, hintBounds.height());
}

void AppPreparingScreen::setNotice(const QString& notice) {
  if (notice == notice_) return;
  notice_ = notice;
  layoutColumn();
  update();
}

void AppPreparingScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), QColor::fromRgba(kThemeBackground));
  const QColor teal = QColor::fromRgba(kTeal);

  paintPill(p, pill_);

  const double r = bar_.height() / 2;
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(teal, 0.2));
  p.drawRoundedRect(bar_, r, r);
  // The fill is the bar's width times shown_: 280 × 0.5 gives 140.
  const QRectF filled(bar_.topLeft(), QSizeF(bar_.width() * shown_, bar_.height()));
  QPainterPath track;
  track.addRoundedRect(bar_, r, r);
  // Clipping to the track keeps a short fill inside the bar's rounded ends.
  p.setClipPath(track);
  p.setBrush(teal);
  p.drawRoundedRect(filled, r, r);
  p.setClipping(false);

  p.setFont(preparingHintFont());
  p.setPen(QColor::fromRgba(kThemeTextMuted));
  p.drawText(hint_, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, hintText());
}

void AppPreparingScreen::paintPill(QPainter& p, const QRectF& pill) {
  // Before layout the pill is empty and nothing is drawn.
  if (pill.isEmpty()) return;
  const double r = pill.height() / 2;
  p.setPen(QPen(withOpacity(Qt::white, 0.08), 1));
  p.setBrush(withOpacity(QColor::fromRgba(kThemeSurfaceHighest), 0.78));
  // Inset half a pixel so the 1-pixel border falls on whole pixels.
  p.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), r, r);

  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const double cy = pill.center().y();
  // The spinner sits at the leading end: left in left-to-right, right in right-to-left.
  const QRectF spinner(rtl ? pill.right() - kPillPadH - kPreparingSpinnerSize : pill.left() + kPillPadH,
                       cy - kPreparingSpinnerSize / 2, kPreparingSpinnerSize, kPreparingSpinnerSize);
  paintSpinner(p, spinner);

  // In the language's own form and order ("36%", "%36", "٪٣٦"), room kept for three digits.
  const QString& number = percentLeftToRight();
  p.setFont(percentFont());
  const QFontMetricsF pfm(p.font());
  const double cell = digitCell(pfm, language_);
  double signWidth = 0;
  for (const QChar c : number)
    if (!c.isDigit()) signWidth += pfm.horizontalAdvance(c);
  // The signs plus three digit cells give a fixed width, so the message does not shift as 9 turns
  // into 10 or 100.
  const double percentWidth = signWidth + 3 * cell;
  const double percentRight =
      rtl ? pill.left() + kPillPadH + percentWidth : pill.right() - kPillPadH;
  p.setPen(QColor::fromRgba(kTeal));
  // The baseline centres the text's ascent and descent on the pill's middle.
  drawTabular(p, number, cell, percentRight, cy + (pfm.ascent() - pfm.descent()) / 2);

  p.setFont(messageFont());
  const QFontMetricsF mfm(p.font());
  // The message takes what lies between spinner and percent, 12 clear of each, and is elided to
  // fit.
  const double textLeft =
      rtl ? pill.left() + kPillPadH + percentWidth + kPillGap : spinner.right() + kPillGap;
  const double textRight =
      rtl ? spinner.left() - kPillGap : pill.right() - kPillPadH - percentWidth - kPillGap;
  const QRectF textBox(textLeft, pill.top(), std::max(0.0, textRight - textLeft), pill.height());
  const QString message = elidedText(mfm, defaultMessage(language_), textBox.width());
  p.setPen(QColor::fromRgba(kThemeTextLight));
  p.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), message);
}

void AppPreparingScreen::paintSpinner(QPainter& p, const QRectF& box) {
  const QColor teal = QColor::fromRgba(kTeal);
  const double stroke = 2.4;
  const double radius = std::min(box.width(), box.height()) / 2 - 1.4;
  const QRectF circle(box.center().x() - radius, box.center().y() - radius, 2 * radius, 2 * radius);
  p.save();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(withOpacity(teal, 0.18), stroke, Qt::SolidLine, Qt::RoundCap));
  p.drawEllipse(circle);
  // One turn every period, clockwise from twelve o'clock, on the wall clock.
  const double turn = double(clock_() % kSpinPeriodMs) / kSpinPeriodMs;
  const double startDeg = turn * 360.0 - 90.0;
  // The arc spans 207 degrees.
  const double spanDeg = 1.15 * 180.0;
  p.setPen(QPen(teal, stroke, Qt::SolidLine, Qt::RoundCap));
  // Qt counts angles counter-clockwise in sixteenths of a degree.
  p.drawArc(circle, qRound(-startDeg * 16), qRound(-spanDeg * 16));
  p.restore();
}

}  // namespace orvane
