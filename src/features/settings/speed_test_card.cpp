/*
 * Builds the speed-test card: a hint, a panel with the gauge, per-direction figures, latency and
 * quality chips, a progress line and an error line, then a row with start and cancel buttons.
 * start() resets the card's state, stores a fresh cancel token and launches runTest as a
 * coroutine. The tester's live, phase and progress callbacks update the gauge and figures only
 * while the card exists and that token is still current. onResult and onFailure end a run, and
 * stop() cancels one. Each state change ends in refresh(), which derives visibility, accents and
 * texts from running_, result_, error_ and phase_.
 */
#include "features/settings/speed_test_card.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/utils/guarded_task.h"
#include "core/utils/http_client.h"
#include "features/settings/speed_gauge.h"
#include "features/settings/speed_icons.h"
#include "ui/focus/focusable_tile.h"
#include "ui/theme/app_gradients.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

constexpr int kPanelRadius = 20;
constexpr int kColumnWidth = 520;  // the panel's content column, centred
constexpr int kButtonRadius = 14;

// Upload and download have their own keys; latency falls through to the generic testing key.
QString phaseKey(SpeedTestPhase phase) {
  switch (phase) {
    case SpeedTestPhase::upload: return QStringLiteral("speed_testing_upload");
    case SpeedTestPhase::download: return QStringLiteral("speed_testing_download");
    case SpeedTestPhase::latency: break;
  }
  return QStringLiteral("speed_testing");
}

// Poor falls through to the final return.
QString qualityKey(SpeedQuality quality) {
  switch (quality) {
    case SpeedQuality::excellent: return QStringLiteral("speed_excellent");
    case SpeedQuality::good: return QStringLiteral("speed_good");
    case SpeedQuality::fair: return QStringLiteral("speed_fair");
    case SpeedQuality::poor: break;
  }
  return QStringLiteral("speed_poor");
}

// Sets WindowText, the role QLabel draws its text with, on a copy of the palette, so the text is
// recoloured without a stylesheet.
void setTextColor(QWidget* widget, const QColor& color) {
  QPalette pal = widget->palette();
  pal.setColor(QPalette::WindowText, color);
  widget->setPalette(pal);
}

QLabel* makeLabel(const QFont& font, QRgb color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(font);
  setTextColor(label, QColor::fromRgba(color));
  return label;
}

// The panel behind the gauge: a dark rounded box with a faint accent glow behind the dial. Its
// look changes only with its size and the accent, so it is painted once into a pixmap: the
// gauge above it repaints every frame while it animates.
class Panel : public QWidget {
 public:
  explicit Panel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("speedPanel"));
  }
  void setGlowCentre(QWidget* around) { glowAround_ = around; }

 protected:
  // The cache is rebuilt when its pixel size, the accent, the glow rectangle or the pixel ratio
  // changes. Otherwise each paint only copies the exposed part.
  void paintEvent(QPaintEvent* event) override {
    const double dpr = devicePixelRatioF();
    const QColor accent = paletteAccent(palette());
    // The glow rectangle is the gauge's geometry in panel coordinates. A gauge that is gone or
    // unset gives an empty rect, and then no glow is drawn.
    const QRect glow = glowAround_ ? QRect(glowAround_->mapTo(this, QPoint(0, 0)),
                                           glowAround_->size())
                                   : QRect();
    if (cache_.size() != size() * dpr || cacheAccent_ != accent || cacheGlow_ != glow ||
        cache_.devicePixelRatio() != dpr) {
      cache_ = QPixmap(size() * dpr);
      cache_.setDevicePixelRatio(dpr);
      cache_.fill(Qt::transparent);
      QPainter p(&cache_);
      paintBackground(p, accent, glow);
      cacheAccent_ = accent;
      cacheGlow_ = glow;
    }
    QPainter p(this);
    const QRect r = event->rect();
    // The source rect is scaled by dpr because the cache holds device pixels. At dpr 2, an exposed
    // rect at (10,20) sized 30×40 copies from (20,40) sized 60×80.
    p.drawPixmap(r, cache_, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
  }

 private:
  void paintBackground(QPainter& p, const QColor& accent, const QRect& around) const {
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-px outline on pixel centres, so it stays crisp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, blendColor(QColor::fromRgba(kThemeSurface), accent, 0.035));
    fill.setColorAt(1, QColor::fromRgba(kThemeSurfaceHighest));
    p.setPen(QPen(withOpacity(QColor::fromRgba(kThemeOutline), 0.7), 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, kPanelRadius, kPanelRadius);
    if (around.isEmpty()) return;
    // The glow centre sits 58% down the gauge rather than at its middle. Its radius is 62% of the
    // gauge width, so a 260-wide gauge gets a radius of about 161.
    const QPointF centre(around.center().x(), around.top() + 0.58 * around.height());
    const double radius = 0.62 * around.width();
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, withOpacity(accent, 0.10));
    glow.setColorAt(1, withOpacity(accent, 0));
    QPainterPath clip;
    clip.addRoundedRect(box, kPanelRadius, kPanelRadius);
    // Clipping to the same rounded box keeps the glow ellipse inside the panel's corners and
    // outline.
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, radius, radius);
  }

  QPointer<QWidget> glowAround_;
  QPixmap cache_;
  QColor cacheAccent_;
  QRect cacheGlow_;
};

