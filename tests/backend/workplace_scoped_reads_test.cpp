/*
 * Runs the same repository reads once in each of two demo workplaces and fails when anything seen
 * in the first also shows in the second. The tables pair a function name with a coroutine that
 * boils a result down to a list of strings, so records of different types can be compared in one
 * way. The fixture seeds a backend, signs an account in and then switches the active workplace by
 * rewriting the session, which is the state the repositories work under. The order is fixed: set
 * up, sign in, enter a workplace, then read or write. One test bypasses the repositories and calls
 * the backend functions directly with a company id, and the last one checks that records made in
 * the second workplace do not appear in the first.
 */
#include <QSet>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

#include "availability/driver_availability_repository.h"
#include "availability/work_availability_repository.h"
#include "backend/repository_factory.h"
#include "backend/supabase_client_provider.h"
#include "comms/announcement_repository.h"
#include "comms/notification_delivery_service.h"
#include "documents/compliance_dashboard_repository.h"
#include "documents/driver_compliance_repository.h"
#include "documents/driver_note_repository.h"
#include "fleet/driver_vehicle_job_repository.h"
#include "fleet/fleet_usage_repository.h"
#include "fleet/vehicle_document_repository.h"
#include "incidents/incident_repository.h"
#include "localbackend/demo_backend.h"
#include "localbackend/demo_seed.h"
#include "localbackend/functions/functions.h"
#include "maintenance/maintenance_repository.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/time/clock.h"
#include "support/await_task.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/fake_session_state.h"
#include "workplace/company_membership.h"

