/*
 * Checks ReportService from its calls to the backend functions through to finished reports and the
 * counts of the hub. The main fixture seeds one office workplace with records inside the week, on
 * its edges, outside it and in another workplace; tests then compare which names come back, and
 * for several functions the parameters that were sent. Further tests replace an answer or refuse a
 * function, to see whether a failure reaches the caller, falls back to a label or leaves a hub
 * figure at zero. The clock is fixed before the period is resolved, because the current week
 * depends on it. A second fixture runs the same service over the demo workplace.
 */
#include "reports/report_service.h"

#include <functional>
#include <gtest/gtest.h>
#include <typeinfo>

#include "availability/driver_availability_service.h"
#include "backend/storage_gateway.h"
#include "backend/supabase_client_provider.h"
#include "documents/driver_compliance_service.h"
#include "fleet/driver_vehicle_job_service.h"
#include "incidents/incident_service.h"
#include "localbackend/demo_seed.h"
#include "localbackend/functions/functions.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/time/clock.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "workplace/company_membership.h"

namespace module_report_service_test {

namespace {

using platform::DateTime;
using testsupport::awaitTask;
using testsupport::kCompany;

const QString kOtherCompany = QStringLiteral("0c000000-0000-4000-8000-0000000000ff");
const QString kVehicle = QStringLiteral("ae000000-0000-4000-8000-000000000001");
const QString kLicence = QStringLiteral("c7000000-0000-4000-8000-000000000001");
const QString kForeignLicence = QStringLiteral("c7000000-0000-4000-8000-0000000000ff");
const QString kNearMiss = QStringLiteral("1e000000-0000-4000-8000-000000000001");
const QString kLeave = QStringLiteral("a7000000-0000-4000-8000-000000000001");
// Thursday of the week of 7 December 2026, when London time is UTC.
const DateTime kNow = DateTime::utc(2026, 12, 10, 12);

// Takes the id as a pointer to member, so one helper serves row types whose id fields have
// different names. Row order is kept, and the tests rely on that to check sorting.
template <typename T> QStringList idsOf(const QList<T> &rows, QString T::*id)
{
    QStringList ids;
    for (const T &row : rows)
        ids.append(row.*id);
    return ids;
}

// The kind and text of the failure, to compare two failures for sameness.
template <typename T> std::string failureOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const std::exception &error) {
        return std::string(typeid(error).name()) + ": " + error.what();
    }
    // Callers compare against this exact text to require that a failure happened.
    return "<no failure>";
}

