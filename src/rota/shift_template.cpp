/*
 * Copies a shift template with chosen fields replaced, and turns its hour and minute fields into
 * display text and, for the non-working window, a length in minutes; that window counts only when
 * all four of its parts are set.
 */
#include "rota/shift_template.h"

#include "platform/text/padding.h"

namespace {

QString formatTime(int hour, int minute)
{
    return platform::text::zeroPadded(hour, 2) + QLatin1Char(':')
        + platform::text::zeroPadded(minute, 2);
}

QString formatRange(int startHour, int startMinute, int endHour, int endMinute)
{
    return formatTime(startHour, startMinute) + QChar(0x2013) + formatTime(endHour, endMinute);
}

} // namespace

ShiftTemplate ShiftTemplate::copyWith(const Changes &changes) const
{
    ShiftTemplate copy = *this;
    if (changes.id)
        copy.id = *changes.id;
    if (changes.companyId)
        copy.companyId = *changes.companyId;
    // The clear flag wins over a new note, because an absent note already means keeping the old
    // one.
    if (changes.clearNotes)
        copy.notes.reset();
    else if (changes.notes)
        copy.notes = changes.notes;
    if (changes.active)
        copy.active = *changes.active;
    if (changes.createdAt)
        copy.createdAt = changes.createdAt;
    if (changes.updatedAt)
        copy.updatedAt = changes.updatedAt;
    return copy;
}

bool ShiftTemplate::hasNonWorkingWindow() const
{
    // Tests presence, not value, so a stored hour or minute of 0 still counts.
    return nonWorkingStartHour && nonWorkingStartMinute && nonWorkingEndHour && nonWorkingEndMinute;
}

QString ShiftTemplate::formatTimeRange() const
{
    return formatRange(startHour, startMinute, endHour, endMinute);
}

std::optional<QString> ShiftTemplate::formatNonWorkingRange() const
{
    if (!hasNonWorkingWindow())
        return std::nullopt;
    return formatRange(*nonWorkingStartHour, *nonWorkingStartMinute, *nonWorkingEndHour,
                       *nonWorkingEndMinute);
}

int ShiftTemplate::nonWorkingMinutes() const
{
    if (!hasNonWorkingWindow())
        return 0;
    const int start = *nonWorkingStartHour * 60 + *nonWorkingStartMinute;
    const int end = *nonWorkingEndHour * 60 + *nonWorkingEndMinute;
    // An end not after the start falls on the next day: 22:00 to 06:00 gives 360 + 1440 - 1320 =
    // 480, and equal times give 1440.
    return start < end ? end - start : end + 1440 - start;
}
