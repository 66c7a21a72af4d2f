#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// Kept up to date by the backend. Wire values "valid", "expiring_soon", "expired", "missing",
// "awaiting_verification", "archived".
enum class ComplianceRecordStatus {
    valid,
    expiringSoon,
    expired,
    missing,
    awaitingVerification,
    archived,
};

// The exact wire text of any value but valid; anything else, no text included, is valid.
ComplianceRecordStatus complianceRecordStatusFromString(const std::optional<QString> &text);
QString complianceRecordStatusWireValue(ComplianceRecordStatus status);

// The history list shows an event by its value's name, so the names are seen by users.
enum class ComplianceHistoryEventType {
    created,
    updated,
    evidenceUploaded,
    evidenceReplaced,
    verified,
    rejected,
    evidenceRequested,
    archived,
    statusChanged,
};

// The exact wire text of any value but created; anything else, no text included, is created.
ComplianceHistoryEventType complianceHistoryEventTypeFromString(const std::optional<QString> &text);
QString complianceHistoryEventTypeWireValue(ComplianceHistoryEventType type);
// The value's name as written in the enumeration ("evidenceRequested").
QString complianceHistoryEventTypeName(ComplianceHistoryEventType type);

// The office's decision on a record; only ever sent. Wire values "approve", "reject",
// "request_evidence".
enum class ComplianceVerificationAction {
    approve,
    reject,
    requestEvidence,
};

QString complianceVerificationActionWireValue(ComplianceVerificationAction action);

// One driver's record against one compliance type. Dates hold a calendar day as local
// midnight.
struct DriverComplianceRecord
{
    QString id;
    QString companyId;
    QString driverId;
    QString complianceTypeId;
    std::optional<QString> referenceNumber;
    std::optional<platform::DateTime> issueDate;
    std::optional<platform::DateTime> expiryDate;
    ComplianceRecordStatus status = ComplianceRecordStatus::valid;
    std::optional<QString> officeNotes;
    // The record's own reminder lead time in days before expiry.
    std::optional<int> reminderDays;
    std::optional<QString> verifiedBy;
    std::optional<platform::DateTime> verifiedAt; // UTC
    std::optional<platform::DateTime> archivedAt; // UTC
    QString createdBy;
    platform::DateTime createdAt;
    platform::DateTime updatedAt;
    // Where the answer names the type; views show their generic label without it.
    std::optional<QString> complianceTypeName;
};

// One requirement the company tracks.
struct ComplianceType
{
    QString id;
    QString companyId;
    QString typeKey;
    QString name;
    std::optional<QString> description;
    bool isBuiltin = false;
    bool requiresExpiry = true;
    bool requiresEvidence = true;
    int reminderDays = 30;
    bool active = true;
    int displayOrder = 0;
    platform::DateTime createdAt;
};

struct ComplianceEvidence
{
    QString recordId;
    QString storagePath;
    QString originalFilename;
    QString mimeType;
    // A replaced file is no longer current.
    bool isCurrent = true;
    platform::DateTime uploadedAt;
};

struct DriverComplianceHistoryEntry
{
    QString recordId;
    ComplianceHistoryEventType eventType = ComplianceHistoryEventType::created;
    // None for events made by the system.
    std::optional<QString> actorName;
    platform::DateTime occurredAt;
};

// One record's expiry on the office's expiry calendar.
struct ComplianceCalendarEntry
{
    QString recordId;
    QString driverId;
    QString driverName;
    QString complianceTypeName;
    platform::DateTime expiryDate;
    ComplianceRecordStatus status = ComplianceRecordStatus::valid;
};

// The counts at the head of the compliance dashboard; 0 for whatever the backend leaves out.
struct ComplianceDashboardSummary
{
    int valid = 0;
    int expiringSoon = 0;
    int expired = 0;
    int awaitingVerification = 0;
    int missing = 0;
    int fullyCompliantDrivers = 0;
    int driversWithIssues = 0;
};
