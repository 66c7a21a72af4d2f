/*
 * Builds the office pages against the test fixture's backend and checks what each one shows and
 * does inside a phone frame 412 wide and inside a desktop frame. Rows are seeded before a page is
 * made, the page goes into a host widget whose OfficeShellScope says which frame it stands in, and
 * the event loop is pumped until the page reports that it has loaded. The tests then look widgets
 * up by type or object name, read their texts and geometry, and click them. Navigation is caught
 * by handlers that record the location asked for, so a tap is judged by that string. The host owns
 * the page and its scope, so tests that go through several pages reset it between cases.
 */
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "app/ui/app_theme.h"
#include "checks/check_formatters.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"
#include "platform/ui/dialog_shell.h"
#include "screens/office/checks/office_checks_screens.h"
#include "screens/office/defects/office_defects_screen.h"
#include "screens/office/fleet/office_fleet_hub_screen.h"
#include "screens/office/fleet/office_vehicle_detail_screen.h"
#include "screens/office/fleet/office_vehicle_editor.h"
#include "screens/office/fleet/office_vehicle_maintenance_section.h"
#include "screens/office/fleet/office_vehicles_screen.h"
#include "screens/office/fleet_usage/office_fleet_usage_dashboard_screen.h"
#include "screens/office/maintenance/maintenance_admin_chrome.h"
#include "screens/office/maintenance/maintenance_item_detail_sheet.h"
#include "screens/office/maintenance/office_maintenance_dashboard_screen.h"
#include "screens/office/maintenance/office_maintenance_pmi_screen.h"
#include "screens/office/maintenance/office_maintenance_providers_screen.h"
#include "screens/office/maintenance/office_maintenance_repairs_screen.h"
#include "screens/office/maintenance/office_maintenance_schedules_screen.h"
#include "screens/office/maintenance/office_maintenance_settings_screen.h"
#include "screens/office/vehicle_documents/office_vehicle_document_calendar_screen.h"
#include "screens/office/vehicle_documents/office_vehicle_document_types_screen.h"
#include "screens/office/vehicle_documents/office_vehicle_documents_dashboard_screen.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/desktop_build_form.h"
#include "support/manual_time.h"
#include "support/page_checks.h"
#include "support/phone_width.h"
#include "widgets/defect_chips.h"
#include "widgets/maintenance_status_badge.h"
#include "widgets/office_hub_links.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_tinted_row.h"

namespace office_list_pages_test {

using checkstest::kCompanyA;
using checkstest::kVan;
using testsupport::pumpUntil;

// These ids are fixed rather than generated, so a test can name the row it expects: the download
// test compares the id it is handed with the full check's, and the defect test builds the location
// from the defect's.
const QString kListFullCheck = QStringLiteral("7c000000-0000-4000-8000-0000000000a1");
const QString kListFuelCheck = QStringLiteral("7c000000-0000-4000-8000-0000000000a2");
const QString kListTreadCheck = QStringLiteral("7c000000-0000-4000-8000-0000000000a3");
const QString kListDefect = QStringLiteral("8d000000-0000-4000-8000-0000000000a1");
// One moment serves the three seeded checks, so sorting them by time gives a tie. Tests that read
// several check rows must not count on their order.
const platform::DateTime kListCheckTime = platform::DateTime::utc(2026, 12, 14, 7, 45);

// A list page as the office frame holds it: in a host carrying the frame's chrome flag, at the
// width the case gives.
class OfficeListPagesTest : public checkstest::ChecksBackendFixture
{
protected:
    // Puts every test in the same starting state: the app's light look, an office user signed in,
    // go-navigation recorded in visited, and three checks, one defect and one MOT schedule, all
    // for the fixture's van. Tests needing provider, repair, PMI or document rows add them with
    // seedAdminPages.
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the sign-in and the seeding
        // below, and the page's destruction later, happen while its backend stands.
        ChecksBackendFixture::SetUp();
        // The running app's palette and style sheet, whose fonts decide what fits.
        previousPalette = qApp->palette();
        // The application object is shared by the whole test program, so its look is saved here
        // and put back in TearDown. Otherwise later tests would measure their labels under this
        // style sheet.
        previousStyleSheet = qApp->styleSheet();
        qApp->setPalette(AppTheme::lightPalette());
        qApp->setStyleSheet(AppTheme::lightStyleSheet());
        // The pages load as this user, so the sign-in has to come before any page is made.
        signInAs(UserRole::office, office);
        // The handler captures this fixture, so it must be replaced before the fixture is
        // destroyed. The handler it displaces is kept for that.
        previousGo = OfficeNavigation::setGoHandler(
            [this](const QString &location) { visited.append(location); });
        // This check names no template_key, and the checks hub lists it as a plimsorra. Its one
        // faulty item goes with the status "defectReported", which the hub's row shows as
        // "Defect".
        seedCheck(kListFullCheck,
                  Json{{"status", "defectReported"},
                       {"checklist_snapshot",
                        Json::array({Json{{"id", "horn"},
                                          {"section", "Cab"},
                                          {"title", "Horn"},
                                          {"status", "fault"}}})}});
        // The level "threeQuarter" is what the check row and the vehicle card both show as "Fuel
        // 3/4".
        seedCheck(kListFuelCheck,
                  Json{{"template_key", "operational_readings"}, {"fuel_level", "threeQuarter"}});
        // Two depths show which one the row picks: the hub test expects "Tread 2.5 mm", the lower
        // of 3.0 and 2.46 rounded to one decimal place.
        seedCheck(kListTreadCheck,
                  Json{{"template_key", "tyre_tread_readings"},
                       {"tyre_tread_depths",
                        Json::array({Json{{"position", "Nearside front"}, {"mm", 3.0}},
                                     Json{{"position", "Offside front"}, {"mm", 2.46}}})}});
        // The defect carries a vehicle_status of its own, while the van's row keeps its
        // operational status. The two differ until a test changes the van, which is how the tests
        // tell which of them a page reads.
        seed(QStringLiteral("defects"),
             Json{{"id", kListDefect},
                  {"company_id", kCompanyA},
                  {"vehicle_id", kVan},
                  {"vehicle_registration_snapshot", "AB12 CDE"},
                  {"reported_by_name_snapshot", "Amy Driver"},
                  {"category", "Tyres"},
                  {"description", "Nearside front tyre cut"},
                  {"severity", "major"},
                  {"status", "open"},
                  {"vehicle_status", "outOfService"},
                  {"reported_at", "2026-12-15T07:58:00Z"}});
        // The due date lies before the 2026-12-16 that some tests set as the backend's today, so
        // there the schedule is six days overdue. A test that does not set the clock should not
        // rely on its status.
        seed(QStringLiteral("vehicle_maintenance_items"),
             Json{{"company_id", kCompanyA},
                  {"vehicle_id", kVan},
                  {"schedule_type", "mot"},
                  {"title", "Annual MOT"},
                  {"next_due_date", "2026-12-10"},
                  {"next_due_mileage", 90000},
                  {"reminder_days", 14},
                  {"created_by", office}});
    }

