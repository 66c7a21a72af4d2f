#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/time/date_time.h"

enum class ShiftStatus { scheduled, cancelled, completed, missed };
enum class ShiftKind { timed, standby };
enum class StandbyPeriod { morning, afternoon, evening };
enum class VehicleAssignmentMode { none, fixed, pool };

// Wire text matches the value's own name exactly; nothing is trimmed or case-folded.
ShiftStatus shiftStatusFromString(const std::optional<QString> &text);
ShiftKind shiftKindFromString(const std::optional<QString> &text);
std::optional<StandbyPeriod> standbyPeriodFromString(const std::optional<QString> &text);
VehicleAssignmentMode vehicleAssignmentModeFromString(const std::optional<QString> &text);

QString shiftStatusWireValue(ShiftStatus status);
QString shiftKindWireValue(ShiftKind kind);
QString standbyPeriodWireValue(StandbyPeriod period);
QString vehicleAssignmentModeWireValue(VehicleAssignmentMode mode);

// What writers store: at most one vehicle, and never the pool mode.
struct NormalizedVehicleAssignment
{
    QStringList vehicleIds;
    VehicleAssignmentMode mode = VehicleAssignmentMode::none;

    bool operator==(const NormalizedVehicleAssignment &) const = default;
};

// One rota entry. Writers keep the invariants (end after start, the non-working window inside
// the shift, a standby shift without break, depot or vehicle); the record itself does not.
struct Shift
{
    QString id; // empty until stored
    QString companyId;
    QString driverId;
    QString driverNameSnapshot;
    std::optional<QString> depotId;
    std::optional<QString> depotNameSnapshot;
    platform::DateTime scheduledStart;
    platform::DateTime scheduledEnd;
    int breakMinutes = 0;
    std::optional<platform::DateTime> nonWorkingStart;
    std::optional<platform::DateTime> nonWorkingEnd;
    ShiftKind kind = ShiftKind::timed;
    std::optional<StandbyPeriod> standbyPeriod;
    std::optional<platform::DateTime> standbyConfirmedAt;
    ShiftStatus status = ShiftStatus::scheduled;
    std::optional<QString> notes;
    VehicleAssignmentMode vehicleAssignmentMode = VehicleAssignmentMode::none;
    QStringList assignedVehicleIds;
    std::optional<QString> rotaWeekId;
    std::optional<QString> shiftTemplateId;
    std::optional<QString> createdBy;
    std::optional<platform::DateTime> createdAt;
    std::optional<platform::DateTime> updatedAt;
    std::optional<platform::DateTime> cancelledAt;
    std::optional<QString> cancellationReason;

    // The fields a copy may change; an unset member keeps the current value, so a copy can set
    // these fields but never clear them.
    struct Changes
    {
        std::optional<QString> id{};
        std::optional<QString> companyId{};
        std::optional<QString> driverId{};
        std::optional<QString> driverNameSnapshot{};
        std::optional<platform::DateTime> scheduledStart{};
        std::optional<platform::DateTime> scheduledEnd{};
        std::optional<platform::DateTime> nonWorkingStart{};
        std::optional<platform::DateTime> nonWorkingEnd{};
        std::optional<platform::DateTime> standbyConfirmedAt{};
        std::optional<ShiftStatus> status{};
        std::optional<platform::DateTime> createdAt{};
        std::optional<platform::DateTime> cancelledAt{};
        std::optional<QString> cancellationReason{};
    };
    Shift copyWith(const Changes &changes) const;

    bool expectsAttendance() const { return kind != ShiftKind::standby; }
    bool isStandbyConfirmed() const
    {
        return kind == ShiftKind::standby && standbyConfirmedAt.has_value();
    }
    int nonWorkingMinutes() const;
    bool hasNonWorkingWindow() const { return nonWorkingMinutes() > 0; }
    bool wasAddedAfterStart() const;
    NormalizedVehicleAssignment normalizedVehicleAssignment() const
    {
        return normalizeVehicleAssignment(assignedVehicleIds, vehicleAssignmentMode);
    }

    static NormalizedVehicleAssignment normalizeVehicleAssignment(const QStringList &vehicleIds,
                                                                  VehicleAssignmentMode mode);
    // Half-open ranges: ranges that only touch do not overlap.
    static bool rangesOverlap(const platform::DateTime &startA, const platform::DateTime &endA,
                              const platform::DateTime &startB, const platform::DateTime &endB);
    static bool isValidRange(const platform::DateTime &start, const platform::DateTime &end)
    {
        return end.isAfter(start);
    }

    bool operator==(const Shift &) const = default;
};
