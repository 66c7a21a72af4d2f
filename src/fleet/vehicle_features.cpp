/*
 * Keeps a vehicle's on/off features as a list of unique keys, and gives the known keys their
 * labels and helper texts. The constructor makes the keys unique, and fromJson and copyWithFlag
 * build through it, so look-up, equality and hashing can rely on that. Equality and hash both
 * ignore the order of the entries and have to change together. An absent key and one stored as
 * false both read as off through has, but valueOf and equality tell them apart. The key functions
 * read one fixed table and do not limit which keys a vehicle may hold.
 */
#include "fleet/vehicle_features.h"

#include <QHash>
#include <algorithm>

VehicleFeatures::VehicleFeatures(QList<Entry> entries)
{
    // A key given twice is one entry, as in a map: it keeps its first place and takes the last
    // value, which is also what toJson would write. Keeping both would make equal values unequal
    // in size and hash differently.
    m_entries.reserve(entries.size());
    // For a=true, b=true, a=false the result is a=false, b=true.
    for (Entry &entry : entries) {
        auto found = std::find_if(m_entries.begin(), m_entries.end(), [&entry](const Entry &kept) {
            return kept.first == entry.first;
        });
        if (found != m_entries.end())
            found->second = entry.second;
        else
            m_entries.append(std::move(entry));
    }
}

const VehicleFeatures &VehicleFeatures::empty()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid
    // for callers that hold it.
    static const VehicleFeatures none;
    return none;
}

VehicleFeatures VehicleFeatures::fromJson(const Json &object)
{
    if (!object.is_object() || object.empty())
        return empty();
    QList<Entry> kept;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        const Json &value = it.value();
        // Values that are neither boolean nor text are dropped: the number 1 leaves no entry,
        // while the text "1" gives true.
        if (value.is_boolean()) {
            kept.append({key, value.get<bool>()});
        } else if (value.is_string()) {
            // Any other text is kept as a false entry, not dropped: "TRUE" gives true, "yes" gives
            // false.
            const QString text = value.get<QString>();
            kept.append(
                {key, text.toLower() == QLatin1String("true") || text == QLatin1String("1")});
        }
    }
    return VehicleFeatures(std::move(kept));
}

std::optional<bool> VehicleFeatures::valueOf(const QString &key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    return std::nullopt;
}

bool VehicleFeatures::has(const QString &key) const
{
    return valueOf(key).value_or(false);
}

Json VehicleFeatures::toJson() const
{
    Json json = Json::object();
    // False entries are written too, so reading the result back with fromJson gives an equal
    // value.
    for (const Entry &entry : m_entries)
        json[entry.first.toStdString()] = entry.second;
    return json;
}

// Switching on sets or appends the key, while switching off removes its entry instead of storing
// false. From a=true, b=true, switching a off leaves only b=true; switching off an absent key
// changes nothing.
VehicleFeatures VehicleFeatures::copyWithFlag(const QString &key, bool enabled) const
{
    QList<Entry> entries = m_entries;
    auto found = std::find_if(entries.begin(), entries.end(),
                              [&key](const Entry &entry) { return entry.first == key; });
    if (enabled) {
        if (found != entries.end())
            found->second = true;
        else
            entries.append({key, true});
    } else if (found != entries.end()) {
        entries.erase(found);
    }
    return VehicleFeatures(std::move(entries));
}

size_t VehicleFeatures::hashCode() const
{
    // A sum of per-entry hashes does not depend on the order of the entries.
    size_t sum = 0;
    // Each entry is hashed with the same seed, 0, so that equal entries add the same amount
    // wherever they stand.
    for (const Entry &entry : m_entries)
        sum += qHashMulti(0, entry.first, entry.second);
    return qHashMulti(0, m_entries.size(), sum);
}

bool operator==(const VehicleFeatures &a, const VehicleFeatures &b)
{
    if (a.m_entries.size() != b.m_entries.size())
        return false;
    // With equal sizes and unique keys, finding each entry of a in b is enough. If keys could
    // repeat, x, x would wrongly equal x, y.
    for (const VehicleFeatures::Entry &entry : a.m_entries) {
        // An absent key gives nullopt, which is unequal to false as well as true, so a=false and
        // b=false differ.
        if (b.valueOf(entry.first) != entry.second)
            return false;
    }
    return true;
}

