/*
 * Tests the driver compliance repository from the caller's role, through the request it sends, to
 * the values it reads back. The request tests script a reply, run an operation to its end with
 * awaitTask, then compare the parameters recorded for the named backend function. The last test
 * scripts nothing: it seeds rows and runs several reads over them, to show that they agree on each
 * record's status. A reply has to be set before the call that needs it, and signInAs before a call
 * that depends on a particular user.
 */
#include <QDateTime>
#include <QHash>
#include <functional>
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "documents/driver_compliance_repository.h"
#include "platform/errors/errors.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace {

using testsupport::awaitTask;

// Status, expiry date and reminder days are left out, which the row mapper accepts. That makes
// this enough of a reply where the request is what is being tested.
Json recordAnswer()
{
    return Json{{"id", "r1"},
                {"company_id", testsupport::kCompany},
                {"driver_id", "u2"},
                {"compliance_type_id", "t1"},
                {"created_by", "u1"},
                {"created_at", "2026-12-01T08:00:00Z"},
                {"updated_at", "2026-12-01T08:00:00Z"}};
}

// Tests that run office operations without calling signInAs rely on the fixture's starting user
// passing the office check.
class DriverComplianceRepositoryTest : public testsupport::SignedInBackendFixture
{
protected:
    std::unique_ptr<DriverComplianceRepository> compliance = RepositoryFactory::driverCompliance();
};

TEST_F(DriverComplianceRepositoryTest, EachOperationChecksItsRoleBeforeAnythingIsSent)
{
    using Operation = std::function<void(DriverComplianceRepository &)>;
    // Each case pairs an operation with a role it must refuse. Own records need a driver, so that
    // case signs in as office; the other six need office access and sign in as a driver.
    const struct
    {
        const char *name;
        UserRole caller;
        Operation run;
        const char *message;
    } cases[] = {
        {"own records as office", UserRole::office,
         [](DriverComplianceRepository &r) { awaitTask(r.listMyRecords()); },
         "Driver access is required for this operation."},
        {"expiry calendar as driver", UserRole::driver,
         [](DriverComplianceRepository &r) { awaitTask(r.listExpiryCalendar()); },
         "Office access is required for this operation."},
        {"dashboard as driver", UserRole::driver,
         [](DriverComplianceRepository &r) { awaitTask(r.getDashboardSummary()); },
         "Office access is required for this operation."},
        {"new record as driver", UserRole::driver,
         [](DriverComplianceRepository &r) {
             awaitTask(r.upsertRecord(QStringLiteral("t1"), QStringLiteral("u2"), QString()));
         },
         "Office access is required for this operation."},
        {"verification as driver", UserRole::driver,
         [](DriverComplianceRepository &r) {
             awaitTask(r.verifyRecord(ComplianceVerificationAction::approve, QStringLiteral("r1")));
         },
         "Office access is required for this operation."},
        {"archive as driver", UserRole::driver,
         [](DriverComplianceRepository &r) { awaitTask(r.archiveRecord(QStringLiteral("r1"))); },
         "Office access is required for this operation."},
        {"type as driver", UserRole::driver,
         [](DriverComplianceRepository &r) {
             awaitTask(r.upsertComplianceType(std::nullopt, QStringLiteral("x"), std::nullopt, true,
                                              true, true, 0, 30));
         },
         "Office access is required for this operation."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        signInAs(c.caller, c.caller == UserRole::office ? office : amy);
        // The waiting happens inside each lambda, so the refusal is caught whether it is raised by
        // the call itself or while the task is awaited.
        testsupport::expectStateError([&] { c.run(*compliance); }, c.message);
        // This tells a local refusal from one made by the backend, which would have left a request
        // behind.
        EXPECT_TRUE(nothingSent());
    }
}

TEST_F(DriverComplianceRepositoryTest, ADriversOwnRecordsAreAskedForByTheirId)
{
    answer(QStringLiteral("list_driver_compliance_records"), Json::array({recordAnswer()}));
    signInAs(UserRole::driver, amy);
    EXPECT_EQ(awaitTask(compliance->listMyRecords()).size(), 1);
    // The call takes no driver id, so amy's has to come from the session. Comparing dumped JSON
    // also pins the unused filters: a key left out would give different text from one sent as
    // null.
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_driver_compliance_records")).dump(),
              (Json{{"p_driver_id", amy},
                    {"p_status", nullptr},
                    {"p_compliance_type_id", nullptr},
                    {"p_depot_id", nullptr},
                    {"p_company_id", testsupport::kCompany}})
                  .dump());
}

