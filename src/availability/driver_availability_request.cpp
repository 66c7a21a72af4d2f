/*
 * Maps request statuses to and from their wire texts and decides which requests the driver's rota
 * shows and under what label. Both directions of the mapping read one table, so a status and its
 * text cannot drift apart. The visibility check and the label are separate calls, and the label
 * does not check visibility.
 */
#include "availability/driver_availability_request.h"

#include "backend/wire_value_table.h"

namespace {

using Status = AvailabilityRequestStatus;

constexpr WireValue<AvailabilityRequestStatus> kAvailabilityRequestStatusWire[] = {
    {AvailabilityRequestStatus::draft, "draft"},
    {AvailabilityRequestStatus::submitted, "submitted"},
    {AvailabilityRequestStatus::approved, "approved"},
    {AvailabilityRequestStatus::rejected, "rejected"},
    {AvailabilityRequestStatus::cancelled, "cancelled"},
    {AvailabilityRequestStatus::recordedByOffice, "recorded_by_office"},
    {AvailabilityRequestStatus::completed, "completed"},
    {AvailabilityRequestStatus::archived, "archived"},
};

} // namespace

AvailabilityRequestStatus availabilityRequestStatusFromString(const std::optional<QString> &text)
{
    // Missing text and unknown text both end up here as no match.
    return wireTableMatch(kAvailabilityRequestStatusWire, text).value_or(Status::draft);
}

QString availabilityRequestStatusWireValue(AvailabilityRequestStatus status)
{
    return wireTableText(kAvailabilityRequestStatusWire, status);
}

bool driverRotaShowsAvailabilityRequest(const DriverAvailabilityRequest &request)
{
    // Statuses are listed without a default so that a new one needs a deliberate choice; a value
    // outside the enum stays hidden.
    switch (request.status) {
    case Status::approved:
    case Status::submitted:
    case Status::rejected:
    case Status::recordedByOffice:
        return true;
    case Status::draft:
    case Status::cancelled:
    case Status::completed:
    case Status::archived:
        return false;
    }
    return false;
}

QString driverRotaAvailabilityEntryLabel(const DriverAvailabilityRequest &request)
{
    switch (request.status) {
    case Status::approved:
        return QStringLiteral("Approved leave");
    case Status::submitted:
        return QStringLiteral("Pending request");
    case Status::rejected:
        return QStringLiteral("Rejected request");
    case Status::recordedByOffice:
        // Sickness is recognised by the type's name, ignoring case: "Long-term Sickness" matches,
        // while a missing name reads as an absence.
        return request.availabilityTypeName.value_or(QString()).toLower().contains(u"sickness")
            ? QStringLiteral("Recorded sickness")
            : QStringLiteral("Recorded absence");
    // The rota hides these four, but they still get a label.
    case Status::draft:
        return QStringLiteral("Draft");
    case Status::cancelled:
        return QStringLiteral("Cancelled");
    case Status::completed:
        return QStringLiteral("Completed");
    case Status::archived:
        return QStringLiteral("Archived");
    }
    return QStringLiteral("Draft");
}
