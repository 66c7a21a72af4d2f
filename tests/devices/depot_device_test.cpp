#include <QTimeZone>
#include <gtest/gtest.h>

#include "devices/depot_device.h"
#include "time/company_date_time.h"

namespace {

TEST(DepotDeviceTest, OnlineMeansAHeartbeatWithinFiveMinutes)
{
    const platform::DateTime now = platform::DateTime::utc(2026, 12, 15, 9, 0, 0);
    const CompanyDateTime companyNow(now, QTimeZone("Europe/London"));
    const qint64 fiveMinutes = 300LL * 1000 * 1000;
    const struct
    {
        const char *name;
        std::optional<qint64> heartbeatMicrosBeforeNow;
        bool online;
    } cases[] = {
        {"no heartbeat", std::nullopt, false},
        {"just now", 0, true},
        {"exactly five minutes ago", fiveMinutes, true},
        {"five minutes and a microsecond ago", fiveMinutes + 1, false},
        {"a heartbeat from the future", -fiveMinutes * 10, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DepotDevice device;
        if (c.heartbeatMicrosBeforeNow)
            device.lastHeartbeatAt = platform::DateTime::fromMicrosecondsSinceEpoch(
                now.microsecondsSinceEpoch() - *c.heartbeatMicrosBeforeNow);
        EXPECT_EQ(device.isOnline(companyNow), c.online);
    }
}

TEST(DepotDeviceTest, OnlyTheExactTypeNameIsRecognised)
{
    const struct
    {
        std::optional<QString> text;
        DepotDeviceType expected;
    } cases[] = {
        {QStringLiteral("officeKiosk"), DepotDeviceType::officeKiosk},
        {QStringLiteral("other"), DepotDeviceType::other},
        {QStringLiteral("office_kiosk"), DepotDeviceType::teaHutGateway},
        {QStringLiteral("OfficeKiosk"), DepotDeviceType::teaHutGateway},
        {std::nullopt, DepotDeviceType::teaHutGateway},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(depotDeviceTypeFromString(c.text), c.expected);
    }
}

} // namespace
