#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "availability/work_availability_offer.h"
#include "time/company_clock.h"

// The rules of zero-hours drivers' work offers that the rota and the office lists share.
class WorkAvailabilityPresentation
{
public:
    WorkAvailabilityPresentation() = delete;

    // The submitted offer that decides the company-local day holding the instant: an
    // unavailable one wins over any available one, else the first available one. An all-day
    // offer covers the calendar dates it was picked for (its UTC dates); a part-day one the
    // instants it spans, an end at the day's start not included.
    static std::optional<WorkAvailabilityOffer>
    offerForDay(const CompanyClock &clock, CompanyClock::Instant day,
                const QList<WorkAvailabilityOffer> &offers);
    // DD/MM/YYYY, a range of dates, or a date with HH:MM times; part-day times in the device's
    // zone, all-day periods by their picked dates.
    static QString rangeLabel(const WorkAvailabilityOffer &offer);
};
