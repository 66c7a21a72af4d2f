/*
 * Runs SupabaseAttendanceRepository against a local backend and checks both sides of each call:
 * the request that leaves the app and the record or failure that comes back. The fixture fixes the
 * clock, seeds two workplaces and one shift, and selects the first workplace; a test then signs in
 * as the driver or the office user and awaits repository tasks. Server function calls are read
 * from the backend's request log, which has to be cleared between two calls that are inspected.
 * Failures are compared by their message, since writes wrap their errors in AttendanceException
 * while list and range reads let them through.
 */
#include <functional>
#include <gtest/gtest.h>

#include "attendance/attendance_exception.h"
#include "attendance/attendance_rows.h"
#include "attendance/supabase_attendance_repository.h"
#include "backend/repository_factory.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_config_service.h"
#include "localbackend/functions/attendance.h"
#include "platform/errors/errors.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/time/clock.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/fake_session_state.h"

namespace attendance_repository_test {

namespace {

using testsupport::awaitTask;

// Company A is the selected workplace. Company B exists so that a missing workplace filter shows
// up as an extra row.
const QString kCompanyA = QStringLiteral("0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5a");
const QString kCompanyB = QStringLiteral("7c1d9e2f-3a4b-4d5c-8e6f-0a1b2c3d4e5f");
const QString kDepot = QStringLiteral("5e000000-0000-4000-8000-000000000001");
const QString kShift = QStringLiteral("7a000000-0000-4000-8000-000000000001");
const QString kPassword = QStringLiteral("correct horse battery");
// The shift runs 08:00 to 16:00 UTC on the day the tests' clock stands at 07:55.
const platform::DateTime kNow = platform::DateTime::utc(2026, 12, 15, 7, 55);

// Runs the task to its end and turns the outcome into text, so one comparison covers both the kind
// of failure and its message. Another exception type, or no failure, gives a text in angle
// brackets that cannot equal an expected sentence and shows in the test output what happened
// instead.
template <typename T> QString attendanceFailureOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const AttendanceException &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QStringLiteral("<not an AttendanceException: %1>")
            .arg(QString::fromUtf8(error.what()));
    }
    return QStringLiteral("<no failure>");
}

// Leaves out counts_as_overtime and requires_details on purpose: rows made here show what the
// reader fills in when no flag is stored.
Json reasonRow(const char *name, const char *key, int order, bool active)
{
    return Json{{"company_id", kCompanyA},
                {"name", name},
                {"reason_key", key},
                {"display_order", order},
                {"active", active}};
}

// Gives each test a fresh world: Amy drives the one shift, Olive works in the office, and both
// belong to company A. Nobody is signed in after SetUp, which one test relies on to see the
// backend refuse an unknown caller.
class AttendanceRepositoryTest : public testsupport::ConfiguredBackendFixture
{
protected:
    void SetUp() override
    {
        // Has to come first, since the steps below already use the backend.
        ConfiguredBackendFixture::SetUp();
        // Five minutes before the shift starts, so an arrival is accepted unless a test moves the
        // clock.
        platform::Clock::setFixedNow(kNow);
        // These are the working local functions. Tests that need an odd answer register their own
        // under the same name afterwards.
        localbackend::functions::registerAttendanceFunctions(backend());
        // The users come before the rows, because profiles, memberships and the shift store the
        // ids returned here.
        driverId = createUser(QStringLiteral("amy@drivers.example"), kPassword);
        officeId = createUser(QStringLiteral("olive@office.example"), kPassword);
        seed(QStringLiteral("companies"),
             Json::array({Json{{"id", kCompanyA}, {"name", "Alpha Haulage"}},
                          Json{{"id", kCompanyB}, {"name", "Bravo Freight"}}}));
        seed(QStringLiteral("profiles"),
             Json::array({Json{{"id", driverId}, {"display_name", "Amy Driver"}},
                          Json{{"id", officeId}, {"display_name", "Olive Office"}}}));
        seed(QStringLiteral("company_memberships"),
             Json::array(
                 {Json{{"company_id", kCompanyA}, {"user_id", driverId}, {"role", "driver"}},
                  Json{{"company_id", kCompanyA}, {"user_id", officeId}, {"role", "office"}}}));
        // The 150 metre radius decides the arrival tests: 0.0005 degrees of latitude is about 56
        // metres and falls inside, 0.01 degrees is about 1.1 kilometres and falls outside.
        seed(QStringLiteral("depots"),
             Json{{"id", kDepot},
                  {"company_id", kCompanyA},
                  {"name", "North yard"},
                  {"latitude", 51.5},
                  {"longitude", -0.12},
                  {"geofence_radius_metres", 150}});
        seed(QStringLiteral("shifts"),
             Json{{"id", kShift},
                  {"company_id", kCompanyA},
                  {"driver_id", driverId},
                  {"driver_name_snapshot", "Amy Driver"},
                  {"depot_id", kDepot},
                  {"scheduled_start", "2026-12-15T08:00:00Z"},
                  {"scheduled_end", "2026-12-15T16:00:00Z"}});
        // The display orders are deliberately out of sequence, and the highest one in company A,
        // 7, belongs to an inactive reason. Bravo's 20 would disturb both the listing and the
        // numbering of new reasons if it were counted.
        seed(QStringLiteral("late_clock_out_reasons"),
             Json::array(
                 {reasonRow("Loading delay", "loading_delay", 4, true),
                  reasonRow("Traffic", "traffic", 1, true),
                  reasonRow("Old reason", "old_reason", 7, false),
                  Json{{"company_id", kCompanyB}, {"name", "Elsewhere"}, {"display_order", 20}}}));
        configureClient();
        selectWorkplace();
    }

