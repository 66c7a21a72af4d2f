/*
 * Checks how a backend row, held as JSON, is turned into a WorkAvailabilityOffer. The tests start
 * from one valid row and change only the columns they are about, so a different result comes from
 * that change. Unknown words for status or kind fall back to defaults, while a wrongly typed flag
 * or a blank id makes the mapper throw.
 */
#include "availability/work_availability_offer_rows.h"

#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "support/expect_error.h"

using testsupport::stateErrorMessage;

using platform::DateTime;
namespace rm = SupabaseRowMappers;

namespace {

// The row leaves out all_day and driver_name on purpose, so reading it unchanged shows their
// defaults: an all-day offer with no driver name.
Json offerRow()
{
    return Json::parse(R"({
        "id": "o1", "company_id": "c1", "driver_id": "d1",
        "start_at": "2025-03-08T00:00:00Z", "end_at": "2025-03-09T23:59:59Z",
        "notes": "Weekend", "status": "submitted", "kind": "available",
        "created_at": "2025-03-01T10:00:00Z", "updated_at": "2025-03-01T10:00:00Z"
    })");
}

} // namespace

TEST(WorkAvailabilityOfferRows, ReadAnOffer)
{
    const WorkAvailabilityOffer offer = rm::workAvailabilityOfferFromRow(offerRow());
    EXPECT_EQ(offer.id, QStringLiteral("o1"));
    EXPECT_EQ(offer.startAt, DateTime::utc(2025, 3, 8));
    EXPECT_TRUE(offer.allDay);
    EXPECT_EQ(offer.notes, QStringLiteral("Weekend"));
    EXPECT_EQ(offer.status, WorkAvailabilityOfferStatus::submitted);
    EXPECT_EQ(offer.kind, WorkAvailabilityKind::available);
    EXPECT_EQ(offer.driverName, std::nullopt);
}

// Matching is case-sensitive: "Unavailable" is not recognised and reads as available, and the
// unknown status "cancelled" reads as submitted. Neither throws.
TEST(WorkAvailabilityOfferRows, StatusAndKindMatchExactly)
{
    Json row = offerRow();
    row["kind"] = "Unavailable";
    row["status"] = "cancelled";
    row["driver_name"] = "Sam Reid";
    row["all_day"] = false;
    WorkAvailabilityOffer offer = rm::workAvailabilityOfferFromRow(row);
    EXPECT_EQ(offer.kind, WorkAvailabilityKind::available);
    EXPECT_EQ(offer.status, WorkAvailabilityOfferStatus::submitted);
    EXPECT_EQ(offer.driverName, QStringLiteral("Sam Reid"));
    EXPECT_FALSE(offer.allDay);

    // The exact lower-case words are recognised, which shows that the results above came from the
    // fallback.
    row["kind"] = "unavailable";
    row["status"] = "withdrawn";
    offer = rm::workAvailabilityOfferFromRow(row);
    EXPECT_EQ(offer.kind, WorkAvailabilityKind::unavailable);
    EXPECT_EQ(offer.status, WorkAvailabilityOfferStatus::withdrawn);
}

TEST(WorkAvailabilityOfferRows, AllDayMustBeABoolean)
{
    Json row = offerRow();
    // The text "false" is not converted to a boolean; the whole row is refused.
    row["all_day"] = "false";
    EXPECT_THROW(rm::workAvailabilityOfferFromRow(row), platform::TypeError);
}

// driver_id is blank in all three cases, yet it is reported only when the other ids are present.
// That pins the order of the checks: id, company_id, driver_id.
TEST(WorkAvailabilityOfferRows, IdsAreCheckedOneAtATime)
{
    struct Case
    {
        const char *name;
        QStringList erased;
        QString want;
    } cases[] = {
        {"id first", {"id", "driver_id"}, QStringLiteral("Work availability offer id is missing.")},
        {"then company",
         {"company_id", "driver_id"},
         QStringLiteral("Work availability offer company_id is missing.")},
        {"then driver",
         {"driver_id"},
         QStringLiteral("Work availability offer driver_id is missing.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json row = offerRow();
        // The columns stay in the row as empty text, so this checks that an empty id counts as
        // missing.
        for (const QString &column : c.erased)
            row[column.toStdString()] = "";
        EXPECT_EQ(stateErrorMessage([&] { rm::workAvailabilityOfferFromRow(row); }), c.want);
    }
}
