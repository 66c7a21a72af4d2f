/*
 * Checks how backend JSON rows become CompanyDevice and DepotDevice values, and where the mapping
 * is lenient or strict. Cases build a fresh valid row, then change or drop a column with the with
 * and without helpers, so a differing result can be pinned on that change. Tolerant columns are
 * expected to give a default, strict ones to throw, and the kind of exception tells a wrong JSON
 * kind from text that does not parse. A last test runs both mappers over the rows of the demo
 * seed.
 */
#include <functional>
#include <gtest/gtest.h>

#include "devices/device_rows.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/backend/demo_seed_rows.h"
#include "support/expect_error.h"
#include "support/json_rows.h"

namespace {

using SupabaseRowMappers::companyDeviceFromRow;

// The values differ from the mapper's fallbacks on purpose: the mode is personal where a missing
// one reads shared, active is false where null reads true, and the name is not "Company device". A
// mapper that ignored one of these columns would therefore fail ReadsEveryColumn.
Json fullRow()
{
    return Json{
        {"id", "4d000000-0000-4000-8000-000000000001"},
        {"company_id", "0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5a"},
        {"friendly_name", "Yard tablet"},
        {"device_identifier", "a1b2c3d4-0000-4000-8000-00000000aaaa"},
        {"device_mode", "personal"},
        {"active", false},
        {"registered_by", "3c000000-0000-4000-8000-000000000003"},
        {"registered_at", "2026-11-01T08:00:00+01:00"},
        {"last_seen_at", "2026-12-14T17:30:00.25Z"},
        {"last_driver_id", "3c000000-0000-4000-8000-000000000001"},
        {"last_driver", Json{{"display_name", "Amy Driver"}}},
        {"updated_at", "2026-12-14T17:30:00Z"},
    };
}

using testsupport::with;
using testsupport::without;

TEST(CompanyDeviceRowsTest, ReadsEveryColumn)
{
    const CompanyDevice device = companyDeviceFromRow(fullRow());
    EXPECT_EQ(device.id, "4d000000-0000-4000-8000-000000000001");
    EXPECT_EQ(device.friendlyName, "Yard tablet");
    EXPECT_EQ(device.mode, DeviceUsageMode::personal);
    EXPECT_FALSE(device.active);
    EXPECT_EQ(device.registeredBy, "3c000000-0000-4000-8000-000000000003");
    // The offset in the text is applied: 08:00 at +01:00 is 07:00 UTC, and the output always
    // carries three millisecond digits here.
    EXPECT_EQ(device.registeredAt.toUtcIsoString(), "2026-11-01T07:00:00.000Z");
    // An ASSERT stops the test, so the next line cannot dereference an empty optional.
    ASSERT_TRUE(device.lastSeenAt.has_value());
    // The fraction .25 is a quarter of a second, so it must read as 250 milliseconds and not 25.
    EXPECT_EQ(device.lastSeenAt->toUtcIsoString(), "2026-12-14T17:30:00.250Z");
    EXPECT_EQ(device.lastDriverId, "3c000000-0000-4000-8000-000000000001");
    EXPECT_EQ(device.lastDriverName, "Amy Driver");
}

TEST(CompanyDeviceRowsTest, TolerantColumnsFallBack)
{
    // Each case carries its own check because the fallback lands in a different field each time.
    // Mode matching is case-sensitive: "Personal" is not recognised and reads as shared, just like
    // null.
    const struct
    {
        const char *name;
        Json row;
        std::function<void(const CompanyDevice &)> check;
    } cases[] = {
        {"mode with a capital reads shared", with(fullRow(), "device_mode", "Personal"),
         [](const CompanyDevice &d) { EXPECT_EQ(d.mode, DeviceUsageMode::shared); }},
        {"no mode reads shared", with(fullRow(), "device_mode", nullptr),
         [](const CompanyDevice &d) { EXPECT_EQ(d.mode, DeviceUsageMode::shared); }},
        {"no friendly name", with(fullRow(), "friendly_name", nullptr),
         [](const CompanyDevice &d) { EXPECT_EQ(d.friendlyName, "Company device"); }},
        {"active null reads active", with(fullRow(), "active", nullptr),
         [](const CompanyDevice &d) { EXPECT_TRUE(d.active); }},
        {"never seen", without(fullRow(), "last_seen_at"),
         [](const CompanyDevice &d) { EXPECT_FALSE(d.lastSeenAt.has_value()); }},
        {"no embedded driver", without(fullRow(), "last_driver"),
         [](const CompanyDevice &d) { EXPECT_FALSE(d.lastDriverName.has_value()); }},
        {"embedded driver that is not an object", with(fullRow(), "last_driver", "Amy"),
         [](const CompanyDevice &d) { EXPECT_FALSE(d.lastDriverName.has_value()); }},
        {"updated_at null is ignored", with(fullRow(), "updated_at", nullptr),
         [](const CompanyDevice &) {}},
    };
    // The updated_at case has an empty check, so it passes as long as the mapping does not throw.
    // Unparseable text in that same column does throw, as the strict cases show.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(companyDeviceFromRow(c.row));
    }
}