// One office workplace with a record of every module in the week of 7 December 2026, and
// records of another workplace and outside the week that no report may show.
class ModuleReportServiceTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        // Has to come before resolvePeriod below, which would otherwise take the week of the real
        // date.
        platform::Clock::setFixedNow(kNow);
        seed(QStringLiteral("companies"), Json{{"id", kOtherCompany}, {"name", "Other"}});
        seed(QStringLiteral("vehicles"),
             Json{{"id", kVehicle}, {"company_id", kCompany}, {"registration", "AB12 CDE"}});
        seedCompliance();
        seedIncidents();
        seedChecks();
        seedJobs();
        seedRequests();
        // Comes last and fills the optional that the tests dereference without a check.
        period.emplace(awaitTask(service.resolvePeriod(ReportPeriodPreset::thisWeek)));
    }

    void seedCompliance()
    {
        seed(QStringLiteral("compliance_types"),
             Json::array({Json{{"id", kLicence}, {"company_id", kCompany}, {"name", "HGV licence"}},
                          Json{{"id", kForeignLicence},
                               {"company_id", kOtherCompany},
                               {"name", "Licence"}}}));
        // Two records should be reported, the one on the first day and the one on the Thursday.
        // The others each fail for one reason: the day after the week, archived, or of another
        // workplace.
        const std::tuple<const char *, QString, QString, const char *, const char *, bool> records[]
            = {
                {"r-start", kCompany, amy, "2026-12-07", "expired", false},
                {"r-mid", kCompany, ben, "2026-12-10", "expiring_soon", false},
                {"r-end", kCompany, cal, "2026-12-14", "valid", false}, // the day after the week
                {"r-archived", kCompany, cal, "2026-12-09", "expired", true},
                {"r-foreign", kOtherCompany, amy, "2026-12-09", "expired", false},
            };
        for (const auto &[id, company, driver, expiry, status, archived] : records) {
            Json row{{"id", recordId(id)},
                     {"company_id", company},
                     {"driver_id", driver},
                     {"compliance_type_id", company == kCompany ? kLicence : kForeignLicence},
                     {"expiry_date", expiry},
                     {"status", status},
                     {"created_by", office}};
            if (archived)
                row["archived_at"] = "2026-12-01T09:00:00Z";
            seed(QStringLiteral("driver_compliance_records"), row);
        }
    }

    void seedIncidents()
    {
        seed(QStringLiteral("incident_types"),
             Json{{"id", kNearMiss},
                  {"company_id", kCompany},
                  {"type_key", "near_miss"},
                  {"name", "Near miss"}});
        // Both incidents inside the week belong in the report, and one of them is resolved, which
        // separates the row count of 2 from the open count of 1.
        const std::tuple<const char *, QString, const char *, const char *> incidents[] = {
            {"i-submitted", kCompany, "2026-12-08T10:00:00Z", "submitted"},
            {"i-resolved", kCompany, "2026-12-09T10:00:00Z", "resolved"},
            {"i-before", kCompany, "2026-12-01T10:00:00Z", "submitted"},
            {"i-foreign", kOtherCompany, "2026-12-09T11:00:00Z", "submitted"},
        };
        for (const auto &[id, company, occurred, status] : incidents) {
            seed(QStringLiteral("incidents"),
                 Json{{"id", recordId(id)},
                      {"company_id", company},
                      {"reported_by", amy},
                      {"incident_type_id", kNearMiss},
                      {"occurred_at", occurred},
                      {"status", status},
                      {"location_description", "Yard"}});
        }
    }

    void seedChecks()
    {
        // Qualifies for two reports at once: a measured depth for tyre tread, and a fuel level for
        // the fuel log, where it counts as a walkaround because it has no template key.
        Json tread{{"id", recordId("c-tread")},
                   {"company_id", kCompany},
                   {"vehicle_id", kVehicle},
                   {"registration_snapshot", "AB12 CDE"},
                   {"driver_id", amy},
                   {"driver_name_snapshot", "Amy Driver"},
                   {"mileage", 1200},
                   {"started_at", "2026-12-08T08:15:00Z"},
                   {"submitted_at", "2026-12-08T08:25:00Z"},
                   {"status", "pass"},
                   {"fuel_level", "half"},
                   {"tyre_tread_depths",
                    Json::array({Json{{"position", "Nearside front"}, {"mm", 3.5}},
                                 Json{{"position", "Spare wheel"}, {"na", true}}})}};
        // Copied from the check above and then stripped of its levels and depths, so the template
        // key alone brings it into the fuel log. It is submitted a day later and therefore listed
        // first there.
        Json readings = tread;
        readings["id"] = recordId("c-readings");
        readings["submitted_at"] = "2026-12-09T17:00:00Z";
        readings["template_key"] = "operational_readings";
        readings.erase("fuel_level");
        readings.erase("tyre_tread_depths");
        // The same check without the template key. Nothing is left that either report looks for,
        // so it must appear in neither.
        Json plain = readings;
        plain["id"] = recordId("c-plain");
        plain.erase("template_key");
        seed(QStringLiteral("walkaround_checks"), Json::array({tread, readings, plain}));
    }

    void seedJobs()
    {
        // The due times place the first two in the week, on different days so that their order can
        // be checked, and one is completed so that it is listed without being open. The later job
        // and the foreign job must not show.
        const std::tuple<const char *, QString, QString, const char *, const char *, const char *>
            jobs[] = {
                {"j-cleaning", kCompany, amy, "cleaning", "open", "2026-12-09T09:00:00Z"},
                {"j-run-out", kCompany, ben, "run_out", "completed", "2026-12-08T09:00:00Z"},
                {"j-later", kCompany, cal, "cleaning", "open", "2026-12-20T09:00:00Z"},
                {"j-foreign", kOtherCompany, amy, "cleaning", "open", "2026-12-09T09:00:00Z"},
            };
        for (const auto &[id, company, driver, kind, status, due] : jobs) {
            seed(QStringLiteral("driver_vehicle_jobs"),
                 Json{{"id", recordId(id)},
                      {"company_id", company},
                      {"driver_id", driver},
                      {"vehicle_id", kVehicle},
                      {"kind", kind},
                      {"status", status},
                      {"due_at", due}});
        }
    }

    void seedRequests()
    {
        seed(QStringLiteral("availability_types"),
             Json{{"id", kLeave},
                  {"company_id", kCompany},
                  {"type_key", "annual_leave"},
                  {"name", "Annual leave"}});
        // Two requests overlap the week, one submitted and one approved, so listed and pending
        // counts differ. The archived and the foreign request lie inside the week and are left out
        // for those reasons alone.
        const std::tuple<const char *, QString, QString, const char *, const char *, const char *>
            requests[] = {
                {"h-submitted", kCompany, amy, "2026-12-07T00:00:00Z", "2026-12-09T00:00:00Z",
                 "submitted"},
                // Ends at the first instant of the week: still overlapping it.
                {"h-ending", kCompany, ben, "2026-12-01T00:00:00Z", "2026-12-07T00:00:00Z",
                 "approved"},
                {"h-later", kCompany, cal, "2026-12-20T00:00:00Z", "2026-12-22T00:00:00Z",
                 "submitted"},
                {"h-archived", kCompany, cal, "2026-12-08T00:00:00Z", "2026-12-08T00:00:00Z",
                 "archived"},
                {"h-foreign", kOtherCompany, amy, "2026-12-08T00:00:00Z", "2026-12-08T00:00:00Z",
                 "submitted"},
            };
        for (const auto &[id, company, driver, start, end, status] : requests) {
            seed(QStringLiteral("driver_availability_requests"),
                 Json{{"id", recordId(id)},
                      {"company_id", company},
                      {"driver_id", driver},
                      {"availability_type_id", kLeave},
                      {"start_at", start},
                      {"end_at", end},
                      {"status", status},
                      {"requested_by", driver}});
        }
    }

    // A stable uuid per name, so that a report's ids read back as the names seeded.
    QString recordId(const char *name)
    {
        const QString key = QString::fromLatin1(name);
        // Numbers follow the order of first use: the first name seeded, r-start, ends in
        // 000000000001 and the next new name in 000000000002. Entries are never removed, so the
        // size plus one is not handed out twice. A repeated name returns the id it already has.
        if (!names.contains(key))
            names.insert(key,
                         QStringLiteral("d0000000-0000-4000-8000-%1")
                             .arg(names.size() + 1, 12, 10, QLatin1Char('0')));
        return names.value(key);
    }

    QStringList namesOf(const QStringList &ids) const
    {
        QStringList out;
        // The second argument is what key returns when nothing matches, so a record that was not
        // seeded by name shows up as its raw id in the failure message instead of vanishing.
        for (const QString &id : ids)
            out.append(names.key(id, id));
        return out;
    }

    // Built with the fixture, before SetUp runs, from the session that belongs to the base
    // fixture.
    ReportService service{CompanyScope(session)};
    // Optional because it can only be resolved once the clock is fixed and the backend is ready;
    // it has a value as soon as SetUp is through.
    std::optional<ReportDateRange> period;
    // From the readable name to its id. Tests may add to it, as the one with a foreign incident
    // does.
    QHash<QString, QString> names;
};

} // namespace

