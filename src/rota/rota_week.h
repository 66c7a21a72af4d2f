#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// The shifts of one company week, published to drivers as a whole.
struct RotaWeek
{
    QString id;
    QString companyId;
    // The Monday on which the week starts in company time, held as UTC midnight of that date:
    // only its year, month and day mean anything.
    platform::DateTime weekStartDate;
    bool published = false;
    std::optional<platform::DateTime> createdAt;

    bool operator==(const RotaWeek &) const = default;
};
