#pragma once

#include <QList>
#include <QString>

#include "documents/driver_compliance.h"
#include "platform/time/date_time.h"

// The driver's compliance filters, in the order the selector shows them.
enum class DriverComplianceFilter { current, action, expired };

// The rules of the driver's compliance page. Dates follow the device's zone, not the company
// clock.
class DriverCompliancePresentation
{
public:
    DriverCompliancePresentation() = delete;

    static QString filterLabel(DriverComplianceFilter filter);
    // An archived record is under no filter.
    static bool matches(const DriverComplianceRecord &record, DriverComplianceFilter filter);
    static QList<DriverComplianceRecord> filtered(const QList<DriverComplianceRecord> &records,
                                                  DriverComplianceFilter filter);

    // Callers pass an empty list while loading and after a failed load.
    static QString overviewHeadline(DriverComplianceFilter filter, bool loading,
                                    const QList<DriverComplianceRecord> &records);
    static QString overviewSubtitle(DriverComplianceFilter filter, bool loading,
                                    const QList<DriverComplianceRecord> &records);
    static QString emptyText(DriverComplianceFilter filter);

    static QString statusLabel(ComplianceRecordStatus status);
    // The type name, or "Requirement".
    static QString recordTitle(const DriverComplianceRecord &record);
    // Reference, expiry and "Verified" where present; otherwise the status label.
    static QString recordMeta(const DriverComplianceRecord &record);
    // DD/MM/YYYY in the device's zone.
    static QString formatDate(const platform::DateTime &date);
};
