#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "checks/walkaround_check.h"
#include "documents/driver_compliance.h"
#include "platform/time/date_time.h"
#include "time/company_clock.h"
#include "workplace/app_user.h"

// The driver's current week as the profile tab sums it up.
struct DriverProfileWeekOverview
{
    int shiftCount = 0;
    int workedMinutes = 0;
    int restDays = 0;
    int plimSorraCount = 0;

    QString shiftCountLabel() const;
    // Snapped to the nearest quarter hour, minutes always two digits: 7h 30m, 45m, 00m.
    QString workedHoursLabel() const;
    QString restDayLabel() const;
    QString plimSorraLabel() const;
};

// Who the driver is, as the profile tab writes it.
class DriverProfilePresentation
{
public:
    DriverProfilePresentation() = delete;

    // Whole months between the company-local days; none without a time or before a full day.
    static std::optional<QString>
    membershipTenureLabel(const CompanyClock &clock,
                          const std::optional<platform::DateTime> &since);
    // The same with "today" given (tests and the label above).
    static std::optional<QString>
    membershipTenureLabelAt(const CompanyClock &clock,
                            const std::optional<platform::DateTime> &since,
                            const platform::DateTime &now);
    // "5 Mar 2024", or "—".
    static QString memberSinceDateLabel(const CompanyClock &clock,
                                        const std::optional<platform::DateTime> &since);
    // The trimmed employee id, or none when blank.
    static std::optional<QString> driverIdLabel(const AppUser &user);
    // Every record that is not archived is valid and verified, and there is at least one.
    static bool showVerifiedDriverBadge(const QList<DriverComplianceRecord> &records);
    // Submitted checks in [weekStart, weekEnd), by submission time, else start time.
    static int plimSorrasThisWeek(const QList<WalkaroundCheck> &checks,
                                  const platform::DateTime &weekEnd,
                                  const platform::DateTime &weekStart);
};

class DriverProfileFormatters
{
public:
    DriverProfileFormatters() = delete;

    // First letters of the first and last words, upper-cased; "?" for a blank name.
    static QString initials(const QString &name);
};
