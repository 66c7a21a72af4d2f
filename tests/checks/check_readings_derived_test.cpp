/*
 * Checks how the latest fuel, AdBlue and tread readings and the latest checks are picked out of a
 * list of walkaround checks. The helpers build checks on one fixed day, so each test only sets the
 * hours and levels that decide its outcome. Several tests place a tempting but unsuitable check
 * later than the right one, so that picking by time alone would fail.
 */
#include <gtest/gtest.h>

#include "checks/check_readings_derived.h"

namespace check_readings_derived_test {

namespace {

using platform::DateTime;

// All times fall on one UTC day, so comparing two of them comes down to the hour and minute.
DateTime at(int hour, int minute = 0)
{
    return DateTime::utc(2026, 3, 2, hour, minute);
}

// A submitted full check of the vehicle; the tests change what they look at.
WalkaroundCheck check(const char *id, const char *vehicleId, std::optional<DateTime> submittedAt)
{
    // The result counts as completed when it is given a submission time: it has a passing status,
    // a full template key and one item. The start is at 6:00, before the submission times used
    // here.
    WalkaroundCheck made;
    made.id = QString::fromLatin1(id);
    made.vehicle.id = QString::fromLatin1(vehicleId);
    made.startedAt = at(6);
    made.submittedAt = submittedAt;
    made.status = WalkaroundCheckStatus::pass;
    made.templateKey = QStringLiteral("van_standard");
    ChecklistItem tyres;
    tyres.id = QStringLiteral("tyres");
    tyres.title = QStringLiteral("Tyres");
    made.items = {tyres};
    return made;
}

WalkaroundCheck readingsOnly(const char *id, const char *vehicleId, DateTime submittedAt,
                             const QString &key)
{
    // Starts from a full check and changes both marks of a readings-only one, the missing items
    // and the key; either alone would not do.
    WalkaroundCheck made = check(id, vehicleId, submittedAt);
    made.items.clear();
    made.templateKey = key;
    return made;
}

// Turns the optional check into a list of none or one id, so a mismatch compares short texts and
// an absent check simply differs from the expected id.
QStringList ids(const std::optional<WalkaroundCheck> &found)
{
    return found ? QStringList{found->id} : QStringList{};
}

TEST(CheckReadingsDerived, RecognisesReadingsOnlyChecksByKeyAndNoItems)
{
    struct Case
    {
        const char *name;
        std::optional<QString> key;
        bool hasItems;
        bool readingsOnly;
    };
    // Both conditions are needed: a readings key with items is a normal check, and so is a full
    // template without items. A missing key never makes a check readings-only.
    const Case cases[] = {
        {"operational readings", QStringLiteral("operational_readings"), false, true},
        {"tread readings", QStringLiteral("tyre_tread_readings"), false, true},
        {"readings key with items", QStringLiteral("operational_readings"), true, false},
        {"full template without items", QStringLiteral("van_standard"), false, false},
        {"no key", std::nullopt, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WalkaroundCheck made = check("c", "v1", at(9));
        made.templateKey = c.key;
        if (!c.hasItems)
            made.items.clear();
        EXPECT_EQ(CheckReadingsDerived::isReadingsOnlyCheck(made), c.readingsOnly);
    }
}

TEST(CheckReadingsDerived, AnEndOfUseFuelLevelCountsAtItsOwnTime)
{
    // The morning check is submitted at 10:00 but its end level was read at 17:00, after the noon
    // check, so a quarter wins over full. Ranking by submission alone would give full.
    WalkaroundCheck morning = check("morning", "v1", at(10));
    morning.fuelLevel = FuelLevelReading::half;
    morning.endFuelLevel = FuelLevelReading::quarter;
    morning.endReadingsAt = at(17);
    WalkaroundCheck noon = check("noon", "v1", at(12));
    noon.fuelLevel = FuelLevelReading::full;
    // The noon check is listed first, so the right answer cannot come from taking the first one
    // met.
    const QList<WalkaroundCheck> checks{noon, morning};

    EXPECT_EQ(CheckReadingsDerived::latestFuelByVehicleId(checks).value(QStringLiteral("v1")),
              FuelLevelReading::quarter);
    // The single-vehicle lookup has to agree with the map for the same checks.
    EXPECT_EQ(CheckReadingsDerived::latestFuelForVehicle(QStringLiteral("v1"), checks),
              FuelLevelReading::quarter);

    // Without an end-of-use time the end level is read at submission, and loses to noon.
    morning.endReadingsAt.reset();
    EXPECT_EQ(
        CheckReadingsDerived::latestFuelByVehicleId({noon, morning}).value(QStringLiteral("v1")),
        FuelLevelReading::full);
}

TEST(CheckReadingsDerived, AnEndOfUseTimeMovesOnlyTheLevelRecordedAtTheEnd)
{
    // The end-of-use time belongs to the end fuel level; the AdBlue level stays at submission.
    WalkaroundCheck early = check("early", "v1", at(10));
    // If the 18:00 end time were applied to the whole check, half would beat the 12:00 reading.
    // The AdBlue level counts at 10:00, so full is the latest.
    early.adblueLevel = AdBlueLevelReading::half;
    early.endFuelLevel = FuelLevelReading::empty;
    early.endReadingsAt = at(18);
    WalkaroundCheck later = check("later", "v1", at(12));
    later.adblueLevel = AdBlueLevelReading::full;
    EXPECT_EQ(
        CheckReadingsDerived::latestAdblueByVehicleId({early, later}).value(QStringLiteral("v1")),
        AdBlueLevelReading::full);
}

TEST(CheckReadingsDerived, LevelsAreKeptPerVehicleAndSkipChecksWithoutOne)
{
    WalkaroundCheck van = check("van", "v1", at(9));
    van.fuelLevel = FuelLevelReading::half;
    van.adblueLevel = AdBlueLevelReading::na;
    WalkaroundCheck truck = check("truck", "v2", at(8));
    truck.fuelLevel = FuelLevelReading::full;
    // The latest check of v1, but with no levels: it must not wipe out the 9:00 readings.
    const WalkaroundCheck vanLaterWithoutLevels = check("blank", "v1", at(11));

    const QList<WalkaroundCheck> checks{van, truck, vanLaterWithoutLevels};
    const QHash<QString, FuelLevelReading> fuel
        = CheckReadingsDerived::latestFuelByVehicleId(checks);
    EXPECT_EQ(fuel.size(), 2);
    EXPECT_EQ(fuel.value(QStringLiteral("v1")), FuelLevelReading::half);
    EXPECT_EQ(fuel.value(QStringLiteral("v2")), FuelLevelReading::full);
    const QHash<QString, AdBlueLevelReading> adblue
        = CheckReadingsDerived::latestAdblueByVehicleId(checks);
    // The truck has no AdBlue level and so gets no entry, whereas "na" on the van is a recorded
    // level and is kept.
    EXPECT_EQ(adblue.keys(), QStringList{QStringLiteral("v1")});
    // An unknown vehicle gives no value instead of some default level.
    EXPECT_EQ(CheckReadingsDerived::latestFuelForVehicle(QStringLiteral("v3"), checks),
              std::nullopt);
    EXPECT_TRUE(CheckReadingsDerived::latestFuelByVehicleId({}).isEmpty());
}

// Both checks are at 9:00 with different readings, so each assertion shows which one was kept. A
// later check has to be strictly later to replace an earlier find; allowing equal times would turn
// all the answers to the second.
TEST(CheckReadingsDerived, EqualTimesKeepTheCheckMetFirstInEveryLatestRule)
{
    WalkaroundCheck first = check("first", "v1", at(9));
    first.fuelLevel = FuelLevelReading::half;
    first.adblueLevel = AdBlueLevelReading::half;
    first.tyreTreadDepths = {{QStringLiteral("Nearside front"), 4.0, false}};
    WalkaroundCheck second = check("second", "v1", at(9));
    second.fuelLevel = FuelLevelReading::full;
    second.adblueLevel = AdBlueLevelReading::full;
    second.tyreTreadDepths = {{QStringLiteral("Nearside front"), 6.0, false}};
    const QList<WalkaroundCheck> checks{first, second};
    const QString v1 = QStringLiteral("v1");

    EXPECT_EQ(CheckReadingsDerived::latestFuelByVehicleId(checks).value(v1),
              FuelLevelReading::half);
    EXPECT_EQ(CheckReadingsDerived::latestFuelForVehicle(v1, checks), FuelLevelReading::half);
    EXPECT_EQ(CheckReadingsDerived::latestAdblueByVehicleId(checks).value(v1),
              AdBlueLevelReading::half);
    EXPECT_EQ(CheckReadingsDerived::latestTyreTreadCheckByVehicleId(checks).value(v1).id,
              QStringLiteral("first"));
    EXPECT_EQ(ids(CheckReadingsDerived::latestCompletedPlimsorraForVehicle(v1, checks)),
              QStringList{QStringLiteral("first")});
    EXPECT_EQ(ids(CheckReadingsDerived::latestCheckForVehicle(v1, checks)),
              QStringList{QStringLiteral("first")});
}

TEST(CheckReadingsDerived, TreadChecksNeedOneMeasuredApplicableDepth)
{
    // Only this check and the started one hold a usable depth. The checks at 12:00 and 13:00 are
    // later but have no measured value, one being marked not applicable, so they are passed over.
    WalkaroundCheck measured = check("measured", "v1", at(9));
    measured.tyreTreadDepths = {{QStringLiteral("Nearside front"), 4.2, false}};
    WalkaroundCheck onlyNotApplicable = check("na", "v1", at(12));
    onlyNotApplicable.tyreTreadDepths = {{QStringLiteral("Spare"), std::nullopt, true}};
    WalkaroundCheck unmeasured = check("unmeasured", "v1", at(13));
    unmeasured.tyreTreadDepths = {{QStringLiteral("Offside rear"), std::nullopt, false}};
    WalkaroundCheck startedLater = check("started", "v1", std::nullopt);
    // With no submission time this check counts at 8:00, an hour before the measured one, and
    // loses despite its valid depth.
    startedLater.startedAt = at(8);
    startedLater.tyreTreadDepths = {{QStringLiteral("Offside rear"), 3.0, false}};

    const QHash<QString, WalkaroundCheck> latest
        = CheckReadingsDerived::latestTyreTreadCheckByVehicleId(
            {measured, onlyNotApplicable, unmeasured, startedLater});
    EXPECT_EQ(latest.value(QStringLiteral("v1")).id, QStringLiteral("measured"));

    // An unsubmitted check is placed at its start.
    startedLater.startedAt = at(10);
    EXPECT_EQ(CheckReadingsDerived::latestTyreTreadCheckByVehicleId({measured, startedLater})
                  .value(QStringLiteral("v1"))
                  .id,
              QStringLiteral("started"));
}

TEST(CheckReadingsDerived, TheLatestCompletedCheckIgnoresReadingsOnlyDraftsAndUnsubmitted)
{
    // At 9:00 this is the earliest of the v1 checks in the list, so it can be chosen only if each
    // later one is ruled out by its own rule.
    const WalkaroundCheck completed = check("completed", "v1", at(9));
    const WalkaroundCheck readings
        = readingsOnly("readings", "v1", at(15), QStringLiteral("operational_readings"));
    const WalkaroundCheck tread
        = readingsOnly("tread", "v1", at(16), QStringLiteral("tyre_tread_readings"));
    // Has a submission time, so its draft status alone must exclude it.
    WalkaroundCheck draft = check("draft", "v1", at(17));
    draft.status = WalkaroundCheckStatus::draft;
    // Keeps its passing status, so here the missing submission time alone must exclude it.
    WalkaroundCheck unsubmitted = check("unsubmitted", "v1", std::nullopt);
    unsubmitted.startedAt = at(18);
    const WalkaroundCheck otherVehicle = check("other", "v2", at(19));
    const QList<WalkaroundCheck> checks{completed, readings,    tread,
                                        draft,     unsubmitted, otherVehicle};

    EXPECT_EQ(
        ids(CheckReadingsDerived::latestCompletedPlimsorraForVehicle(QStringLiteral("v1"), checks)),
        QStringList{QStringLiteral("completed")});
    // Any check counts for the latest check; an unsubmitted one by its start.
    EXPECT_EQ(ids(CheckReadingsDerived::latestCheckForVehicle(QStringLiteral("v1"), checks)),
              QStringList{QStringLiteral("unsubmitted")});
    // When nothing qualifies the answer is no check, with no falling back to a draft or to
    // readings.
    EXPECT_EQ(CheckReadingsDerived::latestCompletedPlimsorraForVehicle(QStringLiteral("v1"),
                                                                       {readings, draft}),
              std::nullopt);
    EXPECT_EQ(CheckReadingsDerived::latestCheckForVehicle(QStringLiteral("v9"), checks),
              std::nullopt);
}

} // namespace

} // namespace check_readings_derived_test
