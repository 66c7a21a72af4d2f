/*
 * Runs the check and defect services against a local backend and asserts on both ends: the value a
 * service call returns and what the backend received or stored. Each test builds its input with
 * the fixture helpers, blocks on the service call through awaitTask, then reads the request log,
 * the RPC parameters or the table rows. Tests that need a defect on the stored check, or a failing
 * photo registration, register their own RPC handler, and must do so before the service call that
 * triggers it. Photo payloads and file names carry an index, so order and cut-offs can be read
 * from the stored data.
 */
#include <gtest/gtest.h>

#include "checks/check_service.h"
#include "checks/defect_service.h"
#include "checks/supabase_defect_repository.h"
#include "platform/errors/errors.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/expect_error.h"

namespace check_service_test {

namespace {

using namespace checkstest;
using testsupport::awaitTask;

const platform::DateTime kStarted = *platform::DateTime::parseIso8601("2026-12-15T07:40:00Z");

// The index is part of the payload, so "jpeg-4" can only be the fifth photo. Tests use this to
// tell which photo's bytes ended up in storage.
QList<QByteArray> photos(int count)
{
    QList<QByteArray> result;
    for (int i = 0; i < count; ++i)
        result.append(QByteArray("jpeg-") + QByteArray::number(i));
    return result;
}

class CheckServiceTest : public ChecksBackendFixture
{
protected:
    // The gap between start and submission is exactly secondsTaken, which lets tests sit on either
    // side of the 15 minute limit (15 * 60 = 900). The item id "tyres" has to match both the key
    // of the photo map and the checklist_item_id written by raiseDefect, or the photos find no
    // defect to attach to.
    WalkaroundCheck check(qint64 secondsTaken)
    {
        WalkaroundCheck value;
        value.vehicle = vehicle(kVan);
        value.mileage = 84210;
        value.startedAt = kStarted;
        value.submittedAt = kStarted.addSeconds(secondsTaken);
        value.status = WalkaroundCheckStatus::defectReported;
        value.templateKey = QStringLiteral("daily_plimsorra");
        ChecklistItem tyres;
        tyres.id = QStringLiteral("tyres");
        tyres.status = ChecklistItemStatus::fault;
        value.items = {tyres};
        return value;
    }

    // The backend raises one defect on the tyres item of every check it stores.
    void raiseTyreDefectOnSubmit()
    {
        backend().registerRpc(
            QStringLiteral("submit_walkaround"),
            [this](const localbackend::RpcCall &call) -> Json { return raiseDefect(call); });
    }

    // Check and defect refer to each other, so neither row can be complete on first insert. The
    // check is stored first to get an id, the defect then names that id, and the check is stored
    // again with the defect's id in defect_ids. The check's id is the RPC result.
    Json raiseDefect(const localbackend::RpcCall &call)
    {
        const Json check = seed(QStringLiteral("walkaround_checks"),
                                Json{{"company_id", kCompanyA},
                                     {"vehicle_id", kVan},
                                     {"driver_id", amy},
                                     {"status", "defectReported"},
                                     {"submitted_at", call.params["p_submitted_at"]},
                                     {"checklist_snapshot", call.params["p_checklist_snapshot"]}})
                               .front();
        const Json defect = seed(QStringLiteral("defects"),
                                 Json{{"company_id", kCompanyA},
                                      {"vehicle_id", kVan},
                                      {"check_id", check["id"]},
                                      {"checklist_item_id", "tyres"}})
                                .front();
        Json ids = Json::array({defect["id"]});
        Json stored = check;
        stored["defect_ids"] = ids;
        // The first copy of the check has no defect_ids, so it is removed before the completed row
        // goes in under the same id. This clears the whole table: a test using this handler can
        // keep just its latest check.
        backend().clearTable(QStringLiteral("walkaround_checks"));
        backend().insertRows(QStringLiteral("walkaround_checks"), stored);
        return check["id"];
    }

    // Names come back in the backend's row order, and the tests compare them as ordered lists, so
    // a photo registered out of turn fails as surely as a missing one.
    QStringList registeredNames()
    {
        QStringList names;
        for (const Json &row : backend().rows(QStringLiteral("defect_attachments")))
            names.append(platform::json::stringAt(row, "file_name"));
        return names;
    }

