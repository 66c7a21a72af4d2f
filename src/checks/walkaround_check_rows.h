#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "checks/walkaround_check.h"
#include "platform/json/json.h"

// Readers of walkaround_checks rows and the writers and reader of the checklist snapshot, the
// JSON the backend keeps of a submitted check's answers: an envelope object with the template
// and readings around the items, or the bare item list.
namespace SupabaseRowMappers {

// Fails with a StateError "WalkaroundCheck id/company_id is missing." when either is missing
// or empty; a text column holding another kind fails with a TypeError.
WalkaroundCheck walkaroundCheckFromRow(const Json &row);
// A list, or an object's "items" list; anything else is no items. Never decodes JSON text.
QList<ChecklistItem> checklistItemsFromSnapshot(const Json &snapshot);
// Exact, case-sensitive match of a name; anything else is draft.
WalkaroundCheckStatus walkaroundStatusFromString(const std::optional<QString> &text);
// The bare form. Item flags are not part of the snapshot.
Json checklistSnapshotToJson(const QList<ChecklistItem> &items);
// Keys in a fixed order; each optional key only when its value is present (an empty template
// id is still written).
Json checklistSnapshotEnvelope(
    const QList<ChecklistItem> &items, double mileage, const std::optional<QString> &templateId,
    const std::optional<QString> &templateKey, std::optional<int> templateVersion,
    const std::optional<QString> &vehicleType, std::optional<FuelLevelReading> fuelLevel,
    std::optional<AdBlueLevelReading> adblueLevel, const QList<TyreTreadReading> &tyreTreadDepths);

} // namespace SupabaseRowMappers
