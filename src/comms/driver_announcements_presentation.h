#pragma once

#include <QString>

// The rules of the driver's announcement list that other driver lists share.
class DriverAnnouncementsPresentation
{
public:
    DriverAnnouncementsPresentation() = delete;

    // The zero text for none, "1 " and the singular for one, else the count and the plural.
    static QString countHeadline(int count, const QString &zeroText, const QString &singular,
                                 const QString &plural);
};
