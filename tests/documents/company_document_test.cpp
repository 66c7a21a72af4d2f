/*
 * Checks the rules a company document carries without a backend: when it expires, where its file
 * is stored, and which status a driver sees for it. The rest reads JSON rows into documents,
 * receipts and assignments, and fixes which columns may be absent, what stands in for them and
 * which faults make the read throw. The row tests start from one good row and change a single
 * column at a time, so a failure points to that column.
 */
#include <gtest/gtest.h>

#include "documents/company_document.h"
#include "documents/company_document_rows.h"
#include "documents/document_status_calculator.h"
#include "platform/errors/errors.h"
#include "support/json_rows.h"

namespace {

using testsupport::with;
using testsupport::without;

// The instant the expiry and status cases are counted from, so that they do not depend on the
// clock.
const platform::DateTime kExpiry = platform::DateTime::utc(2026, 12, 31, 17);

// Leaves out category, requires_acknowledgement and expires_at, so that reading it unchanged shows
// what the mapper puts in their place.
Json documentRow()
{
    return Json{{"id", "d1"},
                {"company_id", "c1"},
                {"family_id", "f1"},
                {"title", "Yard rules"},
                {"storage_path", "c1/documents/d1/rules.pdf"},
                {"original_filename", "rules.pdf"},
                {"mime_type", "application/pdf"},
                {"file_size_bytes", 2048},
                {"version", 2},
                {"published_at", "2026-12-01T08:00:00Z"},
                {"created_by", "u1"}};
}

TEST(CompanyDocument, ExpiresFromTheInstantOfItsExpiryOn)
{
    CompanyDocument document;
    EXPECT_FALSE(document.isExpiredAt(kExpiry.addDays(10000))) << "no expiry, never expired";
    document.expiresAt = kExpiry;
    EXPECT_TRUE(document.isExpiredAt(kExpiry));
    // The expiry instant itself already counts as expired, and the microsecond before it does not.
    EXPECT_FALSE(document.isExpiredAt(kExpiry.addMicroseconds(-1)));
}

TEST(CompanyDocument, StoragePathKeepsTheFileNameAsGiven)
{
    // Spaces and additional dots in the name go into the path as they are, without escaping.
    EXPECT_EQ(CompanyDocument::storagePathFor(QStringLiteral("c1"), QStringLiteral("d9"),
                                              QStringLiteral("Yard rules v2.final.pdf")),
              "c1/documents/d9/Yard rules v2.final.pdf");
}

// The order of the rules shows in the cases: an acknowledged document that has expired is expired,
// and an acknowledgement of version 2 of a document now at version 3 falls back to viewed.
TEST(DocumentStatusCalculator, ExpiryWinsThenAnAcknowledgementOfTheRightVersionThenViews)
{
    CompanyDocument document;
    document.version = 3;
    document.requiresAcknowledgement = true;
    DocumentReceipt viewed;
    // The time of the last view makes the status viewed. A receipt without it still counts as a
    // new document.
    viewed.lastViewedAt = kExpiry.addDays(-5);
    DocumentReceipt acknowledgedOld = viewed;
    acknowledgedOld.acknowledgedAt = kExpiry.addDays(-4);
    acknowledgedOld.acknowledgedVersion = 2;
    DocumentReceipt acknowledged = acknowledgedOld;
    acknowledged.acknowledgedVersion = 3;
    CompanyDocument expiring = document;
    expiring.expiresAt = kExpiry;
    CompanyDocument optional = document;
    // When no acknowledgement is required, one of any version counts: version 2 gives acknowledged
    // here although the document is at 3.
    optional.requiresAcknowledgement = false;

    // One day before the expiry. The expired case uses kExpiry itself instead.
    const platform::DateTime now = kExpiry.addDays(-1);
    const struct
    {
        const char *name;
        // A reference, so the documents above must outlive the table.
        const CompanyDocument &document;
        std::optional<DocumentReceipt> receipt;
        const platform::DateTime at;
        DriverDocumentStatus status;
    } cases[] = {
        {"no receipt", document, std::nullopt, now, DriverDocumentStatus::newDocument},
        {"receipt without views", document, DocumentReceipt{}, now,
         DriverDocumentStatus::newDocument},
        {"viewed", document, viewed, now, DriverDocumentStatus::viewed},
        {"an older version acknowledged", document, acknowledgedOld, now,
         DriverDocumentStatus::viewed},
        {"this version acknowledged", document, acknowledged, now,
         DriverDocumentStatus::acknowledged},
        {"any acknowledgement when none is needed", optional, acknowledgedOld, now,
         DriverDocumentStatus::acknowledged},
        {"acknowledged but expired", expiring, acknowledged, kExpiry,
         DriverDocumentStatus::expired},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DocumentStatusCalculator::statusFor(c.document, c.at, c.receipt), c.status);
    }
}

