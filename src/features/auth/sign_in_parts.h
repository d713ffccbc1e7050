#pragma once

#include <QColor>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include <QPointer>

#include <QCoroTask>

#include "core/errors/error_text.h"
#include "core/utils/l10n.h"
#include "core/utils/parsed_qr_payload.h"
#include "state/auth/playlist_connector.h"
#include "ui/auth/auth_icons.h"

class QLabel;
class QVBoxLayout;
class QWidget;

namespace orvane {

class AppRouter;
struct TextStyle;

// Pieces the sign-in screens share.
namespace signin {

QLabel* label(const QString& text, const TextStyle& style, Qt::Alignment alignment = Qt::AlignLeft,
              QWidget* parent = nullptr);
// The red line under a form; hidden while there is no error. The technical detail, when there is
// one, follows as a smaller second line.
QLabel* errorLabel(QWidget* parent = nullptr);
void setError(QLabel* label, const std::optional<ErrorText>& error);
// Brings a shown error into the part of its scroll area that `coveredBelow` pixels of pinned
// controls leave in view, and gives the keys to `retry`, the control that tries again: a text
// never holds the focus, and the viewer sees the error just above where they act.
void revealError(QLabel* label, int coveredBelow, QWidget* retry);
// The back button and the brand lockup in a row; no button without an action.
QWidget* headerRow(std::function<void()> back);
// The accent dot with a kicker text.
QWidget* kicker(const QString& text, Qt::Alignment alignment = Qt::AlignLeft);
// A see-through scroll area around `content`, kept at most `maxWidth` wide and centred, with
// `header` above it at full width and room for a call-to-action panel at the bottom.
QWidget* scrollColumn(QWidget* header, QWidget* content, int maxWidth, int bottomRoom,
                      int sidePadding);
// A tappable strip with the QR icon, one or two lines and a chevron.
QWidget* hintStrip(const QString& title, const QString& subtitle, std::function<void()> onTap);
// The line that warns that the password lives only as long as this run.
QLabel* passwordNotKeptNote(const QString& text);
// The key of the one sentence about where the password is kept: encrypted on this computer, or
// (without a secure key store) only while Orvane runs.
QString passwordKeepingKey(bool kept);
// That sentence as a row with a lock; without a key store it is the warning note.
QWidget* passwordKeepingLine(bool kept, const QString& text);

// `form` (a sign-in page) inside a group whose controls Up and Down walk row by row: fields in
// order, then the buttons.
QWidget* formRows(QWidget* form);

// Runs one connect for `form`: the connect goes "/home" on success while the form lives. Gives the
// failure's texts to show, or none on success, on the viewer's cancel (through `cancel`) or once
// the form is gone. A panel sign-in that stored the panel's export instead says so in a notice.
QCoro::Task<std::optional<ErrorText>> runConnect(
    QPointer<QObject> form, AppRouter* router, L10n l10n,
    std::function<QCoro::Task<void>(ConnectTarget)> connect,
    std::shared_ptr<HttpCancelToken> cancel = nullptr);

// Pops when there is a page to pop, else goes to `fallback`.
void popOr(AppRouter* router, const QString& fallback);

// A web link from a scanned code that may be opened: http and https only.
std::optional<QUrl> openableLink(const ParsedQrPayload& payload);

}  // namespace signin

}  // namespace orvane

namespace orvane::signin {

// A centred spinner with a text under it: the forms' view while they connect. With an action,
// a cancel button under them runs it.
QWidget* busyView(const QString& text, const QString& cancelLabel = {},
                  std::function<void()> onCancel = {});
// An outlined teal button with an optional leading icon.
QWidget* outlinedButton(const QString& objectName, const QString& text, std::optional<AuthIcon> icon,
                        std::function<void()> onTap);
// A small muted icon before a muted line.
QWidget* iconLine(AuthIcon icon, const QString& text);
// A page bar: back arrow, title and optional trailing element.
QWidget* appBar(const QString& title, std::function<void()> back, QWidget* trailing = nullptr);
}  // namespace orvane::signin
