#pragma once

#include <optional>

#include "platform/json/json.h"

enum class OfficeDashboardSection {
    onShift,
    openDefects,
    checks,
    offRoad,
    todaysShifts,
    recentActivity,
    dueSoon,
};

// Which sections of the office dashboard are shown; travels in the company row as one object.
struct OfficeDashboardSectionPrefs
{
    bool onShift = true;
    bool openDefects = true;
    bool checks = true;
    bool offRoad = true;
    bool todaysShifts = true;
    bool recentActivity = true;
    bool dueSoon = false;

    // Six sections shown, due soon hidden.
    static const OfficeDashboardSectionPrefs defaults;

    struct Changes
    {
        std::optional<bool> onShift{};
        std::optional<bool> openDefects{};
        std::optional<bool> checks{};
        std::optional<bool> offRoad{};
        std::optional<bool> todaysShifts{};
        std::optional<bool> recentActivity{};
        std::optional<bool> dueSoon{};
    };
    OfficeDashboardSectionPrefs copyWith() const { return *this; }
    OfficeDashboardSectionPrefs copyWith(const Changes &changes) const;
    OfficeDashboardSectionPrefs withSection(OfficeDashboardSection section, bool visible) const;

    Json toJson() const;
    // Never fails: anything but an object gives the defaults, and a key that is not a boolean
    // keeps its field's default.
    static OfficeDashboardSectionPrefs fromJson(const Json &value);

    bool operator==(const OfficeDashboardSectionPrefs &) const = default;
};

// Constant-initialised, so records built during static initialisation see it too.
inline constexpr OfficeDashboardSectionPrefs OfficeDashboardSectionPrefs::defaults{};