    // What the maintenance admin, document and PMI pages list: a provider, a repair, a PMI
    // schedule with one inspection, a document expiring within the calendar's window, and a
    // maintenance mode that shows the dashboard's lists. The backend's today is fixed so the
    // dates read the same on every run.
    void seedAdminPages()
    {
        // With today at 2026-12-16 the PMI due on 2026-12-20 is four days off, the document
        // expiring on 2027-01-10 is 25 days off, and the MOT due on 2026-12-10 is past. The
        // expected "Due soon", "Expiring soon" and "overdue" texts hang on this date, so moving it
        // means checking every one of the seeded dates.
        backend().setClock(
            [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0), QTimeZone::utc()); });
        seed(QStringLiteral("maintenance_settings"),
             Json{{"company_id", kCompanyA}, {"mode", "external_repair_provider"}});
        seed(QStringLiteral("external_repair_providers"),
             Json{{"company_id", kCompanyA},
                  {"company_name", "Kwik Fit Commercial"},
                  {"contact_name", "Sam Fitter"},
                  {"phone", "01632 960000"},
                  {"created_by", office}});
        seed(QStringLiteral("vehicle_repairs"),
             Json{{"company_id", kCompanyA},
                  {"vehicle_id", kVan},
                  {"title", "Replace nearside mirror"},
                  {"repair_status", "awaiting_parts"},
                  {"created_by", office}});
        // No id is given for the schedule, so the stored row is read back for the one it received.
        // The completion below needs it to point at this schedule.
        const QString pmi = platform::json::stringAt(
            seed(QStringLiteral("vehicle_maintenance_items"),
                 Json{{"company_id", kCompanyA},
                      {"vehicle_id", kVan},
                      {"schedule_type", "preventative_maintenance_inspection"},
                      {"title", "Six-weekly PMI"},
                      {"status_detail", "Brake test booked"},
                      {"next_due_date", "2026-12-20"},
                      {"created_by", office}})
                .front(),
            "id");
        // The inspection gives the PMI page's history list its one row. The odometer and the date
        // are read back there as "2026-11-08 · 83900 miles".
        seed(QStringLiteral("pmi_completions"),
             Json{{"company_id", kCompanyA},
                  {"vehicle_id", kVan},
                  {"maintenance_item_id", pmi},
                  {"inspection_date", "2026-11-08"},
                  {"odometer_at_inspection", 83900},
                  {"result", "passed_with_advisories"},
                  {"completed_by", office}});
        // The built-in type the backend would add on its first listing.
        const QString motType
            = platform::json::stringAt(seed(QStringLiteral("vehicle_document_types"),
                                            Json{{"company_id", kCompanyA},
                                                 {"type_key", "mot_certificate"},
                                                 {"name", "MOT certificate"},
                                                 {"requires_expiry", true},
                                                 {"reminder_days", 30},
                                                 {"is_builtin", true},
                                                 {"active", true},
                                                 {"display_order", 10}})
                                           .front(),
                                       "id");
        // The document must be seeded after its type because it refers to the type's id. Its
        // expiry lies 25 days after the fixed today, inside the type's 30 reminder days.
        seed(QStringLiteral("vehicle_documents"),
             Json{{"company_id", kCompanyA},
                  {"vehicle_id", kVan},
                  {"document_type_id", motType.toStdString()},
                  {"title", "MOT certificate 2026"},
                  {"expiry_date", "2027-01-10"},
                  {"visibility", "driver_visible"},
                  {"created_by", office}});
    }

    // Undoes SetUp in reverse: the page goes first, then the navigation handler and the look are
    // put back, and the base fixture ends last.
    void TearDown() override
    {
        // The page is destroyed while the handler and the backend are still in place, so nothing
        // it does on the way out meets a half-dismantled fixture.
        host.reset();
        OfficeNavigation::setGoHandler(previousGo);
        qApp->setStyleSheet(previousStyleSheet);
        qApp->setPalette(previousPalette);
        ChecksBackendFixture::TearDown();
    }

    // Stores a walkaround check made of a complete passing row with the given changes laid over
    // it, so each caller states just what sets its check apart.
    void seedCheck(const QString &id, Json changes)
    {
        // Start and submission share the one time, so a row reads the same whichever of the two a
        // page shows.
        const QString at = kListCheckTime.toIso8601String();
        Json row{{"id", id},           {"company_id", kCompanyA},
                 {"vehicle_id", kVan}, {"registration_snapshot", "AB12 CDE"},
                 {"driver_id", amy},   {"driver_name_snapshot", "Amy Driver"},
                 {"mileage", 84210},   {"started_at", at},
                 {"submitted_at", at}, {"status", "pass"}};
        // Keys in the changes replace the defaults and new keys are added, so {"status",
        // "defectReported"} overrides "pass". A nested value is replaced whole, not merged.
        row.update(changes);
        seed(QStringLiteral("walkaround_checks"), row);
    }

    // The page in a host of the frame's chrome, shown at the width, once its list has loaded.
    // The frame a page is then made for, before the page, as the router makes a page inside
    // the shell: a page made with no frame about takes the chrome its own window would have.
    void frameFor(bool desktopChrome)
    {
        // Assigning the new host deletes the previous one together with the page in it, so
        // pointers into an earlier page are dead after this call.
        host = std::make_unique<QWidget>();
        // The scope is a child of the host and is deleted with it, so the raw new needs no
        // matching delete. The open method finds it again through maybeOf.
        new OfficeShellScope(desktopChrome, host.get());
    }

    // Lays the page in the host, shows it at the given width and a height of 800, and waits for
    // its list to load. The host takes ownership of the page. A list that does not load in time is
    // recorded as a failure and gives null, so callers assert on the result before using it.
    OfficeListPage *open(QWidget *page, bool desktopChrome, int width)
    {
        // A host that frameFor has just made is kept, so a page built under it stays with that
        // same scope. It is replaced when its chrome differs from the one asked for, or when it
        // already has a layout and therefore holds a page.
        const OfficeShellScope *made = host ? OfficeShellScope::maybeOf(host.get()) : nullptr;
        if (!made || made->desktopChrome() != desktopChrome || host->layout() != nullptr)
            frameFor(desktopChrome);
        auto *layout = new QVBoxLayout(host.get());
        // Without margins the page is exactly as wide as the host, so the width a case gives is
        // the width the page is laid out at.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        host->resize(width, 800);
        host->show();
        // Kept outside the lambda so that the list found by the last pass can be returned after
        // the wait.
        OfficeListPage *list = nullptr;
        // The list is looked up again on each pass, as the page need not have built it yet.
        // Requiring a width above zero also waits for the layout, since sizes read before it would
        // mean nothing. On a page with several lists this finds one of them, so tests that need a
        // certain list look it up by name.
        const bool loaded = pumpUntil([&] {
            list = page->findChild<OfficeListPage *>();
            return list && list->state() == OfficeListPage::State::list && list->width() > 0;
        });
        EXPECT_TRUE(loaded);
        // Events still queued after the load, such as layout requests, are handled here so that
        // the caller measures settled geometry.
        testsupport::drainEvents();
        return loaded ? list : nullptr;
    }

    // The row's texts in order, badges' included.
    static QStringList labelsOf(const QWidget *row)
    {
        // Labels come in the order of the widget tree, not by their place on the screen, so an
        // expected list of texts also fixes the order in which the row was built.
        QStringList texts;
        // Three kinds of label are left out: those hidden within the row, empty ones, and icons,
        // whose text is a glyph of the icon font rather than something to read. Visibility is
        // judged relative to the row, so the result does not depend on whether the window is
        // showing.
        for (const QLabel *label : row->findChildren<QLabel *>()) {
            if (label->isVisibleTo(row) && !label->text().isEmpty()
                && label->font().family() != QLatin1String("Material Icons"))
                texts.append(label->text());
        }
        return texts;
    }

    // Owns the frame, its scope and the page under test. Null until a test opens a page and again
    // after a reset.
    std::unique_ptr<QWidget> host;
    // Locations passed to the go handler, oldest first. Pushed locations do not land here: tests
    // that expect a push install a handler of their own.
    QStringList visited;
    OfficeNavigation::GoHandler previousGo;
    QPalette previousPalette;
    QString previousStyleSheet;
};

// Names the list pages so that a table of cases can hold them as plain values and each page can be
// built late, once its frame exists.
enum class ListPage {
    checksHub,
    plimsorras,
    defects,
    vehicles,
    schedules,
    providers,
    repairs,
    pmi,
    documents,
    documentTypes,
    documentCalendar,
    maintenance,
};

// The page is returned without a parent. The caller must give it to a layout or a parent, which
// open does.
QWidget *makeListPage(ListPage kind)
{
    // The switch has no default, so a compiler that warns about unhandled enumerators points here
    // when a page is added to the enum.
    switch (kind) {
    case ListPage::checksHub:
        return new OfficeChecksHubScreen;
    case ListPage::plimsorras:
        return new OfficeChecksScreen(SubmittedCheckKind::plimsorra);
    case ListPage::defects:
        return new OfficeDefectsScreen;
    case ListPage::vehicles:
        return new OfficeVehiclesScreen;
    case ListPage::schedules:
        return new OfficeMaintenanceSchedulesScreen;
    case ListPage::providers:
        return new OfficeMaintenanceProvidersScreen;
    case ListPage::repairs:
        return new OfficeMaintenanceRepairsScreen;
    case ListPage::pmi:
        return new OfficeMaintenancePmiScreen;
    case ListPage::documents:
        return new OfficeVehicleDocumentsDashboardScreen;
    case ListPage::documentTypes:
        return new OfficeVehicleDocumentTypesScreen;
    case ListPage::documentCalendar:
        return new OfficeVehicleDocumentCalendarScreen;
    case ListPage::maintenance:
        return new OfficeMaintenanceDashboardScreen;
    }
    // Reached just for a value outside the enum. It also keeps every path returning something.
    return nullptr;
}

