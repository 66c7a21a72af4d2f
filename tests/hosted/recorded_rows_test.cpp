#include <QStringList>
#include <exception>
#include <functional>
#include <gtest/gtest.h>

#include "attendance/attendance_rows.h"
#include "availability/availability_rows.h"
#include "availability/work_availability_offer_rows.h"
#include "checks/defect_rows.h"
#include "checks/walkaround_check_rows.h"
#include "comms/alert_rows.h"
#include "comms/driver_notification_rows.h"
#include "comms/notification_settings_rows.h"
#include "devices/device_rows.h"
#include "fleet/driver_vehicle_job_rows.h"
#include "fleet/vehicle_rows.h"
#include "fleet/vehicle_usage_rows.h"
#include "hosted/hosted_world.h"
#include "platform/json/text_form.h"
#include "rota/rota_week_rows.h"
#include "rota/shift_rows.h"
#include "sites/depot_rows.h"
#include "workplace/company_rows.h"
#include "workplace/membership_rows.h"

namespace recorded_rows_test {

namespace {

namespace rm = SupabaseRowMappers;

struct ServedTable
{
    const char *table;
    std::function<void(const Json &)> read;
};

// The tables the app reads rows of directly, each with the reader it reads them with.
const ServedTable kServedTables[] = {
    {"attendance", [](const Json &row) { rm::attendanceFromRow(row); }},
    {"driver_availability_requests",
     [](const Json &row) { rm::driverAvailabilityRequestFromRow(row); }},
    {"availability_types", [](const Json &row) { rm::availabilityTypeFromRow(row); }},
    {"driver_availability_settings",
     [](const Json &row) { rm::driverAvailabilitySettingsFromRow(row); }},
    {"driver_holiday_allowances", [](const Json &row) { rm::driverHolidayAllowanceFromRow(row); }},
    {"walkaround_checks", [](const Json &row) { rm::walkaroundCheckFromRow(row); }},
    {"defects", [](const Json &row) { rm::defectFromRow(row); }},
    {"defect_events", [](const Json &row) { rm::defectEventFromRow(row); }},
    {"defect_attachments", [](const Json &row) { rm::defectAttachmentFromRow(row); }},
    {"office_notification_settings",
     [](const Json &row) { rm::officeNotificationSettingsFromRow(row); }},
    {"alerts", [](const Json &row) { rm::alertFromRow(row); }},
    {"driver_notifications", [](const Json &row) { rm::driverNotificationFromRow(row); }},
    {"depot_devices", [](const Json &row) { rm::depotDeviceFromRow(row); }},
    {"company_devices", [](const Json &row) { rm::companyDeviceFromRow(row); }},
    {"vehicles", [](const Json &row) { rm::vehicleFromRow(row); }},
    {"vehicle_mileage_history", [](const Json &row) { rm::vehicleMileageHistoryFromRow(row); }},
    {"driver_vehicle_jobs", [](const Json &row) { rm::driverVehicleJobFromRow(row); }},
    {"shift_vehicle_usage", [](const Json &row) { rm::shiftVehicleUsageFromRow(row); }},
    {"rota_weeks", [](const Json &row) { rm::rotaWeekFromRow(row); }},
    {"work_availability_offers", [](const Json &row) { rm::workAvailabilityOfferFromRow(row); }},
    {"shifts", [](const Json &row) { rm::shiftFromRow(row); }},
    {"shift_templates", [](const Json &row) { rm::shiftTemplateFromRow(row); }},
    {"depots", [](const Json &row) { rm::depotFromRow(row); }},
    {"depot_verification_zones", [](const Json &row) { rm::depotVerificationZoneFromRow(row); }},
    {"job_clock_out_zones", [](const Json &row) { rm::jobClockOutZoneFromRow(row); }},
    {"companies", [](const Json &row) { rm::companyFromRow(row); }},
    {"company_user_profiles", [](const Json &row) { rm::appUserFromCompanyUserProfile(row); }},
    {"driver_invites", [](const Json &row) { rm::driverInviteFromRow(row); }},
    {"company_memberships", [](const Json &row) { rm::membershipFromRow(row); }},
};

// The seed's rows as the migrated SQL serves them (its own rendering of instants, numbers and
// dates): every one reads.
TEST(HostedRecordedRows, EveryRowTheMigratedSqlServesReads)
{
    if (const auto reason = hosted::HostedWorld::unavailable())
        GTEST_SKIP() << reason->toStdString();
    hosted::HostedWorld *world = nullptr;
    try {
        world = &hosted::HostedWorld::instance();
    } catch (const std::exception &e) {
        FAIL() << e.what();
    }
    for (const ServedTable &served : kServedTables) {
        SCOPED_TRACE(served.table);
        const QList<Json> &rows = world->servedSeedRows(QString::fromLatin1(served.table));
        EXPECT_FALSE(rows.isEmpty()) << "the seed lays no row in " << served.table;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            try {
                served.read(rows.at(i));
            } catch (const std::exception &error) {
                ADD_FAILURE() << served.table << " row " << i << " is refused: " << error.what()
                              << "\n"
                              << rows.at(i).dump();
            }
        }
    }
}

} // namespace

} // namespace recorded_rows_test
