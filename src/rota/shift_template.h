#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/time/date_time.h"
#include "rota/shift.h"
#include "time/time_of_day.h"

// A reusable shift pattern in company-local times of day.
struct ShiftTemplate
{
    QString id;
    QString companyId;
    QString name;
    int startHour = 0;
    int startMinute = 0;
    int endHour = 0;
    int endMinute = 0;
    std::optional<QString> depotId;
    std::optional<QString> depotNameSnapshot;
    int breakMinutes = 0;
    // The window counts only when all four values are present.
    std::optional<int> nonWorkingStartHour;
    std::optional<int> nonWorkingStartMinute;
    std::optional<int> nonWorkingEndHour;
    std::optional<int> nonWorkingEndMinute;
    std::optional<QString> notes;
    VehicleAssignmentMode vehicleAssignmentMode = VehicleAssignmentMode::none;
    QStringList assignedVehicleIds;
    bool active = true;
    std::optional<QString> createdBy;
    std::optional<platform::DateTime> createdAt;
    std::optional<platform::DateTime> updatedAt;

    struct Changes
    {
        std::optional<QString> id{};
        std::optional<QString> companyId{};
        std::optional<QString> notes{};
        std::optional<bool> active{};
        std::optional<platform::DateTime> createdAt{};
        std::optional<platform::DateTime> updatedAt{};
        // Wins over notes.
        bool clearNotes = false;
    };
    ShiftTemplate copyWith(const Changes &changes) const;

    TimeOfDay startTime() const { return {startHour, startMinute}; }
    TimeOfDay endTime() const { return {endHour, endMinute}; }
    bool hasNonWorkingWindow() const;
    // "06:00–14:30".
    QString formatTimeRange() const;
    std::optional<QString> formatNonWorkingRange() const;
    // A window whose end is at or before its start runs past midnight.
    int nonWorkingMinutes() const;

    bool operator==(const ShiftTemplate &) const = default;
};