    // Sets what the app believes about the current workplace. Who the backend sees as the caller
    // is decided separately by signIn, so driver tests run with this office membership too.
    void selectWorkplace()
    {
        CompanyMembership membership;
        membership.id = QStringLiteral("9d000000-0000-4000-8000-000000000001");
        membership.companyId = kCompanyA;
        membership.role = UserRole::office;
        session.membership = membership;
    }

    void signIn(const char *email)
    {
        awaitTask(SupabaseClientProvider::client().auth().signInWithPassword(
            QString::fromUtf8(email), kPassword));
        // Signing in makes requests of its own; without this they would still be in the log when a
        // test looks at it.
        backend().clearRequestLog();
    }

    // The parameters of the only server function call logged since the last clear.
    Json sentParams()
    {
        // Stays null when no call was logged. The count below is an EXPECT, so the test goes on
        // after a mismatch and may report further failures that follow from it.
        Json params;
        int calls = 0;
        // Table and sign-in requests may be in the log as well, so only server function paths are
        // counted.
        for (const localbackend::LoggedRequest &request : backend().requestLog()) {
            if (request.path.startsWith(QStringLiteral("/rest/v1/rpc/"))) {
                params = platform::json::parse(QString::fromUtf8(request.body));
                ++calls;
            }
        }
        EXPECT_EQ(calls, 1);
        return params;
    }

    // Looks at the backend's table directly, past the repository's reader, so a default filled in
    // while reading cannot pass for a stored value. Gives null when no row has the id.
    Json storedReason(const QString &id)
    {
        for (const Json &row : backend().rows(QStringLiteral("late_clock_out_reasons"))) {
            if (row.value("id", std::string()) == id.toStdString())
                return row;
        }
        return Json();
    }

    // An arrival at the seeded shift with neither a source event nor a detection time. The task is
    // returned unstarted or running, so each caller must await it.
    QCoro::Task<Json> verifyAt(double latitude, double longitude, double accuracy)
    {
        return repository.verifyArrivalRpc(kShift, latitude, longitude, accuracy,
                                           QStringLiteral("macOS"), std::nullopt, std::nullopt);
    }

    QString driverId;
    QString officeId;
    // Declared before the repository and changed by tests while they run; resetting its membership
    // is how a test takes the workplace away.
    testsupport::FakeSessionState session;
    // Uses the default scope, which follows the session above: tests that reset the membership see
    // the repository refuse to work.
    SupabaseAttendanceRepository repository{CompanyScope()};
};