TEST_F(ModuleReportServiceTest, ComplianceReportListsTheWeeksExpiriesOfTheWorkplace)
{
    // Read on the week's Thursday: the record expiring that day has not expired yet.
    backend().setClock([] { return kNow.toQDateTime(); });
    const ComplianceExpiryReport report = awaitTask(service.complianceReport(*period));
    // r-end expires on 14 December, the very day sent as p_to, and is still not in the report: the
    // end of the period is exclusive.
    EXPECT_EQ(namesOf(idsOf(report.rows, &ComplianceExpiryReportRow::recordId)),
              (QStringList{"r-start", "r-mid"}));
    EXPECT_EQ(report.rows.front().driverName, QStringLiteral("Amy Driver"));
    EXPECT_EQ(report.rows.front().typeName, QStringLiteral("HGV licence"));
    EXPECT_EQ(report.rows.back().status, ComplianceRecordStatus::expiringSoon);
    // Only r-start. The archived record is marked expired too, but is neither listed nor counted.
    EXPECT_EQ(report.expiredCount(), 1);
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_compliance_expiry_calendar")),
              (Json{{"p_from", "2026-12-07"},
                    {"p_to", "2026-12-14"},
                    {"p_depot_id", nullptr},
                    {"p_company_id", testsupport::kCompany}}));
}

