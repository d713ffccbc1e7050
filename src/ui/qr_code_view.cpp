/*
 * Encodes a text as a QR code with libqrencode and paints its modules as dark squares on a white
 * rounded card. `setText` re-encodes only when the text changes and keeps the modules as a
 * row-major `width_` × `width_` grid, which `isDark` and `paintEvent` both read.
 */
#include "ui/qr_code_view.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <memory>

namespace orvane {

QrCodeView::QrCodeView(int codeSize, QWidget* parent) : QWidget(parent), codeSize_(codeSize) {
  // The widget is the code square plus `kMargin` on each side: a code size of 200 gives 228 × 228.
  setFixedSize(codeSize + 2 * kMargin, codeSize + 2 * kMargin);
  setAttribute(Qt::WA_TranslucentBackground);
}

void QrCodeView::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  // Reset first, so an empty text or a failed encode leaves nothing encoded, with `width_` at 0.
  width_ = 0;
  modules_.clear();
  const QByteArray utf8 = text.toUtf8();
  if (!utf8.isEmpty()) {
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (code) {
      width_ = code->width;
      modules_.resize(width_ * width_);
      // The low bit of each data byte marks a dark module.
      for (int i = 0; i < width_ * width_; ++i) modules_[i] = (code->data[i] & 1) != 0;
    }
  }
  update();
}

bool QrCodeView::isDark(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= width_) return false;
  return modules_[y * width_ + x];
}

void QrCodeView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), 16, 16);
  p.fillPath(card, Qt::white);
  // With nothing encoded, only the blank card is drawn.
  if (width_ == 0) return;
  p.setRenderHint(QPainter::Antialiasing, false);
  // Modules can be fractional in size: 200 pixels over 29 modules is about 6.9 pixels each.
  const double module = double(codeSize_) / width_;
  const QColor ink(0x0b, 0x0f, 0x17);
  for (int y = 0; y < width_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (!modules_[y * width_ + x]) continue;
      // Edges rounded to whole pixels so neighbouring modules meet without seams.
      const int left = kMargin + int(std::lround(x * module));
      const int top = kMargin + int(std::lround(y * module));
      // Each right edge is computed from x + 1 rather than from left plus a size, so neighbours
      // share an edge: with 6.9 pixels, module 0 spans 0–7 and module 1 spans 7–14.
      const int right = kMargin + int(std::lround((x + 1) * module));
      const int bottom = kMargin + int(std::lround((y + 1) * module));
      p.fillRect(QRect(left, top, right - left, bottom - top), ink);
    }
  }
}

}  // namespace orvane
