#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

// Passing an invite code on: as an invitation through the system share sheet, or as the bare
// code on the clipboard.
namespace InviteSharing {

inline const QString copiedMessage = QStringLiteral("Invite code copied");

// The invitation's lines, each ending with a line break; the invited e-mail's line only when
// there is one.
QString invitationText(const QString &inviteCode, const QString &companyName,
                       const QString &invitedEmail);

} // namespace InviteSharing

// Hands the invitation to the share sheet; completes when the sheet is done (its outcome is not
// used).
QCoro::Task<> shareInviteCode(QString inviteCode, QString companyName, QString invitedEmail);
// Puts the code on the clipboard; then, when the calling page is still shown, says so for four
// seconds. A page closed meanwhile gets no message, but the clipboard is filled all the same.
QCoro::Task<> copyInviteCode(QPointer<QWidget> page, QString inviteCode);
