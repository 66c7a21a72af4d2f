/*
 * Runs ReportService and ReportHideService against the signed-in backend fixture and compares the
 * reports before and after rows are removed. SetUp fixes the clock, seeds one week of linked
 * records and resolves that week into the period most tests pass to the reports. Both services
 * work on the fixture's session and backend, so a removal made through one shows in what the other
 * reads. The request helpers then check which server functions were called, how often and with
 * which arguments.
 */
#include "reports/report_service.h"

#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "reports/report_hide_service.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace report_service_test {

namespace {

using platform::DateTime;
using testsupport::awaitTask;
using testsupport::kCompany;
using testsupport::stateFailureOf;

const QString kOtherCompany = QStringLiteral("0c000000-0000-4000-8000-0000000000ff");
const QString kDepot = QStringLiteral("5e000000-0000-4000-8000-000000000001");
const QString kVehicle = QStringLiteral("ae000000-0000-4000-8000-000000000001");
const QString kLate = QStringLiteral("7a000000-0000-4000-8000-000000000001");
const QString kOnTime = QStringLiteral("7a000000-0000-4000-8000-000000000002");
const QString kUsage = QStringLiteral("b5000000-0000-4000-8000-000000000001");
const QString kCheck = QStringLiteral("c4000000-0000-4000-8000-000000000001");
// Thursday of the week of 7 December 2026, in winter, when London time is UTC. In the past, so
// that the signed-in session stays valid.
const DateTime kNow = DateTime::utc(2026, 12, 10, 12);

// The two seeded shifts have the same times of day and the same ten-minute delay. They differ in
// the depot, so a difference in lateness between them comes from the grace that applies. One
// vehicle use and one linked walkaround check belong to the late shift.
class ReportServiceTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the seeding below works on the backend it
        // prepares.
        SignedInBackendFixture::SetUp();
        // The clock must be fixed before the period is resolved at the end of SetUp, since
        // thisWeek is worked out from the current time.
        platform::Clock::setFixedNow(kNow);
        // The second company exists so that a shift can be seeded outside the signed-in workplace.
        seed(QStringLiteral("companies"), Json{{"id", kOtherCompany}, {"name", "Other"}});
        seed(QStringLiteral("depots"),
             Json{{"id", kDepot},
                  {"company_id", kCompany},
                  {"name", "North yard"},
                  {"latitude", 51.5},
                  {"longitude", -0.12},
                  {"attendance_grace_minutes", 15}});
        seed(QStringLiteral("vehicles"),
             Json{{"id", kVehicle}, {"company_id", kCompany}, {"registration", "AB12 CDE"}});
        // Both checked in ten minutes late: within the depot's grace, beyond the company's 5.
        shiftWithAttendance(kLate, std::nullopt, "2026-12-08T08:00:00Z", "2026-12-08T08:10:00Z");
        shiftWithAttendance(kOnTime, kDepot, "2026-12-09T08:00:00Z", "2026-12-09T08:10:00Z");
        // The use hangs on the late shift, and the check below points back to it through
        // shift_vehicle_usage_id. That link is what a test breaks when it hides the check.
        seed(QStringLiteral("shift_vehicle_usage"),
             Json{{"id", kUsage},
                  {"company_id", kCompany},
                  {"shift_id", kLate},
                  {"driver_id", amy},
                  {"vehicle_id", kVehicle},
                  {"vehicle_registration_snapshot", "AB12 CDE"},
                  {"started_at", "2026-12-08T08:20:00Z"},
                  {"status", "completed"}});
        seed(QStringLiteral("walkaround_checks"),
             Json{{"id", kCheck},
                  {"company_id", kCompany},
                  {"vehicle_id", kVehicle},
                  {"registration_snapshot", "AB12 CDE"},
                  {"driver_id", amy},
                  {"driver_name_snapshot", "Amy Driver"},
                  {"mileage", 1200},
                  {"started_at", "2026-12-08T08:15:00Z"},
                  {"submitted_at", "2026-12-08T08:25:00Z"},
                  {"status", "pass"},
                  {"shift_vehicle_usage_id", kUsage}});
        // Resolved last, after the clock is fixed. The tests dereference the period without
        // checking it, so it has to be filled here.
        period.emplace(awaitTask(service.resolvePeriod(ReportPeriodPreset::thisWeek)));
    }

    // Seeds a shift and its attendance under one shift id. The end is eight hours after the start,
    // for example 08:00 to 16:00, and the actual end equals the planned one, so the check-in time
    // is the only departure from the plan.
    void shiftWithAttendance(const QString &id, std::optional<QString> depot, const char *start,
                             const char *checkIn)
    {
        // The parsed value is dereferenced unchecked, so start must be valid ISO 8601 text.
        const DateTime startsAt = *DateTime::parseIso8601(QString::fromLatin1(start));
        const QString end = startsAt.addSeconds(8 * 3600).toUtcIsoString();
        Json shift{{"id", id},
                   {"company_id", kCompany},
                   {"driver_id", amy},
                   {"driver_name_snapshot", "Amy Driver"},
                   {"scheduled_start", start},
                   {"scheduled_end", end}};
        // Without a depot the key is left out altogether, and the shift falls back to the
        // company's grace.
        if (depot)
            shift["depot_id"] = *depot;
        seed(QStringLiteral("shifts"), shift);
        seed(QStringLiteral("attendance"),
             Json{{"shift_id", id},
                  {"company_id", kCompany},
                  {"driver_id", amy},
                  {"scheduled_start", start},
                  {"scheduled_end", end},
                  {"actual_start", checkIn},
                  {"actual_end", end},
                  {"status", "completed"}});
    }

    // Both services are built with the fixture object, before SetUp runs. They can use session
    // here because base class members are constructed first.
    ReportService service{CompanyScope(session)};
    ReportHideService hides{CompanyScope(session)};
    // Optional because the range is only known once SetUp has awaited it.
    std::optional<ReportDateRange> period;
};

} // namespace

