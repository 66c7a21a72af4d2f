/*
 * Converts the check-out behaviour to and from its wire text, makes changed copies of a company,
 * and picks the clock for a company's time zone. Both conversions share one table, and both clock
 * overloads end in the pointer version, so the choice of zone is made once.
 */
#include "workplace/company.h"

#include "backend/wire_value_table.h"
#include "time/company_clock.h"

namespace {

// These texts are what companySettingsToRow() stores. Changing one would make rows already holding
// the old text read back as manualOnly.
constexpr WireValue<CheckOutBehaviour> kCheckOutBehaviourWire[] = {
    {CheckOutBehaviour::manualOnly, "manualOnly"},
    {CheckOutBehaviour::geofenceSuggestion, "geofenceSuggestion"},
    {CheckOutBehaviour::automaticAfterShiftEnd, "automaticAfterShiftEnd"},
};

} // namespace

CheckOutBehaviour checkOutBehaviourFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kCheckOutBehaviourWire, text).value_or(CheckOutBehaviour::manualOnly);
}

QString checkOutBehaviourName(CheckOutBehaviour value)
{
    return wireTableText(kCheckOutBehaviourWire, value);
}

// An empty optional keeps the present value, while a given false or 0 is applied:
// walkaroundGraceMinutes of 0 replaces 30, and leaving it out keeps 30. A new setting needs its
// field, its entry in Changes and a line here; without the line the change is silently dropped.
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
    // Replaced as a whole: to change one section, the caller passes a full set of preferences with
    // that section altered.
    copy.dashboardSections = c.dashboardSections.value_or(dashboardSections);
    return copy;
}

// Defined beside the company rather than the clock: the clock sits below the workplace and
// knows only zone ids.
CompanyClock CompanyClock::forCompany(const Company *company)
{
    // Without a company, forTimezone() chooses its own default zone; with one, the zone id is
    // passed on as stored, unchecked here.
    return company ? forTimezone(company->timezone) : forTimezone();
}

CompanyClock CompanyClock::forCompany(const std::optional<Company> &company)
{
    // The pointer refers into the caller's optional and is needed only for the duration of this
    // call.
    return forCompany(company ? &*company : nullptr);
}
