/*
 * Checks the text, filtering and colouring that the office device list shows, without any backend.
 * The fixture holds four devices that tests filter or format directly, copying one when it needs a
 * last-seen time. Tests that print times first set the device time zone on the shared clock, and
 * the fixture resets it afterwards.
 */
#include "devices/office_devices_presentation.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include "platform/time/clock.h"

namespace office_devices_presentation_test {

using OfficeDevicesPresentation::DeviceFilter;
using platform::DateTime;

namespace {

// Fields not passed in keep their defaults; lastSeenAt stays empty, which the row line test relies
// on for its dash.
CompanyDevice presentedDevice(const char *id, const char *name, const char *identifier,
                              DeviceUsageMode mode, bool active)
{
    CompanyDevice device;
    device.id = QString::fromLatin1(id);
    device.friendlyName = QString::fromUtf8(name);
    device.deviceIdentifier = QString::fromLatin1(identifier);
    device.mode = mode;
    device.active = active;
    return device;
}

// Comparing ids checks both which devices were kept and their order in one step.
QStringList presentedIds(const QList<CompanyDevice> &devices)
{
    QStringList ids;
    for (const CompanyDevice &device : devices)
        ids.append(device.id);
    return ids;
}

class OfficeDevicesPresentationTest : public ::testing::Test
{
protected:
    // The zone is set through static calls on Clock, so without this reset it would carry over
    // into later tests in the same process.
    void TearDown() override { platform::Clock::reset(); }

    // The four devices cover each pairing of shared or personal with active or disabled once.
    // "Yard" occurs in the name of 1 and the identifier of 2, so one search can show that both
    // fields are looked at.
    const QList<CompanyDevice> devices{
        presentedDevice("1", "Yard Tablet", "AB-77", DeviceUsageMode::shared, true),
        presentedDevice("2", "Helen's phone", "zz-yard-01", DeviceUsageMode::personal, true),
        presentedDevice("3", "Gate tablet", "cd-90", DeviceUsageMode::shared, false),
        presentedDevice("4", "Old phone", "ef-12", DeviceUsageMode::personal, false),
    };
};

} // namespace

TEST_F(OfficeDevicesPresentationTest,
       TheFilterKeepsTheLoadedOrderAndMatchesNameOrIdentifierCaseBlind)
{
    // The search is trimmed and then looked for anywhere in the name or identifier: "  TABLET "
    // finds 1 and 3, and "ef-1" finds 4 by its identifier. A filter and a search must both match:
    // "phone" alone fits 2 and 4, and the disabled filter leaves 4.
    const struct
    {
        const char *name;
        QString query;
        DeviceFilter filter;
        QStringList ids;
    } cases[] = {
        {"nothing narrows", QString(), DeviceFilter::all, {"1", "2", "3", "4"}},
        {"spaces only is no search",
         QStringLiteral("   "),
         DeviceFilter::all,
         {"1", "2", "3", "4"}},
        {"name, any case, trimmed", QStringLiteral("  TABLET "), DeviceFilter::all, {"1", "3"}},
        {"or the identifier", QStringLiteral("YARD"), DeviceFilter::all, {"1", "2"}},
        {"identifier only", QStringLiteral("ef-1"), DeviceFilter::all, {"4"}},
        {"active", QString(), DeviceFilter::active, {"1", "2"}},
        {"disabled", QString(), DeviceFilter::disabled, {"3", "4"}},
        {"shared", QString(), DeviceFilter::shared, {"1", "3"}},
        {"filter and search", QStringLiteral("phone"), DeviceFilter::disabled, {"4"}},
        {"no match", QStringLiteral("van"), DeviceFilter::all, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(presentedIds(OfficeDevicesPresentation::filter(devices, c.query, c.filter)),
                  c.ids);
    }
    // Either a search or a filter other than all is enough to count as filtered, but a search of
    // blanks counts as none, in line with the filter cases above.
    EXPECT_FALSE(OfficeDevicesPresentation::isFiltered(QStringLiteral("  "), DeviceFilter::all));
    EXPECT_TRUE(OfficeDevicesPresentation::isFiltered(QStringLiteral("a"), DeviceFilter::all));
    EXPECT_TRUE(OfficeDevicesPresentation::isFiltered(QString(), DeviceFilter::shared));
}

TEST_F(OfficeDevicesPresentationTest, TimesReadDayMonthYearInTheDevicesZoneAndNeverAsADash)
{
    platform::Clock::setDeviceTimeZone(QTimeZone(QByteArrayLiteral("Europe/London")));
    // London is on UTC in March, so the hour does not move. Day and month have no leading zero
    // while the time does. The October case also moves the date, since 23:30 becomes 00:30 on the
    // next day.
    EXPECT_EQ(OfficeDevicesPresentation::format(DateTime::utc(2026, 3, 5, 9, 7)), "5/3/2026 09:07");
    // British Summer Time puts the wall clock an hour ahead of UTC.
    EXPECT_EQ(OfficeDevicesPresentation::format(DateTime::utc(2026, 10, 24, 23, 30)),
              "25/10/2026 00:30");
    EXPECT_EQ(OfficeDevicesPresentation::format(std::nullopt), "—");
}

TEST_F(OfficeDevicesPresentationTest, TheNarrowRowLineReadsModeStatusAndLastSeen)
{
    platform::Clock::setDeviceTimeZone(QTimeZone(QByteArrayLiteral("Europe/London")));
    // The fixture's list is const, so the test changes a copy of the shared, disabled Gate tablet.
    CompanyDevice seen = devices.at(2);
    seen.lastSeenAt = DateTime::utc(2026, 3, 5, 9, 7);
    EXPECT_EQ(OfficeDevicesPresentation::rowLine(seen),
              "Shared · Disabled · Last seen 5/3/2026 09:07");
    // A device never seen reads the dash after its label.
    EXPECT_EQ(OfficeDevicesPresentation::rowLine(devices.at(1)), "Personal · Active · Last seen —");
}

TEST_F(OfficeDevicesPresentationTest, OnlyADisabledDeviceIsTintedRedAtSixPercent)
{
    EXPECT_FALSE(OfficeDevicesPresentation::rowTint(devices.at(0)).has_value());
    const std::optional<quint32> tint = OfficeDevicesPresentation::rowTint(devices.at(2));
    ASSERT_TRUE(tint.has_value());
    // The low 24 bits hold the red colour and the top byte its opacity. Six percent of 255 is
    // 15.3, which rounds to 15.
    EXPECT_EQ(*tint & 0xFFFFFF, 0xDC2626u);
    EXPECT_EQ(*tint >> 24, quint32(qRound(0.06 * 255)));
    // The label names the action on offer, so a device that is not active gets "Re-enable".
    EXPECT_EQ(OfficeDevicesPresentation::toggleLabel(false), "Re-enable");
    EXPECT_EQ(OfficeDevicesPresentation::deleteQuestion(devices.at(2)),
              "Remove \"Gate tablet\" from your company? The device will need to be registered "
              "again.");
}

} // namespace office_devices_presentation_test
