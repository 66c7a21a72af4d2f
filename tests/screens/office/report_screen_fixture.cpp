/*
 * Prepares a signed-in workplace with a fixed time and scripted services for the tests of the
 * office report pages. SetUp changes the company's time zone, adds members and replaces
 * process-wide services, and TearDown undoes those replacements. A test seeds the rows it needs
 * first, then shows a page and waits for its content, since the page reads what is in the backend.
 * The seed methods turn small structs into table rows and leave out columns whose optional value
 * is not set.
 */
#include "screens/office/report_screen_fixture.h"

#include <QFrame>
#include <QLabel>
#include <QTest>

#include "app/target_platform.h"
#include "platform/registry/platform_services.h"
#include "platform/time/clock.h"
#include "support/await_task.h"
#include "support/office_shell_host.h"
#include "widgets/async_state_card.h"
#include "widgets/office_shell_scope.h"

namespace testsupport {

void ReportScreenFixture::SetUp()
{
    SignedInBackendFixture::SetUp();
    // Only one company's zone changes, but the table is rewritten as a whole: the rows are read,
    // the matching one is edited, and all are put back after the clear, so other companies
    // survive.
    QList<Json> companies = backend().rows(QStringLiteral("companies"));
    Json all = Json::array();
    for (Json &row : companies) {
        if (platform::json::stringAt(row, "id") == kCompany)
            row["timezone"] = "Pacific/Auckland";
        all.push_back(row);
    }
    backend().clearTable(QStringLiteral("companies"));
    backend().insertRows(QStringLiteral("companies"), all);
    // The workplace's member list, which the driver filter reads.
    const struct
    {
        QString id;
        const char *name;
        const char *role;
    } members[] = {{office, "Olive Office", "office"},
                   {amy, "Amy Driver", "driver"},
                   {ben, "Ben Driver", "driver"},
                   {cal, "Cal Driver", "driver"}};
    for (const auto &member : members)
        seed(QStringLiteral("company_user_profiles"),
             Json{{"company_id", kCompany},
                  {"user_id", member.id},
                  {"display_name", member.name},
                  {"role", member.role},
                  {"active", true}});
    // 12:30 on 10 December in Auckland is 23:30 UTC on the 9th. A page that took its day from UTC
    // would therefore show the wrong date.
    platform::Clock::setFixedNow(local(10, 12, 30));
    platform::PlatformServices::setFileSelector(files);
    platform::PlatformServices::setPdfPrinter(printer);
    // Navigation is recorded and not carried out. The handler captures this fixture, so TearDown
    // must remove it before the fixture goes.
    OfficeNavigation::setGoHandler([this](const QString &location) { visited.append(location); });
}

// The pages are deleted while the scripted services and the fixed clock are still installed, so
// that nothing they do on the way out meets the real ones. The base fixture with its backend goes
// last.
void ReportScreenFixture::TearDown()
{
    OfficeNavigation::setGoHandler({});
    drainPages();
    // A case that tried the phone build leaves the next on the desktop's.
    setBuildTargetPlatformForTests(std::nullopt);
    platform::PlatformServices::reset();
    platform::Clock::reset();
    SignedInBackendFixture::TearDown();
}

void ReportScreenFixture::drainPages()
{
    // The fixture owns each page given to showPage and deletes it here through a plain pointer, so
    // a test must not delete such a page itself.
    for (QWidget *window : std::as_const(m_windows))
        delete window;
    m_windows.clear();
    // The predicate is never true and no time is allowed: the call is made to pump events left
    // over from the deleted pages, not to wait for something.
    pumpUntil([] { return false; }, std::chrono::milliseconds(0));
}

// Must name the same zone that SetUp writes to the company's row, or seeded times and the page's
// days would drift apart.
CompanyClock ReportScreenFixture::companyClock()
{
    return CompanyClock::forTimezone(QStringLiteral("Pacific/Auckland"));
}

// Turns local wall-clock time into an instant: local(10, 9) is 09:00 in Auckland, which is 20:00
// UTC on 9 December. The day must be from 1 to 31, as QDate does not roll over into another month.
platform::DateTime ReportScreenFixture::local(int day, int hour, int minute)
{
    return companyClock().combineLocal(QDate(2026, 12, day), hour, minute).instant();
}

void ReportScreenFixture::seedDepots()
{
    seed(QStringLiteral("depots"),
         Json::array({Json{{"id", kDepotNorth},
                           {"company_id", kCompany},
                           {"name", "North yard"},
                           {"latitude", 51.5},
                           {"longitude", -0.12}},
                      Json{{"id", kDepotSouth},
                           {"company_id", kCompany},
                           {"name", "South yard"},
                           {"latitude", 50.5},
                           {"longitude", -0.1}}}));
}

void ReportScreenFixture::seedVehicles()
{
    const struct
    {
        // A reference is enough, as the ids are static members that outlive this array.
        const QString &id;
        const char *registration;
    } vehicles[] = {{kVanA, "AB12 CDE"}, {kVanB, "XY34 ZZZ"}, {kVanC, "LM56 NOP"}};
    for (const auto &vehicle : vehicles)
        seed(QStringLiteral("vehicles"),
             Json{{"id", vehicle.id},
                  {"company_id", kCompany},
                  {"registration", vehicle.registration},
                  {"odometer_unit", "miles"},
                  {"operational_status", "available"}});
}

// The end decides two columns: without one the row is "active" and has no ended_at. Mileages are
// left out when unset, which differs from a reading of zero.
void ReportScreenFixture::seedUsage(const UsageSeed &usage)
{
    Json row{{"id", usage.id},
             {"company_id", kCompany},
             {"shift_id", usage.shiftId},
             {"driver_id", usage.driverId},
             {"driver_name_snapshot", usage.driverName},
             {"vehicle_id", usage.vehicleId},
             {"vehicle_registration_snapshot", usage.registration},
             {"started_at", usage.start.toUtcIsoString()},
             {"status", usage.end ? "completed" : "active"}};
    if (usage.end)
        row["ended_at"] = usage.end->toUtcIsoString();
    if (usage.startMileage)
        row["start_mileage"] = *usage.startMileage;
    if (usage.endMileage)
        row["end_mileage"] = *usage.endMileage;
    seed(QStringLiteral("shift_vehicle_usage"), row);
}

// The start is derived from the submission: a check submitted at 08:00 started at 07:45.
void ReportScreenFixture::seedCheck(const CheckSeed &check)
{
    Json row{{"id", check.id},
             {"company_id", kCompany},
             {"vehicle_id", check.vehicleId},
             {"registration_snapshot", check.registration},
             {"driver_id", check.driverId},
             {"driver_name_snapshot", check.driverName},
             {"mileage", check.mileage},
             {"started_at", check.submitted.addSeconds(-15 * 60).toUtcIsoString()},
             {"submitted_at", check.submitted.toUtcIsoString()},
             {"status", check.status},
             {"tyre_tread_depths", check.treadDepths}};
    // The links to a shift and to a vehicle usage are independent. Neither is looked up here, so
    // the test must seed the rows they point to if the page needs them.
    if (check.shiftId)
        row["shift_id"] = *check.shiftId;
    if (check.usageId)
        row["shift_vehicle_usage_id"] = *check.usageId;
    if (check.fuelLevel)
        row["fuel_level"] = *check.fuelLevel;
    seed(QStringLiteral("walkaround_checks"), row);
}

// Writes the planned shift and, in most cases, its attendance record, both with the same scheduled
// times.
void ReportScreenFixture::seedShift(const ShiftSeed &shift)
{
    const QString start = shift.start.toUtcIsoString();
    // The planned end depends on the start alone: a shift from 06:00 ends at 14:00 whatever its
    // check-out or requested end.
    const QString end = shift.start.addSeconds(8 * 3600).toUtcIsoString();
    Json row{{"id", shift.id},
             {"company_id", kCompany},
             {"driver_id", shift.driverId},
             {"driver_name_snapshot", shift.driverName},
             {"scheduled_start", start},
             {"scheduled_end", end}};
    if (shift.depotId)
        row["depot_id"] = *shift.depotId;
    if (shift.depotName)
        row["depot_name_snapshot"] = *shift.depotName;
    if (!shift.plannedVehicles.isEmpty()) {
        Json planned = Json::array();
        for (const QString &vehicle : shift.plannedVehicles)
            planned.push_back(vehicle);
        row["assigned_vehicle_ids"] = planned;
    }
    seed(QStringLiteral("shifts"), row);
    // Both conditions are needed to skip the record. The default status is "onShift", so a seed
    // without a check-in still gets a record, with no actual_start, unless its status is set to
    // "expected".
    if (!shift.checkIn && shift.status == QStringLiteral("expected"))
        return;
    Json record{{"shift_id", shift.id},        {"company_id", kCompany},
                {"driver_id", shift.driverId}, {"driver_name_snapshot", shift.driverName},
                {"scheduled_start", start},    {"scheduled_end", end},
                {"status", shift.status}};
    if (shift.checkIn)
        record["actual_start"] = shift.checkIn->toUtcIsoString();
    if (shift.checkOut)
        record["actual_end"] = shift.checkOut->toUtcIsoString();
    // The depot's id goes on both rows, while its name snapshot is written to the shift only.
    if (shift.depotId)
        record["depot_id"] = *shift.depotId;
    if (shift.lateReason)
        record["manual_start_reason"] = *shift.lateReason;
    if (shift.overtimeStatus)
        record["overtime_status"] = *shift.overtimeStatus;
    if (shift.requestedEnd)
        record["overtime_requested_end"] = shift.requestedEnd->toUtcIsoString();
    seed(QStringLiteral("attendance"), record);
}

OfficeReportPage::Options ReportScreenFixture::pageOptions()
{
    OfficeReportPage::Options options;
    options.scope = CompanyScope(session);
    options.dialogs = dialogs;
    return options;
}

// Registers the page for deletion before anything else happens to it, and sizes it before it is
// shown so that its first layout uses the given width. It returns at once; waitForContent does the
// waiting.
void ReportScreenFixture::showPage(QWidget *page, int width)
{
    m_windows.append(page);
    page->resize(width, 900);
    testsupport::standInOfficeShell(page);
    page->show();
}

// Content counts as ready once the page has a period and none of its cards is loading. A page with
// a period and no cards is ready too. The result is false on a timeout, so callers should check
// it.
bool ReportScreenFixture::waitForContent(OfficeReportPage *page)
{
    return pumpUntil([page] {
        if (!page->period())
            return false;
        for (const AsyncStateCard *card : page->findChildren<AsyncStateCard *>()) {
            if (card->isLoading())
                return false;
        }
        return true;
    });
}

QString ReportScreenFixture::message(QWidget *page) const
{
    QWidget *window = page->window();
    // Looks at direct children of the window only, so a bar nested deeper is not taken for the
    // message. A bar without a label is passed over.
    for (const QFrame *bar :
         window->findChildren<QFrame *>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly)) {
        if (const QLabel *label = bar->findChild<QLabel *>())
            return label->text();
    }
    return {};
}

// Clicks at once without waiting for the widget to show, so the caller makes sure of that first.
void ReportScreenFixture::click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace testsupport
