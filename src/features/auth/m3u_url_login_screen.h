#pragma once

#include <memory>

#include <QHash>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "core/errors/error_text.h"
#include "features/auth/sign_in_deps.h"

class QLabel;
class QStackedWidget;

namespace orvane {

class HttpCancelToken;

class AdaptiveTextField;
class AuthCta;
class FocusableTile;
class TextController;

// The M3U URL form: profile name and playlist address; panel links become panel accounts.
class M3uUrlLoginScreen : public QWidget {
  Q_OBJECT
 public:
  // `args`: "url" and "name", each optional.
  M3uUrlLoginScreen(SignInDeps deps, const QHash<QString, QString>& args, QWidget* parent = nullptr);

  TextController* urlField() const { return url_; }
  TextController* nameField() const { return name_; }
  AdaptiveTextField* urlInput() const { return urlInput_; }
  bool isBusy() const { return busy_; }
  std::optional<QString> error() const {
    return error_ ? std::optional<QString>(error_->headline) : std::nullopt;
  }

  QCoro::Task<void> connectProfile();
  // Ends a running connect at once; the form is editable again and nothing is stored.
  void cancelConnect();
  void pasteIntoUrl();
  QCoro::Task<void> scanQr();
  // What a scanned text puts into the address field.
  void applyQrText(const QString& text);
  // Whether a link is stored as typed: it carries no password that can be told apart (after
  // "password=", in its user information or as a panel's account) yet has a path deep enough
  // to hold one.
  static bool keepsLinkAsTyped(const QString& link);
  QLabel* keptAsTypedNote() const { return keptAsTyped_; }

 private:
  void setBusy(bool busy);
  void showWhetherKeptAsTyped();

  SignInDeps deps_;
  TextController* url_;
  TextController* name_;
  AdaptiveTextField* urlInput_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  AuthCta* connectButton_ = nullptr;
  QLabel* keptAsTyped_ = nullptr;
  QWidget* passwordKeeping_ = nullptr;
  QStackedWidget* body_ = nullptr;
  bool busy_ = false;
  std::shared_ptr<HttpCancelToken> connecting_;  // the running connect's cancel
  std::optional<ErrorText> error_;
};

}  // namespace orvane
