/*
 * Checks what becomes of a driver's view and acknowledgement receipts when the connection is down,
 * the backend refuses or fails, or the workplace changes. A test seeds rows into a local backend,
 * lets the service act or puts receipts into the outbox itself, then compares the requests the
 * backend logged with the receipts still queued. The service and the outboxes built here work on
 * the same preferences, so each sees what another has queued. The last tests cover the list of
 * active drivers, which is filled by reading documents, and the media type taken from a file name.
 */
#include <gtest/gtest.h>

#include "documents/company_document_service.h"
#include "documents/document_file_picker.h"
#include "localbackend/functions/documents.h"
#include "platform/errors/errors.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace {

using testsupport::awaitTask;
using testsupport::kCompany;

// document() gives this family to each row it seeds, so a single assignment to the family covers
// them.
const char *const kFamily = "f0000000-0000-4000-8000-000000000001";
// acknowledge() takes just the document, so the service supplies this sentence itself. If its
// wording changes there, the snapshot and the sent parameters stop matching this copy.
const char *const kWording = "I confirm that I have read and understood this document.";

// Starts each test with amy signed in as a driver and online, with a service whose connection
// state the test can switch.
class CompanyDocumentServiceTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the seeding, the sign-in and the preferences used
        // below belong to it.
        SignedInBackendFixture::SetUp();
        profile(amy, "Amy Driver", "driver", true);
        profile(ben, "Ben Driver", "driver", true);
        // Cal is the one inactive member: he must be absent from the office's driver list and get
        // no documents himself.
        profile(cal, "Cal Driver", "driver", false);
        profile(office, "Olive Office", "office", true);
        signInAs(UserRole::driver, amy);
        // The callback captures this and reads the member when it is called, so a test can set
        // online halfway through and the same service follows. Capturing the value would fix it at
        // true.
        service = std::make_unique<CompanyDocumentService>(preferences, [this] { return online; });
    }

    void profile(const QString &id, const char *name, const char *role, bool active)
    {
        seed(QStringLiteral("company_user_profiles"),
             Json{{"user_id", id},
                  {"company_id", kCompany},
                  {"role", role},
                  {"display_name", name},
                  {"active", active}});
    }

    // Seeds the backend's row and returns a value with just the id, family and version filled in.
    // The workplace is not set on that value, so a receipt that names kCompany does not get it
    // from here.
    CompanyDocument document(const char *id, int version = 1)
    {
        Json row{{"id", id},
                 {"company_id", kCompany},
                 {"family_id", kFamily},
                 {"title", "Yard rules"},
                 {"storage_path", "x/documents/y/rules.pdf"},
                 {"original_filename", "rules.pdf"},
                 {"mime_type", "application/pdf"},
                 {"file_size_bytes", 10},
                 {"version", version},
                 {"requires_acknowledgement", true},
                 {"published_at", "2026-12-01T08:00:00Z"},
                 {"created_by", office}};
        seed(QStringLiteral("company_documents"), row);
        CompanyDocument value;
        value.id = QString::fromLatin1(id);
        value.familyId = QString::fromLatin1(kFamily);
        value.version = version;
        return value;
    }

    // Builds a receipt for any driver, to be queued without going through the service, which acts
    // for the signed-in user. The workplace is kCompany unless the caller overwrites it.
    PendingDocumentReceiptAction queuedAction(const QString &documentId, const QString &driverId,
                                              PendingDocumentReceiptType type)
    {
        PendingDocumentReceiptAction action;
        action.documentId = documentId;
        action.companyId = kCompany;
        action.driverId = driverId;
        action.type = type;
        // Each action has the same time, so a test that expects an order relies on the order of
        // the enqueue calls.
        action.enqueuedAt = platform::DateTime::utc(2026, 12, 14, 8);
        return action;
    }

    // Reads through a new outbox on the shared preferences, so the result is what was stored and
    // not something the service holds in memory.
    QList<PendingDocumentReceiptAction> queued()
    {
        return awaitTask(DocumentReceiptOutbox(preferences).pending());
    }

    bool online = true;
    std::unique_ptr<CompanyDocumentService> service;
};