namespace workplace_scoped_reads_test {

namespace {

using testsupport::awaitTask;

// The same day as the time SetUp pins the clock to. Seeded dates and the windows built by
// daysFromNow both hang on it, so the two must be changed together.
const QDate kDemoDay(2026, 12, 10);
// SetUp tells the two companies apart by comparing this with the seeded name exactly. If the
// seeded name differs, no sister is found and SetUp fails.
const QString kSisterName = QStringLiteral("Itchen Valley Logistics");

// What one read saw of the active workplace: the ids of the records it listed, or the counts a
// summary gave that are not zero, each as "name=count".
using Read = std::function<QCoro::Task<QStringList>()>;

// One row of a read table: the label for failure messages and the coroutine that does the work.
struct ScopedRead
{
    // Only used as the trace text of a failure. The call itself is decided by the coroutine, so a
    // changed repository call needs this label changed by hand.
    const char *function;
    Read read;
};

// The field to collect is passed as a pointer to member, because calendar entries and notices are
// identified by fields such as documentId, recordId or vehicleId and not by id. Order and
// duplicates are kept; the comparison later turns the list into a set.
template <typename Record> QStringList idsOf(const QList<Record> &records, QString Record::*id)
{
    QStringList ids;
    for (const Record &record : records)
        ids.append(record.*id);
    return ids;
}

// Gives a summary, which has no record ids, the same shape as a list of ids. Labels keep equal
// numbers of different counts apart, but the same non-zero value under the same label in both
// workplaces is reported as shared, so the two workplaces need differing figures.
QStringList countsOf(std::initializer_list<std::pair<const char *, double>> counts)
{
    QStringList seen;
    for (const auto &[name, count] : counts) {
        // Zeros are dropped so that an all-zero summary becomes an empty list. With overdue 2 and
        // dueSoon 0 the result is just "overdue=2". Were zeros kept, "dueSoon=0" in both
        // workplaces would look like a shared record, and an empty first workplace would pass as
        // having data.
        if (count != 0)
            seen.append(QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(count));
    }
    return seen;
}

// Works from the pinned clock and is called inside the coroutines, so it runs after SetUp and not
// while the tables are initialised. With now at noon UTC on 10 December 2026, -60 gives 11 October
// 2026 and 60 gives 8 February 2027.
platform::DateTime daysFromNow(int days)
{
    return platform::Clock::nowUtc().addDays(days);
}

// The office pages' reads, each through its repository as the pages make it.
const ScopedRead kOfficeReads[] = {
    {"list_vehicle_maintenance_items",
     []() -> QCoro::Task<QStringList> {
         const auto items
             = co_await RepositoryFactory::maintenance()->listMaintenanceItems(std::nullopt, true);
         co_return idsOf(items, &VehicleMaintenanceItem::id);
     }},
    {"list_external_repair_providers",
     []() -> QCoro::Task<QStringList> {
         // This entry must stay second in the table: kOfficeWrites takes its read by index 1.
         const auto providers
             = co_await RepositoryFactory::maintenance()->listProviders(true, std::nullopt);
         co_return idsOf(providers, &ExternalRepairProvider::id);
     }},
    {"list_vehicle_repairs",
     []() -> QCoro::Task<QStringList> {
         const auto repairs = co_await RepositoryFactory::maintenance()->listRepairs();
         co_return idsOf(repairs, &VehicleRepair::id);
     }},
    {"list_vehicle_maintenance_completions",
     []() -> QCoro::Task<QStringList> {
         const auto completions
             = co_await RepositoryFactory::maintenance()->listMaintenanceCompletions(100,
                                                                                     std::nullopt);
         co_return idsOf(completions, &MaintenanceCompletionRecord::id);
     }},
    {"list_pmi_completions",
     []() -> QCoro::Task<QStringList> {
         const auto completions
             = co_await RepositoryFactory::maintenance()->listPmiCompletions(100, std::nullopt);
         co_return idsOf(completions, &PmiCompletionRecord::id);
     }},
    {"get_pmi_dashboard_metrics",
     []() -> QCoro::Task<QStringList> {
         // The figures are compared as labelled text, so the first workplace needs at least one of
         // these four to be non-zero.
         const PmiDashboardMetrics metrics
             = co_await RepositoryFactory::maintenance()->getPmiDashboardMetrics();
         co_return countsOf({{"overdue", metrics.pmisOverdue},
                             {"dueSoon", metrics.pmisDueSoon},
                             {"completed", metrics.pmisCompletedThisMonth},
                             {"failures", metrics.pmiFailures}});
     }},
    {"get_maintenance_dashboard_summary",
     []() -> QCoro::Task<QStringList> {
         const MaintenanceDashboardSummary summary
             = co_await RepositoryFactory::maintenance()->getDashboardSummary();
         // With a single figure taken, the test depends on the first workplace having a vehicle
         // off the road; with none the list is empty and the test stops there.
         co_return countsOf({{"offRoad", summary.vehiclesOffRoad}});
     }},
    {"list_vehicle_documents",
     []() -> QCoro::Task<QStringList> {
         // The filter is passed as constructed, with no field narrowed here.
         const VehicleDocumentFilter everything;
         const auto documents
             = co_await RepositoryFactory::vehicleDocuments()->listDocuments(everything);
         co_return idsOf(documents, &VehicleDocument::id);
     }},
    {"list_vehicle_document_types",
     []() -> QCoro::Task<QStringList> {
         const auto types = co_await RepositoryFactory::vehicleDocuments()->listDocumentTypes(true);
         co_return idsOf(types, &VehicleDocumentType::id);
     }},
    {"list_vehicle_document_expiry_calendar",
     []() -> QCoro::Task<QStringList> {
         const auto entries = co_await RepositoryFactory::vehicleDocuments()->listExpiryCalendar(
             std::nullopt, std::nullopt);
         // Identified by the document, so several entries for one document fold into one when the
         // lists are compared.
         co_return idsOf(entries, &VehicleDocumentCalendarEntry::documentId);
     }},
    {"get_vehicle_document_dashboard_summary",
     []() -> QCoro::Task<QStringList> {
         const VehicleDocumentDashboardSummary summary
             = co_await RepositoryFactory::vehicleDocuments()->getDashboardSummary();
         co_return countsOf({{"current", summary.current},
                             {"expiringSoon", summary.expiringSoon},
                             {"expired", summary.expired},
                             {"driverVisible", summary.driverVisible}});
     }},
    {"list_fleet_usage_events",
     []() -> QCoro::Task<QStringList> {
         const auto events
             = co_await RepositoryFactory::fleetUsage()->listEvents(std::nullopt, false);
         co_return idsOf(events, &FleetUsageEvent::id);
     }},
    {"list_fleet_usage_alerts",
     []() -> QCoro::Task<QStringList> {
         // Asks for open alerts, so the first workplace must hold at least one that is still open.
         const auto alerts
             = co_await RepositoryFactory::fleetUsage()->listAlerts(FleetUsageAlertStatus::open);
         co_return idsOf(alerts, &FleetUsageAlert::id);
     }},
    {"get_fleet_usage_dashboard",
     []() -> QCoro::Task<QStringList> {
         const FleetUsageDashboardSummary summary
             = co_await RepositoryFactory::fleetUsage()->getDashboardSummary();
         // These are amounts and not record counts, yet they go through the same path because
         // countsOf takes doubles.
         co_return countsOf({{"milesThisWeek", summary.fleetMilesThisWeek},
                             {"fuelLitres", summary.fuelPurchasedLitres},
                             {"runningCosts", summary.runningCosts}});
     }},
    {"list_incidents",
     []() -> QCoro::Task<QStringList> {
         IncidentFilter filter;
         // Brings archived incidents into the comparison too, so one of them crossing between
         // workplaces would also be noticed.
         filter.includeArchived = true;
         const auto incidents = co_await RepositoryFactory::incidents()->listIncidents(filter);
         co_return idsOf(incidents, &Incident::id);
     }},
    {"list_incident_types",
     []() -> QCoro::Task<QStringList> {
         const auto types = co_await RepositoryFactory::incidents()->listIncidentTypes(true);
         co_return idsOf(types, &IncidentType::id);
     }},
    {"get_incident_dashboard_summary",
     []() -> QCoro::Task<QStringList> {
         const IncidentDashboardSummary summary
             = co_await RepositoryFactory::incidents()->getDashboardSummary(std::nullopt,
                                                                            std::nullopt);
         // Four states are labelled separately, so one open incident in the first workplace and
         // one closed in the second give "open=1" and "closed=1", which do not clash.
         co_return countsOf({{"open", summary.openCount},
                             {"investigating", summary.underInvestigationCount},
                             {"resolved", summary.resolvedCount},
                             {"closed", summary.closedCount}});
     }},
    {"list_driver_compliance_records",
     []() -> QCoro::Task<QStringList> {
         const auto records = co_await RepositoryFactory::driverCompliance()->listRecords();
         co_return idsOf(records, &DriverComplianceRecord::id);
     }},
    {"list_compliance_types",
     []() -> QCoro::Task<QStringList> {
         const auto types
             = co_await RepositoryFactory::driverCompliance()->listComplianceTypes(true);
         co_return idsOf(types, &ComplianceType::id);
     }},
    {"list_compliance_expiry_calendar",
     []() -> QCoro::Task<QStringList> {
         const auto entries = co_await RepositoryFactory::driverCompliance()->listExpiryCalendar();
         // The calendar entry is identified by the compliance record it stands for.
         co_return idsOf(entries, &ComplianceCalendarEntry::recordId);
     }},
    {"get_driver_compliance_dashboard_summary",
     []() -> QCoro::Task<QStringList> {
         const ComplianceDashboardSummary summary
             = co_await RepositoryFactory::driverCompliance()->getDashboardSummary();
         co_return countsOf({{"valid", summary.valid},
                             {"expiringSoon", summary.expiringSoon},
                             {"expired", summary.expired},
                             {"awaiting", summary.awaitingVerification}});
     }},
    {"list_compliance_risk_items",
     []() -> QCoro::Task<QStringList> {
         // The two times work out as 11 September and 11 December 2026, both at noon UTC. Only the
         // items of the one returned page are compared.
         const ComplianceRiskListPage page
             = co_await RepositoryFactory::complianceDashboard()->listRiskItems(
                 std::nullopt, 50, 0, daysFromNow(-90), daysFromNow(1));
         co_return idsOf(page.items, &ComplianceRiskItem::riskId);
     }},
    {"list_driver_notes",
     []() -> QCoro::Task<QStringList> {
         const auto notes = co_await RepositoryFactory::driverNotes()->listNotes();
         co_return idsOf(notes, &DriverNote::id);
     }},
    {"get_driver_notes_dashboard",
     []() -> QCoro::Task<QStringList> {
         const DriverNotesDashboardSummary summary
             = co_await RepositoryFactory::driverNotes()->getDashboardSummary();
         // A note may count under more than one label, which does no harm: labels are compared one
         // by one and never added up.
         co_return countsOf({{"open", summary.open},
                             {"inProgress", summary.inProgress},
                             {"completed", summary.completed},
                             {"followUp", summary.requiresFollowUp}});
     }},
    {"list_driver_note_categories",
     []() -> QCoro::Task<QStringList> {
         const auto categories = co_await RepositoryFactory::driverNotes()->listCategories(true);
         co_return idsOf(categories, &DriverNoteCategory::id);
     }},
    {"list_driver_note_types",
     []() -> QCoro::Task<QStringList> {
         const auto types = co_await RepositoryFactory::driverNotes()->listNoteTypes(true);
         co_return idsOf(types, &DriverNoteType::id);
     }},
    {"list_driver_note_follow_up_calendar",
     []() -> QCoro::Task<QStringList> {
         const auto entries = co_await RepositoryFactory::driverNotes()->listFollowUpCalendar();
         // Takes the id of the note behind the follow-up, so the result can be matched across
         // workplaces like a list of notes.
         co_return idsOf(entries, &DriverNoteFollowUpEntry::noteId);
     }},
    {"list_office_announcements",
     []() -> QCoro::Task<QStringList> {
         const OfficeAnnouncementFilter everything;
         const auto announcements
             = co_await RepositoryFactory::announcements()->listOfficeAnnouncements(everything);
         co_return idsOf(announcements, &Announcement::id);
     }},
    {"get_announcement_dashboard_summary",
     []() -> QCoro::Task<QStringList> {
         const AnnouncementDashboardSummary summary
             = co_await RepositoryFactory::announcements()->getDashboardSummary();
         co_return countsOf({{"published", summary.published},
                             {"scheduled", summary.scheduled},
                             {"drafts", summary.drafts}});
     }},
    {"list_announcement_categories",
     []() -> QCoro::Task<QStringList> {
         const auto categories = co_await RepositoryFactory::announcements()->listCategories(true);
         co_return idsOf(categories, &AnnouncementCategory::id);
     }},
    {"list_driver_availability_requests",
     []() -> QCoro::Task<QStringList> {
         DriverAvailabilityRequestFilter filter;
         // As with incidents, archived requests are included to make the comparison as wide as the
         // read allows.
         filter.includeArchived = true;
         const auto requests
             = co_await RepositoryFactory::driverAvailability()->listRequests(filter);
         co_return idsOf(requests, &DriverAvailabilityRequest::id);
     }},
    {"list_availability_types",
     []() -> QCoro::Task<QStringList> {
         const auto types
             = co_await RepositoryFactory::driverAvailability()->listAvailabilityTypes(true);
         co_return idsOf(types, &AvailabilityType::id);
     }},
    {"list_driver_availability_calendar",
     []() -> QCoro::Task<QStringList> {
         // The span runs from 11 October 2026 to 8 February 2027 by the pinned clock, and the
         // seeded requests have to fall in it for the first workplace to show anything.
         const auto entries = co_await RepositoryFactory::driverAvailability()->listCalendar(
             daysFromNow(-60), daysFromNow(60), std::nullopt, std::nullopt, std::nullopt,
             std::nullopt);
         co_return idsOf(entries, &AvailabilityCalendarEntry::requestId);
     }},
    {"get_driver_availability_dashboard",
     []() -> QCoro::Task<QStringList> {
         const AvailabilityDashboardSummary summary
             = co_await RepositoryFactory::driverAvailability()->getDashboardSummary(std::nullopt,
                                                                                     std::nullopt);
         co_return countsOf({{"pending", summary.pending},
                             {"approvedUpcoming", summary.approvedUpcoming},
                             {"sicknessOpen", summary.sicknessOpen}});
     }},
    {"list_work_availability_offers",
     []() -> QCoro::Task<QStringList> {
         // Uses the same 60 days either side of the pinned now as the availability calendar.
         const auto offers = co_await RepositoryFactory::workAvailability()->listOffers(
             std::nullopt, daysFromNow(-60), true, daysFromNow(60));
         co_return idsOf(offers, &WorkAvailabilityOffer::id);
     }},
    {"list_driver_vehicle_jobs",
     []() -> QCoro::Task<QStringList> {
         // The scope is default-constructed, so this coroutine names no company itself. The first
         // argument of listJobs is false here and true in the driver table; that is the difference
         // between the two entries of this name.
         const auto jobs = co_await RepositoryFactory::driverVehicleJobs(CompanyScope())
                               ->listJobs(false, std::nullopt, std::nullopt);
         co_return idsOf(jobs, &DriverVehicleJob::id);
     }},
    {"list_notification_delivery_diagnostics",
     []() -> QCoro::Task<QStringList> {
         // The service is constructed directly here, without going through the factory.
         const auto diagnostics = co_await NotificationDeliveryService().listDiagnostics();
         QStringList ids;
         for (const NotificationDeliveryDiagnostic &diagnostic : diagnostics)
             ids.append(diagnostic.id.value_or(diagnostic.title));
         co_return ids;
     }},
};

// The driver pages' reads.
const ScopedRead kDriverReads[] = {
    {"list_my_availability_requests",
     []() -> QCoro::Task<QStringList> {
         // No narrowing value is passed, so the driver's requests are taken without a status or
         // date chosen here.
         const auto requests = co_await RepositoryFactory::driverAvailability()->listMyRequests(
             std::nullopt, std::nullopt, std::nullopt);
         co_return idsOf(requests, &DriverAvailabilityRequest::id);
     }},
    {"get_driver_availability_summary",
     []() -> QCoro::Task<QStringList> {
         const DriverAvailabilitySummary summary
             = co_await RepositoryFactory::driverAvailability()->getDriverSummary();
         // Of the summary only the pending requests are compared, so the demo driver needs a
         // pending request in the first workplace.
         co_return idsOf(summary.pending, &DriverAvailabilityRequest::id);
     }},
    {"list_driver_announcements",
     []() -> QCoro::Task<QStringList> {
         const auto announcements
             = co_await RepositoryFactory::announcements()->listDriverAnnouncements();
         co_return idsOf(announcements, &Announcement::id);
     }},
    {"list_driver_compliance_records",
     []() -> QCoro::Task<QStringList> {
         // Shares its label with an entry of the office table but goes through listMyRecords, so
         // the driver's own path is exercised separately.
         const auto records = co_await RepositoryFactory::driverCompliance()->listMyRecords();
         co_return idsOf(records, &DriverComplianceRecord::id);
     }},
    {"list_my_work_availability_offers",
     []() -> QCoro::Task<QStringList> {
         // The offer that the driver test seeds for 12 December 2026 lies inside this span. Moving
         // the span or the pinned clock away from it would leave the first workplace with nothing
         // to compare.
         const auto offers = co_await RepositoryFactory::workAvailability()->listMyOffers(
             daysFromNow(-60), daysFromNow(60), true);
         co_return idsOf(offers, &WorkAvailabilityOffer::id);
     }},
    {"list_driver_vehicle_jobs",
     []() -> QCoro::Task<QStringList> {
         const auto jobs = co_await RepositoryFactory::driverVehicleJobs(CompanyScope())
                               ->listJobs(true, std::nullopt, std::nullopt);
         co_return idsOf(jobs, &DriverVehicleJob::id);
     }},
    {"list_incidents",
     []() -> QCoro::Task<QStringList> {
         const auto incidents = co_await RepositoryFactory::incidents()->listMyIncidents();
         co_return idsOf(incidents, &Incident::id);
     }},
    {"list_fleet_usage_events",
     []() -> QCoro::Task<QStringList> {
         // The second argument is true where the office table passes false, which is what sets the
         // driver's read apart.
         const auto events
             = co_await RepositoryFactory::fleetUsage()->listEvents(std::nullopt, true);
         co_return idsOf(events, &FleetUsageEvent::id);
     }},
    {"list_driver_vehicle_availability",
     []() -> QCoro::Task<QStringList> {
         const auto notices
             = co_await RepositoryFactory::maintenance()->listDriverVehicleAvailability();
         // Notices are matched by vehicle, so two notices about one vehicle count once.
         co_return idsOf(notices, &DriverVehicleAvailability::vehicleId);
     }},
};

// An office write in the active workplace, answering the id of what it made, and the read of
// what it made.
struct ScopedWrite
{
    const char *function;
    // Must answer the id as stored, since the test looks for exactly this text in what the read
    // lists.
    std::function<QCoro::Task<QString>()> write;
    // Has to list ids of the same kind as the write answers. With another kind the new id would be
    // absent in both workplaces and the check in the second one would fail.
    Read read;
};

// The first entry copies its read from kOfficeReads while this table is being initialised. That
// works because kOfficeReads is defined earlier in the same source file and is therefore
// initialised first; moving this table above it would copy an empty function.
const ScopedWrite kOfficeWrites[] = {
    {"upsert_external_repair_provider",
     []() -> QCoro::Task<QString> {
         // Only the company name is filled in. No id is set, and the one to look for comes from
         // the stored record in the answer.
         ExternalRepairProviderDraft draft;
         draft.companyName = QStringLiteral("Itchen Tyre & Exhaust");
         const ExternalRepairProvider stored
             = co_await RepositoryFactory::maintenance()->upsertProvider(draft);
         co_return stored.id;
     },
     kOfficeReads[1].read},
    {"upsert_availability_type",
     []() -> QCoro::Task<QString> {
         AvailabilityTypeDraft draft;
         draft.name = QStringLiteral("Jury service");
         const AvailabilityType stored
             = co_await RepositoryFactory::driverAvailability()->upsertAvailabilityType(draft);
         co_return stored.id;
     },
     []() -> QCoro::Task<QStringList> {
         // Spelled out in place, so this entry does not depend on the position of its twin in
         // kOfficeReads.
         const auto types
             = co_await RepositoryFactory::driverAvailability()->listAvailabilityTypes(true);
         co_return idsOf(types, &AvailabilityType::id);
     }},
    {"upsert_driver_note_category",
     []() -> QCoro::Task<QString> {
         // Takes a bare name and no draft; the id again comes from what was stored.
         const DriverNoteCategory stored
             = co_await RepositoryFactory::driverNotes()->upsertCategory(QStringLiteral("Yard"));
         co_return stored.id;
     },
     []() -> QCoro::Task<QStringList> {
         const auto categories = co_await RepositoryFactory::driverNotes()->listCategories(true);
         co_return idsOf(categories, &DriverNoteCategory::id);
     }},
};

// The office member of both demo workplaces, Solent Freight first and its sister second.
class WorkplaceScopedReads : public testsupport::ConfiguredBackendFixture
{
protected:
    // Builds both workplaces before each test. The base fixture comes first because the later
    // steps work on its backend, and the clock is pinned before seeding so that seeded data and
    // reads share one idea of now.
    void SetUp() override
    {
        ConfiguredBackendFixture::SetUp();
        localbackend::functions::registerAll(backend());
        platform::Clock::setFixedNow(platform::DateTime::utc(2026, 12, 10, 12));
        // Keeps the sign-in details of the accounts, which the tests later hand to signIn.
        signIns = localbackend::seedDemoWorkplace(backend(), kDemoDay,
                                                  QStringLiteral("office secret 123"),
                                                  QStringLiteral("driver secret 123"));
        localbackend::DemoBackend::seedAreas(backend(), kDemoDay);
        // The company ids are looked up by name because seeding does not hand them back here. The
        // first row with another name becomes the first workplace, and later ones are passed over
        // since the id is then already set: rows A, sister, B give A and the sister.
        for (const Json &company : backend().rows(QStringLiteral("companies"))) {
            const QString id = platform::json::stringAt(company, "id");
            if (platform::json::stringAt(company, "name") == kSisterName)
                sister = id;
            else if (first.isEmpty())
                first = id;
        }
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty workplace id.
        ASSERT_FALSE(first.isEmpty());
        ASSERT_FALSE(sister.isEmpty());
        configureClient();
    }

