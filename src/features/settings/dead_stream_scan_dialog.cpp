/*
 * Shows a modal card with a title, a hint, a progress bar, a counts line and a cancel button. The
 * bar does not keep its own value: it reads the dialog's fraction_ through a pointer, and
 * showCounts rewrites that field and the counts text, then repaints the bar. finish and dismiss
 * both go through closeOnce: finish emits closed(false) and dismiss emits closed(true). The
 * destructor hands answerGone the same closed(false) emitter.
 */
#include "features/settings/dead_stream_scan_dialog.h"

#include <QHBoxLayout>

#include <algorithm>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "ui/dialog_surface.h"
#include "ui/focus/focusable_tile.h"
#include "ui/kit_parts.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

class ProgressBar : public QWidget {
 public:
  // The pointer is to the dialog's fraction_ field, so each paint reads the value current at that
  // moment rather than a copy taken here.
  explicit ProgressBar(const double* fraction) : fraction_(fraction) { setFixedHeight(8); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kThemeProgressTrack));
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    QRectF done(rect());
    // The clamp keeps the fill inside the track even if done exceeds total; e.g. on the 392 px bar
    // (440 card minus 24 + 24 margins) a fraction of 0.5 fills 196 px.
    done.setWidth(done.width() * std::clamp(*fraction_, 0.0, 1.0));
    p.setBrush(paletteAccent(palette()));
    // At the start of a run the fraction is 0, so no fill shape is drawn over the track.
    if (done.width() > 0) p.drawRoundedRect(done, 4, 4);
  }

 private:
  const double* fraction_;
};

// Builds a word-wrapped label whose text colour is set through the palette's WindowText role.
QLabel* textLabel(const QString& text, const QFont& font, QRgb color) {
  auto* l = new QLabel(text);
  l->setFont(font);
  l->setWordWrap(true);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, QColor::fromRgba(color));
  l->setPalette(pal);
  return l;
}

}  // namespace

DeadStreamScanDialog::DeadStreamScanDialog(QWidget* context, Texts texts)
    : ModalOverlay(context, false), texts_(std::move(texts)) {
  setObjectName(QStringLiteral("deadStreamScanDialog"));
  auto* card = new DialogSurface(this);
  card->setFixedWidth(440);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(12);
  column->addWidget(textLabel(texts_.title, kitFont(type::titleLargeBoldHeading), kThemeTextLight));
  column->addWidget(textLabel(texts_.hint, kitFont(type::labelPlusMedium), kThemeTextMuted));
  bar_ = new ProgressBar(&fraction_);
  column->addWidget(bar_);
  line_ = textLabel(QString(), kitFont(type::labelSemibold), kThemeTextLight);
  line_->setObjectName(QStringLiteral("deadStreamScanProgress"));
  column->addWidget(line_);
  QPointer<DeadStreamScanDialog> self(this);
  cancel_ = makeDialogButton(QStringLiteral("deadStreamScanCancel"), texts_.cancel, false,
                             [self] {
                               if (self) self->dismiss();
                             },
                             parentWidget());
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  column->addLayout(buttons);
  // Fills the counts line and leaves the bar empty (total 0 gives fraction 0); redraws_ is then
  // reset so it counts only updates made after construction.
  showCounts(0, 0, 0);
  redraws_ = 0;
  present(card, cancel_);
}

DeadStreamScanDialog::~DeadStreamScanDialog() {
  answerGone([this] { Q_EMIT closed(false); });
}

void DeadStreamScanDialog::showCounts(int done, int total, int dead) {
  ++redraws_;
  // A zero total yields 0 rather than dividing by zero; done 3 of total 12 gives 0.25.
  fraction_ = total > 0 ? double(done) / total : 0;
  // Each placeholder is replaced by the number written in the l10n language's digits.
  line_->setText(QString(texts_.progress)
                     .replace(QStringLiteral("{done}"), texts_.l10n.digits(QString::number(done)))
                     .replace(QStringLiteral("{total}"), texts_.l10n.digits(QString::number(total)))
                     .replace(QStringLiteral("{dead}"), texts_.l10n.digits(QString::number(dead))));
  bar_->update();
}

QString DeadStreamScanDialog::progressText() const { return line_->text(); }

void DeadStreamScanDialog::finish() {
  // closed(false) marks a run that ended by itself; dismiss, the Escape/Back path, reports true
  // instead.
  closeOnce([this] { Q_EMIT closed(false); });
}

void DeadStreamScanDialog::dismiss() {
  closeOnce([this] { Q_EMIT closed(true); });
}

}  // namespace orvane