TEST_F(AttendanceRepositoryTest, ListsTheWorkplacesReasonsByDisplayOrder)
{
    // A member of both workplaces, so that only the app's own scoping keeps Bravo's reason out.
    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", kCompanyB}, {"user_id", officeId}, {"role", "office"}});
    signIn("olive@office.example");
    // Passing false leaves out the inactive reason, and orders 1 and 4 put Traffic before Loading
    // delay although they were seeded the other way round.
    QStringList names;
    for (const LateClockOutReason &reason : awaitTask(repository.listLateClockOutReasons(false)))
        names << reason.name;
    EXPECT_EQ(names, (QStringList{"Traffic", "Loading delay"}));

    const QList<LateClockOutReason> all = awaitTask(repository.listLateClockOutReasons(true));
    // An ASSERT, because last() must not be called on an empty list.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.last().name, "Old reason");
    EXPECT_FALSE(all.last().active);
    EXPECT_EQ(all.last().reasonKey, "old_reason");
    EXPECT_TRUE(all.last().countsAsOvertime) << "no stored flag: the key's default";
    EXPECT_FALSE(all.last().requiresDetails);
}

TEST_F(AttendanceRepositoryTest, ANewReasonGoesAfterTheLastOneWithDefaultsForItsKey)
{
    // The new order is one more than the workplace's highest, inactive reasons included: 7 gives
    // 8, then 8 gives 9. Counting Bravo's 20 would give 21.
    signIn("olive@office.example");
    LateClockOutReasonUpsert traffic;
    traffic.name = QStringLiteral("  Traffic delay ");
    traffic.displayOrder = 2; // not used for a new reason
    const LateClockOutReason created = awaitTask(repository.upsertLateClockOutReason(traffic));
    EXPECT_EQ(created.name, "Traffic delay");
    // The key is made from the trimmed name, so the spaces given around it leave no trace.
    EXPECT_EQ(created.reasonKey, "traffic_delay");
    EXPECT_EQ(created.displayOrder, 8) << "after the inactive 7";
    EXPECT_TRUE(created.countsAsOvertime);
    EXPECT_FALSE(created.requiresDetails);
    EXPECT_EQ(created.companyId, kCompanyA);

    // The name gives the key other, whose defaults are the reverse of an ordinary reason's.
    LateClockOutReasonUpsert other;
    other.name = QStringLiteral("Other");
    const LateClockOutReason otherReason = awaitTask(repository.upsertLateClockOutReason(other));
    EXPECT_FALSE(otherReason.countsAsOvertime);
    EXPECT_TRUE(otherReason.requiresDetails);
    EXPECT_EQ(otherReason.displayOrder, 9);
    // Reads the row itself to show that the defaults were written on creation and not merely
    // supplied on reading.
    const Json stored = storedReason(otherReason.id);
    EXPECT_EQ(stored["counts_as_overtime"], false);
    EXPECT_EQ(stored["requires_details"], true);
}

TEST_F(AttendanceRepositoryTest, ChangingAReasonKeepsItsKeyAndWhatWasNotGiven)
{
    signIn("olive@office.example");
    LateClockOutReasonUpsert create;
    create.name = QStringLiteral("Traffic delay");
    // Not the default for this key. That lets the rename below tell a kept flag from one worked
    // out afresh.
    create.requiresDetails = true;
    const LateClockOutReason created = awaitTask(repository.upsertLateClockOutReason(create));

    LateClockOutReasonUpsert rename;
    // An id makes the upsert a change to that reason. Here displayOrder is used, unlike on
    // creation.
    rename.id = created.id;
    rename.name = QStringLiteral(" Road closure ");
    rename.active = false;
    rename.displayOrder = 3;
    const LateClockOutReason renamed = awaitTask(repository.upsertLateClockOutReason(rename));
    EXPECT_EQ(renamed.id, created.id);
    EXPECT_EQ(renamed.name, "Road closure");
    // Making the key again from the new name would give road_closure. The key stays, so whatever
    // refers to it still matches.
    EXPECT_EQ(renamed.reasonKey, "traffic_delay");
    EXPECT_FALSE(renamed.active);
    EXPECT_EQ(renamed.displayOrder, 3);
    EXPECT_TRUE(renamed.requiresDetails) << "a flag left out is not cleared";
    EXPECT_TRUE(renamed.countsAsOvertime);
}

