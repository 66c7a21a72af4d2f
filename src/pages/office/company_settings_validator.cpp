/*
 * Turns the texts typed on the settings page into a company ready to save, or into the one message
 * that stops the save. The plan step parses the four minute fields, works out the rota days and
 * the time zone, then hands the values to the validator, which checks ranges and knows nothing of
 * number texts. The first failure ends the work, so a field that does not parse is reported before
 * any range error. Nothing is stored here: the result goes back to the caller.
 */
#include "pages/office/company_settings_validator.h"

#include "rota/driver_rota_visibility_policy.h"
#include "sites/boundary_number_text.h"
#include "time/company_timezone.h"

std::optional<QString> CompanySettingsValidator::validate(
    std::optional<int> driverRotaVisibilityDays, int defaultAttendanceGraceMinutes,
    int missedShiftThresholdMinutes, const QString &timezone, int walkaroundGraceMinutes)
{
    if (const std::optional<QString> zone = CompanyTimezone::validate(timezone))
        return zone;
    if (defaultAttendanceGraceMinutes < 0)
        return QStringLiteral("Grace period cannot be negative.");
    if (walkaroundGraceMinutes < 0)
        return QStringLiteral("Walkaround grace cannot be negative.");
    // Equality fails too: with a grace of 10, a threshold of 10 is refused and 11 passes. The
    // grace is already known to be at least 0, so a threshold that passes is at least 1.
    if (missedShiftThresholdMinutes <= defaultAttendanceGraceMinutes)
        return QStringLiteral("Missed-shift threshold must be greater than the grace period.");
    if (driverRotaVisibilityDays) {
        if (*driverRotaVisibilityDays < 1)
            return QStringLiteral("Driver rota visibility must be at least 1 day.");
        if (*driverRotaVisibilityDays > DriverRotaVisibilityPolicy::kMaximumDays)
            return QStringLiteral("Driver rota visibility cannot exceed 365 days.");
    }
    return std::nullopt;
}

namespace CompanySettingsSave {

namespace {

QString companySettingsWholeNumberMessage(const QString &label)
{
    return label + QStringLiteral(": enter a whole number.");
}

} // namespace

CompanySettingsSavePlan plan(const Company &working, const CompanySettingsTexts &texts)
{
    CompanySettingsSavePlan result;
    // The row order must match the names unpacked from minutes below, or values would land in the
    // wrong settings.
    const struct
    {
        const QString &text;
        const QString &label;
    } minuteFields[] = {{texts.grace, graceLabel},
                        {texts.missedShift, missedShiftLabel},
                        {texts.walkaroundGrace, walkaroundGraceLabel},
                        {texts.earlyArrival, earlyArrivalLabel}};
    int minutes[4] = {};
    for (int index = 0; index < 4; ++index) {
        const std::optional<int> value = BoundaryNumberText::wholeNumber(minuteFields[index].text);
        if (!value) {
            result.error = companySettingsWholeNumberMessage(minuteFields[index].label);
            return result;
        }
        minutes[index] = *value;
    }
    const auto [grace, missedShift, walkaroundGrace, earlyArrival] = minutes;

    std::optional<int> rotaDays = working.driverRotaVisibilityDays;
    if (texts.customDaysMode) {
        rotaDays = BoundaryNumberText::wholeNumber(texts.customDays);
        // A blank entry goes on with no value, which skips the range check and reaches clampedDays
        // as 0.
        if (!rotaDays && !texts.customDays.trimmed().isEmpty()) {
            result.error = companySettingsWholeNumberMessage(customDaysLabel);
            return result;
        }
    }
    const QString timezone = CompanyTimezone::dropdownValue(working.timezone);
    if (const std::optional<QString> problem = CompanySettingsValidator::validate(
            rotaDays, grace, missedShift, timezone, walkaroundGrace)) {
        result.error = *problem;
        return result;
    }
    // Tested here because validate takes no early arrival value, so this message comes after all
    // of its checks.
    if (earlyArrival < 0) {
        result.error = QStringLiteral("Early arrival window cannot be negative.");
        return result;
    }
    Company::Changes changes;
    changes.timezone = timezone;
    changes.defaultAttendanceGraceMinutes = grace;
    changes.missedShiftThresholdMinutes = missedShift;
    changes.walkaroundGraceMinutes = walkaroundGrace;
    changes.earlyArrivalWindowMinutes = earlyArrival;
    changes.driverRotaVisibilityDays
        = DriverRotaVisibilityPolicy::clampedDays(rotaDays.value_or(0));
    // Set on success alone, so an empty company means that error holds the message.
    result.company = working.copyWith(changes);
    return result;
}

} // namespace CompanySettingsSave
