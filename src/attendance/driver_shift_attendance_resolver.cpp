/*
 * Decides what the driver home says about the current shift: whether a manual check-in is offered,
 * the phase of the automatic and manual ways to arrive, and one message. The resolver first
 * returns early for settings that are not ready, attendance switched off, a cancelled shift or a
 * recorded arrival. Otherwise it works out the requirement and the time window once, derives both
 * phases from them and picks the message last, since that depends on both phases. It keeps nothing
 * between calls.
 */
#include "attendance/driver_shift_attendance_resolver.h"

#include "attendance/arrival_fallback_policy.h"
#include "attendance/arrival_verification_service.h"
#include "attendance/geofence_attendance_policy.h"

namespace {

using Phase = DriverShiftAttendancePhase;
using Permission = GeofencePermissionState;

// The leading false is canCheckInManually: a settled state offers no manual check-in and shows the
// same phase for both ways to arrive.
DriverShiftAttendanceState settled(std::optional<QString> message, Phase phase,
                                   bool checkedIn = false, bool configurationError = false)
{
    return DriverShiftAttendanceState{false, checkedIn, std::move(message),
                                      phase, phase,     configurationError};
}

// The first reason that applies wins, so their order matters: with geofencing off the phase is
// attendanceDisabled even outside the window. The device is looked at last, once company, depot,
// time and record have all let the arrival through.
Phase automaticPhase(const std::optional<AttendanceRecord> &record,
                     const DriverAttendanceConfiguration &config,
                     const GeofenceReadiness &readiness, bool required, bool inWindow)
{
    if (!config.company.geofenceEnabled)
        return Phase::attendanceDisabled;
    if (!required)
        return Phase::depotNotConfigured;
    if (!inWindow)
        return Phase::outsideAttendanceWindow;
    if (!ArrivalVerificationService::canVerifyArrival(record, config.company, config.depot,
                                                      config.shift))
        return Phase::automaticUnavailable;
    // Background permission alone is not enough; until monitoring runs the phase stays at
    // automaticChecking. A foreground-only permission ends as automaticUnavailable.
    if (readiness.permissionState == Permission::backgroundAllowed)
        return readiness.monitoringActive ? Phase::automaticAvailable : Phase::automaticChecking;
    return Phase::automaticUnavailable;
}

std::optional<QString> statusMessage(const std::optional<AttendanceRecord> &record,
                                     const DriverAttendanceConfiguration &config,
                                     const GeofenceReadiness &readiness,
                                     const platform::DateTime &now, bool required, bool inWindow,
                                     Phase automatic, Phase manual)
{
    // An offered manual check-in needs no explanation, so problems with permission or monitoring
    // are not mentioned while the driver can start by hand.
    if (manual == Phase::manualAvailable) {
        if (required && automatic == Phase::automaticAvailable)
            return QStringLiteral(
                "Automatic arrival is active. You can also start manually if needed.");
        return std::nullopt;
    }
    // The status line stays empty when the fallback is to be shown. This has to come before the
    // reasons below, which would otherwise appear along with it.
    if (ArrivalFallbackPolicy::shouldShowFallback(record, config.company, config.depot, now,
                                                  config.shift, config.verificationZones))
        return std::nullopt;
    if (!inWindow)
        return QStringLiteral("Check-in opens closer to your shift start time.");
    if (!config.company.geofenceEnabled)
        return QStringLiteral("Automatic attendance is disabled by your company.");
    if (automatic == Phase::depotNotConfigured)
        return QStringLiteral("Automatic attendance is not configured for this depot.");
    if (manual == Phase::manualUnavailable && !required)
        return QStringLiteral("Manual check-in is disabled by company policy.");
    if (!required)
        return std::nullopt;
    // From here on automatic attendance is required, the time is inside the window and manual
    // check-in is switched off, so the text names what the driver's device still needs.
    switch (readiness.permissionState) {
    case Permission::servicesOff:
        return QStringLiteral(
            "Location services are disabled. Turn them on for automatic arrival.");
    case Permission::denied:
    case Permission::permanentlyDenied:
    case Permission::restricted:
        return QStringLiteral("Location permission is required for automatic arrival.");
    case Permission::foregroundOnly:
        return QStringLiteral("Always location permission is required for automatic arrival when "
                              "the app is in the background.");
    // These have no fixed text here. Background permission is worded below by the state of
    // monitoring, while the other two end with the message that came with the readiness.
    case Permission::backgroundAllowed:
    case Permission::unknown:
    case Permission::unsupportedPlatform:
        break;
    }
    if (readiness.permissionState == Permission::backgroundAllowed && readiness.monitoringActive)
        return QStringLiteral("Monitoring active. Waiting for arrival.");
    if (automatic == Phase::automaticChecking)
        return QStringLiteral("Setting up automatic arrival monitoring\u2026");
    if (readiness.permissionState == Permission::backgroundAllowed)
        return QStringLiteral("Waiting for automatic arrival.");
    return readiness.message;
}

} // namespace