TEST_F(CompanyDocumentServiceTest, AViewOfflineIsQueuedOnceAndAViewOnlineRecordsItAndDropsTheQueue)
{
    const CompanyDocument rules = document("d0000000-0000-4000-8000-000000000001");
    online = false;
    const DocumentReceipt provisional = awaitTask(service->markViewed(rules));
    // The second view of the same document must not add a second entry: the queue size checked
    // below is 1, not 2.
    awaitTask(service->markViewed(rules));
    // This id marks a receipt made up on the device, as opposed to one the backend recorded.
    EXPECT_EQ(provisional.id, "offline");
    EXPECT_EQ(provisional.companyId, kCompany);
    EXPECT_EQ(provisional.firstViewedAt, provisional.lastViewedAt);
    EXPECT_TRUE(nothingSent());
    ASSERT_EQ(queued().size(), 1);

    online = true;
    // An online view is sent at once and also clears the queued one. If the entry stayed, the next
    // drain would report the same view again.
    const DocumentReceipt recorded = awaitTask(service->markViewed(rules));
    EXPECT_NE(recorded.id, "offline");
    EXPECT_EQ(sentTo(QStringLiteral("mark_document_viewed")).size(), 1);
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(CompanyDocumentServiceTest, AnAcknowledgementMadeOfflineIsSentWithItsWordingByTheDrain)
{
    // Version 3 instead of the helper's default 1, so that the acknowledged version below can be
    // seen to come from the document.
    const CompanyDocument rules = document("d0000000-0000-4000-8000-000000000001", 3);
    online = false;
    const DocumentReceipt provisional = awaitTask(service->acknowledge(rules));
    EXPECT_EQ(provisional.acknowledgedVersion, 3);
    EXPECT_EQ(provisional.acknowledgementTextSnapshot, QString::fromLatin1(kWording));
    EXPECT_EQ(awaitTask(service->drainReceiptOutbox()), 0) << "offline: nothing is sent";

    online = true;
    EXPECT_EQ(awaitTask(service->drainReceiptOutbox()), 1);
    // The whole parameter object is compared: the document, the wording and the workplace go out,
    // while the version noted on the provisional receipt is not sent.
    EXPECT_EQ(sentOnceTo(QStringLiteral("acknowledge_company_document")),
              (Json{{"p_document_id", rules.id},
                    {"p_acknowledgement_text", kWording},
                    {"p_company_id", testsupport::kCompany}}));
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(CompanyDocumentServiceTest, ADrainSendsOnlyTheDriversOwnAndGoesOnPastAReceiptRefusedForGood)
{
    const QString sent = document("d0000000-0000-4000-8000-000000000001").id;
    // No row is seeded under this id, so the backend refuses its receipt.
    const QString missing = QStringLiteral("d0000000-0000-4000-8000-0000000000aa");
    const QString later = document("d0000000-0000-4000-8000-000000000002").id;
    DocumentReceiptOutbox outbox(preferences);
    awaitTask(outbox.enqueue(queuedAction(sent, amy, PendingDocumentReceiptType::viewed)));
    awaitTask(outbox.enqueue(queuedAction(sent, ben, PendingDocumentReceiptType::acknowledged)));
    awaitTask(outbox.enqueue(queuedAction(missing, amy, PendingDocumentReceiptType::viewed)));
    // Queued behind the refused receipt, so it is sent only if the drain carries on after the
    // refusal.
    awaitTask(outbox.enqueue(queuedAction(later, amy, PendingDocumentReceiptType::viewed)));

    // The result counts receipts the backend accepted: sent and later make 2, and the refused one
    // is not counted.
    EXPECT_EQ(awaitTask(service->drainReceiptOutbox()), 2);
    const QList<PendingDocumentReceiptAction> left = queued();
    ASSERT_EQ(left.size(), 1) << "the receipt of a document that is gone is dropped";
    EXPECT_EQ(left[0].driverId, ben) << "another driver's receipt stays";
    // Three view requests for a result of 2: the refused receipt was tried as well before it was
    // dropped.
    EXPECT_EQ(sentTo(QStringLiteral("mark_document_viewed")).size(), 3);
    // Ben's is the one acknowledgement in the queue, so an empty list proves that it was held back
    // and not tried and kept.
    EXPECT_TRUE(sentTo(QStringLiteral("acknowledge_company_document")).isEmpty());
}

// The driver moves to another workplace while the first receipt is on its way: the rest are
// their first workplace's and wait for it, unsent, instead of going out into the other one.
TEST_F(CompanyDocumentServiceTest, ASwitchOfWorkplaceDuringADrainLeavesTheRestQueuedUnsent)
{
    const QString kOtherCompany = QStringLiteral("0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5b");
    const QString rules = document("d0000000-0000-4000-8000-000000000001").id;
    const QString handbook = document("d0000000-0000-4000-8000-000000000002").id;
    DocumentReceiptOutbox outbox(preferences);
    awaitTask(outbox.enqueue(queuedAction(rules, amy, PendingDocumentReceiptType::viewed)));
    awaitTask(outbox.enqueue(queuedAction(handbook, amy, PendingDocumentReceiptType::viewed)));
    // The connection below ends when this object is destroyed with the test, so the lambda cannot
    // run after the locals it captures by reference are gone.
    QObject switchContext;
    QObject::connect(&backend(), &localbackend::LocalBackend::requestHandled, &switchContext,
                     [&](const localbackend::LoggedRequest &request) {
                         if (!request.path.endsWith(QLatin1String("/mark_document_viewed")))
                             return;
                         // The user and the membership both name the workplace, so they are
                         // changed together to keep the session consistent.
                         session.user->companyId = kOtherCompany;
                         session.membership->companyId = kOtherCompany;
                     });

    // The first receipt still counts, although the session has moved on by the time its request
    // has been handled.
    EXPECT_EQ(awaitTask(service->drainReceiptOutbox()), 1);

    const QList<Json> sent = sentTo(QStringLiteral("mark_document_viewed"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(platform::json::stringAt(sent.front(), "p_document_id"), rules);
    const QList<PendingDocumentReceiptAction> left = queued();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.front().documentId, handbook);
    // The waiting receipt keeps the workplace it was queued under, which is what lets it be sent
    // after a return there.
    EXPECT_EQ(left.front().companyId, kCompany);
}

// Each queued receipt is judged on its own: whose it is, and what the backend answered for it.
TEST_F(CompanyDocumentServiceTest, ADrainSkipsOtherWorkplacesDropsRefusalsAndStopsWhenUnanswered)
{
    const QString kOtherCompany = QStringLiteral("0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5b");
    const QString rules = document("d0000000-0000-4000-8000-000000000001").id;
    const QString handbook = document("d0000000-0000-4000-8000-000000000002").id;
    const QString gone = QStringLiteral("d0000000-0000-4000-8000-0000000000aa");
    struct Queued
    {
        QString documentId;
        QString companyId;
    };
    const struct
    {
        const char *name;
        QList<Queued> records;
        bool unanswered; // the backend answers every receipt with a server error
        int sent; // -1: the drain fails
        // Document ids still queued after the drain, in queue order.
        QStringList left;
    } cases[] = {
        {"a receipt queued in another workplace waits for it",
         {{rules, kOtherCompany}, {handbook, kCompany}},
         false,
         1,
         {rules}},
        {"a receipt of a document that is gone is dropped",
         {{gone, kCompany}, {handbook, kCompany}},
         false,
         1,
         {}},
        {"an unanswered receipt stops the drain and keeps the rest",
         {{rules, kCompany}, {handbook, kCompany}},
         true,
         -1,
         {rules, handbook}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Receipts left by the case before would otherwise be drained in this one.
        preferences->remove(DocumentReceiptOutbox::preferenceKeyName);
        // Puts the normal document functions back in case an earlier case replaced one, so the
        // cases do not depend on their order. It must come before the override below, which it
        // would undo.
        localbackend::functions::registerDocumentFunctions(backend());
        if (c.unanswered)
            backend().registerRpc(
                QStringLiteral("mark_document_viewed"), [](const localbackend::RpcCall &) -> Json {
                    // A server error says nothing about the receipt itself, unlike a refusal, so
                    // the receipt has to stay queued for another try.
                    throw platform::RestError(QStringLiteral("upstream unavailable"), QString(),
                                              QString(), QString(), 503);
                });
        DocumentReceiptOutbox outbox(preferences);
        for (const Queued &record : c.records) {
            PendingDocumentReceiptAction action
                = queuedAction(record.documentId, amy, PendingDocumentReceiptType::viewed);
            action.companyId = record.companyId;
            awaitTask(outbox.enqueue(action));
        }
        // Forgets the requests of earlier cases, so that the log below holds this drain's alone.
        backend().clearRequestLog();

        if (c.sent < 0) {
            EXPECT_ANY_THROW(awaitTask(service->drainReceiptOutbox()));
        } else {
            EXPECT_EQ(awaitTask(service->drainReceiptOutbox()), c.sent);
        }
        QStringList left;
        for (const PendingDocumentReceiptAction &action : queued())
            left.append(action.documentId);
        // Joined into one string, the lists are compared in order and a failure prints the ids.
        EXPECT_EQ(left.join(QStringLiteral(", ")).toStdString(),
                  c.left.join(QStringLiteral(", ")).toStdString());
        QStringList sentIds;
        for (const Json &params : sentTo(QStringLiteral("mark_document_viewed")))
            sentIds.append(params["p_document_id"].get<QString>());
        for (const Queued &record : c.records) {
            // The check of what is left cannot show this: a receipt could be sent under the wrong
            // workplace and still remain queued.
            if (record.companyId != kCompany) {
                EXPECT_FALSE(sentIds.contains(record.documentId)) << "sent under another workplace";
            }
        }
    }
}

TEST_F(CompanyDocumentServiceTest, ReceiptsNeedASignedInUserAndNothingIsQueuedWithoutOne)
{
    const CompanyDocument rules = document("d0000000-0000-4000-8000-000000000001");
    // The session object stays and just the user's id is emptied, so the service has to check the
    // id and not merely that a session exists.
    session.user->id.clear();
    // Offline is where a receipt would be queued, so an empty outbox at the end shows that the
    // user is checked before anything is stored.
    online = false;
    testsupport::expectStateError([&] { awaitTask(service->markViewed(rules)); },
                                  "Sign in as a driver to view documents.");
    testsupport::expectStateError([&] { awaitTask(service->acknowledge(rules)); },
                                  "Sign in as a driver to acknowledge documents.");
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(CompanyDocumentServiceTest, TheDriverListCountsOnlyActiveDriversOfTheWorkplace)
{
    document("d0000000-0000-4000-8000-000000000001");
    seed(QStringLiteral("document_assignments"),
         Json{{"company_id", kCompany},
              {"family_id", kFamily},
              {"assignment_scope", "all_drivers"},
              {"assigned_by", office}});
    // activeDrivers() returns at once with what the last document read brought in, so call this
    // after awaiting such a read. Sorting makes the comparison independent of the order of the
    // rows.
    const auto activeDriverIds = [&] {
        QStringList drivers;
        for (const AppUser &driver : service->activeDrivers())
            drivers.append(driver.id);
        drivers.sort();
        return drivers;
    };
    const QList<DriverDocumentItem> items = awaitTask(service->getDriverDocuments());
    ASSERT_EQ(items.size(), 1);
    // A driver reads only their own member row; the office reads the workplace's.
    EXPECT_EQ(activeDriverIds(), QStringList{amy});
    signInAs(UserRole::office, office);
    awaitTask(service->getOfficeDocuments());
    // Of the four seeded members, Cal is left out as inactive and Olive because her role is
    // office.
    QStringList expected{amy, ben};
    expected.sort();
    EXPECT_EQ(activeDriverIds(), expected);

    signInAs(UserRole::driver, cal);
    // The assignment covers all drivers, yet an inactive one gets an empty list and no error.
    EXPECT_TRUE(awaitTask(service->getDriverDocuments()).isEmpty());
}

TEST(DocumentFilePicker, TheMediaTypeFollowsTheNamesEndingInAnyCase)
{
    // The whole ending has to match, or policy.docx would be taken for a doc file. A heic photo
    // and a name without an ending both give image/jpeg.
    const struct
    {
        const char *name;
        const char *type;
    } cases[] = {
        {"Handbook.PDF", "application/pdf"},
        {"policy.doc", "application/msword"},
        {"policy.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"rota.xls", "application/vnd.ms-excel"},
        {"rota.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"map.png", "image/png"},
        {"photo.jpeg", "image/jpeg"},
        {"photo.heic", "image/jpeg"},
        {"no-extension", "image/jpeg"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DocumentFilePicker::mimeFromName(QString::fromLatin1(c.name)), c.type);
    }
}

} // namespace