    // Matches the email exactly, including case, and answers an empty string when no profile has
    // it. Callers do not check for that, so the account must have been seeded.
    QString userIdOf(const QString &email)
    {
        for (const Json &profile : backend().rows(QStringLiteral("profiles"))) {
            if (platform::json::stringAt(profile, "email") == email)
                return platform::json::stringAt(profile, "id");
        }
        return {};
    }

    // Signs in twice over: at the backend with the password, and in the fake session that stands
    // for the app's state. The role is the caller's word and is not read from the backend, so it
    // has to fit the account. No workplace is chosen yet; enter does that.
    void signIn(const localbackend::DemoSignIn &account, UserRole role)
    {
        // Waits for the sign-in to finish, so that the calls that follow are made as this account.
        awaitTask(SupabaseClientProvider::client().auth().signInWithPassword(account.email,
                                                                             account.password));
        AppUser user;
        user.id = userIdOf(account.email);
        user.role = role;
        session.user = user;
    }

    // Makes the workplace the active one, as choosing it on the workplace page does.
    void enter(const QString &companyId)
    {
        // Needs signIn to have run, since it writes into the existing user. The company id is set
        // on the user and on the membership so the two agree, and the membership's id is text made
        // up here, not that of a seeded row.
        session.user->companyId = companyId;
        CompanyMembership membership;
        membership.id = QStringLiteral("membership-of-") + companyId;
        membership.companyId = companyId;
        membership.role = session.user->role;
        session.membership = membership;
    }