// A thin upright line between the two figures.
class Divider : public QWidget {
 public:
  explicit Divider(QWidget* parent) : QWidget(parent) { setFixedSize(1, 56); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The line fades to transparent at both ends and reaches the full outline colour halfway down.
    QLinearGradient line(0, 0, 0, height());
    const QColor c = QColor::fromRgba(kThemeOutline);
    line.setColorAt(0, withOpacity(c, 0));
    line.setColorAt(0.5, c);
    line.setColorAt(1, withOpacity(c, 0));
    p.fillRect(rect(), line);
  }
};

}  // namespace

namespace speed_card_detail {

// The progress of a run: a thin rounded track with the accent fill. It repaints with the next
// frame (a stock progress bar repaints at once on every step, and steps come many times a
// second while bytes move).
class ProgressLine : public QWidget {
  Q_OBJECT
  Q_PROPERTY(double value READ value)

 public:
  explicit ProgressLine(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("speedProgress"));
    setFixedHeight(6);
  }
  double value() const { return value_; }
  void setValue(double value) {
    if (value == value_) return;
    // Only a change of at least a device pixel is worth a paint.
    const double pixel = 1.0 / std::max(1.0, width() * devicePixelRatioF());
    // The comparison is with the last painted value rather than the last set one, so tiny steps
    // add up until together they move a device pixel.
    const bool visible = std::abs(value - painted_) >= pixel;
    value_ = value;
    if (visible) update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(rect());
    const double radius = track.height() / 2;
    p.setBrush(QColor::fromRgba(kThemeProgressTrack));
    p.drawRoundedRect(track, radius, radius);
    QRectF fill = track;
    // The fill is never narrower than the track height, so at zero progress it shows as a round
    // dot (6×6) instead of a sliver.
    fill.setWidth(std::max(track.height(), track.width() * value_));
    p.setBrush(paletteAccent(palette()));
    p.drawRoundedRect(fill, radius, radius);
    // Records what is on screen; setValue measures later changes against this value.
    painted_ = value_;
  }

 private:
  double value_ = 0;
  // -1 means nothing has been painted yet, so the first visible value always triggers a paint.
  double painted_ = -1;
};

// One direction's figure: icon and label on one line (accent while active, grey otherwise), the
// value large under them, "Mbps" under the value.
class SideStat : public QWidget {
 public:
  SideStat(SpeedIcon icon, const QString& name, QWidget* parent) : QWidget(parent), icon_(icon) {
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* header = new QHBoxLayout();
    header->setSpacing(6);
    header->addStretch(1);
    iconLabel_ = new QLabel(this);
    iconLabel_->setFixedSize(16, 16);
    header->addWidget(iconLabel_);
    label_ = makeLabel(makeAppFont(kManropeFamily, 13, 700, 0.2), kThemeTextMuted, this);
    header->addWidget(label_);
    header->addStretch(1);
    column->addLayout(header);
    QFont valueFont = makeAppFont(kSoraFamily, 30, 600);
    // The packaged Sora files carry unreliable weight classes; the style name picks the cut.
    valueFont.setStyleName(QStringLiteral("SemiBold"));
    value_ = makeLabel(valueFont, kThemeTextLight, this);
    value_->setObjectName(name + QStringLiteral("Value"));
    value_->setAlignment(Qt::AlignCenter);
    // Sized for the widest figure, so a new reading repaints the label without laying out the
    // whole card again (readings arrive several times a second while the gauge animates).
    const QFontMetrics fm(valueFont);
    int widest = 0;
    for (const QString& sample : {QStringLiteral("8888"), QStringLiteral("88.8"),
                                  QStringLiteral("8.88"), QStringLiteral("—")})
      widest = std::max(widest, fm.horizontalAdvance(sample));
    value_->setFixedSize(widest + 8, fm.height());
    column->addWidget(value_);
    auto* unit = makeLabel(makeAppFont(kManropeFamily, 11, 700, 0.6), kThemeTextFaint, this);
    unit->setText(QStringLiteral("Mbps"));
    unit->setAlignment(Qt::AlignCenter);
    column->addWidget(unit);
    setMinimumWidth(170);
  }