TEST_F(AttendanceRepositoryTest, TheReasonReaderConvertsNothing)
{
    signIn("olive@office.example");
    // A backend that hands the flag back as it was stored, text included.
    localbackend::TableSchema loose
        = *backend().schema().table(QStringLiteral("late_clock_out_reasons"));
    // A JSON column can hold the text "true" as well as a real flag, which a boolean column could
    // not be relied on to hand back as text.
    for (localbackend::Column &column : loose.columns) {
        if (column.name == QLatin1String("active"))
            column.type = localbackend::ColumnType::Jsonb;
    }
    backend().addTable(loose);
    // Removes the seeded reasons, so the list holds just the row that has no active value.
    backend().clearTable(QStringLiteral("late_clock_out_reasons"));
    seed(QStringLiteral("late_clock_out_reasons"),
         Json{{"company_id", kCompanyA}, {"name", "Other"}, {"reason_key", "other"}});

    const QList<LateClockOutReason> read = awaitTask(repository.listLateClockOutReasons(true));
    ASSERT_EQ(read.size(), 1);
    EXPECT_TRUE(read.first().active) << "no active value reads as active";
    EXPECT_TRUE(read.first().requiresDetails) << "no stored flag: the key's default";
    EXPECT_FALSE(read.first().countsAsOvertime);

    // Added only after the good read: one bad row makes the whole list throw, and the first row
    // could then no longer be checked.
    seed(QStringLiteral("late_clock_out_reasons"),
         Json{{"company_id", kCompanyA}, {"name", "Text flag"}, {"active", "true"}});
    // The type error arrives as it is, not as an AttendanceException, because this is a read.
    EXPECT_THROW(awaitTask(repository.listLateClockOutReasons(true)), platform::TypeError);
}

TEST_F(AttendanceRepositoryTest, WithoutAWorkplaceWritesWrapTheGuardAndReadsRaiseIt)
{
    // With no membership there is no company to write to or read from, and the scope's guard stops
    // both.
    session.membership.reset();
    LateClockOutReasonUpsert reason;
    reason.name = QStringLiteral("Traffic");
    EXPECT_EQ(attendanceFailureOf(repository.upsertLateClockOutReason(reason)),
              "No active workplace selected.");
    EXPECT_THROW(
        {
            try {
                // The inner handler names the mistake if the read were wrapped; a StateError
                // passes it by and reaches EXPECT_THROW.
                awaitTask(repository.listLateClockOutReasons(false));
            } catch (const AttendanceException &) {
                ADD_FAILURE() << "a read is not wrapped";
            }
        },
        platform::StateError);
    // The guard acts before anything is sent, for the write as well as for the read.
    EXPECT_TRUE(backend().requestLog().isEmpty());
}

TEST_F(AttendanceRepositoryTest, VerifyArrivalSendsEveryParameterAndNoDetectionTimeAsNull)
{
    signIn("amy@drivers.example");
    // About 56 metres north of the depot, inside its 150 metre radius.
    const Json result = awaitTask(verifyAt(51.5005, -0.12, 12));
    // Comparing the whole text also pins the order of the parameters, the nulls that are sent and
    // not left out, and the accuracy going out as 12.0 although 12 was passed.
    EXPECT_EQ(sentParams().dump(),
              R"({"p_shift_id":")" + kShift.toStdString()
                  + R"(","p_latitude":51.5005,"p_longitude":-0.12,"p_accuracy_metres":12.0,)"
                    R"("p_platform":"macOS","p_source_event_id":null,"p_detected_at":null})");
    EXPECT_EQ(result["status"], "checked_in");
    EXPECT_EQ(result["depot_name"], "North yard");
    // The record sits inside the answer under attendance and goes through the same mapper as a
    // table row.
    const AttendanceRecord record = SupabaseRowMappers::attendanceFromRow(result["attendance"]);
    // With no detection time sent, the start is the backend's own time, 07:55.
    EXPECT_EQ(record.actualStart, kNow);
    EXPECT_EQ(record.checkInMethod, AttendanceMethod::geofence);
    EXPECT_EQ(record.status, AttendanceStatus::arrived);

    // Without this the log would hold two calls, and sentParams expects exactly one.
    backend().clearRequestLog();
    // A given detection time is sent as UTC text with milliseconds.
    const platform::DateTime detected = platform::DateTime::utc(2026, 12, 15, 7, 54, 30);
    awaitTask(repository.verifyArrivalRpc(kShift, 51.5, -0.12, 5, QStringLiteral("macOS"),
                                          QStringLiteral("geofence_auto_") + kShift, detected));
    const Json again = sentParams();
    EXPECT_EQ(again["p_source_event_id"], ("geofence_auto_" + kShift).toStdString());
    EXPECT_EQ(again["p_detected_at"], "2026-12-15T07:54:30.000Z");
}

