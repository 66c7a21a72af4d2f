#pragma once

#include <QList>
#include <QString>

#include "checks/walkaround_check.h"

// The template keys of the readings-only records, and the filter that hides a separately
// saved end-of-use readings record once its vehicle use has a full check.
class OperationalReadingsConstants
{
public:
    OperationalReadingsConstants() = delete;

    static inline const QString operationalReadingsKey = QStringLiteral("operational_readings");
    static inline const QString tyreTreadReadingsKey = QStringLiteral("tyre_tread_readings");

    // Order kept; drops merged checks and the operational-readings records whose usage also
    // has a submitted full check in the list. Tread-only records stay.
    static QList<WalkaroundCheck> withoutMergedEndOfUse(const QList<WalkaroundCheck> &checks);
};