  void setLabel(const QString& text) { label_->setText(text); }
  void setValue(const QString& text) {
    if (value_->text() != text) value_->setText(text);
  }
  QString value() const { return value_->text(); }
  bool isActive() const { return active_; }
  void setState(bool active, const QColor& accent) {
    // Returns early when nothing changed. A null pixmap means the icon was never drawn, so the
    // first call paints it even if it matches the default inactive state.
    if (active == active_ && accent == accent_ && !iconLabel_->pixmap().isNull()) return;
    active_ = active;
    accent_ = accent;
    const QColor c = active ? accent : QColor::fromRgba(kThemeTextMuted);
    setTextColor(label_, c);
    // The icon is rendered at the widget's pixel ratio, so it stays sharp on high-density screens.
    iconLabel_->setPixmap(paintSpeedIcon(icon_, 16, c, devicePixelRatioF()));
  }

 private:
  SpeedIcon icon_;
  bool active_ = false;
  QColor accent_;
  QLabel* iconLabel_;
  QLabel* label_;
  QLabel* value_;
};

// A pill with an icon and a text, in its colour or grey.
class MetricChip : public QLabel {
 public:
  MetricChip(SpeedIcon icon, const QString& name, QWidget* parent) : QLabel(parent), icon_(icon) {
    setObjectName(name);
    setFont(makeAppFont(kManropeFamily, 13.5, 700));
  }
  void setColor(const QColor& color) {
    color_ = color;
    update();
  }
  QSize sizeHint() const override {
    const QFontMetricsF fm(font());
    // Width is padding on both sides plus icon, gap and text. With a 100-px text that is 28 + 16 +
    // 8 + 100 = 152. Height is the taller of font and icon plus 16.
    return QSize(int(std::ceil(kPadH * 2 + kIcon + kGap + fm.horizontalAdvance(text()))),
                 int(std::ceil(std::max(fm.height(), kIcon) + 2 * kPadV)));
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // An invalid colour is the neutral look: grey outline and icon, a fainter fill (0.07 instead
    // of 0.12) and light text.
    const QColor c = color_.isValid() ? color_ : QColor::fromRgba(kThemeTextMuted);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    p.setPen(QPen(withOpacity(c, 0.38), 1));
    p.setBrush(withOpacity(c, color_.isValid() ? 0.12 : 0.07));
    p.drawRoundedRect(box, radius, radius);
    const double y = (height() - kIcon) / 2;
    drawSpeedIcon(p, icon_, QRectF(kPadH, y, kIcon, kIcon), c);
    p.setFont(font());
    p.setPen(color_.isValid() ? c : QColor::fromRgba(kThemeTextLight));
    const QFontMetricsF fm(font());
    // A baseline at half the height plus half of (ascent − descent) centres the glyph box
    // vertically; ButtonFace uses the same formula.
    p.drawText(QPointF(kPadH + kIcon + kGap, height() / 2.0 + (fm.ascent() - fm.descent()) / 2),
               text());
  }

 private:
  static constexpr double kPadH = 14;
  static constexpr double kPadV = 8;
  static constexpr double kIcon = 16;
  static constexpr double kGap = 8;
  SpeedIcon icon_;
  QColor color_;
};

