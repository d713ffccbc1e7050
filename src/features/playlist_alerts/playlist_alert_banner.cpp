/*
 * Draws the amber community banner: a headline icon, the message clamped to kMaxTextLines lines, a
 * round close tile, and a PlaylistAlertVoteRow stacked below. The constructor builds the layout
 * once and connects the controller's snapshotChanged and the dismissal provider's dismissedChanged
 * to refresh. refresh decides whether the banner shows, then updates the message, the icon and the
 * vote row's snapshot, and toggles visibility. The close tile dismisses the controller's current
 * snapshot, which refresh reads back through dismisses(). Line breaking goes through clampLines
 * both when sizing and when painting, so the height and the drawn lines agree.
 */
#include "features/playlist_alerts/playlist_alert_banner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include "features/live/shell_icons.h"
#include "features/playlist_alerts/playlist_alert_vote_row.h"
#include "state/playlist_alerts/playlist_alert_controller.h"
#include "state/playlist_alerts/playlist_alert_dismissed_provider.h"
#include "ui/focus/focusable_tile.h"
#include "ui/kit_parts.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// The one accent of the banner: icon tint, border and background tint all derive from it.
constexpr QRgb kWarningAmber = kThemeGold;
constexpr int kIconSize = 22;
constexpr int kCloseIconSize = 18;
constexpr double kBannerRadius = 16;

// The message in at most a few lines, as clampLines breaks it.
class ClampedText : public QWidget {
 public:
  // Height-for-width lets the layout ask how tall the wrapped message is at the width it offers;
  // Expanding lets the message take the row's spare width.
  ClampedText(int maxLines, QWidget* parent) : QWidget(parent), maxLines_(maxLines) {
    setFont(makeAppFont(kManropeFamily, 13, 600));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  void setText(const QString& text) {
    // refresh calls setText on every update while shown, so an unchanged text must not trigger
    // another layout pass.
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
  }

  bool hasHeightForWidth() const override { return true; }
  // Height is the clamped line count times lineSpacing, with at least one line kept. For example,
  // text that breaks into 2 lines with a lineSpacing of 18 gives 36, and a result with no lines
  // still gives 18.
  int heightForWidth(int width) const override {
    const qsizetype lines = PlaylistAlertBanner::clampLines(text_, font(), width, maxLines_).size();
    return int(std::max<qsizetype>(lines, 1)) * QFontMetrics(font()).lineSpacing();
  }
  // The preferred size is the whole text on one line; the layout narrows it and heightForWidth
  // supplies the wrapped height.
  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text_), metrics.lineSpacing()};
  }
  // About eight average characters wide, so the message can shrink a lot but not collapse to
  // nothing.
  QSize minimumSizeHint() const override {
    const QFontMetrics metrics(font());
    return {metrics.averageCharWidth() * 8, metrics.lineSpacing()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QColor::fromRgba(kThemeTextLight));
    const QFontMetrics metrics(font());
    // The first baseline sits at the ascent so the top line starts at the widget's top edge; each
    // later line is one lineSpacing lower, matching heightForWidth.
    int y = metrics.ascent();
    // Lines are re-clamped at the current width, so the painted lines are the ones heightForWidth
    // counted.
    for (const QString& line : PlaylistAlertBanner::clampLines(text_, font(), width(), maxLines_)) {
      painter.drawText(0, y, line);
      y += metrics.lineSpacing();
    }
  }

 private:
  int maxLines_;
  QString text_;
};

// The icon is rendered at the application's device pixel ratio so it matches the screen's density.
QPixmap iconPixmap(ShellIcon icon, int size, const QColor& color) {
  return paintShellIcon(icon, size, color, qApp->devicePixelRatio());
}

}  // namespace

QString PlaylistAlertBanner::textFor(const PlaylistAlertSnapshot& snapshot, const L10n& l10n) {
  // Only the "down" headline picks the down message; every other headline shows the
  // works-elsewhere message.
  const QString key = snapshot.headline == playlist_vote::down
                          ? QStringLiteral("plist_alert_down")
                          : QStringLiteral("plist_alert_elsewhere");
  return l10n.counted(key, snapshot.shownCount());
}

QStringList PlaylistAlertBanner::clampLines(const QString& text, const QFont& font, int width,
                                            int maxLines) {
  // Shares the kit's clamping, so the banner breaks text the same way KitClampedText does.
  return KitClampedText::clampLines(text, font, width, maxLines);
}

