#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// The status the backend keeps up to date for a vehicle document.
enum class VehicleDocumentStatus {
    current,
    expiringSoon,
    expired,
    archived,
    superseded,
};

namespace VehicleDocumentStatusX {
const QList<VehicleDocumentStatus> &values();
QString wireValue(VehicleDocumentStatus status);
} // namespace VehicleDocumentStatusX

// Exact match of a wire value; anything else, and no text, is current.
VehicleDocumentStatus vehicleDocumentStatusFromString(const std::optional<QString> &text);

// Who may see a vehicle document.
enum class VehicleDocumentVisibility {
    officeOnly,
    driverVisible,
};

namespace VehicleDocumentVisibilityX {
// "office_only" or "driver_visible"; the dashboard counts office-only ones under the former.
QString wireValue(VehicleDocumentVisibility visibility);
} // namespace VehicleDocumentVisibilityX

// Exactly "driver_visible" is driverVisible; anything else, and no text, is officeOnly.
VehicleDocumentVisibility vehicleDocumentVisibilityFromString(const std::optional<QString> &text);

// One paper kept for a vehicle (insurance certificate, MOT certificate, ...). Changes go
// through the server functions, which answer with fresh records: no copy-with or equality.
struct VehicleDocument
{
    QString id;
    QString companyId;
    QString vehicleId;
    QString documentTypeId;
    QString title;
    std::optional<QString> description;
    // Certificate or policy number.
    std::optional<QString> referenceNumber;
    // Calendar days, held as UTC midnight.
    std::optional<platform::DateTime> issueDate;
    std::optional<platform::DateTime> expiryDate;
    // Days before expiry that a reminder starts.
    std::optional<int> reminderDays;
    VehicleDocumentStatus status = VehicleDocumentStatus::current;
    VehicleDocumentVisibility visibility = VehicleDocumentVisibility::officeOnly;
    std::optional<QString> notes;
    std::optional<QString> currentVersionId;
    std::optional<platform::DateTime> archivedAt; // UTC
    QString createdBy;
    platform::DateTime createdAt;
    platform::DateTime updatedAt;
    // Where the list adds them.
    std::optional<QString> documentTypeName;
    std::optional<QString> vehicleRegistration;
    std::optional<int> currentVersionNumber;
    std::optional<QString> currentFilename;
};