// Opens every page at four sizes: the phone's 412 and the desktop's 552, 800 and 1280. The form
// must follow the frame and not the width, so a desktop page 552 wide still shows its table. The
// remaining checks look for content lost at the edges.
TEST_F(OfficeListPagesTest, EachListShowsRowsOnAPhoneAndItsTableOnTheDesktopAtEveryWidth)
{
    struct Case
    {
        const char *name;
        ListPage page;
        bool desktopChrome;
        int width;
        // The form every list on the page must take, compact rows or the wide table.
        OfficeListPage::Form form;
    };
    const Case cases[] = {
        {"checks hub on a phone", ListPage::checksHub, false, 412, OfficeListPage::Form::compact},
        {"checks hub at 800", ListPage::checksHub, true, 800, OfficeListPage::Form::wide},
        {"checks hub at 1280", ListPage::checksHub, true, 1280, OfficeListPage::Form::wide},
        {"plimsorras on a phone", ListPage::plimsorras, false, 412, OfficeListPage::Form::compact},
        {"plimsorras at 800", ListPage::plimsorras, true, 800, OfficeListPage::Form::wide},
        {"plimsorras at 1280", ListPage::plimsorras, true, 1280, OfficeListPage::Form::wide},
        {"defects on a phone", ListPage::defects, false, 412, OfficeListPage::Form::compact},
        {"defects at 800", ListPage::defects, true, 800, OfficeListPage::Form::wide},
        {"defects at 1280", ListPage::defects, true, 1280, OfficeListPage::Form::wide},
        {"vehicles on a phone", ListPage::vehicles, false, 412, OfficeListPage::Form::compact},
        {"vehicles at 800", ListPage::vehicles, true, 800, OfficeListPage::Form::wide},
        {"vehicles at 1280", ListPage::vehicles, true, 1280, OfficeListPage::Form::wide},
        {"schedules on a phone", ListPage::schedules, false, 412, OfficeListPage::Form::compact},
        {"schedules at 800", ListPage::schedules, true, 800, OfficeListPage::Form::wide},
        {"schedules at 1280", ListPage::schedules, true, 1280, OfficeListPage::Form::wide},
        {"providers on a phone", ListPage::providers, false, 412, OfficeListPage::Form::compact},
        {"providers at 800", ListPage::providers, true, 800, OfficeListPage::Form::wide},
        {"providers at 1280", ListPage::providers, true, 1280, OfficeListPage::Form::wide},
        {"repairs on a phone", ListPage::repairs, false, 412, OfficeListPage::Form::compact},
        {"repairs at 800", ListPage::repairs, true, 800, OfficeListPage::Form::wide},
        {"repairs at 1280", ListPage::repairs, true, 1280, OfficeListPage::Form::wide},
        {"pmi on a phone", ListPage::pmi, false, 412, OfficeListPage::Form::compact},
        {"pmi at 800", ListPage::pmi, true, 800, OfficeListPage::Form::wide},
        {"pmi at 1280", ListPage::pmi, true, 1280, OfficeListPage::Form::wide},
        {"documents on a phone", ListPage::documents, false, 412, OfficeListPage::Form::compact},
        {"documents at 800", ListPage::documents, true, 800, OfficeListPage::Form::wide},
        {"documents at 1280", ListPage::documents, true, 1280, OfficeListPage::Form::wide},
        {"document types on a phone", ListPage::documentTypes, false, 412,
         OfficeListPage::Form::compact},
        {"document types at 800", ListPage::documentTypes, true, 800, OfficeListPage::Form::wide},
        {"document types at 1280", ListPage::documentTypes, true, 1280, OfficeListPage::Form::wide},
        {"expiry calendar on a phone", ListPage::documentCalendar, false, 412,
         OfficeListPage::Form::compact},
        {"expiry calendar at 800", ListPage::documentCalendar, true, 800,
         OfficeListPage::Form::wide},
        {"expiry calendar at 1280", ListPage::documentCalendar, true, 1280,
         OfficeListPage::Form::wide},
        {"maintenance on a phone", ListPage::maintenance, false, 412,
         OfficeListPage::Form::compact},
        {"maintenance at 800", ListPage::maintenance, true, 800, OfficeListPage::Form::wide},
        {"maintenance at 1280", ListPage::maintenance, true, 1280, OfficeListPage::Form::wide},
        // The desktop window at its minimum of 800 leaves the page 552 beside the sidebar: the
        // table still, which the page scrolls to sideways.
        {"checks hub beside the sidebar of an 800 window", ListPage::checksHub, true, 552,
         OfficeListPage::Form::wide},
        {"plimsorras beside the sidebar of an 800 window", ListPage::plimsorras, true, 552,
         OfficeListPage::Form::wide},
        {"defects beside the sidebar of an 800 window", ListPage::defects, true, 552,
         OfficeListPage::Form::wide},
        {"vehicles beside the sidebar of an 800 window", ListPage::vehicles, true, 552,
         OfficeListPage::Form::wide},
        {"schedules beside the sidebar of an 800 window", ListPage::schedules, true, 552,
         OfficeListPage::Form::wide},
        {"providers beside the sidebar of an 800 window", ListPage::providers, true, 552,
         OfficeListPage::Form::wide},
        {"repairs beside the sidebar of an 800 window", ListPage::repairs, true, 552,
         OfficeListPage::Form::wide},
        {"pmi beside the sidebar of an 800 window", ListPage::pmi, true, 552,
         OfficeListPage::Form::wide},
        {"documents beside the sidebar of an 800 window", ListPage::documents, true, 552,
         OfficeListPage::Form::wide},
        {"document types beside the sidebar of an 800 window", ListPage::documentTypes, true, 552,
         OfficeListPage::Form::wide},
        {"expiry calendar beside the sidebar of an 800 window", ListPage::documentCalendar, true,
         552, OfficeListPage::Form::wide},
        {"maintenance beside the sidebar of an 800 window", ListPage::maintenance, true, 552,
         OfficeListPage::Form::wide},
    };
    // Seeded once ahead of the loop: the rows stay in the backend from case to case while the host
    // and the page are made anew.
    seedAdminPages();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (testsupport::onlyTheDesktopBuildsFormAt(c.desktopChrome, c.width))
            continue;
        // The frame has to exist before the page is made. The open method then finds a host of the
        // right chrome without a layout and keeps it.
        frameFor(c.desktopChrome);
        QWidget *page = makeListPage(c.page);
        OfficeListPage *list = open(page, c.desktopChrome, c.width);
        ASSERT_NE(list, nullptr);
        testsupport::saveShotIfAsked(host.get(), QString::fromLatin1(c.name).replace(u' ', u'_'));
        const bool wide = c.form == OfficeListPage::Form::wide;
        // A page may hold more than one list (the PMI page's schedules and history): each
        // takes the page's form.
        const QList<OfficeListPage *> lists = page->findChildren<OfficeListPage *>();
        // Counts the visible tables anywhere on the page, so that one standing outside a list can
        // be noticed. The search by QTableView also finds classes derived from it, QTableWidget
        // among them.
        int tables = 0;
        for (const QTableView *table : page->findChildren<QTableView *>())
            tables += table->isVisibleTo(page) ? 1 : 0;
        // The maintenance admin pages draw their tables of rows of their own.
        for (const MaintenanceAdminTable *table : page->findChildren<MaintenanceAdminTable *>())
            tables += table->isVisibleTo(page) ? 1 : 0;
        // Counts the tables shown by the lists themselves. The total above may be smaller, because
        // a list's table may be of a type the two searches do not look for, but it must not be
        // larger. In the compact form this stays 0, so there no visible table of either searched
        // type is allowed.
        int shownTables = 0;
        for (const OfficeListPage *each : lists) {
            EXPECT_EQ(each->form(), c.form);
            // An empty list would pass the row count below in either form with 0 equal to 0, so
            // the list is first shown to hold something.
            EXPECT_GT(each->count(), 0);
            // Row widgets exist in the compact form alone, one for each entry. In the wide form
            // there are none, as the table draws the entries.
            EXPECT_EQ(each->rows().size(), wide ? 0 : each->count());
            // A list may have no table, so the pointer is tested before it is asked whether it can
            // be seen.
            const bool shown = each->table() && each->table()->isVisibleTo(page);
            EXPECT_EQ(shown, wide);
            shownTables += shown ? 1 : 0;
        }
        // No table outside the lists' own.
        EXPECT_LE(tables, shownTables);
        // Where the table is wider than the page, the page scrolls sideways to it; nothing is
        // cut off on the right.
        if (c.width >= 1280 || !wide) {
            // An empty string means that nothing sticks out sideways. The check covers every phone
            // case and the desktop from 1280 up.
            EXPECT_EQ(testsupport::sidewaysOverflow(host.get()), "");
        }
        // A table is laid at least as wide as it reads, or scrolls sideways inside itself.
        for (const OfficeListPage *each : lists) {
            // A list without a table has nothing to measure, as may be the case for a phone's
            // rows.
            if (!each->table())
                continue;
            // The table may itself be the scroll area or may be a plain widget that holds one, so
            // both are tried. If neither is found the table has to pass on its width alone.
            const auto *inner = qobject_cast<const QAbstractScrollArea *>(each->table());
            if (!inner)
                inner = each->table()->findChild<QAbstractScrollArea *>();
            EXPECT_TRUE(each->table()->width() >= OfficeListPage::narrowBelowWidth
                        || (inner && inner->horizontalScrollBar()->maximum() > 0))
                << each->table()->width();
        }
        // An empty list of labels is the pass. On a failure the comparison prints the labels that
        // were found cut.
        EXPECT_EQ(testsupport::silentlyCutLabels(host.get()), QStringList());
        // Every frame lays its pages on the light workspace: headings read dark on it.
        EXPECT_EQ(testsupport::faintHeadings(host.get()), QStringList());
        EXPECT_EQ(testsupport::cutOnTheRight(host.get()), "");
        // The page ends here, before the next case builds its own frame, so that pages of two
        // cases do not live side by side.
        host.reset();
    }
}

// Looks for the header, title label and back row by object name and expects none of them to exist,
// hidden ones included. Each of the three pages is opened in both frames.
TEST_F(OfficeListPagesTest, TheChecksPagesAndTheDefectRegisterCarryNoTitleOfTheirOwnInEitherFrame)
{
    // The shell's header names them and its back control (the phone's Checks destination)
    // leads back to the hub.
    const ListPage pages[] = {ListPage::checksHub, ListPage::plimsorras, ListPage::defects};
    for (const bool desktopChrome : {true, false}) {
        for (const ListPage kind : pages) {
            SCOPED_TRACE(int(kind));
            // The second trace adds to the first, so a failure names both the page's number in the
            // enum and its frame.
            SCOPED_TRACE(desktopChrome ? "desktop" : "phone");
            QWidget *page = makeListPage(kind);
            // The page must have loaded before an absence means anything, since a header could
            // otherwise still be on its way.
            ASSERT_NE(open(page, desktopChrome, desktopChrome ? 1280 : 412), nullptr);
            EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("officeHeader")), nullptr);
            EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("pageTitleLabel")), nullptr);
            EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("scaffoldBackRow")), nullptr);
            // The next pass may need a host with the other chrome, and the page of this one has
            // been checked.
            host.reset();
        }
    }
    // The same screen class serves several kinds of check, so the fuel kind is tried once as well.
    // Its host is left for TearDown to destroy.
    auto *fuel = new OfficeChecksScreen(SubmittedCheckKind::fuel);
    ASSERT_NE(open(fuel, true, 1280), nullptr);
    EXPECT_EQ(fuel->findChild<QWidget *>(QStringLiteral("officeHeader")), nullptr);
}

// The hub mixes three kinds of check, so each row has to name its kind and, for fuel and tread,
// give the reading.
TEST_F(OfficeListPagesTest, ACompactCheckRowReadsItsKindDriverTimeAndReadingAndOpensTheCheck)
{
    // The expected time goes through the app's own formatters, so the test does not depend on how
    // they write a date or on the machine's time zone.
    const QString shown
        = CheckFormatters::date(kListCheckTime) + u' ' + CheckFormatters::time(kListCheckTime);
    auto *screen = new OfficeChecksHubScreen;
    OfficeListPage *list = open(screen, false, 412);
    ASSERT_NE(list, nullptr);
    // The three checks of SetUp, with nothing else counted among them.
    ASSERT_EQ(list->rows().size(), 3);
    QStringList rows;
    for (const QWidget *row : list->rows())
        rows.append(labelsOf(row).join(u'|'));
    // Newest first; equal times keep the backend's order, so compare as a set.
    rows.sort();
    EXPECT_EQ(rows,
              QStringList({
                  "AB12 CDE|Fuel check · Amy Driver · " + shown + " · Fuel 3/4|Pass",
                  "AB12 CDE|Plimsorra · Amy Driver · " + shown + "|Defect",
                  "AB12 CDE|Tread depth check · Amy Driver · " + shown + " · Tread 2.5 mm|Pass",
              }));
    EXPECT_EQ(screen->findChild<QToolButton *>(QStringLiteral("refreshButton")), nullptr)
        << "the compact list has no refresh";
    // The click lands near the row's top left corner, clear of any button the row may hold, so it
    // counts as a tap on the row itself.
    QTest::mouseClick(list->rows().at(0), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_EQ(visited.size(), 1);
    // The three times are equal, so which check stands first is left open and just the start of
    // the location is compared.
    EXPECT_TRUE(visited.front().startsWith(QStringLiteral("/office/check/")));
}

// A button inside a tappable row must do its own work without setting off the row. The test clicks
// the button, then expects one download request and no navigation.
TEST_F(OfficeListPagesTest, APlimsorraRowDownloadsItsCheckFromItsOwnButtonWithoutOpeningIt)
{
    auto *screen = new OfficeChecksScreen(SubmittedCheckKind::plimsorra);
    OfficeListPage *list = open(screen, false, 412);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), 1);
    const QStringList texts = labelsOf(list->rows().front());
    // With a single kind on the page the row has three texts: the registration, the driver's line
    // and the status.
    ASSERT_EQ(texts.size(), 3) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.at(1).startsWith(QStringLiteral("Plimsorra"))) << "one kind: none shown";
    QStringList asked;
    // The host is the receiver on purpose. The disconnect below cuts every connection from the
    // list to the screen, and with the screen as context this one would be cut too. With the
    // screen disconnected its own answer to the signal does not run, and the request is still
    // recorded.
    QObject::connect(screen->list(), &OfficeChecksList::downloadOneRequested, host.get(),
                     [&asked](const WalkaroundCheck &check) { asked.append(check.id); });
    auto *download
        = list->rows().front()->findChild<QToolButton *>(QStringLiteral("downloadCheckButton"));
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->toolTip(), QStringLiteral("Download plimsorra"));
    // The download is answered by the save dialog; here only the request is looked at.
    screen->list()->disconnect(screen);
    QTest::mouseClick(download, Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{kListFullCheck});
    // A click that also reached the row would have recorded a location here.
    EXPECT_TRUE(visited.isEmpty());
}

