#pragma once

#include <QString>

// An evidence file of an availability request; only what the screens use is kept.
struct AvailabilityAttachment
{
    QString id;
    QString requestId;

    bool operator==(const AvailabilityAttachment &) const = default;
};
