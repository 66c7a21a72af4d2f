#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// A job type offered for a shift's notes; it colours the shift in the operations calendar and
// may carry a clock-out geofence.
struct ShiftNotePreset
{
    QString id;
    QString companyId;
    QString noteKey;
    QString name;
    bool active = true;
    int displayOrder = 0;
    platform::DateTime createdAt;
    // 32-bit ARGB, opaque when read; none means the default colour.
    std::optional<quint32> calendarColor;
    std::optional<double> clockOutLatitude;
    std::optional<double> clockOutLongitude;
    std::optional<double> clockOutRadiusMetres;
    std::optional<QString> clockOutZoneId;

    bool hasClockOutGeofence() const;

    bool operator==(const ShiftNotePreset &) const = default;
};

namespace ShiftNotePresetKeys {

// The stable key of a preset name: lower-case a-z and 0-9 joined by single underscores, or
// "note" when nothing of the name survives.
QString noteKeyForName(const QString &name);

} // namespace ShiftNotePresetKeys
