/*
 * Checks the compliance dashboard from the JSON answers up to the service: how trends are read,
 * which parameters go out, how risks lower the scores and which errors reach the caller. Most
 * tests seed rows and let the local backend compute the answer, while some set a fixed answer or a
 * refusal for one function to show how the client deals with it. The service fills in page size,
 * granularity and dismissal reason itself, so the tests compare whole requests. The last test
 * calls the repository directly, to show that a driver is turned away before a request is made.
 */
#include <functional>
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "documents/compliance_dashboard_repository.h"
#include "documents/compliance_dashboard_service.h"
#include "documents/compliance_score_rows.h"
#include "platform/errors/errors.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace {

using platform::DateTime;
using testsupport::awaitTask;

// The period runs from 1 November to 1 December 2026 in UTC. The seeded risks are detected on 10
// November, inside it.
const DateTime kFrom = DateTime::utc(2026, 11, 1);
const DateTime kTo = DateTime::utc(2026, 12, 1);

// Offers the service and the repository beneath it on a signed-in backend, with helpers that seed
// risks and look up their ids.
class ComplianceDashboardTest : public testsupport::SignedInBackendFixture
{
protected:
    // Puts all risks into the maintenance category, so that the score tests can tell which
    // category must drop.
    void seedRisks(int count, const char *severity = "medium")
    {
        Json rows = Json::array();
        for (int i = 0; i < count; ++i) {
            rows.push_back(Json{{"company_id", testsupport::kCompany},
                                {"category", "maintenance"},
                                {"severity", severity},
                                {"title", QStringLiteral("Risk %1").arg(i)},
                                {"detected_at", "2026-11-10T08:00:00Z"}});
        }
        seed(QStringLiteral("compliance_risks"), rows);
    }

    // The seeded rows carry no id, so the one the backend gave has to be read back. At least one
    // risk must have been seeded before.
    QString firstRiskId() const
    {
        // backend() cannot be called on a const fixture, hence the cast. The rows are just read.
        return platform::json::stringAt(const_cast<ComplianceDashboardTest *>(this)
                                            ->backend()
                                            .rows(QStringLiteral("compliance_risks"))
                                            .front(),
                                        "id");
    }

    // For the test that has to reach the operations without the service in between.
    std::unique_ptr<ComplianceDashboardRepository> repository
        = RepositoryFactory::complianceDashboard();
    ComplianceDashboardService service;
};

} // namespace

