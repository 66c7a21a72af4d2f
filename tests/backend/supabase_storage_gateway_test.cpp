/*
 * Runs the storage gateway against the fixture's backend and checks uploads, signed links,
 * removals and refusals. A test seeds objects or a signed-in workplace, awaits a gateway task,
 * then looks at what the backend stored or logged. Links that come back are read through the
 * fixture's own request helper, which leaves the answer's bytes in a shared member for the next
 * check. Time is shared too: the backend reads a clock that moves only when a test moves it. The
 * client must be configured before a gateway call can get past its guard, and one test leaves that
 * step out on purpose.
 */
#include <QDateTime>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "backend/supabase_storage_gateway.h"
#include "platform/errors/errors.h"
#include "support/backend/configured_backend_fixture.h"

namespace {

using testsupport::awaitTask;

// Bucket names are written out here instead of being asked of the gateway, so an upload that lands
// in another bucket shows up as a missing object.
const QString kCompanyDocuments = QStringLiteral("company-documents");
const QString kDefectEvidence = QStringLiteral("defect-evidence");
const QString kAvailabilityEvidence = QStringLiteral("driver-availability-evidence");
// The same id is seeded as the company row, given to the signed-in member and used as the folder
// in the paths. All three have to agree for the member to own the paths.
const QString kCompany = QStringLiteral("5a1e0000-0000-4000-8000-00000000c0de");

// A path in the workplace's folder: only the service role reaches one outside every workplace's.
QString inWorkplace(const char *rest)
{
    // "documents/d-1/x.pdf" becomes "<company>/documents/d-1/x.pdf". The slash is added here, so a
    // rest that itself begins with one yields an empty segment, which the refused-path test relies
    // on.
    return kCompany + QLatin1Char('/') + QString::fromUtf8(rest);
}

// Availability evidence lies under companies/<company>/driver-availability/<driver>/.
QString availabilityPath(const char *rest)
{
    // The company is the second segment here, not the first: "u-1/r-1/photo.jpg" ends up below
    // driver u-1 in that company's folder.
    return QStringLiteral("companies/") + kCompany + QStringLiteral("/driver-availability/")
        + QString::fromUtf8(rest);
}

class SupabaseStorageGatewayTest : public testsupport::ConfiguredBackendFixture
{
protected:
    void SetUp() override
    {
        // The base class is set up first because the rest of this method works on the backend it
        // provides.
        ConfiguredBackendFixture::SetUp();
        const QDateTime start = QDateTime::currentDateTimeUtc();
        backendNow = start;
        // The closure reads the member at each call, so assigning backendNow moves the backend's
        // time at once, without installing the clock again.
        backend().setClock([this] { return backendNow; });
    }

    // The client signed in as an office member of the workplace whose folder the paths name.
    void configureOfficeMember()
    {
        configureClient();
        joinWorkplace();
    }

    // Kept apart from the client's configuration so that a test can move the clock between the two
    // and sign in at the later time.
    void joinWorkplace()
    {
        seed(QStringLiteral("companies"), Json{{"id", kCompany}, {"name", "Solent Freight"}});
        signInAsMember({kCompany});
    }

    // Matches any part of the path, so "/object/sign/" counts signing requests for whichever
    // bucket they name.
    int countRequests(const QString &pathPart)
    {
        int count = 0;
        for (const auto &request : backend().requestLog())
            count += request.path.contains(pathPart) ? 1 : 0;
        return count;
    }

    // Reads a signed URL the way a browser would; the HTTP status of the answer.
    int fetch(const QString &signedUrl)
    {
        const QUrl url(signedUrl);
        // The request below goes straight to the backend object and never uses host or port.
        // Without these two checks a link to some other server would still seem to work.
        EXPECT_EQ(url.host(), baseUrl().host());
        EXPECT_EQ(url.port(), baseUrl().port());
        localbackend::HttpRequest request;
        request.method = "GET";
        // The escapes stay in place, so a "#" in a file name arrives as "%23" and the backend has
        // to decode it, as it would for a real request.
        request.path = url.path(QUrl::FullyEncoded).toLatin1();
        request.query = url.query(QUrl::FullyEncoded).toLatin1();
        // No header is set, so the answer depends on the link alone and not on the member's
        // session.
        const localbackend::HttpResponse response = backend().handle(request);
        lastBody = response.body;
        return response.status;
    }

