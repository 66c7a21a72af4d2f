/*
 * Checks the mapping between JSON and the vehicle records in both directions: rows into Vehicle,
 * Vehicle back into a row for saving, and the readers for snapshots, embedded vehicles, effective
 * status, mileage history and mileage validation. The readers differ in strictness, and the tests
 * pin down which columns convert or default and which fail the read. Writing is not a mirror of
 * reading: id is left out, the company comes from the caller and an absent mileage is omitted. The
 * last test sends the demo seed's rows through three of the readers.
 */
#include "fleet/driver_vehicle_job_rows.h"
#include "fleet/vehicle_rows.h"

#include <functional>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/backend/demo_seed_rows.h"
#include "support/expect_error.h"

using testsupport::expectStateError;

using platform::DateTime;

namespace {

// Collects the keys in the object's own iteration order, so comparing the result with a list
// checks the order of the columns as well as their presence.
Json keysOf(const Json &object)
{
    Json keys = Json::array();
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// The two ids are all that vehicleFromRow insists on, so a test that adds one column sees the
// effect of that column alone.
Json minimalRow()
{
    return Json::parse(R"({"id": "v1", "company_id": "c1"})");
}

Json rowWith(const char *key, const Json &value)
{
    Json row = minimalRow();
    row[key] = value;
    return row;
}

} // namespace

TEST(VehicleRows, AFullRowReadsEveryColumn)
{
    // Several values arrive in another kind than the field holds and are converted: the year
    // "2019" and the mileage "10234.5" are text, the towBar flag is the text "false", and the
    // checklist template id is the number 42, which becomes "42". A date without a time becomes
    // midnight UTC.
    const Vehicle vehicle = SupabaseRowMappers::vehicleFromRow(Json::parse(R"({
        "id": "v1", "registration": "AB12 CDE", "company_id": "c1", "make": "Volvo",
        "model": "B8RLE", "nickname": "Big Blue", "is_active": false,
        "operational_status": "restricted", "vin": "YV3R8R", "year": "2019",
        "fuel_type": "Diesel", "mot_expiry": "2025-03-05", "service_due_date": "2024-11-30",
        "service_due_mileage": 120000.0, "photo_url": "https://example.test/v1.png",
        "profile_notes": "Spare key in office", "latest_mileage": "10234.5",
        "odometer_unit": "miles", "vehicle_type": "doubleDeckerBus",
        "features": {"beacon": true, "towBar": "false"}, "checklist_template_id": 42,
        "created_at": "2024-01-01T00:00:00Z"
    })"));

    EXPECT_EQ(vehicle.id, QStringLiteral("v1"));
    EXPECT_EQ(vehicle.registration, QStringLiteral("AB12 CDE"));
    EXPECT_EQ(vehicle.companyId, QStringLiteral("c1"));
    EXPECT_EQ(vehicle.make, QStringLiteral("Volvo"));
    EXPECT_EQ(vehicle.model, QStringLiteral("B8RLE"));
    EXPECT_EQ(vehicle.nickname, QStringLiteral("Big Blue"));
    EXPECT_FALSE(vehicle.isActive);
    EXPECT_EQ(vehicle.operationalStatus, VehicleOperationalStatus::restricted);
    EXPECT_EQ(vehicle.vin, QStringLiteral("YV3R8R"));
    EXPECT_EQ(vehicle.year, 2019);
    EXPECT_EQ(vehicle.fuelType, QStringLiteral("Diesel"));
    EXPECT_EQ(vehicle.motExpiry, DateTime::utc(2025, 3, 5));
    EXPECT_EQ(vehicle.serviceDueDate, DateTime::utc(2024, 11, 30));
    EXPECT_EQ(vehicle.serviceDueMileage, 120000);
    EXPECT_EQ(vehicle.photoUrl, QStringLiteral("https://example.test/v1.png"));
    EXPECT_EQ(vehicle.profileNotes, QStringLiteral("Spare key in office"));
    EXPECT_EQ(vehicle.latestMileage, 10234.5);
    EXPECT_EQ(vehicle.odometerUnit, OdometerUnit::miles);
    EXPECT_EQ(vehicle.vehicleType, VehicleType::doubleDeckerBus);
    EXPECT_TRUE(vehicle.features.has(QStringLiteral("beacon")));
    EXPECT_EQ(vehicle.features.valueOf(QStringLiteral("towBar")), false);
    EXPECT_EQ(vehicle.checklistTemplateId, QStringLiteral("42"));
}

TEST(VehicleRows, AMinimalRowTakesTheDefaults)
{
    Json row = minimalRow();
    // Null counts as absent here: the registration becomes empty text and the vehicle is active,
    // as if the columns were not in the row.
    row["registration"] = nullptr;
    row["is_active"] = nullptr;
    const Vehicle vehicle = SupabaseRowMappers::vehicleFromRow(row);
    EXPECT_EQ(vehicle.registration, QString());
    EXPECT_TRUE(vehicle.isActive);
    EXPECT_EQ(vehicle.operationalStatus, VehicleOperationalStatus::available);
    EXPECT_EQ(vehicle.odometerUnit, OdometerUnit::km);
    EXPECT_EQ(vehicle.vehicleType, std::nullopt);
    EXPECT_EQ(vehicle.latestMileage, std::nullopt);
    EXPECT_EQ(vehicle.year, std::nullopt);
    EXPECT_TRUE(vehicle.features.isEmpty());
    EXPECT_EQ(vehicle.checklistTemplateId, std::nullopt);
}

TEST(VehicleRows, TolerantColumnsTurnJunkIntoDefaults)
{
    struct Case
    {
        const char *name;
        const char *column;
        Json value;
        std::function<void(const Vehicle &)> check;
    };
    // Each value is recognised, converted or replaced by the default, and none fails the read.
    // "Mi" matches miles regardless of case, but the status must be spelt outOfService, so
    // out_of_service falls back to available. Features given as text are not parsed even though
    // the text is valid JSON. The year 2018.7 is cut to 2018, where rounding would give 2019.
    const Case cases[] = {
        {"is_active text f", "is_active", "f", [](const Vehicle &v) { EXPECT_FALSE(v.isActive); }},
        {"is_active junk", "is_active", "nope", [](const Vehicle &v) { EXPECT_TRUE(v.isActive); }},
        {"kilometres", "odometer_unit", "kilometres",
         [](const Vehicle &v) { EXPECT_EQ(v.odometerUnit, OdometerUnit::km); }},
        {"Mi", "odometer_unit", "Mi",
         [](const Vehicle &v) { EXPECT_EQ(v.odometerUnit, OdometerUnit::miles); }},
        {"unknown unit", "odometer_unit", "furlongs",
         [](const Vehicle &v) { EXPECT_EQ(v.odometerUnit, OdometerUnit::km); }},
        {"features as text", "features", R"({"beacon": true})",
         [](const Vehicle &v) { EXPECT_TRUE(v.features.isEmpty()); }},
        {"features as list", "features", Json::array({true}),
         [](const Vehicle &v) { EXPECT_TRUE(v.features.isEmpty()); }},
        {"snake-case status", "operational_status", "out_of_service",
         [](const Vehicle &v) {
             EXPECT_EQ(v.operationalStatus, VehicleOperationalStatus::available);
         }},
        {"unknown type", "vehicle_type", "Coach",
         [](const Vehicle &v) { EXPECT_EQ(v.vehicleType, std::nullopt); }},
        {"mileage junk", "latest_mileage", "lots",
         [](const Vehicle &v) { EXPECT_EQ(v.latestMileage, std::nullopt); }},
        {"year as real", "year", 2018.7, [](const Vehicle &v) { EXPECT_EQ(v.year, 2018); }},
        {"bad date", "mot_expiry", "soon",
         [](const Vehicle &v) { EXPECT_EQ(v.motExpiry, std::nullopt); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(SupabaseRowMappers::vehicleFromRow(rowWith(c.column, c.value)));
    }
}

TEST(VehicleRows, TextColumnsOfAnotherKindFailTheRead)
{
    // The tolerance above covers unfamiliar text, not another JSON kind: "furlongs" in
    // odometer_unit reads as km, while the number 5 in the same column throws.
    for (const char *column : {"registration", "make", "vin", "odometer_unit", "vehicle_type"}) {
        SCOPED_TRACE(column);
        EXPECT_THROW(SupabaseRowMappers::vehicleFromRow(rowWith(column, 5)), platform::TypeError);
    }
}

TEST(VehicleRows, MissingIdsFailWithOneSentence)
{
    // An absent key, an empty text and a null give the same sentence, and one bad id is enough, as
    // the second text shows with its valid id and empty company_id.
    for (const char *text : {R"({"company_id": "c1"})", R"({"id": "v1", "company_id": ""})",
                             R"({"id": null, "company_id": null})"}) {
        SCOPED_TRACE(text);
        expectStateError([&] { SupabaseRowMappers::vehicleFromRow(Json::parse(text)); },
                         "Vehicle id/company_id is missing.");
    }
    // Ids are more lenient than the text columns: a number is turned into its text, so 7 becomes
    // "7" instead of throwing.
    EXPECT_EQ(SupabaseRowMappers::vehicleFromRow(Json::parse(R"({"id": 7, "company_id": 9})")).id,
              QStringLiteral("7"));
}

TEST(VehicleRows, WritesTheRowInColumnOrderForTheActiveWorkplace)
{
    Vehicle vehicle;
    vehicle.id = QStringLiteral("v1");
    // Must not reach the row: the company passed to vehicleToRow wins over the one in the record,
    // so a save cannot move a vehicle to the company it happens to carry.
    vehicle.companyId = QStringLiteral("other-company");
    vehicle.registration = QStringLiteral("  ab12 cde ");
    vehicle.year = 2020;
    vehicle.motExpiry = DateTime::utc(2025, 3, 5);
    vehicle.serviceDueMileage = 90000;
    vehicle.latestMileage = 1500.5;
    vehicle.odometerUnit = OdometerUnit::miles;
    vehicle.operationalStatus = VehicleOperationalStatus::outOfService;
    vehicle.vehicleType = VehicleType::rigidHgv;
    vehicle.features = VehicleFeatures({{QStringLiteral("towBar"), true}});

    const Json row = SupabaseRowMappers::vehicleToRow(vehicle, QStringLiteral("c1"));
    EXPECT_EQ(keysOf(row), Json::parse(R"(["company_id","registration","nickname","make","model",
        "vin","year","fuel_type","mot_expiry","service_due_date","service_due_mileage",
        "photo_url","profile_notes","latest_mileage","odometer_unit","is_active",
        "operational_status","vehicle_type","features","checklist_template_id"])"));
    EXPECT_EQ(row["company_id"], "c1");
    EXPECT_EQ(row["registration"], "AB12 CDE");
    // An unset field is written as an explicit null, so clearing it in the record also clears the
    // stored column. latest_mileage is the exception, as the next test shows.
    EXPECT_TRUE(row["nickname"].is_null());
    EXPECT_EQ(row["year"], 2020);
    EXPECT_EQ(row["mot_expiry"], "2025-03-05");
    EXPECT_TRUE(row["service_due_date"].is_null());
    EXPECT_EQ(row["service_due_mileage"], 90000);
    EXPECT_EQ(row["latest_mileage"], 1500.5);
    EXPECT_EQ(row["odometer_unit"], "miles");
    EXPECT_EQ(row["is_active"], true);
    EXPECT_EQ(row["operational_status"], "outOfService");
    EXPECT_EQ(row["vehicle_type"], "rigidHgv");
    EXPECT_EQ(row["features"], Json::parse(R"({"towBar": true})"));
    EXPECT_TRUE(row["checklist_template_id"].is_null());
    // The row carries neither the id nor the time of the update, so code that saves it has to name
    // the vehicle and stamp the time itself.
    EXPECT_FALSE(row.contains("id"));
    EXPECT_FALSE(row.contains("updated_at"));
}

TEST(VehicleRows, AVehicleWithoutLatestMileageNeverClearsIt)
{
    Vehicle vehicle;
    vehicle.registration = QStringLiteral("X1");
    const Json row = SupabaseRowMappers::vehicleToRow(vehicle, QStringLiteral("c1"));
    // The key must be absent, not null: an update that sent null would erase the last known
    // reading. An unset vehicle type, by contrast, is written as null, and empty features as an
    // empty object.
    EXPECT_FALSE(row.contains("latest_mileage"));
    EXPECT_TRUE(row["vehicle_type"].is_null());
    EXPECT_EQ(row["features"], Json::object());
}

TEST(VehicleRows, DatesAreWrittenFromTheirOwnFieldsZeroPadded)
{
    platform::Clock::setDeviceTimeZone(QTimeZone("America/New_York"));
    Vehicle vehicle;
    // A local value late on 5 March stays the 5th although it is the 6th in UTC.
    vehicle.motExpiry = DateTime::local(2031, 3, 5, 23, 30);
    // New York is five hours behind UTC on this date, so 23:30 on the 5th is 04:30 on the 6th. The
    // check makes sure the two days really differ, since otherwise the expected 2031-03-05 would
    // prove nothing.
    ASSERT_EQ(vehicle.motExpiry->toUtc().day(), 6);
    // A year of three digits shows the padding: 987 is written as 0987, which keeps the date in
    // the form of four, two and two digits.
    vehicle.serviceDueDate = DateTime::utc(987, 1, 9);
    const Json row = SupabaseRowMappers::vehicleToRow(vehicle, QStringLiteral("c1"));
    EXPECT_EQ(row["mot_expiry"], "2031-03-05");
    EXPECT_EQ(row["service_due_date"], "0987-01-09");
}

TEST(VehicleRows, AVehicleReadBackFromItsRowIsTheSame)
{
    const Json stored = Json::parse(R"({
        "id": "v9", "company_id": "c1", "registration": "YX70 ABC", "make": "Ford",
        "model": "Transit", "nickname": null, "is_active": true, "operational_status": "available",
        "vin": null, "year": 2021, "fuel_type": "Diesel", "mot_expiry": "2025-01-31",
        "service_due_date": null, "service_due_mileage": null, "photo_url": null,
        "profile_notes": null, "latest_mileage": 8123.4, "odometer_unit": "miles",
        "vehicle_type": "van", "features": {"curtainSider": true},
        "checklist_template_id": "t1"
    })");
    const Vehicle vehicle = SupabaseRowMappers::vehicleFromRow(stored);
    Json written = SupabaseRowMappers::vehicleToRow(vehicle, vehicle.companyId);
    // vehicleToRow leaves the id out, and without it the second read would fail. The records are
    // compared, not the JSON, because equal records may come from rows of different text.
    written["id"] = "v9";
    EXPECT_EQ(SupabaseRowMappers::vehicleFromRow(written), vehicle);
}

TEST(VehicleSnapshot, FillsWhatTheSnapshotDoesNotSayFromTheCheckRow)
{
    // The arguments after the snapshot are the fallbacks for company, vehicle id, unit and
    // registration. The snapshot's own SNAP 1 and miles win over ROW 1 and km, while the two ids
    // it does not mention come from the arguments.
    const Vehicle vehicle = SupabaseRowMappers::vehicleFromSnapshotJson(
        Json::parse(R"({"registration": "SNAP 1", "odometer_unit": "miles"})"),
        QStringLiteral("c1"), QStringLiteral("v1"), OdometerUnit::km, QStringLiteral("ROW 1"));
    EXPECT_EQ(vehicle.id, QStringLiteral("v1"));
    EXPECT_EQ(vehicle.companyId, QStringLiteral("c1"));
    EXPECT_EQ(vehicle.registration, QStringLiteral("SNAP 1"));
    EXPECT_EQ(vehicle.odometerUnit, OdometerUnit::miles);
    EXPECT_TRUE(vehicle.isActive);
    EXPECT_TRUE(vehicle.features.isEmpty());
    EXPECT_EQ(vehicle.vehicleType, std::nullopt);
}

TEST(VehicleSnapshot, ReadsKeysInTheirOrderOfPreference)
{
    // A null key is passed over in favour of the next spelling: companyId is null, so company_id
    // gives snap-co, and active is null, so isActive decides with "f" before is_active is reached.
    // For the status the camel-case key wins over the snake-case one. The numeric latest_mileage
    // gives no reading, so this reader does not take that key, unlike vehicleFromRow.
    const Vehicle vehicle = SupabaseRowMappers::vehicleFromSnapshotJson(
        Json::parse(R"({"id": "snap", "companyId": null, "company_id": "snap-co", "make": "MAN",
                        "active": null, "isActive": "f", "is_active": true,
                        "operationalStatus": "outOfService", "operational_status": "restricted",
                        "odometerUnit": "  ", "latest_mileage": 5, "vehicle_type": "bus"})"),
        QStringLiteral("c1"), QStringLiteral("v1"), OdometerUnit::miles, QStringLiteral("ROW 1"));
    EXPECT_EQ(vehicle.id, QStringLiteral("snap"));
    EXPECT_EQ(vehicle.companyId, QStringLiteral("snap-co"));
    EXPECT_EQ(vehicle.registration, QStringLiteral("ROW 1"));
    EXPECT_EQ(vehicle.make, QStringLiteral("MAN"));
    EXPECT_FALSE(vehicle.isActive);
    EXPECT_EQ(vehicle.operationalStatus, VehicleOperationalStatus::outOfService);
    // A blank unit says nothing, so the unit passed in stands.
    EXPECT_EQ(vehicle.odometerUnit, OdometerUnit::miles);
    EXPECT_EQ(vehicle.latestMileage, std::nullopt);
    EXPECT_EQ(vehicle.vehicleType, std::nullopt);
}

TEST(VehicleSnapshot, WithoutAnyUnitTheUnitIsKm)
{
    const Vehicle vehicle = SupabaseRowMappers::vehicleFromSnapshotJson(
        Json::object(), QStringLiteral("c1"), QStringLiteral("v1"), std::nullopt, QString());
    // Kilometres are the last resort, after the snapshot's unit and the unit passed in.
    EXPECT_EQ(vehicle.odometerUnit, OdometerUnit::km);
}

TEST(VehicleSnapshot, ASnapshotThatIsNotAnObjectGivesTheCheckRowsVehicle)
{
    // Text, a list and null are all treated as a snapshot that says nothing, even though the list
    // holds an object. Comparing whole records also shows that the remaining fields keep the
    // values of a default Vehicle.
    for (const Json &snapshot : {Json("AB12 CDE"), Json::array({Json::object()}), Json()}) {
        SCOPED_TRACE(snapshot.dump());
        const Vehicle vehicle = SupabaseRowMappers::vehicleFromSnapshotJson(
            snapshot, QStringLiteral("c1"), QStringLiteral("v1"), OdometerUnit::miles,
            QStringLiteral("ROW 1"));
        Vehicle expected;
        expected.id = QStringLiteral("v1");
        expected.companyId = QStringLiteral("c1");
        expected.registration = QStringLiteral("ROW 1");
        expected.odometerUnit = OdometerUnit::miles;
        EXPECT_EQ(vehicle, expected);
    }
}

TEST(VehicleSnapshot, AnEmptySnapshotIdKeepsTheCheckRowsId)
{
    // Empty text counts as absent, so it does not overwrite the ids passed in. vehicleFromRow has
    // no such fallback and fails on an empty id.
    const Vehicle vehicle = SupabaseRowMappers::vehicleFromSnapshotJson(
        Json::parse(R"({"id": "", "company_id": ""})"), QStringLiteral("c1"), QStringLiteral("v1"),
        std::nullopt, QString());
    EXPECT_EQ(vehicle.id, QStringLiteral("v1"));
    EXPECT_EQ(vehicle.companyId, QStringLiteral("c1"));
}

TEST(EmbeddedVehicle, GivesTheUnitOfTheJoinedVehicle)
{
    struct Case
    {
        const char *json;
        std::optional<OdometerUnit> expected;
    };
    // A join may arrive as a list or as a single object. Of a list the first element counts, so
    // miles wins over the km behind it. In an object odometer_unit comes first, and odometerUnit
    // is used when it is null. Without a usable unit the answer stays unset instead of becoming
    // km, which leaves the choice of a default to the caller.
    const Case cases[] = {
        {"[]", std::nullopt},
        {R"([{"odometer_unit": "miles"}, {"odometer_unit": "km"}])", OdometerUnit::miles},
        {R"({"odometer_unit": null, "odometerUnit": "mi"})", OdometerUnit::miles},
        {R"({"odometer_unit": "km", "odometerUnit": "mi"})", OdometerUnit::km},
        {R"({"odometer_unit": ""})", std::nullopt},
        {R"({})", std::nullopt},
        {R"("miles")", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(SupabaseRowMappers::odometerUnitFromEmbeddedVehicle(Json::parse(c.json)),
                  c.expected);
    }
}

TEST(EffectiveStatus, ReadsTheServersVerdict)
{
    // blocks_use is accepted as the text "true", and an absent reason becomes empty text. The
    // offset in checked_at is applied: 10:15:30 at +01:00 is 09:15:30 UTC.
    const VehicleEffectiveStatus status = SupabaseRowMappers::vehicleEffectiveStatusFromJson(
        Json::parse(R"({"vehicle_id": "v1", "status": "compliance_blocked", "blocks_use": "true",
                        "driver_message": "MOT has expired.", "checked_at":
                        "2024-03-05T10:15:30+01:00", "since": "2024-03-01",
                        "current_pmi_status": "overdue"})"));
    EXPECT_EQ(status.status, EffectiveVehicleStatus::complianceBlocked);
    EXPECT_TRUE(status.blocksUse);
    EXPECT_EQ(status.reason, QString());
    EXPECT_EQ(status.driverMessage, QStringLiteral("MOT has expired."));
    EXPECT_EQ(status.checkedAt, DateTime::utc(2024, 3, 5, 9, 15, 30));

    // Status matching is case-sensitive, so Off_Road is unknown and reads as available. Without
    // blocks_use the vehicle is not blocked, and checkedAt stays unset.
    const VehicleEffectiveStatus plain = SupabaseRowMappers::vehicleEffectiveStatusFromJson(
        Json::parse(R"({"vehicle_id": 3, "status": "Off_Road", "reason": "Fine"})"));
    EXPECT_EQ(plain.status, EffectiveVehicleStatus::available);
    EXPECT_FALSE(plain.blocksUse);
    EXPECT_EQ(plain.reason, QStringLiteral("Fine"));
    EXPECT_EQ(plain.checkedAt, std::nullopt);
}

TEST(EffectiveStatus, AnswerWithoutVehicleIdFails)
{
    for (const char *text : {R"({"status": "off_road"})", R"({"vehicle_id": ""})"}) {
        SCOPED_TRACE(text);
        expectStateError(
            [&] { SupabaseRowMappers::vehicleEffectiveStatusFromJson(Json::parse(text)); },
            "vehicle_id is missing from effective status response.");
    }
}

TEST(MileageHistory, ReadsALedgerEntry)
{
    const VehicleMileageHistoryEntry entry = SupabaseRowMappers::vehicleMileageHistoryFromRow(
        Json::parse(R"({"id": "m1", "company_id": "c1", "vehicle_id": "v1", "mileage": null,
                        "recorded_at": "2024-03-05T10:15:30Z", "driver_id": "d1",
                        "walkaround_check_id": null, "is_override": true,
                        "source": "override", "override_reason": "New dashboard"})"));
    EXPECT_EQ(entry.id, QStringLiteral("m1"));
    EXPECT_EQ(entry.companyId, QStringLiteral("c1"));
    EXPECT_EQ(entry.vehicleId, QStringLiteral("v1"));
    // A null mileage reads as 0.0, so a caller cannot tell an entry without a reading from one
    // that recorded zero.
    EXPECT_EQ(entry.mileage, 0.0);
    EXPECT_EQ(entry.recordedAt, DateTime::utc(2024, 3, 5, 10, 15, 30));
    EXPECT_EQ(entry.driverId, QStringLiteral("d1"));
    EXPECT_EQ(entry.walkaroundCheckId, std::nullopt);
    EXPECT_TRUE(entry.isOverride);
    EXPECT_FALSE(entry.flaggedForReview);
}

TEST(MileageHistory, MissingRequiredKeysAndBadFlagsFailTheRead)
{
    // The smallest row that reads: the mileage and both flags may be absent, and a date without a
    // time is enough for recorded_at. Taking away one of these four keys must fail, which the loop
    // checks on a fresh copy each time.
    const Json complete = Json::parse(R"({"id": "m1", "company_id": "c1", "vehicle_id": "v1",
                                           "recorded_at": "2024-03-05"})");
    EXPECT_NO_THROW(SupabaseRowMappers::vehicleMileageHistoryFromRow(complete));
    for (const char *key : {"id", "company_id", "vehicle_id", "recorded_at"}) {
        SCOPED_TRACE(key);
        Json row = complete;
        row.erase(key);
        EXPECT_THROW(SupabaseRowMappers::vehicleMileageHistoryFromRow(row), platform::TypeError);
    }
    Json badDate = complete;
    badDate["recorded_at"] = "yesterday";
    EXPECT_THROW(SupabaseRowMappers::vehicleMileageHistoryFromRow(badDate), platform::FormatError);
    // The flags here must be real booleans. The text "true", which the effective status accepts
    // for blocks_use, is an error in this row.
    Json badFlag = complete;
    badFlag["flagged_for_review"] = "true";
    EXPECT_THROW(SupabaseRowMappers::vehicleMileageHistoryFromRow(badFlag), platform::TypeError);
}

TEST(MileageValidation, ReadsTheVerdictWithStrictFlags)
{
    const MileageValidationResult result = SupabaseRowMappers::mileageValidationResultFromRow(
        Json::parse(R"({"requires_override": true, "previous_mileage": "1200",
                        "warning_message": "Lower than the last reading."})"));
    // An absent is_valid means not valid, so an incomplete answer cannot pass as approval. The
    // previous mileage is converted from text, 1200 to 1200.0, although the flags are strict and
    // the number 1 is refused for is_valid below.
    EXPECT_FALSE(result.isValid);
    EXPECT_TRUE(result.requiresOverride);
    EXPECT_EQ(result.previousMileage, 1200.0);
    EXPECT_EQ(result.warningMessage, QStringLiteral("Lower than the last reading."));

    EXPECT_EQ(SupabaseRowMappers::mileageValidationResultFromRow(Json::object()),
              MileageValidationResult{});
    EXPECT_THROW(
        SupabaseRowMappers::mileageValidationResultFromRow(Json::parse(R"({"is_valid": 1})")),
        platform::TypeError);
}

namespace {

// The rows the demo's seed lays, as the local backend serves them to the app: every one reads.
TEST(VehicleRecordedRows, EveryRowTheDemoSeedLaysReads)
{
    // Pairs each table with the reader for its rows. The results are dropped, because the test
    // asks whether a row can be read at all and not what it holds. A seed row that breaks one of
    // the rules above, such as a vehicle without an id, makes its reader throw.
    const struct
    {
        const char *table;
        std::function<void(const Json &)> read;
    } tables[] = {
        {"vehicles", [](const Json &row) { SupabaseRowMappers::vehicleFromRow(row); }},
        {"vehicle_mileage_history",
         [](const Json &row) { SupabaseRowMappers::vehicleMileageHistoryFromRow(row); }},
        {"driver_vehicle_jobs",
         [](const Json &row) { SupabaseRowMappers::driverVehicleJobFromRow(row); }},
    };
    for (const auto &t : tables) {
        SCOPED_TRACE(t.table);
        testsupport::expectEveryDemoRowReads(QString::fromLatin1(t.table), t.read);
    }
}

} // namespace
