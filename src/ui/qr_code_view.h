#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

namespace orvane {

// A text drawn as a QR code, dark modules on a white rounded card. The code fills a square of
// `codeSize` logical pixels inside the card's margin.
class QrCodeView : public QWidget {
  Q_OBJECT
 public:
  explicit QrCodeView(int codeSize, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return text_; }
  int codeSize() const { return codeSize_; }
  // Modules per side, 0 when nothing is encoded.
  int moduleCount() const { return width_; }
  // Whether the module at (x, y) is dark.
  bool isDark(int x, int y) const;

  static constexpr int kMargin = 14;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  int codeSize_;
  int width_ = 0;
  QVector<bool> modules_;
};

}  // namespace orvane