TEST(CompanyDocumentRows, ADocumentRowReadsItsColumnsWithTheCategoryFallback)
{
    const CompanyDocument document = SupabaseRowMappers::companyDocumentFromRow(documentRow());
    EXPECT_EQ(document.familyId, "f1");
    EXPECT_EQ(document.category, "General");
    EXPECT_EQ(document.version, 2);
    EXPECT_EQ(document.fileSizeBytes, 2048);
    EXPECT_FALSE(document.requiresAcknowledgement);
    EXPECT_EQ(document.publishedAt, platform::DateTime::utc(2026, 12, 1, 8));
    EXPECT_FALSE(document.expiresAt.has_value());

    // An explicit null is treated like a missing category and becomes General.
    EXPECT_EQ(SupabaseRowMappers::companyDocumentFromRow(with(documentRow(), "category", nullptr))
                  .category,
              "General");
    // An empty text is a value of its own and is kept, so the fallback depends on absence and not
    // on emptiness.
    EXPECT_EQ(
        SupabaseRowMappers::companyDocumentFromRow(with(documentRow(), "category", "")).category,
        "");
}

// Values are not converted or guessed: the text "2" is no version and the text "true" is no flag.
// A bad optional column, such as the expiry, fails the read as well and is not treated as absent.
TEST(CompanyDocumentRows, MalformedDocumentRowsFailTheRead)
{
    const struct
    {
        const char *name;
        Json row;
    } cases[] = {
        {"expiry that is no date", with(documentRow(), "expires_at", "next week")},
        {"missing title", without(documentRow(), "title")},
        {"version as text", with(documentRow(), "version", "2")},
        {"missing size", without(documentRow(), "file_size_bytes")},
        {"acknowledgement flag as text", with(documentRow(), "requires_acknowledgement", "true")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(SupabaseRowMappers::companyDocumentFromRow(c.row), platform::Error);
    }
}

TEST(CompanyDocumentRows, ReceiptsAndAssignmentsReadTheirOptionalColumns)
{
    const Json receipt{
        {"id", "r1"}, {"company_id", "c1"}, {"document_id", "d1"}, {"driver_id", "u2"}};
    // A receipt that was viewed but not acknowledged has no version, which must stay apart from a
    // version 0.
    EXPECT_FALSE(SupabaseRowMappers::documentReceiptFromRow(receipt).acknowledgedVersion);
    // A whole number written as 3.0 is accepted and read as 3.
    EXPECT_EQ(SupabaseRowMappers::documentReceiptFromRow(with(receipt, "acknowledged_version", 3.0))
                  .acknowledgedVersion,
              3);

    const Json assignment{{"id", "a1"},         {"company_id", "c1"},
                          {"family_id", "f1"},  {"assignment_scope", "selected_drivers"},
                          {"driver_id", "u2"},  {"assigned_at", "2026-12-01T08:00:00Z"},
                          {"assigned_by", "u1"}};
    EXPECT_EQ(SupabaseRowMappers::documentAssignmentFromRow(assignment).scope,
              DocumentAssignmentScope::selectedDrivers);
    // The scope is matched by its exact spelling. With capitals it is not recognised and reads as
    // allDrivers, even though the row names a driver.
    EXPECT_EQ(SupabaseRowMappers::documentAssignmentFromRow(
                  with(assignment, "assignment_scope", "Selected_Drivers"))
                  .scope,
              DocumentAssignmentScope::allDrivers);
    // The assignment time has no fallback, so a row without it throws.
    EXPECT_THROW(SupabaseRowMappers::documentAssignmentFromRow(without(assignment, "assigned_at")),
                 platform::Error);
}

} // namespace