TEST_F(ModuleReportServiceTest, IncidentReportListsTheWeeksIncidentsNewestFirst)
{
    const IncidentReport report = awaitTask(service.incidentReport(*period));
    // 9 December before 8 December. The submitted incident of 1 December and the one of the other
    // workplace are gone.
    EXPECT_EQ(namesOf(idsOf(report.rows, &IncidentReportRow::incidentId)),
              (QStringList{"i-resolved", "i-submitted"}));
    EXPECT_EQ(report.openCount(), 1);
    const Json sent = sentOnceTo(QStringLiteral("list_incidents"));
    // Incidents are asked for by instants, where the compliance calendar is asked for by plain
    // dates. London midnight equals UTC midnight in this week, so no offset shows.
    EXPECT_EQ(sent["p_from"], Json(DateTime::utc(2026, 12, 7).toUtcIsoString()));
    EXPECT_EQ(sent["p_to"], Json(DateTime::utc(2026, 12, 14).toUtcIsoString()));
    // A default Json is null: no status is asked for, so resolved incidents come back as well.
    EXPECT_EQ(sent["p_status"], Json());
}

TEST_F(ModuleReportServiceTest, IncidentRowsAreNamedByTypeAndReporterWhereTheLookupsAnswer)
{
    // The labels both rows should carry after arrange has run. An empty reporter means that no
    // name could be found.
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        QString typeLabel;
        std::optional<QString> reporter;
    };
    // Each case adds its failure to those before it.
    const Case cases[] = {
        {"both lookups answer",
         [&] {
             seed(QStringLiteral("company_user_profiles"),
                  Json{{"user_id", amy},
                       {"company_id", kCompany},
                       {"role", "driver"},
                       {"display_name", "Amy Driver"}});
         },
         QStringLiteral("Near miss"), QStringLiteral("Amy Driver")},
        {"the reporter is unknown",
         [&] { backend().clearTable(QStringLiteral("company_user_profiles")); },
         QStringLiteral("Near miss"), std::nullopt},
        {"the types fail as well",
         [&] { refuse(QStringLiteral("list_incident_types"), "boom", "XX000"); },
         QStringLiteral("Incident"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Must run before the report is read, since the report is what has to cope with the
        // changed backend.
        c.arrange();
        const IncidentReport report = awaitTask(service.incidentReport(*period));
        // Without this the loop below would pass on an empty report without checking anything.
        ASSERT_EQ(report.rows.size(), 2);
        for (const IncidentReportRow &row : report.rows) {
            EXPECT_EQ(row.typeLabel, c.typeLabel);
            EXPECT_EQ(row.reporterName, c.reporter);
        }
    }
}

TEST_F(ModuleReportServiceTest, TyreTreadAndFuelLogReportsReadTheWeeksChecks)
{
    const TyreTreadReport treads = awaitTask(service.tyreTreadReport(*period));
    EXPECT_EQ(namesOf(idsOf(treads.rows, &TyreTreadReportRow::checkId)), (QStringList{"c-tread"}));
    // The reading marked not applicable is kept beside the measured one.
    EXPECT_EQ(treads.rows.front().readings.size(), 2);

    const FuelLogReport fuel = awaitTask(service.fuelLogReport(*period));
    // c-readings leads because it was submitted on 9 December, c-tread on the 8th.
    EXPECT_EQ(namesOf(idsOf(fuel.rows, &FuelLogReportRow::checkId)),
              (QStringList{"c-readings", "c-tread"}));
    // It has the readings template key and no usage id, which makes it a fuel check and not an
    // end-of-use reading.
    EXPECT_EQ(fuel.rows.front().source, QStringLiteral("fuel_check"));
    EXPECT_EQ(fuel.rows.back().fuelLabel, std::optional<QString>(QStringLiteral("1/2")));
}

TEST_F(ModuleReportServiceTest, JobsReportTakesEveryDriversJobsDueInTheWeek)
{
    const JobsReport report = awaitTask(service.jobsReport(*period));
    // Due on 9 and 8 December, latest first, and for two different drivers.
    EXPECT_EQ(namesOf(idsOf(report.rows, &JobsReportRow::jobId)),
              (QStringList{"j-cleaning", "j-run-out"}));
    EXPECT_EQ(report.openCount(), 1);
    EXPECT_EQ(report.rows.front().driverName, QStringLiteral("Amy Driver"));
    EXPECT_EQ(report.rows.front().vehicleRegistration, QStringLiteral("AB12 CDE"));
    // The parameters hold no dates, so the week is applied to the jobs after they arrive; that is
    // what removes j-later. Asking for more than the caller's own jobs is needed for a report over
    // all drivers.
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_driver_vehicle_jobs")),
              (Json{{"p_kind", nullptr},
                    {"p_status", nullptr},
                    {"p_mine_only", false},
                    {"p_company_id", testsupport::kCompany}}));
}

