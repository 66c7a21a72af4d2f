/*
 * Keeps the dashboard's section switches as a value: the change methods return an altered copy and
 * leave the original as it was. The JSON writer and reader share one set of keys, so a key renamed
 * in one must be renamed in the other or the stored choice is lost on reading.
 */
#include "workplace/office_dashboard_section_prefs.h"

// An empty optional keeps the present value, while a set one wins even when it holds false. With
// only checks set to false, the other six switches are carried over.
OfficeDashboardSectionPrefs OfficeDashboardSectionPrefs::copyWith(const Changes &changes) const
{
    OfficeDashboardSectionPrefs copy = *this;
    copy.onShift = changes.onShift.value_or(onShift);
    copy.openDefects = changes.openDefects.value_or(openDefects);
    copy.checks = changes.checks.value_or(checks);
    copy.offRoad = changes.offRoad.value_or(offRoad);
    copy.todaysShifts = changes.todaysShifts.value_or(todaysShifts);
    copy.recentActivity = changes.recentActivity.value_or(recentActivity);
    copy.dueSoon = changes.dueSoon.value_or(dueSoon);
    return copy;
}

OfficeDashboardSectionPrefs OfficeDashboardSectionPrefs::withSection(OfficeDashboardSection section,
                                                                     bool visible) const
{
    // A section value that matches no case returns the copy unchanged.
    OfficeDashboardSectionPrefs copy = *this;
    switch (section) {
    case OfficeDashboardSection::onShift:
        copy.onShift = visible;
        break;
    case OfficeDashboardSection::openDefects:
        copy.openDefects = visible;
        break;
    case OfficeDashboardSection::checks:
        copy.checks = visible;
        break;
    case OfficeDashboardSection::offRoad:
        copy.offRoad = visible;
        break;
    case OfficeDashboardSection::todaysShifts:
        copy.todaysShifts = visible;
        break;
    case OfficeDashboardSection::recentActivity:
        copy.recentActivity = visible;
        break;
    case OfficeDashboardSection::dueSoon:
        copy.dueSoon = visible;
        break;
    }
    return copy;
}

// Writes all seven keys, including switches that are at their default, so the stored object does
// not depend on later changes to the defaults.
Json OfficeDashboardSectionPrefs::toJson() const
{
    Json json = Json::object();
    json["on_shift"] = onShift;
    json["open_defects"] = openDefects;
    json["checks"] = checks;
    json["off_road"] = offRoad;
    json["todays_shifts"] = todaysShifts;
    json["recent_activity"] = recentActivity;
    json["due_soon"] = dueSoon;
    return json;
}

// For example, {"checks": false, "due_soon": "yes"} gives checks false, dueSoon false because a
// string is not a boolean, and true for the rest.
OfficeDashboardSectionPrefs OfficeDashboardSectionPrefs::fromJson(const Json &value)
{
    OfficeDashboardSectionPrefs prefs;
    if (!value.is_object())
        return prefs;
    const auto read = [&value](const char *key, bool fallback) {
        const auto it = value.find(key);
        return it != value.end() && it->is_boolean() ? it->get<bool>() : fallback;
    };
    // These fallbacks repeat the member initialisers in the header. The two must agree, or an
    // empty object would read differently from a value that is no object.
    prefs.onShift = read("on_shift", true);
    prefs.openDefects = read("open_defects", true);
    prefs.checks = read("checks", true);
    prefs.offRoad = read("off_road", true);
    prefs.todaysShifts = read("todays_shifts", true);
    prefs.recentActivity = read("recent_activity", true);
    prefs.dueSoon = read("due_soon", false);
    return prefs;
}