// Reads the row text by text, makes sure it has no tint, then looks at the drawn pixels of the
// vehicle's status, because a style sheet can change a label's colour without changing its text.
TEST_F(OfficeListPagesTest, ACompactDefectRowReadsItsLinesWithoutATintAndOpensTheDefect)
{
    // The row says what the van's own status says.
    Json snapshot = backend().snapshot();
    // The whole store is copied, the van is altered in the copy, and the copy is put back. Other
    // vehicles keep their status.
    for (Json &vehicle : snapshot["tables"]["vehicles"]) {
        if (platform::json::stringAt(vehicle, "id") == kVan)
            vehicle["operational_status"] = "outOfService";
    }
    // Restored before the screen is made, so its first load already reads the new status.
    backend().restore(snapshot);
    auto *screen = new OfficeDefectsScreen;
    OfficeListPage *list = open(screen, false, 412);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), 1);
    QWidget *row = list->rows().front();
    // The list fixes the order as well as the texts. The report time goes through the app's
    // formatter, so it matches however dates are written.
    EXPECT_EQ(labelsOf(row),
              QStringList({"AB12 CDE", "Major", "Reported", "Nearside front tyre cut", "Tyres",
                           DefectFormatters::dateTime(platform::DateTime::utc(2026, 12, 15, 7, 58)),
                           "Amy Driver", "Out of service"}));
    // An invalid QColor stands for no tint. The cast is unchecked, so it holds just as long as the
    // compact defect rows are of this class.
    EXPECT_FALSE(static_cast<OfficeTintedTapRow *>(row)->tint().isValid());
    // Drawn in its own colours: "Out of service" in red, not in the row's button text colour.
    QLabel *outOfService = nullptr;
    for (QLabel *label : row->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("Out of service"))
            outOfService = label;
    }
    ASSERT_NE(outOfService, nullptr);
    // Grabbing paints the label into a pixmap, with the style sheet applied as it would be on the
    // screen.
    const QImage drawn = outOfService->grab().toImage();
    // One clearly red pixel is enough. Text edges are blended with the background, so many pixels
    // of a red word are paler than the limits, and the search stops at the first that passes: red
    // above 180 with green and blue both below 90.
    bool red = false;
    for (int y = 0; y < drawn.height() && !red; ++y) {
        for (int x = 0; x < drawn.width() && !red; ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            red = pixel.red() > 180 && pixel.green() < 90 && pixel.blue() < 90;
        }
    }
    EXPECT_TRUE(red);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, 8));
    // The location ends in the seeded defect's id, so the tap must have opened this very defect
    // and gone nowhere else.
    EXPECT_EQ(visited, QStringList({QStringLiteral("/office/defect/") + kListDefect}));
}

// The card of the vehicle of the registration, among the list's rows.
QWidget *vehicleRowOf(OfficeListPage *list, const QString &registration)
{
    // Compares the accessible name exactly. After a reload or a filter change the lookup has to be
    // made again, since the rows may have been replaced.
    for (QWidget *row : list->rows()) {
        if (row->accessibleName() == registration)
            return row;
    }
    // Null says that no card of this registration is among the rows, so callers test for it.
    return nullptr;
}

// Covers the cards' order, one card's texts and tap, and then the "Show" filter, all on the same
// screen, so the filter part works on the list that has already been loaded.
TEST_F(OfficeListPagesTest, ACompactVehicleCardReadsItsLinesAndStatusAndOpensTheVehicle)
{
    auto *screen = new OfficeVehiclesScreen;
    OfficeListPage *list = open(screen, false, 412);
    ASSERT_NE(list, nullptr);
    // Sorted by registration; the phone shows the "Show" list, not the chips.
    QStringList order;
    for (const QWidget *row : list->rows())
        order.append(row->accessibleName());
    EXPECT_EQ(order, QStringList({"AB12 CDE", "OU75 SVC", "RS12 TRC"}));
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("vehicleFilterChip")), nullptr);
    auto *count = screen->findChild<QLabel *>(QStringLiteral("vehicleCountLine"));
    ASSERT_NE(count, nullptr);
    // Without a filter the line gives the plain total. Once a filter narrows the list it reads "1
    // of 3 vehicles".
    EXPECT_EQ(count->text(), QStringLiteral("3 vehicles"));
    QWidget *van = vehicleRowOf(list, QStringLiteral("AB12 CDE"));
    ASSERT_NE(van, nullptr);
    const QStringList texts = labelsOf(van);
    ASSERT_GE(texts.size(), 3) << texts.join(u'|').toStdString();
    // Further texts may follow, so the first three alone are compared. The third sums up SetUp's
    // rows: its one open defect and the fuel check's three quarters.
    EXPECT_EQ(texts.mid(0, 3), QStringList({"AB12 CDE", "Van", "1 defect · Fuel 3/4"}));
    auto *chip = van->findChild<VehicleOperationalStatusChip *>();
    ASSERT_NE(chip, nullptr);
    // The seeded defect says "outOfService" but the van's own status was left alone, so the chip
    // shows the van's.
    EXPECT_EQ(chip->status(), VehicleOperationalStatus::available);
    QTest::mouseClick(van, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(visited, QStringList({QStringLiteral("/office/vehicle/") + kVan}));

    // Choosing in "Show" narrows the cards and counts them against all.
    auto *show = screen->findChild<QComboBox *>(QStringLiteral("vehicleFilterCombo"));
    ASSERT_NE(show, nullptr);
    // findText gives -1 when there is no such entry, and the assertion then stops the test before
    // that index is used.
    const int restricted = show->findText(QStringLiteral("Restricted"));
    ASSERT_GE(restricted, 0);
    show->setCurrentIndex(restricted);
    // QComboBox emits activated when a user picks an entry, not when code sets the index, so the
    // signal is sent by hand to stand for the choice.
    Q_EMIT show->activated(restricted);
    ASSERT_EQ(list->rows().size(), 1);
    EXPECT_EQ(list->rows().front()->accessibleName(), QStringLiteral("RS12 TRC"));
    // The count label is the one looked up before the filter changed: the screen is expected to
    // update it in place rather than replace it.
    EXPECT_EQ(count->text(), QStringLiteral("1 of 3 vehicles"));
}

// Holds a card down until its sheet opens, then uses one entry of the sheet for each case. The
// press and the release are sent apart, as a click would end the hold at once.
TEST_F(OfficeListPagesTest, AHeldVehicleCardOpensASheetWhoseEntriesEditOrSwitchTheVehicle)
{
    struct Case
    {
        const char *name;
        const char *entry;
        const char *label;
    };
    // The cases share one backend, so the order matters: the second starts with the van already
    // switched off by the first. Its card is still listed, and "Edit vehicle" reads the same for
    // it.
    const Case cases[] = {
        {"mark inactive", "toggleActiveEntry", "Mark inactive"},
        {"edit", "editVehicleEntry", "Edit vehicle"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty record, so the check after the release speaks for this
        // case alone.
        visited.clear();
        auto *screen = new OfficeVehiclesScreen;
        OfficeListPage *list = open(screen, false, 412);
        ASSERT_NE(list, nullptr);
        QWidget *van = vehicleRowOf(list, QStringLiteral("AB12 CDE"));
        ASSERT_NE(van, nullptr);
        // Pressed but not released: the pumping that follows lets the time of the hold pass while
        // the button stays down.
        QTest::mousePress(van, Qt::LeftButton, {}, QPoint(8, 8));
        QDialog *sheet = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            sheet = screen->findChild<QDialog *>(QStringLiteral("vehicleActionsSheet"));
            return sheet && sheet->isVisible();
        }));
        // The release comes after the sheet has opened and must not be taken for the end of a tap.
        QTest::mouseRelease(van, Qt::LeftButton, {}, QPoint(8, 8));
        EXPECT_TRUE(visited.isEmpty()) << "a held card does not also open the vehicle";
        auto *entry = sheet->findChild<QPushButton *>(QString::fromLatin1(c.entry));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text(), QString::fromLatin1(c.label));
        // Waits until the entry has been laid out, since a click on a widget without a size would
        // have nothing to hit.
        EXPECT_TRUE(pumpUntil([&] { return entry->isVisible() && entry->width() > 0; }));
        testsupport::saveShotIfAsked(sheet->window(), QStringLiteral("vehicle_sheet_phone"));
        // The sheet may be deleted once it closes. The guarded pointer turns null in that case, so
        // the wait below accepts a sheet that is gone as well as one that is hidden.
        const QPointer<QDialog> held(sheet);
        QTest::mouseClick(entry, Qt::LeftButton);
        EXPECT_TRUE(pumpUntil([&] { return !held || !held->isVisible(); }));
        // The edit entry is judged by the editor becoming visible, the other one by the vehicle's
        // state and then by its card.
        if (QString::fromLatin1(c.entry) == QStringLiteral("editVehicleEntry")) {
            EXPECT_TRUE(pumpUntil([&] {
                auto *editor = screen->findChild<OfficeVehicleEditorDialog *>();
                return editor && editor->isVisible();
            }));
        } else {
            // First the change itself is awaited, through the fixture's view of the vehicle, and
            // then the reloaded card. Waiting on the card alone would not tell which of the two
            // steps failed.
            EXPECT_TRUE(pumpUntil([&] { return !vehicle(kVan).isActive; }));
            // The reload shows the card as inactive, and its sheet would now offer the way back.
            EXPECT_TRUE(pumpUntil([&] {
                // Rows are read just while the list is in its list state, and the card is looked
                // up afresh on each pass because a reload may replace it.
                QWidget *row = list->state() == OfficeListPage::State::list
                    ? vehicleRowOf(list, QStringLiteral("AB12 CDE"))
                    : nullptr;
                return row && labelsOf(row).contains(QStringLiteral("Inactive"));
            }));
        }
        // Ends the page together with an editor that may still be open on it, so the next case
        // starts clean of both.
        host.reset();
    }
}

