#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

enum class AvailabilityRequestStatus {
    draft,
    submitted,
    approved,
    rejected,
    cancelled,
    recordedByOffice,
    completed,
    archived,
};

// Exact match of a wire value ("recorded_by_office", not the enum's own name); anything else
// reads as draft. The wire values are also what a status filter sends.
AvailabilityRequestStatus availabilityRequestStatusFromString(const std::optional<QString> &text);
QString availabilityRequestStatusWireValue(AvailabilityRequestStatus status);

// A driver's time away from work, asked for by the driver or recorded by the office.
struct DriverAvailabilityRequest
{
    QString id;
    QString companyId;
    QString driverId;
    QString availabilityTypeId;
    platform::DateTime startAt;
    platform::DateTime endAt;
    bool allDay = true;
    std::optional<QString> driverReason;
    std::optional<QString> officeNotes;
    std::optional<QString> officeResponse;
    AvailabilityRequestStatus status = AvailabilityRequestStatus::draft;
    QString requestedBy;
    std::optional<QString> reviewedBy;
    platform::DateTime requestedAt;
    std::optional<platform::DateTime> reviewedAt;
    std::optional<platform::DateTime> approvedAt;
    std::optional<platform::DateTime> rejectedAt;
    std::optional<platform::DateTime> cancelledAt;
    platform::DateTime createdAt;
    platform::DateTime updatedAt;
    std::optional<platform::DateTime> archivedAt;
    std::optional<bool> returnToWorkRequired;
    std::optional<bool> returnToWorkCompleted;
    std::optional<QString> returnToWorkDriverNoteId;
    std::optional<QString> conflictOverrideReason;
    std::optional<QString> availabilityTypeName;
    std::optional<QString> driverName;
    std::optional<bool> hasConflict; // none when the result does not say

    bool operator==(const DriverAvailabilityRequest &) const = default;
};

// The driver's rota shows approved, pending, rejected and office-recorded requests beside the
// shifts, and hides the rest.
bool driverRotaShowsAvailabilityRequest(const DriverAvailabilityRequest &request);
QString driverRotaAvailabilityEntryLabel(const DriverAvailabilityRequest &request);
