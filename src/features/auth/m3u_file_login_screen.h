#pragma once

#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "core/errors/error_text.h"
#include "features/auth/sign_in_deps.h"

class QLabel;

namespace orvane {

class AuthCta;

// Picks one M3U file from disk and stores it as a profile named "M3U File".
class M3uFileLoginScreen : public QWidget {
  Q_OBJECT
 public:
  explicit M3uFileLoginScreen(SignInDeps deps, QWidget* parent = nullptr);

  const std::optional<QString>& path() const { return path_; }
  bool isBusy() const { return busy_; }
  std::optional<QString> error() const {
    return error_ ? std::optional<QString>(error_->headline) : std::nullopt;
  }
  // Whether the connect button acts: a file is picked and nothing runs.
  bool canConnect() const { return path_.has_value() && !busy_; }
  AuthCta* connectButton() const { return connect_; }

  void pick();
  QCoro::Task<void> connectProfile();

 private:
  void refresh();

  SignInDeps deps_;
  std::optional<QString> path_;
  bool busy_ = false;
  std::optional<ErrorText> error_;
  QWidget* pickButton_ = nullptr;
  QLabel* pathLabel_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  AuthCta* connect_ = nullptr;
};

}  // namespace orvane