TEST(CompanyDeviceRowsTest, ATimeWithoutAnOffsetIsDeviceLocal)
{
    // The zone must be set before the row is mapped, because the text has no offset and is read in
    // the device's zone. London is an hour ahead of UTC in July, so 08:00 becomes 07:00 UTC.
    platform::Clock::setDeviceTimeZone(QTimeZone("Europe/London"));
    const CompanyDevice device
        = companyDeviceFromRow(with(fullRow(), "registered_at", "2026-07-01T08:00:00"));
    EXPECT_EQ(device.registeredAt.toUtcIsoString(), "2026-07-01T07:00:00.000Z");
}

// Being tolerant of null does not mean being tolerant of a wrong kind: friendly_name and active
// accept null, yet a number or the text "true" is refused.
TEST(CompanyDeviceRowsTest, StrictColumnsFailOnTheWrongKind)
{
    const struct
    {
        const char *name;
        Json row;
        // True where the column holds text, as it should, but the text is not a time; false where
        // the value is absent, null or of the wrong JSON kind.
        bool formatFailure;
    } cases[] = {
        {"active as text", with(fullRow(), "active", "true"), false},
        {"no registered_at", without(fullRow(), "registered_at"), false},
        {"id as a number", with(fullRow(), "id", 42), false},
        {"null device identifier", with(fullRow(), "device_identifier", nullptr), false},
        {"friendly name as a number", with(fullRow(), "friendly_name", 3), false},
        {"embedded display name as a number",
         with(fullRow(), "last_driver", Json{{"display_name", 1}}), false},
        {"unparseable registered_at", with(fullRow(), "registered_at", "yesterday"), true},
        {"unparseable last_seen_at", with(fullRow(), "last_seen_at", "soon"), true},
        {"unparseable updated_at", with(fullRow(), "updated_at", "later"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The two failures are separate exception types, so expecting just any exception would
        // hide a mix-up between them.
        if (c.formatFailure)
            EXPECT_THROW(companyDeviceFromRow(c.row), platform::FormatError);
        else
            EXPECT_THROW(companyDeviceFromRow(c.row), platform::TypeError);
    }
}

} // namespace

namespace {

using SupabaseRowMappers::depotDeviceFromRow;

// There is no is_active column here, which lets the plain row show the default for it.
Json depotRow()
{
    return Json{{"id", "5e000000-0000-4000-8000-000000000001"},
                {"company_id", "0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5a"},
                {"depot_id", "6f000000-0000-4000-8000-000000000001"},
                {"name", "Tea hut"},
                {"device_type", "officeKiosk"},
                {"last_heartbeat_at", "2026-12-15T08:58:00Z"}};
}

TEST(DepotDeviceRowsTest, TolerantColumnsAndDefaults)
{
    const DepotDevice full = depotDeviceFromRow(depotRow());
    EXPECT_EQ(full.name, "Tea hut");
    EXPECT_EQ(full.deviceType, DepotDeviceType::officeKiosk);
    // The row has no is_active, so true comes from the mapper's default.
    EXPECT_TRUE(full.isActive);
    EXPECT_EQ(full.lastHeartbeatAt->toUtcIsoString(), "2026-12-15T08:58:00.000Z");

    // The text "f" is accepted as false here, while the company device mapper refuses text in its
    // active column.
    EXPECT_FALSE(depotDeviceFromRow(with(depotRow(), "is_active", "f")).isActive);
    EXPECT_EQ(depotDeviceFromRow(with(depotRow(), "device_type", "other")).deviceType,
              DepotDeviceType::other);
    // Without a name the result is an empty string, and without a type it is teaHutGateway. The
    // value "other" is a type of its own and not that fallback.
    const DepotDevice sparse
        = depotDeviceFromRow(without(without(depotRow(), "name"), "device_type"));
    EXPECT_EQ(sparse.name, "");
    EXPECT_EQ(sparse.deviceType, DepotDeviceType::teaHutGateway);
    // An unreadable heartbeat is dropped without an error, unlike last_seen_at on a company
    // device, which throws.
    EXPECT_FALSE(
        depotDeviceFromRow(with(depotRow(), "last_heartbeat_at", "not a time")).lastHeartbeatAt);
    EXPECT_THROW(depotDeviceFromRow(with(depotRow(), "name", 12)), platform::TypeError);
}

TEST(DepotDeviceRowsTest, EveryIdentifierIsRequired)
{
    // Whichever identifier is missing, the same sentence naming all three is expected, so the
    // trace is what tells which column failed.
    for (const char *column : {"id", "company_id", "depot_id"}) {
        SCOPED_TRACE(column);
        testsupport::expectStateError([&] { depotDeviceFromRow(without(depotRow(), column)); },
                                      "Depot device id/company_id/depot_id is missing.");
    }
}

} // namespace

namespace {

// The rows the demo's seed lays, as the local backend serves them to the app: every one reads.
TEST(DeviceRecordedRows, EveryRowTheDemoSeedLaysReads)
{
    // The readers drop the mapped device, so throwing is the only way they can report a row that
    // does not read.
    const struct
    {
        const char *table;
        std::function<void(const Json &)> read;
    } tables[] = {
        {"depot_devices", [](const Json &row) { SupabaseRowMappers::depotDeviceFromRow(row); }},
        {"company_devices", [](const Json &row) { SupabaseRowMappers::companyDeviceFromRow(row); }},
    };
    for (const auto &t : tables) {
        SCOPED_TRACE(t.table);
        testsupport::expectEveryDemoRowReads(QString::fromLatin1(t.table), t.read);
    }
}

} // namespace
