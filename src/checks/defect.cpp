/*
 * Turns defect severities, statuses and event types into the text they are stored as and back, and
 * builds the storage path of an attachment. Each enum has one table of current texts, and statuses
 * and event types have a second one of other accepted spellings. The readers try those spellings
 * first, then the current table, and end in a fixed default, so unknown text still gives a usable
 * value.
 */
#include "checks/defect.h"

#include "backend/wire_value_table.h"

namespace {

// The same rows serve writing and reading, so changing a text here also changes how values already
// stored under the old one are read.
constexpr WireValue<DefectSeverity> kDefectSeverityWire[] = {
    {DefectSeverity::advisory, "advisory"},
    {DefectSeverity::minor, "minor"},
    {DefectSeverity::major, "major"},
    {DefectSeverity::critical, "critical"},
};

constexpr WireValue<DefectStatus> kDefectStatusWire[] = {
    {DefectStatus::open, "open"},
    {DefectStatus::reviewed, "reviewed"},
    {DefectStatus::assigned, "assigned"},
    {DefectStatus::acknowledged, "acknowledged"},
    {DefectStatus::inProgress, "inProgress"},
    {DefectStatus::awaitingParts, "awaitingParts"},
    {DefectStatus::repaired, "repaired"},
    {DefectStatus::verified, "verified"},
    {DefectStatus::closed, "closed"},
};

// The older status texts, read but never written.
constexpr WireValue<DefectStatus> kDefectStatusLegacyWire[] = {
    {DefectStatus::open, "reported"},
    {DefectStatus::inProgress, "in_repair"},
    {DefectStatus::repaired, "resolved"},
};

// Read second, after the snake-case table, so "assigned" is found here and "note_added" there.
constexpr WireValue<DefectEventType> kDefectEventTypeWire[] = {
    {DefectEventType::created, "created"},
    {DefectEventType::acknowledged, "acknowledged"},
    {DefectEventType::severityChanged, "severityChanged"},
    {DefectEventType::statusChanged, "statusChanged"},
    {DefectEventType::vehicleStatusChanged, "vehicleStatusChanged"},
    {DefectEventType::assigned, "assigned"},
    {DefectEventType::noteAdded, "noteAdded"},
    {DefectEventType::repaired, "repaired"},
    {DefectEventType::closed, "closed"},
    {DefectEventType::reopened, "reopened"},
    {DefectEventType::attachmentAdded, "attachmentAdded"},
};

// The backend's snake-case spellings of the names that have one.
constexpr WireValue<DefectEventType> kDefectEventTypeSnakeWire[] = {
    {DefectEventType::severityChanged, "severity_changed"},
    {DefectEventType::statusChanged, "status_changed"},
    {DefectEventType::vehicleStatusChanged, "vehicle_status_changed"},
    {DefectEventType::noteAdded, "note_added"},
    {DefectEventType::attachmentAdded, "attachment_added"},
};

} // namespace

namespace DefectSeverityX {
QString name(DefectSeverity severity)
{
    return wireTableText(kDefectSeverityWire, severity);
}
} // namespace DefectSeverityX

namespace DefectStatusX {
QString name(DefectStatus status)
{
    return wireTableText(kDefectStatusWire, status);
}
} // namespace DefectStatusX

DefectSeverity defectSeverityFromString(const std::optional<QString> &text)
{
    // Accepted on reading only: it becomes critical and is written back as "critical". An absent
    // text does not equal it and goes on to the default, minor.
    if (text == QStringLiteral("dangerous"))
        return DefectSeverity::critical;
    return wireTableMatch(kDefectSeverityWire, text).value_or(DefectSeverity::minor);
}

DefectStatus defectStatusFromString(const std::optional<QString> &text)
{
    // An older "resolved" is read as repaired and written from then on as "repaired". Text in
    // neither table counts as open.
    if (const std::optional<DefectStatus> legacy = wireTableMatch(kDefectStatusLegacyWire, text))
        return *legacy;
    return wireTableMatch(kDefectStatusWire, text).value_or(DefectStatus::open);
}

DefectEventType defectEventTypeFromString(const std::optional<QString> &text)
{
    if (const std::optional<DefectEventType> snake
        = wireTableMatch(kDefectEventTypeSnakeWire, text))
        return *snake;
    // Unknown or absent text becomes noteAdded, so an event of an unfamiliar type is still kept as
    // a note.
    return wireTableMatch(kDefectEventTypeWire, text).value_or(DefectEventType::noteAdded);
}

QString DefectAttachment::supabasePathFor(const QString &companyId, const QString &defectId,
                                          const QString &fileName)
{
    // Company "c1", defect "d7" and file "a.jpg" give "c1/defects/d7/a.jpg". The parts are joined
    // as they are, so an empty id leaves an empty path segment.
    return companyId + QStringLiteral("/defects/") + defectId + QLatin1Char('/') + fileName;
}
