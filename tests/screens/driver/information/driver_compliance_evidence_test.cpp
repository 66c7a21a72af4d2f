/*
 * Drives the driver's compliance page with real button clicks against a local backend and checks
 * what a picked evidence file leaves in storage, in the compliance_evidence rows and on the page.
 * The fixture seeds a type and one record, signs the driver in, and installs a picker whose queue
 * decides what the next click uploads. Tests open the page first, then queue a file and click, and
 * wait for both the upload signal and the list to settle before they look. The last test skips the
 * page and calls the server functions directly, to check who the server itself accepts.
 */
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "backend/supabase_client_provider.h"
#include "documents/driver_compliance_service.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/registry/platform_services.h"
#include "platform/routing/router.h"
#include "platform/services/file_dialogs.h"
#include "screens/driver/information/driver_compliance_screen.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"

namespace driver_compliance_evidence_test {

using testsupport::awaitTask;
using testsupport::kCompany;
using testsupport::pumpUntil;

const QString kEvidenceBucket = QStringLiteral("driver-compliance-evidence");
const char *const kEvidenceType = "e1000000-0000-4000-8000-000000000009";

// Hands out the files the test lines up, one a pick.
class EvidencePicker final : public platform::FilePicker
{
public:
    QCoro::Task<std::optional<platform::PickedFile>> pickFile(QStringList, qint64) override
    {
        // An empty queue answers as a picker that was closed without a choice, so a click the test
        // did not prepare for uploads nothing.
        if (files.isEmpty())
            co_return std::nullopt;
        // Taking the file out of the queue makes the queue's size the number of files not yet
        // asked for, which the second-tap test counts.
        co_return files.takeFirst();
    }
    QList<platform::PickedFile> files;
};

// Amy's compliance page with one record awaiting her evidence, against the local backend.
class DriverComplianceEvidenceTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        picker = std::make_shared<EvidencePicker>();
        platform::PlatformServices::setFilePicker(picker);
        seed(QStringLiteral("compliance_types"),
             Json{{"id", kEvidenceType}, {"company_id", kCompany}, {"name", "Driver CPC"}});
        // The row gives no id of its own, so the id is read back from the first row the seed
        // answers with. The tests need it to list evidence and to build storage paths.
        recordId = platform::json::stringAt(seed(QStringLiteral("driver_compliance_records"),
                                                 Json{{"company_id", kCompany},
                                                      {"driver_id", amy},
                                                      {"compliance_type_id", kEvidenceType},
                                                      {"reference_number", "CPC-2"},
                                                      {"status", "awaiting_verification"},
                                                      {"created_by", office}})
                                                .front(),
                                            "id");
        // Signing in comes last, so the tests start as the driver whose record was just seeded.
        signInAs(UserRole::driver, amy);
    }

    void TearDown() override
    {
        // The window owns the screen as its child and deletes it, so the pointer is only cleared
        // here. The screen was built on a reference to the router, so the window goes before the
        // router.
        screen = nullptr;
        window.reset();
        router.reset();
        platform::PlatformServices::setFilePicker(nullptr);
        SignedInBackendFixture::TearDown();
    }

    // A failed assertion in here leaves this helper only, not the test that called it.
    void openPage()
    {
        // The router has no routes because the page is built directly in a plain window. It is
        // there to satisfy the page's constructor.
        router = std::make_unique<platform::Router>(QList<platform::RouteNode>{});
        window = std::make_unique<QWidget>();
        window->resize(480, 1000);
        screen = new DriverComplianceScreen(*router, window.get());
        screen->resize(480, 1000);
        window->show();
        ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
        QApplication::processEvents();
    }

    // Queues one file, clicks the upload button and returns once the page has settled, whether the
    // upload was stored or refused. The button is looked up on each call, so the page must be open
    // and show one.
    void uploadPicked(const QString &name, const QByteArray &bytes)
    {
        picker->files.append({name, QStringLiteral("/tmp/") + name, bytes});
        QPushButton *button = screen->findChild<QPushButton *>(QStringLiteral("uploadButton"));
        ASSERT_NE(button, nullptr);
        bool finished = false;
        // Connected before the click, so a finish that comes while the click is still being
        // handled is not missed.
        const QMetaObject::Connection connection = QObject::connect(
            screen, &DriverComplianceScreen::uploadFinished, [&] { finished = true; });
        QTest::mouseClick(button, Qt::LeftButton);
        const bool ended = pumpUntil([&] { return finished; });
        // The slot writes to a local variable, so it is cut off before the assertion below can
        // leave the function.
        QObject::disconnect(connection);
        ASSERT_TRUE(ended);
        // The finish signal alone does not say that the list is at rest, so the loading state is
        // waited for as well.
        ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
        QApplication::processEvents();
    }

    // Text of the last snack bar found anywhere under the window, or an empty string when there is
    // none, which the tests read as an upload without complaint.
    std::string snack() const
    {
        const QList<QFrame *> bars = window->findChildren<QFrame *>(QStringLiteral("snackBar"));
        if (bars.isEmpty())
            return {};
        return bars.last()->findChild<QLabel *>()->text().toStdString();
    }

    // What a browser reading the link gets: the status and the body.
    std::pair<int, QByteArray> fetch(const QString &signedUrl)
    {
        // The link is split into path and query, both kept percent-encoded, and given straight to
        // the backend's handler, so no network is involved.
        const QUrl url(signedUrl);
        localbackend::HttpRequest request;
        request.method = "GET";
        request.path = url.path(QUrl::FullyEncoded).toLatin1();
        request.query = url.query(QUrl::FullyEncoded).toLatin1();
        const localbackend::HttpResponse response = backend().handle(request);
        return {response.status, response.body};
    }

    // Checks both halves of an upload: the file in the bucket and the row that registers it. A
    // refused upload must leave neither.
    void expectNothingStored()
    {
        EXPECT_TRUE(backend().objectPaths(kEvidenceBucket).isEmpty());
        EXPECT_TRUE(backend().rows(QStringLiteral("compliance_evidence")).isEmpty());
    }

    DriverComplianceService service;
    std::shared_ptr<EvidencePicker> picker;
    std::unique_ptr<platform::Router> router;
    std::unique_ptr<QWidget> window;
    DriverComplianceScreen *screen = nullptr;
    QString recordId;
};

