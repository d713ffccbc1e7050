#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "features/auth/sign_in_deps.h"
#include "services/auth/tv_web_portal_service.h"

class QLabel;

namespace orvane {

class QrCodeView;

// What the acceptance dialog says about a submission, in the app's language: name, kind and
// address, with every password left out, also one inside an address.
QString portalSubmissionSummary(const TvPortalPayload& payload, const L10n& l10n);
// The address with the password of its user part and of its password query values masked.
QString maskUrlCredentials(const QString& url);

// The page of "/login/tv-portal": runs the local web portal while it is shown, offers its address
// as text and QR code, and turns a submission the viewer accepts on this computer into the active
// playlist profile, then goes home. Leaving the page stops the portal at once.
class TvWebPortalScreen : public QWidget {
  Q_OBJECT
 public:
  enum class Phase { starting, failed, waiting };

  explicit TvWebPortalScreen(SignInDeps deps, TvWebPortalService::Options portal = {},
                             QWidget* parent = nullptr);
  ~TvWebPortalScreen() override;

  Phase phase() const;
  std::optional<QString> url() const { return url_; }
  bool isProcessing() const { return processing_; }
  std::optional<QString> statusMessage() const { return statusMessage_; }
  // The text the status line shows now.
  QString statusText() const;
  bool isNarrowLayout() const { return narrow_; }
  // Side of the QR code now shown, in logical pixels.
  int shownCodeSize() const;
  TvWebPortalService& service() { return *service_; }

  // Starts (or restarts) the portal; also the retry button's action.
  QCoro::Task<void> startServer();
  QCoro::Task<void> handleIncomingPayload(TvPortalPayload payload);
  void copyUrl();

  // Narrower page bodies stack the code above the steps.
  static constexpr int kWideFrom = 620;
  static constexpr int kWideCode = 220;
  static constexpr int kNarrowCode = 190;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class StatusLine;
  QWidget* buildStarting();
  QWidget* buildFailed();
  QWidget* buildPortal(bool narrow);
  QWidget* urlBar();
  void refresh();
  void takeKeys(bool handOver);

  SignInDeps deps_;
  QList<quint16> portPlan_;  // the ports a start tries, for the failure text
  TvWebPortalService* service_;
  std::optional<QString> url_;
  bool starting_ = true;
  bool processing_ = false;
  bool narrow_ = false;
  std::optional<QString> statusMessage_;
  QMetaObject::Connection subscription_;

  QList<QWidget*> pages_;  // starting, failed, wide, narrow
  QList<StatusLine*> statusLines_;
  QList<QrCodeView*> codes_;
  QList<QLabel*> urlLabels_;
  QList<QWidget*> badges_;          // the network badges, hidden when serving this computer only
  QList<QWidget*> localOnlyNotes_;  // shown instead of them
};

}  // namespace orvane
