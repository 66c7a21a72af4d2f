/*
 * Pins down how checks and their checklist snapshots are turned into JSON and read back from
 * database rows. Snapshots exist in two shapes, a bare array of items and an envelope object that
 * adds template and reading details, and the same reader must accept both. Row tests start from a
 * minimal valid row and add the columns a case needs, covering fallbacks, strict status names and
 * rejected input. The last test runs the row readers over the demo's seeded data. Tests that
 * depend on the current time fix the shared clock and must reset it.
 */
#include <functional>
#include <gtest/gtest.h>

#include "checks/defect_rows.h"
#include "checks/walkaround_check_rows.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/backend/demo_seed_rows.h"
#include "support/expect_error.h"

namespace walkaround_check_rows_test {

namespace {

using namespace SupabaseRowMappers;

// Sets required to false and photoRequiredOnFailure to true, the opposite of what a read gives
// back. That makes the loss of both flags in a round trip visible.
ChecklistItem answered(const char *id, ChecklistItemStatus status)
{
    ChecklistItem item;
    item.id = QString::fromLatin1(id);
    item.section = QStringLiteral("Cab");
    item.title = QStringLiteral("Horn");
    item.status = status;
    item.defectNotes = QStringLiteral("Weak");
    item.itemType = ChecklistItemType::batteryCharge;
    item.sectionKey = QStringLiteral("cab");
    item.required = false;
    item.photoRequiredOnFailure = true;
    return item;
}

// Supplies the id and company that the reader insists on. Keys in extra replace the base values,
// so a case can also override these.
Json row(Json extra)
{
    Json base{{"id", "c1"}, {"company_id", "co1"}, {"vehicle_id", "v1"}};
    base.update(extra);
    return base;
}

TEST(ChecklistSnapshot, ItemsSurviveTheRoundTripWithoutTheirFlags)
{
    const QList<ChecklistItem> items{answered("horn", ChecklistItemStatus::fault),
                                     answered("wipers", ChecklistItemStatus::notApplicable)};
    const Json bare = checklistSnapshotToJson(items);
    // The two flags are absent from the written item, while the unset description is written as
    // null and not left out. The item type is stored in snake case although the status keeps its
    // enum spelling.
    EXPECT_EQ(bare[0],
              (Json{{"id", "horn"},
                    {"section", "Cab"},
                    {"title", "Horn"},
                    {"description", nullptr},
                    {"status", "fault"},
                    {"defectNotes", "Weak"},
                    {"itemType", "battery_charge"},
                    {"sectionKey", "cab"}}));
    const Json envelope = checklistSnapshotEnvelope(items, 10, std::nullopt, std::nullopt, 4,
                                                    std::nullopt, std::nullopt, std::nullopt, {});
    // Both shapes must yield the same items, so callers need not know which one was stored. The
    // expected item differs from the input only in the two flags, which come back as true and
    // false.
    for (const Json &snapshot : {bare, envelope}) {
        const QList<ChecklistItem> read = checklistItemsFromSnapshot(snapshot);
        ASSERT_EQ(read.size(), 2);
        ChecklistItem expected = items.front();
        expected.required = true;
        expected.photoRequiredOnFailure = false;
        EXPECT_EQ(read.front(), expected);
        EXPECT_EQ(read.back().status, ChecklistItemStatus::notApplicable);
    }
}

TEST(ChecklistSnapshot, TheEnvelopeWritesItsPresentKeysInOrder)
{
    // An empty template id is still written here, because only a missing optional leaves its key
    // out. The mileage is the second argument but comes after the fuel and AdBlue levels in the
    // output, so the argument order says nothing about the key order.
    const Json envelope = checklistSnapshotEnvelope(
        {}, 84210.5, QString(), QStringLiteral("daily_plimsorra"), 3, QStringLiteral("van"),
        FuelLevelReading::half, AdBlueLevelReading::full,
        {TyreTreadReading{QStringLiteral("Nearside front"), 4.0, false}});
    QStringList keys;
    for (auto it = envelope.begin(); it != envelope.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    EXPECT_EQ(keys,
              (QStringList{"templateId", "templateKey", "templateVersion", "vehicleType",
                           "fuelLevel", "adblueLevel", "mileage", "tyreTreadDepths", "items"}));
    EXPECT_EQ(envelope["fuelLevel"], "half");

    // Version 0 is a real value and is kept. Missing optionals and an empty tread list leave no
    // key, but an empty item list is still written as an array.
    const Json versionOnly = checklistSnapshotEnvelope(
        {}, 1, std::nullopt, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt, {});
    EXPECT_EQ(versionOnly,
              (Json{{"templateVersion", 0}, {"mileage", 1.0}, {"items", Json::array()}}));
}

TEST(ChecklistSnapshot, OlderItemsAndOddShapesReadWithoutError)
{
    // Older items use label for the title and ok for the result, so ok=false reads as a defect,
    // and a missing section becomes "General". The stray 7 yields a default item instead of being
    // skipped, which keeps the list length and positions.
    const QList<ChecklistItem> older
        = checklistItemsFromSnapshot(Json::array({Json{{"label", "Horn"}, {"ok", false}}, 7}));
    ASSERT_EQ(older.size(), 2);
    EXPECT_EQ(older[0].title, QStringLiteral("Horn"));
    EXPECT_EQ(older[0].section, QStringLiteral("General"));
    EXPECT_EQ(older[0].status, ChecklistItemStatus::defect);
    EXPECT_EQ(older[1], ChecklistItem{});
    // Neither shape holds a usable list. Text that happens to contain JSON is not parsed a second
    // time.
    EXPECT_TRUE(checklistItemsFromSnapshot(Json{{"items", "none"}}).isEmpty());
    EXPECT_TRUE(checklistItemsFromSnapshot(Json("[{\"id\":\"x\"}]")).isEmpty());
}

TEST(WalkaroundCheckRows, TheStartTimeFallsBackThroughCreationAndSubmission)
{
    const platform::DateTime now = *platform::DateTime::parseIso8601("2026-12-15T12:00:00Z");
    // Makes the last case predictable: with neither time in the row, the reader falls back to the
    // current time, here 12:00.
    platform::Clock::setFixedNow(now);
    struct Case
    {
        const char *name;
        Json extra;
        const char *expected;
    };
    // The first case carries both times and expects 08:00, which proves that creation wins over
    // submission.
    const Case cases[] = {
        {"created",
         Json{{"created_at", "2026-12-15T08:00:00Z"}, {"submitted_at", "2026-12-15T09:00:00Z"}},
         "2026-12-15T08:00:00.000Z"},
        {"submitted", Json{{"submitted_at", "2026-12-15T09:00:00Z"}}, "2026-12-15T09:00:00.000Z"},
        {"none", Json::object(), "2026-12-15T12:00:00.000Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walkaroundCheckFromRow(row(c.extra)).startedAt.toUtcIsoString().toStdString(),
                  c.expected);
    }
    platform::Clock::reset();
}

TEST(WalkaroundCheckRows, StatusesMatchExactlyAndTreadsComeFromTheEnvelopeWhenTheColumnIsEmpty)
{
    // Unlike the checklist item statuses, these are not trimmed. A wrong capital or a trailing
    // space gives draft, so an unrecognised status never passes as a completed check.
    EXPECT_EQ(walkaroundStatusFromString(QStringLiteral("defectReported")),
              WalkaroundCheckStatus::defectReported);
    EXPECT_EQ(walkaroundStatusFromString(QStringLiteral("Pass")), WalkaroundCheckStatus::draft);
    EXPECT_EQ(walkaroundStatusFromString(QStringLiteral("pass ")), WalkaroundCheckStatus::draft);

    // The tread column is present but empty, so the depth of 3 is taken from the envelope. The
    // joined vehicle has only its unit, so the registration comes from the snapshot column.
    const WalkaroundCheck check = walkaroundCheckFromRow(
        row(Json{{"tyre_tread_depths", Json::array()},
                 {"checklist_snapshot",
                  Json{{"tyreTreadDepths", Json::array({Json{{"position", "A"}, {"mm", 3}}})},
                       {"items", Json::array()}}},
                 {"vehicles", Json{{"odometer_unit", "miles"}}},
                 {"registration_snapshot", "AB12 CDE"},
                 {"fuel_level", "threeQuarter"},
                 {"merged_into_check_id", "c0"}}));
    ASSERT_EQ(check.tyreTreadDepths.size(), 1);
    EXPECT_EQ(check.tyreTreadDepths.front().millimetres, 3);
    EXPECT_EQ(check.vehicle.odometerUnit, OdometerUnit::miles);
    EXPECT_EQ(check.vehicle.registration, QStringLiteral("AB12 CDE"));
    EXPECT_EQ(check.fuelLevel, FuelLevelReading::threeQuarter);
    EXPECT_EQ(check.mergedIntoCheckId, QStringLiteral("c0"));
    EXPECT_FALSE(check.mileageOverrideConfirmed);
}

TEST(WalkaroundCheckRows, MissingIdsAndWrongKindsFailTheRead)
{
    // An empty company id is treated the same as a missing one and raises a state error, while a
    // value of the wrong JSON kind raises a type error.
    testsupport::expectStateError(
        [] {
            walkaroundCheckFromRow(Json{{"id", "c1"}, {"company_id", ""}});
        },
        "WalkaroundCheck id/company_id is missing.");
    EXPECT_THROW(walkaroundCheckFromRow(row(Json{{"office_note", 5}})), platform::TypeError);
    // An item that is an object must have the right kinds inside it. This is stricter than for an
    // item that is no object at all, which reads as a default item.
    EXPECT_THROW(walkaroundCheckFromRow(
                     row(Json{{"checklist_snapshot", Json::array({Json{{"title", 1}}})}})),
                 platform::TypeError);
}

} // namespace

} // namespace walkaround_check_rows_test

namespace {

// The rows the demo's seed lays, as the local backend serves them to the app: every one reads.
TEST(CheckRecordedRows, EveryRowTheDemoSeedLaysReads)
{
    // The readers' results are dropped because only a thrown error matters here. A new table needs
    // an entry with its own reader to be covered.
    const struct
    {
        const char *table;
        std::function<void(const Json &)> read;
    } tables[] = {
        {"walkaround_checks",
         [](const Json &row) { SupabaseRowMappers::walkaroundCheckFromRow(row); }},
        {"defects", [](const Json &row) { SupabaseRowMappers::defectFromRow(row); }},
        {"defect_events", [](const Json &row) { SupabaseRowMappers::defectEventFromRow(row); }},
        {"defect_attachments",
         [](const Json &row) { SupabaseRowMappers::defectAttachmentFromRow(row); }},
    };
    for (const auto &t : tables) {
        SCOPED_TRACE(t.table);
        testsupport::expectEveryDemoRowReads(QString::fromLatin1(t.table), t.read);
    }
}

} // namespace