// The face of a button inside its focus tile: filled (accent gradient, dark text) or outlined
// (accent border and text), with an optional icon; dimmed while disabled.
class ButtonFace : public QLabel {
 public:
  ButtonFace(std::optional<SpeedIcon> icon, bool filled, const QString& name, QWidget* parent)
      : QLabel(parent), icon_(icon), filled_(filled) {
    setObjectName(name);
    setFont(makeAppFont(kManropeFamily, 15, 800, 0.2));
  }
  QSize sizeHint() const override {
    const QFontMetricsF fm(font());
    const double icon = icon_ ? kIcon + kGap : 0;
    // The height is fixed at 46. The width is padding plus text, plus 30 more when there is an
    // icon.
    return QSize(int(std::ceil(2 * kPadH + icon + fm.horizontalAdvance(text()))), kHeight);
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void changeEvent(QEvent* event) override {
    // paintEvent reads the enabled state and the palette accent, so either change needs a repaint.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
      update();
    QLabel::changeEvent(event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor accent = paletteAccent(palette());
    const bool enabled = isEnabled();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor ink;
    if (filled_) {
      p.setPen(Qt::NoPen);
      if (enabled) {
        p.setBrush(AppGradients::cta(accent, box));
        ink = QColor::fromRgba(kThemeBackground);
      } else {
        p.setBrush(withOpacity(accent, 0.16));
        ink = withOpacity(accent, 0.75);
      }
    } else {
      p.setPen(QPen(withOpacity(accent, enabled ? 0.55 : 0.25), 1.2));
      p.setBrush(withOpacity(accent, 0.06));
      ink = enabled ? accent : withOpacity(accent, 0.45);
    }
    p.drawRoundedRect(box, kButtonRadius, kButtonRadius);

    const QFontMetricsF fm(font());
    const double textWidth = fm.horizontalAdvance(text());
    const double content = textWidth + (icon_ ? kIcon + kGap : 0);
    // The icon and text together are centred as one block, with the icon first and the text after
    // the gap.
    double x = (width() - content) / 2;
    if (icon_) {
      drawSpeedIcon(p, *icon_, QRectF(x, (height() - kIcon) / 2, kIcon, kIcon), ink);
      x += kIcon + kGap;
    }
    p.setFont(font());
    p.setPen(ink);
    p.drawText(QPointF(x, height() / 2.0 + (fm.ascent() - fm.descent()) / 2), text());
  }

 private:
  static constexpr double kPadH = 22;
  static constexpr double kIcon = 20;
  static constexpr double kGap = 10;
  static constexpr int kHeight = 46;
  std::optional<SpeedIcon> icon_;
  bool filled_;
};

}  // namespace speed_card_detail

using speed_card_detail::ButtonFace;
using speed_card_detail::MetricChip;
using speed_card_detail::SideStat;

// A null tester is replaced by a default one. applyAccent and refresh run last because they touch
// every child that buildPanel and buildButtons create.
SpeedTestCard::SpeedTestCard(L10n l10n, std::shared_ptr<NetworkSpeedTest> tester, QWidget* parent)
    : QWidget(parent), l10n_(std::move(l10n)), tester_(std::move(tester)) {
  setObjectName(QStringLiteral("speedTestCard"));
  if (!tester_) tester_ = std::make_shared<NetworkSpeedTest>();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  hint_ = makeLabel(makeAppFont(kManropeFamily, 14, 500), kThemeTextMuted, this);
  hint_->setObjectName(QStringLiteral("speedHint"));
  hint_->setWordWrap(true);
  column->addWidget(hint_);
  column->addWidget(buildPanel());
  column->addWidget(buildButtons());
  applyAccent();
  refresh();
}

SpeedTestCard::~SpeedTestCard() {
  // The run winds down on its own; its callbacks find the card gone.
  if (cancel_) cancel_->cancel();
}

QString SpeedTestCard::fmtMbps(double mbps, const L10n& l10n) {
  // The test is written so that NaN, zero and negatives all give the dash. Decimals shrink with
  // size: 5.678 gives "5.68", 56.78 gives "56.8", and 567.8 gives "568".
  if (!(mbps > 0)) return QStringLiteral("—");
  const int decimals = mbps < 10 ? 2 : mbps < 100 ? 1 : 0;
  return l10n.digits(QString::number(mbps, 'f', decimals));
}

QWidget* SpeedTestCard::buildPanel() {
  auto* panel = new Panel(this);
  panel_ = panel;
  auto* outer = new QHBoxLayout(panel);
  outer->setContentsMargins(24, 22, 24, 24);
  outer->addStretch(1);
  auto* inner = new QWidget(panel);
  // The content column is capped at 520 px. The equal stretches on both sides centre it, and its
  // stretch of 100 against 1 gives it nearly all the spare width up to that cap.
  inner->setMaximumWidth(kColumnWidth);
  inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  outer->addWidget(inner, 100);
  outer->addStretch(1);
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);

