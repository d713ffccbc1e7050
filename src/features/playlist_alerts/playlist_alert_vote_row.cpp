/*
 * Builds one chip per kind in playlist_vote::all. Each chip is a ChipFace pill inside a
 * FocusableTile, and WrapLayout places the chips, wrapping them onto further lines when needed.
 * chips_[i] always stands for playlist_vote::all[i], and setL10n and refresh rely on that pairing.
 * refresh runs on fingerprint and snapshot changes: it hides the row without a fingerprint and
 * selects the chip matching ownVote. A tap starts the vote coroutine without awaiting it; voting_
 * lets only one vote travel at a time, and the outcome appears as a TransientNotice.
 */
#include "features/playlist_alerts/playlist_alert_vote_row.h"

#include <QLayout>
#include <QPainter>

#include <algorithm>

#include "core/utils/guarded_task.h"
#include "ui/theme/app_theme.h"
#include "state/playlist_alerts/playlist_alert_controller.h"
#include "state/playlist_alerts/playlist_alert_fp_provider.h"
#include "ui/focus/focusable_tile.h"
#include "ui/transient_notice.h"

namespace orvane {

namespace {

constexpr double kLabelSize = 12;
constexpr int kChipPaddingH = 14;
constexpr int kChipPaddingV = 8;

// Any kind other than worksElsewhere or down gets the "working" label.
QString labelKey(QStringView kind) {
  if (kind == playlist_vote::worksElsewhere) return QStringLiteral("plist_vote_elsewhere");
  if (kind == playlist_vote::down) return QStringLiteral("plist_vote_down");
  return QStringLiteral("plist_vote_working");
}

// The pill a chip draws: filled and outlined in the accent when selected, plain with a thin
// neutral border otherwise.
class ChipFace : public QWidget {
 public:
  // A fixed size policy keeps the chip at its sizeHint, so the layout never stretches it.
  ChipFace(QColor accent, bool overlay, QWidget* parent)
      : QWidget(parent), accent_(std::move(accent)), overlay_(overlay) {
    setFont(makeAppFont(kManropeFamily, kLabelSize, QFont::Bold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  // updateGeometry is always called here because the chip's width follows its text.
  void setText(const QString& text) {
    text_ = text;
    updateGeometry();
    update();
  }
  void setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
  }

  // The text plus 14 pixels on each side and 8 above and below. For example, 60-pixel text with a
  // font height of 16 gives 88×32.
  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text_) + 2 * kChipPaddingH,
            metrics.height() + 2 * kChipPaddingV};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 0.75 inset is half of the 1.5 selected pen, so the thicker stroke stays inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const double radius = box.height() / 2;
    // The unselected border colour is glass in overlay style and muted text otherwise.
    const QColor neutral = overlay_ ? themeColor(kThemeGlass) : QColor::fromRgba(kThemeTextMuted);
    if (selected_) {
      painter.setPen(QPen(accent_, 1.5));
      painter.setBrush(withOpacity(accent_, 0.18));
    } else {
      painter.setPen(QPen(withOpacity(neutral, 0.35), 1));
      // Only overlay style gets a faint scrim fill behind an unselected chip; banner style leaves
      // it transparent.
      painter.setBrush(overlay_ ? withOpacity(themeColor(kThemeScrim), 0.25)
                                : QColor(Qt::transparent));
    }
    painter.drawRoundedRect(box, radius, radius);
    painter.setPen(selected_ ? accent_ : QColor::fromRgba(kThemeTextLight));
    painter.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QColor accent_;
  bool overlay_;
  QString text_;
  bool selected_ = false;
};

// Lays its items out left to right, wrapping onto further lines when they do not fit.
class WrapLayout : public QLayout {
 public:
  // The single gap is used both between items on a line and between lines.
  explicit WrapLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing) {
    setContentsMargins(0, 0, 0, 0);
  }
  // The layout owns its items, so it deletes each one it takes back.
  ~WrapLayout() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }

  void addItem(QLayoutItem* item) override { items_.append(item); }
  int count() const override { return int(items_.size()); }
  // value() returns null past the end, which is what itemAt must give for an out-of-range index.
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
  }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  // Runs the same placement as setGeometry without moving anything, so the reported height matches
  // the real one.
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    arrange(rect, true);
  }
  QSize sizeHint() const override {
    // One line when there is room for it.
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : items_) {
      const QSize hint = item->sizeHint();
      width += hint.width() + (width > 0 ? gap_ : 0);
      height = std::max(height, hint.height());
    }
    return {width, height};
  }
  // The largest single minimum, because wrapping can put each item on its own line.
  QSize minimumSize() const override {
    QSize size;
    for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    return size;
  }

 private:
  // Places the items in `rect` when `apply`; gives the height they take.
  int arrange(const QRect& rect, bool apply) const {
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem* item : items_) {
      const QSize hint = item->sizeHint();
      // An item wraps only when it is not first on its line and would pass the right edge (right()
      // is x + width - 1). With width 200, 88-wide chips and a gap of 6, chips land at x 0 and 94,
      // then the third would end at 276 and wraps to y 38.
      if (x > rect.x() && x + hint.width() > rect.right() + 1) {
        x = rect.x();
        y += lineHeight + gap_;
        lineHeight = 0;
      }
      // Every item gets exactly its sizeHint and is never stretched to fill the line.
      if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
      x += hint.width() + gap_;
      lineHeight = std::max(lineHeight, hint.height());
    }
    // Height measured from the rect's top; for the three-chip example above, 38 + 32 = 70.
    return y + lineHeight - rect.y();
  }

  QList<QLayoutItem*> items_;
  int gap_;
};

}  // namespace

