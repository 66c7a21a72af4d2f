/*
 * Translates the compliance enumerations to and from the texts the backend uses. Each one has a
 * table pairing values with texts, and the functions are lookups in those tables. Reading never
 * fails: a text without a match gives a fixed fallback value. History events have a second table
 * for the names users see, while verification decisions are translated in one direction.
 */
#include "documents/driver_compliance.h"

#include "backend/wire_value_table.h"

namespace {

// A new status needs a row here as well as in the enumeration; until then its text reads as valid
// and the record would look in order.
constexpr WireValue<ComplianceRecordStatus> kComplianceRecordStatusWire[] = {
    {ComplianceRecordStatus::valid, "valid"},
    {ComplianceRecordStatus::expiringSoon, "expiring_soon"},
    {ComplianceRecordStatus::expired, "expired"},
    {ComplianceRecordStatus::missing, "missing"},
    {ComplianceRecordStatus::awaitingVerification, "awaiting_verification"},
    {ComplianceRecordStatus::archived, "archived"},
};

// Backend spelling, with underscores. It serves both reading and writing, so one row covers both
// directions.
constexpr WireValue<ComplianceHistoryEventType> kComplianceHistoryEventTypeWire[] = {
    {ComplianceHistoryEventType::created, "created"},
    {ComplianceHistoryEventType::updated, "updated"},
    {ComplianceHistoryEventType::evidenceUploaded, "evidence_uploaded"},
    {ComplianceHistoryEventType::evidenceReplaced, "evidence_replaced"},
    {ComplianceHistoryEventType::verified, "verified"},
    {ComplianceHistoryEventType::rejected, "rejected"},
    {ComplianceHistoryEventType::evidenceRequested, "evidence_requested"},
    {ComplianceHistoryEventType::archived, "archived"},
    {ComplianceHistoryEventType::statusChanged, "status_changed"},
};

// Display spelling, kept apart from the wire texts: evidenceUploaded is "evidence_uploaded" to the
// backend and "evidenceUploaded" here. A new event type needs a row in both tables, and the two
// must not be swapped, since a name such as "statusChanged" would not match when read back and
// would turn into created.
constexpr WireValue<ComplianceHistoryEventType> kComplianceHistoryEventTypeNames[] = {
    {ComplianceHistoryEventType::created, "created"},
    {ComplianceHistoryEventType::updated, "updated"},
    {ComplianceHistoryEventType::evidenceUploaded, "evidenceUploaded"},
    {ComplianceHistoryEventType::evidenceReplaced, "evidenceReplaced"},
    {ComplianceHistoryEventType::verified, "verified"},
    {ComplianceHistoryEventType::rejected, "rejected"},
    {ComplianceHistoryEventType::evidenceRequested, "evidenceRequested"},
    {ComplianceHistoryEventType::archived, "archived"},
    {ComplianceHistoryEventType::statusChanged, "statusChanged"},
};

// Used for writing alone, so there is no matching reader and no fallback value.
constexpr WireValue<ComplianceVerificationAction> kComplianceVerificationActionWire[] = {
    {ComplianceVerificationAction::approve, "approve"},
    {ComplianceVerificationAction::reject, "reject"},
    {ComplianceVerificationAction::requestEvidence, "request_evidence"},
};

} // namespace

ComplianceRecordStatus complianceRecordStatusFromString(const std::optional<QString> &text)
{
    // An absent text and an unknown one take the same path: no match, then the fallback.
    return wireTableMatch(kComplianceRecordStatusWire, text)
        .value_or(ComplianceRecordStatus::valid);
}

QString complianceRecordStatusWireValue(ComplianceRecordStatus status)
{
    return wireTableText(kComplianceRecordStatusWire, status);
}

ComplianceHistoryEventType complianceHistoryEventTypeFromString(const std::optional<QString> &text)
{
    // The fallback equals the default of DriverComplianceHistoryEntry::eventType, so an unreadable
    // event and an unset one look alike.
    return wireTableMatch(kComplianceHistoryEventTypeWire, text)
        .value_or(ComplianceHistoryEventType::created);
}

QString complianceHistoryEventTypeWireValue(ComplianceHistoryEventType type)
{
    return wireTableText(kComplianceHistoryEventTypeWire, type);
}

QString complianceHistoryEventTypeName(ComplianceHistoryEventType type)
{
    return wireTableText(kComplianceHistoryEventTypeNames, type);
}

QString complianceVerificationActionWireValue(ComplianceVerificationAction action)
{
    return wireTableText(kComplianceVerificationActionWire, action);
}
