#pragma once

#include <QString>

#include "core/utils/l10n.h"
#include "ui/modal_overlay.h"

class QLabel;

namespace orvane {

class FocusableTile;

// The modal progress of a dead-stream scan: title, hint, a bar at done / total, the counts line
// and one "cancel" action. A click beside it does not close it; Escape and Back cancel.
class DeadStreamScanDialog : public ModalOverlay {
  Q_OBJECT
 public:
  struct Texts {
    QString title;
    QString hint;
    QString progress;  // with "{done}", "{total}" and "{dead}"
    QString cancel;
    L10n l10n;  // the language the counts are written in
  };

  DeadStreamScanDialog(QWidget* context, Texts texts);
  ~DeadStreamScanDialog() override;

  void showCounts(int done, int total, int dead);
  // The run has ended: closes without a cancel.
  void finish();
  QString progressText() const;
  FocusableTile* cancelButton() const { return cancel_; }
  int redraws() const { return redraws_; }

 Q_SIGNALS:
  // Once: `cancelled` when the viewer cancelled.
  void closed(bool cancelled);

 protected:
  void dismiss() override;

 private:
  Texts texts_;
  QWidget* bar_ = nullptr;
  QLabel* line_ = nullptr;
  FocusableTile* cancel_ = nullptr;
  double fraction_ = 0;
  int redraws_ = 0;
};

}  // namespace orvane