    CheckService service;
};

TEST_F(CheckServiceTest, AWalkaroundUnderFifteenMinutesIsRefusedBeforeAnyTraffic)
{
    // 899 seconds is one second short of the limit. The empty request list afterwards shows that
    // the refusal happens before the RPC, not as an answer to it.
    testsupport::expectStateError(
        [&] { awaitTask(service.saveCheck(check(899), QStringLiteral("op-1"))); },
        "Plimsorra checks must take at least 15 minutes before they can be submitted.");
    EXPECT_TRUE(sentTo(QStringLiteral("submit_walkaround")).isEmpty());

    // 900 seconds is accepted, so the limit itself is inclusive. The refused attempt does not use
    // up its operation id: "op-1" works again here.
    const CheckService::SavedCheck saved
        = awaitTask(service.saveCheck(check(900), QStringLiteral("op-1")));
    EXPECT_EQ(saved.check.companyId, kCompanyA);
    EXPECT_FALSE(saved.photoFailure.has_value());
}

TEST_F(CheckServiceTest, ReadingsRecordsBypassTheGateAndAreStoredAsPassesOfTheirKind)
{
    // 30 seconds would be refused by saveCheck. The helper also fills in a defectReported status,
    // a daily template key and a faulty item, so the assertions below show each of them being
    // replaced.
    WalkaroundCheck readings = check(30);
    readings.fuelLevel = FuelLevelReading::half;
    const WalkaroundCheck stored
        = awaitTask(service.saveEndOfUseReadings(readings, QStringLiteral("op-r")));
    EXPECT_EQ(stored.templateKey, QStringLiteral("operational_readings"));
    EXPECT_EQ(stored.status, WalkaroundCheckStatus::pass);
    EXPECT_TRUE(stored.items.isEmpty());
    const Json params = sentOnceTo(QStringLiteral("submit_walkaround"));
    EXPECT_EQ(params["p_template_version"], 1);
    // The duration is sent as 0 although the check spans 30 seconds.
    EXPECT_EQ(params["p_duration_seconds"], 0);

    testsupport::expectStateError(
        [&] { awaitTask(service.saveTyreTreadReadings(readings, QStringLiteral("op-t"))); },
        "Tyre tread depth checks are not enabled");
}

TEST_F(CheckServiceTest, AtMostFivePhotosGoToEachDefectNamedInOrder)
{
    raiseTyreDefectOnSubmit();
    // Seven photos are offered for one defect. Indexes 0 to 4 are registered, while 5 and 6 are
    // dropped without being reported as a photo failure.
    const CheckService::SavedCheck saved = awaitTask(service.saveCheck(
        check(900), QStringLiteral("op-p"), {{QStringLiteral("tyres"), photos(7)}}));

    EXPECT_FALSE(saved.photoFailure.has_value());
    EXPECT_EQ(
        registeredNames(),
        (QStringList{"photo_0.jpg", "photo_1.jpg", "photo_2.jpg", "photo_3.jpg", "photo_4.jpg"}));
    for (const Json &row : backend().rows(QStringLiteral("defect_attachments")))
        EXPECT_EQ(row["check_id"], saved.check.id.toStdString());
}

TEST_F(CheckServiceTest, FailedPhotosLeaveAStoredCheckWhoseRetrySendsOnlyTheMissingOnes)
{
    raiseTyreDefectOnSubmit();
    // The third registration fails once, after its upload, as a dropped connection would.
    int registrations = 0;
    // The counter keeps running across the first save and the retry. Calls 1 and 2 store photo_0
    // and photo_1, and call 3 throws before its row is seeded, so photo_2 leaves no row. Call 4
    // would succeed, so the absence of photo_3 after the save shows that sending stops at the
    // first failure.
    backend().registerRpc(QStringLiteral("register_defect_attachment"),
                          [&registrations, this](const localbackend::RpcCall &call) -> Json {
                              if (++registrations == 3)
                                  throw platform::RestError(QStringLiteral("network timeout"),
                                                            QStringLiteral("57014"));
                              Json row{{"company_id", kCompanyA},
                                       {"defect_id", call.params["p_defect_id"]},
                                       {"check_id", call.params["p_check_id"]},
                                       {"storage_path", call.params["p_storage_path"]},
                                       {"file_name", call.params["p_file_name"]}};
                              return seed(QStringLiteral("defect_attachments"), row).front()["id"];
                          });
    const CheckService::PhotosByItem taken{{QStringLiteral("tyres"), photos(4)}};

    const CheckService::SavedCheck saved
        = awaitTask(service.saveCheck(check(900), QStringLiteral("op-f"), taken));
    // A photo failure is returned beside the saved check instead of being thrown, so the caller
    // still holds the check id that the retry needs.
    ASSERT_TRUE(saved.photoFailure.has_value());
    EXPECT_FALSE(saved.check.id.isEmpty());
    EXPECT_EQ(registeredNames(), (QStringList{"photo_0.jpg", "photo_1.jpg"}));

    // The retry gets all four photos again and has to work out the missing ones itself. The
    // handler adds a row on every successful call, so resending photo_0 or photo_1 would show up
    // as a duplicate name.
    awaitTask(service.retryPhotos(saved.check, taken));
    EXPECT_EQ(registeredNames(),
              (QStringList{"photo_0.jpg", "photo_1.jpg", "photo_2.jpg", "photo_3.jpg"}));
}

TEST_F(CheckServiceTest, EndOfUseReadingsWithoutAUsageSendNothing)
{
    // 900 seconds satisfies the time limit, which leaves the empty usage id as the reason for the
    // empty result.
    WalkaroundCheck readings = check(900);
    readings.shiftVehicleUsageId = QString();
    EXPECT_FALSE(awaitTask(service.attachEndOfUseReadings(readings)).has_value());
    EXPECT_TRUE(backend().requestLog().isEmpty());
}

class DefectServiceTest : public ChecksBackendFixture
{
protected:
    DefectService service;
};

TEST_F(DefectServiceTest, AReportIsMinorAndCarriesItsFirstFivePhotosInOrder)
{
    const Defect defect = awaitTask(service.reportDefect(vehicle(kVan), QStringLiteral("Tyres"),
                                                         QStringLiteral("Bald"), std::nullopt,
                                                         photos(8), QStringLiteral("op-d")));

    EXPECT_EQ(defect.severity, DefectSeverity::minor);
    // Severity is checked on the outgoing parameter as well as on the returned defect, so a
    // default applied on one side alone would not pass.
    EXPECT_EQ(sentOnceTo(QStringLiteral("report_defect"))["p_severity"], "minor");
    const QList<DefectAttachment> attachments
        = awaitTask(service.getAttachmentsForDefect(defect.id));
    QStringList names;
    for (const DefectAttachment &a : attachments)
        names.append(a.fileName);
    EXPECT_EQ(
        names,
        (QStringList{"photo_0.jpg", "photo_1.jpg", "photo_2.jpg", "photo_3.jpg", "photo_4.jpg"}));
    // Following the last attachment's path to its stored bytes proves that photo_4.jpg really
    // holds the fifth photo, which the file names alone cannot show.
    EXPECT_EQ(
        backend().object(QStringLiteral("defect-evidence"), attachments.back().storagePath)->data,
        "jpeg-4");
}

TEST_F(DefectServiceTest, OpenDefectsOfAVehicleLeaveOutFinishedOnesAndNeedAnId)
{
    // The empty id is tried first, while the log is still empty, because the real query further
    // down would add its own traffic.
    EXPECT_TRUE(awaitTask(service.getOpenDefectsForVehicle(QString())).isEmpty());
    EXPECT_TRUE(backend().requestLog().isEmpty());
    const auto row = [](const char *status) {
        return Json{{"company_id", kCompanyA}, {"vehicle_id", kVan}, {"status", status}};
    };
    seed(QStringLiteral("defects"),
         Json::array({row("awaitingParts"), row("repaired"), row("verified"), row("closed")}));
    const QList<Defect> open = awaitTask(service.getOpenDefectsForVehicle(kVan));
    // This has to be a fatal assertion, since front() on an empty list is undefined.
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.front().status, DefectStatus::awaitingParts);
}

} // namespace

} // namespace check_service_test