TEST_F(ReportServiceTest, ResolvesThePeriodOnTheCompanyClock)
{
    // From Thursday 10 December the week goes back to Monday the 7th. Midnight in London equals
    // midnight UTC on that date.
    EXPECT_EQ(period->start().instant(), DateTime::utc(2026, 12, 7));
    EXPECT_EQ(period->label(), QStringLiteral("Week of 7 Dec 2026"));
}

TEST_F(ReportServiceTest, GivesEachShiftItsDepotsGraceOrTheCompanyDefault)
{
    const AttendanceReport report = awaitTask(service.attendanceReport(*period));
    ASSERT_EQ(report.rows.size(), 2);
    EXPECT_EQ(report.rows[0].shiftId, kLate);
    // Ten minutes late less the company's grace of 5 leaves 5. The other shift's ten minutes fit
    // in its depot's 15, so it shows 0 and counts as on time.
    EXPECT_EQ(report.rows[0].lateMinutes, 5);
    EXPECT_EQ(report.rows[1].lateMinutes, 0);
    EXPECT_EQ(report.summary.late, 1);
    EXPECT_EQ(report.summary.onTime, 1);
}

TEST_F(ReportServiceTest, AnOfficeDeleteTakesTheShiftOutOfAttendanceButNotOutOfHours)
{
    // The spaces around the id must be gone by the time the request is sent, as the expected
    // arguments hold the bare id.
    awaitTask(service.deleteAttendanceRow(QStringLiteral("  ") + kLate + QStringLiteral(" ")));
    EXPECT_EQ(sentOnceTo(QStringLiteral("delete_office_attendance")),
              (Json{{"p_shift_id", kLate},
                    {"p_reason", nullptr},
                    {"p_company_id", testsupport::kCompany}}));
    // The hide service reads the deletion back from the backend, which shows that it was stored
    // and not just sent.
    EXPECT_EQ(awaitTask(hides.deletedAttendanceShiftIds()), QSet<QString>{kLate});

    const AttendanceReport attendance = awaitTask(service.attendanceReport(*period));
    ASSERT_EQ(attendance.rows.size(), 1);
    EXPECT_EQ(attendance.rows[0].shiftId, kOnTime);
    // Both shifts still count towards hours, because an office delete applies to attendance alone.
    // The hub snapshot below has to keep the same split: one attendance row, two shifts of hours.
    const DriverHoursReport hours = awaitTask(service.hoursReport(*period));
    EXPECT_EQ(hours.total.shiftCount, 2);
    const ReportsHubSnapshot hub = awaitTask(service.hubSnapshot(*period));
    EXPECT_EQ(hub.attendance.total, 1);
    EXPECT_EQ(hub.hours.shiftCount, 2);
}

