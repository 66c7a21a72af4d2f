#pragma once

#include <QString>
#include <optional>

enum class DriverHomePrimaryActionKind {
    none,
    startShift,
    endShift,
    endVehicleUse,
    startPlimSorra,
    openRunOut,
    viewShift,
};

// The one action the driver home offers first, from the driver's shift and vehicle use.
struct DriverHomePrimaryAction
{
    DriverHomePrimaryActionKind kind = DriverHomePrimaryActionKind::none;
    std::optional<QString> label{};
    // A Material icon name; only a run-out action uses its own.
    std::optional<QString> icon{};
    std::optional<QString> runOutJobId{};

    bool operator==(const DriverHomePrimaryAction &) const = default;
};
