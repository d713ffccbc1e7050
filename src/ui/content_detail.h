#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvane {

class FocusableTile;
class HubIconButton;
class KitPill;

// The pieces of the movie and series detail pages: the hero at the top, the rating row under it
// and the play bar at the bottom.

// The 340-high top block: a blurred, veiled backdrop of the picture behind the picture itself as
// a 2:3 poster, a gradient veil, and a pill with the kind's label at the top right.
class ContentDetailHero : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 340;

  ContentDetailHero(const QString& kindLabel, const QString& imageUrl, QWidget* parent = nullptr);

  // A gaussian-like blur of `image` with `sigma` in its own pixels (three box passes).
  static QImage blurred(const QImage& image, double sigma);

  // Whether the pictures were asked for (never for a blank address).
  bool requested() const { return requested_; }
  bool hasPictures() const { return !backdrop_.isNull() && !poster_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString kindLabel_;
  bool requested_ = false;
  QImage backdrop_;  // already blurred
  QImage poster_;
};

// The rating (star, value, label) when there is one, and a watchlist bookmark button at the right.
class ContentRatingRow : public QWidget {
  Q_OBJECT

 public:
  ContentRatingRow(std::optional<QString> rating, const QString& ratingLabel,
                   std::function<void()> onToggleWatchlist, bool inWatchlist,
                   QWidget* parent = nullptr);

  // Whether a rating is shown: present, not blank and not "0".
  static bool showsRating(const std::optional<QString>& rating);
  bool ratingShown() const { return ratingShown_; }
  HubIconButton* bookmark() const { return bookmark_; }
  // Filled while the title is in the watchlist.
  void setInWatchlist(bool inWatchlist);

 private:
  bool ratingShown_ = false;
  HubIconButton* bookmark_ = nullptr;
};

// The detail page's main call to action: a centred glowing pill with a play icon and the label,
// taking the focus when the page opens.
class ContentPlayBar : public QWidget {
  Q_OBJECT

 public:
  ContentPlayBar(const QString& label, std::function<void()> onPressed, QWidget* parent = nullptr);
  FocusableTile* tile() const { return tile_; }
  QString label() const;
  void setLabel(const QString& label);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FocusableTile* tile_ = nullptr;
  KitPill* pill_ = nullptr;
};

}  // namespace orvane
