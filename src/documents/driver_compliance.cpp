#include "documents/driver_compliance.h"

namespace {

constexpr ComplianceRecordStatus kDriverComplianceStatuses[] = {
    ComplianceRecordStatus::valid,
    ComplianceRecordStatus::expiringSoon,
    ComplianceRecordStatus::expired,
    ComplianceRecordStatus::missing,
    ComplianceRecordStatus::awaitingVerification,
    ComplianceRecordStatus::archived,
};

constexpr ComplianceHistoryEventType kDriverComplianceEventTypes[] = {
    ComplianceHistoryEventType::created,           ComplianceHistoryEventType::updated,
    ComplianceHistoryEventType::evidenceUploaded,  ComplianceHistoryEventType::evidenceReplaced,
    ComplianceHistoryEventType::verified,          ComplianceHistoryEventType::rejected,
    ComplianceHistoryEventType::evidenceRequested, ComplianceHistoryEventType::archived,
    ComplianceHistoryEventType::statusChanged,
};

} // namespace

ComplianceRecordStatus complianceRecordStatusFromString(const std::optional<QString> &text)
{
    for (const ComplianceRecordStatus status : kDriverComplianceStatuses) {
        if (text == complianceRecordStatusWireValue(status))
            return status;
    }
    return ComplianceRecordStatus::valid;
}

QString complianceRecordStatusWireValue(ComplianceRecordStatus status)
{
    switch (status) {
    case ComplianceRecordStatus::expiringSoon:
        return QStringLiteral("expiring_soon");
    case ComplianceRecordStatus::expired:
        return QStringLiteral("expired");
    case ComplianceRecordStatus::missing:
        return QStringLiteral("missing");
    case ComplianceRecordStatus::awaitingVerification:
        return QStringLiteral("awaiting_verification");
    case ComplianceRecordStatus::archived:
        return QStringLiteral("archived");
    case ComplianceRecordStatus::valid:
        break;
    }
    return QStringLiteral("valid");
}

ComplianceHistoryEventType complianceHistoryEventTypeFromString(const std::optional<QString> &text)
{
    for (const ComplianceHistoryEventType type : kDriverComplianceEventTypes) {
        if (text == complianceHistoryEventTypeWireValue(type))
            return type;
    }
    return ComplianceHistoryEventType::created;
}

QString complianceHistoryEventTypeWireValue(ComplianceHistoryEventType type)
{
    switch (type) {
    case ComplianceHistoryEventType::updated:
        return QStringLiteral("updated");
    case ComplianceHistoryEventType::evidenceUploaded:
        return QStringLiteral("evidence_uploaded");
    case ComplianceHistoryEventType::evidenceReplaced:
        return QStringLiteral("evidence_replaced");
    case ComplianceHistoryEventType::verified:
        return QStringLiteral("verified");
    case ComplianceHistoryEventType::rejected:
        return QStringLiteral("rejected");
    case ComplianceHistoryEventType::evidenceRequested:
        return QStringLiteral("evidence_requested");
    case ComplianceHistoryEventType::archived:
        return QStringLiteral("archived");
    case ComplianceHistoryEventType::statusChanged:
        return QStringLiteral("status_changed");
    case ComplianceHistoryEventType::created:
        break;
    }
    return QStringLiteral("created");
}

QString complianceHistoryEventTypeName(ComplianceHistoryEventType type)
{
    switch (type) {
    case ComplianceHistoryEventType::updated:
        return QStringLiteral("updated");
    case ComplianceHistoryEventType::evidenceUploaded:
        return QStringLiteral("evidenceUploaded");
    case ComplianceHistoryEventType::evidenceReplaced:
        return QStringLiteral("evidenceReplaced");
    case ComplianceHistoryEventType::verified:
        return QStringLiteral("verified");
    case ComplianceHistoryEventType::rejected:
        return QStringLiteral("rejected");
    case ComplianceHistoryEventType::evidenceRequested:
        return QStringLiteral("evidenceRequested");
    case ComplianceHistoryEventType::archived:
        return QStringLiteral("archived");
    case ComplianceHistoryEventType::statusChanged:
        return QStringLiteral("statusChanged");
    case ComplianceHistoryEventType::created:
        break;
    }
    return QStringLiteral("created");
}

QString complianceVerificationActionWireValue(ComplianceVerificationAction action)
{
    switch (action) {
    case ComplianceVerificationAction::reject:
        return QStringLiteral("reject");
    case ComplianceVerificationAction::requestEvidence:
        return QStringLiteral("request_evidence");
    case ComplianceVerificationAction::approve:
        break;
    }
    return QStringLiteral("approve");
}
