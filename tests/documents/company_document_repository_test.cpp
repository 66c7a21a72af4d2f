/*
 * Exercises the company document repository against a signed-in test backend, from upload to
 * reports and receipts. Tests either upload through the repository and inspect the calls sent, or
 * seed rows for documents, assignments and receipts and check what the repository makes of them.
 * Documents are grouped in families whose versions share a family id, and assignments attach to
 * the family, while receipts attach to a single document. An upload is validated, stored,
 * registered and then assigned, and a failure at one step keeps the later ones from running.
 */
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "documents/company_document_repository.h"
#include "documents/document_mime_types.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace {

using testsupport::awaitTask;
using testsupport::kCompany;

const QString kPdf = QStringLiteral("application/pdf");
// Passed in as the current time, so publication and expiry are judged against noon UTC on 15
// December 2026 and not the real clock. The seeded dates are chosen around it.
const platform::DateTime kNow = platform::DateTime::utc(2026, 12, 15, 12);

class CompanyDocumentRepositoryTest : public testsupport::SignedInBackendFixture
{
protected:
    // Each call builds a new repository with the same three drivers. Cal is the inactive one, and
    // the report and driver list tests depend on that.
    std::unique_ptr<CompanyDocumentRepository> repository()
    {
        return RepositoryFactory::companyDocument(CompanyScope(),
                                                  {driverUser(amy, "Amy Driver"),
                                                   driverUser(ben, "Ben Driver"),
                                                   driverUser(cal, "Cal Driver", false)});
    }

    // A valid upload that tests alter one aspect at a time. It sets no family, so it starts a new
    // one, and it leaves the assignment scope at its default, which is all drivers.
    DocumentUploadRequest request(const char *fileName = "Handbook v2.final.pdf")
    {
        DocumentUploadRequest upload;
        upload.title = QStringLiteral("Driver handbook");
        upload.category = QStringLiteral("Policies");
        // These 17 bytes are the file size that the registration call is expected to report.
        upload.bytes = QByteArrayLiteral("%PDF-1.7 handbook");
        upload.fileName = QString::fromUtf8(fileName);
        upload.mimeType = kPdf;
        upload.requiresAcknowledgement = true;
        // Given in local time, while the registration call must carry the same instant written in
        // UTC.
        upload.publishedAt = platform::DateTime::local(2026, 12, 1, 9);
        return upload;
    }

    // A stored document version, as the backend would hold it.
    Json documentRow(const char *id, const char *familyId, int version, const char *publishedAt)
    {
        // Expiry, archiving and the need to acknowledge are not set here; tests that depend on
        // them add those columns to the returned row before seeding it.
        return Json{{"id", id},
                    {"company_id", kCompany},
                    {"family_id", familyId},
                    {"title", "Yard rules"},
                    {"storage_path", "x/documents/y/rules.pdf"},
                    {"original_filename", "rules.pdf"},
                    {"mime_type", kPdf},
                    {"file_size_bytes", 10},
                    {"version", version},
                    {"published_at", publishedAt},
                    {"created_by", office}};
    }

    void assignAll(const char *familyId)
    {
        // One row covers all drivers, so it names no driver_id.
        seed(QStringLiteral("document_assignments"),
             Json{{"company_id", kCompany},
                  {"family_id", familyId},
                  {"assignment_scope", "all_drivers"},
                  {"assigned_by", office}});
    }

    void assignTo(const char *familyId, const QString &driverId)
    {
        // One row per driver, so a family meant for several selected drivers needs several of
        // these.
        seed(QStringLiteral("document_assignments"),
             Json{{"company_id", kCompany},
                  {"family_id", familyId},
                  {"assignment_scope", "selected_drivers"},
                  {"driver_id", driverId},
                  {"assigned_by", office}});
    }
};

