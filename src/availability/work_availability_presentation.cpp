/*
 * Picks the offer that speaks for one calendar day and words an offer's period for display.
 * All-day offers are read by their UTC dates in both places, so a time zone cannot move them to a
 * neighbouring day; timed offers are treated as moments.
 */
#include "availability/work_availability_presentation.h"

#include <QDate>

namespace {

QString workOfferDateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString workOfferTimeText(const platform::DateTime &local)
{
    return QStringLiteral("%1:%2")
        .arg(local.hour(), 2, 10, QLatin1Char('0'))
        .arg(local.minute(), 2, 10, QLatin1Char('0'));
}

// All-day offers include both end dates: one from the 3rd to the 5th covers three days.
bool workOfferCoversDay(const CompanyClock &clock, const CompanyDateTime &dayStart,
                        const WorkAvailabilityOffer &offer)
{
    if (offer.allDay) {
        const QDate date = dayStart.date();
        return offer.startAt.toUtc().date() <= date && date <= offer.endAt.toUtc().date();
    }
    // Adding a calendar day and not 24 hours keeps the end right when the clocks change. An offer
    // ending exactly at midnight does not cover the day that begins then.
    const CompanyDateTime dayEnd = clock.addCalendarDays(dayStart, 1);
    return offer.startAt.isBefore(dayEnd.instant()) && offer.endAt.isAfter(dayStart.instant());
}

} // namespace

std::optional<WorkAvailabilityOffer>
WorkAvailabilityPresentation::offerForDay(const CompanyClock &clock, CompanyClock::Instant day,
                                          const QList<WorkAvailabilityOffer> &offers)
{
    const CompanyDateTime dayStart = clock.startOfDay(day);
    std::optional<WorkAvailabilityOffer> available;
    for (const WorkAvailabilityOffer &offer : offers) {
        if (offer.status != WorkAvailabilityOfferStatus::submitted
            || !workOfferCoversDay(clock, dayStart, offer))
            continue;
        // Unavailable wins at once, wherever it stands in the list. Available offers are only
        // remembered, the first one kept, because a later entry may still overrule them.
        if (offer.kind == WorkAvailabilityKind::unavailable)
            return offer;
        if (!available)
            available = offer;
    }
    return available;
}

QString WorkAvailabilityPresentation::rangeLabel(const WorkAvailabilityOffer &offer)
{
    if (offer.allDay) {
        const QString start = workOfferDateText(offer.startAt.toUtc().date());
        const QString end = workOfferDateText(offer.endAt.toUtc().date());
        return start == end ? start : start + QStringLiteral(" – ") + end;
    }
    const platform::DateTime start = offer.startAt.toLocal();
    const platform::DateTime end = offer.endAt.toLocal();
    const QString startDate = workOfferDateText(start.date());
    const QString endDate = workOfferDateText(end.date());
    // An offer within one local day shows its date once, as in "03/06/2024 · 09:05–17:00";
    // otherwise each time gets its own date.
    if (startDate == endDate)
        return startDate + QStringLiteral(" · ") + workOfferTimeText(start) + QStringLiteral("–")
            + workOfferTimeText(end);
    return startDate + QLatin1Char(' ') + workOfferTimeText(start) + QStringLiteral(" – ") + endDate
        + QLatin1Char(' ') + workOfferTimeText(end);
}