PlaylistAlertBanner::PlaylistAlertBanner(PlaylistAlertController& alerts,
                                         PlaylistAlertDismissedProvider& dismissed,
                                         PlaylistAlertFpProvider& fingerprint, L10n l10n,
                                         QWidget* parent)
    : QWidget(parent), alerts_(alerts), dismissed_(dismissed), l10n_(std::move(l10n)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 10, 10, 12);
  column->setSpacing(10);
  auto* line = new QHBoxLayout;
  line->setSpacing(12);
  column->addLayout(line);

  icon_ = new QLabel(this);
  icon_->setFixedSize(kIconSize, kIconSize);
  line->addWidget(icon_, 0, Qt::AlignVCenter);
  message_ = new ClampedText(kMaxTextLines, this);
  line->addWidget(message_, 1, Qt::AlignVCenter);

  // This label has no parent here; it becomes the content of the close FocusableTile below.
  auto* closeIcon = new QLabel;
  closeIcon->setPixmap(
      iconPixmap(ShellIcon::close, kCloseIconSize, QColor::fromRgba(kThemeTextMuted)));
  closeIcon->setFixedSize(kCloseIconSize, kCloseIconSize);
  FocusableTile::Options options;
  // Dismisses whatever snapshot the controller holds at the moment of the tap, not one captured at
  // construction; with no snapshot the tap does nothing.
  options.onTap = [this] {
    if (const std::optional<PlaylistAlertSnapshot>& shown = alerts_.state())
      dismissed_.dismiss(*shown);
  };
  // A radius far above half the tile's height makes the hit area a full circle.
  options.borderRadius = CornerRadii::all(999);
  options.padding = QMargins(7, 7, 7, 7);
  close_ = new FocusableTile(closeIcon, std::move(options), this);
  close_->setObjectName(QStringLiteral("closeBanner"));
  line->addWidget(close_, 0, Qt::AlignTop);

  // Banner style (overlay false), seeded with the controller's current state; refresh keeps its
  // snapshot in step afterwards.
  voteRow_ = new PlaylistAlertVoteRow(alerts_.state(), false, alerts_, fingerprint, l10n_, this);
  column->addWidget(voteRow_);

  connect(&alerts_, &PlaylistAlertController::snapshotChanged, this, &PlaylistAlertBanner::refresh);
  connect(&dismissed_, &PlaylistAlertDismissedProvider::dismissedChanged, this,
          &PlaylistAlertBanner::refresh);
  // Sets the initial visibility: with nothing to show, false equals the flag's initial false, so
  // the banner is hidden at once.
  refresh();
}

void PlaylistAlertBanner::setL10n(L10n l10n) {
  l10n_ = std::move(l10n);
  // The vote row relabels its chips; refresh rebuilds the message in the new language.
  voteRow_->setL10n(l10n_);
  refresh();
}

void PlaylistAlertBanner::refresh() {
  const std::optional<PlaylistAlertSnapshot>& snapshot = alerts_.state();
  // Shows only with a snapshot that asks for the community banner and that the viewer has not
  // dismissed.
  const bool shows =
      snapshot && snapshot->showCommunityBanner() && !dismissed_.dismisses(*snapshot);
  // Cleared while hidden, so text() reports an empty message.
  text_ = shows ? textFor(*snapshot, l10n_) : QString();
  if (shows) {
    // The cast holds because message_ is always the ClampedText made in the constructor.
    static_cast<ClampedText*>(message_)->setText(text_);
    // The pixmap is redrawn only when the headline changes; iconHeadline_ starts empty, so the
    // first shown snapshot always sets an icon.
    if (iconHeadline_ != snapshot->headline) {
      iconHeadline_ = snapshot->headline;
      const ShellIcon icon =
          snapshot->headline == playlist_vote::down ? ShellIcon::wifiOff : ShellIcon::devices;
      icon_->setPixmap(iconPixmap(icon, kIconSize, QColor::fromRgba(kWarningAmber)));
    }
    // Only while shown: a hidden banner leaves the vote row with its last snapshot.
    voteRow_->setSnapshot(snapshot);
  }
  // setVisible runs only on a change. For example, going from shown to hidden: shows false equals
  // the flag false, so the flag becomes true and the banner hides; a further hidden refresh
  // compares false with true and does nothing.
  if (shows == hiddenForNothingToShow_) {
    hiddenForNothingToShow_ = !shows;
    setVisible(shows);
  }
}

void PlaylistAlertBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor amber = QColor::fromRgba(kWarningAmber);
  // The half-pixel inset puts the 1-pixel border on whole pixels inside the widget instead of half
  // clipped at its edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(withOpacity(amber, 0.45), 1));
  // The fill is the surface colour moved 12% toward amber under a 45%-opacity amber border.
  painter.setBrush(blendColor(QColor::fromRgba(kThemeSurface), amber, 0.12));
  painter.drawRoundedRect(box, kBannerRadius, kBannerRadius);
}

}  // namespace orvane