TEST(ComplianceTrendReading, PointsAreReadInOrderAndAMissingListIsAnEmptyTrend)
{
    // A missing list and a null list both mean an empty trend and not an error. Whole scores and
    // fractions are both read as doubles, so 81 equals 81.0.
    const struct
    {
        const char *name;
        Json answer;
        QList<ComplianceTrendPoint> want;
    } cases[] = {
        {"no points key", Json{{"granularity", "weekly"}}, {}},
        {"points null", Json{{"points", nullptr}}, {}},
        {"a bare date is that day's local midnight, a date-time keeps its instant",
         Json{{"points",
               {{{"period", "2026-11-02"}, {"overall_score", 81}},
                {{"period", "2026-11-09T00:00:00Z"}, {"overall_score", 77.5}}}}},
         {{DateTime::local(2026, 11, 2), 81.0}, {DateTime::utc(2026, 11, 9), 77.5}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SupabaseRowMappers::complianceTrendFromJson(c.answer), c.want);
    }
}

// One bad point throws instead of being skipped, so a caller never gets a trend with a silent gap.
// The score "81" as text is refused too and not converted.
TEST(ComplianceTrendReading, AMalformedPointFailsTheWholeTrend)
{
    const struct
    {
        const char *name;
        Json answer;
    } cases[] = {
        {"points not a list", Json{{"points", {{"period", "2026-11-02"}}}}},
        {"a point that is not an object", Json{{"points", {81}}}},
        {"no period", Json{{"points", {{{"overall_score", 81}}}}}},
        {"no score", Json{{"points", {{{"period", "2026-11-02"}}}}}},
        {"score as text", Json{{"points", {{{"period", "2026-11-02"}, {"overall_score", "81"}}}}}},
        {"period not a date", Json{{"points", {{{"period", "week 45"}, {"overall_score", 81}}}}}},
        {"answer not an object", Json::array()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(SupabaseRowMappers::complianceTrendFromJson(c.answer), platform::Error);
    }
}

TEST_F(ComplianceDashboardTest, TheWeeklyTrendIsAskedForThePeriodInUtcAndReadFromTheSnapshots)
{
    // Seeded with the later week first and with one snapshot before the period. The result must be
    // in date order and leave the October one out.
    seed(QStringLiteral("compliance_score_snapshots"),
         Json::array({Json{{"company_id", testsupport::kCompany},
                           {"period", "2026-11-16"},
                           {"overall_score", 70}},
                      Json{{"company_id", testsupport::kCompany},
                           {"period", "2026-11-09"},
                           {"overall_score", 64.5}},
                      Json{{"company_id", testsupport::kCompany},
                           {"period", "2026-10-01"},
                           {"overall_score", 10}}}));
    // One o'clock at an offset of +01:00 is midnight in UTC, so p_from has to go out as
    // 2026-11-01T00:00:00.000Z. Sending the local clock time would shift the period by an hour.
    const QList<ComplianceTrendPoint> trend = awaitTask(service.getTrends(
        DateTime::parseIso8601(QStringLiteral("2026-11-01T01:00:00+01:00")).value(), kTo));
    EXPECT_EQ(sentOnceTo(QStringLiteral("get_compliance_trends")).dump(),
              (Json{{"p_from", "2026-11-01T00:00:00.000Z"},
                    {"p_to", "2026-12-01T00:00:00.000Z"},
                    {"p_granularity", "weekly"},
                    {"p_company_id", testsupport::kCompany}})
                  .dump());
    // The snapshots hold bare dates, which are read as local midnight, so the expected points are
    // built with local() and not utc().
    EXPECT_EQ(trend,
              (QList<ComplianceTrendPoint>{{DateTime::local(2026, 11, 9), 64.5},
                                           {DateTime::local(2026, 11, 16), 70.0}}));
}

TEST_F(ComplianceDashboardTest, TheRiskListIsOnlyEverTheFirstTwentyRisks)
{
    // More than one page, so that the limit has an effect.
    seedRisks(35);
    const ComplianceRiskListPage page = awaitTask(service.listRiskItems(kFrom, kTo));
    EXPECT_EQ(page.items.size(), 20);
    // The caller gives just the period. The service adds a limit of 20 and an offset of 0, and
    // filters that are not set go out as null instead of being left out.
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_compliance_risk_items")).dump(),
              (Json{{"p_from", "2026-11-01T00:00:00.000Z"},
                    {"p_to", "2026-12-01T00:00:00.000Z"},
                    {"p_depot_id", nullptr},
                    {"p_severity", nullptr},
                    {"p_category", nullptr},
                    {"p_status", nullptr},
                    {"p_limit", 20},
                    {"p_offset", 0},
                    {"p_company_id", testsupport::kCompany}})
                  .dump());
}

TEST_F(ComplianceDashboardTest, AServerIgnoringTheLimitStillGivesAPageOfTwenty)
{
    Json risks = Json::array();
    for (int i = 0; i < 35; ++i) {
        risks.push_back(Json{{"risk_id", QStringLiteral("r%1").arg(i)},
                             {"company_id", testsupport::kCompany},
                             {"title", "Overdue inspection"},
                             {"detected_at", "2026-11-10T08:00:00Z"}});
    }
    // A fixed answer of 35 rows stands in for a backend that does not apply p_limit.
    answer(QStringLiteral("list_compliance_risk_items"), risks);
    const ComplianceRiskListPage page = awaitTask(service.listRiskItems(kFrom, kTo));
    // The client cuts the answer itself and keeps the first rows in their order, r0 to r19.
    ASSERT_EQ(page.items.size(), 20);
    EXPECT_EQ(page.items.front().riskId, QStringLiteral("r0"));
    EXPECT_EQ(page.items.back().riskId, QStringLiteral("r19"));
}

TEST_F(ComplianceDashboardTest, DismissingSendsTheReviewedReasonAndTakesTheRiskOffTheList)
{
    seedRisks(2);
    const QString riskId = firstRiskId();
    awaitTask(service.dismissRisk(riskId));
    // dismissRisk() takes just the id, so this reason comes from the service.
    EXPECT_EQ(sentOnceTo(QStringLiteral("dismiss_compliance_risk")).dump(),
              (Json{{"p_risk_id", riskId},
                    {"p_reason", "Low priority \u2014 reviewed"},
                    {"p_company_id", testsupport::kCompany}})
                  .dump());
    // Two risks were seeded and the first is dismissed, so the last row is the other one.
    awaitTask(service.acknowledgeRisk(
        platform::json::stringAt(backend().rows(QStringLiteral("compliance_risks")).back(), "id")));
    // An acknowledgement without notes sends the parameter as null.
    EXPECT_TRUE(sentOnceTo(QStringLiteral("acknowledge_compliance_risk"))["p_notes"].is_null());

    const ComplianceRiskListPage page = awaitTask(service.listRiskItems(kFrom, kTo));
    // Dismissing takes a risk off the list, while acknowledging leaves it there with a new status.
    // That makes one item out of two.
    ASSERT_EQ(page.items.size(), 1);
    EXPECT_EQ(page.items.front().status, ComplianceRiskStatus::acknowledged);
}

TEST_F(ComplianceDashboardTest, RiskDecisionsAndTheSettingsUpdateFailWithTheSentenceToShow)
{
    using Operation = std::function<void(ComplianceDashboardService &)>;
    const struct
    {
        // The backend function to refuse, which must be the one that the operation beside it
        // calls.
        const char *function;
        Operation run;
    } cases[] = {
        {"acknowledge_compliance_risk",
         [](ComplianceDashboardService &s) { awaitTask(s.acknowledgeRisk(QStringLiteral("r1"))); }},
        {"dismiss_compliance_risk",
         [](ComplianceDashboardService &s) { awaitTask(s.dismissRisk(QStringLiteral("r1"))); }},
        {"update_compliance_dashboard_settings",
         [](ComplianceDashboardService &s) {
             awaitTask(s.updateSettings(7, 14, false, true, false));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.function);
        // The backend's own text must not reach the user: the expected error below is a state
        // error with a sentence fit to show.
        refuse(QString::fromLatin1(c.function), QStringLiteral("permission denied for function"),
               QStringLiteral("42501"));
        testsupport::expectStateError([&] { c.run(service); },
                                      "You do not have permission for this action.");
    }
}

// Reads differ from the decisions and the settings update: their errors are not turned into a
// sentence, so the caller sees the original type.
TEST_F(ComplianceDashboardTest, ReadsPassTheBackendsOwnFailureOn)
{
    refuse(QStringLiteral("get_compliance_dashboard_overview"), QStringLiteral("boom"),
           QStringLiteral("XX000"));
    EXPECT_THROW(awaitTask(service.getOverview(kFrom, kTo)), platform::RestError);
    // The request succeeds, but its point has no score. The reader's type error comes through the
    // service unchanged.
    answer(QStringLiteral("get_compliance_trends"), Json{{"points", {{{"period", "2026-11-02"}}}}});
    EXPECT_THROW(awaitTask(service.getTrends(kFrom, kTo)), platform::TypeError);
}

TEST_F(ComplianceDashboardTest, TheSettingsUpdateSendsExactlyItsFiveSettings)
{
    // This test seeds no settings row, so 7 days is what a workplace gets before it has changed
    // anything.
    const ComplianceDashboardSettings before = awaitTask(service.getSettings());
    EXPECT_EQ(before.idleVehicleDays, 7);
    // The arguments go by position, and three of them are booleans. The named parameters below
    // show that none has been swapped with its neighbour.
    const ComplianceDashboardSettings after
        = awaitTask(service.updateSettings(10, 21, true, false, true));
    EXPECT_EQ(sentOnceTo(QStringLiteral("update_compliance_dashboard_settings")).dump(),
              (Json{{"p_idle_vehicle_days", 10},
                    {"p_incident_investigation_target_days", 21},
                    {"p_pmi_warning_affects_score", true},
                    {"p_show_low_severity_risks", false},
                    {"p_driver_notes_aggregate_enabled", true},
                    {"p_company_id", testsupport::kCompany}})
                  .dump());
    EXPECT_EQ(after.idleVehicleDays, 10);
    EXPECT_EQ(after.incidentInvestigationTargetDays, 21);
    EXPECT_TRUE(after.pmiWarningAffectsScore);
    EXPECT_FALSE(after.showLowSeverityRisks);
    EXPECT_TRUE(after.driverNotesAggregateEnabled);
    // The weights are not part of the update and must come through it unchanged.
    EXPECT_EQ(after.categoryWeights, before.categoryWeights);
}

TEST_F(ComplianceDashboardTest, TheOverviewScoresTheOpenRisks)
{
    seedRisks(1, "critical");
    seedRisks(1, "low");
    const ComplianceDashboardOverview overview = awaitTask(service.getOverview(kFrom, kTo));
    // No category has this score, so if maintenance were missing from the answer the check below
    // would fail instead of passing by chance.
    double maintenance = -1;
    for (const ComplianceCategoryScore &category : overview.categoryScores) {
        if (category.key == ComplianceCategoryKey::maintenance)
            maintenance = category.score;
    }
    // Without risks a category stands at 100. The critical and the low risk together take 16
    // points off maintenance.
    EXPECT_EQ(maintenance, 84);
    // Nine categories at 100 and one at 84, weighed alike.
    EXPECT_EQ(overview.overallScore, 98.4);
    EXPECT_EQ(overview.band, ComplianceScoreBand::excellent);
}

TEST_F(ComplianceDashboardTest, TheOverallScoreIsItsCategoriesWeightedAsTheSettingsWeighThem)
{
    // Four critical risks bring maintenance down to 40, while the other categories have none and
    // stay at 100.
    seedRisks(4, "critical");
    const struct
    {
        const char *name;
        // A category that is not named here weighs nothing: with maintenance alone at 5, the
        // overall is 5 x 40 / 5 = 40.
        Json weights;
        double overall;
    } cases[] = {
        // Maintenance alone counts: the overall is its score.
        {"maintenance only", Json{{"maintenance", 5}}, 40},
        // (20 x 40 + 7 x 100) / 27, to one decimal.
        {"weighted", Json{{"maintenance", 20}, {"attendance", 7}}, 55.6},
        // No category weighs anything: nothing takes the score down.
        {"all zero", Json{{"maintenance", 0}}, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the row of the case before, so that the workplace has a single settings row with
        // this case's weights.
        backend().clearTable(QStringLiteral("compliance_dashboard_settings"));
        seed(QStringLiteral("compliance_dashboard_settings"),
             Json{{"company_id", testsupport::kCompany}, {"category_weights", c.weights}});
        const ComplianceDashboardOverview overview = awaitTask(service.getOverview(kFrom, kTo));
        // The weighted case is 1500 / 27 = 55.55..., so the backend must have rounded to 55.6 for
        // this comparison to hold.
        EXPECT_DOUBLE_EQ(overview.overallScore, c.overall);
    }
}

// The cases cover reads as well as changes, so an operation added to the repository needs its own
// row here.
TEST_F(ComplianceDashboardTest, ADriverIsRefusedEveryOperationBeforeAnythingIsSent)
{
    using Operation = std::function<void(ComplianceDashboardRepository &)>;
    const struct
    {
        const char *name;
        Operation run;
    } cases[] = {
        {"overview",
         [](ComplianceDashboardRepository &r) {
             awaitTask(r.getOverview(std::nullopt, kFrom, kTo));
         }},
        {"risks",
         [](ComplianceDashboardRepository &r) {
             awaitTask(r.listRiskItems(std::nullopt, 20, 0, kFrom, kTo));
         }},
        {"trend",
         [](ComplianceDashboardRepository &r) {
             awaitTask(r.getTrends(QStringLiteral("weekly"), kFrom, kTo));
         }},
        {"acknowledge",
         [](ComplianceDashboardRepository &r) {
             awaitTask(r.acknowledgeRisk(QStringLiteral("r1"), std::nullopt));
         }},
        {"dismiss",
         [](ComplianceDashboardRepository &r) {
             awaitTask(r.dismissRisk(QStringLiteral("r1"), QStringLiteral("x")));
         }},
        {"settings", [](ComplianceDashboardRepository &r) { awaitTask(r.getSettings()); }},
        {"settings update",
         [](ComplianceDashboardRepository &r) {
             awaitTask(r.updateSettings(7, 14, false, true, false));
         }},
    };
    // Nothing is refused or answered by the test's own set-up here, so the role of the signed-in
    // user alone decides the outcome.
    signInAs(UserRole::driver, amy);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::expectStateError([&] { c.run(*repository); },
                                      "Office access is required for this operation.");
        // Checked after each case: the error has to come from the repository's own role check and
        // not from a backend that was asked and said no.
        EXPECT_TRUE(nothingSent());
    }
}