    // Leaves the workplace it entered active, so the next caller must enter its own and not assume
    // the earlier one.
    QStringList seenIn(const QString &companyId, const ScopedRead &read)
    {
        enter(companyId);
        return awaitTask(read.read());
    }

    // Each read finds records of the first workplace there and none of them in the second.
    void expectEachReadStaysInItsWorkplace(const ScopedRead *reads, std::size_t count)
    {
        // Runs both halves of one read before going to the next, so a failure can be tied to the
        // function named in the trace.
        for (std::size_t index = 0; index < count; ++index) {
            const ScopedRead &read = reads[index];
            SCOPED_TRACE(read.function);
            const QStringList inFirst = seenIn(first, read);
            // Guards against a hollow pass: an empty first list could never share anything. Being
            // fatal inside a helper, it returns from the helper and the remaining reads are not
            // tried.
            ASSERT_FALSE(inFirst.isEmpty()) << "the first workplace has nothing to leak";
            // An empty list is fine here, because the second workplace need not have records of
            // its own.
            const QStringList inSister = seenIn(sister, read);
            // Keeps what both lists hold: a, b in the first and b, c in the second leave b. Sets
            // also remove duplicates and make order irrelevant.
            const QSet<QString> leaked
                = QSet<QString>(inFirst.cbegin(), inFirst.cend())
                      .intersect(QSet<QString>(inSister.cbegin(), inSister.cend()));
            // Not fatal, so the other reads are still checked. The shared ids or counts are joined
            // into the message to show what crossed over.
            EXPECT_TRUE(leaked.isEmpty()) << QStringList(leaked.cbegin(), leaked.cend())
                                                 .join(QStringLiteral(", "))
                                                 .toStdString();
        }
    }

