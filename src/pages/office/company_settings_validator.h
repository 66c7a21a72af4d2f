#pragma once

#include <QString>
#include <optional>

#include "workplace/company.h"

// The checks the company settings page runs before it saves, in the order they are reported.
class CompanySettingsValidator
{
public:
    CompanySettingsValidator() = delete;

    // The first failure's message, or none when every check passes. The rota visibility is
    // checked only when there is a value (a blank custom entry is saved as the default).
    static std::optional<QString> validate(std::optional<int> driverRotaVisibilityDays,
                                           int defaultAttendanceGraceMinutes,
                                           int missedShiftThresholdMinutes, const QString &timezone,
                                           int walkaroundGraceMinutes);
};

// What the settings page's number fields hold as typed.
struct CompanySettingsTexts
{
    QString grace;
    QString missedShift;
    QString walkaroundGrace;
    QString earlyArrival;
    QString customDays;
    // The rota visibility is typed in (customDays) rather than chosen from the presets.
    bool customDaysMode = false;
};

// What one press of "Save settings" does: the company to send, or the message that stops it.
struct CompanySettingsSavePlan
{
    std::optional<Company> company;
    QString error;
};

namespace CompanySettingsSave {

inline const QString graceLabel = QStringLiteral("Default grace period (minutes)");
inline const QString missedShiftLabel = QStringLiteral("Missed-shift threshold (minutes)");
inline const QString walkaroundGraceLabel = QStringLiteral("Walkaround grace (minutes)");
inline const QString earlyArrivalLabel = QStringLiteral("Early arrival window (minutes)");
inline const QString customDaysLabel = QStringLiteral("Days ahead");

// The working copy with the typed numbers and the stored form of its time zone. A number field
// that is not a whole number stops the save with "<label>: enter a whole number." rather than
// quietly keeping the old value, so "Settings saved." never follows a value that was not
// stored; only a blank custom "Days ahead" is allowed, and saves the default 14 days.
CompanySettingsSavePlan plan(const Company &working, const CompanySettingsTexts &texts);

} // namespace CompanySettingsSave
