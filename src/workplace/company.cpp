#include "workplace/company.h"

CheckOutBehaviour checkOutBehaviourFromString(const std::optional<QString> &text)
{
    if (!text)
        return CheckOutBehaviour::manualOnly;
    if (*text == QLatin1String("geofenceSuggestion"))
        return CheckOutBehaviour::geofenceSuggestion;
    if (*text == QLatin1String("automaticAfterShiftEnd"))
        return CheckOutBehaviour::automaticAfterShiftEnd;
    return CheckOutBehaviour::manualOnly;
}

QString checkOutBehaviourName(CheckOutBehaviour value)
{
    switch (value) {
    case CheckOutBehaviour::manualOnly:
        break;
    case CheckOutBehaviour::geofenceSuggestion:
        return QStringLiteral("geofenceSuggestion");
    case CheckOutBehaviour::automaticAfterShiftEnd:
        return QStringLiteral("automaticAfterShiftEnd");
    }
    return QStringLiteral("manualOnly");
}

Company Company::copyWith(const Changes &c) const
{
    Company copy = *this;
    copy.timezone = c.timezone.value_or(timezone);
    copy.attendanceEnabled = c.attendanceEnabled.value_or(attendanceEnabled);
    copy.defaultAttendanceGraceMinutes
        = c.defaultAttendanceGraceMinutes.value_or(defaultAttendanceGraceMinutes);
    copy.manualCheckInEnabled = c.manualCheckInEnabled.value_or(manualCheckInEnabled);
    copy.requireLocationForManualCheckIn
        = c.requireLocationForManualCheckIn.value_or(requireLocationForManualCheckIn);
    copy.requireLocationForManualCheckOut
        = c.requireLocationForManualCheckOut.value_or(requireLocationForManualCheckOut);
    copy.missedShiftThresholdMinutes
        = c.missedShiftThresholdMinutes.value_or(missedShiftThresholdMinutes);
    copy.requireWalkaroundForShift
        = c.requireWalkaroundForShift.value_or(requireWalkaroundForShift);
    copy.walkaroundGraceMinutes = c.walkaroundGraceMinutes.value_or(walkaroundGraceMinutes);
    copy.enableInAppAlerts = c.enableInAppAlerts.value_or(enableInAppAlerts);
    copy.enablePushAlerts = c.enablePushAlerts.value_or(enablePushAlerts);
    copy.enableEmailAlerts = c.enableEmailAlerts.value_or(enableEmailAlerts);
    copy.geofenceEnabled = c.geofenceEnabled.value_or(geofenceEnabled);
    copy.earlyArrivalWindowMinutes
        = c.earlyArrivalWindowMinutes.value_or(earlyArrivalWindowMinutes);
    copy.checkOutBehaviour = c.checkOutBehaviour.value_or(checkOutBehaviour);
    copy.autoOutOfServiceOnCriticalDefect
        = c.autoOutOfServiceOnCriticalDefect.value_or(autoOutOfServiceOnCriticalDefect);
    copy.requireEndMileage = c.requireEndMileage.value_or(requireEndMileage);
    copy.enableDriverFuelChecks = c.enableDriverFuelChecks.value_or(enableDriverFuelChecks);
    copy.enableTyreTreadDepthChecks
        = c.enableTyreTreadDepthChecks.value_or(enableTyreTreadDepthChecks);
    copy.requireTyreTreadDepthOnWalkaround
        = c.requireTyreTreadDepthOnWalkaround.value_or(requireTyreTreadDepthOnWalkaround);
    copy.enableEndOfUseSweepingMopping
        = c.enableEndOfUseSweepingMopping.value_or(enableEndOfUseSweepingMopping);
    copy.driverRotaVisibilityDays = c.driverRotaVisibilityDays.value_or(driverRotaVisibilityDays);
    copy.dashboardSections = c.dashboardSections.value_or(dashboardSections);
    return copy;
}
