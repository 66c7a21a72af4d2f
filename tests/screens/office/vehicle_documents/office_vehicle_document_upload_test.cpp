/*
 * Drives a vehicle document's page through uploading, replacing and opening files, then checks the
 * page's texts, the stored objects, the version rows and the requests sent. The fixture signs the
 * office in and seeds one van with an MOT document that has no file yet. A test queues a file with
 * pickNext and presses a button with runAction, which returns once the action has ended and the
 * page is idle. The queue has to be filled first, as an empty one counts as a cancelled pick. Two
 * tests skip the page and call the service or the server function directly. Throughout, a stored
 * file and its version row are expected to stand or fall together.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "backend/supabase_client_provider.h"
#include "fleet/vehicle_document_service.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/registry/platform_services.h"
#include "platform/services/file_dialogs.h"
#include "platform/services/outward_services.h"
#include "screens/office/vehicle_documents/office_vehicle_document_detail_screen.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/office_shell_host.h"

namespace office_vehicle_document_upload_test {

using testsupport::awaitTask;
using testsupport::kCompany;
using testsupport::pumpUntil;

const QString kVehicleDocsBucket = QStringLiteral("vehicle-documents");

// Hands out the files the test lines up, one a pick; none once they run out (a cancel).
class VehicleDocUploadPicker final : public platform::FilePicker
{
public:
    // Both arguments are ignored, so a queued file is handed over whatever its type or size. This
    // lets unsuitable files reach the checks that come after the pick.
    QCoro::Task<std::optional<platform::PickedFile>> pickFile(QStringList, qint64) override
    {
        // Counted before the queue is looked at, so a cancelled pick counts as well.
        ++asked;
        if (files.isEmpty())
            co_return std::nullopt;
        co_return files.takeFirst();
    }
    QList<platform::PickedFile> files;
    int asked = 0;
};

// The document page of a van's MOT, against the local backend, the office signed in; files come
// from a picker the test fills.
class VehicleDocumentUploadTest : public testsupport::SignedInBackendFixture
{
protected:
    // The base fixture comes first, since signing in and seeding need its backend. The picker is
    // registered before any page exists, and the fixture keeps its own pointer so tests can go on
    // queueing files.
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        signInAs(UserRole::office, office);
        picker = std::make_shared<VehicleDocUploadPicker>();
        platform::PlatformServices::setFilePicker(picker);
        van = platform::json::stringAt(
            seed(QStringLiteral("vehicles"),
                 Json{{"company_id", kCompany}, {"registration", "SF23 VAN"}, {"is_active", true}})
                .front(),
            "id");
        QString mot;
        // The type's id is looked up by its key, because the document row must refer to the id
        // this backend holds.
        for (const VehicleDocumentType &type : awaitTask(service.listDocumentTypes(true))) {
            if (type.typeKey == QLatin1String("mot_certificate"))
                mot = type.id;
        }
        documentId = platform::json::stringAt(seed(QStringLiteral("vehicle_documents"),
                                                   Json{{"company_id", kCompany},
                                                        {"vehicle_id", van},
                                                        {"document_type_id", mot},
                                                        {"title", "Van MOT"},
                                                        {"expiry_date", "2027-09-01"},
                                                        {"created_by", office}})
                                                  .front(),
                                              "id");
    }

    void TearDown() override
    {
        // The page is destroyed first, while the picker and the backend it uses are still there.
        screen.reset();
        platform::PlatformServices::setFilePicker(nullptr);
        SignedInBackendFixture::TearDown();
    }

    void pickNext(const QString &name, const QByteArray &bytes)
    {
        // Nothing is written under /tmp here: the path only completes the record, and the content
        // travels as bytes.
        picker->files.append({name, QStringLiteral("/tmp/") + name, bytes});
    }

    void openPage()
    {
        screen = std::make_unique<OfficeVehicleDocumentDetailScreen>(documentId);
        screen->resize(1400, 900);
        testsupport::standInOfficeShell(screen.get());
        screen->show();
        ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
        // One more pass lets events posted at the end of the load run before a test reads the
        // widgets.
        QApplication::processEvents();
    }

    // Clicks the action and waits for it to end and for the page to settle again.
    void runAction(const char *button)
    {
        QPushButton *found = screen->findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_NE(found, nullptr) << button;
        ASSERT_TRUE(found->isEnabled()) << button;
        // The signal is connected before the click, so an action that settles at once is not
        // missed.
        bool settled = false;
        const QMetaObject::Connection connection
            = QObject::connect(screen.get(), &OfficeVehicleDocumentDetailScreen::actionSettled,
                               [&] { settled = true; });
        QTest::mouseClick(found, Qt::LeftButton);
        const bool ended = pumpUntil([&] { return settled; });
        // The lambda writes to a local variable, so it is disconnected before any ASSERT can leave
        // this function. A later signal would otherwise write to a variable that no longer exists.
        QObject::disconnect(connection);
        ASSERT_TRUE(ended) << button;
        // The end of the action is not the end of the work: the page may still be loading the
        // changed document, and reading it now could give the old rows.
        ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && !screen->isBusy(); }));
        QApplication::processEvents();
    }

    // Each row becomes one string, its labels joined by a bar, such as "v1 · mot.pdf|Current
    // version". No matching row gives an empty list, so the size also tells whether a placeholder
    // is shown.
    QStringList texts(const char *rowName) const
    {
        QStringList found;
        for (const QWidget *row : screen->findChildren<QWidget *>(QString::fromLatin1(rowName))) {
            QStringList lines;
            for (const QLabel *label : row->findChildren<QLabel *>())
                lines.append(label->text());
            found.append(lines.join(QLatin1Char('|')));
        }
        return found;
    }

    // An absent label and an empty one both give an empty string, so comparing with "" means that
    // no error is shown.
    std::string actionError() const
    {
        const QLabel *error = screen->findChild<QLabel *>(QStringLiteral("vehicleDocActionError"));
        return error ? error->text().toStdString() : std::string();
    }

    // What a browser reading the link gets: the status and the body.
    std::pair<int, QByteArray> fetch(const QString &signedUrl)
    {
        // The link is split into path and query, both still percent-encoded as they would travel
        // in a request, and given straight to the backend's handler.
        const QUrl url(signedUrl);
        localbackend::HttpRequest request;
        request.method = "GET";
        request.path = url.path(QUrl::FullyEncoded).toLatin1();
        request.query = url.query(QUrl::FullyEncoded).toLatin1();
        const localbackend::HttpResponse response = backend().handle(request);
        return {response.status, response.body};
    }

    QByteArray servedBytes(const VehicleDocumentVersion &version)
    {
        const std::optional<QString> url = awaitTask(service.signedUrlForVersion(version));
        // An ASSERT can't be used in a function that returns a value, so the failure is recorded
        // here and the function returns early below.
        EXPECT_TRUE(url.has_value());
        if (!url)
            return {};
        const auto [status, body] = fetch(*url);
        EXPECT_EQ(status, 200);
        return body;
    }

    // Refused calls count too: the test with a refused registration expects 1.
    int sentCount(const QString &function) const { return int(sentTo(function).size()); }

    VehicleDocumentService service;
    std::shared_ptr<VehicleDocUploadPicker> picker;
    std::unique_ptr<OfficeVehicleDocumentDetailScreen> screen;
    QString van;
    QString documentId;
};

// A replacement adds a version and keeps the old one. After both steps the page lists v2 as
// current and v1 as superseded, and each version's link serves its own bytes.
TEST_F(VehicleDocumentUploadTest, AnUploadAndAReplaceStoreEachFileUnderIdsAndItsLinkServesIt)
{
    openPage();
    EXPECT_EQ(texts("vehicleDocNoVersions").size(), 1);

    const QByteArray scan("%PDF-1.4 first scan of the MOT");
    // The name has spaces and brackets on purpose: it must appear unchanged on the page but leave
    // no trace in the storage path.
    pickNext(QStringLiteral("MOT scan (Jan).pdf"), scan);
    runAction("vehicleDocUploadButton");
    EXPECT_EQ(actionError(), "");
    EXPECT_EQ(texts("vehicleDocVersionRow").join(QLatin1Char('\n')).toStdString(),
              "v1 · MOT scan (Jan).pdf|Current version");

    const QByteArray clearer("%PDF-1.4 a clearer copy");
    pickNext(QStringLiteral("mot-clear.pdf"), clearer);
    runAction("vehicleDocReplaceButton");
    EXPECT_EQ(actionError(), "");
    EXPECT_EQ(texts("vehicleDocVersionRow").join(QLatin1Char('\n')).toStdString(),
              "v2 · mot-clear.pdf|Current version\nv1 · MOT scan (Jan).pdf|Superseded");
    // The history is newest first, so the replacement stands above the upload.
    const QStringList history = texts("vehicleDocHistoryRow");
    ASSERT_EQ(history.size(), 2);
    EXPECT_TRUE(history[0].startsWith(QLatin1String("replaced|")));
    EXPECT_TRUE(history[1].startsWith(QLatin1String("uploaded|")));

    const QList<VehicleDocumentVersion> versions = awaitTask(service.listVersions(documentId));
    ASSERT_EQ(versions.size(), 2);
    for (const VehicleDocumentVersion &version : versions) {
        SCOPED_TRACE(version.originalFilename.toStdString());
        // Workplace, vehicle, document, version: nothing of the picked name.
        EXPECT_EQ(version.storagePath,
                  kCompany + QLatin1Char('/') + van + QLatin1Char('/') + documentId
                      + QLatin1Char('/') + version.id);
        // The picked file carried only a name, a path and bytes, so the type was worked out after
        // the pick.
        EXPECT_EQ(version.mimeType, QStringLiteral("application/pdf"));
    }
    // Versions also come newest first: index 0 is the clearer copy and index 1 the first scan.
    EXPECT_EQ(versions[0].fileSizeBytes, clearer.size());
    EXPECT_EQ(servedBytes(versions[0]), clearer);
    EXPECT_EQ(servedBytes(versions[1]), scan);
    // Two objects remain, so replacing didn't delete the superseded file.
    EXPECT_EQ(backend().objectPaths(kVehicleDocsBucket).size(), 2);
    const std::optional<localbackend::StoredObject> stored
        = backend().object(kVehicleDocsBucket, versions[0].storagePath);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->contentType, QStringLiteral("application/pdf"));
}

TEST_F(VehicleDocumentUploadTest, RefusedFilesShowTheirSentenceAndChangeNothing)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *button;
        const char *sentence;
    };
    // Each case breaks one rule. The text file is small enough but of the wrong type. The large
    // PDF has 20971521 bytes, one more than the 20971520 in 20 MB. The last file is acceptable,
    // but the document has no version to replace.
    const Case cases[] = {
        {"notes.txt", QByteArray("plain text"), "vehicleDocUploadButton",
         "File type is not supported."},
        {"huge.pdf", QByteArray(20 * 1024 * 1024 + 1, 'x'), "vehicleDocUploadButton",
         "File must be between 1 byte and 20 MB."},
        {"mot.pdf", QByteArray("%PDF-1.4"), "vehicleDocReplaceButton",
         "This document has no file to replace."},
    };
    openPage();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied each round, so the count below covers this case alone and not the
        // page's load.
        backend().clearRequestLog();
        pickNext(QString::fromLatin1(c.name), c.bytes);
        runAction(c.button);
        EXPECT_EQ(actionError(), c.sentence);
        EXPECT_TRUE(backend().objectPaths(kVehicleDocsBucket).isEmpty());
        EXPECT_EQ(sentCount(QStringLiteral("register_vehicle_document_version")), 0);
        EXPECT_TRUE(backend().rows(QStringLiteral("vehicle_document_versions")).isEmpty());
        EXPECT_EQ(texts("vehicleDocNoVersions").size(), 1);
    }
    // A cancelled pick does nothing at all and leaves the buttons usable.
    backend().clearRequestLog();
    // The three cases have used up the queue, so this pick comes back with no file.
    runAction("vehicleDocUploadButton");
    EXPECT_TRUE(nothingSent());
    // The sentence of the last refusal is gone as well, though the pick was cancelled.
    EXPECT_EQ(actionError(), "");
    // Three refused files and one cancel make four. The refused replacement is among them, so it
    // too asked for a file before it was turned down.
    EXPECT_EQ(picker->asked, 4);
}

TEST_F(VehicleDocumentUploadTest, AFailedStoreShowsItsSentenceAndRegistersNothing)
{
    // The page opens while the user still has the office role, which leaves its upload button
    // enabled for the press below.
    openPage();
    // The user lost the office role after the page loaded: storage refuses the file.
    signInAs(UserRole::driver, amy);
    pickNext(QStringLiteral("mot.pdf"), QByteArray("%PDF-1.4"));
    runAction("vehicleDocUploadButton");
    EXPECT_FALSE(actionError().empty());
    EXPECT_TRUE(backend().objectPaths(kVehicleDocsBucket).isEmpty());
    // Storing comes before registering, so a refused file must end the upload without any call to
    // the function.
    EXPECT_EQ(sentCount(QStringLiteral("register_vehicle_document_version")), 0);
    EXPECT_TRUE(backend().rows(QStringLiteral("vehicle_document_versions")).isEmpty());
    EXPECT_EQ(texts("vehicleDocNoVersions").size(), 1);
}

// Here storing works and registering fails. The upload then has to take its own file back, since
// no version row refers to it.
TEST_F(VehicleDocumentUploadTest, AFailedRegistrationRemovesTheStoredFileAndShowsItsSentence)
{
    openPage();
    // 42501 is PostgreSQL's code for insufficient privilege. The page answers with its own
    // sentence and doesn't show the raw "permission denied".
    refuse(QStringLiteral("register_vehicle_document_version"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    pickNext(QStringLiteral("mot.pdf"), QByteArray("%PDF-1.4"));
    runAction("vehicleDocUploadButton");
    EXPECT_EQ(actionError(), "You do not have permission for this action. Contact your office.");
    // The call was made once and not tried again.
    EXPECT_EQ(sentCount(QStringLiteral("register_vehicle_document_version")), 1);
    EXPECT_TRUE(backend().rows(QStringLiteral("vehicle_document_versions")).isEmpty());
    EXPECT_TRUE(backend().objectPaths(kVehicleDocsBucket).isEmpty())
        << "the file of a version that was never registered is not left behind";
    EXPECT_EQ(texts("vehicleDocNoVersions").size(), 1);
}

TEST_F(VehicleDocumentUploadTest, AFileWhoseRegistrationAnswerWasLostIsKeptForItsVersion)
{
    // The version is written, then the answer fails: the file must stay, or the version would
    // point at nothing.
    backend().registerRpc(QStringLiteral("register_vehicle_document_version"),
                          [](const localbackend::RpcCall &call) -> Json {
                              // The row takes its id and storage path from the call, so it refers
                              // to the very file that was stored just before.
                              call.backend->insertRows(
                                  QStringLiteral("vehicle_document_versions"),
                                  Json{{"id", call.params.at("p_version_id")},
                                       {"company_id", kCompany},
                                       {"document_id", call.params.at("p_document_id")},
                                       {"version_number", 1},
                                       {"storage_path", call.params.at("p_storage_path")},
                                       {"original_filename", call.params.at("p_original_filename")},
                                       {"mime_type", call.params.at("p_mime_type")},
                                       {"file_size_bytes", call.params.at("p_file_size_bytes")},
                                       {"is_current", true},
                                       {"uploaded_by", call.caller.userId}});
                              // The error comes after the insert, so the caller sees a failure
                              // although the version exists. 57014 is PostgreSQL's code for a
                              // cancelled query.
                              throw platform::RestError(
                                  QStringLiteral("canceling statement due to timeout"),
                                  QStringLiteral("57014"));
                          });
    // The service is called without the page, so the exception itself can be checked and the
    // versions read straight after it.
    const QList<VehicleDocument> documents = awaitTask(service.listDocuments());
    ASSERT_EQ(documents.size(), 1);
    const PickedDocumentFile file{QByteArray("%PDF-1.4 kept"), QStringLiteral("mot.pdf"),
                                  QStringLiteral("application/pdf")};
    // The caller is still told that the upload failed, even though the version was written.
    EXPECT_THROW(awaitTask(service.uploadVersion(kCompany, documents.front(), file, false)),
                 platform::StateError);
    const QList<VehicleDocumentVersion> versions = awaitTask(service.listVersions(documentId));
    // This is the opposite of the refused registration: there no row existed and the file was
    // removed, here the row exists and its file must still be served.
    ASSERT_EQ(versions.size(), 1);
    EXPECT_EQ(servedBytes(versions.front()), QByteArray("%PDF-1.4 kept"));
}

TEST_F(VehicleDocumentUploadTest, TheServerRegistersOnlyTheOfficesFilesStoredUnderTheirOwnIds)
{
    // The version id is chosen here because the expected path ends with it and has to be built
    // before the call.
    const QString versionId = QStringLiteral("7c000000-0000-4000-8000-000000000001");
    const QString own = kCompany + QLatin1Char('/') + van + QLatin1Char('/') + documentId
        + QLatin1Char('/') + versionId;
    const QString elsewhere = kCompany + QStringLiteral("/elsewhere/") + versionId;
    // A file really is stored at the wrong path, so the first case is refused for where the file
    // lies and not because it is missing.
    backend().putObject(kVehicleDocsBucket, elsewhere, QByteArray("%PDF"),
                        QStringLiteral("application/pdf"));
    struct Case
    {
        const char *what;
        QString path;
        bool putFirst;
        bool asDriver;
    };
    // The order matters. The second case needs the right path to be empty, and the third then
    // stores a file there. The third also signs the driver in, which would hold for any case after
    // it.
    const Case cases[] = {
        {"a path outside the document's folder", elsewhere, false, false},
        {"a path with nothing stored at it", own, false, false},
        {"a driver's call", own, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.putFirst)
            backend().putObject(kVehicleDocsBucket, c.path, QByteArray("%PDF"),
                                QStringLiteral("application/pdf"));
        if (c.asDriver)
            signInAs(UserRole::driver, amy);
        // The size of 4 matches the bytes of "%PDF", so it gives no reason of its own for a
        // refusal.
        const Json params{{"p_document_id", documentId},
                          {"p_version_id", versionId},
                          {"p_storage_path", c.path},
                          {"p_original_filename", "mot.pdf"},
                          {"p_mime_type", "application/pdf"},
                          {"p_file_size_bytes", 4},
                          {"p_replace", false}};
        // The function is called through the client, past the page and the service, so the refusal
        // has to come from the server's side.
        EXPECT_THROW(awaitTask(SupabaseClientProvider::client().rpc(
                         QStringLiteral("register_vehicle_document_version"), params)),
                     platform::RestError);
    }
    EXPECT_TRUE(backend().rows(QStringLiteral("vehicle_document_versions")).isEmpty());
}

TEST_F(VehicleDocumentUploadTest, AVersionOpensItsOwnFileAndTheCurrentOneCarriesTheCheckIcon)
{
    // The launcher records each address it is given, which lets the test fetch the link the page
    // tried to open.
    const auto launcher = std::make_shared<platform::RecordingUrlLauncher>();
    platform::PlatformServices::setUrlLauncher(launcher);
    openPage();
    const QByteArray first("%PDF-1.4 the first scan");
    pickNext(QStringLiteral("first.pdf"), first);
    runAction("vehicleDocUploadButton");
    const QByteArray second("%PDF-1.4 the clearer scan");
    pickNext(QStringLiteral("second.pdf"), second);
    runAction("vehicleDocReplaceButton");
    ASSERT_EQ(screen->findChildren<QWidget *>(QStringLiteral("vehicleDocVersionRow")).size(), 2);
    // Two version rows but one icon: only the current version carries it.
    EXPECT_EQ(screen->findChildren<QLabel *>(QStringLiteral("vehicleDocCurrentVersionIcon")).size(),
              1);

    // Each version's button opens that version: the superseded one serves the first file.
    const struct
    {
        const char *name;
        const char *versionText;
        QByteArray bytes;
    } cases[] = {{"the current version", "v2 · second.pdf", second},
                 {"a superseded version", "v1 · first.pdf", first}};
    // Links to the local backend use http, and the launcher must be told to accept that scheme or
    // the opening fails, as in the next test.
    launcher->allowScheme(QStringLiteral("http"));
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Both rows have a button of the same name, so the row is found by its version text. The
        // button is not inside the row widget but under the same parent, which is why the search
        // goes one level up.
        QPushButton *open = nullptr;
        for (QWidget *version :
             screen->findChildren<QWidget *>(QStringLiteral("vehicleDocVersionRow"))) {
            bool named = false;
            for (const QLabel *label : version->findChildren<QLabel *>())
                named = named || label->text() == QString::fromUtf8(row.versionText);
            if (named)
                open = version->parentWidget()->findChild<QPushButton *>(
                    QStringLiteral("vehicleDocOpenVersionButton"));
        }
        ASSERT_NE(open, nullptr);
        // The launcher keeps its list between rounds, so each round checks that exactly one
        // address was added.
        const qsizetype before = launcher->launched().size();
        bool settled = false;
        // runAction isn't used because it takes the first button with the name, which could belong
        // to the other version.
        const QMetaObject::Connection connection
            = QObject::connect(screen.get(), &OfficeVehicleDocumentDetailScreen::actionSettled,
                               screen.get(), [&] { settled = true; });
        QTest::mouseClick(open, Qt::LeftButton);
        const bool ended = pumpUntil([&] { return settled; });
        QObject::disconnect(connection);
        ASSERT_TRUE(ended);
        ASSERT_EQ(launcher->launched().size(), before + 1);
        const auto [status, body] = fetch(launcher->launched().last().toString());
        EXPECT_EQ(status, 200);
        // The bytes show which version was opened: the two files differ, so a button that opened
        // the wrong one would fail here.
        EXPECT_EQ(body, row.bytes);
        EXPECT_EQ(actionError(), "");
    }
    platform::PlatformServices::setUrlLauncher(nullptr);
}

TEST_F(VehicleDocumentUploadTest, AVersionTheDeviceCannotOpenSaysSo)
{
    // No scheme is allowed on this launcher, so it records the address but reports that it
    // couldn't be opened.
    const auto launcher = std::make_shared<platform::RecordingUrlLauncher>();
    platform::PlatformServices::setUrlLauncher(launcher);
    openPage();
    pickNext(QStringLiteral("scan.pdf"), QByteArray("%PDF-1.4 scan"));
    runAction("vehicleDocUploadButton");
    // There is a single version here, so finding the button by name is enough.
    runAction("vehicleDocOpenVersionButton");
    // The address did reach the launcher, so the sentence below comes from the failed opening and
    // not from a missing link.
    EXPECT_EQ(launcher->launched().size(), 1);
    EXPECT_EQ(actionError(), "Could not open the document on this device.");
    platform::PlatformServices::setUrlLauncher(nullptr);
}

} // namespace office_vehicle_document_upload_test
