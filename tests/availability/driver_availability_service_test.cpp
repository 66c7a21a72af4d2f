/*
 * Checks the driver availability service on two paths: evidence files, which go to storage first
 * and are then registered with a backend function, and saves of requests and types, which go
 * straight to a backend function. RecordingStorage takes the place of real storage and shares its
 * list of uploads with the fixture, so a test can read the list after the service has taken the
 * storage over. A test sets the backend's answer before the service call and reads the sent
 * parameters afterwards. Tests start signed in as a driver, so office work needs a new sign-in
 * first.
 */
#include <gtest/gtest.h>

#include "availability/driver_availability_service.h"
#include "backend/repository_factory.h"
#include "backend/storage_gateway.h"
#include "platform/errors/errors.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace driver_availability_service_test {

namespace {

using testsupport::awaitTask;
using testsupport::kCompany;

// Kept as plain characters so it can go straight into Json. Service calls that take a QString
// convert it with QString::fromLatin1.
const char *const kRequest = "a0000000-0000-4000-8000-000000000001";

// Keeps what it is asked to store; refuses when told to.
class RecordingStorage final : public StorageGateway
{
public:
    struct Upload
    {
        QByteArray bytes;
        QString contentType;
        QString path;
    };

    // Only the driver availability upload records anything. The other overrides finish at once
    // with an empty result, so a call that went to the wrong one would leave the list of uploads
    // empty.
    QCoro::Task<QString> uploadDefectPhotoAtPath(QByteArray, QString, QString,
                                                 ExistingObject) override
    {
        co_return QString();
    }
    QCoro::Task<QString> getReadableUrl(QString) override { co_return QString(); }
    QCoro::Task<QString> uploadDriverAvailabilityEvidenceAtPath(QByteArray bytes,
                                                                QString contentType,
                                                                QString path) override
    {
        // The refusal comes before the append, so a failed upload leaves no trace in the list.
        if (refuse)
            throw platform::StorageError(QStringLiteral("Bucket not found"));
        uploads->append({bytes, contentType, path});
        co_return path;
    }
    QCoro::Task<QString> getDriverAvailabilityEvidenceReadableUrl(QString) override
    {
        co_return QString();
    }
    QCoro::Task<std::optional<QString>> uploadCompanyDocumentAtPath(QByteArray, QString,
                                                                    QString) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> getCompanyDocumentReadableUrl(QString) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<> uploadVehicleDocumentAtPath(QByteArray, QString, QString) override { co_return; }
    QCoro::Task<std::optional<QString>> getVehicleDocumentReadableUrl(QString) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<> removeVehicleDocumentAtPath(QString) override { co_return; }
    QCoro::Task<> uploadComplianceEvidenceAtPath(QByteArray, QString, QString) override
    {
        co_return;
    }
    QCoro::Task<std::optional<QString>> getComplianceEvidenceReadableUrl(QString) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<> removeComplianceEvidenceAtPath(QString) override { co_return; }

    // Shared, not owned by this object alone, because the service takes the storage by unique_ptr.
    // The fixture keeps a second reference and needs no pointer into an object it has given away.
    std::shared_ptr<QList<Upload>> uploads = std::make_shared<QList<Upload>>();
    bool refuse = false;
};

Json requestRow()
{
    return Json{{"id", kRequest},       {"company_id", kCompany},
                {"driver_id", "d1"},    {"availability_type_id", "t1"},
                {"requested_by", "d1"}, {"status", "draft"}};
}

class DriverAvailabilityServiceTest : public testsupport::SignedInBackendFixture
{
protected:
    // The base set-up runs first and Amy's sign-in follows it, so a test starts as a driver unless
    // it signs in someone else.
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        signInAs(UserRole::driver, amy);
    }

    // The flag has to be set and the list fetched before std::move, which leaves the local pointer
    // null. A second call points uploads at the new storage, so the fixture follows only the
    // service made last.
    DriverAvailabilityService serviceWithStorage(bool refuse = false)
    {
        auto storage = std::make_unique<RecordingStorage>();
        storage->refuse = refuse;
        uploads = storage->uploads;
        return DriverAvailabilityService(RepositoryFactory::driverAvailability(),
                                         std::move(storage), preferences);
    }

    // Null until serviceWithStorage has run, so a test that builds its service directly must not
    // read it.
    std::shared_ptr<QList<RecordingStorage::Upload>> uploads;
};

