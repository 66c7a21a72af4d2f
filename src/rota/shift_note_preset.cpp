/*
 * Tells whether a job type has a clock-out geofence and derives a text key from a job type's name.
 */
#include "rota/shift_note_preset.h"

bool ShiftNotePreset::hasClockOutGeofence() const
{
    // A zone id is enough alone; without one, latitude, longitude and radius must all be present,
    // and a value of 0 counts as present.
    if (clockOutZoneId && !clockOutZoneId->isEmpty())
        return true;
    return clockOutLatitude && clockOutLongitude && clockOutRadiusMetres;
}

namespace ShiftNotePresetKeys {

QString noteKeyForName(const QString &name)
{
    const QString lowered = name.trimmed().toLower();
    QString key;
    key.reserve(lowered.size());
    for (const QChar c : lowered) {
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        // A run of other characters adds one underscore, so " Night / Van 2" becomes
        // "night_van_2"; the steps below therefore have at most one to strip at either end.
        if (kept)
            key.append(c);
        else if (!key.endsWith(u'_'))
            key.append(u'_');
    }
    if (key.startsWith(u'_'))
        key.remove(0, 1);
    if (key.endsWith(u'_'))
        key.chop(1);
    return key.isEmpty() ? QStringLiteral("note") : key;
}

} // namespace ShiftNotePresetKeys
