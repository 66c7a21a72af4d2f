/*
 * Checks the read queries the usage service produces for vehicle and driver history, by looking at
 * the requests the local backend logged and not at the rows returned. Each history call is
 * followed by usageQuery, which expects a single matching read, so the log has to be cleared
 * between calls.
 */
#include <QUrl>
#include <gtest/gtest.h>

#include "fleet/shift_vehicle_usage_service.h"
#include "support/backend/signed_in_backend_fixture.h"

namespace {

using testsupport::awaitTask;

class ShiftVehicleUsageServiceTest : public testsupport::SignedInBackendFixture
{
protected:
    // The query of the only read of vehicle usages since the log was cleared.
    QString usageQuery()
    {
        // Matching on the end of the path leaves out other requests in the log. Queries are
        // percent-decoded so that timestamps can be searched for as plain text.
        QStringList queries;
        for (const localbackend::LoggedRequest &request : backend().requestLog()) {
            if (request.path.endsWith(QLatin1String("/shift_vehicle_usage")))
                queries.append(QUrl::fromPercentEncoding(request.query.toUtf8()));
        }
        EXPECT_EQ(queries.size(), 1);
        // value(0) yields a default string when the list is empty, so a missing read is reported
        // by the expectation above and not by an out-of-range access.
        return queries.value(0);
    }

    ShiftVehicleUsageService service;
};

TEST_F(ShiftVehicleUsageServiceTest, VehicleHistoryDefaultsToAHundredAndDriverHistoryIsCappedAt200)
{
    awaitTask(service.getUsagesForVehicle(QStringLiteral("5e000000-0000-4000-8000-000000000001")));
    const QString vehicle = usageQuery();
    EXPECT_TRUE(vehicle.contains(QLatin1String("limit=100"))) << vehicle.toStdString();
    EXPECT_FALSE(vehicle.contains(QLatin1String("started_at=gte"))) << "no window: all time";

    // Without this the vehicle read would still be logged and usageQuery would find two reads.
    backend().clearRequestLog();
    awaitTask(service.getUsagesForDriver(amy, platform::DateTime::utc(2026, 12, 1),
                                         platform::DateTime::utc(2026, 12, 8)));
    const QString driver = usageQuery();
    // The caller gives no limit here, so 200 comes from the service or the layers under it. The
    // window is half-open: gte on the first day, lt on the last.
    EXPECT_TRUE(driver.contains(QLatin1String("limit=200"))) << driver.toStdString();
    EXPECT_TRUE(driver.contains(QLatin1String("started_at=gte.2026-12-01T00:00:00.000Z")))
        << driver.toStdString();
    EXPECT_TRUE(driver.contains(QLatin1String("started_at=lt.2026-12-08T00:00:00.000Z")))
        << driver.toStdString();
}

} // namespace