TEST_F(DriverComplianceEvidenceTest, EvidenceUploadedFromThePageIsStoredUnderIdsAndOpens)
{
    openPage();
    const QByteArray photo("\xFF\xD8\xFF licence photo");
    // The name has a space and an upper-case extension. It must survive as the original filename
    // and still give image/jpeg, yet stay out of the storage path.
    uploadPicked(QStringLiteral("Licence front.JPG"), photo);
    EXPECT_EQ(snack(), "");

    const QList<ComplianceEvidence> evidence = awaitTask(service.listEvidence(recordId));
    ASSERT_EQ(evidence.size(), 1);
    const ComplianceEvidence &item = evidence.front();
    EXPECT_EQ(item.originalFilename, QStringLiteral("Licence front.JPG"));
    EXPECT_EQ(item.mimeType, QStringLiteral("image/jpeg"));
    EXPECT_TRUE(item.isCurrent);
    // The path is company/driver/record/ followed by a part that does not repeat the picked name.
    const QString folder
        = kCompany + QLatin1Char('/') + amy + QLatin1Char('/') + recordId + QLatin1Char('/');
    EXPECT_TRUE(item.storagePath.startsWith(folder)) << item.storagePath.toStdString();
    EXPECT_FALSE(item.storagePath.contains(QLatin1String("Licence")));

    const std::optional<QString> url = awaitTask(service.signedUrlForEvidence(item));
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(fetch(*url), std::make_pair(200, photo));

    // The office opens it too; another driver of the workplace cannot.
    signInAs(UserRole::office, office);
    EXPECT_TRUE(awaitTask(service.signedUrlForEvidence(item)).has_value());
    signInAs(UserRole::driver, ben);
    // The same item that opened for the driver and the office must fail for ben, so access depends
    // on who asks and not on knowing the path.
    EXPECT_ANY_THROW(awaitTask(service.signedUrlForEvidence(item)));
}

TEST_F(DriverComplianceEvidenceTest, AnUploadUnderWayShowsOnItsButtonAndASecondTapSendsNothing)
{
    openPage();
    // Two files are queued so that a second tap, if it got through, would have something to take.
    // One left at the end proves that the picker was asked once.
    picker->files.append(
        {QStringLiteral("cpc.pdf"), QStringLiteral("/tmp/cpc.pdf"), QByteArray("%PDF-1.4 once")});
    picker->files.append({QStringLiteral("again.pdf"), QStringLiteral("/tmp/again.pdf"),
                          QByteArray("%PDF-1.4 twice")});
    QPushButton *button = screen->findChild<QPushButton *>(QStringLiteral("uploadButton"));
    ASSERT_NE(button, nullptr);
    bool finished = false;
    QObject::connect(screen, &DriverComplianceScreen::uploadFinished, [&] { finished = true; });
    QTest::mouseClick(button, Qt::LeftButton);
    // Checked straight after the click with no event pumping between, so the button must be
    // disabled before the click returns.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->text(), QStringLiteral("Uploading…"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return finished; }));
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    QApplication::processEvents();
    EXPECT_EQ(awaitTask(service.listEvidence(recordId)).size(), 1);
    EXPECT_EQ(picker->files.size(), 1) << "no second file was asked for";
    // The button is looked up again because the reload may have replaced the tile it stood on.
    QPushButton *again = screen->findChild<QPushButton *>(QStringLiteral("uploadButton"));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isEnabled());
    EXPECT_EQ(again->text(), QStringLiteral("Upload"));
}