TEST_F(ModuleReportServiceTest, HolidayReportTakesTheRequestsOverlappingTheWeek)
{
    const HolidayReport report = awaitTask(service.holidayReport(*period));
    // Sorted by start, so the request from 7 December precedes the one that began on the 1st.
    EXPECT_EQ(namesOf(idsOf(report.rows, &HolidayReportRow::requestId)),
              (QStringList{"h-submitted", "h-ending"}));
    EXPECT_EQ(report.pendingCount(), 1);
    EXPECT_EQ(report.rows.front().driverName, QStringLiteral("Amy Driver"));
    EXPECT_EQ(report.rows.front().typeName, QStringLiteral("Annual leave"));
    // 1 to 7 December with both ends counted. The length is not cut to the single day that touches
    // the week.
    EXPECT_EQ(report.rows.back().days, std::optional<double>(7.0));
    const Json sent = sentOnceTo(QStringLiteral("list_driver_availability_requests"));
    EXPECT_EQ(sent["p_from"], Json(DateTime::utc(2026, 12, 7).toUtcIsoString()));
    EXPECT_EQ(sent["p_to"], Json(DateTime::utc(2026, 12, 14).toUtcIsoString()));
    EXPECT_EQ(sent["p_include_archived"], Json(false));
}

TEST_F(ModuleReportServiceTest, RecordsOfAnotherWorkplaceInAnAnswerAreLeftOut)
{
    // The foreign copy differs in its id and company alone, so the workplace is the one thing that
    // can explain why it is missing.
    const Json own = Json{{"id", recordId("i-own")},
                          {"company_id", kCompany},
                          {"reported_by", amy},
                          {"incident_type_id", kNearMiss},
                          {"occurred_at", "2026-12-08T10:00:00Z"},
                          {"created_at", "2026-12-08T10:00:00Z"},
                          {"updated_at", "2026-12-08T10:00:00Z"}};
    Json foreign = own;
    foreign["id"] = recordId("i-other");
    foreign["company_id"] = kOtherCompany;
    // Puts both records straight into the answer of the function, so the filtering by workplace
    // has to happen on the receiving side and not in the backend.
    answer(QStringLiteral("list_incidents"), Json::array({own, foreign}));

    EXPECT_EQ(namesOf(idsOf(awaitTask(service.incidentReport(*period)).rows,
                            &IncidentReportRow::incidentId)),
              (QStringList{"i-own"}));
    // The hub has to apply the same filter as the report, or its figure would be 2 here.
    EXPECT_EQ(awaitTask(service.hubSnapshot(*period)).incidentCount, 1);
}

