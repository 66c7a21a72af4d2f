/*
 * Exercises submitting, listing, looking up and completing walkaround checks through the
 * repository, against the fixture's test backend. A test builds a filled-in check or seeds rows
 * straight into the tables, awaits the repository call, then compares the returned value with what
 * was expected and often also the request parameters or stored rows. The helpers hold one valid
 * baseline, so a case changes only the fields it is about. Request assertions read the backend's
 * log, so a test that inspects several submissions either clears the log between cases or reads
 * the whole list of requests.
 */
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "checks/supabase_walkaround_check_repository.h"
#include "platform/time/clock.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/expect_error.h"

namespace walkaround_check_repository_test {

namespace {

using namespace checkstest;
using platform::json::stringAt;
using testsupport::awaitTask;
using testsupport::stateErrorMessage;

// The parsed optional is dereferenced unchecked, so the literal must stay parseable. With
// kSubmitted it spans 07:40 to 07:58, the 18 minutes that check() states as 1080 seconds, so
// change the three together.
const platform::DateTime kStarted = *platform::DateTime::parseIso8601("2026-12-15T07:40:00Z");
const platform::DateTime kSubmitted = *platform::DateTime::parseIso8601("2026-12-15T07:58:00Z");

// Only the id, status and notes vary. Every answer shares the same title and item key, even the
// one called "tyres", so tests must tell items apart by id or position. The text goes through
// Latin-1, so keep the arguments to that range.
ChecklistItem item(const char *id, ChecklistItemStatus status, const char *notes = "")
{
    ChecklistItem answer;
    answer.id = QString::fromLatin1(id);
    answer.section = QStringLiteral("Exterior");
    answer.title = QStringLiteral("Lights and indicators");
    answer.status = status;
    answer.defectNotes = QString::fromLatin1(notes);
    answer.itemKey = QStringLiteral("lights");
    return answer;
}

// GoogleTest builds a new fixture object for each test, so the repository member starts fresh
// every time and no state in it passes from one test to the next.
class WalkaroundCheckRepositoryTest : public ChecksBackendFixture
{
protected:
    // Builds the baseline submission with every template field set, so it is sent as an envelope
    // unless a test clears them. It leaves the check's id, company and driver unset, which lets
    // the submit test prove that those values come from the stored record and not from the input.
    WalkaroundCheck check()
    {
        WalkaroundCheck result;
        result.vehicle = vehicle(kVan);
        result.mileage = 84210.3;
        result.startedAt = kStarted;
        result.submittedAt = kSubmitted;
        result.status = WalkaroundCheckStatus::pass;
        // One answer is a fault while the check itself is a pass. The submit test expects "pass"
        // to be sent, so the status is taken from the check and not worked out from its items.
        result.items = {item("lights", ChecklistItemStatus::clear),
                        item("tyres", ChecklistItemStatus::fault, "Nearside rear bald")};
        result.durationSeconds = 1080;
        result.shiftId = kAmysShift;
        result.templateId = QStringLiteral("7e000000-0000-4000-8000-000000000001");
        result.templateKey = QStringLiteral("daily_plimsorra");
        result.templateVersion = 3;
        result.fuelLevel = FuelLevelReading::threeQuarter;
        result.adblueLevel = AdBlueLevelReading::na;
        result.tyreTreadDepths = {TyreTreadReading{QStringLiteral("Nearside front"), 4.5, false}};
        return result;
    }

    // Waits for the task to finish, so tests get a plain value and a failure surfaces here as an
    // exception that stateErrorMessage can catch. Leaving out the operation id makes the
    // repository create one, so two such calls count as separate submissions.
    WalkaroundCheck submit(const WalkaroundCheck &value, std::optional<QString> operationId = {})
    {
        return awaitTask(repository.submitCheck(value, std::move(operationId), {}));
    }

    // Writes a row directly to the table, bypassing submitCheck, so tests can create states such
    // as drafts, merged records or another company's checks. The returned row carries the id given
    // by the backend, which later assertions and links use.
    Json seedCheck(const char *submittedAt, const char *status = "pass",
                   Json extra = Json::object())
    {
        Json row{{"company_id", kCompanyA},
                 {"vehicle_id", kVan},
                 {"driver_id", amy},
                 {"status", status},
                 {"submitted_at", submittedAt},
                 {"checklist_snapshot", Json::array()}};
        // Keys in extra overwrite the defaults, so passing company_id moves the row to another
        // workplace. Pass a matching vehicle_id with it, as the callers here do, because the
        // default van belongs to the first company's data.
        row.update(extra);
        return seed(QStringLiteral("walkaround_checks"), row).front();
    }

