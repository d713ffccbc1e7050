#pragma once

#include <QLocale>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvane {

class AppBrandLockup;

// The full-screen start-up cover: brand lockup, a status pill with spinner, message and
// percentage, a thin progress bar and a hint. The shown percentage follows the boot progress,
// never moves back, and creeps forward on its own (up to 92 %) while the progress stands still.
class AppPreparingScreen : public QWidget {
  Q_OBJECT
 public:
  // Reads the process-wide boot progress (0.08..1); read on every frame, not subscribed to.
  using ProgressSource = std::function<double()>;
  // Wall-clock milliseconds since the epoch.
  using Clock = std::function<qint64()>;

  // `progress` is the caller's boot progress when the cover is built; absent on pages that only
  // bridge a frame. Without a source the cover reads BootProgress; without a clock it uses the
  // system clock.
  explicit AppPreparingScreen(std::optional<double> progress = std::nullopt,
                              ProgressSource bootProgress = {}, Clock clock = {},
                              QWidget* parent = nullptr);

  // A new progress from the caller: the shown value jumps up to it, never down.
  void setProgress(double progress);
  std::optional<double> progress() const { return progress_; }

  // The shown fraction (0.08..1) and its percentage (1..100).
  double shown() const { return shown_; }
  int percent() const;
  // The percentage as the cover's language writes it ("42%", "42 %", "%42", "٤٢٪").
  QString percentText() const;

  // The fixed texts in the platform's language (Turkish, German, Arabic, else English).
  static QString defaultMessage(const QLocale& locale = QLocale::system());
  static QString defaultHint(const QLocale& locale = QLocale::system());

  // The app's own language, once the preferences that hold it are read ("tr", "en", ...): from
  // then on the cover speaks it, as everything in front of it does. Until then, and for an
  // empty code, the platform's language.
  void setLanguage(const QString& code);
  QLocale textLocale() const { return language_; }

  AppBrandLockup* lockup() const { return lockup_; }

  // A line shown in place of the hint (a start-up that keeps failing says why); empty: the hint.
  void setNotice(const QString& notice);
  const QString& notice() const { return notice_; }

  static constexpr QRgb kTeal = 0xFF00E8C8;
  static constexpr int kSpinPeriodMs = 900;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  double bootProgress() const;
  void advanceShown();
  void frame();
  void layoutColumn();
  QString hintText() const { return notice_.isEmpty() ? defaultHint(language_) : notice_; }
  void paintPill(QPainter& p, const QRectF& pill);
  void paintSpinner(QPainter& p, const QRectF& box);
  const QString& percentLeftToRight() const;

  QLocale language_ = QLocale::system();
  // The percentage as last drawn, in order from left to right, and the number it stands for:
  // the locale's form is looked up once per change, not on every frame.
  mutable QString drawnPercent_;
  mutable int drawnPercentOf_ = -1;
  std::optional<double> progress_;
  ProgressSource bootProgress_;
  Clock clock_;
  qint64 origin_;
  double shown_;
  QTimer frame_;

  AppBrandLockup* lockup_ = nullptr;
  double logoSize_ = 0;
  QRectF pill_;
  QRectF bar_;
  QRectF hint_;
  QString notice_;
};

}  // namespace orvane
