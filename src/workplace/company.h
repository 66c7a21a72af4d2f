/*
 * Holds a company's record and settings as a plain value, along with the check-out choice and its
 * text conversions. A setting is changed by filling a Changes, calling copyWith() and using the
 * returned copy; the original stays as it was. The same fields are read and written by the row
 * mappers, so a new setting has to be added there too.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/time/date_time.h"
#include "workplace/office_dashboard_section_prefs.h"

// A new value also needs a row in the wire table in company.cpp, which both conversions go
// through.
enum class CheckOutBehaviour { manualOnly, geofenceSuggestion, automaticAfterShiftEnd };

// The value whose name equals the text exactly; anything else (null and empty included) is
// manualOnly.
CheckOutBehaviour checkOutBehaviourFromString(const std::optional<QString> &text);
// The wire value: the name as written in the enumeration.
QString checkOutBehaviourName(CheckOutBehaviour value);

// A workplace: the tenant that owns all data, with every company-wide policy setting.
struct Company
{
    QString id;
    QString name;
    QString ownerId; // empty when the row has none
    platform::DateTime createdAt;
    // The same fallback is written out in companyFromRow(), as are those of the switches and
    // minute counts below. Change both together, or a company built in code and one read from a
    // sparse row will differ.
    QString timezone = QStringLiteral("Europe/London");
    bool attendanceEnabled = true;
    int defaultAttendanceGraceMinutes = 5;
    bool manualCheckInEnabled = true;
    bool requireLocationForManualCheckIn = true;
    bool requireLocationForManualCheckOut = true;
    int missedShiftThresholdMinutes = 120;
    bool requireWalkaroundForShift = false;
    int walkaroundGraceMinutes = 30;
    // Has no entry in Changes, yet companySettingsToRow() sends it, so saving a changed copy sends
    // the recipients of the company it was copied from.
    QStringList attendanceAlertRecipientIds;
    bool enableInAppAlerts = true;
    bool enablePushAlerts = false;
    bool enableEmailAlerts = false;
    bool geofenceEnabled = true;
    int earlyArrivalWindowMinutes = 30;
    CheckOutBehaviour checkOutBehaviour = CheckOutBehaviour::manualOnly;
    bool autoOutOfServiceOnCriticalDefect = false;
    bool requireEndMileage = false;
    bool enableDriverFuelChecks = true;
    bool enableTyreTreadDepthChecks = false;
    // Held independently of enableTyreTreadDepthChecks: nothing here clears this one when the
    // other is off.
    bool requireTyreTreadDepthOnWalkaround = false;
    bool enableEndOfUseSweepingMopping = false;
    int driverRotaVisibilityDays = 14;
    OfficeDashboardSectionPrefs dashboardSections = OfficeDashboardSectionPrefs::defaults;

    // The settings a copy may change; identity, creation time and alert recipients are always
    // carried over.
    struct Changes
    {
        // Empty means "leave as it is" throughout, so a caller sets only what changes. There are
        // no clear flags because each of these settings always has a value.
        std::optional<QString> timezone{};
        std::optional<bool> attendanceEnabled{};
        std::optional<int> defaultAttendanceGraceMinutes{};
        std::optional<bool> manualCheckInEnabled{};
        std::optional<bool> requireLocationForManualCheckIn{};
        std::optional<bool> requireLocationForManualCheckOut{};
        std::optional<int> missedShiftThresholdMinutes{};
        std::optional<bool> requireWalkaroundForShift{};
        std::optional<int> walkaroundGraceMinutes{};
        std::optional<bool> enableInAppAlerts{};
        std::optional<bool> enablePushAlerts{};
        std::optional<bool> enableEmailAlerts{};
        std::optional<bool> geofenceEnabled{};
        std::optional<int> earlyArrivalWindowMinutes{};
        std::optional<CheckOutBehaviour> checkOutBehaviour{};
        std::optional<bool> autoOutOfServiceOnCriticalDefect{};
        std::optional<bool> requireEndMileage{};
        std::optional<bool> enableDriverFuelChecks{};
        std::optional<bool> enableTyreTreadDepthChecks{};
        std::optional<bool> requireTyreTreadDepthOnWalkaround{};
        std::optional<bool> enableEndOfUseSweepingMopping{};
        std::optional<int> driverRotaVisibilityDays{};
        std::optional<OfficeDashboardSectionPrefs> dashboardSections{};
    };
    // A separate overload rather than a default argument, since some compilers reject a default of
    // Changes{} before the enclosing class is complete.
    Company copyWith() const { return *this; }
    Company copyWith(const Changes &changes) const;

    // Compares member by member, including id, creation time and the order of the recipients; a
    // field added later is compared automatically.
    bool operator==(const Company &) const = default;
};
