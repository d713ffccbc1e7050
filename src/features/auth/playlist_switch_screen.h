#pragma once

#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "core/errors/error_text.h"
#include "storage/app_storage.h"
#include "features/auth/sign_in_deps.h"
#include "models/playlist_profile.h"

class QKeyEvent;
class QLabel;
class QStackedWidget;

namespace orvane {

class AuthProfileGallery;
class AuthProfileTile;
class PlaylistsController;

// The playlist chooser at "/playlists": up to four profile cards and the add card; picking a card
// makes it the active profile and opens the home hub; a card's remove button asks first.
class PlaylistSwitchScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxTiles = 4;

  PlaylistSwitchScreen(SignInDeps deps, PlaylistsController* playlists,
                       std::shared_ptr<AppStorage> storage, QWidget* parent = nullptr);

  // What a profile's card is titled: user name, else name, else its kind.
  static QString labelOf(const PlaylistProfile& profile);

  QList<AuthProfileTile*> tiles() const;
  std::optional<QString> error() const {
    return error_ ? std::optional<QString>(error_->headline) : std::nullopt;
  }
  const std::optional<QString>& busyId() const { return busyId_; }
  bool hasBackButton() const { return back_ != nullptr; }

  void addProfile();
  QCoro::Task<void> removeProfile(PlaylistProfile profile);
  QCoro::Task<void> selectProfile(PlaylistProfile profile);

 protected:
  // Without a back button the back keys lead nowhere either.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void rebuild();
  QList<PlaylistProfile> loadedProfiles() const;

  SignInDeps deps_;
  QPointer<PlaylistsController> playlists_;
  std::shared_ptr<AppStorage> storage_;
  std::optional<QString> busyId_;
  std::optional<ErrorText> error_;
  QWidget* headerSlot_ = nullptr;
  QWidget* back_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QLabel* loadError_ = nullptr;
  QStackedWidget* middle_ = nullptr;
  AuthProfileGallery* gallery_ = nullptr;
};

}  // namespace orvane
