/*
 * Decides two things about a defect without keeping any state: whether a photo may be uploaded and
 * whether one status may follow another. The photo check answers with the first problem it meets,
 * size before type. The status check looks the wanted status up in a list chosen by the current
 * one.
 */
#include "checks/defect_lifecycle.h"

#include <QList>
#include <QStringList>

std::optional<QString> DefectLifecycle::photoUploadError(qint64 sizeBytes, const QString &mediaType)
{
    if (sizeBytes < 1)
        return QStringLiteral("Photo data is empty.");
    // The limit itself passes: 10485760 bytes are accepted, 10485761 are not.
    if (sizeBytes > maxPhotoBytes)
        return QStringLiteral("Photo exceeds the 10 MB limit.");
    static const QStringList accepted{
        QStringLiteral("image/jpeg"), QStringLiteral("image/jpg"),  QStringLiteral("image/png"),
        QStringLiteral("image/webp"), QStringLiteral("image/heic"), QStringLiteral("image/heif"),
    };
    // Case and outer spaces are ignored, so " IMAGE/PNG " passes, but a type with parameters after
    // it does not match. The message quotes the text as it was given.
    if (!accepted.contains(mediaType.trimmed().toLower()))
        return QStringLiteral("Unsupported photo type \"%1\". Use JPEG, PNG, or WebP.")
            .arg(mediaType);
    return std::nullopt;
}

bool DefectLifecycle::canTransition(DefectStatus from, DefectStatus to)
{
    // Needed before the table, because no list below names its own status.
    if (from == to)
        return true;
    using S = DefectStatus;
    QList<S> allowed;
    switch (from) {
    case S::open:
        allowed = {S::reviewed,      S::assigned, S::acknowledged, S::inProgress,
                   S::awaitingParts, S::repaired, S::closed};
        break;
    case S::reviewed:
        allowed = {S::assigned, S::acknowledged, S::inProgress, S::awaitingParts,
                   S::repaired, S::closed,       S::open};
        break;
    case S::assigned:
        allowed
            = {S::acknowledged, S::inProgress, S::awaitingParts, S::repaired, S::closed, S::open};
        break;
    case S::acknowledged:
        allowed = {S::inProgress, S::awaitingParts, S::repaired, S::closed, S::open, S::reviewed};
        break;
    case S::inProgress:
        // Verified can be reached only from inProgress, awaitingParts and repaired; an open defect
        // must pass through one of them first.
        allowed
            = {S::awaitingParts, S::repaired, S::verified, S::closed, S::acknowledged, S::assigned};
        break;
    case S::awaitingParts:
        allowed = {S::inProgress, S::repaired, S::verified, S::closed};
        break;
    case S::repaired:
        allowed = {S::verified, S::closed, S::inProgress};
        break;
    case S::verified:
        allowed = {S::closed, S::inProgress};
        break;
    case S::closed:
        allowed = {S::open, S::inProgress};
        break;
    }
    return allowed.contains(to);
}
