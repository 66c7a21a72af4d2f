/*
 * Runs the defect repository against the fixture's backend, from a driver's report through photo
 * uploads to the office's changes and the report period. A test usually files a defect with
 * report(), adds photos with attach(), then checks three things: the returned object, the rows and
 * objects the backend now holds, and the requests it logged. The log is cleared after the setup
 * steps where a test must show that a refused or skipped call sent nothing. Tests that need office
 * rights sign in again after the driver's part is done.
 */
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "backend/supabase_storage_gateway.h"
#include "checks/supabase_defect_repository.h"
#include "support/backend/checks_backend_fixture.h"

namespace defect_repository_test {

namespace {

using namespace checkstest;
using testsupport::awaitTask;

const QString kBucket = QStringLiteral("defect-evidence");

// Returns the message of the DefectException that the call throws. An exception of another type
// passes through and fails the test. If nothing is thrown, the failure is recorded without ending
// the test and an empty text is returned, so the caller's comparison fails as well.
template <typename F> QString defectMessage(F &&call)
{
    try {
        call();
    } catch (const DefectException &e) {
        return e.message();
    }
    ADD_FAILURE() << "no DefectException was thrown";
    return {};
}

// GoogleTest builds a new fixture for each test, so defects and photos are set up again in every
// test that needs them.
class DefectRepositoryTest : public ChecksBackendFixture
{
protected:
    // Files a major defect on kVan during Amy's shift. The spaces around the description are
    // deliberate, so that a test can see them trimmed. Calls that use the same operation id count
    // as repeats of one report, so a test that wants a second defect must pass another id.
    Defect report(const char *operationId = "defect-op-1")
    {
        DefectRepository::Report r;
        r.category = QStringLiteral("Tyres");
        r.clientOperationId = QString::fromLatin1(operationId);
        r.description = QStringLiteral("  Nearside rear bald  ");
        r.severity = DefectSeverity::major;
        r.shiftId = kAmysShift;
        r.vehicle = vehicle(kVan);
        return awaitTask(repository.reportDefect(r));
    }

    // Uploads one photo to the given defect. An empty name makes the repository generate one.
    DefectAttachment attach(const Defect &defect, QByteArray bytes, const char *name)
    {
        return awaitTask(repository.attachPhoto(std::move(bytes), std::nullopt, defect,
                                                QString::fromLatin1(name)));
    }