TEST_F(AttendanceRepositoryTest, TheLocalVerificationAnswersEachOutcome)
{
    signIn("amy@drivers.example");
    // The order matters. The refusals come first and must leave no record behind, or the later
    // check-in would answer already_checked_in.
    EXPECT_EQ(awaitTask(verifyAt(51.51, -0.12, 10))["status"], "outside_geofence");
    // The position is the depot itself, so the accuracy of 250 metres alone causes the refusal.
    EXPECT_EQ(awaitTask(verifyAt(51.5, -0.12, 250))["status"], "poor_accuracy");
    // Latitude ends at 90 degrees, so 95 is no place at all.
    EXPECT_EQ(awaitTask(verifyAt(95, -0.12, 10))["status"], "invalid_location");
    EXPECT_EQ(awaitTask(verifyAt(51.5, -0.12, 10))["status"], "checked_in");
    const Json repeated = awaitTask(verifyAt(51.5, -0.12, 10));
    EXPECT_EQ(repeated["status"], "already_checked_in");
    // One row after five calls: the three refusals stored nothing, and the repeat did not add a
    // second record.
    EXPECT_EQ(backend().rows(QStringLiteral("attendance")).size(), 1);

    // 06:00 is 120 minutes before the 08:00 start, while arrivals are taken from 07:30. The
    // earlier record is cleared so that it cannot decide the answer.
    platform::Clock::setFixedNow(platform::DateTime::utc(2026, 12, 15, 6));
    backend().clearTable(QStringLiteral("attendance"));
    EXPECT_EQ(awaitTask(verifyAt(51.5, -0.12, 10))["status"], "not_eligible")
        << "two hours early is before the 30-minute window";
}

TEST_F(AttendanceRepositoryTest, AnArrivalAnswerThatIsNoObjectFailsAsAnAttendanceException)
{
    // Replaces the working function. Nobody needs to sign in, as the replacement does not look at
    // its caller. A list is refused even though it holds an object: the answer is not unpacked.
    backend().registerRpc(QStringLiteral("verify_arrival"), [](const localbackend::RpcCall &) {
        return Json::array({Json::object()});
    });
    EXPECT_EQ(attendanceFailureOf(verifyAt(51.5, -0.12, 10)),
              "Unexpected verify_arrival response.");
    // Registering the name again puts this answer in place of the list.
    backend().registerRpc(QStringLiteral("verify_arrival"),
                          [](const localbackend::RpcCall &) { return Json(); });
    EXPECT_EQ(attendanceFailureOf(verifyAt(51.5, -0.12, 10)),
              "Unexpected verify_arrival response.");
}

TEST_F(AttendanceRepositoryTest, BackendRefusalsBecomeTheMappersSentence)
{
    // Nobody signed in: the local function refuses the caller as the hosted one does (42501).
    EXPECT_EQ(attendanceFailureOf(verifyAt(51.5, -0.12, 10)),
              "You do not have permission for this action.");
    // Now the caller is known, but the shift belongs to Amy, so the answer changes from a missing
    // permission to a shift that is not found.
    signIn("olive@office.example");
    EXPECT_EQ(attendanceFailureOf(verifyAt(51.5, -0.12, 10)), "Shift not found.")
        << "someone else's shift";
    // With the configuration gone the failure arises in the app, before the backend is asked, and
    // it still comes out as an AttendanceException.
    SupabaseConfigService::resetForTests();
    EXPECT_EQ(attendanceFailureOf(verifyAt(51.5, -0.12, 10)),
              "Supabase client requested before SupabaseConfigService initialization.");
}