// An empty list can mean that there are no vehicles or that the filters hide them. The two cases
// must give different texts and different buttons: one asks for the editor, the other clears the
// filters.
TEST_F(OfficeListPagesTest, ACompactVehicleListWithNothingToShowSaysWhyAndOffersTheWayOn)
{
    struct Case
    {
        const char *name;
        bool noVehicles;
        const char *text;
        const char *button;
        // The expected count line, where empty text means that the line is not shown.
        const char *count;
    };
    const Case cases[] = {
        {"no vehicles", true, "No vehicles added yet.", "emptyAddVehicleButton", ""},
        {"search matches none", false, "No vehicles match these filters.", "clearFiltersButton",
         "3 vehicles"},
    };
    // Outlives every case's screen, which holds the editor's stand-in.
    std::optional<VehicleEditorRequest> editorAsked;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OfficeVehiclesScreen::Options options;
        // Clears the previous case's request, so a value found later was made by this case.
        editorAsked.reset();
        // The load is replaced by one that gives an empty board, which leaves the backend's
        // vehicles in place for the other case. With the option unset the screen does its own
        // loading.
        if (c.noVehicles)
            options.load
                = []() -> QCoro::Task<VehiclesBoardData> { co_return VehiclesBoardData{}; };
        // Stands in for the editor dialog: it keeps the request for inspection and returns false
        // without showing anything, so no dialog has to be driven or closed.
        options.openEditor = [&editorAsked](QPointer<QWidget>, std::shared_ptr<VehicleService>,
                                            VehicleEditorRequest request) -> QCoro::Task<bool> {
            editorAsked = request;
            co_return false;
        };
        auto *screen = new OfficeVehiclesScreen(std::move(options), nullptr);
        OfficeListPage *list = open(screen, false, 412);
        // A board without vehicles still brings the list to its list state, so open succeeds in
        // the empty case too.
        ASSERT_NE(list, nullptr);
        if (!c.noVehicles) {
            auto *search = screen->findChild<QLineEdit *>(QStringLiteral("vehicleSearchEdit"));
            ASSERT_NE(search, nullptr);
            // None of the three registrations, AB12 CDE, OU75 SVC and RS12 TRC, contains "zz9".
            QTest::keyClicks(search, QStringLiteral("zz9"));
        }
        // Read straight after the typing with no pumping between, so the filter has to take effect
        // as the keys arrive.
        ASSERT_EQ(list->count(), 0);
        testsupport::saveShotIfAsked(host.get(), QString::fromLatin1(c.name).replace(u' ', u'_'));
        auto *text = screen->findChild<QLabel *>(QStringLiteral("noVehiclesText"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), QString::fromLatin1(c.text));
        auto *count = screen->findChild<QLabel *>(QStringLiteral("vehicleCountLine"));
        ASSERT_NE(count, nullptr);
        // A label that is hidden may still hold an old text, so a hidden line is compared as
        // empty.
        EXPECT_EQ(count->isVisibleTo(screen) ? count->text() : QString(),
                  QString::fromLatin1(c.count));
        auto *button = screen->findChild<QPushButton *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return button->isVisible(); }));
        QTest::mouseClick(button, Qt::LeftButton);
        if (c.noVehicles) {
            EXPECT_TRUE(pumpUntil([&] { return editorAsked.has_value(); }));
            // A request that carries no vehicle asks for a new one. The has_value test is guarded
            // so that a request that was not made does not lead to reading an empty optional.
            EXPECT_FALSE(editorAsked && editorAsked->vehicle.has_value()) << "adds a new one";
        } else {
            // Clearing must bring back all three cards and also empty the search box, or the field
            // would show a filter that no longer applies.
            EXPECT_EQ(list->rows().size(), 3);
            EXPECT_EQ(screen->findChild<QLineEdit *>(QStringLiteral("vehicleSearchEdit"))->text(),
                      QString());
        }
        host.reset();
    }
}

// The schedule's row has no destination of its own, so its three actions live in a menu. The test
// archives through it and waits for the row to leave the list.
TEST_F(OfficeListPagesTest, ACompactScheduleRowReadsItsLineAndArchivesFromItsOwnMenu)
{
    // The schedule is due before the backend's today, so it reads as overdue.
    backend().setClock(
        [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0), QTimeZone::utc()); });
    // Made after the clock is set, so the first load is already worked out against the fixed day.
    auto *screen = new OfficeMaintenanceSchedulesScreen;
    OfficeListPage *list = open(screen, false, 412);
    ASSERT_NE(list, nullptr);
    // SetUp's annual MOT is the one schedule here, since seedAdminPages is not called and no PMI
    // is added.
    ASSERT_EQ(list->rows().size(), 1);
    QWidget *row = list->rows().front();
    const QStringList texts = labelsOf(row);
    ASSERT_GE(texts.size(), 2) << texts.join(u'|').toStdString();
    // The date 2026-12-10 lies before the fixed 2026-12-16, which gives "overdue". The line also
    // carries the mileage at which the schedule falls due.
    EXPECT_EQ(texts.mid(0, 2),
              QStringList({"Annual MOT", "AB12 CDE · MOT · overdue · due 2026-12-10 · 90000 mi"}));
    EXPECT_NE(row->findChild<MaintenanceStatusBadge *>(), nullptr);
    // The row opens nothing by itself: its menu holds what can be done.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(visited.isEmpty());
    auto *actions = row->findChild<QToolButton *>(QStringLiteral("scheduleActions"));
    ASSERT_NE(actions, nullptr);
    ASSERT_NE(actions->menu(), nullptr);
    QStringList entries;
    QAction *archive = nullptr;
    // One pass gathers the entries' texts for the comparison and picks out the action to trigger.
    for (QAction *action : actions->menu()->actions()) {
        entries.append(action->text());
        if (action->text() == QStringLiteral("Archive"))
            archive = action;
    }
    EXPECT_EQ(entries, QStringList({"Edit", "Complete", "Archive"}));
    ASSERT_NE(archive, nullptr);
    // Triggering the action does what choosing it would do, with no need to open a popup menu and
    // steer the mouse through it.
    archive->trigger();
    // Success needs all three: the reload finished, the list back in its list state, and nothing
    // left in it. A count of 0 on its own could also be met in the middle of a reload.
    EXPECT_TRUE(pumpUntil([&] {
        return !screen->isLoading() && list->state() == OfficeListPage::State::list
            && list->count() == 0;
    }));
}

} // namespace office_list_pages_test

