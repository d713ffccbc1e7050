#pragma once

#include <memory>

#include <QHash>
#include <QTimer>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "core/errors/error_text.h"
#include "features/auth/sign_in_deps.h"
#include "state/auth/autofill_generations.h"

class QLabel;
class QStackedWidget;

namespace orvane {

class HttpCancelToken;

class AuthCta;
class AuthIconField;
class TextController;

// The Xtream Codes form: profile name, server address, user name and password. A pasted panel
// link or short link fills the address and the credentials by itself, 280 ms after the last edit.
class XtreamLoginScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kAutofillDelay{280};

  // `args`: "host", "username", "password" and "name", each optional.
  XtreamLoginScreen(SignInDeps deps, const QHash<QString, QString>& args, QWidget* parent = nullptr);
  ~XtreamLoginScreen() override;

  TextController* hostField() const { return host_; }
  TextController* userField() const { return user_; }
  TextController* passwordField() const { return pass_; }
  TextController* nameField() const { return name_; }
  AuthIconField* passwordBox() const { return passBox_; }
  AuthCta* cta() const { return cta_; }
  bool isBusy() const { return busy_; }
  std::optional<QString> error() const {
    return error_ ? std::optional<QString>(error_->headline) : std::nullopt;
  }

  QCoro::Task<void> connectProfile();
  // Ends a running connect at once; the form is editable again and nothing is stored.
  void cancelConnect();
  QCoro::Task<void> autofillFromHost();
  void pasteIntoHost();
  void toggleObscure();
  QCoro::Task<void> scanQr();
  void back();

 private:
  void onHostChanged();
  void applyAutofill(const QString& host, const QString& user, const QString& pass,
                     const AutofillGenerations::Ticket& ticket);
  void setBusy(bool busy);
  void setError(std::optional<ErrorText> error);

  SignInDeps deps_;
  TextController* host_;
  TextController* user_;
  TextController* pass_;
  TextController* name_;
  AuthIconField* passBox_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QStackedWidget* body_ = nullptr;
  AuthCta* cta_ = nullptr;
  QTimer debounce_;
  AutofillGenerations generations_;
  bool busy_ = false;
  std::shared_ptr<HttpCancelToken> connecting_;  // the running connect's cancel
  bool obscure_ = true;
  QLabel* eyeGlyph_ = nullptr;  // the eye button's icon, which follows obscure_
  bool applyingAutofill_ = false;
  std::optional<ErrorText> error_;
};

}  // namespace orvane
