#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// Where a reported incident stands in the office's review.
enum class IncidentStatus {
    draft,
    submitted,
    underReview,
    investigation,
    awaitingInformation,
    resolved,
    closed,
    archived,
};

namespace IncidentStatusX {
const QList<IncidentStatus> &values();
QString wireValue(IncidentStatus status);
// The status as the office pages name it ("Under review").
QString label(IncidentStatus status);
} // namespace IncidentStatusX

// Exact match of a wire value; anything else, and no text, is draft.
IncidentStatus incidentStatusFromString(const std::optional<QString> &text);

// An event a driver reports, near misses and injuries among them. Changes go through the
// server functions, which answer with a fresh record, so there is no copy-with or equality.
struct Incident
{
    QString id;
    QString companyId;
    QString reportedBy; // the reporting driver's user id
    QString incidentTypeId;
    IncidentStatus status = IncidentStatus::draft;
    platform::DateTime occurredAt;
    std::optional<QString> vehicleId;
    std::optional<QString> shiftId;
    std::optional<QString> locationDescription;
    // Captured position in degrees, its accuracy in metres.
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> locationAccuracy;
    std::optional<platform::DateTime> locationCapturedAt; // UTC
    std::optional<QString> description;
    std::optional<QString> weather;
    std::optional<QString> roadConditions;
    std::optional<int> speedKmh;
    bool emergencyServicesAttended = false;
    bool passengersInvolved = false;
    std::optional<QString> injuriesDescription;
    std::optional<QString> immediateActions;
    std::optional<QString> officeNotes;
    std::optional<QString> assignedInvestigatorId;
    std::optional<platform::DateTime> resolvedAt; // UTC
    std::optional<platform::DateTime> closedAt; // UTC
    std::optional<platform::DateTime> archivedAt; // UTC
    platform::DateTime createdAt;
    platform::DateTime updatedAt;
    // Names for display, never read from the incident's row: the incident type's name and the
    // reporting driver's display name, filled by IncidentDisplayNames where a page wants them.
    std::optional<QString> displayTitle;
    std::optional<QString> reporterName;
};
