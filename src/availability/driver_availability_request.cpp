#include "availability/driver_availability_request.h"

#include <array>
#include <utility>

namespace {

using Status = AvailabilityRequestStatus;

constexpr std::array<std::pair<Status, const char *>, 8> wireValues{{
    {Status::draft, "draft"},
    {Status::submitted, "submitted"},
    {Status::approved, "approved"},
    {Status::rejected, "rejected"},
    {Status::cancelled, "cancelled"},
    {Status::recordedByOffice, "recorded_by_office"},
    {Status::completed, "completed"},
    {Status::archived, "archived"},
}};

} // namespace

AvailabilityRequestStatus availabilityRequestStatusFromString(const std::optional<QString> &text)
{
    if (!text)
        return Status::draft;
    for (const auto &[status, wire] : wireValues) {
        if (*text == QLatin1String(wire))
            return status;
    }
    return Status::draft;
}

QString availabilityRequestStatusWireValue(AvailabilityRequestStatus status)
{
    for (const auto &[candidate, wire] : wireValues) {
        if (candidate == status)
            return QString::fromLatin1(wire);
    }
    return QStringLiteral("draft");
}

bool driverRotaShowsAvailabilityRequest(const DriverAvailabilityRequest &request)
{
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
        return request.availabilityTypeName.value_or(QString()).toLower().contains(u"sickness")
            ? QStringLiteral("Recorded sickness")
            : QStringLiteral("Recorded absence");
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
