/*
 * Tests the presentation rules for vehicle documents on values built in memory. The small builders
 * make vehicles, types and documents whose names derive from their ids, so a result can be traced
 * back to its input. A table of cases feeds them to missingSlots, which pairs active vehicles with
 * required types that lack a covering document, and a second test checks labels and fallback
 * texts.
 */
#include "fleet/vehicle_document_presentation.h"

#include <gtest/gtest.h>

namespace vehicle_document_presentation_test {

// The registration is "REG-" plus the id, which lets the slot check rebuild it from the vehicle id
// alone.
Vehicle docsVehicle(const char *id, bool active = true)
{
    Vehicle vehicle;
    vehicle.id = QString::fromLatin1(id);
    vehicle.registration = QStringLiteral("REG-") + vehicle.id;
    vehicle.isActive = active;
    return vehicle;
}

// The defaults describe a required type: built-in, with expiry, active. Switching off any one of
// the three flags makes it optional. The five-character prefix "Type " on the name is cut off
// again when slots are compared.
VehicleDocumentType docsType(const char *id, bool builtin = true, bool requiresExpiry = true,
                             bool active = true)
{
    VehicleDocumentType type;
    type.id = QString::fromLatin1(id);
    type.name = QStringLiteral("Type ") + type.id;
    type.isBuiltin = builtin;
    type.requiresExpiry = requiresExpiry;
    type.active = active;
    return type;
}

// The archive time is set apart from the status, so a test can combine a current status with an
// archive time. The date itself plays no part in the cases.
VehicleDocument docsDocument(const char *vehicleId, const char *typeId,
                             VehicleDocumentStatus status, bool archivedAt = false)
{
    VehicleDocument document;
    document.vehicleId = QString::fromLatin1(vehicleId);
    document.documentTypeId = QString::fromLatin1(typeId);
    document.status = status;
    if (archivedAt)
        document.archivedAt = platform::DateTime::utc(2026, 1, 1);
    return document;
}

struct MissingCase
{
    const char *name;
    QList<Vehicle> vehicles;
    QList<VehicleDocumentType> types;
    QList<VehicleDocument> documents;
    // "vehicle/type" of each slot, in order.
    QStringList expected;
};

TEST(VehicleDocsRules, MissingSlotsCountOnlyLiveDocumentsOfRequiredTypesOnActiveVehicles)
{
    using S = VehicleDocumentStatus;
    // Current, expiring soon and superseded documents cover a slot; expired and archived ones do
    // not, nor does one with an archive time under a current status. A document must match both
    // vehicle and type. In the last row vehicle b is listed before a, and the result keeps that
    // order, so slots follow the input and are not sorted.
    const QList<MissingCase> cases = {
        {"no document at all", {docsVehicle("a")}, {docsType("mot")}, {}, {"a/mot"}},
        {"a current document covers",
         {docsVehicle("a")},
         {docsType("mot")},
         {docsDocument("a", "mot", S::current)},
         {}},
        {"expiring soon covers",
         {docsVehicle("a")},
         {docsType("mot")},
         {docsDocument("a", "mot", S::expiringSoon)},
         {}},
        {"superseded covers",
         {docsVehicle("a")},
         {docsType("mot")},
         {docsDocument("a", "mot", S::superseded)},
         {}},
        {"expired leaves it missing",
         {docsVehicle("a")},
         {docsType("mot")},
         {docsDocument("a", "mot", S::expired)},
         {"a/mot"}},
        {"archived leaves it missing",
         {docsVehicle("a")},
         {docsType("mot")},
         {docsDocument("a", "mot", S::archived)},
         {"a/mot"}},
        {"an archive time leaves it missing whatever the status",
         {docsVehicle("a")},
         {docsType("mot")},
         {docsDocument("a", "mot", S::current, true)},
         {"a/mot"}},
        {"another vehicle's document does not cover",
         {docsVehicle("a"), docsVehicle("b")},
         {docsType("mot")},
         {docsDocument("b", "mot", S::current)},
         {"a/mot"}},
        {"another type's document does not cover",
         {docsVehicle("a")},
         {docsType("mot"), docsType("ins")},
         {docsDocument("a", "ins", S::current)},
         {"a/mot"}},
        {"an inactive vehicle never counts", {docsVehicle("a", false)}, {docsType("mot")}, {}, {}},
        {"a custom type is never required", {docsVehicle("a")}, {docsType("own", false)}, {}, {}},
        {"a type without expiry is never required",
         {docsVehicle("a")},
         {docsType("v5c", true, false)},
         {},
         {}},
        {"an inactive type is never required",
         {docsVehicle("a")},
         {docsType("old", true, true, false)},
         {},
         {}},
        {"vehicle order, then type order",
         {docsVehicle("b"), docsVehicle("a")},
         {docsType("mot"), docsType("ins")},
         {},
         {"b/mot", "b/ins", "a/mot", "a/ins"}},
    };
    for (const MissingCase &row : cases) {
        SCOPED_TRACE(row.name);
        QStringList got;
        for (const VehicleDocsMissingSlot &slot :
             VehicleDocsRules::missingSlots(row.vehicles, row.types, row.documents)) {
            // mid(5) drops "Type ", turning "Type mot" into "mot", so a slot for vehicle a reads
            // "a/mot" as in the table.
            got.append(slot.vehicleId + QLatin1Char('/') + slot.typeName.mid(5));
            EXPECT_EQ(slot.registration, QStringLiteral("REG-") + slot.vehicleId);
        }
        EXPECT_EQ(got, row.expected);
    }
}

// The label's first half follows the built-in flag and its second half the expiry flag; the two
// cases flip both, so each wording is seen once.
TEST(VehicleDocsRules, KindLabelsAndFallbacksReadAsTheListsShowThem)
{
    EXPECT_EQ(VehicleDocsRules::kindLabel(docsType("a", true, true)),
              QStringLiteral("Built-in · Requires expiry"));
    EXPECT_EQ(VehicleDocsRules::kindLabel(docsType("a", false, false)),
              QStringLiteral("Custom · No expiry"));
    // The builder leaves registration and type name unset. The vehicle text then falls back to the
    // vehicle id, while the type text falls back to the fixed word "Document" and not to the type
    // id.
    VehicleDocument bare = docsDocument("v-1", "t", VehicleDocumentStatus::current);
    EXPECT_EQ(VehicleDocsRules::vehicleText(bare), QStringLiteral("v-1"));
    EXPECT_EQ(VehicleDocsRules::typeText(bare), QStringLiteral("Document"));
    // Once the names are present they take precedence over the fallbacks.
    bare.vehicleRegistration = QStringLiteral("SF23 VAN");
    bare.documentTypeName = QStringLiteral("MOT certificate");
    EXPECT_EQ(VehicleDocsRules::vehicleText(bare), QStringLiteral("SF23 VAN"));
    EXPECT_EQ(VehicleDocsRules::typeText(bare), QStringLiteral("MOT certificate"));
}

} // namespace vehicle_document_presentation_test
