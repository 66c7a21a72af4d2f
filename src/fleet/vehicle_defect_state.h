#pragma once

#include <QString>

// How a vehicle's defect state reads: clear (green), needing attention (amber) or blocked (red).
enum class VehicleDefectTone { clear, attention, blocked };

struct VehicleDefectState
{
    QString text;
    VehicleDefectTone tone = VehicleDefectTone::clear;

    bool operator==(const VehicleDefectState &other) const = default;
};