    // Reduces a result to its submission times, which both identifies the rows and shows their
    // order. Give seeded checks distinct times, or a wrong row could pass unnoticed. A missing
    // time becomes "-" so the list keeps its length.
    static QStringList submittedTimes(const QList<WalkaroundCheck> &checks)
    {
        QStringList times;
        for (const WalkaroundCheck &c : checks)
            times.append(c.submittedAt ? c.submittedAt->toUtcIsoString() : QStringLiteral("-"));
        return times;
    }

    // The interface carries the default arguments the callers use.
    WalkaroundCheckRepository &checks() { return repository; }

    SupabaseWalkaroundCheckRepository repository{CompanyScope()};
};

TEST_F(WalkaroundCheckRepositoryTest,
       SubmitSendsExactlyTheTwentyParametersAndTheWorkplaceAndAnswersTheStoredCheck)
{
    const WalkaroundCheck stored = submit(check(), QStringLiteral("op-1"));

    // The expected list is in sending order, not alphabetical, so this also fixes the order in
    // which the parameters are written. It has 21 entries: the twenty of the check plus
    // p_company_id at the end.
    const Json params = sentOnceTo(QStringLiteral("submit_walkaround"));
    QStringList keys;
    for (auto it = params.begin(); it != params.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    EXPECT_EQ(keys,
              (QStringList{"p_vehicle_id",
                           "p_mileage",
                           "p_status",
                           "p_checklist_snapshot",
                           "p_started_at",
                           "p_submitted_at",
                           "p_duration_seconds",
                           "p_defect_notes",
                           "p_shift_id",
                           "p_shift_vehicle_usage_id",
                           "p_client_operation_id",
                           "p_driver_confirmation",
                           "p_severity_by_item",
                           "p_fuel_level",
                           "p_adblue_level",
                           "p_template_id",
                           "p_template_key",
                           "p_template_version",
                           "p_mileage_override_reason",
                           "p_mileage_override_confirmed",
                           "p_company_id"}));
    EXPECT_EQ(params["p_vehicle_id"], kVan.toStdString());
    EXPECT_EQ(params["p_status"], "pass");
    EXPECT_EQ(params["p_started_at"], "2026-12-15T07:40:00.000Z");
    // The notes on the faulty tyre item are not lifted into this parameter. They travel inside the
    // checklist snapshot, which is why the reloaded item further down still has them.
    EXPECT_TRUE(params["p_defect_notes"].is_null());
    EXPECT_TRUE(params["p_shift_vehicle_usage_id"].is_null());
    EXPECT_EQ(params["p_driver_confirmation"], true);
    EXPECT_EQ(params["p_severity_by_item"], Json::object());
    EXPECT_EQ(params["p_fuel_level"], "threeQuarter");
    EXPECT_EQ(params["p_adblue_level"], "na");
    EXPECT_EQ(params["p_client_operation_id"], "op-1");

    // These values come from the record read back after the submission. The company, driver and id
    // were never set on the input, and the treads and second item show that nested data survives
    // the trip.
    EXPECT_FALSE(stored.id.isEmpty());
    EXPECT_EQ(stored.companyId, kCompanyA);
    EXPECT_EQ(stored.driverId, amy);
    EXPECT_EQ(stored.vehicle.registration, QStringLiteral("AB12 CDE"));
    EXPECT_EQ(stored.vehicle.odometerUnit, OdometerUnit::miles);
    EXPECT_EQ(stored.items.size(), 2);
    EXPECT_EQ(stored.items.at(1).defectNotes, QStringLiteral("Nearside rear bald"));
    EXPECT_EQ(stored.tyreTreadDepths, check().tyreTreadDepths);
    EXPECT_EQ(stored.fuelLevel, FuelLevelReading::threeQuarter);
    EXPECT_EQ(stored.templateVersion, 3);
}

// Any template field that counts as present turns the snapshot from a bare item array into an
// object. Empty text counts as absent for the id and key, but version 0 counts as present, so a
// truthiness test on the version would break the third case.
TEST_F(WalkaroundCheckRepositoryTest, TheSnapshotIsAnEnvelopeWheneverTheCheckNamesItsTemplate)
{
    struct Case
    {
        const char *name;
        std::optional<QString> templateId;
        std::optional<QString> templateKey;
        std::optional<int> templateVersion;
        bool envelope;
    };
    const Case cases[] = {
        {"no template at all", std::nullopt, std::nullopt, std::nullopt, false},
        {"empty id and key", QString(), QString(), std::nullopt, false},
        {"only version 0", std::nullopt, std::nullopt, 0, true},
        {"only a key", std::nullopt, QStringLiteral("operational_readings"), std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, sentOnceTo would also find the submissions of the earlier cases in the
        // loop.
        backend().clearRequestLog();
        WalkaroundCheck value = check();
        value.templateId = c.templateId;
        value.templateKey = c.templateKey;
        value.templateVersion = c.templateVersion;
        submit(value);
        const Json snapshot
            = sentOnceTo(QStringLiteral("submit_walkaround"))["p_checklist_snapshot"];
        EXPECT_EQ(snapshot.is_object(), c.envelope);
        EXPECT_EQ(snapshot.is_array(), !c.envelope);
    }
}

TEST_F(WalkaroundCheckRepositoryTest, AnEmptyOperationIdIsReplacedByAFreshUuidAndAGivenOneKept)
{
    // Matches a random UUID in lower case: the third group must start with 4 for the version, and
    // the fourth with 8, 9, a or b for the variant.
    const QRegularExpression uuidV4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    // This passes an optional that holds empty text, while the next call passes no value at all.
    // Both must get a generated id, and the two ids must differ, or unrelated submissions would be
    // merged into one.
    submit(check(), QString());
    submit(check(), std::nullopt);
    submit(check(), QStringLiteral("driver-op-7"));

    const QList<Json> sent = sentTo(QStringLiteral("submit_walkaround"));
    ASSERT_EQ(sent.size(), 3);
    const QString first = platform::json::stringAt(sent[0], "p_client_operation_id");
    const QString second = platform::json::stringAt(sent[1], "p_client_operation_id");
    EXPECT_TRUE(uuidV4.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(uuidV4.match(second).hasMatch()) << second.toStdString();
    EXPECT_NE(first, second);
    EXPECT_EQ(sent[2]["p_client_operation_id"], "driver-op-7");
}

// The operation id makes a submission safe to retry: the second call must answer with the first
// check's id and add no row. The whole table is counted, so the test depends on no other check
// being stored.
TEST_F(WalkaroundCheckRepositoryTest, ARepeatedSubmissionWithTheSameIdStoresOneCheck)
{
    const WalkaroundCheck first = submit(check(), QStringLiteral("op-same"));
    const WalkaroundCheck again = submit(check(), QStringLiteral("op-same"));

    EXPECT_EQ(first.id, again.id);
    EXPECT_EQ(backend().rows(QStringLiteral("walkaround_checks")).size(), 1);
}

TEST_F(WalkaroundCheckRepositoryTest,
       ASubmittedReadingBecomesTheVehiclesLatestUnlessItIsAnUnconfirmedLowerOne)
{
    // The recorded odometer decides the outcome. With 84000 stored, 84210.3 is higher and replaces
    // it. With 90000 stored, the same reading is lower, so it is ignored unless the override is
    // confirmed, and then the latest value drops to 84210.3. A vehicle with no reading takes the
    // submitted one.
    const struct
    {
        const char *registration;
        std::optional<double> recorded;
        double submitted;
        bool confirmed;
        double latest;
    } cases[] = {
        {"NW01 AAA", std::nullopt, 84210.3, false, 84210.3},
        {"NW01 AAB", 84000, 84210.3, false, 84210.3},
        {"NW01 AAC", 90000, 84210.3, false, 90000},
        {"NW01 AAD", 90000, 84210.3, true, 84210.3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.registration);
        Json row{{"company_id", kCompanyA},
                 {"registration", c.registration},
                 {"odometer_unit", "miles"},
                 {"operational_status", "available"}};
        // The key is left out altogether when nothing was recorded, which gives the first case a
        // vehicle without any earlier mileage.
        if (c.recorded)
            row["latest_mileage"] = *c.recorded;
        const QString vehicleId = stringAt(seed(QStringLiteral("vehicles"), row).front(), "id");
        WalkaroundCheck answered = check();
        answered.vehicle = vehicle(vehicleId);
        answered.mileage = c.submitted;
        answered.mileageOverrideConfirmed = c.confirmed;
        answered.mileageOverrideReason
            = c.confirmed ? std::optional<QString>(QStringLiteral("Clock replaced")) : std::nullopt;
        const WalkaroundCheck stored = submit(answered);

        EXPECT_EQ(vehicle(vehicleId).latestMileage, c.latest);
        // Rows from earlier cases stay in the table, so the history is filtered by vehicle. One
        // entry is expected even when the lower reading did not become the latest, because the
        // history keeps what the driver submitted.
        QList<Json> history;
        for (const Json &entry : backend().rows(QStringLiteral("vehicle_mileage_history"))) {
            if (stringAt(entry, "vehicle_id") == vehicleId)
                history.append(entry);
        }
        ASSERT_EQ(history.size(), 1);
        EXPECT_EQ(history.front()["mileage"], c.submitted);
        EXPECT_EQ(history.front()["source"], "walkaround");
        EXPECT_EQ(stringAt(history.front(), "walkaround_check_id"), stored.id);
        EXPECT_EQ(history.front()["is_override"], c.confirmed);
    }
}

TEST_F(WalkaroundCheckRepositoryTest, ADraftIsSentAsAPassAndAMissingSubmissionTimeAsNow)
{
    // The clock is shared by the whole process. It is fixed so that the filled-in submission time
    // can be compared exactly, and reset straight after the submit so that later tests see real
    // time.
    platform::Clock::setFixedNow(*platform::DateTime::parseIso8601("2026-12-15T09:30:00Z"));
    WalkaroundCheck value = check();
    value.status = WalkaroundCheckStatus::draft;
    value.submittedAt.reset();
    value.durationSeconds.reset();
    submit(value);
    platform::Clock::reset();

    const Json params = sentOnceTo(QStringLiteral("submit_walkaround"));
    EXPECT_EQ(params["p_status"], "pass");
    EXPECT_EQ(params["p_submitted_at"], "2026-12-15T09:30:00.000Z");
    // A missing duration stays null. It is not computed from the start time and the time filled in
    // for the submission.
    EXPECT_TRUE(params["p_duration_seconds"].is_null());
}

TEST_F(WalkaroundCheckRepositoryTest, AnswersThatNameNoStoredCheckFailWithTheirSentence)
{
    struct Case
    {
        const char *name;
        Json answer;
        const char *message;
    };
    // The first two answers hold no id, so the submission fails at once. The third looks like an
    // id but matches no stored row, so it fails only at the reload, with a different message.
    const Case cases[] = {
        {"null", Json(), "submit_walkaround returned no check id."},
        {"empty text", Json(""), "submit_walkaround returned no check id."},
        {"unknown id", Json("8f000000-0000-4000-8000-00000000dead"),
         "Submitted check could not be reloaded."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answer(QStringLiteral("submit_walkaround"), c.answer);
        EXPECT_EQ(stateErrorMessage([&] { submit(check()); }).toStdString(), c.message);
    }
}

TEST_F(WalkaroundCheckRepositoryTest, ListsNeverShowDraftsMergedRecordsOrOtherWorkplaces)
{
    // Of the five rows, only this one and Ben's are expected in the lists. The others each break
    // one rule: a draft status, a link to the check they were merged into, or another company.
    const Json full = seedCheck("2026-12-15T10:00:00Z");
    seedCheck("2026-12-15T11:00:00Z", "draft");
    seedCheck("2026-12-15T12:00:00Z", "pass",
              Json{{"merged_into_check_id", platform::json::stringAt(full, "id")}});
    seedCheck("2026-12-15T13:00:00Z", "pass",
              Json{{"company_id", kCompanyB}, {"vehicle_id", kOtherWorkplaceVan}});
    seedCheck("2026-12-15T09:00:00Z", "defectReported", Json{{"driver_id", ben}});

    EXPECT_EQ(submittedTimes(awaitTask(checks().getSubmittedChecks())),
              (QStringList{"2026-12-15T10:00:00.000Z", "2026-12-15T09:00:00.000Z"}));
    // Empty text in either filter must act as no filter. If it were compared literally, it would
    // match no row and the list would come back empty.
    EXPECT_EQ(submittedTimes(awaitTask(checks().getSubmittedChecks(QString(), QString()))).size(),
              2);
    EXPECT_EQ(submittedTimes(awaitTask(checks().getSubmittedChecks(ben))),
              (QStringList{"2026-12-15T09:00:00.000Z"}));
    EXPECT_EQ(submittedTimes(awaitTask(repository.getChecksInRange(
                  *platform::DateTime::parseIso8601("2026-12-15T00:00:00Z"),
                  *platform::DateTime::parseIso8601("2026-12-16T00:00:00Z")))),
              (QStringList{"2026-12-15T10:00:00.000Z", "2026-12-15T09:00:00.000Z"}));
}

TEST_F(WalkaroundCheckRepositoryTest, TheRangeIncludesItsStartAndExcludesItsEnd)
{
    // The rows are seeded oldest first and expected newest first, so the order must come from the
    // repository's read. The 08:00 check sits on the start and is kept, while the 16:00 one sits
    // on the end and is dropped, so adjoining ranges never return a check twice.
    seedCheck("2026-12-15T08:00:00Z");
    seedCheck("2026-12-15T12:00:00Z");
    seedCheck("2026-12-15T16:00:00Z");

    const QList<WalkaroundCheck> checks = awaitTask(
        repository.getChecksInRange(*platform::DateTime::parseIso8601("2026-12-15T08:00:00Z"),
                                    *platform::DateTime::parseIso8601("2026-12-15T16:00:00Z")));
    EXPECT_EQ(submittedTimes(checks),
              (QStringList{"2026-12-15T12:00:00.000Z", "2026-12-15T08:00:00.000Z"}));
}

TEST_F(WalkaroundCheckRepositoryTest, AReadingsRecordHidesOnceItsUsageHasAFullCheck)
{
    const QString usage = QStringLiteral("8a000000-0000-4000-8000-000000000001");
    seed(QStringLiteral("shift_vehicle_usage"),
         Json{{"id", usage},
              {"company_id", kCompanyA},
              {"shift_id", kAmysShift},
              {"driver_id", amy},
              {"vehicle_id", kVan}});
    // All three checks share one usage. This operational readings record is hidden because the
    // usage also has the daily check, even though that check is earlier. The tyre tread record
    // stays, so the rule depends on the template key and not on being a partial record.
    seedCheck("2026-12-15T10:00:00Z", "pass",
              Json{{"template_key", "operational_readings"}, {"shift_vehicle_usage_id", usage}});
    seedCheck("2026-12-15T10:05:00Z", "pass",
              Json{{"template_key", "tyre_tread_readings"}, {"shift_vehicle_usage_id", usage}});
    seedCheck("2026-12-15T09:00:00Z", "pass",
              Json{{"template_key", "daily_plimsorra"}, {"shift_vehicle_usage_id", usage}});

    EXPECT_EQ(submittedTimes(awaitTask(checks().getSubmittedChecks())),
              (QStringList{"2026-12-15T10:05:00.000Z", "2026-12-15T09:00:00.000Z"}));
}

TEST_F(WalkaroundCheckRepositoryTest, AnEmptyIdReadsNothingAndAnotherWorkplacesCheckIsNotFound)
{
    const Json foreign
        = seedCheck("2026-12-15T10:00:00Z", "pass",
                    Json{{"company_id", kCompanyB}, {"vehicle_id", kOtherWorkplaceVan}});
    EXPECT_FALSE(awaitTask(repository.getSubmittedCheckById(QString())).has_value());
    // Must run before the next lookup, which does send a request. The empty log shows that an
    // empty id is answered locally, and also that seeding rows is not logged.
    EXPECT_TRUE(backend().requestLog().isEmpty());
    EXPECT_FALSE(
        awaitTask(repository.getSubmittedCheckById(platform::json::stringAt(foreign, "id")))
            .has_value());
}

TEST_F(WalkaroundCheckRepositoryTest, EndOfUseReadingsLandOnTheUsagesCheckOrNowhere)
{
    const QString usage = QStringLiteral("8a000000-0000-4000-8000-000000000002");
    seed(QStringLiteral("shift_vehicle_usage"),
         Json{{"id", usage},
              {"company_id", kCompanyA},
              {"shift_id", kAmysShift},
              {"driver_id", amy},
              {"vehicle_id", kVan}});
    const Json full
        = seedCheck("2026-12-15T09:00:00Z", "pass", Json{{"shift_vehicle_usage_id", usage}});

    // The readings are written to the check already linked to this usage, whose id comes back with
    // the end values filled in. The AdBlue level that was not given is sent as an explicit null.
    const std::optional<WalkaroundCheck> carrying = awaitTask(
        repository.attachEndOfUseReadings(usage, 84300, FuelLevelReading::half, std::nullopt));
    ASSERT_TRUE(carrying.has_value());
    EXPECT_EQ(carrying->id, platform::json::stringAt(full, "id"));
    EXPECT_EQ(carrying->endMileage, 84300);
    EXPECT_EQ(carrying->endFuelLevel, FuelLevelReading::half);
    const Json params = sentOnceTo(QStringLiteral("attach_end_of_use_readings"));
    EXPECT_EQ(params["p_end_fuel_level"], "half");
    EXPECT_TRUE(params["p_end_adblue_level"].is_null());

    // An empty answer means that no check carries this usage. Here that gives an empty result,
    // whereas the same answer to submit_walkaround is an error.
    answer(QStringLiteral("attach_end_of_use_readings"), Json(""));
    EXPECT_FALSE(awaitTask(repository.attachEndOfUseReadings(usage, 1, std::nullopt, std::nullopt))
                     .has_value());
}

} // namespace

} // namespace walkaround_check_repository_test