    QDateTime backendNow;
    // Overwritten by each fetch, so it has to be checked before the next one.
    QByteArray lastBody;
    SupabaseStorageGateway gateway;
};

TEST_F(SupabaseStorageGatewayTest, CompanyDocumentUploadStoresTheObjectAndAnswersASignedUrl)
{
    configureOfficeMember();
    const QString path = inWorkplace("documents/d-1/Handbook.pdf");

    const auto url
        = awaitTask(gateway.uploadCompanyDocumentAtPath("%PDF-1.7", "application/pdf", path));

    const auto stored = backend().object(kCompanyDocuments, path);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->data, "%PDF-1.7");
    EXPECT_EQ(stored->contentType, "application/pdf");
    // Looks only for the number of seconds, which leaves the rest of the header's wording open.
    EXPECT_TRUE(stored->cacheControl.contains(QStringLiteral("3600")));
    // Company document calls answer an optional, unlike the defect and availability uploads, so
    // the value is asserted before it is dereferenced.
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(fetch(*url), 200);
    EXPECT_EQ(lastBody, "%PDF-1.7");
}

TEST_F(SupabaseStorageGatewayTest, CompanyDocumentUploadRefusesAnExistingObjectAndAsksForNoUrl)
{
    configureOfficeMember();
    const QString path = inWorkplace("documents/d-1/Handbook.pdf");
    backend().putObject(kCompanyDocuments, path, "original", "application/pdf");

    EXPECT_THROW(
        awaitTask(gateway.uploadCompanyDocumentAtPath("replacement", "application/pdf", path)),
        platform::StorageError);

    EXPECT_EQ(backend().object(kCompanyDocuments, path)->data, "original");
    // The refused upload must end the operation: a signing request after it would hand out a link
    // to the old bytes as if they were the new ones.
    EXPECT_EQ(countRequests(QStringLiteral("/object/sign/")), 0);
}

TEST_F(SupabaseStorageGatewayTest, DefectPhotoUploadAskedToRefuseKeepsAnExistingObject)
{
    configureOfficeMember();
    const QString path = inWorkplace("defects/f-1/photo_0.jpg");
    backend().putObject(kDefectEvidence, path, "first", "image/jpeg");

    // Caught by hand because the status is checked as well as the type: 409 tells a conflict from
    // other storage failures.
    try {
        awaitTask(gateway.uploadDefectPhotoAtPath("second", QStringLiteral("image/jpeg"), path,
                                                  ExistingObject::refuse));
        ADD_FAILURE() << "the upload replaced the object";
    } catch (const platform::StorageError &error) {
        EXPECT_EQ(error.status(), 409);
    }
    EXPECT_EQ(backend().object(kDefectEvidence, path)->data, "first");

    // The second half shows that refusing applies only to a taken path: a free one is stored and
    // linked as usual.
    const QString fresh = inWorkplace("defects/f-1/photo_1.jpg");
    const QString url = awaitTask(gateway.uploadDefectPhotoAtPath(
        "new", QStringLiteral("image/jpeg"), fresh, ExistingObject::refuse));
    EXPECT_EQ(fetch(url), 200);
    EXPECT_EQ(lastBody, "new");
}

TEST_F(SupabaseStorageGatewayTest, EvidenceUploadsReplaceAnExistingObjectAndAnswerAFreshUrl)
{
    struct Case
    {
        const char *name;
        QString bucket;
        QString path;
        // Gives both uploads one shape, so a single loop can drive them. The lambdas omit the
        // existing-object argument and so test the default, which replaces.
        std::function<QCoro::Task<QString>(QByteArray, QString)> upload;
    };
    const Case cases[] = {
        {"defect photo", kDefectEvidence, inWorkplace("defects/f-1/photo.jpg"),
         [this](QByteArray bytes, QString path) {
             return gateway.uploadDefectPhotoAtPath(std::move(bytes), QStringLiteral("image/jpeg"),
                                                    std::move(path));
         }},
        {"availability evidence", kAvailabilityEvidence, availabilityPath("u-1/r-1/photo.jpg"),
         [this](QByteArray bytes, QString path) {
             return gateway.uploadDriverAvailabilityEvidenceAtPath(
                 std::move(bytes), QStringLiteral("image/jpeg"), std::move(path));
         }},
    };
    configureOfficeMember();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString &path = c.path;
        const QString first = awaitTask(c.upload("first", path));
        // The clock stands still by itself. Five seconds are added so that the second link is
        // signed at a later time than the first and the two can be told apart.
        backendNow = backendNow.addSecs(5);
        const QString second = awaitTask(c.upload("second", path));

        EXPECT_EQ(backend().object(c.bucket, path)->data, "second");
        EXPECT_NE(first, second);
        EXPECT_EQ(fetch(second), 200);
        EXPECT_EQ(lastBody, "second");
    }
}

