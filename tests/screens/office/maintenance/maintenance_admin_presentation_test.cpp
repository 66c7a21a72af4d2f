/*
 * Checks the schedule admin's plain functions for filtering, sorting, comparing and labelling,
 * with no backend or widget involved. Small builders turn short argument lists into maintenance
 * items and filters, which the tests pass to those functions before comparing the returned lists
 * or texts. Where a test runs a table of cases, each row carries a name that is put into the
 * failure message.
 */
#include "screens/office/maintenance/maintenance_admin_presentation.h"

#include <gtest/gtest.h>

namespace maintenance_admin_presentation_test {

using MaintenanceSchedulesAdmin::ScheduleFilters;
using MaintenanceSchedulesAdmin::ScheduleSort;
using Type = MaintenanceScheduleType;
using Status = VehicleMaintenanceStatus;

// The title doubles as the id, so titles within one fleet should differ. The two mileages fill
// separate fields, nextDueMileage and mileageDue. They sit side by side with the same type, so
// swapping them still compiles and changes what a case tests.
VehicleMaintenanceItem scheduleItem(const char *title, Type type, Status status,
                                    std::optional<platform::DateTime> due = std::nullopt,
                                    std::optional<qint64> dueMileage = std::nullopt,
                                    std::optional<qint64> mileageDue = std::nullopt,
                                    const char *vehicle = "v-1")
{
    VehicleMaintenanceItem item;
    item.id = QString::fromLatin1(title);
    item.title = QString::fromUtf8(title);
    item.vehicleId = QString::fromLatin1(vehicle);
    item.scheduleType = type;
    item.status = status;
    item.nextDueDate = due;
    item.nextDueMileage = dueMileage;
    item.mileageDue = mileageDue;
    return item;
}

// Reduces a result to its titles in order, so one list comparison covers both which items were
// kept and how they were sorted.
QStringList schedulesTitles(const QList<VehicleMaintenanceItem> &items)
{
    QStringList titles;
    for (const VehicleMaintenanceItem &item : items)
        titles.append(item.title);
    return titles;
}

// A fleet whose schedules tell the filters and sorts apart.
QList<VehicleMaintenanceItem> schedulesFleet()
{
    // Input order matters, because some expected lists contain items that tie on the sort key.
    // Minor is the only item with a mileageDue, and the mixed capitals in the titles let the title
    // sort show that it is case-sensitive.
    return {
        scheduleItem("mot", Type::mot, Status::overdue, platform::DateTime::utc(2025, 3, 3),
                     std::nullopt, std::nullopt, "v-2"),
        scheduleItem("PMI six-weekly", Type::preventativeMaintenanceInspection, Status::dueSoon,
                     platform::DateTime::utc(2025, 4, 1), 15000),
        scheduleItem("Minor", Type::minorService, Status::current, std::nullopt, std::nullopt,
                     9000),
        scheduleItem("Gearbox", Type::gearboxService, Status::archived, std::nullopt, 12000),
        scheduleItem("brakes", Type::brakeInspection, Status::current,
                     platform::DateTime::utc(2025, 1, 10)),
    };
}

struct FilterCase
{
    const char *name;
    ScheduleFilters filters;
    QStringList titles;
};

// Takes a plain function pointer, so only lambdas without captures can be passed. Each call starts
// from default filters, which keeps one case's settings out of the next.
ScheduleFilters schedulesFilters(void (*change)(ScheduleFilters &))
{
    ScheduleFilters filters;
    change(filters);
    return filters;
}

TEST(MaintenanceSchedulesAdmin, FiltersKeepWhatEveryTestPassesAndSortsPutMissingLast)
{
    // Default filters sort by due date and keep archived items: brakes (10 January), mot (3
    // March), PMI (1 April), then the undated Minor and Gearbox. By mileage, Minor's lone 9000
    // comes before Gearbox's 12000 and PMI's 15000, while mot and brakes have none and stay in
    // input order. By title, capital G, M and P have lower character codes than small b and m.
    const FilterCase cases[] = {
        {"due date, undated last", {}, {"brakes", "mot", "PMI six-weekly", "Minor", "Gearbox"}},
        {"vehicle", schedulesFilters([](ScheduleFilters &f) { f.vehicleId = "v-2"; }), {"mot"}},
        {"type",
         schedulesFilters([](ScheduleFilters &f) { f.type = Type::gearboxService; }),
         {"Gearbox"}},
        {"status archived keeps only what the backend sent as archived",
         schedulesFilters([](ScheduleFilters &f) { f.status = Status::archived; }),
         {"Gearbox"}},
        {"PMI only",
         schedulesFilters([](ScheduleFilters &f) { f.setPmiOnly(true); }),
         {"PMI six-weekly"}},
        {"service only",
         schedulesFilters([](ScheduleFilters &f) { f.setServiceOnly(true); }),
         {"Minor", "Gearbox"}},
        {"service only with MOT keeps nothing",
         schedulesFilters([](ScheduleFilters &f) {
             // The type is assigned after the setter, so both conditions hold when the filter
             // runs. An MOT is not a service, so nothing can satisfy both.
             f.setServiceOnly(true);
             f.type = Type::mot;
         }),
         {}},
        {"a lone mileage due sorts by it",
         schedulesFilters([](ScheduleFilters &f) { f.sort = ScheduleSort::dueMileage; }),
         {"Minor", "Gearbox", "PMI six-weekly", "mot", "brakes"}},
        {"titles by character code, capitals first",
         schedulesFilters([](ScheduleFilters &f) { f.sort = ScheduleSort::title; }),
         {"Gearbox", "Minor", "PMI six-weekly", "brakes", "mot"}},
    };
    for (const FilterCase &row : cases) {
        SCOPED_TRACE(row.name);
        // The fleet is built anew for each row, so no case depends on the order an earlier one
        // produced.
        EXPECT_EQ(schedulesTitles(
                      MaintenanceSchedulesAdmin::filterAndSort(schedulesFleet(), row.filters)),
                  row.titles);
    }
}

// Switches between the two flags in both directions, since each setter has to clear the other flag
// when it turns its own on.
TEST(MaintenanceSchedulesAdmin, PmiOnlyAndServiceOnlyAreNeverOnTogether)
{
    ScheduleFilters filters;
    filters.setPmiOnly(true);
    filters.setServiceOnly(true);
    EXPECT_TRUE(filters.serviceOnly);
    EXPECT_FALSE(filters.pmiOnly);
    filters.setPmiOnly(true);
    EXPECT_TRUE(filters.pmiOnly);
    EXPECT_FALSE(filters.serviceOnly);
    filters.setPmiOnly(false);
    EXPECT_FALSE(filters.pmiOnly);
    EXPECT_FALSE(filters.serviceOnly) << "turning one off turns nothing on";
}

TEST(MaintenanceSchedulesAdmin, NullableComparisonsPutMissingValuesLast)
{
    using MaintenanceSchedulesAdmin::compareNullableInt;
    // Two missing values compare as equal, which leaves their order to whatever the sort does with
    // ties.
    EXPECT_EQ(compareNullableInt(std::nullopt, std::nullopt), 0);
    // A positive result places the left side later, so a missing value follows even the smallest
    // real one. The tests expect exactly 1 or -1, not just the right sign.
    EXPECT_EQ(compareNullableInt(std::nullopt, 1), 1);
    EXPECT_EQ(compareNullableInt(1, std::nullopt), -1);
    EXPECT_EQ(compareNullableInt(2, 1), 1);
    EXPECT_EQ(MaintenanceSchedulesAdmin::compareNullableDate(std::nullopt, std::nullopt), 0);
    EXPECT_EQ(MaintenanceSchedulesAdmin::compareNullableDate(std::nullopt,
                                                             platform::DateTime::utc(2025, 1, 1)),
              1);
}

// The schedules text puts "due" before a date but not before a lone mileage, while the PMI text
// never uses the word. Both fall back to a dash when there is neither date nor mileage.
TEST(MaintenanceSchedulesAdmin, TheTwoNextDueTextsStayApart)
{
    const struct
    {
        const char *name;
        std::optional<platform::DateTime> date;
        std::optional<qint64> mileage;
        const char *schedules;
        const char *pmi;
    } cases[] = {
        {"both", platform::DateTime::utc(2025, 3, 3), 15000, "due 2025-03-03 · 15000 mi",
         "2025-03-03 · 15000 mi"},
        {"date alone", platform::DateTime::utc(2025, 3, 3), std::nullopt, "due 2025-03-03",
         "2025-03-03"},
        {"mileage alone", std::nullopt, 15000, "15000 mi", "15000 mi"},
        {"neither", std::nullopt, std::nullopt, "—", "—"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // The 999 goes into mileageDue and must not appear in the label: even the "neither" row
        // expects only a dash.
        const VehicleMaintenanceItem item
            = scheduleItem("x", Type::mot, Status::current, row.date, row.mileage, 999);
        // The expected texts contain a middle dot and a long dash, which are not ASCII, so they
        // are decoded as UTF-8.
        EXPECT_EQ(MaintenanceSchedulesAdmin::nextDueLabel(item), QString::fromUtf8(row.schedules));
        EXPECT_EQ(MaintenancePmiAdmin::formatDue(row.date, row.mileage),
                  QString::fromUtf8(row.pmi));
    }
}

TEST(MaintenanceSchedulesAdmin, AnUnknownVehicleShowsItsId)
{
    // Only v-1 is in the vehicle list, so v-9 finds no match and its id comes back in place of a
    // registration.
    Vehicle van;
    van.id = QStringLiteral("v-1");
    van.registration = QStringLiteral("SF23 VAN");
    EXPECT_EQ(MaintenanceSchedulesAdmin::vehicleLabel(QStringLiteral("v-1"), {van}),
              QStringLiteral("SF23 VAN"));
    EXPECT_EQ(MaintenanceSchedulesAdmin::vehicleLabel(QStringLiteral("v-9"), {van}),
              QStringLiteral("v-9"));
}

} // namespace maintenance_admin_presentation_test