TEST_F(DriverAvailabilityServiceTest,
       EvidenceIsStoredUnderTheRequestsFolderAndRegisteredBesideOthers)
{
    // The storage_path in this answer is a dummy; the test looks at the path that was sent, not at
    // the one that came back.
    answer(QStringLiteral("register_driver_availability_attachment"),
           Json{{"id", "at1"},
                {"company_id", kCompany},
                {"request_id", kRequest},
                {"storage_path", "p"},
                {"original_filename", "fit note.pdf"},
                {"mime_type", "application/pdf"},
                {"uploaded_by", amy},
                {"file_size_bytes", 8},
                {"uploaded_at", "2026-12-14T08:00:00Z"}});
    DriverAvailabilityService service = serviceWithStorage();
    awaitTask(service.uploadAttachment(
        QByteArrayLiteral("%PDF-1.7"), kCompany, amy, QStringLiteral("fit note.pdf"),
        QStringLiteral("application/pdf"), QString::fromLatin1(kRequest)));

    // The file name is the last segment, under the company, the driver and the request, and its
    // blank is kept. Storage and registration must get the same path, or the registered attachment
    // would point at a file that is not there.
    const QString path = QStringLiteral("companies/") + kCompany + "/driver-availability/" + amy
        + "/" + kRequest + "/fit note.pdf";
    ASSERT_EQ(uploads->size(), 1);
    EXPECT_EQ(uploads->at(0).path, path);
    EXPECT_EQ(uploads->at(0).contentType, "application/pdf");
    const Json registered = sentOnceTo(QStringLiteral("register_driver_availability_attachment"));
    EXPECT_EQ(registered["p_storage_path"], path.toStdString());
    // %PDF-1.7 is eight characters long, so the size is taken from the bytes handed in.
    EXPECT_EQ(registered["p_file_size_bytes"], 8);
    // False means the new file is added beside earlier attachments of the request and does not
    // take their place.
    EXPECT_EQ(registered["p_replace_existing"], false);
}

TEST_F(DriverAvailabilityServiceTest, EvidenceNeedsStorageAndAFailedUploadRegistersNothing)
{
    // A default-built service has no storage gateway. The upload must then fail with its own
    // sentence, before the backend is called.
    DriverAvailabilityService withoutStorage;
    testsupport::expectStateError(
        [&] {
            awaitTask(withoutStorage.uploadAttachment(
                QByteArrayLiteral("x"), kCompany, amy, QStringLiteral("a.pdf"),
                QStringLiteral("application/pdf"), QString::fromLatin1(kRequest)));
        },
        "Storage is not configured.");

    DriverAvailabilityService refusing = serviceWithStorage(true);
    EXPECT_THROW(awaitTask(refusing.uploadAttachment(
                     QByteArrayLiteral("x"), kCompany, amy, QStringLiteral("a.pdf"),
                     QStringLiteral("application/pdf"), QString::fromLatin1(kRequest))),
                 platform::StorageError);
    // Covers both attempts above. Registration comes after the upload, so a failed upload cannot
    // leave a record for a file that was never stored.
    EXPECT_TRUE(nothingSent());
}

TEST_F(DriverAvailabilityServiceTest, ANewRequestIsAlwaysADraftWithoutAnIdAndAnEmptyAnswerIsNamed)
{
    // No storage is needed here because saving a request touches no files.
    DriverAvailabilityService service;
    answer(QStringLiteral("upsert_driver_availability_request"), Json::array({requestRow()}));
    const DriverAvailabilityRequest saved = awaitTask(service.upsertRequest(
        true, QStringLiteral("t1"), amy, QStringLiteral("Wedding"),
        platform::DateTime::utc(2027, 1, 9), platform::DateTime::utc(2027, 1, 8)));
    EXPECT_EQ(saved.id, kRequest);
    const Json sent = sentOnceTo(QStringLiteral("upsert_driver_availability_request"));
    // The caller gave neither an id nor a status. The null id marks the request as new, and the
    // status is filled in as draft, so submitting is a separate step.
    EXPECT_TRUE(sent["p_id"].is_null());
    EXPECT_EQ(sent["p_status"], "draft");

    // An empty list is a failure here, not a request with empty fields, and the sentence with the
    // function's name reaches the service's caller.
    answer(QStringLiteral("upsert_driver_availability_request"), Json::array());
    testsupport::expectStateError(
        [&] {
            awaitTask(service.upsertRequest(false, QStringLiteral("t1"), amy, std::nullopt,
                                            platform::DateTime::utc(2027, 1, 9),
                                            platform::DateTime::utc(2027, 1, 8)));
        },
        "No data returned from upsert_driver_availability_request.");
}

TEST_F(DriverAvailabilityServiceTest, ANewTypeIsActiveAndNeedsApproval)
{
    // Replaces the driver sign-in from SetUp, since availability types are the office's to write.
    signInAs(UserRole::office, office);
    answer(QStringLiteral("upsert_availability_type"),
           Json{{"id", "t9"},
                {"company_id", kCompany},
                {"type_key", "jury_service"},
                {"name", "Jury service"},
                {"created_at", "2026-12-14T08:00:00Z"},
                {"updated_at", "2026-12-14T08:00:00Z"}});
    DriverAvailabilityService service;
    awaitTask(service.upsertAvailabilityType(QStringLiteral("Jury service")));
    const Json sent = sentOnceTo(QStringLiteral("upsert_availability_type"));
    // Only the name was passed in, so the null id and both flags come from the service's defaults.
    // The answer above leaves the flags out, which is why the sent parameters are checked and not
    // the returned type.
    EXPECT_TRUE(sent["p_id"].is_null());
    EXPECT_EQ(sent["p_name"], "Jury service");
    EXPECT_EQ(sent["p_requires_approval"], true);
    EXPECT_EQ(sent["p_active"], true);
}

} // namespace

} // namespace driver_availability_service_test