TEST_F(SupabaseStorageGatewayTest, IdPathFilesAreStoredOnceLinkedAndRemovedInTheirOwnBucket)
{
    struct Case
    {
        const char *name;
        QString bucket;
        // These uploads answer nothing, so the link is asked for in a call of its own, and that
        // call returns an optional.
        std::function<QCoro::Task<>(QByteArray, QString)> upload;
        std::function<QCoro::Task<std::optional<QString>>(QString)> link;
        std::function<QCoro::Task<>(QString)> remove;
    };
    const Case cases[] = {
        {"vehicle document", QStringLiteral("vehicle-documents"),
         [this](QByteArray bytes, QString path) {
             return gateway.uploadVehicleDocumentAtPath(
                 std::move(bytes), QStringLiteral("application/pdf"), std::move(path));
         },
         [this](QString path) { return gateway.getVehicleDocumentReadableUrl(std::move(path)); },
         [this](QString path) { return gateway.removeVehicleDocumentAtPath(std::move(path)); }},
        {"compliance evidence", QStringLiteral("driver-compliance-evidence"),
         [this](QByteArray bytes, QString path) {
             return gateway.uploadComplianceEvidenceAtPath(
                 std::move(bytes), QStringLiteral("application/pdf"), std::move(path));
         },
         [this](QString path) { return gateway.getComplianceEvidenceReadableUrl(std::move(path)); },
         [this](QString path) { return gateway.removeComplianceEvidenceAtPath(std::move(path)); }},
    };
    configureOfficeMember();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = inWorkplace("v-1/d-1/x-1");
        awaitTask(c.upload("first", path));
        // A stored file is never overwritten.
        EXPECT_THROW(awaitTask(c.upload("second", path)), platform::StorageError);
        // The exception alone would not show that the first bytes survived, so the stored object
        // is read back too.
        EXPECT_EQ(backend().object(c.bucket, path)->data, "first");
        const std::optional<QString> url = awaitTask(c.link(path));
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(fetch(*url), 200);
        EXPECT_EQ(lastBody, "first");

        awaitTask(c.remove(path));
        EXPECT_FALSE(backend().object(c.bucket, path).has_value());
        // Checked for each kind of file: an upload sent to the company documents bucket by mistake
        // would leave a path here.
        EXPECT_EQ(backend().objectPaths(QStringLiteral("company-documents")), QStringList());
    }
}

TEST_F(SupabaseStorageGatewayTest, SignedUrlsAreValidForOneHourFromTheirCreation)
{
    // Only the client is configured at this point. Signing in waits until the clock has jumped 30
    // days, so the session is as new as the link.
    configureClient();
    const QString path = inWorkplace("defects/f-1/old.jpg");
    backend().putObject(kDefectEvidence, path, "jpeg", "image/jpeg");
    // The object's age does not matter, only the link's.
    backendNow = backendNow.addDays(30);
    const QDateTime created = backendNow;
    joinWorkplace();

    const QString url = awaitTask(gateway.getReadableUrl(path));

    // One hour is 3600 seconds, so the link is tried one second before and one second after the
    // limit. The exact limit is left open.
    backendNow = created.addSecs(3599);
    EXPECT_EQ(fetch(url), 200);
    backendNow = created.addSecs(3601);
    EXPECT_NE(fetch(url), 200);
}

TEST_F(SupabaseStorageGatewayTest, ReadableUrlsAreSignedInTheirOwnBucket)
{
    configureOfficeMember();
    const QString path = availabilityPath("u-1/r-1/note.pdf");
    const QString documentPath = inWorkplace("documents/r-1/note.pdf");
    backend().putObject(kAvailabilityEvidence, path, "evidence", "application/pdf");
    backend().putObject(kCompanyDocuments, documentPath, "document", "application/pdf");
    // Each bucket holds the other's path too, with bytes of its own.
    backend().putObject(kAvailabilityEvidence, documentPath, "not evidence", "application/pdf");
    backend().putObject(kCompanyDocuments, path, "not a document", "application/pdf");

    const QString evidence = awaitTask(gateway.getDriverAvailabilityEvidenceReadableUrl(path));
    const auto document = awaitTask(gateway.getCompanyDocumentReadableUrl(documentPath));

    EXPECT_EQ(fetch(evidence), 200);
    // A link signed in the wrong bucket would still answer 200, because both paths exist in both
    // buckets. Only the bytes tell them apart.
    EXPECT_EQ(lastBody, "evidence");
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(fetch(*document), 200);
    EXPECT_EQ(lastBody, "document");
}