    // Written by signIn and enter; switching workplace in these tests means changing this object.
    testsupport::FakeSessionState session;
    localbackend::DemoSignIns signIns;
    // Id of the first seeded company that does not bear the sister's name.
    QString first;
    QString sister;
};

} // namespace

TEST_F(WorkplaceScopedReads, EveryOfficeReadOfTheSecondWorkplaceShowsNoneOfTheFirstsRecords)
{
    // Must come before the reads, because enter writes into the user that this call stores. The
    // one sign-in then serves both workplaces.
    signIn(signIns.office, UserRole::office);
    expectEachReadStaysInItsWorkplace(kOfficeReads, std::size(kOfficeReads));
}

TEST_F(WorkplaceScopedReads, EveryDriverReadOfTheSecondWorkplaceShowsNoneOfTheFirstsRecords)
{
    // The demo driver drives for the sister company too.
    const QString driver = userIdOf(signIns.driver.email);
    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", sister}, {"user_id", driver}, {"role", "driver"}});
    // The driver gets an active profile as well as a membership, so the reads in the second
    // workplace are made by someone who belongs there and not by an outsider.
    seed(QStringLiteral("company_user_profiles"),
         Json{{"company_id", sister}, {"user_id", driver}, {"role", "driver"}, {"active", true}});
    // The demo's offers of work are another driver's; this one offers a day too.
    seed(QStringLiteral("work_availability_offers"),
         Json{{"company_id", first},
              {"driver_id", driver},
              {"start_at", "2026-12-12T08:00:00Z"},
              {"end_at", "2026-12-12T17:00:00Z"}});
    signIn(signIns.driver, UserRole::driver);
    // Each driver read needs something of this driver's in the first workplace, which is why the
    // offer is seeded above.
    expectEachReadStaysInItsWorkplace(kDriverReads, std::size(kDriverReads));
}

TEST_F(WorkplaceScopedReads, ADriverWhoRunsAnotherWorkplacesOfficeSeesOnlyTheirOwnWhereTheyDrive)
{
    // The demo driver runs the sister company's office: that grants nothing where he drives.
    const QString driver = userIdOf(signIns.driver.email);
    // An office role in one company and a driver's in the other is the case at stake: if any
    // office membership counted as office rights, other drivers' records would come back below.
    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", sister}, {"user_id", driver}, {"role", "office"}});
    signIn(signIns.driver, UserRole::driver);
    const struct
    {
        // Unlike in the tables, this name is really called, so it must match a registered
        // function.
        const char *function;
        // The column that names whose record a row is. Incidents carry it as reported_by, the
        // other two as driver_id.
        const char *owner;
    } reads[] = {
        {"list_driver_compliance_records", "driver_id"},
        {"list_incidents", "reported_by"},
        {"list_driver_vehicle_jobs", "driver_id"},
    };
    for (const auto &read : reads) {
        SCOPED_TRACE(read.function);
        // Goes straight to the backend with the first company's id, so the answer depends on the
        // backend's own rules and not on the session's active workplace; enter is not needed.
        const Json rows = awaitTask(SupabaseClientProvider::client().rpc(
            QString::fromLatin1(read.function), Json{{"p_company_id", first}}));
        ASSERT_TRUE(rows.is_array());
        // Without any rows the loop below would check nothing and still pass.
        EXPECT_FALSE(rows.empty()) << "the driver has records of his own";
        for (const Json &row : rows)
            EXPECT_EQ(platform::json::stringAt(row, read.owner), driver);
    }
}

// Makes each record in the second workplace, finds it there, then switches to the first and
// expects it to be missing.
TEST_F(WorkplaceScopedReads, WhatTheOfficeMakesInTheSecondWorkplaceStaysThere)
{
    signIn(signIns.office, UserRole::office);
    for (const ScopedWrite &write : kOfficeWrites) {
        SCOPED_TRACE(write.function);
        enter(sister);
        const QString made = awaitTask(write.write());
        // An empty id would make the search in the lists meaningless, so the test ends here.
        ASSERT_FALSE(made.isEmpty());
        // Shows that the read can find the new record at all; only then does its absence from the
        // first workplace prove anything.
        EXPECT_TRUE(awaitTask(write.read()).contains(made));
        // Nothing but the active workplace changes between the two reads, so a differing answer
        // comes from that alone.
        enter(first);
        EXPECT_FALSE(awaitTask(write.read()).contains(made));
    }
}

} // namespace workplace_scoped_reads_test
