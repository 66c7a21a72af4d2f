#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

enum class WorkAvailabilityOfferStatus { submitted, withdrawn };
enum class WorkAvailabilityKind { available, unavailable };

// "withdrawn" and "unavailable" match exactly; anything else is the first value.
WorkAvailabilityOfferStatus
workAvailabilityOfferStatusFromString(const std::optional<QString> &text);
WorkAvailabilityKind workAvailabilityKindFromString(const std::optional<QString> &text);
QString workAvailabilityOfferStatusWireValue(WorkAvailabilityOfferStatus status);
QString workAvailabilityKindWireValue(WorkAvailabilityKind kind);

// A driver telling the office on which days they are, or are not, available for extra work.
struct WorkAvailabilityOffer
{
    QString id;
    QString companyId;
    QString driverId;
    platform::DateTime startAt;
    platform::DateTime endAt;
    bool allDay = true;
    std::optional<QString> notes;
    WorkAvailabilityOfferStatus status = WorkAvailabilityOfferStatus::submitted;
    WorkAvailabilityKind kind = WorkAvailabilityKind::available;
    platform::DateTime createdAt;
    std::optional<QString> driverName; // office lists only

    bool isAvailable() const
    {
        return status == WorkAvailabilityOfferStatus::submitted
            && kind == WorkAvailabilityKind::available;
    }
    bool isUnavailable() const
    {
        return status == WorkAvailabilityOfferStatus::submitted
            && kind == WorkAvailabilityKind::unavailable;
    }

    bool operator==(const WorkAvailabilityOffer &) const = default;
};

// "Available" or "Unavailable" by kind; "Withdrawn" whatever the kind once withdrawn.
QString workAvailabilityOfferDisplayLabel(const WorkAvailabilityOffer &offer);
