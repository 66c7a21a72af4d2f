#pragma once

// A wall-clock time of day in the company's zone, with no date. Values come from the backend's
// text unchecked, so they are not limited to 0-23 and 0-59.
struct TimeOfDay
{
    int hour = 0;
    int minute = 0;

    bool operator==(const TimeOfDay &) const = default;
};