TEST_F(SupabaseStorageGatewayTest, ReadableUrlOfAMissingObjectFailsWithTheStorageError)
{
    // Nothing was seeded at this path, so signing has to fail with an exception instead of
    // answering an empty link.
    configureOfficeMember();
    EXPECT_THROW(awaitTask(gateway.getReadableUrl(inWorkplace("defects/f-1/none.jpg"))),
                 platform::StorageError);
}

TEST_F(SupabaseStorageGatewayTest, PathSegmentsArePercentEncodedAndKeptExactly)
{
    configureOfficeMember();
    // Left unescaped, "?" would start a query and "#" a fragment, cutting the path short. Escaping
    // twice would store "%20" in place of a blank, which the exact comparison below would catch.
    const QString path = inWorkplace("documents/d-1/Fähre report #1 ?&=%.pdf");

    const auto url = awaitTask(gateway.uploadCompanyDocumentAtPath("x", "application/pdf", path));

    EXPECT_EQ(backend().objectPaths(kCompanyDocuments), QStringList{path});
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(fetch(*url), 200);
}

TEST_F(SupabaseStorageGatewayTest, UnsafePathsAreRefusedBeforeAnyRequest)
{
    configureClient();
    // The list covers parent and current-directory segments, an empty segment, a backslash,
    // control characters and an empty path. The nul is appended as a QChar because a C string
    // would end at it.
    const QString paths[] = {
        inWorkplace("documents/../../other/x.pdf"),
        QStringLiteral("../x.pdf"),
        inWorkplace("./x.pdf"),
        inWorkplace("/x.pdf"),
        inWorkplace("documents/evil\\..\\x.pdf"),
        inWorkplace("documents/line\nbreak.pdf"),
        inWorkplace("documents/nul") + QChar(0) + QStringLiteral(".pdf"),
        QString(),
    };
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(awaitTask(gateway.uploadCompanyDocumentAtPath("x", "application/pdf", path)),
                     platform::ArgumentError);
        EXPECT_THROW(awaitTask(gateway.uploadDefectPhotoAtPath("x", "image/jpeg", path)),
                     platform::ArgumentError);
        EXPECT_THROW(awaitTask(gateway.getReadableUrl(path)), platform::ArgumentError);
    }
    // An empty log proves that the paths were turned down locally, not by an answer from the
    // backend.
    EXPECT_TRUE(backend().requestLog().isEmpty());
}

TEST_F(SupabaseStorageGatewayTest, EveryOperationFailsWithTheClientGuardBeforeConfiguration)
{
    const QString path = inWorkplace("defects/f-1/photo.jpg");
    // The captured path lives in the closure, not in the coroutine's frame, so the closure must
    // outlive the task. This array keeps each one alive until its task has been awaited.
    const std::function<QCoro::Task<>()> operations[] = {
        [this, path]() -> QCoro::Task<> {
            co_await gateway.uploadDefectPhotoAtPath("x", "image/jpeg", path);
        },
        [this, path]() -> QCoro::Task<> { co_await gateway.getReadableUrl(path); },
        [this, path]() -> QCoro::Task<> {
            co_await gateway.uploadDriverAvailabilityEvidenceAtPath("x", "image/jpeg", path);
        },
        [this, path]() -> QCoro::Task<> {
            co_await gateway.getDriverAvailabilityEvidenceReadableUrl(path);
        },
        [this, path]() -> QCoro::Task<> {
            co_await gateway.uploadCompanyDocumentAtPath("x", "application/pdf", path);
        },
        [this, path]() -> QCoro::Task<> { co_await gateway.getCompanyDocumentReadableUrl(path); },
    };
    for (const auto &operation : operations) {
        try {
            awaitTask(operation());
            // Reached only if the task completes. Without it, an operation that skipped the guard
            // would pass unnoticed.
            ADD_FAILURE() << "the operation did not fail";
        } catch (const platform::StateError &error) {
            EXPECT_EQ(error.message(),
                      "Supabase client requested before SupabaseConfigService initialization.");
        }
    }
    EXPECT_TRUE(backend().requestLog().isEmpty());
}

} // namespace