namespace office_list_pages_test {

// The texts of every row of the list, one joined line each.
QStringList rowTextsOf(OfficeListPage *list)
{
    // Uses the same filter as labelsOf: no hidden, empty or icon labels. Joining a row's labels
    // with "|" keeps the breaks between them visible, while the "·" inside a text was put there by
    // the page.
    QStringList texts;
    for (const QWidget *row : list->rows()) {
        QStringList labels;
        for (const QLabel *label : row->findChildren<QLabel *>()) {
            if (label->isVisibleTo(row) && !label->text().isEmpty()
                && label->font().family() != QLatin1String("Material Icons"))
                labels.append(label->text());
        }
        texts.append(labels.join(u'|'));
    }
    return texts;
}

// Goes through pages whose compact rows share one pattern and compares both the texts and the
// effect of a tap. Rows that show a record push its page, while provider and repair rows push
// nothing.
TEST_F(OfficeListPagesTest, EachCompactAdminRowReadsItsLinesAndOpensWhatItShows)
{
    struct Case
    {
        const char *name;
        ListPage page;
        // Taps the documents dashboard's "Missing" tile first.
        bool missing;
        // Every row expected on the page, in order, so an extra row fails the case too.
        QStringList rows;
        // Where a tap on the first row goes; empty: it opens nothing by itself.
        QString pushed;
    };
    seedAdminPages();
    // The document was seeded without an id, so the one it received is read back to build the
    // location its row should push.
    const QString document = platform::json::stringAt(
        backend().rows(QStringLiteral("vehicle_documents")).front(), "id");
    // The texts follow from seedAdminPages: "awaiting_parts" reads "Awaiting parts", and an expiry
    // on 2027-01-10, 25 days after the fixed today, reads "Expiring soon".
    const Case cases[] = {
        {"provider",
         ListPage::providers,
         false,
         {"Kwik Fit Commercial|Sam Fitter · 01632 960000"},
         {}},
        {"repair", ListPage::repairs, false, {"Replace nearside mirror|Awaiting parts"}, {}},
        {"document",
         ListPage::documents,
         false,
         {"MOT certificate 2026|AB12 CDE · MOT certificate · Expiring soon"},
         QStringLiteral("/office/vehicle-document/") + document},
        {"calendar entry",
         ListPage::documentCalendar,
         false,
         {"AB12 CDE · MOT certificate|MOT certificate 2026 · Expires 2027-01-10 · Expiring soon"},
         QStringLiteral("/office/vehicle-document/") + document},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so each case sees its own pushes alone.
        QStringList pushes;
        // Push and go are separate handlers. Recording them apart shows that a record is opened on
        // top of the list and does not take its place.
        const auto previousPush = OfficeNavigation::setPushHandler(
            [&pushes](const QString &location) { pushes.append(location); });
        QWidget *page = makeListPage(c.page);
        OfficeListPage *list = open(page, false, 412);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(rowTextsOf(list), c.rows);
        // Stops the case before front is called on an empty list, which would be undefined.
        ASSERT_FALSE(list->rows().isEmpty());
        QTest::mouseClick(list->rows().front(), Qt::LeftButton, {}, QPoint(8, 8));
        EXPECT_EQ(pushes, c.pushed.isEmpty() ? QStringList() : QStringList{c.pushed});
        EXPECT_TRUE(visited.isEmpty());
        // The handler refers to a list local to this pass, so it must be taken out before that
        // list goes out of scope.
        OfficeNavigation::setPushHandler(previousPush);
        host.reset();
    }
}

// Compares where the two controls stand in each frame: one above the other on the phone, side by
// side on the desktop.
TEST_F(OfficeListPagesTest, ACompactProviderToolbarStacksTheChipUnderTheSearch)
{
    seedAdminPages();
    for (const bool phone : {true, false}) {
        SCOPED_TRACE(phone ? "phone" : "desktop");
        auto *screen = new OfficeMaintenanceProvidersScreen;
        ASSERT_NE(open(screen, !phone, phone ? 412 : 1280), nullptr);
        auto *search = screen->findChild<QLineEdit *>(QStringLiteral("providersSearchField"));
        auto *chip = screen->findChild<QPushButton *>(QStringLiteral("providersIncludeArchived"));
        ASSERT_NE(search, nullptr);
        ASSERT_NE(chip, nullptr);
        // The two widgets may have different parents, so both positions are translated into the
        // screen's coordinates before they are compared.
        const QPoint searchAt = search->mapTo(screen, QPoint(0, 0));
        const QPoint chipAt = chip->mapTo(screen, QPoint(0, 0));
        if (phone) {
            // The chip's top must be at or below the search field's bottom edge.
            EXPECT_GE(chipAt.y(), searchAt.y() + search->height());
            EXPECT_EQ(chipAt.x(), searchAt.x()) << "at the start, under the search";
        } else {
            // The field's last pixel column is its x plus its width minus 1, and the chip must
            // start to the right of it. A field at 0 that is 300 wide ends at 299, so a chip at
            // 300 passes.
            EXPECT_GT(chipAt.x(), searchAt.x() + search->width() - 1);
        }
        // The row's own menu still edits and archives on the phone.
        if (phone) {
            auto *actions = screen->findChild<QToolButton *>(QStringLiteral("providerActions"));
            ASSERT_NE(actions, nullptr);
            ASSERT_NE(actions->menu(), nullptr);
            QStringList entries;
            // Reads the menu's actions without opening it. The order of the entries is part of
            // what is expected.
            for (const QAction *action : actions->menu()->actions())
                entries.append(action->text());
            EXPECT_EQ(entries, QStringList({"Edit", "Archive"}));
        }
        host.reset();
    }
}

// Checks the whole phone arrangement of the PMI page in one go: the toolbar, the metric cards, and
// the two lists, which open cannot tell apart.
TEST_F(OfficeListPagesTest, ACompactPmiPageShowsItsToolbarGridAndStackedRows)
{
    seedAdminPages();
    auto *screen = new OfficeMaintenancePmiScreen;
    ASSERT_NE(open(screen, false, 412), nullptr);
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("pmiMobileToolbar")), nullptr);
    auto *add = screen->findChild<QToolButton *>(QStringLiteral("pmiAddButton"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->text().isEmpty()) << "the phone's add is a plus alone";
    EXPECT_EQ(add->toolTip(), QStringLiteral("Add PMI"));
    ASSERT_NE(add->menu(), nullptr);
    EXPECT_EQ(add->menu()->actions().size(), 4);
    auto *grid = screen->findChild<MaintenancePmiMetricsGrid *>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columns(), 2);
    // Each card is held to a shape of 1.7 to 1, so a card 170 wide is 100 high. The tolerance of
    // 0.05 allows for sizes being whole pixels.
    for (const QWidget *card : grid->findChildren<QWidget *>(QStringLiteral("pmiMetricCard")))
        EXPECT_NEAR(double(card->width()) / card->height(), 1.7, 0.05);
    // The page has two lists, so each is fetched by its own name and the one that open returned is
    // not used.
    auto *schedules = screen->findChild<OfficeListPage *>(QStringLiteral("pmiSchedulesList"));
    auto *history = screen->findChild<OfficeListPage *>(QStringLiteral("pmiHistoryList"));
    ASSERT_NE(schedules, nullptr);
    ASSERT_NE(history, nullptr);
    // SetUp's MOT schedule is not expected here: the list holds the PMI schedule alone.
    EXPECT_EQ(rowTextsOf(schedules),
              QStringList({"Six-weekly PMI|Due soon|dueSoon · Brake test booked"}));
    EXPECT_EQ(rowTextsOf(history),
              QStringList({"passed_with_advisories|2026-11-08 · 83900 miles"}));
    // The stacked row's "Complete" takes the row's width.
    auto *complete
        = schedules->rows().front()->findChild<QPushButton *>(QStringLiteral("pmiCompleteButton"));
    ASSERT_NE(complete, nullptr);
    // More than half of the row's width tells a stretched button from one at its natural size,
    // without tying the test to exact margins.
    EXPECT_GT(complete->width(), schedules->rows().front()->width() / 2);
    auto *back = screen->findChild<QToolButton *>(QStringLiteral("pmiBackButton"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->toolTip(), QStringLiteral("Back"));
}

