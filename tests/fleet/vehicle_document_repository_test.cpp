/*
 * Checks how the vehicle document repository builds its server calls, turns failures into errors
 * and guards by role. Tests set a canned answer or refusal for a server function, make the call
 * and then inspect the parameters sent or the error raised. The last test goes through the service
 * facade, built with a repository alone.
 */
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "fleet/vehicle_document_repository.h"
#include "fleet/vehicle_document_service.h"
#include "platform/errors/errors.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace {

using testsupport::awaitTask;

class VehicleDocumentRepositoryTest : public testsupport::SignedInBackendFixture
{
protected:
    std::unique_ptr<VehicleDocumentRepository> repository = RepositoryFactory::vehicleDocuments();
};

// Missing bounds become today's UTC date and the date 90 days later. Dates go out without a time,
// which is why the expected values keep the first 10 characters, the yyyy-mm-dd part.
TEST_F(VehicleDocumentRepositoryTest, TheCalendarRunsFromTodayInUtcToNinetyDaysOnUnlessBounded)
{
    answer(QStringLiteral("list_vehicle_document_expiry_calendar"), Json::array());
    const platform::DateTime now = platform::DateTime::nowUtc();
    awaitTask(repository->listExpiryCalendar(std::nullopt, std::nullopt));
    const Json unbounded = sentOnceTo(QStringLiteral("list_vehicle_document_expiry_calendar"));
    EXPECT_EQ(unbounded["p_from"], now.toIso8601String().left(10).toStdString());
    EXPECT_EQ(unbounded["p_to"], now.addDays(90).toIso8601String().left(10).toStdString());
    EXPECT_TRUE(unbounded["p_vehicle_id"].is_null());

    // Leaves the bounded call as the single one logged, so that sentOnceTo reads its parameters
    // and not those of the first.
    backend().clearRequestLog();
    // Half past midnight in a zone ahead of UTC is still that zone's date.
    const platform::DateTime from = platform::DateTime::utc(2027, 3, 31, 22, 30).toLocal();
    awaitTask(repository->listExpiryCalendar(from, platform::DateTime::utc(2027, 6, 30)));
    const Json bounded = sentOnceTo(QStringLiteral("list_vehicle_document_expiry_calendar"));
    EXPECT_EQ(bounded["p_from"], from.toIso8601String().left(10).toStdString());
    EXPECT_EQ(bounded["p_to"], "2027-06-30");
}

TEST_F(VehicleDocumentRepositoryTest, AFilteredListSendsWireValuesAndNullForTheRest)
{
    answer(QStringLiteral("list_vehicle_documents"), Json::array());
    VehicleDocumentFilter filter;
    filter.visibility = VehicleDocumentVisibility::driverVisible;
    filter.status = VehicleDocumentStatus::expiringSoon;
    awaitTask(repository->listDocuments(filter));
    // Comparing the whole object also catches extra or missing keys: unset filters must be sent as
    // null, and the company id is added although the filter does not carry it.
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_vehicle_documents")),
              (Json{{"p_vehicle_id", nullptr},
                    {"p_status", "expiring_soon"},
                    {"p_document_type_id", nullptr},
                    {"p_visibility", "driver_visible"},
                    {"p_expiry_from", nullptr},
                    {"p_expiry_to", nullptr},
                    {"p_company_id", testsupport::kCompany}}));
}

TEST_F(VehicleDocumentRepositoryTest, WritesAreMappedAndGuardedReadsAreNot)
{
    // A refused write surfaces as a state error with a sentence for the user, whereas the failed
    // read below lets the RestError through unchanged.
    refuse(QStringLiteral("archive_vehicle_document"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    testsupport::expectStateError(
        [&] { awaitTask(repository->archiveDocument(QStringLiteral("v1"))); },
        "You do not have permission for this action.");
    refuse(QStringLiteral("list_vehicle_document_versions"), QStringLiteral("boom"),
           QStringLiteral("XX000"));
    EXPECT_THROW(awaitTask(repository->listVersions(QStringLiteral("v1"))), platform::RestError);

    // The two calls above did reach the backend, so the log is emptied before checking that role
    // refusals send nothing.
    backend().clearRequestLog();
    testsupport::expectStateError(
        [&] { awaitTask(repository->listDriverVisibleDocuments(QStringLiteral("vehicle"))); },
        "Driver access is required for this operation.");
    // The guards work both ways: an office session may not use the drivers' list, and a driver may
    // not restore a document.
    signInAs(UserRole::driver, amy);
    testsupport::expectStateError(
        [&] { awaitTask(repository->restoreDocument(QStringLiteral("v1"))); },
        "Office access is required for this operation.");
    EXPECT_TRUE(nothingSent());
}

// Uploading needs a storage gateway and fails with a state error before any request, so no
// half-finished version is left behind. Asking for a signed URL answers with no value instead of
// throwing.
TEST_F(VehicleDocumentRepositoryTest, AFacadeWithoutStorageRefusesUploadsWithoutSendingAnything)
{
    VehicleDocumentService service(RepositoryFactory::vehicleDocuments());
    VehicleDocument document;
    document.id = QStringLiteral("d1");
    document.vehicleId = QStringLiteral("v1");
    const PickedDocumentFile file{QByteArray("%PDF"), QStringLiteral("mot.pdf"),
                                  QStringLiteral("application/pdf")};
    testsupport::expectStateError(
        [&] { awaitTask(service.uploadVersion(testsupport::kCompany, document, file, false)); },
        "Storage gateway is required for document uploads.");
    EXPECT_EQ(awaitTask(service.signedUrlForVersion(VehicleDocumentVersion())), std::nullopt);
    EXPECT_TRUE(nothingSent());
}

} // namespace
