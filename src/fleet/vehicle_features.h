#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "platform/json/json.h"

// A vehicle's equipment flags: feature key to fitted or not. Only the entries it was given are
// held; an absent key and a key mapped to false both mean "not fitted". Entries keep the order in
// which they were added, which is the order they are written in; equality ignores it.
class VehicleFeatures
{
public:
    using Entry = std::pair<QString, bool>;

    VehicleFeatures() = default;
    // A key given more than once keeps its first place and its last value.
    explicit VehicleFeatures(QList<Entry> entries);

    static const VehicleFeatures &empty();

    // Booleans are kept; text is true for "true" in any case or exactly "1", false otherwise;
    // entries of any other kind are dropped. Anything but an object gives no flags.
    static VehicleFeatures fromJson(const Json &object);

    bool has(const QString &key) const;
    // The stored entry, or null when the key is absent.
    std::optional<bool> valueOf(const QString &key) const;
    const QList<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

    Json toJson() const;
    // Enabling sets the key to true; disabling removes it, so no false entry is ever added here.
    VehicleFeatures copyWithFlag(const QString &key, bool enabled) const;

    // Independent of entry order, so that equal values hash equally.
    size_t hashCode() const;

    friend bool operator==(const VehicleFeatures &a, const VehicleFeatures &b);

private:
    QList<Entry> m_entries;
};

size_t qHash(const VehicleFeatures &features, size_t seed = 0);

// The vocabulary of feature keys, with the texts the office vehicle editor shows beside them.
namespace VehicleFeatureKeys {
inline constexpr char wheelchairLift[] = "wheelchairLift";
inline constexpr char wheelchairRamp[] = "wheelchairRamp";
inline constexpr char toilet[] = "toilet";
inline constexpr char luggageCompartments[] = "luggageCompartments";
inline constexpr char emergencyRoofHatch[] = "emergencyRoofHatch";
inline constexpr char destinationDisplay[] = "destinationDisplay";
inline constexpr char accessibilityEquipment[] = "accessibilityEquipment";
inline constexpr char ticketMachine[] = "ticketMachine";
inline constexpr char heightMarker[] = "heightMarker";
inline constexpr char emergencyExitHammer[] = "emergencyExitHammer";
inline constexpr char batteryAccessible[] = "batteryAccessible";
inline constexpr char ancillaryEquipment[] = "ancillaryEquipment";
inline constexpr char alternativeFuelSystem[] = "alternativeFuelSystem";
inline constexpr char adBlueEquipped[] = "adBlueEquipped";
inline constexpr char adBlueNoLevelGauge[] = "adBlueNoLevelGauge";
inline constexpr char electricVehicle[] = "electricVehicle";
inline constexpr char towBar[] = "towBar";
inline constexpr char beacon[] = "beacon";
inline constexpr char racking[] = "racking";
inline constexpr char curtainSider[] = "curtainSider";
inline constexpr char dropSides[] = "dropSides";
inline constexpr char cageBody[] = "cageBody";
inline constexpr char spareTyre[] = "spareTyre";
inline constexpr char dualRearTyres[] = "dualRearTyres";

// Every key, in the order the editor lists them.
const QStringList &all();
// An unrecognised key is its own label.
QString labelFor(const QString &key);
// Null for keys without a helper sentence and for unrecognised keys.
std::optional<QString> helperFor(const QString &key);
} // namespace VehicleFeatureKeys
