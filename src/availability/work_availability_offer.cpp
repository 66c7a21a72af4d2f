#include "availability/work_availability_offer.h"

WorkAvailabilityOfferStatus
workAvailabilityOfferStatusFromString(const std::optional<QString> &text)
{
    return text == QLatin1String("withdrawn") ? WorkAvailabilityOfferStatus::withdrawn
                                              : WorkAvailabilityOfferStatus::submitted;
}

WorkAvailabilityKind workAvailabilityKindFromString(const std::optional<QString> &text)
{
    return text == QLatin1String("unavailable") ? WorkAvailabilityKind::unavailable
                                                : WorkAvailabilityKind::available;
}

QString workAvailabilityOfferStatusWireValue(WorkAvailabilityOfferStatus status)
{
    return status == WorkAvailabilityOfferStatus::withdrawn ? QStringLiteral("withdrawn")
                                                            : QStringLiteral("submitted");
}

QString workAvailabilityKindWireValue(WorkAvailabilityKind kind)
{
    return kind == WorkAvailabilityKind::unavailable ? QStringLiteral("unavailable")
                                                     : QStringLiteral("available");
}

QString workAvailabilityOfferDisplayLabel(const WorkAvailabilityOffer &offer)
{
    if (offer.status == WorkAvailabilityOfferStatus::withdrawn)
        return QStringLiteral("Withdrawn");
    return offer.kind == WorkAvailabilityKind::unavailable ? QStringLiteral("Unavailable")
                                                           : QStringLiteral("Available");
}
