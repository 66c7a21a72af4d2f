/*
 * Checks the queues that hold a driver's unsent records in a preferences store, and the trigger
 * that sends them. The queue cases write through an outbox or straight into an in-memory store,
 * then look at both what the outbox reports as pending and the JSON left under its key. The
 * trigger cases register small coroutines as drains, change the online flag or the signed-in user,
 * and count passes through signals. Those passes may end after the call that starts them, so a
 * case pumps events before it reads the counts.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

#include "availability/driver_availability_submission_outbox.h"
#include "comms/announcement_receipt_outbox.h"
#include "comms/outbox_drain_trigger.h"
#include "documents/document_receipt_outbox.h"
#include "fleet/fleet_usage_submission_outbox.h"
#include "incidents/incident_submission_outbox.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "support/await_task.h"

using platform::DateTime;
using testsupport::awaitTask;

namespace {

// Expected strings below spell this instant out, as 2025-03-05T09:05:30.000Z and as 1741165530000
// milliseconds since 1970, so they have to change with it.
const DateTime kQueuedAt = DateTime::utc(2025, 3, 5, 9, 5, 30);

// Two calls with the same arguments give equal records, which lets the cases use a second call as
// the expected value.
PendingDocumentReceiptAction documentReceipt(const char *documentId,
                                             PendingDocumentReceiptType type)
{
    PendingDocumentReceiptAction action;
    action.documentId = QString::fromLatin1(documentId);
    action.companyId = QStringLiteral("c1");
    action.driverId = QStringLiteral("u1");
    action.type = type;
    action.enqueuedAt = kQueuedAt;
    // A view leaves the text unset, and toJson then writes it as null instead of leaving the key
    // out.
    if (type == PendingDocumentReceiptType::acknowledged)
        action.acknowledgementText = QStringLiteral("Read it.");
    return action;
}

// GoogleTest builds a new fixture for each test, so each starts with an empty store. The pointer
// is shared because the outbox and the test both work on that store.
class Outboxes : public ::testing::Test
{
protected:
    // A key that was never written reads as an empty string here.
    QString stored(const QString &key) const { return m_store->getString(key).value_or(QString()); }

    std::shared_ptr<platform::InMemoryPreferencesStore> m_store
        = std::make_shared<platform::InMemoryPreferencesStore>();
};

} // namespace

TEST_F(Outboxes, RecordsAreWrittenWithEveryKeyInOrderAndReadBack)
{
    // The instant this names depends on the time zone of the machine, so the expected text for it
    // is computed at run time further down.
    const DateTime local = DateTime::local(2025, 3, 5, 10, 5, 30);
    PendingAnnouncementReceipt announcement;
    // The id is made from the action and its target, here ack_a1_v2, so acknowledging the same
    // version again gives the same id.
    announcement.clientOperationId = PendingAnnouncementReceipt::operationIdFor(
        PendingAnnouncementReceiptAction::acknowledge, QStringLiteral("a1"), QStringLiteral("v2"));
    announcement.companyId = QStringLiteral("c1");
    announcement.driverId = QStringLiteral("u1");
    announcement.announcementId = QStringLiteral("a1");
    announcement.versionId = QStringLiteral("v2");
    announcement.action = PendingAnnouncementReceiptAction::acknowledge;
    announcement.enqueuedAt = kQueuedAt;
    announcement.wordingSnapshot = QStringLiteral("Understood.");

    PendingIncidentSubmission incident;
    // With no incident id to build on, the id takes the time in milliseconds:
    // submit-1741165530000.
    incident.clientOperationId
        = PendingIncidentSubmission::operationIdFor(PendingIncidentAction::submit, {}, kQueuedAt);
    incident.companyId = QStringLiteral("c1");
    incident.driverId = QStringLiteral("u1");
    incident.action = PendingIncidentAction::submit;
    // The null id has to survive as a key of the payload, both in the written text and when read
    // back.
    incident.payload = Json{{"id", nullptr}, {"description", "Mirror clipped"}};
    incident.enqueuedAt = local; // written in UTC
    incident.incidentId = QStringLiteral("pending");

    // Payload and request id stay unset on purpose: the expected text shows them written as {} and
    // null.
    PendingAvailabilitySubmission availability;
    availability.clientOperationId = QStringLiteral("op-1");
    availability.companyId = QStringLiteral("c1");
    availability.driverId = QStringLiteral("u1");
    availability.action = PendingAvailabilityAction::cancel;
    availability.enqueuedAt = kQueuedAt;

    // No action is set, so the text also pins the default, upsertEvent.
    PendingFleetUsageSubmission usage;
    usage.clientOperationId = QStringLiteral("op-2");
    usage.companyId = QStringLiteral("c1");
    usage.driverId = QStringLiteral("u1");
    usage.payload = Json{{"vehicleId", "v9"}};
    usage.enqueuedAt = kQueuedAt;

    struct Case
    {
        const char *name;
        Json json;
        std::string text;
    };
    const Case cases[] = {
        {"document view", documentReceipt("d1", PendingDocumentReceiptType::viewed).toJson(),
         R"({"documentId":"d1","companyId":"c1","driverId":"u1","type":"viewed",)"
         R"("enqueuedAt":"2025-03-05T09:05:30.000Z","acknowledgementText":null})"},
        {"announcement acknowledgement", announcement.toJson(),
         R"({"clientOperationId":"ack_a1_v2","companyId":"c1","driverId":"u1",)"
         R"("announcementId":"a1","versionId":"v2","action":"acknowledge",)"
         R"("enqueuedAt":"2025-03-05T09:05:30.000Z","wordingSnapshot":"Understood."})"},
        {"incident submission", incident.toJson(),
         R"({"clientOperationId":"submit-1741165530000","companyId":"c1","driverId":"u1",)"
         R"("action":"submit","payload":{"id":null,"description":"Mirror clipped"},)"
         R"("enqueuedAt":")"
             + local.toUtcIsoString().toStdString() + R"(","incidentId":"pending"})"},
        {"availability cancel", availability.toJson(),
         R"({"clientOperationId":"op-1","companyId":"c1","driverId":"u1","action":"cancel",)"
         R"("payload":{},"enqueuedAt":"2025-03-05T09:05:30.000Z","requestId":null})"},
        {"fleet usage event", usage.toJson(),
         R"({"clientOperationId":"op-2","companyId":"c1","driverId":"u1",)"
         R"("action":"upsertEvent","payload":{"vehicleId":"v9"},)"
         R"("enqueuedAt":"2025-03-05T09:05:30.000Z"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the dumped text instead of parsed values makes the order of the keys part of
        // the check.
        EXPECT_EQ(platform::json::dumpString(c.json).toStdString(), c.text);
    }
    EXPECT_EQ(PendingAnnouncementReceipt::fromJson(announcement.toJson()), announcement);
    EXPECT_EQ(PendingAvailabilitySubmission::fromJson(availability.toJson()), availability);
    EXPECT_EQ(PendingFleetUsageSubmission::fromJson(usage.toJson()), usage);
    // This record was given a local time and comes back from UTC text, so its time is compared as
    // a moment and its payload separately.
    const PendingIncidentSubmission readIncident
        = PendingIncidentSubmission::fromJson(incident.toJson());
    EXPECT_EQ(readIncident.payload, incident.payload);
    EXPECT_TRUE(readIncident.enqueuedAt.isAtSameMomentAs(local));
    // Once the incident has an id the time plays no part, so saving the same draft again gives the
    // same operation id.
    EXPECT_EQ(PendingIncidentSubmission::operationIdFor(PendingIncidentAction::saveDraft,
                                                        QStringLiteral("i7"), kQueuedAt),
              "draft-i7");
}

TEST_F(Outboxes, EnqueueReplacesTheEntryOfTheSameKeyAndMovesItToTheEnd)
{
    // Document id and type together form the key. The view and the acknowledgement of d1 therefore
    // stand side by side, while the second view of d1 replaces the first and lands behind d2.
    DocumentReceiptOutbox outbox(m_store);
    awaitTask(outbox.enqueue(documentReceipt("d1", PendingDocumentReceiptType::viewed)));
    awaitTask(outbox.enqueue(documentReceipt("d1", PendingDocumentReceiptType::acknowledged)));
    awaitTask(outbox.enqueue(documentReceipt("d2", PendingDocumentReceiptType::viewed)));
    PendingDocumentReceiptAction again = documentReceipt("d1", PendingDocumentReceiptType::viewed);
    again.enqueuedAt = kQueuedAt.addMinutes(5);
    awaitTask(outbox.enqueue(again));

    const QList<PendingDocumentReceiptAction> pending = awaitTask(outbox.pending());
    // Fatal on purpose, since the lines below index into the list.
    ASSERT_EQ(pending.size(), 3);
    EXPECT_EQ(pending[0], documentReceipt("d1", PendingDocumentReceiptType::acknowledged));
    EXPECT_EQ(pending[1], documentReceipt("d2", PendingDocumentReceiptType::viewed));
    EXPECT_EQ(pending[2], again);

    awaitTask(outbox.remove({QStringLiteral("d1"), PendingDocumentReceiptType::acknowledged}));
    // Removing a key that is not queued changes nothing: of three entries, just the
    // acknowledgement of d1 goes.
    awaitTask(outbox.remove({QStringLiteral("missing"), PendingDocumentReceiptType::viewed}));
    EXPECT_EQ(awaitTask(outbox.pending()).size(), 2);
}

TEST_F(Outboxes, StoredValuesThatAreNotArraysOrObjectsAreSkippedAndUnknownWordsFallBack)
{
    AnnouncementReceiptOutbox outbox(m_store);
    // Valid JSON of the wrong shape: an object where the queue expects an array reads as an empty
    // queue.
    m_store->setString(AnnouncementReceiptOutbox::preferenceKeyName, QStringLiteral("{}"));
    EXPECT_TRUE(awaitTask(outbox.pending()).isEmpty());

    // Of the three elements the number and the string are skipped. The object is kept although its
    // action is unknown and its wording is missing.
    m_store->setString(AnnouncementReceiptOutbox::preferenceKeyName,
                       QStringLiteral(R"([1,"x",{"clientOperationId":"view_a_v","companyId":"c",)"
                                      R"("driverId":"u","announcementId":"a","versionId":"v",)"
                                      R"("action":"shout","enqueuedAt":"2025-03-05T09:05:30Z"}])"));
    const QList<PendingAnnouncementReceipt> pending = awaitTask(outbox.pending());
    ASSERT_EQ(pending.size(), 1);
    // The unknown word "shout" falls back to view, the action that claims less than an
    // acknowledgement.
    EXPECT_EQ(pending[0].action, PendingAnnouncementReceiptAction::view);
    EXPECT_FALSE(pending[0].wordingSnapshot);

    // No record has this id, yet the stored array now has one element instead of three: the two
    // that were not objects are gone from it.
    awaitTask(outbox.remove(QStringLiteral("other")));
    EXPECT_EQ(platform::json::parse(stored(AnnouncementReceiptOutbox::preferenceKeyName)).size(),
              1u);
}

TEST_F(Outboxes, ASpoiltEntryIsSetAsideUnderItsOwnKeyAndTheRestOfTheQueueGoesOn)
{
    IncidentSubmissionOutbox outbox(m_store);
    const QString key = IncidentSubmissionOutbox::preferenceKeyName;
    const QString asideKey = key + QStringLiteral("_set_aside");
    // The one sound record; the cases place it before or after a spoilt one to show that position
    // does not matter.
    const QString good = QStringLiteral(
        R"({"clientOperationId":"good","companyId":"c","driverId":"u","action":"submit",)"
        R"("payload":{},"enqueuedAt":"2025-03-05T09:05:30Z"})");
    // Each spoilt record below breaks in a different place: a list for a payload, a time that
    // cannot be parsed, and a missing operation id.
    const QString listPayload
        = QStringLiteral(R"({"clientOperationId":"x","companyId":"c","driverId":"u",)"
                         R"("payload":[],"enqueuedAt":"2025-03-05T09:05:30Z"})");
    const QString badTime
        = QStringLiteral(R"({"clientOperationId":"x","companyId":"c","driverId":"u",)"
                         R"("payload":{"description":"Mirror clipped"},"enqueuedAt":"yesterday"})");
    const QString noOperation = QStringLiteral(
        R"({"companyId":"c","driverId":"u","payload":{},"enqueuedAt":"2025-03-05T09:05:30Z"})");
    struct Case
    {
        const char *name;
        QString stored;
        Json setAside; // what the set-aside list gains
        QStringList kept;
    };
    const Case cases[] = {
        {"a value that is not JSON", QStringLiteral("not json"), Json("not json"), {}},
        {"a payload that is a list",
         "[" + listPayload + "," + good + "]",
         platform::json::parse(listPayload),
         {"good"}},
        {"a time that is no time",
         "[" + good + "," + badTime + "]",
         platform::json::parse(badTime),
         {"good"}},
        {"no operation id", "[" + noOperation + "]", platform::json::parse(noOperation), {}},
    };
    // The store is not cleared between cases, so the set-aside list grows by one entry with each
    // of them, up to four.
    qsizetype setAsideSoFar = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // This overwrites the queue left by the previous case but leaves the set-aside list alone.
        m_store->setString(key, c.stored);
        // Reading is done twice per case, before and after the enqueue, so a spoilt entry set
        // aside on every read would show up as a count that is too high.
        const auto operationIds = [&outbox] {
            QStringList ids;
            for (const PendingIncidentSubmission &record : awaitTask(outbox.pending()))
                ids.append(record.clientOperationId);
            return ids;
        };

        EXPECT_EQ(operationIds(), c.kept);
        PendingIncidentSubmission record;
        record.clientOperationId = QStringLiteral("new");
        record.companyId = QStringLiteral("c");
        record.driverId = QStringLiteral("u");
        record.enqueuedAt = kQueuedAt;
        // Enqueueing must still work on a queue that held a spoilt entry, and must keep the sound
        // ones in front of the new one.
        awaitTask(outbox.enqueue(record));
        EXPECT_EQ(operationIds(), c.kept + QStringList{QStringLiteral("new")});

        // Set aside once, after what earlier cases set aside, and gone from the queue itself.
        const Json aside = platform::json::parse(stored(asideKey));
        ASSERT_TRUE(aside.is_array());
        ASSERT_EQ(static_cast<qsizetype>(aside.size()), ++setAsideSoFar);
        // The entry is kept whole, as it was stored; text that is not JSON is kept as a JSON
        // string.
        EXPECT_EQ(aside.back(), c.setAside);
        EXPECT_EQ(platform::json::parse(stored(key)).size(),
                  static_cast<std::size_t>(c.kept.size() + 1));
    }
}

namespace {

// Stands in for the device's connection state. Setting it emits the signal even when the value
// stays the same, so a case can announce "offline" while already offline.
class ScriptedOnline final : public OnlineStatusSource
{
public:
    bool isOnline() const override { return m_online; }
    void set(bool online)
    {
        m_online = online;
        Q_EMIT onlineChanged(online);
    }

private:
    bool m_online = false;
};

} // namespace

TEST(OutboxDrainTrigger, DrainsOnSignInAndOnReconnectInOrderAndGoesOnPastAFailedQueue)
{
    ScriptedOnline online;
    OutboxDrainTrigger trigger(&online);
    QStringList calls;
    trigger.addDrain(QStringLiteral("documents"), [&calls]() -> QCoro::Task<int> {
        calls.append(QStringLiteral("documents"));
        throw platform::StateError(QStringLiteral("Server unavailable."));
        // Never reached, but the co_return makes the lambda a coroutine, so the exception travels
        // in the task instead of leaving the call itself.
        co_return 0;
    });
    trigger.addDrain(QStringLiteral("announcements"), [&calls]() -> QCoro::Task<int> {
        calls.append(QStringLiteral("announcements"));
        co_return 2;
    });
    QSignalSpy failed(&trigger, &OutboxDrainTrigger::drainFailed);
    QSignalSpy finished(&trigger, &OutboxDrainTrigger::passFinished);

    trigger.setSignedInUser(QStringLiteral("u1")); // offline: nothing can be sent
    online.set(false);
    EXPECT_TRUE(calls.isEmpty());

    online.set(true);
    // The pass may run on after the signal handler returns, so the event loop is pumped until its
    // end is reported.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(calls, QStringList({QStringLiteral("documents"), QStringLiteral("announcements")}));
    // The total counts what the drains returned: nothing from the failed one and 2 from the other.
    EXPECT_EQ(finished.at(0).at(0).toInt(), 2);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(1).toString(), "Server unavailable.");

    trigger.setSignedInUser(std::nullopt);
    // Without a signed-in user even an explicit drain does not count as a pass, so no finish is
    // reported.
    awaitTask(trigger.drainNow());
    EXPECT_EQ(finished.count(), 1);
    trigger.setSignedInUser(QStringLiteral("u2"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return finished.count() == 2; }));
    // Two passes over two drains make four calls; the failure in the first pass did not drop the
    // documents drain from the second.
    EXPECT_EQ(calls.size(), 4);
}

// The queues keep the records of every workplace a driver worked in: moving to another of them
// is a reason to send, as signing in is; staying where they are is not.
TEST(OutboxDrainTrigger, AMoveToAnotherWorkplaceStartsAPassForIt)
{
    ScriptedOnline online;
    // Set before the trigger exists, so the trigger cannot have learned it from the signal and has
    // to ask the source.
    online.set(true);
    OutboxDrainTrigger trigger(&online);
    int passes = 0;
    trigger.addDrain(QStringLiteral("documents"), [&passes]() -> QCoro::Task<int> {
        ++passes;
        co_return 0;
    });
    QSignalSpy finished(&trigger, &OutboxDrainTrigger::passFinished);

    // The steps build on each other: each runs on the state the previous one left, and the counts
    // are running totals.
    const struct
    {
        const char *name;
        std::optional<QString> user;
        std::optional<QString> workplace;
        int passes; // passes so far
    } steps[] = {
        {"signing in", QStringLiteral("u1"), QStringLiteral("c1"), 1},
        {"the same workplace again", QStringLiteral("u1"), QStringLiteral("c1"), 1},
        {"another workplace of the same driver", QStringLiteral("u1"), QStringLiteral("c2"), 2},
        {"no workplace while one is chosen", std::nullopt, std::nullopt, 2},
        {"back to the first", QStringLiteral("u1"), QStringLiteral("c1"), 3},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        trigger.setSignedInUser(step.user, step.workplace);
        // Waiting for rest, not for a number of passes, is what lets a step prove that no further
        // pass began.
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
        EXPECT_EQ(passes, step.passes);
        EXPECT_EQ(finished.count(), step.passes);
    }
}