PlaylistAlertVoteRow::PlaylistAlertVoteRow(std::optional<PlaylistAlertSnapshot> snapshot,
                                           bool overlay, PlaylistAlertController& alerts,
                                           PlaylistAlertFpProvider& fingerprint, L10n l10n,
                                           QWidget* parent)
    : QWidget(parent),
      alerts_(alerts),
      fingerprint_(fingerprint),
      snapshot_(std::move(snapshot)),
      overlay_(overlay),
      l10n_(std::move(l10n)) {
  auto* layout = new WrapLayout(this, kSpacing);
  // Glass accent over video, the default accent in the banner.
  const QColor accent = overlay_ ? themeColor(kThemeGlass) : QColor::fromRgba(kDefaultAccent);
  for (QStringView kind : playlist_vote::all) {
    // The face has no parent here; the FocusableTile below takes it as its content.
    auto* face = new ChipFace(accent, overlay_, nullptr);
    FocusableTile::Options options;
    // The kind is copied into an owned QString, because the lambda outlives this loop's view.
    // fireAndForget starts the vote without awaiting it.
    options.onTap = [this, kind = kind.toString()] { fireAndForget(vote(kind), "vote"); };
    options.borderRadius = CornerRadii::all(999);
    options.scaleOnFocus = true;
    options.focusBorderWidth = 3;
    auto* chip = new FocusableTile(face, std::move(options), this);
    // The object name is the vote kind, so a chip can be found by the kind it casts.
    chip->setObjectName(kind.toString());
    layout->addWidget(chip);
    chips_.append(chip);
  }
  connect(&fingerprint_, &PlaylistAlertFpProvider::fingerprintChanged, this,
          &PlaylistAlertVoteRow::refresh);
  connect(&alerts_, &PlaylistAlertController::snapshotChanged, this,
          &PlaylistAlertVoteRow::refresh);
  // Labels the chips and runs the first refresh, which sets visibility and selection.
  setL10n(l10n_);
}

void PlaylistAlertVoteRow::setSnapshot(std::optional<PlaylistAlertSnapshot> snapshot) {
  snapshot_ = std::move(snapshot);
  refresh();
}

void PlaylistAlertVoteRow::setL10n(L10n l10n) {
  l10n_ = std::move(l10n);
  for (qsizetype i = 0; i < chips_.size(); ++i) {
    // The cast holds because each chip's child is the ChipFace made in the constructor; the index
    // pairs each chip with its kind.
    static_cast<ChipFace*>(chips_[i]->child())->setText(l10n_.t(labelKey(playlist_vote::all[i])));
  }
  refresh();
}

std::optional<QString> PlaylistAlertVoteRow::ownVote() const {
  // The row's own snapshot wins when it holds a vote; otherwise the controller's current vote is
  // used. For example, snapshot_ with no vote and a controller vote of "down" gives "down".
  if (snapshot_ && snapshot_->mine) return snapshot_->mine;
  const std::optional<PlaylistAlertSnapshot>& current = alerts_.state();
  return current ? current->mine : std::nullopt;
}

void PlaylistAlertVoteRow::refresh() {
  const bool hasFingerprint = fingerprint_.state().has_value();
  // Same transition pattern as the banner: the flag starts false, so a first refresh without a
  // fingerprint hides the row, and setVisible runs only when the state flips.
  if (hasFingerprint == hiddenForNoFingerprint_) {
    hiddenForNoFingerprint_ = !hasFingerprint;
    setVisible(hasFingerprint);
  }
  const std::optional<QString> own = ownVote();
  for (qsizetype i = 0; i < chips_.size(); ++i) {
    // An empty own vote equals no kind, so no chip is selected before the viewer votes.
    const bool selected = own == playlist_vote::all[i];
    chips_[i]->setProperty("selected", selected);
    static_cast<ChipFace*>(chips_[i]->child())->setSelected(selected);
  }
}

QString PlaylistAlertVoteRow::noticeKey(const std::optional<PlaylistAlertSnapshot>& voted) {
  // No result means failed; a result under cooldown means saved; any other result means sent.
  if (!voted) return QStringLiteral("plist_vote_failed");
  return voted->cooldown ? QStringLiteral("plist_vote_saved") : QStringLiteral("plist_vote_sent");
}

QCoro::Task<void> PlaylistAlertVoteRow::vote(QString kind) {
  // One vote at a time: a second press while the first is on its way sends nothing.
  if (voting_) co_return;
  // The flag is set before the await, so a tap during the request finds it set and returns at
  // once.
  voting_ = true;
  std::optional<PlaylistAlertSnapshot> voted;
  try {
    // OwnerGone is rethrown, so the coroutine ends without touching voting_ or showing a notice;
    // any other exception leaves voted empty and reports a failed vote.
    voted = co_await guarded(this, alerts_.vote(kind));
  } catch (const OwnerGone&) {
    throw;
  } catch (const std::exception&) {
    // An unreadable answer is a failed vote to the viewer.
  }
  // Cleared before the notice, so the next tap can vote again.
  voting_ = false;
  TransientNotice::showIn(this, l10n_.t(noticeKey(voted)), kNoticeDuration);
}

}  // namespace orvane
