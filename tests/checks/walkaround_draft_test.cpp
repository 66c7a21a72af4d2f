/*
 * Checks how a saved walkaround draft is written to JSON, read back and turned into the route
 * where the driver carries on. The draft tests feed tryParse with stored JSON, some of it odd or
 * in an older shape, and look at the values and the resume step that come out. The resume tests
 * then pass a stored checklist draft to WalkaroundResume with different vehicles and usages, and
 * compare the route it picks with one built by AppRoutes or by the draft itself.
 */
#include <gtest/gtest.h>

#include "app/app_routes.h"
#include "checks/walkaround_draft.h"

namespace {

// The draft has a mileage, a touched item and the checklist step, so it can be resumed at the
// checklist. Tests that need a weaker draft take a copy and clear or change a field.
WalkaroundDraft fullDraft()
{
    WalkaroundDraft draft;
    draft.vehicleId = QStringLiteral("v1");
    draft.registration = QStringLiteral("AB12 CDE");
    draft.mileage = QStringLiteral("84210");
    draft.resumeStep = WalkaroundResumeStep::checklist;
    draft.shiftId = QStringLiteral("s1");
    draft.shiftVehicleUsageId = QStringLiteral("u1");
    // The previous reading is above the mileage of 84210 entered now, which is the situation the
    // confirmed override on the next line goes with.
    draft.previousMileageRecorded = 84300;
    draft.mileageOverrideConfirmed = true;
    draft.touched = {QStringLiteral("horn")};
    draft.itemStatuses.insert(QStringLiteral("horn"), ChecklistItemStatus::fault);
    draft.itemNotes.insert(QStringLiteral("horn"), QStringLiteral("Weak"));
    draft.startedAt = QStringLiteral("2025-02-03T09:05:12.345678");
    draft.fuelLevel = QStringLiteral("half");
    draft.tyreTreadDepths = {TyreTreadReading{QStringLiteral("Nearside front"), 4.0, false}};
    // Entries are grouped under a checklist item's id, with an array for each so that one item can
    // hold several defects.
    draft.tyreDefectEntries = Json{
        {"tyres", Json::array({Json{{"tyrePosition", "Offside front"}, {"description", "Cut"}}})}};
    draft.resumeSection = QStringLiteral("Exterior");
    draft.scrollOffset = 120.5;
    draft.clientOperationId = QStringLiteral("op-1");
    return draft;
}

// The JSON is taken by value, so the shared base object stays unchanged and calls can be nested to
// set several keys.
Json withKey(Json json, const char *key, Json value)
{
    json[key] = std::move(value);
    return json;
}

TEST(WalkaroundDraft, RoundTripsThroughItsJson)
{
    const WalkaroundDraft draft = fullDraft();
    // tryParse returns an optional, and an empty one never equals a draft, so this also fails if
    // the JSON is rejected.
    EXPECT_EQ(WalkaroundDraft::tryParse(draft.toJson()), draft);
    Json stored = draft.toJson();
    // The stored copy carries keys that are not part of the draft. They must be ignored, not make
    // the parse fail or alter the result.
    stored["status"] = "draft";
    stored["updatedAt"] = "2025-02-03T09:20:00.000Z";
    EXPECT_EQ(WalkaroundDraft::tryParse(stored), draft);
}

TEST(WalkaroundDraft, APreviousReadingKeepsItsTenthOnTheWayToTheNextStep)
{
    WalkaroundDraft draft = fullDraft();
    draft.previousMileageRecorded = 84210.4;
    const std::optional<WalkaroundDraft> read = WalkaroundDraft::tryParse(draft.toJson());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->previousMileageRecorded, 84210.4);
    // The route carries the reading as text, so rounding it there would lose the tenth even though
    // the parsed value kept it.
    EXPECT_TRUE(read->checklistRoute().contains(QStringLiteral("previousMileageRecorded=84210.4")))
        << read->checklistRoute().toStdString();
    EXPECT_TRUE(read->treadRoute().contains(QStringLiteral("previousMileageRecorded=84210.4")));
}