TEST_F(AttendanceRepositoryTest, DecidingOvertimeAnswersTheRecordAsTheBackendKeepsIt)
{
    // Overtime is waiting for a decision, with 17:30 asked for, 90 minutes past the planned end.
    seed(QStringLiteral("attendance"),
         Json{{"shift_id", kShift},
              {"company_id", kCompanyA},
              {"driver_id", driverId},
              {"scheduled_start", "2026-12-15T08:00:00Z"},
              {"scheduled_end", "2026-12-15T16:00:00Z"},
              {"overtime_status", "pending"},
              {"overtime_requested_end", "2026-12-15T17:30:00Z"}});
    signIn("olive@office.example");

    // A refusal has no approved end, which must go out as null.
    const AttendanceRecord declined = awaitTask(repository.decideOvertime(
        kShift, false, std::nullopt, QStringLiteral("Not agreed in advance")));
    const Json params = sentParams();
    // The note is sent before the approved end, the reverse of the method's argument order.
    EXPECT_EQ(params.dump(),
              R"({"p_shift_id":")" + kShift.toStdString()
                  + R"(","p_approve":false,"p_note":"Not agreed in advance",)"
                    R"("p_approved_end":null})");
    EXPECT_EQ(declined.overtimeStatus, OvertimeStatus::declined);
    // The caller's id and the decision time are not among the parameters; the backend adds them
    // from the sign-in and its clock.
    EXPECT_EQ(declined.overtimeDecidedBy, officeId);
    EXPECT_EQ(declined.overtimeDecisionNote, "Not agreed in advance");
    EXPECT_EQ(declined.overtimeDecidedAt, kNow);

    backend().clearRequestLog();
    const platform::DateTime approvedEnd = platform::DateTime::utc(2026, 12, 15, 17);
    // Decides the same record again, from declined to approved, so an earlier decision does not
    // block a later one.
    const AttendanceRecord approved
        = awaitTask(repository.decideOvertime(kShift, true, approvedEnd, std::nullopt));
    EXPECT_EQ(sentParams()["p_approved_end"], "2026-12-15T17:00:00.000Z");
    EXPECT_EQ(approved.overtimeStatus, OvertimeStatus::approved);
    // The approved 17:00 replaces the requested 17:30 in the same field.
    EXPECT_EQ(approved.overtimeRequestedEnd, approvedEnd);
}

TEST_F(AttendanceRepositoryTest, AnOvertimeAnswerThatIsNoObjectIsUnexpected)
{
    // The list holds an object with the right shift id, so it is the list itself that is refused.
    backend().registerRpc(QStringLiteral("decide_attendance_overtime"),
                          [](const localbackend::RpcCall &call) {
                              return Json::array({Json{{"shift_id", call.params["p_shift_id"]}}});
                          });
    EXPECT_EQ(
        attendanceFailureOf(repository.decideOvertime(kShift, true, std::nullopt, std::nullopt)),
        "Unexpected attendance RPC response.");
}

TEST_F(AttendanceRepositoryTest, TheDriversWritesSendEveryParameterWithAbsentValuesAsNull)
{
    signIn("amy@drivers.example");
    // The position is optional for manual calls but is given here; the clock-out below covers the
    // absent values.
    const AttendanceRecord in = awaitTask(repository.manualCheckIn(
        kShift, 51.5, -0.12, 8.5, QStringLiteral("macOS"), QStringLiteral("Phone GPS slow")));
    EXPECT_EQ(sentParams().dump(),
              R"({"p_shift_id":")" + kShift.toStdString()
                  + R"(","p_latitude":51.5,"p_longitude":-0.12,"p_accuracy_metres":8.5,)"
                    R"("p_platform":"macOS","p_manual_reason":"Phone GPS slow"})");
    EXPECT_EQ(in.checkInMethod, AttendanceMethod::manual);
    EXPECT_EQ(in.actualStart, kNow);

    backend().clearRequestLog();
    // Nine hours after 07:55 is 16:55, 55 minutes past the planned end, late enough for the
    // clock-out to become overtime awaiting a decision.
    platform::Clock::setFixedNow(kNow.addSeconds(9 * 3600));
    const AttendanceRecord out = awaitTask(repository.manualCheckOut(
        kShift, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("macOS"),
        QStringLiteral("Traffic"), QStringLiteral("traffic"), std::nullopt));
    // The three absent position values and the absent details are still sent, each as null.
    EXPECT_EQ(sentParams().dump(),
              R"({"p_shift_id":")" + kShift.toStdString()
                  + R"(","p_latitude":null,"p_longitude":null,"p_accuracy_metres":null,)"
                    R"("p_platform":"macOS","p_manual_reason":"Traffic","p_reason_key":"traffic",)"
                    R"("p_reason_details":null})");
    EXPECT_EQ(out.checkOutMethod, AttendanceMethod::manual);
    EXPECT_EQ(out.overtimeStatus, OvertimeStatus::pending);
    EXPECT_EQ(out.overtimeReasonKey, "traffic");

    backend().clearRequestLog();
    // Works on the record left by the calls above, so it has to stay after the check-in.
    awaitTask(repository.setLateClockInReason(kShift, QStringLiteral("Roadworks")));
    EXPECT_EQ(sentParams().dump(),
              R"({"p_shift_id":")" + kShift.toStdString() + R"(","p_reason":"Roadworks"})");
}