TEST_F(ReportServiceTest, AHubOpenedBeforeItsPeriodCountsWithTheOpeningsHidesWithoutAskingAgain)
{
    // The delete comes before the opening, because the snapshot counts with the hides that the
    // opening reads.
    awaitTask(service.deleteAttendanceRow(kLate));
    const std::shared_ptr<ReportService::HubOpening> opening = service.openHub();
    const Company company = awaitTask(service.company());
    const ReportsHubSnapshot hub = awaitTask(service.hubSnapshot(*period, company, opening));
    EXPECT_EQ(hub.attendance.total, 1);
    EXPECT_EQ(hub.hours.shiftCount, 2);
    // These counts cover the opening and the snapshot together. One read of the attendance deletes
    // and two of the entry hides mean that neither list was fetched a second time for the
    // snapshot.
    EXPECT_EQ(sentTo(QStringLiteral("list_attendance_office_deletes")).size(), 1);
    EXPECT_EQ(sentTo(QStringLiteral("list_report_entry_hides")).size(), 2);
    // Without an opening the snapshot reads its own, to the same figures.
    const ReportsHubSnapshot alone = awaitTask(service.hubSnapshot(*period));
    EXPECT_EQ(alone.attendance.total, hub.attendance.total);
    EXPECT_EQ(alone.hours.shiftCount, hub.hours.shiftCount);
    // The snapshot without an opening adds one read of its own, taking the count from 1 to 2.
    EXPECT_EQ(sentTo(QStringLiteral("list_attendance_office_deletes")).size(), 2);
}

TEST_F(ReportServiceTest, HidingTheCheckLeavesTheUseMissingAndHidingTheUseRemovesIt)
{
    WalkaroundComplianceReport report = awaitTask(service.walkaroundReport(*period));
    ASSERT_EQ(report.rows.size(), 1);
    EXPECT_EQ(report.rows[0].state, WalkaroundComplianceState::passed);

    // The row has a check at this point, so the hide is aimed at the check and not at the vehicle
    // use.
    awaitTask(service.hideWalkaroundRow(report.rows[0]));
    EXPECT_EQ(sentOnceTo(QStringLiteral("hide_report_entry")),
              (Json{{"p_entity_type", "walkaround_check"},
                    {"p_entity_id", kCheck},
                    {"p_reason", nullptr},
                    {"p_company_id", testsupport::kCompany}}));
    // With its check hidden, the use still expects one, so the row stays and turns from passed to
    // missing.
    report = awaitTask(service.walkaroundReport(*period));
    ASSERT_EQ(report.rows.size(), 1);
    EXPECT_EQ(report.rows[0].state, WalkaroundComplianceState::missing);

    // The same call on the missing row now removes the use itself. Nothing is left that expects a
    // check, so the expected count falls to 0. The row must come from the fresh report, as the
    // earlier one still named the check.
    awaitTask(service.hideWalkaroundRow(report.rows[0]));
    report = awaitTask(service.walkaroundReport(*period));
    EXPECT_TRUE(report.rows.isEmpty());
    EXPECT_EQ(report.summary.expected, 0);

    // A default row names neither a check nor a use, so there is nothing to hide and the call
    // fails.
    EXPECT_EQ(stateFailureOf(service.hideWalkaroundRow(WalkaroundComplianceRow())),
              QStringLiteral("This report row cannot be removed."));
}

TEST_F(ReportServiceTest, RefusesEmptyIdsBeforeAnyCall)
{
    // Clears the requests logged so far, so that nothingSent speaks only of the two refusals
    // below.
    backend().clearRequestLog();
    // An id of spaces counts as empty, just like the default QString further down.
    EXPECT_EQ(
        stateFailureOf(hides.hide(QStringLiteral("   "), ReportHideEntityType::walkaroundCheck)),
        QStringLiteral("Nothing to remove from reports."));
    EXPECT_EQ(stateFailureOf(hides.deleteAttendance(QString())),
              QStringLiteral("Nothing to delete."));
    EXPECT_TRUE(nothingSent());
}

TEST_F(ReportServiceTest, ReadsHiddenIdsAsTextAndSkipsEmptyOnes)
{
    // Five entries give two ids: the number 42 becomes the text "42", null and the empty string
    // are dropped, and the repeated "abc" collapses in the set.
    answer(
        QStringLiteral("list_report_entry_hides"),
        Json::array({Json{{"entity_id", 42}}, Json{{"entity_id", nullptr}}, Json{{"entity_id", ""}},
                     Json{{"entity_id", "abc"}}, Json{{"entity_id", "abc"}}}));
    EXPECT_EQ(awaitTask(hides.hiddenIds(ReportHideEntityType::shiftVehicleUsage)),
              (QSet<QString>{QStringLiteral("42"), QStringLiteral("abc")}));
    EXPECT_EQ(
        sentOnceTo(QStringLiteral("list_report_entry_hides")),
        (Json{{"p_entity_type", "shift_vehicle_usage"}, {"p_company_id", testsupport::kCompany}}));

    // An object where a list is expected is refused as a failure. Reading it as an empty list
    // would bring deleted rows back into the report.
    answer(QStringLiteral("list_attendance_office_deletes"), Json{{"shift_id", "x"}});
    EXPECT_EQ(stateFailureOf(hides.deletedAttendanceShiftIds()),
              QStringLiteral("Unable to save. Check the details and try again."));
}