TEST_F(CompanyDocumentRepositoryTest, UploadStoresTheFileUnderANewIdRegistersAndAssignsTheFamily)
{
    DocumentUploadRequest upload = request();
    upload.assignmentScope = DocumentAssignmentScope::selectedDrivers;
    upload.driverIds = {amy, ben};
    const CompanyDocument document = awaitTask(repository()->uploadDocument(upload));

    const QStringList stored = backend().objectPaths(QStringLiteral("company-documents"));
    // Must be an ASSERT, since front() below needs a non-empty list.
    ASSERT_EQ(stored.size(), 1);
    // The folder name must be a random, version 4 UUID: the third group starts with 4 and the
    // fourth with 8, 9, a or b. The file name keeps its space and inner dots, and the dots are
    // escaped so that they match only themselves.
    const QRegularExpression path(
        QStringLiteral("^%1/documents/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                       "[0-9a-f]{12}/Handbook v2\\.final\\.pdf$")
            .arg(kCompany));
    EXPECT_TRUE(path.match(stored.front()).hasMatch()) << stored.front().toStdString();
    EXPECT_EQ(document.storagePath, stored.front());

    // The whole payload is compared, so the optional values left unset must be sent as explicit
    // nulls and not left out.
    EXPECT_EQ(sentOnceTo(QStringLiteral("register_company_document")),
              (Json{{"p_title", "Driver handbook"},
                    {"p_description", nullptr},
                    {"p_category", "Policies"},
                    {"p_storage_path", stored.front()},
                    {"p_original_filename", "Handbook v2.final.pdf"},
                    {"p_mime_type", kPdf},
                    {"p_file_size_bytes", 17},
                    {"p_requires_acknowledgement", true},
                    {"p_published_at", upload.publishedAt.toUtcIsoString()},
                    {"p_expires_at", nullptr},
                    {"p_family_id", nullptr},
                    {"p_company_id", testsupport::kCompany}}));
    // The family id comes from the registered document, so the assignment can only be sent once
    // registration has answered.
    EXPECT_EQ(sentOnceTo(QStringLiteral("assign_company_document")),
              (Json{{"p_family_id", document.familyId},
                    {"p_scope", "selected_drivers"},
                    {"p_driver_ids", Json::array({amy, ben})},
                    {"p_company_id", testsupport::kCompany}}));
    EXPECT_EQ(document.version, 1);
    EXPECT_EQ(document.companyId, kCompany);

    // Naming an existing family makes this upload its next version, even though the file name
    // differs.
    DocumentUploadRequest next = request("handbook-v3.pdf");
    next.familyId = document.familyId;
    const CompanyDocument replacement = awaitTask(repository()->uploadDocument(next));
    EXPECT_EQ(replacement.familyId, document.familyId);
    EXPECT_EQ(replacement.version, 2);
    const QList<Json> assignments = sentTo(QStringLiteral("assign_company_document"));
    // The second upload assigns the family again, now with the default scope. There are two calls
    // by this point, so sentTo is used in place of sentOnceTo.
    ASSERT_EQ(assignments.size(), 2);
    EXPECT_EQ(assignments.back()["p_driver_ids"], Json()) << "all drivers send no list";
}

TEST_F(CompanyDocumentRepositoryTest, RefusedFilesAreReportedBeforeAnythingIsSent)
{
    // The first case is wrong in both type and size and gets the type message, so the type is
    // checked before the size. Types are matched exactly, which is why the upper-case spelling is
    // refused. Both image/jpeg and image/jpg get as far as the name check.
    const struct
    {
        const char *name;
        const char *fileName;
        // The upper limit is 20 * 1024 * 1024 = 20971520 bytes, so the big.pdf case is 20971521
        // bytes long.
        qint64 size;
        const char *mimeType;
        const char *message;
    } cases[] = {
        {"unsupported type, even empty", "notes.txt", 0, "text/plain",
         "File type is not supported."},
        {"upper-case spelling of an allowed type", "scan.pdf", 10, "APPLICATION/PDF",
         "File type is not supported."},
        {"empty PDF", "empty.pdf", 0, "application/pdf", "File must be between 1 byte and 20 MB."},
        {"one byte past 20 MiB", "big.pdf", 20 * 1024 * 1024 + 1, "application/pdf",
         "File must be between 1 byte and 20 MB."},
        {"blank name", "   ", 10, "image/png", "Choose a valid file name."},
        {"slash", "a/b.png", 10, "image/png", "Choose a valid file name."},
        {"backslash", "a\\b.png", 10, "image/png", "Choose a valid file name."},
        {"parent folder", "..", 10, "image/jpeg", "Choose a valid file name."},
        {"control character", "scan\n.jpg", 10, "image/jpg", "Choose a valid file name."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentUploadRequest upload = request(c.fileName);
        // Filler of the wanted length is enough, because these refusals depend on the declared
        // type, the size and the name.
        upload.bytes = QByteArray(c.size, 'x');
        upload.mimeType = QString::fromLatin1(c.mimeType);
        testsupport::expectStateError([&] { awaitTask(repository()->uploadDocument(upload)); },
                                      c.message);
    }
    // Checked once after the loop, so it covers all the refused uploads together.
    EXPECT_TRUE(nothingSent());

    // Exactly 20 MiB is still accepted, which together with the case one byte larger fixes the
    // limit. The validator is called directly, so nothing of that size is uploaded.
    EXPECT_EQ(DocumentMimeTypes::validateUpload(QStringLiteral("big.pdf"), 20 * 1024 * 1024, kPdf),
              std::nullopt);
}

TEST_F(CompanyDocumentRepositoryTest, AFailedRegistrationGivesTheMappedSentenceAndAssignsNothing)
{
    // 42501 is PostgreSQL's code for insufficient privilege; the caller must see the mapped
    // sentence and not the raw "permission denied".
    refuse(QStringLiteral("register_company_document"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    testsupport::expectStateError([&] { awaitTask(repository()->uploadDocument(request())); },
                                  "You do not have permission for this action.");
    // Assignment comes after registration and must not run when that fails. The file was stored
    // before registration, so it is already in the bucket.
    EXPECT_TRUE(sentTo(QStringLiteral("assign_company_document")).isEmpty());
    EXPECT_EQ(backend().objectPaths(QStringLiteral("company-documents")).size(), 1)
        << "the stored file stays";
}

TEST_F(CompanyDocumentRepositoryTest, OfficeListHoldsTheHighestVersionOfEachFamilyNewestFirst)
{
    // Version 3 of the first family was published on 20 November, earlier than version 2 on 5
    // December. This separates choosing by version from choosing by date.
    seed(QStringLiteral("company_documents"),
         Json::array(
             {documentRow("d0000000-0000-4000-8000-000000000001",
                          "f0000000-0000-4000-8000-000000000001", 1, "2026-11-01T08:00:00Z"),
              documentRow("d0000000-0000-4000-8000-000000000002",
                          "f0000000-0000-4000-8000-000000000001", 2, "2026-12-05T08:00:00Z"),
              documentRow("d0000000-0000-4000-8000-000000000003",
                          "f0000000-0000-4000-8000-000000000001", 3, "2026-11-20T08:00:00Z"),
              documentRow("d0000000-0000-4000-8000-000000000004",
                          "f0000000-0000-4000-8000-000000000002", 1, "2026-12-01T08:00:00Z")}));
    const QList<CompanyDocument> documents = awaitTask(repository()->getOfficeDocuments());
    ASSERT_EQ(documents.size(), 2);
    // The list is ordered by the publication date of the version kept: 1 December comes before 20
    // November. Had version 2 been kept, its 5 December date would have put the first family on
    // top.
    EXPECT_EQ(documents[0].id, "d0000000-0000-4000-8000-000000000004");
    EXPECT_EQ(documents[1].id, "d0000000-0000-4000-8000-000000000003");
    EXPECT_EQ(documents[1].version, 3);
}

TEST_F(CompanyDocumentRepositoryTest, FamilyReportCountsEachActiveRecipientOnceWithTheirStanding)
{
    const char *family = "f0000000-0000-4000-8000-000000000001";
    Json document
        = documentRow("d0000000-0000-4000-8000-000000000001", family, 1, "2026-12-01T08:00:00Z");
    // With no acknowledgement needed, viewing is all a recipient owes, so Ben's receipt settles
    // his part.
    document["requires_acknowledgement"] = false;
    seed(QStringLiteral("company_documents"), document);
    assignAll(family);
    assignTo(family, amy); // already among all drivers
    // This id is not among the repository's drivers, so no name can be found for it and the report
    // shows the id itself.
    const QString former = QStringLiteral("3c000000-0000-4000-8000-0000000000ff");
    assignTo(family, former); // no longer in the driver list
    seed(QStringLiteral("document_receipts"),
         Json{{"company_id", kCompany},
              {"document_id", "d0000000-0000-4000-8000-000000000001"},
              {"driver_id", ben},
              {"first_viewed_at", "2026-12-02T08:00:00Z"}});

    const DocumentFamilyReport report
        = awaitTask(repository()->getFamilyReport(QString::fromLatin1(family), kNow));
    // The count is Amy, Ben and the former driver. Amy is reached by two assignments but counts
    // once, and Cal is left out as inactive although the family is assigned to all drivers.
    EXPECT_EQ(report.assignedCount, 3) << "Amy and Ben active, Cal inactive, the former driver";
    ASSERT_EQ(report.recipients.size(), 3);
    EXPECT_EQ(report.recipients[0].driverName, "Amy Driver");
    EXPECT_EQ(report.recipients[0].status, DriverDocumentStatus::newDocument);
    EXPECT_EQ(report.recipients[1].driverName, "Ben Driver");
    EXPECT_EQ(report.recipients[1].status, DriverDocumentStatus::viewed);
    EXPECT_EQ(report.recipients[2].driverName, former);
    // Ben is the one who viewed; Amy and the former driver are outstanding, so 1 + 2 makes up the
    // 3 assigned.
    EXPECT_EQ(report.viewedCount, 1);
    EXPECT_EQ(report.outstandingCount, 2) << "no acknowledgement needed: the unviewed owe a view";
    EXPECT_EQ(report.acknowledgedCount, 0);
    EXPECT_EQ(report.expiredCount, 0);

    // A family without documents is an error and not an empty report.
    testsupport::expectStateError(
        [&] {
            awaitTask(repository()->getFamilyReport(
                QStringLiteral("f0000000-0000-4000-8000-0000000000aa"), kNow));
        },
        "Document family not found.");
}

TEST_F(CompanyDocumentRepositoryTest, AnExpiredDocumentReportsEveryRecipientAsExpired)
{
    const char *family = "f0000000-0000-4000-8000-000000000001";
    Json document
        = documentRow("d0000000-0000-4000-8000-000000000001", family, 1, "2026-12-01T08:00:00Z");
    document["requires_acknowledgement"] = true;
    // Five days before kNow, so the document has expired when the report is made.
    document["expires_at"] = "2026-12-10T00:00:00Z";
    seed(QStringLiteral("company_documents"), document);
    assignAll(family);
    // Amy viewed the document before it expired. The receipt is there to show that expiry
    // outweighs an earlier view.
    seed(QStringLiteral("document_receipts"),
         Json{{"company_id", kCompany},
              {"document_id", "d0000000-0000-4000-8000-000000000001"},
              {"driver_id", amy},
              {"first_viewed_at", "2026-12-02T08:00:00Z"}});
    const DocumentFamilyReport report
        = awaitTask(repository()->getFamilyReport(QString::fromLatin1(family), kNow));
    // All drivers means Amy and Ben here, as Cal is inactive. Both count as expired and neither as
    // viewed or outstanding, so a recipient is not counted under two standings.
    EXPECT_EQ(report.assignedCount, 2);
    EXPECT_EQ(report.expiredCount, 2);
    EXPECT_EQ(report.viewedCount, 0);
    EXPECT_EQ(report.outstandingCount, 0);
}

TEST_F(CompanyDocumentRepositoryTest, DriversSeeOnlyPublishedUnarchivedDocumentsMeantForThem)
{
    // Each document has a family of its own, so none replaces another as a newer version and each
    // is kept or dropped on its own merits.
    const struct
    {
        const char *id;
        const char *family;
        const char *publishedAt;
        bool archived;
    } documents[] = {
        {"d0000000-0000-4000-8000-000000000001", "f0000000-0000-4000-8000-000000000001",
         "2026-12-01T08:00:00Z", false}, // all drivers
        {"d0000000-0000-4000-8000-000000000002", "f0000000-0000-4000-8000-000000000002",
         "2026-12-02T08:00:00Z", false}, // Amy only
        {"d0000000-0000-4000-8000-000000000003", "f0000000-0000-4000-8000-000000000003",
         "2026-12-03T08:00:00Z", false}, // Ben only
        {"d0000000-0000-4000-8000-000000000004", "f0000000-0000-4000-8000-000000000004",
         "2026-12-20T08:00:00Z", false}, // not yet published
        {"d0000000-0000-4000-8000-000000000005", "f0000000-0000-4000-8000-000000000005",
         "2026-12-04T08:00:00Z", true}, // archived
    };
    for (const auto &d : documents) {
        Json row = documentRow(d.id, d.family, 1, d.publishedAt);
        // The column is added only for the archived document; the other rows go in without it.
        if (d.archived)
            row["archived_at"] = "2026-12-05T08:00:00Z";
        seed(QStringLiteral("company_documents"), row);
    }
    // The unpublished and the archived document are assigned to all drivers as well, so Amy
    // missing them can only be due to their dates or archiving and not to a lack of assignment.
    assignAll("f0000000-0000-4000-8000-000000000001");
    assignTo("f0000000-0000-4000-8000-000000000002", amy);
    assignTo("f0000000-0000-4000-8000-000000000003", ben);
    assignAll("f0000000-0000-4000-8000-000000000004");
    assignAll("f0000000-0000-4000-8000-000000000005");

    const QList<DriverDocumentItem> amys = awaitTask(repository()->getDriverDocuments(amy, kNow));
    // Amy gets the first document through the all-drivers assignment and the second through her
    // own. The newer one, of 2 December, comes first.
    ASSERT_EQ(amys.size(), 2);
    EXPECT_EQ(amys[0].document.id, "d0000000-0000-4000-8000-000000000002");
    EXPECT_EQ(amys[1].document.id, "d0000000-0000-4000-8000-000000000001");
    EXPECT_EQ(amys[0].status, DriverDocumentStatus::newDocument);

    // The first document is assigned to all drivers, so only Cal's inactive state can leave this
    // list empty.
    EXPECT_TRUE(awaitTask(repository()->getDriverDocuments(cal, kNow)).isEmpty())
        << "an inactive driver gets nothing";
}

TEST_F(CompanyDocumentRepositoryTest, ViewingAndAcknowledgingRecordTheDriversReceipt)
{
    const char *id = "d0000000-0000-4000-8000-000000000001";
    // Version 4 is used so that the acknowledged version checked below must come from the document
    // and cannot be a default of 1.
    Json document
        = documentRow(id, "f0000000-0000-4000-8000-000000000001", 4, "2026-12-01T08:00:00Z");
    document["requires_acknowledgement"] = true;
    seed(QStringLiteral("company_documents"), document);
    // markViewed and acknowledge take only a document id, so whose receipt is written depends on
    // who is signed in.
    signInAs(UserRole::driver, amy);

    const DocumentReceipt viewed = awaitTask(repository()->markViewed(QString::fromLatin1(id)));
    EXPECT_EQ(viewed.driverId, amy);
    EXPECT_TRUE(viewed.firstViewedAt.has_value());
    EXPECT_FALSE(viewed.acknowledgedAt.has_value());

    const DocumentReceipt acknowledged
        = awaitTask(repository()->acknowledge(QString::fromLatin1(id)));
    // The caller passes no wording; the repository adds the fixed confirmation sentence, which is
    // compared here word for word.
    EXPECT_EQ(sentOnceTo(QStringLiteral("acknowledge_company_document")),
              (Json{{"p_document_id", id},
                    {"p_acknowledgement_text",
                     "I confirm that I have read and understood this document."},
                    {"p_company_id", testsupport::kCompany}}));
    // Acknowledging updates the receipt made by the view: the id is the same and the first viewing
    // time is kept.
    EXPECT_EQ(acknowledged.id, viewed.id);
    EXPECT_EQ(acknowledged.acknowledgedVersion, 4);
    EXPECT_EQ(acknowledged.firstViewedAt, viewed.firstViewedAt);

    // An unknown document id is reported with the general save sentence, and not with one saying
    // that the document was not found.
    testsupport::expectStateError(
        [&] {
            awaitTask(
                repository()->markViewed(QStringLiteral("d0000000-0000-4000-8000-0000000000aa")));
        },
        "Unable to save. Check the details and try again.");
}

TEST_F(CompanyDocumentRepositoryTest, SingleReadsKeepToTheActiveWorkplace)
{
    const char *family = "f0000000-0000-4000-8000-000000000001";
    seed(QStringLiteral("company_documents"),
         documentRow("d0000000-0000-4000-8000-000000000001", family, 1, "2026-12-01T08:00:00Z"));
    assignTo(family, ben);
    // Read while a workplace is active, to show that the document can be found before the same
    // read is refused below.
    EXPECT_TRUE(awaitTask(repository()->getDocumentById(
                              QStringLiteral("d0000000-0000-4000-8000-000000000001")))
                    .has_value());
    const QList<DocumentAssignment> assignments
        = awaitTask(repository()->getAssignmentsForFamily(QString::fromLatin1(family)));
    // Guards the indexing below. The assignment must come back with both its scope and its driver.
    ASSERT_EQ(assignments.size(), 1);
    EXPECT_EQ(assignments[0].scope, DocumentAssignmentScope::selectedDrivers);
    EXPECT_EQ(assignments[0].driverId, ben);

    // Clearing membership and user leaves no active workplace. The document is still stored, so
    // the error shows that the read is refused for lack of a workplace and does not just come back
    // empty.
    session.membership.reset();
    session.user.reset();
    testsupport::expectStateError(
        [&] {
            awaitTask(repository()->getDocumentById(
                QStringLiteral("d0000000-0000-4000-8000-000000000001")));
        },
        "No active workplace selected.");
}

} // namespace