TEST(WalkaroundDraft, ReadsOddValuesAsTheirDefaults)
{
    // Vehicle id and registration are enough for a draft to be read. The id has spaces around it
    // to show that it is trimmed.
    const Json base = Json{{"vehicleId", " v1 "}, {"registration", "AB12 CDE"}};
    for (const Json &vehicleId : {Json("   "), Json()}) {
        EXPECT_FALSE(WalkaroundDraft::tryParse(withKey(base, "vehicleId", vehicleId)).has_value());
    }
    EXPECT_FALSE(WalkaroundDraft::tryParse(std::nullopt).has_value());
    EXPECT_EQ(WalkaroundDraft::tryParse(base)->vehicleId, QStringLiteral("v1"));
    // Only a real boolean counts as confirmation; the text "true" leaves the flag off.
    EXPECT_FALSE(WalkaroundDraft::tryParse(withKey(base, "mileageOverrideConfirmed", "true"))
                     ->mileageOverrideConfirmed);
    // A speedo reading has a tenth; an older draft's whole number still reads.
    struct Mileage
    {
        Json stored;
        std::optional<double> read;
    };
    // Numbers and numeric text are both read, with or without a decimal. Other text and booleans
    // give no reading, yet the rest of the draft is still accepted.
    for (const Mileage &m :
         {Mileage{Json(12345.9), 12345.9}, Mileage{Json(12345), 12345.0},
          Mileage{Json("12345"), 12345.0}, Mileage{Json("12345.4"), 12345.4},
          Mileage{Json("about 12k"), std::nullopt}, Mileage{Json(true), std::nullopt}}) {
        SCOPED_TRACE(platform::json::dumpString(m.stored).toStdString());
        EXPECT_EQ(WalkaroundDraft::tryParse(withKey(base, "previousMileageRecorded", m.stored))
                      ->previousMileageRecorded,
                  m.read);
    }
    const WalkaroundDraft odd = *WalkaroundDraft::tryParse(
        withKey(withKey(base, "itemStatuses", Json{{"horn", "broken"}}), "itemNotes",
                Json{{"horn", nullptr}}));
    EXPECT_EQ(odd.itemStatuses.value(QStringLiteral("horn")), ChecklistItemStatus::clear);
    // The fallback "x" would come back if the key were absent, so an empty result shows that a
    // null note is kept as an empty one.
    EXPECT_EQ(odd.itemNotes.value(QStringLiteral("horn"), QStringLiteral("x")), QString());
    // An older draft stored a single position for each item under tyrePositions. It is read as a
    // list of one entry that has a position and no description.
    const WalkaroundDraft older = *WalkaroundDraft::tryParse(
        withKey(base, "tyrePositions", Json{{"tyres", "Nearside rear"}}));
    EXPECT_EQ(older.tyreDefectEntries,
              (Json{{"tyres", Json::array({Json{{"tyrePosition", "Nearside rear"}}})}}));
}

TEST(WalkaroundDraft, TheResumeStepIsReadOrDerivedFromProgress)
{
    const Json base = Json{{"vehicleId", "v1"}, {"registration", "AB12 CDE"}, {"mileage", "1"}};
    struct Case
    {
        const char *name;
        Json json;
        WalkaroundResumeStep step;
    };
    // A stored step counts only when spelled exactly, so "Tread" is passed over and the start time
    // decides instead. A start time, a touched item or a section each lead to the checklist. The
    // mileage in base does not count as progress, which is why the last case stays at the mileage
    // step.
    const Case cases[] = {
        {"named", withKey(base, "resumeStep", "tread"), WalkaroundResumeStep::tread},
        {"wrong case, started", withKey(withKey(base, "resumeStep", "Tread"), "startedAt", "x"),
         WalkaroundResumeStep::checklist},
        {"touched", withKey(base, "touched", Json::array({"horn"})),
         WalkaroundResumeStep::checklist},
        {"section", withKey(base, "resumeSection", "Cab"), WalkaroundResumeStep::checklist},
        {"nothing", base, WalkaroundResumeStep::mileage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WalkaroundDraft::tryParse(c.json)->resumeStep, c.step);
    }
    WalkaroundDraft noMileage = fullDraft();
    // Without a mileage the checklist cannot be resumed, but the mileage step still can, and the
    // vehicle id is trimmed before it is compared.
    noMileage.mileage.clear();
    EXPECT_FALSE(noMileage.canResumeChecklist());
    EXPECT_TRUE(noMileage.canResumeMileageFor(QStringLiteral(" v1 ")));
}