DriverShiftAttendanceState DriverShiftAttendanceResolver::resolve(
    const std::optional<AttendanceRecord> &record, const DriverAttendanceConfiguration &config,
    const GeofenceReadiness &readiness, const platform::DateTime &now)
{
    // The status comes first because the company, shift and depot may still hold default values
    // until it is ready.
    switch (config.status) {
    case DriverAttendanceConfigurationStatus::loading:
        return settled(QStringLiteral("Loading attendance settings\u2026"), Phase::loading);
    case DriverAttendanceConfigurationStatus::loadFailed:
        return settled(config.message.value_or(DriverAttendanceConfiguration::loadFailedMessage),
                       Phase::configurationError, false, true);
    case DriverAttendanceConfigurationStatus::ready:
        break;
    }
    if (!config.company.attendanceEnabled)
        return settled(QStringLiteral("Automatic attendance is disabled by your company."),
                       Phase::attendanceDisabled);
    // Tested before the record, so a cancelled shift reads as cancelled whether or not an arrival
    // was recorded.
    if (config.shift.status == ShiftStatus::cancelled)
        return settled(QStringLiteral("This shift has been cancelled."), Phase::noEligibleShift);
    // A start without an end is the one case that sets checkedIn. A record without a start matches
    // neither test and is treated below like a shift not yet begun.
    if (record && record->actualStart && !record->actualEnd)
        return settled(QStringLiteral("Arrival already recorded."), Phase::alreadyRecorded, true);
    if (record && record->actualStart && record->actualEnd)
        return settled(QStringLiteral("Shift ended."), Phase::alreadyRecorded);

    const bool required = GeofenceAttendancePolicy::automaticAttendanceRequired(
        config.company, config.depot, config.verificationZones);
    // Both phases and the message share this one answer, so they cannot differ over whether the
    // window is open.
    const bool inWindow
        = ArrivalFallbackPolicy::inAttendanceWindow(config.company, now, config.shift);
    const Phase automatic = automaticPhase(record, config, readiness, required, inWindow);
    // The manual phase depends only on the company's setting and the window. With geofencing off
    // but manual check-in on, inside the window, the automatic phase is attendanceDisabled while
    // the driver can still start by hand.
    const Phase manual = config.company.manualCheckInEnabled
        ? (inWindow ? Phase::manualAvailable : Phase::outsideAttendanceWindow)
        : Phase::manualUnavailable;
    // checkedIn and configurationError keep their false defaults, as the cases that set them have
    // returned above.
    DriverShiftAttendanceState state;
    state.canCheckInManually = manual == Phase::manualAvailable;
    state.automaticPhase = automatic;
    state.manualPhase = manual;
    state.message
        = statusMessage(record, config, readiness, now, required, inWindow, automatic, manual);
    return state;
}