  gauge_ = new SpeedGauge(kGaugeSize, inner);
  gauge_->setL10n(l10n_);
  column->addWidget(gauge_, 0, Qt::AlignHCenter);
  // The panel centres its glow on the gauge and rebuilds its cache when the gauge moves or
  // resizes.
  panel->setGlowCentre(gauge_);

  stats_ = new QWidget(inner);
  auto* stats = new QHBoxLayout(stats_);
  stats->setContentsMargins(0, 0, 0, 0);
  stats->setSpacing(24);
  stats->addStretch(1);
  downloadStat_ = new SideStat(SpeedIcon::arrowDown, QStringLiteral("speedDownload"), stats_);
  uploadStat_ = new SideStat(SpeedIcon::arrowUp, QStringLiteral("speedUpload"), stats_);
  stats->addWidget(downloadStat_);
  stats->addWidget(new Divider(stats_), 0, Qt::AlignVCenter);
  stats->addWidget(uploadStat_);
  stats->addStretch(1);
  column->addWidget(stats_);

  chips_ = new QWidget(inner);
  auto* chips = new QHBoxLayout(chips_);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(10);
  chips->addStretch(1);
  latencyChip_ = new MetricChip(SpeedIcon::bolt, QStringLiteral("speedLatencyChip"), chips_);
  qualityChip_ = new MetricChip(SpeedIcon::signalBars, QStringLiteral("speedQualityChip"), chips_);
  chips->addWidget(latencyChip_);
  chips->addWidget(qualityChip_);
  chips->addStretch(1);
  column->addWidget(chips_);

  progressBox_ = new QWidget(inner);
  auto* progress = new QVBoxLayout(progressBox_);
  progress->setContentsMargins(0, 2, 0, 0);
  progress->setSpacing(10);
  progressBar_ = new speed_card_detail::ProgressLine(progressBox_);
  progress->addWidget(progressBar_);
  phaseText_ = makeLabel(makeAppFont(kManropeFamily, 13, 600), kThemeTextMuted, progressBox_);
  phaseText_->setObjectName(QStringLiteral("speedPhase"));
  phaseText_->setAlignment(Qt::AlignCenter);
  progress->addWidget(phaseText_);
  column->addWidget(progressBox_);

  errorText_ = makeLabel(makeAppFont(kManropeFamily, 14, 600), kThemeError, inner);
  errorText_->setObjectName(QStringLiteral("speedError"));
  errorText_->setAlignment(Qt::AlignCenter);
  errorText_->setWordWrap(true);
  column->addWidget(errorText_);
  return panel;
}

QWidget* SpeedTestCard::buildButtons() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  layout->addStretch(1);

  // The tap handlers hold a QPointer, so a tap after the card is destroyed does nothing.
  QPointer<SpeedTestCard> self(this);
  startFace_ = new ButtonFace(SpeedIcon::speed, true, QStringLiteral("speedStartFace"), nullptr);
  FocusableTile::Options start;
  start.onTap = [self] {
    if (self) self->start();
  };
  start.borderRadius = CornerRadii::all(kButtonRadius + 3);
  startTile_ = new FocusableTile(startFace_, std::move(start), row);
  startTile_->setObjectName(QStringLiteral("speedStart"));
  layout->addWidget(startTile_);

  cancelFace_ = new ButtonFace(std::nullopt, false, QStringLiteral("speedCancelFace"), nullptr);
  FocusableTile::Options cancel;
  cancel.onTap = [self] {
    if (self) self->stop();
  };
  cancel.borderRadius = CornerRadii::all(kButtonRadius + 3);
  cancelTile_ = new FocusableTile(cancelFace_, std::move(cancel), row);
  cancelTile_->setObjectName(QStringLiteral("speedCancel"));
  layout->addWidget(cancelTile_);
  layout->addStretch(1);
  return row;
}

void SpeedTestCard::setL10n(L10n l10n) {
  l10n_ = std::move(l10n);
  gauge_->setL10n(l10n_);
  refreshTexts();
}