TEST(WalkaroundResume, OffersTheDraftOnlyForTheActiveUncheckedUsagesVehicle)
{
    const Json checklistDraft = fullDraft().toJson();
    const QString s = QStringLiteral("s2");
    const QString u = QStringLiteral("u2");
    struct Case
    {
        const char *name;
        bool active;
        QString registration;
        QString vehicleId;
        QString expected;
    };
    // The shift and usage passed in are s2 and u2, while the draft holds s1 and u1. For the same
    // vehicle the draft's own route is expected, not one rebuilt from the arguments. Another
    // vehicle starts at its mileage step, and without a registration to put in that route the
    // driver is sent to vehicle selection.
    const Case cases[] = {
        {"no active usage", false, "AB12 CDE", "v1", AppRoutes::selectVehicleFor(s, u, "v1")},
        {"same vehicle", true, "AB12 CDE", "v1", fullDraft().checklistRoute()},
        {"other vehicle", true, "XY99 ZZZ", "v2", AppRoutes::mileageFor("v2", "XY99 ZZZ", s, u)},
        {"no registration", true, "", "v2", AppRoutes::selectVehicleFor(s, u, "v2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WalkaroundResume::destination(checklistDraft, c.active, s, u, c.registration,
                                                c.vehicleId),
                  c.expected);
    }
}

TEST(WalkaroundResume, ReadsTheUsageOfTheShift)
{
    const Json checklistDraft = fullDraft().toJson();
    const QString s = QStringLiteral("s2");
    ShiftVehicleUsage active;
    active.id = QStringLiteral("u2");
    active.vehicleId = QStringLiteral("v1");
    active.vehicleRegistrationSnapshot = QStringLiteral("AB12 CDE");
    active.status = ShiftVehicleUsageStatus::active;
    // The variants below are copies of the active usage that change its checks, its status or its
    // vehicle, so a different route comes from that change alone.
    ShiftVehicleUsage checked = active;
    checked.walkaroundCheckIds = {QStringLiteral("c1")};
    ShiftVehicleUsage ended = active;
    ended.status = ShiftVehicleUsageStatus::completed;
    ShiftVehicleUsage other = active;
    other.vehicleId = QStringLiteral("v2");
    other.vehicleRegistrationSnapshot = QStringLiteral("XY99 ZZZ");
    struct Case
    {
        const char *name;
        std::optional<ShiftVehicleUsage> usage;
        QString expected;
    };
    // A usage that already has a check goes to vehicle selection although it is still active and
    // its vehicle matches the draft.
    const Case cases[] = {
        {"no usage", std::nullopt, AppRoutes::selectVehicleFor(s, std::nullopt, std::nullopt)},
        {"active, unchecked", active, fullDraft().checklistRoute()},
        {"already checked", checked, AppRoutes::selectVehicleFor(s, "u2", "v1")},
        {"no longer active", ended, AppRoutes::selectVehicleFor(s, "u2", "v1")},
        {"another vehicle", other, AppRoutes::mileageFor("v2", "XY99 ZZZ", s, "u2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WalkaroundResume::destinationForUsage(checklistDraft, c.usage, s), c.expected);
    }
}

} // namespace