// Taps the dashboard's "missing" tile, which turns the list into one of vehicles that lack a
// document. Such a row has no document to open, so a tap pushes the vehicle's page.
TEST_F(OfficeListPagesTest, ACompactMissingListHasNoHeaderAndOpensTheVehicle)
{
    seedAdminPages();
    QStringList pushes;
    // The handler writes to a list local to this test and is therefore taken out again at the end.
    const auto previousPush = OfficeNavigation::setPushHandler(
        [&pushes](const QString &location) { pushes.append(location); });
    auto *screen = new OfficeVehicleDocumentsDashboardScreen;
    OfficeListPage *list = open(screen, false, 412);
    ASSERT_NE(list, nullptr);
    auto *strip = screen->findChild<OfficeTileGrid *>(QStringLiteral("vehicleDocsSummaryStrip"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->columns(), 2) << "two to a row, three rows";
    auto *missing = screen->findChild<QPushButton *>(QStringLiteral("vehicleDocsTile_missing"));
    ASSERT_NE(missing, nullptr);
    QTest::mouseClick(missing, Qt::LeftButton);
    // The filter can change before its rows arrive, so the wait also asks for a finished load, the
    // list state and at least one row. Reading sooner could catch the rows of the earlier filter.
    ASSERT_TRUE(pumpUntil([&] {
        return screen->filter() == VehicleDocsFilter::missing && !screen->isLoading()
            && list->state() == OfficeListPage::State::list && !list->rows().isEmpty();
    }));
    // No "Vehicle" / "Missing document" header above the rows.
    for (const QLabel *label : screen->findChildren<QLabel *>())
        EXPECT_NE(label->isVisibleTo(screen) ? label->text() : QString(),
                  QStringLiteral("Missing document"));
    const QStringList rows = rowTextsOf(list);
    ASSERT_FALSE(rows.isEmpty());
    // Just the start is compared, as the rest of the row names the missing document.
    EXPECT_TRUE(rows.front().startsWith(QStringLiteral("AB12 CDE|"))) << rows.front().toStdString();
    QTest::mouseClick(list->rows().front(), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(pushes, QStringList({QStringLiteral("/office/vehicle/") + kVan}));
    OfficeNavigation::setPushHandler(previousPush);
}

// A document type has no page of its own: a tap on its row opens the editor as a dialog over the
// list.
TEST_F(OfficeListPagesTest, ATappedCompactTypeRowOpensItsEditor)
{
    seedAdminPages();
    auto *screen = new OfficeVehicleDocumentTypesScreen;
    OfficeListPage *list = open(screen, false, 412);
    ASSERT_NE(list, nullptr);
    const QStringList rows = rowTextsOf(list);
    ASSERT_FALSE(rows.isEmpty());
    // The text "Built-in" appears twice: once in the line of details and once as the last label of
    // the row.
    EXPECT_EQ(rows.front(), QStringLiteral("MOT certificate|Built-in · Requires expiry|Built-in"));
    QTest::mouseClick(list->rows().front(), Qt::LeftButton, {}, QPoint(8, 8));
    // The editor pointer is tested first because there is none until the tap has been dealt with.
    ASSERT_TRUE(pumpUntil([&] { return screen->editor() && screen->editor()->isVisible(); }));
    // Closes the dialog without saving, so it is not left open when the page is destroyed.
    screen->editor()->reject();
}

// Follows one card from its texts to the sheet it opens, then measures the sheet and its buttons
// while its reads are known to be under way or done.
TEST_F(OfficeListPagesTest, ACompactMaintenanceCardReadsItsLinesAndOpensTheItemSheet)
{
    seedAdminPages();
    auto *screen = new OfficeMaintenanceDashboardScreen;
    OfficeListPage *list = open(screen, false, 412);
    ASSERT_NE(list, nullptr);
    EXPECT_NE(screen->findChild<QPushButton *>(QStringLiteral("schedule_maintenance_mobile")),
              nullptr);
    // The desktop's button is made on the phone as well but kept hidden, so its existence and its
    // visibility are checked apart.
    auto *wideAction
        = screen->findChild<QPushButton *>(QStringLiteral("schedule_maintenance_action"));
    ASSERT_NE(wideAction, nullptr);
    EXPECT_FALSE(wideAction->isVisibleTo(screen));
    EXPECT_NE(screen->findChild<OfficeHubPremiumLinkCard *>(), nullptr);
    QWidget *pmiCard = nullptr;
    // The MOT schedule is seeded too, so the PMI's card is picked by its name and not by its
    // position.
    for (QWidget *row : list->rows()) {
        if (row->accessibleName().contains(QStringLiteral("Six-weekly PMI")))
            pmiCard = row;
    }
    ASSERT_NE(pmiCard, nullptr);
    const QStringList texts = labelsOf(pmiCard);
    // The first four texts are compared in order. The due date is only looked for among them all,
    // so what stands between is left free.
    ASSERT_GE(texts.size(), 5) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts.mid(0, 4), QStringList({"AB12 CDE", "Due soon", "Six-weekly PMI", "PMI"}))
        << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Next due: 2026-12-20")))
        << texts.join(u'|').toStdString();
    // Emptied before the tap, so that a request for the item's inspections found later was sent
    // because of the sheet and not by the page's own load.
    backend().clearRequestLog();
    QTest::mouseClick(pmiCard, Qt::LeftButton, {}, QPoint(8, 8));
    // A guarded pointer, as the sheet may be deleted when it closes and the last wait still asks
    // about it.
    QPointer<MaintenanceItemDetailSheet> sheet;
    ASSERT_TRUE(pumpUntil([&] {
        sheet = screen->findChild<MaintenanceItemDetailSheet *>();
        return sheet && sheet->isVisible();
    }));
    // The sheet's own reads (providers, then the item's inspections) end before it closes.
    ASSERT_TRUE(pumpUntil([&] {
        // The log is searched anew on each pass, since requests are added to it while the loop
        // pumps.
        for (const localbackend::LoggedRequest &request : backend().requestLog()) {
            if (request.path.contains(QStringLiteral("pmi_completions")))
                return true;
        }
        return false;
    }));
    // Settles the layout before heights are compared. With the host 800 high the expected 0.72
    // gives 576, and the tolerance of 0.02 accepts about 560 to 592.
    testsupport::drainEvents();
    // A phone's sheet opens at 72 % of the window's height.
    EXPECT_NEAR(double(sheet->height()) / host->height(), 0.72, 0.02);
    // Its four actions wrap rather than squeeze their labels or run past the sheet.
    for (const char *name : {"maintenanceSheetEdit", "maintenanceSheetComplete",
                             "maintenanceSheetArchive", "maintenanceSheetHistory"}) {
        SCOPED_TRACE(name);
        auto *button = sheet->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        // A button at least as wide as its size hint has room for its label.
        EXPECT_GE(button->width(), button->sizeHint().width());
        // The button's right edge, translated into the sheet's coordinates, must not pass the
        // sheet's own.
        EXPECT_LE(button->mapTo(sheet, QPoint(button->width(), 0)).x(), sheet->width());
    }
    EXPECT_EQ(testsupport::sidewaysOverflow(sheet), "");
    sheet->reject();
    // Waits for the sheet to be gone or hidden, so that the host is not destroyed while the sheet
    // is still closing.
    EXPECT_TRUE(pumpUntil([&] { return !sheet || !sheet->isVisible(); }));
}

// Opens the same picker from each frame's own button and tells the two shapes apart by the drag
// handle and by the size.
TEST_F(OfficeListPagesTest, ThePickerIsADialogOnTheDesktopAndASheetOnAPhone)
{
    seedAdminPages();
    for (const bool phone : {true, false}) {
        SCOPED_TRACE(phone ? "phone" : "desktop");
        auto *screen = new OfficeMaintenanceDashboardScreen;
        ASSERT_NE(open(screen, !phone, phone ? 412 : 1280), nullptr);
        // Each frame has its own button for this, so the name depends on the frame. On the phone
        // the desktop's button exists but is hidden.
        auto *schedule = screen->findChild<QPushButton *>(
            phone ? QStringLiteral("schedule_maintenance_mobile")
                  : QStringLiteral("schedule_maintenance_action"));
        ASSERT_NE(schedule, nullptr);
        QTest::mouseClick(schedule, Qt::LeftButton);
        QPointer<ScheduleMaintenanceTypePicker> picker;
        ASSERT_TRUE(pumpUntil([&] {
            picker = screen->findChild<ScheduleMaintenanceTypePicker *>();
            return picker && picker->isVisible();
        }));
        auto *handle = picker->findChild<QWidget *>(QStringLiteral("dialogShellHandle"));
        // The handle must exist on the phone and must be absent, not just hidden, on the desktop.
        EXPECT_EQ(handle != nullptr, phone);
        if (phone) {
            EXPECT_EQ(picker->width(), host->width());
            // With the host 800 high the limit is 688, and the extra 1 allows for rounding.
            EXPECT_LE(picker->height(), int(host->height() * 0.86) + 1);
        } else {
            EXPECT_LE(picker->width(), 520);
            EXPECT_LE(picker->height(), 680);
        }
        // The picker is closed before the host goes, so the next pass finds none left over.
        picker->reject();
        EXPECT_TRUE(pumpUntil([&] { return !picker || !picker->isVisible(); }));
        host.reset();
    }
}

// A detail page: its sections side by side where there is room and stacked where not, none of
// its children cut or wider than its window.
enum class DetailPage { vehicle, settings, fleetHub, fleetUsage };

// As with the list pages, the result has no parent and the caller hands it to a layout. The
// vehicle page is opened on the fixture's van, to which the seeded rows belong.
QWidget *makeDetailPage(DetailPage kind)
{
    switch (kind) {
    case DetailPage::vehicle:
        return new OfficeVehicleDetailScreen(kVan);
    case DetailPage::settings:
        return new OfficeMaintenanceSettingsScreen;
    case DetailPage::fleetHub:
        return new OfficeFleetHubScreen;
    case DetailPage::fleetUsage:
        return new OfficeFleetUsageDashboardScreen;
    }
    return nullptr;
}

// Whether the page has shown what it loaded.
bool detailPageLoaded(QWidget *page, DetailPage kind)
{
    // The pages have no common sign of being ready, so each kind is asked in its own way. The
    // casts are unchecked, so kind must be the one the page was made with.
    switch (kind) {
    case DetailPage::vehicle: {
        auto *block = page->findChild<OfficeVehicleMaintenanceSection *>();
        // The vehicle page loads in two parts, its own data and the maintenance block's. The block
        // may not exist yet, hence the null test before it is asked.
        return static_cast<OfficeVehicleDetailScreen *>(page)->data().has_value() && block
            && block->isLoaded();
    }
    case DetailPage::settings:
        return !static_cast<OfficeMaintenanceSettingsScreen *>(page)->isLoading();
    case DetailPage::fleetHub:
        // The hub offers no loading flag here, so its list stands for it. The lookup is repeated
        // on each call because the list may appear late.
        return page->findChild<OfficeListPage *>() != nullptr
            && page->findChild<OfficeListPage *>()->state() == OfficeListPage::State::list;
    case DetailPage::fleetUsage:
        return !static_cast<OfficeFleetUsageDashboardScreen *>(page)->isLoading();
    }
    // An unknown kind counts as not loaded, so a wait on it runs out and does not pass by chance.
    return false;
}

// Opens the detail pages at each width and applies the same checks for lost content as the list
// pages get, followed by checks that belong to one page.
TEST_F(OfficeListPagesTest,
       EachDetailPageStacksOnAPhoneAndKeepsItsColumnsOnTheDesktopCuttingNothing)
{
    struct Case
    {
        const char *name;
        DetailPage page;
        bool desktopChrome;
        int width;
        // The vehicle page's current state beside its details: always on the desktop, where a
        // narrower window scrolls sideways to them.
        bool sideBySide;
    };
    // The last value is read for the vehicle page on the desktop alone. In the other rows it
    // describes the case without being tested.
    const Case cases[] = {
        {"vehicle on a phone", DetailPage::vehicle, false, 412, false},
        {"vehicle at 640", DetailPage::vehicle, true, 640, true},
        {"vehicle at 800", DetailPage::vehicle, true, 800, true},
        {"vehicle at 1280", DetailPage::vehicle, true, 1280, true},
        {"maintenance settings on a phone", DetailPage::settings, false, 412, false},
        {"maintenance settings at 800", DetailPage::settings, true, 800, true},
        {"maintenance settings at 1280", DetailPage::settings, true, 1280, true},
        {"fleet hub on a phone", DetailPage::fleetHub, false, 412, false},
        {"fleet hub at 800", DetailPage::fleetHub, true, 800, true},
        {"fleet hub at 1280", DetailPage::fleetHub, true, 1280, true},
        {"fleet usage on a phone", DetailPage::fleetUsage, false, 412, false},
        {"fleet usage at 800", DetailPage::fleetUsage, true, 800, true},
        {"fleet usage at 1280", DetailPage::fleetUsage, true, 1280, true},
        // The desktop window at its minimum of 800 leaves the page 552 beside the sidebar.
        {"vehicle beside the sidebar of an 800 window", DetailPage::vehicle, true, 552, true},
        {"maintenance settings beside the sidebar of an 800 window", DetailPage::settings, true,
         552, true},
        {"fleet hub beside the sidebar of an 800 window", DetailPage::fleetHub, true, 552, true},
    };
    seedAdminPages();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (testsupport::onlyTheDesktopBuildsFormAt(c.desktopChrome, c.width))
            continue;
        // The frame is built by hand because open waits for a list page in its list state, and
        // these pages have other signs of being ready.
        host = std::make_unique<QWidget>();
        new OfficeShellScope(c.desktopChrome, host.get());
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Made after the scope is in place, so the page is built for the right frame, though it
        // joins the host just below.
        QWidget *page = makeDetailPage(c.page);
        layout->addWidget(page);
        host->resize(c.width, 800);
        host->show();
        // The waiting lambda asks about this page and kind, and a page that does not load ends the
        // whole test rather than this case alone.
        ASSERT_TRUE(pumpUntil([&] { return detailPageLoaded(page, c.page); }));
        testsupport::drainEvents();
        testsupport::saveShotIfAsked(host.get(), QString::fromLatin1(c.name).replace(u' ', u'_'));
        // A narrower desktop window scrolls sideways to what does not fit.
        if (c.width >= 1280 || !c.desktopChrome) {
            EXPECT_EQ(testsupport::sidewaysOverflow(host.get()), "");
        }
        EXPECT_EQ(testsupport::silentlyCutLabels(host.get()), QStringList());
        EXPECT_EQ(testsupport::faintHeadings(host.get()), QStringList());
        EXPECT_EQ(testsupport::cutOnTheRight(host.get()), "");
        // On the phone the records section must exist and the desktop's split must not have been
        // built at all.
        if (c.page == DetailPage::vehicle && !c.desktopChrome) {
            // The phone drills into records rather than laying the workspace out.
            EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("vehicleRecordsSection")), nullptr);
            EXPECT_EQ(page->findChild<OfficeSplit *>(QStringLiteral("vehicleStateSplit")), nullptr);
        }
        // On the desktop the state split and the maintenance cards are each asked whether they lie
        // side by side. This holds down to a page 552 wide, where the page scrolls rather than
        // stacks.
        if (c.page == DetailPage::vehicle && c.desktopChrome) {
            auto *state = page->findChild<OfficeSplit *>(QStringLiteral("vehicleStateSplit"));
            ASSERT_NE(state, nullptr);
            EXPECT_EQ(state->sideBySide(), c.sideBySide);
            auto *cards = page->findChild<OfficeSplit *>(QStringLiteral("maintenanceCards"));
            ASSERT_NE(cards, nullptr);
            // Three cards abreast only where two cards are too.
            EXPECT_EQ(cards->sideBySide(), c.sideBySide);
            // A phone's block keeps its "Complete" under the cards, not in its header.
            auto *complete
                = page->findChild<QPushButton *>(QStringLiteral("vehicle_complete_maintenance"));
            ASSERT_NE(complete, nullptr);
            // In this branch the frame is the desktop's, so the right-hand side is false and the
            // button must not start lower than the cards.
            EXPECT_EQ(complete->mapTo(page, QPoint(0, 0)).y()
                          > cards->mapTo(page, QPoint(0, 0)).y(),
                      !c.desktopChrome);
        }
        if (c.page == DetailPage::fleetHub) {
            QWidget *strip = page->findChild<QWidget *>(QStringLiteral("fleetDestinationStrip"));
            ASSERT_NE(strip, nullptr);
            // The cast gives null unless the strip is of this class, so the phone must use the
            // link card and the desktop some other widget under the same name.
            EXPECT_EQ(qobject_cast<OfficeHubPremiumLinkCard *>(strip) != nullptr, !c.desktopChrome);
        }
        if (c.page == DetailPage::fleetUsage) {
            auto *back = page->findChild<QPushButton *>(QStringLiteral("fleetUsageBackButton"));
            ASSERT_NE(back, nullptr);
            // The back button exists in both frames and is shown on the phone alone.
            EXPECT_EQ(back->isVisibleTo(page), !c.desktopChrome);
        }
        host.reset();
    }
}

} // namespace office_list_pages_test