// A second start while running is ignored. Any earlier token is cancelled, and the new token
// becomes cancel_, the run that the callbacks and runTest check against.
void SpeedTestCard::start() {
  if (running_) return;
  if (cancel_) cancel_->cancel();
  auto token = std::make_shared<HttpCancelToken>();
  running_ = true;
  progress_ = 0;
  result_.reset();
  error_.reset();
  downloadMbps_ = 0;
  uploadMbps_ = 0;
  phase_ = SpeedTestPhase::latency;
  cancel_ = token;
  // The start button is about to be disabled: keep the remote's focus on the card.
  const bool hadFocus = startTile_->hasFocus();
  // The needle jumps to 0 and the ticker starts before refresh, so the first live reading eases up
  // from zero.
  gauge_->setNeedle(0);
  gauge_->setActive(true);
  gauge_->startTicker();
  refresh();
  // Focus moves only after refresh, which has just shown the cancel tile.
  if (hadFocus) cancelTile_->setFocus(Qt::OtherFocusReason);
  fireAndForget(runTest(token), "speed test");
}

void SpeedTestCard::stop() {
  // The card's state resets at once without waiting for the run. When the run ends, runTest sees
  // the cancelled token: it drops a result, or reports the failure as a cancel, so no error
  // appears.
  if (cancel_) cancel_->cancel(QStringLiteral("user"));
  gauge_->stopTicker();
  const bool hadFocus = cancelTile_->hasFocus();
  running_ = false;
  gauge_->setActive(false);
  refresh();
  if (hadFocus) startTile_->setFocus(Qt::OtherFocusReason);
}

// Runs one test against the given token and reports its outcome to the card, unless a newer run
// has taken over by then.
QCoro::Task<void> SpeedTestCard::runTest(std::shared_ptr<HttpCancelToken> token) {
  QPointer<SpeedTestCard> self(this);
  // Held here, so the tester outlives the run even when the card goes first.
  const std::shared_ptr<NetworkSpeedTest> tester = tester_;
  // Each callback acts only while the card is there and this run is still its current one.
  const NetworkSpeedTest::LiveCallback onLive = [self, token](double mbps, SpeedTestPhase phase) {
    if (self && self->isCurrent(token)) self->setLiveMbps(phase, mbps);
  };
  const NetworkSpeedTest::PhaseCallback onPhase = [self, token](SpeedTestPhase phase) {
    if (self && self->isCurrent(token)) self->onPhase(phase);
  };
  const NetworkSpeedTest::ProgressCallback onProgress = [self, token](double p) {
    if (self && self->isCurrent(token)) self->onProgress(p);
  };
  std::optional<NetworkSpeedResult> result;
  bool failed = false;
  bool cancelled = false;
  try {
    auto run = tester->run(token, onLive, onPhase, onProgress);
    result = co_await guarded(this, std::move(run));
  } catch (const OwnerGone&) {
    // Rethrown so the code after the try, which reads the card, does not run.
    throw;
  } catch (const HttpException& e) {
    failed = true;
    // A cancellation failure counts as the viewer's cancel, which shows no error message.
    cancelled = e.kind() == HttpFailureKind::Cancelled;
  } catch (...) {
    failed = true;
  }
  // A run replaced by a newer start ends silently and leaves the newer run's state alone.
  if (!isCurrent(token)) co_return;
  if (failed) {
    // A stop during the upload lets the run end on its own; with nothing measured it fails
    // then, and that failure is the viewer's cancel, not a fault.
    onFailure(cancelled || token->isCancelled());
  } else if (!token->isCancelled() && result) {
    onResult(*result);
  }
}

void SpeedTestCard::setLiveMbps(SpeedTestPhase phase, double mbps) {
  gauge_->setTarget(mbps);
  // The download figure keeps its last positive reading, so a zero sample does not blank it. The
  // upload figure takes every sample, zeros included.
  if (phase == SpeedTestPhase::download && mbps > 0) downloadMbps_ = mbps;
  if (phase == SpeedTestPhase::upload) uploadMbps_ = mbps;
  gauge_->startTicker();
  refreshFigures();
}

void SpeedTestCard::onPhase(SpeedTestPhase phase) {
  phase_ = phase;
  if (phase == SpeedTestPhase::upload) {
    // The needle drops to 0 at once for the second direction.
    uploadMbps_ = 0;
    gauge_->setNeedle(0);
  }
  refresh();
}

void SpeedTestCard::onProgress(double progress) {
  progress_ = progress;
  refreshProgress();
}

