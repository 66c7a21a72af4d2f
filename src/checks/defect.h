#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "fleet/vehicle.h"
#include "platform/errors/errors.h"
#include "platform/time/date_time.h"

// In rising order of gravity. Wire value = the name.
enum class DefectSeverity { advisory, minor, major, critical };

// Wire value = the name, in camel case.
enum class DefectStatus {
    open,
    reviewed,
    assigned,
    acknowledged,
    inProgress,
    awaitingParts,
    repaired,
    verified,
    closed,
};

enum class DefectEventType {
    created,
    acknowledged,
    severityChanged,
    statusChanged,
    vehicleStatusChanged,
    assigned,
    noteAdded,
    repaired,
    closed,
    reopened,
    attachmentAdded,
};

namespace DefectSeverityX {
QString name(DefectSeverity severity);
} // namespace DefectSeverityX

namespace DefectStatusX {
QString name(DefectStatus status);
} // namespace DefectStatusX

// Exact matches. The older "dangerous" is critical; anything else, and no text, is minor.
DefectSeverity defectSeverityFromString(const std::optional<QString> &text);
// Exact matches; the older "reported", "in_repair" and "resolved" are open, inProgress and
// repaired; anything else, and no text, is open.
DefectStatus defectStatusFromString(const std::optional<QString> &text);
// The backend's snake-case texts or the names; anything else, and no text, is noteAdded.
DefectEventType defectEventTypeFromString(const std::optional<QString> &text);

// A fault on a vehicle, from its report to its closing. The backend drives its lifecycle.
struct Defect
{
    QString id;
    QString companyId;
    QString vehicleId;
    QString vehicleRegistrationSnapshot;
    std::optional<QString> checkId;
    std::optional<QString> checklistItemId;
    std::optional<QString> shiftId;
    QString reportedByDriverId;
    QString reportedByNameSnapshot;
    QString category;
    QString description;
    std::optional<QString> driverNotes;
    std::optional<QString> officeNotes;
    DefectSeverity severity = DefectSeverity::minor;
    DefectStatus status = DefectStatus::open;
    VehicleOperationalStatus vehicleStatus = VehicleOperationalStatus::available;
    platform::DateTime reportedAt;
    std::optional<platform::DateTime> acknowledgedAt;
    std::optional<QString> acknowledgedBy;
    // A person or a workshop, as the office typed it.
    std::optional<QString> assignedTo;
    std::optional<platform::DateTime> targetResolutionDate; // date-only, UTC midnight
    std::optional<QString> resolutionNotes;
    std::optional<platform::DateTime> resolvedAt;
    std::optional<QString> resolvedBy;
    std::optional<platform::DateTime> closedAt;
    std::optional<QString> closedBy;
    platform::DateTime createdAt;
    platform::DateTime updatedAt;
    QStringList attachmentIds;
};

// One entry of a defect's history.
struct DefectEvent
{
    QString id;
    QString companyId;
    QString defectId;
    DefectEventType type = DefectEventType::noteAdded;
    QString actorNameSnapshot;
    platform::DateTime occurredAt;
    std::optional<QString> previousValue;
    std::optional<QString> newValue;
    std::optional<QString> notes;
};

// One photo of a defect in the "defect-evidence" bucket.
struct DefectAttachment
{
    QString id;
    QString companyId;
    QString defectId;
    std::optional<QString> checkId;
    QString storagePath;
    QString fileName;
    QString contentType = QStringLiteral("image/jpeg");
    QString uploadedBy;
    platform::DateTime uploadedAt;
    // Never read from a row: the repository adds a time-limited link when it can make one.
    std::optional<QString> signedUrl;

    // <company>/defects/<defect>/<file>, joined as given.
    static QString supabasePathFor(const QString &companyId, const QString &defectId,
                                   const QString &fileName);
};

// A failed defect operation; the message is the sentence shown.
class DefectException : public platform::DomainException
{
public:
    explicit DefectException(QString message)
        : platform::DomainException(QStringLiteral("DefectException"), std::move(message))
    { }
};