    SupabaseDefectRepository repository{CompanyScope(), std::make_unique<SupabaseStorageGateway>()};
};

TEST_F(DefectRepositoryTest, AReportSendsItsParametersAndAnswersTheStoredDefect)
{
    const Defect defect = report();

    const Json params = sentOnceTo(QStringLiteral("report_defect"));
    // The report was filed with two spaces on either side of this text, so the trimming happens
    // before the request is sent.
    EXPECT_EQ(params["p_description"], "Nearside rear bald");
    EXPECT_EQ(params["p_severity"], "major");
    EXPECT_EQ(params["p_client_operation_id"], "defect-op-1");
    // The report leaves the usage id unset, and it travels as an explicit null.
    EXPECT_TRUE(params["p_shift_vehicle_usage_id"].is_null());
    EXPECT_EQ(defect.companyId, kCompanyA);
    EXPECT_EQ(defect.vehicleId, kVan);
    EXPECT_EQ(defect.vehicleRegistrationSnapshot, QStringLiteral("AB12 CDE"));
    EXPECT_EQ(defect.reportedByDriverId, amy);
    EXPECT_EQ(defect.severity, DefectSeverity::major);
    EXPECT_EQ(defect.status, DefectStatus::open);
}

TEST_F(DefectRepositoryTest, ARepeatedReportWithTheSameOperationIdStoresOneDefect)
{
    // Both calls send identical data, so it does not matter which of the two arguments the
    // compiler evaluates first.
    EXPECT_EQ(report("same").id, report("same").id);
    EXPECT_EQ(backend().rows(QStringLiteral("defects")).size(), 1);
}

TEST_F(DefectRepositoryTest, AVehicleOfAnotherWorkplaceIsRefusedBeforeAnyTraffic)
{
    DefectRepository::Report r;
    r.clientOperationId = QStringLiteral("x");
    r.vehicle = vehicle(kOtherWorkplaceVan);
    // Emptied just before the call, so that the check below speaks for this attempt alone.
    backend().clearRequestLog();
    EXPECT_EQ(defectMessage([&] { awaitTask(repository.reportDefect(r)); }),
              QStringLiteral("Cross-company defect reporting is not allowed."));
    EXPECT_TRUE(backend().requestLog().isEmpty());
}

TEST_F(DefectRepositoryTest, PhotosAreStoredUnderTheDefectsPathAndRegisteredWithALink)
{
    const Defect defect = report();
    const DefectAttachment named = attach(defect, "jpeg-0", "photo_0.jpg");
    const DefectAttachment unnamed = attach(defect, "jpeg-1", "");

    // The path is built as company id, "defects", defect id, file name, which keeps the photos of
    // one defect together.
    EXPECT_EQ(named.storagePath, kCompanyA + "/defects/" + defect.id + "/photo_0.jpg");
    EXPECT_EQ(named.fileName, QStringLiteral("photo_0.jpg"));
    EXPECT_TRUE(named.signedUrl.has_value());
    EXPECT_EQ(backend().object(kBucket, named.storagePath)->data, "jpeg-0");
    // The generated name is "photo_" and a random UUID in lower case: the third group starts with
    // the version digit 4 and the fourth with 8, 9, a or b.
    const QRegularExpression generated(QStringLiteral(
        "^photo_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.jpg$"));
    EXPECT_TRUE(generated.match(unnamed.fileName).hasMatch()) << unnamed.fileName.toStdString();
    EXPECT_EQ(unnamed.storagePath, kCompanyA + "/defects/" + defect.id + "/" + unnamed.fileName);
    const QList<Json> registrations = sentTo(QStringLiteral("register_defect_attachment"));
    // Fatal, because the lines below read the second registration by index.
    ASSERT_EQ(registrations.size(), 2);
    EXPECT_EQ(registrations[1]["p_file_name"], unnamed.fileName.toStdString());
    EXPECT_EQ(registrations[1]["p_content_type"], "image/jpeg");
    // The size is the byte count of "jpeg-1", which is 6.
    EXPECT_EQ(registrations[1]["p_file_size"], 6);
    EXPECT_TRUE(registrations[1]["p_check_id"].is_null());
}

TEST_F(DefectRepositoryTest, AFifthPhotoIsAcceptedAndASixthRefusedBeforeAnyUpload)
{
    const Defect defect = report();
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
        attach(defect, "jpeg", name);
    // Drops the five accepted uploads from the log, so that the zero below counts the sixth
    // attempt alone.
    backend().clearRequestLog();

    EXPECT_EQ(defectMessage([&] { attach(defect, "jpeg", "f.jpg"); }),
              QStringLiteral("Maximum of 5 photos per defect."));
    EXPECT_EQ(requestsTo(QStringLiteral("/storage/v1/object/defect-evidence")), 0);
    EXPECT_TRUE(sentTo(QStringLiteral("register_defect_attachment")).isEmpty());
}

// With five photos stored the defect is already full. The repository therefore has to recognise
// photo_4.jpg as registered before it applies the limit; counting first would refuse a harmless
// retry with the "Maximum of 5 photos" message.
TEST_F(DefectRepositoryTest, ARetryOfARegisteredPhotoIsSkippedSoItNeverHitsTheLimit)
{
    const Defect defect = report();
    QList<DefectAttachment> first;
    for (const char *name :
         {"photo_0.jpg", "photo_1.jpg", "photo_2.jpg", "photo_3.jpg", "photo_4.jpg"})
        first.append(attach(defect, "jpeg", name));
    backend().clearRequestLog();

    const DefectAttachment again = attach(defect, "other bytes", "photo_4.jpg");

    EXPECT_EQ(again.id, first.last().id);
    EXPECT_EQ(backend().rows(QStringLiteral("defect_attachments")).size(), 5);
    EXPECT_TRUE(sentTo(QStringLiteral("register_defect_attachment")).isEmpty());
    // The retry sent "other bytes", yet the stored object still holds "jpeg": once a photo is
    // registered, a repeat under the same name does not replace it.
    EXPECT_EQ(backend().object(kBucket, again.storagePath)->data, "jpeg");
}

TEST_F(DefectRepositoryTest, ARetryAfterAFailedRegistrationStoresThePhotoAsItIsNow)
{
    const Defect defect = report();
    const QString path = kCompanyA + "/defects/" + defect.id + "/photo_0.jpg";
    // Uploaded by an attempt whose registration failed; the driver has since retaken the photo.
    backend().putObject(kBucket, path, "first attempt", "image/jpeg");

    // The object exists but no attachment row names it, so this is not treated as a finished
    // photo: the upload replaces the old bytes and the registration adds the one row.
    const DefectAttachment attachment = attach(defect, "second attempt", "photo_0.jpg");

    EXPECT_EQ(attachment.storagePath, path);
    EXPECT_TRUE(attachment.signedUrl.has_value());
    EXPECT_EQ(backend().object(kBucket, path)->data, "second attempt");
    EXPECT_EQ(backend().rows(QStringLiteral("defect_attachments")).size(), 1);
}

TEST_F(DefectRepositoryTest, PhotoSizesOutsideTheLimitsAreRefusedWithTheirSentence)
{
    const Defect defect = report();
    struct Case
    {
        const char *name;
        qsizetype size;
        const char *message;
    };
    // The limit is 10 × 1024 × 1024 = 10,485,760 bytes and is inclusive. One byte more is refused,
    // while the exact size is accepted after the loop.
    const Case cases[] = {
        {"empty", 0, "Photo data is empty."},
        {"one byte over 10 MB", 10'485'761, "Photo exceeds the 10 MB limit."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(defectMessage([&] { attach(defect, QByteArray(c.size, 'x'), "big.jpg"); }),
                  QString::fromLatin1(c.message));
    }
    EXPECT_EQ(attach(defect, QByteArray(10'485'760, 'x'), "exact.jpg").fileName,
              QStringLiteral("exact.jpg"));
}

TEST_F(DefectRepositoryTest, ServerAnswersWithoutAVisibleDefectFailWithTheirSentence)
{
    const Defect defect = report();
    signInAs(UserRole::office, office);
    struct Case
    {
        const char *name;
        Json answer;
        const char *message;
    };
    // Acknowledging takes two steps: the server answers with an id, then the defect is loaded by
    // that id. A null answer fails at the first step, and an id that matches no stored defect
    // fails at the second.
    const Case cases[] = {
        {"no id", Json(), "Defect operation returned no id."},
        {"unknown id", Json("8f000000-0000-4000-8000-00000000dead"),
         "Defect could not be reloaded."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answer(QStringLiteral("acknowledge_defect"), c.answer);
        EXPECT_EQ(defectMessage([&] { awaitTask(repository.acknowledge(defect.id)); }),
                  QString::fromLatin1(c.message));
    }
}

TEST_F(DefectRepositoryTest, OfficeChangesAnswerTheDefectAsStoredAndARefusalIsMapped)
{
    const Defect reported = report();
    // The photo is attached while the driver is still signed in; the office changes start after
    // the switch below.
    const QString checkPhoto = attach(reported, "jpeg", "photo_0.jpg").id;
    signInAs(UserRole::office, office);

    EXPECT_EQ(awaitTask(repository.acknowledge(reported.id)).status, DefectStatus::acknowledged);
    const Defect repaired = awaitTask(
        repository.updateStatus(reported.id, DefectStatus::repaired, QStringLiteral("New tyre")));
    EXPECT_EQ(repaired.status, DefectStatus::repaired);
    EXPECT_EQ(repaired.resolutionNotes, QStringLiteral("New tyre"));
    EXPECT_EQ(awaitTask(repository.updateSeverity(reported.id, DefectSeverity::critical)).severity,
              DefectSeverity::critical);
    EXPECT_EQ(awaitTask(repository.assign(reported.id, QStringLiteral("Kwik Fit"))).assignedTo,
              QStringLiteral("Kwik Fit"));
    // This change reaches two places, the status kept on the defect and the vehicle's own record,
    // so both are checked.
    const Defect grounded = awaitTask(repository.updateVehicleStatusOnDefect(
        reported.id, VehicleOperationalStatus::outOfService));
    EXPECT_EQ(grounded.vehicleStatus, VehicleOperationalStatus::outOfService);
    EXPECT_EQ(vehicle(kVan).operationalStatus, VehicleOperationalStatus::outOfService);
    EXPECT_EQ(grounded.attachmentIds, QStringList{checkPhoto});

    const QList<DefectEvent> events = awaitTask(repository.getEventsForDefect(reported.id));
    // Seven steps came before: the report, the photo, the acknowledgement, the repair, the
    // severity, the assignment and the vehicle status. The events run from oldest to newest. The
    // size check is fatal because front() and back() need a list that is not empty.
    ASSERT_EQ(events.size(), 7);
    EXPECT_EQ(events.front().type, DefectEventType::created);
    EXPECT_EQ(events.back().type, DefectEventType::vehicleStatusChanged);

    signInAs(UserRole::driver, amy);
    // A driver may not acknowledge. The server's refusal reaches the caller as a DefectException
    // with a readable sentence.
    EXPECT_EQ(defectMessage([&] { awaitTask(repository.acknowledge(reported.id)); }),
              QStringLiteral("You do not have permission for this action."));
}

// The period runs from 1 December up to, but not including, 8 December. Defect 1 was reported
// earlier but is still open, so it is carried in. Defect 2 was reported, resolved and closed
// inside the period and still appears once. Defect 3 was resolved exactly at the end, so it falls
// outside. Defect 4 is closed, was reported before the period and has no closing date to place it
// inside.
TEST_F(DefectRepositoryTest, TheReportPeriodHoldsEachDefectOnceNewestReportedFirst)
{
    const auto defectRow = [](const char *id, const char *status, const char *reported,
                              Json extra = Json::object()) {
        Json row{{"id", id},
                 {"company_id", kCompanyA},
                 {"vehicle_id", kVan},
                 {"status", status},
                 {"reported_at", reported}};
        // Merges the extra columns into the row; a key that is already there would be overwritten.
        row.update(extra);
        return row;
    };
    seed(
        QStringLiteral("defects"),
        Json::array(
            {defectRow("d0000000-0000-4000-8000-000000000001", "open", "2026-11-01T08:00:00Z"),
             defectRow("d0000000-0000-4000-8000-000000000002", "closed", "2026-12-02T08:00:00Z",
                       Json{{"resolved_at", "2026-12-03T08:00:00Z"},
                            {"closed_at", "2026-12-04T08:00:00Z"}}),
             defectRow("d0000000-0000-4000-8000-000000000003", "repaired", "2026-11-20T08:00:00Z",
                       Json{{"resolved_at", "2026-12-08T00:00:00Z"}}),
             defectRow("d0000000-0000-4000-8000-000000000004", "closed", "2026-11-02T08:00:00Z")}));

    const QList<Defect> defects = awaitTask(repository.getDefectsForReportPeriod(
        *platform::DateTime::parseIso8601("2026-12-01T00:00:00Z"),
        *platform::DateTime::parseIso8601("2026-12-08T00:00:00Z")));
    QStringList ids;
    for (const Defect &d : defects)
        ids.append(d.id.right(1));
    // Defect 2 was reported on 2 December and defect 1 on 1 November, so the newer one leads.
    EXPECT_EQ(ids, (QStringList{"2", "1"}));
}

TEST_F(DefectRepositoryTest, OpenDefectsAreAllButTheFinishedOnesInTheReportPeriodToo)
{
    // Every status the service counts as open, then the three finished ones.
    const QStringList statuses{"open",         "reviewed",   "assigned",
                               "acknowledged", "inProgress", "awaitingParts",
                               "repaired",     "verified",   "closed"};
    Json rows = Json::array();
    // The index 0 to 8 completes the last digit of the id and gives report days 1 to 9 October, so
    // seeding order is also the order of reporting.
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        rows.push_back(Json{{"id", QStringLiteral("d0000000-0000-4000-8000-00000000001%1").arg(i)},
                            {"company_id", kCompanyA},
                            {"vehicle_id", kVan},
                            {"status", statuses.at(i)},
                            {"reported_at", QStringLiteral("2026-10-0%1T08:00:00Z").arg(i + 1)}});
    }
    seed(QStringLiteral("defects"), rows);

    // The repository answers newest first. Prepending turns that round, so the names can be
    // compared with the seeding order.
    const auto statusesOf = [](const QList<Defect> &defects) {
        QStringList names;
        for (const Defect &defect : defects)
            names.prepend(DefectStatusX::name(defect.status));
        return names;
    };
    const QStringList open = statuses.mid(0, 6);
    EXPECT_EQ(statusesOf(awaitTask(repository.getOpenDefects())), open);
    // The period lies after every report, so only open defects are carried into it.
    EXPECT_EQ(statusesOf(awaitTask(repository.getDefectsForReportPeriod(
                  *platform::DateTime::parseIso8601("2026-12-01T00:00:00Z"),
                  *platform::DateTime::parseIso8601("2026-12-08T00:00:00Z")))),
              open);
}

} // namespace

} // namespace defect_repository_test