namespace office_list_pages_test {

// Going into a record and back must rearrange what is already loaded. The request log is emptied
// before the tap and searched at the end, so a new read of checks or defects would show.
TEST_F(OfficeListPagesTest, APhoneVehiclePageDrillsIntoARecordAndBackWithoutReading)
{
    host = std::make_unique<QWidget>();
    new OfficeShellScope(false, host.get());
    auto *layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new OfficeVehicleDetailScreen(kVan);
    layout->addWidget(screen);
    host->resize(412, 800);
    host->show();
    // Waits for the page's own data and no more, since what is tested next does not need the
    // maintenance block to have finished.
    ASSERT_TRUE(pumpUntil([&] { return screen->data().has_value(); }));
    auto *back = screen->findChild<QPushButton *>(QStringLiteral("allVehiclesButton"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->toolTip(), QStringLiteral("All vehicles"));
    auto *stats = screen->findChild<QWidget *>(QStringLiteral("vehicleQuickStats"));
    ASSERT_NE(stats, nullptr);
    QStringList figures;
    // The figures are read from a property of each widget, which spares the test from knowing
    // which label inside holds the name.
    for (const QWidget *figure : stats->findChildren<QWidget *>(QStringLiteral("quickStat")))
        figures.append(figure->property("label").toString());
    // The fixture's checks carry no readings: three figures.
    EXPECT_EQ(figures, QStringList({"Checks", "Open defects", "Usages"}));
    QStringList records;
    QWidget *checks = nullptr;
    // Gathers every record as "title|subtitle" for the failure message and keeps the tile whose
    // title is "Checks" for the tap.
    for (QWidget *row : screen->findChildren<QWidget *>(QStringLiteral("recordLinkTile"))) {
        records.append(row->property("title").toString() + u'|'
                       + row->property("subtitle").toString());
        if (row->property("title").toString() == QStringLiteral("Checks"))
            checks = row;
    }
    EXPECT_EQ(records.size(), 6) << records.join(u'\n').toStdString();
    ASSERT_NE(checks, nullptr);
    EXPECT_TRUE(screen->findChildren<QPushButton *>(QStringLiteral("sectionChip")).isEmpty())
        << "the phone drills in instead of choosing with chips";
    // The page's first load is in the log by now, and without this its reads would count against
    // the drill down.
    backend().clearRequestLog();
    QTest::mouseClick(checks, Qt::LeftButton);
    // Looked up right after the click with no pumping, so the page must switch within the click
    // itself.
    auto *bar = screen->findChild<QWidget *>(QStringLiteral("mobileDrillDownBar"));
    ASSERT_NE(bar, nullptr);
    auto *title = bar->findChild<QLabel *>(QStringLiteral("drillDownTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Checks"));
    EXPECT_EQ(screen->section(), VehicleDetailSection::checks);
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("vehiclePeriodChips")), nullptr)
        << "an open section has no period control";
    auto *up = bar->findChild<QPushButton *>(QStringLiteral("drillDownBackButton"));
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->toolTip(), QStringLiteral("Back to vehicle"));
    QTest::mouseClick(up, Qt::LeftButton);
    // The bar must be gone and not just hidden, since the lookup finds hidden children too.
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("mobileDrillDownBar")), nullptr);
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("vehicleRecordsSection")), nullptr);
    // Lets work queued by the two switches run, so that a read it sends reaches the log before the
    // log is searched.
    testsupport::drainEvents();
    // Only the maintenance block, placed anew, reads its own schedules again: the page's
    // checks, defects and uses are not read.
    for (const localbackend::LoggedRequest &request : backend().requestLog())
        EXPECT_FALSE(request.path.contains(QStringLiteral("walkaround_checks"))
                     || request.path.contains(QStringLiteral("defects")))
            << request.path.toStdString();
}

} // namespace office_list_pages_test

namespace office_list_pages_test {

// Seeds one alert and 22 fuel purchases dated 2026-11-01 to 2026-11-22, with the day padded to two
// digits so the date stays well formed and the odometer rising from 84001 to 84022. Twenty-two
// rows rather than twenty show that the phone does not share the table's limit.
TEST_F(OfficeListPagesTest, APhoneFleetUsagePageListsEveryEventAsRowsAndStacksItsAlerts)
{
    seed(QStringLiteral("fleet_usage_alerts"),
         Json{{"company_id", kCompanyA},
              {"vehicle_id", kVan},
              {"alert_type", "large_mileage_jump"},
              {"status", "open"},
              {"message", "Mileage jumped by 900 miles"},
              {"detected_at", "2026-12-15T07:30:00Z"}});
    // More than the desktop table's twenty: the phone lists them all.
    for (int day = 1; day <= 22; ++day)
        seed(QStringLiteral("fleet_usage_events"),
             Json{{"company_id", kCompanyA},
                  {"vehicle_id", kVan},
                  {"driver_id", amy},
                  {"event_type", "fuel_purchase"},
                  {"odometer", 84000 + day},
                  {"event_date",
                   QStringLiteral("2026-11-%1T08:00:00Z").arg(day, 2, 10, QLatin1Char('0'))},
                  {"fuel_litres", 50},
                  {"fuel_total_cost", 72.5}});
    // The frame is built by hand, with the scope ahead of the page, because this dashboard is
    // waited on through its loading flag and not through a list.
    host = std::make_unique<QWidget>();
    new OfficeShellScope(false, host.get());
    auto *layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new OfficeFleetUsageDashboardScreen;
    layout->addWidget(screen);
    host->resize(412, 800);
    host->show();
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    testsupport::drainEvents();
    testsupport::saveShotIfAsked(host.get(), QStringLiteral("fleet_usage_rows_phone"));
    // The table must not have been built on the phone, so the rows are the events' one form here.
    EXPECT_EQ(screen->findChild<QTableWidget *>(QStringLiteral("fleetUsageEventsTable")), nullptr);
    const QList<QWidget *> rows
        = screen->findChildren<QWidget *>(QStringLiteral("fleetUsageEventRow"));
    ASSERT_EQ(rows.size(), 22);
    // Only the row's first text is compared. It joins the kind of event with the van's
    // registration, and "fuel_purchase" reads "Fuel purchase".
    EXPECT_EQ(labelsOf(rows.front()).mid(0, 1), QStringList({"Fuel purchase · AB12 CDE"}));
    // The sections one under the other: alerts first.
    auto *alerts = screen->findChild<QWidget *>(QStringLiteral("fleetUsageAlerts"));
    auto *events = screen->findChild<QWidget *>(QStringLiteral("fleetUsageEvents"));
    ASSERT_NE(alerts, nullptr);
    ASSERT_NE(events, nullptr);
    // Both tops are measured in the screen's coordinates, and the events must start at or below
    // the bottom edge of the alerts.
    EXPECT_GE(events->mapTo(screen, QPoint(0, 0)).y(),
              alerts->mapTo(screen, QPoint(0, 0)).y() + alerts->height());
    auto *acknowledge
        = screen->findChild<QPushButton *>(QStringLiteral("fleetUsageAcknowledgeButton"));
    ASSERT_NE(acknowledge, nullptr);
    EXPECT_EQ(acknowledge->text(), QStringLiteral("Acknowledge"));
    auto *alertRow = screen->findChild<QWidget *>(QStringLiteral("fleetUsageAlertRow"));
    ASSERT_NE(alertRow, nullptr);
    // A button wider than half the alert's row has been stretched across it, whatever the exact
    // margins are.
    EXPECT_GT(acknowledge->width(), alertRow->width() / 2) << "across the row";
    EXPECT_EQ(testsupport::sidewaysOverflow(host.get()), "");
    EXPECT_EQ(testsupport::silentlyCutLabels(host.get()), QStringList());
}

} // namespace office_list_pages_test
