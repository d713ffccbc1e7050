#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "core/utils/l10n.h"
#include "data/settings/network_speed_test.h"

class QLabel;

namespace orvane {

class FocusableTile;
class HttpCancelToken;
class SpeedGauge;

namespace speed_card_detail {
class SideStat;
class MetricChip;
class ButtonFace;
class ProgressLine;
}  // namespace speed_card_detail

// The network speed test of the settings page: starts and stops a run of NetworkSpeedTest and
// shows it on a speedometer gauge, with the download and upload figures, the latency and grade
// of the result, a progress bar with the current phase and a failure text.
//
// A run's callbacks and outcome are dropped once the card is gone or a newer run has started;
// a result that arrives after stop() is dropped too. Destroying the card cancels its run; the
// run keeps the tester alive until it has wound down.
class SpeedTestCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kGaugeSize = 260;
  static constexpr double kMinShownProgress = 0.05;

  // `tester` null: one is made with the service from the environment.
  explicit SpeedTestCard(L10n l10n, std::shared_ptr<NetworkSpeedTest> tester = nullptr,
                         QWidget* parent = nullptr);
  ~SpeedTestCard() override;

  // The text of a figure: "—" for 0 or less, two decimals below 10, one below 100, else none;
  // in the language's digits.
  static QString fmtMbps(double mbps, const L10n& l10n = L10n());

  // A new language: every text is looked up again.
  void setL10n(L10n l10n);

  // Starts a run (the start button); does nothing while one runs.
  void start();
  // Stops the run (the cancel button).
  void stop();

  bool isRunning() const { return running_; }
  double progress() const { return progress_; }
  SpeedTestPhase phase() const { return phase_; }
  double downloadMbps() const { return downloadMbps_; }
  double uploadMbps() const { return uploadMbps_; }
  const std::optional<NetworkSpeedResult>& result() const { return result_; }
  const std::optional<QString>& error() const { return error_; }
  SpeedGauge* gauge() const { return gauge_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QCoro::Task<void> runTest(std::shared_ptr<HttpCancelToken> token);
  bool isCurrent(const std::shared_ptr<HttpCancelToken>& token) const { return cancel_ == token; }
  void setLiveMbps(SpeedTestPhase phase, double mbps);
  void onPhase(SpeedTestPhase phase);
  void onProgress(double progress);
  void onResult(const NetworkSpeedResult& result);
  void onFailure(bool cancelled);
  QWidget* buildPanel();
  QWidget* buildButtons();
  // Brings every part in line with the state (the one "rebuild").
  void refresh();
  void refreshFigures();
  void refreshProgress();
  void refreshTexts();
  void applyAccent();

  L10n l10n_;
  std::shared_ptr<NetworkSpeedTest> tester_;
  std::shared_ptr<HttpCancelToken> cancel_;
  bool running_ = false;
  double progress_ = 0;
  double downloadMbps_ = 0;
  double uploadMbps_ = 0;
  SpeedTestPhase phase_ = SpeedTestPhase::latency;
  std::optional<NetworkSpeedResult> result_;
  std::optional<QString> error_;

  QLabel* hint_ = nullptr;
  QWidget* panel_ = nullptr;
  SpeedGauge* gauge_ = nullptr;
  QWidget* stats_ = nullptr;
  speed_card_detail::SideStat* downloadStat_ = nullptr;
  speed_card_detail::SideStat* uploadStat_ = nullptr;
  QWidget* chips_ = nullptr;
  speed_card_detail::MetricChip* latencyChip_ = nullptr;
  speed_card_detail::MetricChip* qualityChip_ = nullptr;
  QWidget* progressBox_ = nullptr;
  speed_card_detail::ProgressLine* progressBar_ = nullptr;
  QLabel* phaseText_ = nullptr;
  QLabel* errorText_ = nullptr;
  FocusableTile* startTile_ = nullptr;
  speed_card_detail::ButtonFace* startFace_ = nullptr;
  FocusableTile* cancelTile_ = nullptr;
  speed_card_detail::ButtonFace* cancelFace_ = nullptr;
};

}  // namespace orvane
