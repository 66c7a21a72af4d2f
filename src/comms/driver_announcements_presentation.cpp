#include "comms/driver_announcements_presentation.h"

QString DriverAnnouncementsPresentation::countHeadline(int count, const QString &zeroText,
                                                       const QString &singular,
                                                       const QString &plural)
{
    if (count == 0)
        return zeroText;
    if (count == 1)
        return QStringLiteral("1 ") + singular;
    return QString::number(count) + QLatin1Char(' ') + plural;
}