size_t qHash(const VehicleFeatures &features, size_t seed)
{
    // The seed comes in only here, so hashCode gives one value for equal features whichever hash
    // table asks.
    return qHashMulti(seed, features.hashCode());
}

namespace VehicleFeatureKeys {

namespace {

struct KeyText
{
    // Read as Latin-1 by find and all, unlike the label and helper, so keep it plain ASCII.
    const char *key;
    const char *label;
    // Null when the feature has no helper text; helperFor tests for it before converting.
    const char *helper;
};

// Texts hold typographic dashes, so they are read as UTF-8.
const KeyText kKeys[] = {
    {wheelchairLift, "Wheelchair lift", nullptr},
    {wheelchairRamp, "Wheelchair ramp", nullptr},
    {toilet, "Toilet", nullptr},
    {luggageCompartments, "Luggage compartments", nullptr},
    {emergencyRoofHatch, "Emergency roof hatch", nullptr},
    {destinationDisplay, "Destination display", nullptr},
    {accessibilityEquipment, "Accessibility equipment (PSVAR)",
     "Priority seats, boarding aids and colour-contrasting features."},
    {ticketMachine, "Ticket / payment machine",
     "Include ticket or card payment machine on the check."},
    {heightMarker, "Height marker in cab", "Cab height marker for bridges and restrictions."},
    {emergencyExitHammer, "Emergency exit hammer", "Glass-break hammer at emergency exits."},
    {batteryAccessible, "Battery easily accessible",
     "Driver can inspect the battery without tools."},
    {ancillaryEquipment, "Ancillary / specialised equipment",
     "Tail-lifts, bike racks or other fitted equipment."},
    {alternativeFuelSystem, "Alternative fuel system",
     "CNG, hydrogen or other non-diesel fuel system."},
    {adBlueEquipped, "AdBlue equipped", "Vehicle uses AdBlue / DEF and needs a level reading."},
    {adBlueNoLevelGauge, "AdBlue — no level gauge",
     "Uses AdBlue but has no dashboard level gauge."},
    {electricVehicle, "Electric vehicle", "High-voltage EV checks apply; AdBlue is not required."},
    {towBar, "Tow bar / towing equipment",
     "Fitted tow bar; include trailer coupling checks when towing."},
    {beacon, "Amber beacon", "Roof or grill amber warning beacon fitted and used on this vehicle."},
    {racking, "Racking / luggage rack",
     "Interior luggage racks or underfloor lockers fitted on this vehicle."},
    {curtainSider, "Curtain sider", "Curtain-sided body — check curtains, tracks and straps."},
    {dropSides, "Drop sides / side boards",
     "Dropside or side-board body — check boards and locks."},
    {cageBody, "Cage / mesh body", "Cage or mesh body — check frame, mesh and securing points."},
    {spareTyre, "Spare tyre / wheel",
     "Vehicle carries a spare wheel — include it on tread depth checks."},
    {dualRearTyres, "Dual rear tyres (inner + outer)",
     "Twin rear wheels — record nearside/offside rear inner and outer. Turn off for single rear "
     "tyres per side."},
};

// Compares exactly, including case, and returns null for an unknown key. The pointer leads into
// the static table, so callers may keep it.
const KeyText *find(const QString &key)
{
    for (const KeyText &entry : kKeys) {
        if (key == QLatin1String(entry.key))
            return &entry;
    }
    return nullptr;
}

} // namespace

const QStringList &all()
{
    // Built once, in table order, so moving a row in kKeys also changes the order callers get.
    static const QStringList keys = [] {
        QStringList list;
        for (const KeyText &entry : kKeys)
            list << QString::fromLatin1(entry.key);
        return list;
    }();
    return keys;
}

QString labelFor(const QString &key)
{
    const KeyText *entry = find(key);
    // An unknown key is its own label, so a flag stored under a key outside the table still has a
    // text to show.
    return entry ? QString::fromUtf8(entry->label) : key;
}

std::optional<QString> helperFor(const QString &key)
{
    const KeyText *entry = find(key);
    // Two cases give no text: a key outside the table, and a row such as toilet whose helper is
    // null.
    if (!entry || !entry->helper)
        return std::nullopt;
    return QString::fromUtf8(entry->helper);
}

} // namespace VehicleFeatureKeys
