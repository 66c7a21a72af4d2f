/*
 * Words an invitation and sends it through the platform's services: one coroutine shares the whole
 * text, the other puts just the code on the clipboard.
 */
#include "widgets/invite_sharing.h"

#include "platform/registry/platform_services.h"
#include "platform/ui/transient_message.h"

namespace InviteSharing {

QString invitationText(const QString &inviteCode, const QString &companyName,
                       const QString &invitedEmail)
{
    QString text = QStringLiteral("Join ") + companyName + QStringLiteral(" on PlimSorra\n");
    text += QStringLiteral("Invite code: ") + inviteCode + QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += QStringLiteral(
        "Open the PlimSorra app on your phone, tap \"Have an invite code?\", then "
        "enter this code and create your password.\n");
    if (!invitedEmail.isEmpty())
        text += QStringLiteral("Invited email: ") + invitedEmail + QLatin1Char('\n');
    return text;
}

} // namespace InviteSharing

// The parameters are taken by value, so the coroutine's frame owns them and they outlast the
// caller's own strings while the sheet is open.
QCoro::Task<> shareInviteCode(QString inviteCode, QString companyName, QString invitedEmail)
{
    const QString text = InviteSharing::invitationText(inviteCode, companyName, invitedEmail);
    const std::shared_ptr<platform::ShareSheet> sheet = platform::PlatformServices::shareSheet();
    co_await sheet->shareText(text, QString());
}

QCoro::Task<> copyInviteCode(QPointer<QWidget> page, QString inviteCode)
{
    const std::shared_ptr<platform::Clipboard> clipboard = platform::PlatformServices::clipboard();
    // The page may be destroyed during this wait; the QPointer then reads null and the message is
    // skipped. Its window is asked for only after that test.
    co_await clipboard->setText(inviteCode);
    if (page != nullptr && page->isVisible())
        platform::ui::showTransientMessage(page->window(), InviteSharing::copiedMessage,
                                           std::chrono::seconds(4));
}