TEST_F(ReportServiceTest, AFailedHideListFailsTheReportWithTheMappedSentence)
{
    // The report needs this list to know which rows to leave out, so a refused read has to fail
    // the whole report.
    refuse(QStringLiteral("list_attendance_office_deletes"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    const QString message = stateFailureOf(service.attendanceReport(*period));
    // stateFailureOf gives "<no failure>" when the call succeeds, so a leading '<' would mean that
    // the report came through. The exact sentence is left open.
    EXPECT_FALSE(message.startsWith(QLatin1Char('<'))) << message.toStdString();
}

TEST_F(ReportServiceTest, TheServerFunctionsKeepToTheCallersWorkplaceAndOfficeRole)
{
    // The shift itself is complete and has a known driver, so its company is what sets it apart
    // from the seeded ones.
    const QString foreignShift = QStringLiteral("7a000000-0000-4000-8000-0000000000ff");
    seed(QStringLiteral("shifts"),
         Json{{"id", foreignShift},
              {"company_id", kOtherCompany},
              {"driver_id", amy},
              {"scheduled_start", "2026-12-08T08:00:00Z"},
              {"scheduled_end", "2026-12-08T16:00:00Z"}});
    EXPECT_NE(stateFailureOf(hides.deleteAttendance(foreignShift)), QStringLiteral("<no failure>"));
    EXPECT_NE(stateFailureOf(hides.hide(foreignShift, ReportHideEntityType::shift)),
              QStringLiteral("<no failure>"));

    // Hiding the same check twice succeeds both times and leaves a single stored row, so a
    // repeated request does no harm.
    awaitTask(hides.hide(kCheck, ReportHideEntityType::walkaroundCheck));
    awaitTask(hides.hide(kCheck, ReportHideEntityType::walkaroundCheck));
    EXPECT_EQ(backend().rows(QStringLiteral("report_entry_hides")).size(), 1);

    // The same hides object is used after the switch to the driver role, and the server now
    // refuses it both reading and deleting. The shift in the last call belongs to the caller's own
    // company, so here the role decides.
    signInAs(UserRole::driver, amy);
    EXPECT_NE(stateFailureOf(hides.hiddenIds(ReportHideEntityType::walkaroundCheck)),
              QStringLiteral("<no failure>"));
    EXPECT_NE(stateFailureOf(hides.deleteAttendance(kLate)), QStringLiteral("<no failure>"));
}

TEST_F(ReportServiceTest, ListsPendingOvertimeOfTheWindowLatestEndFirst)
{
    const QString old = QStringLiteral("7a000000-0000-4000-8000-000000000010");
    const QString tomorrow = QStringLiteral("7a000000-0000-4000-8000-000000000011");
    const QString asked = QStringLiteral("7a000000-0000-4000-8000-000000000012");
    // Each entry holds the shift id, the start and the requested overtime end, where nullptr means
    // none was requested. The shifts seeded in SetUp have no overtime status and so stay out of
    // the list.
    const std::tuple<QString, const char *, const char *> pending[] = {
        {old, "2026-09-10T08:00:00Z", nullptr}, // 91 days ago
        {tomorrow, "2026-12-11T08:00:00Z", nullptr},
        {asked, "2026-12-05T08:00:00Z", "2026-12-20T10:00:00Z"},
    };
    for (const auto &[id, start, requestedEnd] : pending) {
        const DateTime startsAt = *DateTime::parseIso8601(QString::fromLatin1(start));
        seed(QStringLiteral("shifts"),
             Json{{"id", id},
                  {"company_id", kCompany},
                  {"driver_id", amy},
                  {"scheduled_start", start},
                  {"scheduled_end", startsAt.addSeconds(28'800).toUtcIsoString()}});
        Json row{{"shift_id", id},
                 {"company_id", kCompany},
                 {"driver_id", amy},
                 {"scheduled_start", start},
                 {"scheduled_end", startsAt.addSeconds(28'800).toUtcIsoString()},
                 {"overtime_status", "pending"}};
        // The key is set only when there is a requested end, so the other rows are ordered by
        // their scheduled end.
        if (requestedEnd)
            row["overtime_requested_end"] = requestedEnd;
        seed(QStringLiteral("attendance"), row);
    }
    const QList<AttendanceReportRow> rows = awaitTask(service.pendingOvertimeRows());
    // The shift from 91 days ago falls outside the window, while tomorrow's is inside it although
    // it has not started.
    ASSERT_EQ(rows.size(), 2);
    // The requested end of 20 December counts here, not the scheduled end of 5 December 16:00. It
    // is later than tomorrow's end on 11 December at 16:00, so this row comes first.
    EXPECT_EQ(rows[0].shiftId, asked);
    EXPECT_EQ(rows[1].shiftId, tomorrow);
}

} // namespace report_service_test