TEST_F(DriverComplianceRepositoryTest, StatusFiltersGoAsTheirWireText)
{
    answer(QStringLiteral("list_driver_compliance_records"), Json::array());
    // An empty reply will do, as the records are not looked at. The status must go as
    // expiring_soon, not in the enumerator's spelling, and the absent driver filter as null.
    awaitTask(compliance->listRecords(std::nullopt, ComplianceRecordStatus::expiringSoon));
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_driver_compliance_records")).dump(),
              (Json{{"p_driver_id", nullptr},
                    {"p_status", "expiring_soon"},
                    {"p_compliance_type_id", nullptr},
                    {"p_depot_id", nullptr},
                    {"p_company_id", testsupport::kCompany}})
                  .dump());
}

TEST_F(DriverComplianceRepositoryTest, WritesSendTheirFixedParameters)
{
    answer(QStringLiteral("verify_driver_compliance_record"), recordAnswer());
    // No notes are given here, yet the parameter must still be sent, as null.
    awaitTask(compliance->verifyRecord(ComplianceVerificationAction::requestEvidence,
                                       QStringLiteral("r1")));
    EXPECT_EQ(sentOnceTo(QStringLiteral("verify_driver_compliance_record")).dump(),
              (Json{{"p_record_id", "r1"},
                    {"p_action", "request_evidence"},
                    {"p_notes", nullptr},
                    {"p_company_id", testsupport::kCompany}})
                  .dump());

    answer(QStringLiteral("upsert_compliance_type"),
           Json{{"id", "t1"},
                {"company_id", testsupport::kCompany},
                {"type_key", "cpc"},
                {"name", "Driver CPC"},
                {"reminder_days", 60},
                {"created_at", "2026-12-01T08:00:00Z"},
                {"updated_at", "2026-12-01T08:00:00Z"}});
    // The three flags are expiry required, evidence required and active. Display order and then
    // reminder days follow, two neighbouring integers that are easy to swap; with 3 and 60, a swap
    // would show in the request below.
    awaitTask(compliance->upsertComplianceType(QStringLiteral("t1"), QStringLiteral("Driver CPC"),
                                               QString(), true, false, true, 3, 60));
    EXPECT_EQ(sentOnceTo(QStringLiteral("upsert_compliance_type")).dump(),
              (Json{{"p_id", "t1"},
                    {"p_name", "Driver CPC"},
                    {"p_description", ""},
                    {"p_requires_expiry", true},
                    {"p_requires_evidence", false},
                    {"p_reminder_days", 60},
                    {"p_active", true},
                    {"p_display_order", 3},
                    {"p_company_id", testsupport::kCompany}})
                  .dump());

    // 42501 is PostgreSQL's code for insufficient privilege. The caller must get the fixed text
    // below instead of the backend's own message.
    refuse(QStringLiteral("archive_driver_compliance_record"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    testsupport::expectStateError(
        [&] { awaitTask(compliance->archiveRecord(QStringLiteral("r1"))); },
        "You do not have permission for this action.");
}

TEST_F(DriverComplianceRepositoryTest, TheSummaryReadsMissingCountsAsZeroAndRefusesText)
{
    // The expired count arrives as 2.0 and must read as the integer 2, while the missing count has
    // no key at all and reads as 0.
    answer(QStringLiteral("get_driver_compliance_dashboard_summary"),
           Json{{"valid", 12}, {"expired", 2.0}, {"drivers_with_issues", 1}});
    const ComplianceDashboardSummary summary = awaitTask(compliance->getDashboardSummary());
    EXPECT_EQ(summary.valid, 12);
    EXPECT_EQ(summary.expired, 2);
    EXPECT_EQ(summary.missing, 0);
    EXPECT_EQ(summary.driversWithIssues, 1);
    EXPECT_EQ(sentOnceTo(QStringLiteral("get_driver_compliance_dashboard_summary")).dump(),
              (Json{{"p_driver_id", nullptr},
                    {"p_depot_id", nullptr},
                    {"p_company_id", testsupport::kCompany}})
                  .dump());

    // A count sent as text is refused even when it spells a number: "3" is neither converted nor
    // treated as absent.
    answer(QStringLiteral("get_driver_compliance_dashboard_summary"), Json{{"missing", "3"}});
    EXPECT_THROW(awaitTask(compliance->getDashboardSummary()), platform::TypeError);
}

TEST_F(DriverComplianceRepositoryTest, ARecordWhoseExpiryHasPassedIsExpiredInEveryRead)
{
    const QString type = QStringLiteral("c1000000-0000-4000-8000-000000000001");
    seed(QStringLiteral("compliance_types"),
         Json{{"id", type}, {"company_id", testsupport::kCompany}, {"name", "Site induction"}});
    // Expiry dates are offsets from the current UTC date, so the rows stay one day past, ten days
    // ahead and forty days past whenever the test runs.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    // Saved as expiring soon before it expired; one still to expire; one put away.
    const struct
    {
        const char *id;
        int days;
        const char *stored;
    } rows[] = {
        {"c2000000-0000-4000-8000-000000000001", -1, "expiring_soon"},
        {"c2000000-0000-4000-8000-000000000002", 10, "expiring_soon"},
        {"c2000000-0000-4000-8000-000000000003", -40, "archived"},
    };
    for (const auto &row : rows)
        seed(QStringLiteral("driver_compliance_records"),
             Json{{"id", row.id},
                  {"company_id", testsupport::kCompany},
                  {"driver_id", amy},
                  {"compliance_type_id", type},
                  {"expiry_date", today.addDays(row.days).toString(Qt::ISODate)},
                  {"status", row.stored},
                  {"created_by", office}});
    // Keyed by record id, so the checks do not depend on the order in which the records are
    // listed.
    QHash<QString, ComplianceRecordStatus> listed;
    for (const DriverComplianceRecord &record : awaitTask(compliance->listRecords()))
        listed.insert(record.id, record.status);
    // The first row is stored as expiring_soon, but its date was yesterday, so it must read as
    // expired. The third is forty days past and still reads as archived: being archived takes
    // precedence over the date.
    EXPECT_EQ(listed.value(QString::fromLatin1(rows[0].id)), ComplianceRecordStatus::expired);
    EXPECT_EQ(listed.value(QString::fromLatin1(rows[1].id)), ComplianceRecordStatus::expiringSoon);
    EXPECT_EQ(listed.value(QString::fromLatin1(rows[2].id)), ComplianceRecordStatus::archived);

    // The filter has to work on the status as read, not as stored. No row is stored as expired,
    // yet the first must come back, and the archived one must stay out although its date has
    // passed.
    const QList<DriverComplianceRecord> expired
        = awaitTask(compliance->listRecords(std::nullopt, ComplianceRecordStatus::expired));
    // Ends the test here on an empty list, where calling front() would be undefined behaviour.
    ASSERT_EQ(expired.size(), 1);
    EXPECT_EQ(expired.front().id, QString::fromLatin1(rows[0].id));

    // The summary must count by the same rule: one expired, one expiring soon, and the archived
    // row in neither.
    const ComplianceDashboardSummary summary = awaitTask(compliance->getDashboardSummary());
    EXPECT_EQ(summary.expired, 1);
    EXPECT_EQ(summary.expiringSoon, 1);

    // Any entry other than the first row is expected to be expiring soon, so an archived record
    // listed with its own status would fail here.
    for (const ComplianceCalendarEntry &entry : awaitTask(compliance->listExpiryCalendar()))
        EXPECT_EQ(entry.status,
                  entry.recordId == QString::fromLatin1(rows[0].id)
                      ? ComplianceRecordStatus::expired
                      : ComplianceRecordStatus::expiringSoon);
}

} // namespace
