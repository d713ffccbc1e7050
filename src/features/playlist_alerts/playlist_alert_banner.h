#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/utils/l10n.h"
#include "data/playlist_alerts/playlist_alert_snapshot.h"

class QLabel;

namespace orvane {

class FocusableTile;
class PlaylistAlertController;
class PlaylistAlertDismissedProvider;
class PlaylistAlertFpProvider;
class PlaylistAlertVoteRow;

// The amber community banner above a page: how many viewers report the active playlist down or
// working elsewhere, a close button and the vote chips. Hidden while there is nothing to report
// (no snapshot, fewer than two reporters, no failing headline) and once the viewer closed it for
// this fingerprint and headline. Follows the controller and the dismissal; every object given
// must outlive the banner.
class PlaylistAlertBanner : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxTextLines = 2;

  PlaylistAlertBanner(PlaylistAlertController& alerts, PlaylistAlertDismissedProvider& dismissed,
                      PlaylistAlertFpProvider& fingerprint, L10n l10n, QWidget* parent = nullptr);

  void setL10n(L10n l10n);

  // The message of a snapshot that raises the banner, with its count limited to 2..999.
  static QString textFor(const PlaylistAlertSnapshot& snapshot, const L10n& l10n);
  // `text` broken into at most `maxLines` lines of `width` pixels, the last cut with an
  // ellipsis when the text goes on.
  static QStringList clampLines(const QString& text, const QFont& font, int width, int maxLines);

  // The message shown; empty while hidden.
  QString text() const { return text_; }
  FocusableTile* closeButton() const { return close_; }
  PlaylistAlertVoteRow* voteRow() const { return voteRow_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  PlaylistAlertController& alerts_;
  PlaylistAlertDismissedProvider& dismissed_;
  L10n l10n_;
  QString text_;
  QLabel* icon_ = nullptr;
  QWidget* message_ = nullptr;
  FocusableTile* close_ = nullptr;
  PlaylistAlertVoteRow* voteRow_ = nullptr;
  std::optional<QString> iconHeadline_;
  bool hiddenForNothingToShow_ = false;
};

}  // namespace orvane