void SpeedTestCard::onResult(const NetworkSpeedResult& result) {
  downloadMbps_ = result.downloadMbps;
  uploadMbps_ = result.uploadMbps;
  gauge_->stopTicker();
  // The needle comes to rest on the download speed, or on the upload speed when no download was
  // measured.
  gauge_->setNeedle(result.downloadMbps > 0 ? result.downloadMbps : result.uploadMbps);
  gauge_->setActive(false);
  result_ = result;
  running_ = false;
  progress_ = 1;
  // Focus is read before refresh hides the cancel tile, so it can be handed back to the start
  // tile.
  const bool hadFocus = cancelTile_->hasFocus();
  refresh();
  if (hadFocus) startTile_->setFocus(Qt::OtherFocusReason);
}

void SpeedTestCard::onFailure(bool cancelled) {
  gauge_->stopTicker();
  gauge_->setActive(false);
  running_ = false;
  // A cancelled run leaves error_ unset, so no message shows. A previous error is cleared only by
  // the next start.
  if (!cancelled) error_ = l10n_.t(QStringLiteral("speed_test_failed"));
  const bool hadFocus = cancelTile_->hasFocus();
  refresh();
  if (hadFocus) startTile_->setFocus(Qt::OtherFocusReason);
}

void SpeedTestCard::refresh() {
  const bool hasResult = result_.has_value();
  // Figures show while running or once there is a result. Chips show only with a result, and
  // progress only while running.
  stats_->setVisible(running_ || hasResult);
  chips_->setVisible(hasResult);
  progressBox_->setVisible(running_);
  errorText_->setVisible(error_.has_value());
  cancelTile_->setVisible(running_);
  startTile_->setEnabled(!running_);
  applyAccent();
  refreshTexts();
  refreshProgress();
}

void SpeedTestCard::refreshFigures() {
  // Once a result exists, its figures take precedence over the live readings.
  const double down = result_ ? result_->downloadMbps : downloadMbps_;
  const double up = result_ ? result_->uploadMbps : uploadMbps_;
  downloadStat_->setValue(fmtMbps(down, l10n_));
  uploadStat_->setValue(fmtMbps(up, l10n_));
}

void SpeedTestCard::refreshProgress() {
  // Progress is raised to at least kMinShownProgress, so the bar shows some fill as soon as a run
  // starts.
  progressBar_->setValue(std::clamp(progress_, kMinShownProgress, 1.0));
}

void SpeedTestCard::refreshTexts() {
  hint_->setText(l10n_.t(QStringLiteral("speed_test_hint")));
  downloadStat_->setLabel(l10n_.t(QStringLiteral("speed_download")));
  uploadStat_->setLabel(l10n_.t(QStringLiteral("speed_upload")));
  refreshFigures();
  if (result_) {
    const int latency = result_->latencyMs;
    const QString value =
        latency < 0 ? QStringLiteral("—")
                    : l10n_.t(QStringLiteral("speed_latency_value"))
                          .replace(QLatin1String("{n}"), l10n_.digits(QString::number(latency)));
    latencyChip_->setText(l10n_.t(QStringLiteral("speed_latency")) + QStringLiteral(": ") + value);
    qualityChip_->setText(l10n_.t(qualityKey(result_->quality)));
  }
  phaseText_->setText(l10n_.t(phaseKey(phase_)));
  if (error_) {
    // The error is looked up again on each refresh, so it follows a language change. onFailure
    // only ever stores this one key.
    error_ = l10n_.t(QStringLiteral("speed_test_failed"));
    errorText_->setText(*error_);
  }
  // While running, the disabled start button reads as testing instead of start.
  startFace_->setText(l10n_.t(running_ ? QStringLiteral("speed_testing")
                                       : QStringLiteral("speed_test_start")));
  cancelFace_->setText(l10n_.t(QStringLiteral("cancel")));
}

void SpeedTestCard::applyAccent() {
  const QColor accent = paletteAccent(palette());
  // Each side's figure is highlighted only during its own phase. The latency chip stays neutral,
  // and the quality chip takes the accent.
  downloadStat_->setState(running_ && phase_ == SpeedTestPhase::download, accent);
  uploadStat_->setState(running_ && phase_ == SpeedTestPhase::upload, accent);
  qualityChip_->setColor(accent);
  latencyChip_->setColor(QColor());
}

void SpeedTestCard::changeEvent(QEvent* event) {
  // applyAccent reads the accent from the palette, so the side icons and chips are recoloured when
  // it changes.
  if (event->type() == QEvent::PaletteChange) {
    applyAccent();
    update();
  }
  QWidget::changeEvent(event);
}

}  // namespace orvane

#include "speed_test_card.moc"