TEST_F(AttendanceRepositoryTest, AGeofenceClockOutSendsTheActualEndAsUtcText)
{
    signIn("amy@drivers.example");
    // Checks in first, so that there is an open record to clock out of. The log is then cleared of
    // that call.
    awaitTask(verifyAt(51.5, -0.12, 10));
    backend().clearRequestLog();
    const platform::DateTime end = platform::DateTime::utc(2026, 12, 15, 16, 4);
    // The end is handed over in local time on purpose: the request must carry the same instant in
    // UTC. The position is about 1.1 kilometres from the depot, as it would be on leaving the
    // zone.
    const AttendanceRecord record = awaitTask(repository.geofenceClockOut(
        kShift, end.toLocal(), 51.51, -0.12, 14, QStringLiteral("macOS")));
    const Json params = sentParams();
    EXPECT_EQ(params["p_actual_end"], "2026-12-15T16:04:00.000Z");
    EXPECT_EQ(params["p_accuracy_metres"], 14.0);
    // The record ends at the 16:04 that was sent and not at the backend's clock, which still
    // stands at 07:55.
    EXPECT_EQ(record.actualEnd, end);
    EXPECT_EQ(record.checkOutMethod, AttendanceMethod::geofence);
}

TEST_F(AttendanceRepositoryTest, AnOfficeAdjustmentOfTheEndAloneSendsNoStart)
{
    signIn("olive@office.example");
    const platform::DateTime end = platform::DateTime::utc(2026, 12, 15, 16, 30);
    // No attendance was recorded for this shift beforehand, yet the adjustment answers with a
    // record.
    const AttendanceRecord record = awaitTask(
        repository.officeAdjust(kShift, std::nullopt, end, QStringLiteral("Forgot to clock out")));
    const Json params = sentParams();
    // The missing start is sent as null, and the record keeps it absent instead of taking the
    // planned 08:00.
    EXPECT_TRUE(params["p_actual_start"].is_null());
    EXPECT_EQ(params["p_actual_end"], "2026-12-15T16:30:00.000Z");
    EXPECT_EQ(params["p_reason"], "Forgot to clock out");
    EXPECT_EQ(record.actualEnd, end);
    EXPECT_FALSE(record.actualStart.has_value());
    EXPECT_TRUE(record.officeAdjusted);
    // The office user comes from the sign-in; the call has no parameter for it.
    EXPECT_EQ(record.adjustedBy, officeId);
}

TEST_F(AttendanceRepositoryTest, AWriteAnsweredWithAListFailsEvenWhenTheListHoldsARecord)
{
    // Carries the ids and planned times a record needs, so the list around it is the reason for
    // the failure.
    const Json record{{"shift_id", kShift},
                      {"company_id", kCompanyA},
                      {"driver_id", "d"},
                      {"scheduled_start", "2026-12-15T08:00:00Z"},
                      {"scheduled_end", "2026-12-15T16:00:00Z"}};
    // Keeps its own copy of the record for when the function is called.
    backend().registerRpc(
        QStringLiteral("manual_check_in"),
        [record](const localbackend::RpcCall &) { return Json::array({record}); });
    backend().registerRpc(QStringLiteral("set_late_clock_in_reason"),
                          [](const localbackend::RpcCall &) { return Json(); });
    EXPECT_EQ(attendanceFailureOf(repository.manualCheckIn(kShift, std::nullopt, std::nullopt,
                                                           std::nullopt, QStringLiteral("macOS"),
                                                           std::nullopt)),
              "Unexpected attendance RPC response.");
    EXPECT_EQ(attendanceFailureOf(repository.setLateClockInReason(kShift, QStringLiteral("x"))),
              "Unexpected attendance RPC response.");
    // A third write, this time failing before the request, to show that it is wrapped in the same
    // way.
    SupabaseConfigService::resetForTests();
    EXPECT_EQ(attendanceFailureOf(
                  repository.officeAdjust(kShift, std::nullopt, std::nullopt, QStringLiteral("x"))),
              "Supabase client requested before SupabaseConfigService initialization.");
}