// Runs each report against a refused function, then makes the same request directly through the
// service beneath it, and expects both failures to agree in type and text.
TEST_F(ModuleReportServiceTest, AFailingFetchReachesTheCallerUnchanged)
{
    // The direct calls take instants, so they are given the bounds of the same period the reports
    // use.
    const DateTime start = period->start().instant();
    const DateTime end = period->end().instant();
    // Both functions are called while the same refusal is in force; report goes through
    // ReportService and facade goes around it.
    struct Case
    {
        const char *function;
        std::function<std::string()> report;
        std::function<std::string()> facade;
    };
    const Case cases[] = {
        {"list_compliance_expiry_calendar",
         [&] { return failureOf(service.complianceReport(*period)); },
         [&] {
             DriverComplianceService facade;
             return failureOf(facade.listExpiryCalendar(start, end));
         }},
        {"list_incidents", [&] { return failureOf(service.incidentReport(*period)); },
         [&] {
             IncidentService facade;
             return failureOf(
                 facade.listIncidents(std::nullopt, std::nullopt, std::nullopt, start, end));
         }},
        {"list_driver_vehicle_jobs", [&] { return failureOf(service.jobsReport(*period)); },
         [&] {
             DriverVehicleJobService facade{CompanyScope(session)};
             return failureOf(facade.listJobs());
         }},
        {"list_driver_availability_requests",
         [&] { return failureOf(service.holidayReport(*period)); },
         [&] {
             DriverAvailabilityService facade;
             return failureOf(facade.listRequests(std::nullopt, start, end));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.function);
        refuse(QString::fromLatin1(c.function), QStringLiteral("statement timeout"),
               QStringLiteral("57014"));
        const std::string failure = c.report();
        // Needed beside the comparison below: if neither call failed, both texts would be the same
        // and the comparison alone would pass.
        EXPECT_NE(failure, "<no failure>");
        EXPECT_EQ(failure, c.facade());
    }

    // The facades' office guard is passed on as well.
    localbackend::functions::registerAll(backend());
    // The functions were registered again first, which lifts the refusals left by the loop. What
    // fails now fails because a driver is signed in.
    signInAs(UserRole::driver, amy);
    EXPECT_NE(failureOf(service.holidayReport(*period)), "<no failure>");
    EXPECT_NE(failureOf(service.complianceReport(*period)), "<no failure>");
}

TEST_F(ModuleReportServiceTest, TheHubCountsTheModuleFiguresOfThePeriod)
{
    const ReportsHubSnapshot hub = awaitTask(service.hubSnapshot(*period));
    // Holidays, incidents and compliance count the listed records whatever their status, while the
    // job figure counts open jobs only, 1 of the 2 listed.
    EXPECT_EQ(hub.holidayRequestCount, 2);
    EXPECT_EQ(hub.openJobCount, 1);
    EXPECT_EQ(hub.fuelLogCount, 2);
    // One, although c-tread carries two readings, of which one is marked not applicable.
    EXPECT_EQ(hub.tyreTreadReadingCount, 1);
    EXPECT_EQ(hub.incidentCount, 2);
    EXPECT_EQ(hub.complianceExpiryCount, 2);
}

TEST_F(ModuleReportServiceTest, AFailingModuleReadLeavesOnlyItsOwnHubFigureAtZero)
{
    using Figure = int ReportsHubSnapshot::*;
    // The figures that have a function of their own in the table below. Each is compared in every
    // round, so a refusal that also spoils a neighbour is noticed.
    const Figure figures[]
        = {&ReportsHubSnapshot::holidayRequestCount, &ReportsHubSnapshot::openJobCount,
           &ReportsHubSnapshot::incidentCount, &ReportsHubSnapshot::complianceExpiryCount};
    // Pairs a function with the figure that may drop to zero when it is refused. The null pointer
    // marks a function whose failure has to fail the whole hub.
    const std::pair<const char *, Figure> cases[] = {
        {"list_driver_availability_requests", &ReportsHubSnapshot::holidayRequestCount},
        {"list_driver_vehicle_jobs", &ReportsHubSnapshot::openJobCount},
        {"list_incidents", &ReportsHubSnapshot::incidentCount},
        {"list_compliance_expiry_calendar", &ReportsHubSnapshot::complianceExpiryCount},
        {"list_attendance_office_deletes", nullptr},
    };
    // Taken before anything is refused, as the measure for the later rounds. The compared figures
    // are above zero here, so a lost one cannot pass unnoticed.
    const ReportsHubSnapshot whole = awaitTask(service.hubSnapshot(*period));
    for (const auto &[function, failed] : cases) {
        SCOPED_TRACE(function);
        // Undoes the refusal of the round before; otherwise failures would pile up and more than
        // one figure would be zero.
        localbackend::functions::registerAll(backend());
        refuse(QString::fromLatin1(function), QStringLiteral("permission denied"),
               QStringLiteral("42501"));
        if (!failed) {
            // A hide list is not optional: its failure fails the hub.
            EXPECT_NE(failureOf(service.hubSnapshot(*period)), "<no failure>");
            continue;
        }
        const ReportsHubSnapshot hub = awaitTask(service.hubSnapshot(*period));
        // The refused figure must be exactly 0 and the others must equal the undisturbed snapshot.
        for (const Figure figure : figures)
            EXPECT_EQ(hub.*figure, figure == failed ? 0 : whole.*figure);
        EXPECT_EQ(hub.fuelLogCount, whole.fuelLogCount);
    }
}

namespace {

// The demo workplace of the week of 7 December 2026, signed in as its office user.
class DemoModuleReportsTest : public testsupport::ConfiguredBackendFixture
{
protected:
    // The steps depend on each other: the functions and demo data have to be there before the
    // client signs in with the credentials that seeding returned, and the session is then filled
    // with ids read back from the seeded tables.
    void SetUp() override
    {
        ConfiguredBackendFixture::SetUp();
        localbackend::functions::registerAll(backend());
        platform::Clock::setFixedNow(kNow);
        // The date is that of kNow, so the demo records are laid out around the same week that the
        // service later resolves.
        const localbackend::DemoSignIns signIns = localbackend::seedDemoWorkplace(
            backend(), QDate(2026, 12, 10), QStringLiteral("office secret 123"),
            QStringLiteral("driver secret 123"));
        configureClient();
        awaitTask(SupabaseClientProvider::client().auth().signInWithPassword(
            signIns.office.email, signIns.office.password));
        AppUser user;
        user.role = UserRole::office;
        user.companyId
            = platform::json::stringAt(backend().rows(QStringLiteral("companies")).front(), "id");
        // The user id is not part of what seeding returns, so it is looked up through the email of
        // the office sign-in.
        for (const Json &profile : backend().rows(QStringLiteral("profiles"))) {
            if (platform::json::stringAt(profile, "email") == signIns.office.email)
                user.id = platform::json::stringAt(profile, "id");
        }
        session.user = user;
        CompanyMembership membership;
        membership.id = QStringLiteral("9d000000-0000-4000-8000-000000000001");
        // Has to name the same company as the user, since both describe one session.
        membership.companyId = user.companyId;
        membership.role = UserRole::office;
        session.membership = membership;
    }

    testsupport::FakeSessionState session;
};

} // namespace

// Asks only for figures above zero, so the demo data can grow or change without touching this
// test, as long as no module is left empty in its week.
TEST_F(DemoModuleReportsTest, EveryModuleReportOfTheDemoWeekHasRecords)
{
    // Created here and not as a fixture member, so it is built after SetUp has filled the session.
    const ReportService service{CompanyScope(session)};
    const ReportDateRange week = awaitTask(service.resolvePeriod(ReportPeriodPreset::thisWeek));
    const ReportsHubSnapshot hub = awaitTask(service.hubSnapshot(week));
    const std::pair<const char *, int> figures[] = {
        {"holidays", hub.holidayRequestCount}, {"open jobs", hub.openJobCount},
        {"fuel logs", hub.fuelLogCount},       {"tyre tread", hub.tyreTreadReadingCount},
        {"incidents", hub.incidentCount},      {"compliance", hub.complianceExpiryCount},
    };
    for (const auto &[name, figure] : figures) {
        SCOPED_TRACE(name);
        EXPECT_GT(figure, 0);
    }
}

} // namespace module_report_service_test
