/*
 * Checks the maintenance value types on their own, without a backend: the text form of the
 * enumerations, their labels, the badges derived from a schedule's status, and default settings.
 * Most tests are tables of cases, or loops over the list of values that each enumeration
 * publishes.
 */
#include <gtest/gtest.h>

#include "maintenance/maintenance_settings.h"
#include "maintenance/pmi_completion_record.h"
#include "maintenance/vehicle_maintenance_item.h"
#include "maintenance/vehicle_repair.h"

namespace {

// Every value's wire text reads back as that value, so writers and readers agree.
template <typename E, typename WireOf, typename Parse>
void expectRoundTrip(const QList<E> &values, WireOf wireOf, Parse parse)
{
    // The parser has to undo what the writer produced. Most of the parsers answer unknown text
    // with a fallback value, so a value whose text the parser does not know comes back as a
    // different one and fails here.
    for (E value : values) {
        SCOPED_TRACE(wireOf(value).toStdString());
        // An empty text would be sent and stored as if no value had been chosen.
        EXPECT_FALSE(wireOf(value).isEmpty());
        EXPECT_EQ(parse(wireOf(value)), value);
    }
}

TEST(MaintenanceEnumerations, EveryWireValueReadsBackAsItsValue)
{
    expectRoundTrip(MaintenanceScheduleTypeX::values(), MaintenanceScheduleTypeX::wireValue,
                    maintenanceScheduleTypeFromString);
    expectRoundTrip(MaintenanceIntervalTriggerX::values(), MaintenanceIntervalTriggerX::wireValue,
                    maintenanceIntervalTriggerFromString);
    expectRoundTrip(VehicleMaintenanceStatusX::values(), VehicleMaintenanceStatusX::wireValue,
                    vehicleMaintenanceStatusFromString);
    expectRoundTrip(PmiInspectionResultX::values(), PmiInspectionResultX::wireValue,
                    pmiInspectionResultFromString);
    expectRoundTrip(RepairStatusX::values(), RepairStatusX::wireValue, repairStatusFromString);
    expectRoundTrip(MaintenanceModeX::values(), MaintenanceModeX::wireValue,
                    maintenanceModeFromString);
    // This parser returns an optional, where the others return a plain value. Calling value()
    // throws on unrecognised text, so a missing stage fails the test.
    expectRoundTrip(
        DefectWorkflowStageX::values(), DefectWorkflowStageX::wireValue,
        [](const QString &text) { return defectWorkflowStageFromString(text).value(); });
    // The loops above see only what values() lists. Fixed counts catch an entry dropped from the
    // list, and have to be raised when one is added.
    EXPECT_EQ(MaintenanceScheduleTypeX::values().size(), 26);
    EXPECT_EQ(DefectWorkflowStageX::values().size(), 9);
}

// Text must match to the letter. The enumerator's own spelling, other capitals or a leading space
// are all treated as unknown. Unknown or absent text gives custom for a schedule type and
// calendarDays for a trigger, and unknown text gives reported for a repair status.
TEST(MaintenanceEnumerations, ParsersMatchWireTextExactlyAndFallBack)
{
    using Type = MaintenanceScheduleType;
    EXPECT_EQ(
        maintenanceScheduleTypeFromString(QStringLiteral("preventative_maintenance_inspection")),
        Type::preventativeMaintenanceInspection);
    EXPECT_EQ(
        maintenanceScheduleTypeFromString(QStringLiteral("preventativeMaintenanceInspection")),
        Type::custom);
    EXPECT_EQ(maintenanceScheduleTypeFromString(QStringLiteral("MOT")), Type::custom);
    EXPECT_EQ(maintenanceScheduleTypeFromString(std::nullopt), Type::custom);

    using Trigger = MaintenanceIntervalTrigger;
    EXPECT_EQ(maintenanceIntervalTriggerFromString(QStringLiteral("manual_only")),
              Trigger::manualOnly);
    EXPECT_EQ(maintenanceIntervalTriggerFromString(QStringLiteral("fortnightly")),
              Trigger::calendarDays);
    EXPECT_EQ(maintenanceIntervalTriggerFromString(std::nullopt), Trigger::calendarDays);

    EXPECT_EQ(repairStatusFromString(QStringLiteral("in_progress")), RepairStatus::inProgress);
    EXPECT_EQ(repairStatusFromString(QStringLiteral("inProgress")), RepairStatus::reported);
    EXPECT_EQ(repairStatusFromString(QStringLiteral(" closed")), RepairStatus::reported);

    // Stages have no fallback value: unknown or absent text gives no stage at all, and the caller
    // has to deal with that.
    EXPECT_EQ(defectWorkflowStageFromString(QStringLiteral("Closed")), std::nullopt);
    EXPECT_EQ(defectWorkflowStageFromString(std::nullopt), std::nullopt);
}

TEST(MaintenanceScheduleType, LabelsAreTheTextsShownForEachKind)
{
    using Type = MaintenanceScheduleType;
    // A sample that includes labels which cannot be had by splitting the name into words, such as
    // the abbreviations and the short "PMI".
    const struct
    {
        Type type;
        const char *label;
    } cases[] = {
        {Type::mot, "MOT"},
        {Type::operatorLicence, "Operator Licence"},
        {Type::preventativeMaintenanceInspection, "PMI"},
        {Type::oilAndFilterService, "Oil and Filter Service"},
        {Type::dpfService, "DPF Service"},
        {Type::loler, "LOLER"},
        {Type::firstAidKitInspection, "First Aid Kit Inspection"},
        {Type::custom, "Custom"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(MaintenanceScheduleTypeX::label(c.type), c.label);
    }
    // The rest are only required to have some label, so a new type without one is caught.
    for (Type type : MaintenanceScheduleTypeX::values())
        EXPECT_FALSE(MaintenanceScheduleTypeX::label(type).isEmpty());
}

TEST(VehicleMaintenanceItem, BadgesComeFromTheStatusOrTheWordsOfItsDetail)
{
    using Status = VehicleMaintenanceStatus;
    // Either source is enough. Due soon gives the advisory badge and overdue the blocking one,
    // while words in the detail can add a badge whatever the status. Matching ignores case and
    // accepts both "advisory" and "ADVISORIES". In the overdue case the detail gives the advisory
    // badge and the status the blocking one, so both show at once.
    const struct
    {
        const char *name;
        Status status;
        std::optional<QString> detail;
        bool advisory;
        bool blocking;
    } cases[] = {
        {"due soon without a detail", Status::dueSoon, std::nullopt, true, false},
        {"current with Blocked in the detail", Status::current, QStringLiteral("Blocked by MOT"),
         false, true},
        {"overdue with advisories in the detail", Status::overdue,
         QStringLiteral("Open ADVISORIES from last PMI"), true, true},
        {"current without a detail", Status::current, std::nullopt, false, false},
        {"completed with an unrelated detail", Status::completed, QStringLiteral("Done early"),
         false, false},
        {"current with an advisory note", Status::current, QStringLiteral("One advisory"), true,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VehicleMaintenanceItem item;
        item.status = c.status;
        item.statusDetail = c.detail;
        EXPECT_EQ(item.hasAdvisoryIndicator(), c.advisory);
        EXPECT_EQ(item.hasBlockingIndicator(), c.blocking);
    }
}

TEST(MaintenanceSettings, ByDefaultUsesEveryStageInOrder)
{
    const MaintenanceSettings settings;
    EXPECT_EQ(settings.mode, MaintenanceMode::disabled);
    EXPECT_EQ(settings.defaultReminderDays, 30);
    // Asserted before the ends are read, since front() and back() need a list that is not empty.
    ASSERT_EQ(settings.defectWorkflowStages.size(), 9);
    EXPECT_EQ(settings.defectWorkflowStages.front(), DefectWorkflowStage::reported);
    EXPECT_EQ(settings.defectWorkflowStages.back(), DefectWorkflowStage::reopened);
}

} // namespace