TEST_F(AttendanceRepositoryTest, TheWorkplaceRangeIncludesItsStartAndExcludesItsEnd)
{
    // The planned end is the same for each row, so only the start and the company can decide what
    // is found.
    const auto record = [this](const char *shift, const QString &company, const char *start) {
        return Json{{"shift_id", shift},
                    {"company_id", company},
                    {"driver_id", driverId},
                    {"scheduled_start", start},
                    {"scheduled_end", "2026-12-16T23:00:00Z"}};
    };
    // Seeded with the noon record first, so the expected order comes from sorting by start and not
    // from insertion.
    seed(QStringLiteral("attendance"),
         Json::array(
             {record("7a000000-0000-4000-8000-000000000003", kCompanyA, "2026-12-15T12:00:00Z"),
              record("7a000000-0000-4000-8000-000000000002", kCompanyA, "2026-12-15T06:00:00Z"),
              record("7a000000-0000-4000-8000-000000000004", kCompanyA, "2026-12-16T06:00:00Z"),
              record("7a000000-0000-4000-8000-000000000005", kCompanyB, "2026-12-15T09:00:00Z")}));
    // An office member of both workplaces: only the app's scoping keeps Bravo's record out.
    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", kCompanyB}, {"user_id", officeId}, {"role", "office"}});
    signIn("olive@office.example");
    QStringList shifts;
    // The range is 06:00 to 06:00 the next day. Record 2 starts exactly at the beginning and is
    // in, 4 starts exactly at the end and is out, 3 lies between, and 5 belongs to Bravo.
    for (const AttendanceRecord &found : awaitTask(repository.getCompanyAttendanceInRange(
             platform::DateTime::utc(2026, 12, 15, 6), platform::DateTime::utc(2026, 12, 16, 6))))
        shifts << found.shiftId.right(1);
    EXPECT_EQ(shifts, (QStringList{"2", "3"}));

    QStringList byId;
    // Looking up by id has no time range, so record 4 is found here. Record 5 is asked for by name
    // and is still held back by the workplace.
    for (const AttendanceRecord &found : awaitTask(repository.getAttendanceForShiftIds(
             {"7a000000-0000-4000-8000-000000000004", "7a000000-0000-4000-8000-000000000005"})))
        byId << found.shiftId.right(1);
    EXPECT_EQ(byId, QStringList{"4"}) << "another workplace's record is not read";
}

TEST_F(AttendanceRepositoryTest, NoShiftIdsAnswerNothingWithoutAskingEvenForTheWorkplace)
{
    session.membership.reset();
    // An empty list is answered before the workplace is looked up; otherwise the missing
    // membership would raise here as it does for the range below.
    EXPECT_TRUE(awaitTask(repository.getAttendanceForShiftIds({})).isEmpty());
    EXPECT_TRUE(backend().requestLog().isEmpty());
    EXPECT_THROW(awaitTask(repository.getCompanyAttendanceInRange(kNow, kNow.addDays(1))),
                 platform::StateError);
}

TEST_F(AttendanceRepositoryTest, TheFactoryBuildsTheRepositoryOverTheGivenScope)
{
    signIn("olive@office.example");
    // The scope is given the session explicitly here, where the fixture's repository uses the
    // default one.
    const auto built = RepositoryFactory::attendance(CompanyScope(session));
    // Stops the test if the factory returned nothing or another kind of repository, before the
    // pointer is used.
    ASSERT_NE(dynamic_cast<SupabaseAttendanceRepository *>(built.get()), nullptr);
    // Two is the number of active reasons in company A, so the given scope is really in use.
    EXPECT_EQ(awaitTask(built->listLateClockOutReasons(false)).size(), 2);
}

} // namespace

} // namespace attendance_repository_test