TEST_F(DriverComplianceEvidenceTest, ASecondFileBecomesCurrentAndTheFirstStaysListed)
{
    openPage();
    uploadPicked(QStringLiteral("cpc.pdf"), QByteArray("%PDF-1.4 first"));
    uploadPicked(QStringLiteral("cpc-renewed.pdf"), QByteArray("%PDF-1.4 second"));
    const QList<ComplianceEvidence> evidence = awaitTask(service.listEvidence(recordId));
    ASSERT_EQ(evidence.size(), 2);
    // The list puts the newer file first, so index 0 is the renewed one and index 1 the file it
    // superseded.
    EXPECT_EQ(evidence[0].originalFilename.toStdString(), "cpc-renewed.pdf");
    EXPECT_TRUE(evidence[0].isCurrent);
    EXPECT_FALSE(evidence[1].isCurrent);
    EXPECT_NE(evidence[0].storagePath, evidence[1].storagePath);
}

// Runs three uploads on one page: two turned down before registration is asked for, and one whose
// registration the server refuses.
TEST_F(DriverComplianceEvidenceTest, RefusedAndFailedUploadsSayWhyAndLeaveNothingBehind)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool registrationRefused;
        const char *sentence;
    };
    // The size case is 20 * 1024 * 1024 + 1 = 20971521 bytes, one byte over the limit. The refused
    // registration stands last because nothing here restores the server function afterwards.
    const Case cases[] = {
        {"notes.txt", QByteArray("plain"), false, "File type is not supported."},
        {"huge.pdf", QByteArray(20 * 1024 * 1024 + 1, 'x'), false,
         "File must be between 1 byte and 20 MB."},
        {"cpc.pdf", QByteArray("%PDF-1.4"), true,
         "You do not have permission for this action. Contact your office."},
    };
    openPage();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.registrationRefused)
            refuse(QStringLiteral("register_compliance_evidence"),
                   QStringLiteral("permission denied"), QStringLiteral("42501"));
        // Emptied for each case, so the count below covers this upload alone.
        backend().clearRequestLog();
        uploadPicked(QString::fromLatin1(c.name), c.bytes);
        EXPECT_EQ(snack(), c.sentence);
        // The third case does reach the server, once. The empty bucket after it shows that the
        // file is not left behind when its registration fails.
        EXPECT_EQ(sentTo(QStringLiteral("register_compliance_evidence")).size(),
                  c.registrationRefused ? 1 : 0);
        expectNothingStored();
    }
}

TEST_F(DriverComplianceEvidenceTest, TheServerTakesEvidenceOnlyFromTheRecordsDriverOrTheOffice)
{
    const QString evidenceId = QStringLiteral("7e000000-0000-4000-8000-000000000001");
    const QString path = kCompany + QLatin1Char('/') + amy + QLatin1Char('/') + recordId
        + QLatin1Char('/') + evidenceId;
    // The file is in place before anyone registers it, and its four bytes match p_file_size_bytes,
    // so the params hold together and the caller is what varies.
    backend().putObject(kEvidenceBucket, path, QByteArray("%PDF"),
                        QStringLiteral("application/pdf"));
    const Json params{{"p_record_id", recordId},          {"p_evidence_id", evidenceId},
                      {"p_storage_path", path},           {"p_original_filename", "cpc.pdf"},
                      {"p_mime_type", "application/pdf"}, {"p_file_size_bytes", 4}};
    signInAs(UserRole::driver, ben);
    EXPECT_THROW(awaitTask(SupabaseClientProvider::client().rpc(
                     QStringLiteral("register_compliance_evidence"), params)),
                 platform::RestError);
    EXPECT_THROW(awaitTask(SupabaseClientProvider::client().rpc(
                     QStringLiteral("list_compliance_evidence"), Json{{"p_record_id", recordId}})),
                 platform::RestError);
    EXPECT_TRUE(backend().rows(QStringLiteral("compliance_evidence")).isEmpty());

    // The very params refused for ben are accepted from the office, which shows that the refusal
    // was about the caller.
    signInAs(UserRole::office, office);
    awaitTask(SupabaseClientProvider::client().rpc(QStringLiteral("register_compliance_evidence"),
                                                   params));
    EXPECT_EQ(backend().rows(QStringLiteral("compliance_evidence")).size(), 1);
}

} // namespace driver_compliance_evidence_test
