/*
 * Runs AnnouncementRepository against the fixture's backend and checks both sides of each call:
 * the parameters that go out to the backend functions and the models that come back. Whoever is
 * signed in decides what the repository allows and which workplace it sends, so a test signs a
 * member in before it calls anything. The driver-side tests first have the office publish an
 * announcement through the publish helper, which leaves the office signed in and the request log
 * empty. Replies the backend would not give by itself are put in with answer(), which fixes the
 * reply of one function.
 */
#include <functional>
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "comms/announcement_repository.h"
#include "comms_backend_fixture.h"
#include "platform/errors/errors.h"
#include "support/expect_error.h"

namespace {

using testsupport::awaitTask;
using Operation = std::function<void(AnnouncementRepository &)>;

// The tests change members in mid-test and go on with the same repository, so a refusal or a
// workplace has to follow the member signed in at the time of the call.
class AnnouncementRepositoryTest : public testsupport::CommsBackendFixture
{
protected:
    // A published announcement from the office, read by nobody yet.
    AnnouncementDetail publish(const char *title, AnnouncementSeverity severity, bool acknowledge,
                               QStringList onlyDrivers = {})
    {
        // Drafting and publishing need office access. The office is still signed in when this
        // returns, so a test that goes on as a driver has to sign the driver in again.
        signInAs(office);
        const QList<AnnouncementCategory> categories = awaitTask(repository->listCategories(false));
        AnnouncementDraft draft;
        // Relies on the office having at least one category, as front() on an empty list is
        // undefined.
        draft.categoryId = categories.front().id;
        draft.title = QString::fromLatin1(title);
        draft.body = QStringLiteral("Details follow.");
        draft.severity = severity;
        draft.requiresAcknowledgement = acknowledge;
        // With no drivers named the draft keeps its default scope, which is saved as all active
        // drivers. Naming some takes both the scope type and the ids.
        if (!onlyDrivers.isEmpty()) {
            draft.scopeType = AnnouncementRecipientScopeType::selectedDrivers;
            draft.driverIds = onlyDrivers;
        }
        const AnnouncementDetail saved = awaitTask(repository->upsertDraft(draft));
        awaitTask(repository->publishAnnouncement(saved.announcement.id));
        // The detail is read again because the saved one dates from before publishing. Its
        // announcement and version ids are what the driver tests pass on with their receipts.
        const AnnouncementDetail published
            = awaitTask(repository->getOfficeAnnouncement(saved.announcement.id));
        // Forgets the requests made above, so that a test counting requests sees only its own.
        backend().clearRequestLog();
        return published;
    }

    // Built with the fixture object, which is before SetUp runs, so it can't rely on anything
    // SetUp prepares until a test calls it.
    std::unique_ptr<AnnouncementRepository> repository = RepositoryFactory::announcements();
};

TEST_F(AnnouncementRepositoryTest, EachSideIsRefusedTheOthersOperationsBeforeAnyRequest)
{
    // The ids a-1 and v-1 need not exist. The role is checked first, so an unknown id never gets
    // the chance to produce a different error.
    const struct
    {
        const char *name;
        Member *who;
        Operation run;
        // Names the access that is missing, not the access the caller has: the office rows expect
        // the driver sentence and the driver rows the office one.
        const char *sentence;
    } cases[] = {
        {"office lists the driver's announcements", &office,
         [](AnnouncementRepository &r) { awaitTask(r.listDriverAnnouncements()); },
         "Driver access is required for this operation."},
        {"office opens as a driver", &office,
         [](AnnouncementRepository &r) { awaitTask(r.getDriverAnnouncement("a-1")); },
         "Driver access is required for this operation."},
        {"office records a view", &office,
         [](AnnouncementRepository &r) { awaitTask(r.recordView("a-1", "v-1")); },
         "Driver access is required for this operation."},
        {"office acknowledges", &office,
         [](AnnouncementRepository &r) {
             awaitTask(r.acknowledge("a-1", "v-1", AnnouncementRepository::acknowledgementWording));
         },
         "Driver access is required for this operation."},
        {"office asks for the driver summary", &office,
         [](AnnouncementRepository &r) { awaitTask(r.getDriverSummary()); },
         "Driver access is required for this operation."},
        {"driver saves a draft", &driver,
         [](AnnouncementRepository &r) { awaitTask(r.upsertDraft(AnnouncementDraft{})); },
         "Office access is required for this operation."},
        {"driver publishes", &driver,
         [](AnnouncementRepository &r) { awaitTask(r.publishAnnouncement("a-1")); },
         "Office access is required for this operation."},
        {"driver archives", &driver,
         [](AnnouncementRepository &r) { awaitTask(r.archiveAnnouncement("a-1")); },
         "Office access is required for this operation."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        signInAs(*c.who);
        testsupport::expectStateError([&] { c.run(*repository); }, c.sentence);
        // Zero shows that the repository itself refused. Had the backend done it, the call would
        // have been counted here.
        EXPECT_EQ(dataRequests(), 0);
    }
}

// Saving is two calls in a fixed order: the draft first, then its audience, because the second
// call needs the id that the first one gives a new draft. The test then takes that one
// announcement from draft to published to archived.
TEST_F(AnnouncementRepositoryTest, ADraftIsSavedForAllActiveDriversAndPublished)
{
    signInAs(office);
    const QList<AnnouncementCategory> categories = awaitTask(repository->listCategories(false));
    // Stops the test here, since front() below must not be called on an empty list.
    ASSERT_FALSE(categories.isEmpty());
    AnnouncementDraft draft;
    draft.categoryId = categories.front().id;
    draft.title = QStringLiteral("Yard closed");
    draft.body = QStringLiteral("Use the north gate.");
    const AnnouncementDetail saved = awaitTask(repository->upsertDraft(draft));
    // The whole object is compared, so a value that is not set has to go as an explicit null and
    // not be left out. A null p_id is what asks for a new draft.
    EXPECT_EQ(lastParams(QStringLiteral("upsert_announcement_draft")),
              (Json{{"p_id", nullptr},
                    {"p_category_id", categories.front().id},
                    {"p_title", "Yard closed"},
                    {"p_summary", nullptr},
                    {"p_body", "Use the north gate."},
                    {"p_severity", "info"},
                    {"p_requires_acknowledgement", false},
                    {"p_expires_at", nullptr},
                    {"p_company_id", companyA}}));
    // The id lists that the scope does not use go as empty arrays, not as null. The workplace is
    // sent with this call as well as with the first.
    EXPECT_EQ(lastParams(QStringLiteral("set_announcement_recipient_scope")),
              (Json{{"p_announcement_id", saved.announcement.id},
                    {"p_scope_type", "all_active_drivers"},
                    {"p_driver_ids", Json::array()},
                    {"p_depot_ids", Json::array()},
                    {"p_shift_ids", Json::array()},
                    {"p_company_id", companyA}}));
    EXPECT_EQ(saved.announcement.status, AnnouncementPublicationStatus::draft);
    EXPECT_EQ(saved.currentVersion.title, "Yard closed");
    EXPECT_EQ(saved.recipientScope.scopeType, AnnouncementRecipientScopeType::allActiveDrivers);

    const Announcement published
        = awaitTask(repository->publishAnnouncement(saved.announcement.id));
    EXPECT_EQ(published.status, AnnouncementPublicationStatus::published);
    EXPECT_EQ(published.publishedBy, office.id);

    // Only the status is set. The filters left alone reach the backend as null, as the check of
    // p_severity below shows.
    OfficeAnnouncementFilter onlyPublished;
    onlyPublished.status = AnnouncementPublicationStatus::published;
    const QList<Announcement> listed
        = awaitTask(repository->listOfficeAnnouncements(onlyPublished));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.front().title, "Yard closed");
    EXPECT_EQ(lastParams(QStringLiteral("list_office_announcements"))["p_status"], "published");
    EXPECT_EQ(lastParams(QStringLiteral("list_office_announcements"))["p_severity"], nullptr);

    const Announcement archived = awaitTask(repository->archiveAnnouncement(saved.announcement.id));
    EXPECT_EQ(archived.status, AnnouncementPublicationStatus::archived);
    EXPECT_TRUE(archived.archivedAt.has_value());
}

// One bound is made in UTC and the other is read from text without an offset, so the ending of the
// second depends on how such text is read. The test therefore checks its wall clock and its
// instant separately and not the full text.
TEST_F(AnnouncementRepositoryTest, PublishBoundsGoAsTheWallClockTheyHoldWithItsOffset)
{
    signInAs(office);
    OfficeAnnouncementFilter filter;
    filter.publishFrom = platform::DateTime::utc(2026, 12, 1);
    filter.publishTo = platform::DateTime::parseIso8601(QStringLiteral("2026-12-08T00:00:00"));
    awaitTask(repository->listOfficeAnnouncements(filter));
    const Json params = lastParams(QStringLiteral("list_office_announcements"));
    EXPECT_EQ(params["p_publish_from"], "2026-12-01T00:00:00.000Z");
    const QString to = platform::json::string(params["p_publish_to"]);
    // Midnight has to stay midnight. A bound converted to UTC from a zone one hour ahead would
    // begin with 2026-12-07T23:00 and fail here.
    EXPECT_TRUE(to.startsWith(QStringLiteral("2026-12-08T00:00:00.000"))) << to.toStdString();
    // A wrong offset would get past the prefix check above but would move the instant, which this
    // comparison catches.
    EXPECT_EQ(platform::DateTime::parseIso8601(to)->microsecondsSinceEpoch(),
              filter.publishTo->microsecondsSinceEpoch());
    EXPECT_EQ(params["p_expires_from"], nullptr);
}

// Follows one announcement from unread to viewed to acknowledged, then looks at the same facts
// from the office's side. Both receipts name the version the driver opened, not just the
// announcement.
TEST_F(AnnouncementRepositoryTest, ADriverReadsViewsAndAcknowledgesTheCurrentVersion)
{
    const AnnouncementDetail notice = publish("Brake recall", AnnouncementSeverity::critical, true);
    signInAs(driver);

    const QList<Announcement> listed = awaitTask(repository->listDriverAnnouncements());
    EXPECT_EQ(lastParams(QStringLiteral("list_driver_announcements")),
              (Json{{"p_filter", nullptr}, {"p_company_id", companyA}}));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.front().driverReadState, DriverAnnouncementReadState::unread);

    const AnnouncementDetail opened
        = awaitTask(repository->getDriverAnnouncement(notice.announcement.id));
    EXPECT_EQ(opened.currentVersion.id, notice.currentVersion.id);
    EXPECT_FALSE(opened.attachment.has_value());

    const AnnouncementReceipt viewed
        = awaitTask(repository->recordView(notice.announcement.id, opened.currentVersion.id));
    EXPECT_EQ(viewed.driverId, driver.id);
    EXPECT_TRUE(viewed.firstViewedAt.has_value());
    // A view and an acknowledgement are separate steps: recording the first leaves the second
    // unset.
    EXPECT_FALSE(viewed.acknowledgedAt.has_value());

    const AnnouncementReceipt acknowledged
        = awaitTask(repository->acknowledge(notice.announcement.id, opened.currentVersion.id,
                                            AnnouncementRepository::acknowledgementWording));
    // The sentence is written out here on purpose beside the comparison with the constant below: a
    // change to the constant's wording would pass that one but fail this one.
    EXPECT_EQ(lastParams(QStringLiteral("acknowledge_announcement"))["p_wording_snapshot"],
              "I confirm that I have read and understood this announcement.");
    EXPECT_TRUE(acknowledged.acknowledgedAt.has_value());
    EXPECT_EQ(acknowledged.acknowledgementWordingSnapshot,
              AnnouncementRepository::acknowledgementWording);
    EXPECT_EQ(acknowledged.driverName, "Amy Driver");

    // Once acknowledged, the announcement no longer counts as unread. This filter is applied
    // through p_filter, which was null when no filter was given.
    EXPECT_TRUE(
        awaitTask(repository->listDriverAnnouncements(DriverAnnouncementFilter::unread)).isEmpty());
    EXPECT_EQ(lastParams(QStringLiteral("list_driver_announcements")),
              (Json{{"p_filter", "unread"}, {"p_company_id", companyA}}));

    signInAs(office);
    const QList<AnnouncementRecipientStatusRow> lines
        = awaitTask(repository->listRecipientStatus(notice.announcement.id));
    // The announcement went to all active drivers, which here means two lines, one of them for a
    // driver who has not opened it.
    ASSERT_EQ(lines.size(), 2);
    for (const AnnouncementRecipientStatusRow &line : lines) {
        SCOPED_TRACE(line.driverName.toStdString());
        // One flag serves for all three checks, because the two lines are exact opposites: the
        // signed-in driver viewed and acknowledged, the other did neither and is still
        // outstanding.
        const bool amy = line.driverId == driver.id;
        EXPECT_EQ(line.viewed, amy);
        EXPECT_EQ(line.acknowledged, amy);
        EXPECT_EQ(line.outstanding, !amy);
    }
    const AnnouncementDashboardSummary dashboard = awaitTask(repository->getDashboardSummary());
    EXPECT_EQ(dashboard.published, 1);
    EXPECT_EQ(dashboard.criticalActive, 1);
    // Of the two recipients one has acknowledged, so one acknowledgement is left.
    EXPECT_EQ(dashboard.acknowledgementsOutstanding, 1);
}

// The counterpart to the two lines of the test above: with a scope of selected drivers, the other
// driver of the workplace gets no line at all.
TEST_F(AnnouncementRepositoryTest, TheRecipientListHoldsOnlyTheDriversOfTheAudience)
{
    const AnnouncementDetail notice
        = publish("For Ben only", AnnouncementSeverity::urgent, true, {secondDriver.id});
    signInAs(office);
    const QList<AnnouncementRecipientStatusRow> lines
        = awaitTask(repository->listRecipientStatus(notice.announcement.id));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.front().driverId, secondDriver.id);
    EXPECT_EQ(lines.front().outstanding, true);
}

TEST_F(AnnouncementRepositoryTest, TheDriverSummaryCountsTheDriversOwnList)
{
    publish("Brake recall", AnnouncementSeverity::critical, true);
    publish("Canteen hours", AnnouncementSeverity::info, false);
    publish("For Ben only", AnnouncementSeverity::urgent, false, {secondDriver.id});
    signInAs(driver);

    // The driver's list holds two of the three announcements, as the third is for the second
    // driver. Both are unread, which gives 2. The critical one counts as urgent, needs
    // acknowledging and is the one critical id, which gives 1 each. Counting the third too would
    // make 3 unread and 2 urgent.
    const DriverAnnouncementSummary summary = awaitTask(repository->getDriverSummary());
    EXPECT_EQ(summary.unreadCount, 2);
    EXPECT_EQ(summary.urgentUnreadCount, 1);
    EXPECT_EQ(summary.acknowledgementOutstandingCount, 1);
    ASSERT_EQ(summary.criticalUnreadIds.size(), 1);
    // The summary is counted from the driver's ordinary list. It is asked for without a filter,
    // because an announcement already read can still be waiting for its acknowledgement.
    EXPECT_EQ(lastParams(QStringLiteral("list_driver_announcements")),
              (Json{{"p_filter", nullptr}, {"p_company_id", companyA}}));
}

TEST_F(AnnouncementRepositoryTest, ListsAskedForTogetherShareOneReadAndALaterOneReadsAgain)
{
    publish("Brake recall", AnnouncementSeverity::critical, true);
    signInAs(driver);
    // Counts the list requests in the log since it was last cleared; each comparison adds 0 or 1.
    const auto listReads = [this] {
        int count = 0;
        for (const localbackend::LoggedRequest &request : backend().requestLog())
            count += request.path == QStringLiteral("/rest/v1/rpc/list_driver_announcements");
        return count;
    };

    // The task badge's list and the outstanding card's summary, asked for as the home loads.
    const std::unique_ptr<AnnouncementRepository> other = RepositoryFactory::announcements();
    // Both tasks are made before either is awaited. A QCoro task starts running when it is made,
    // so the two reads overlap. Awaiting the first before making the second would leave no read to
    // share. Using two repositories shows that the sharing reaches beyond a single object.
    QCoro::Task<QList<Announcement>> listed = repository->listDriverAnnouncements();
    QCoro::Task<DriverAnnouncementSummary> summarised = other->getDriverSummary();
    EXPECT_EQ(awaitTask(std::move(listed)).size(), 1);
    EXPECT_EQ(awaitTask(std::move(summarised)).unreadCount, 1);
    EXPECT_EQ(listReads(), 1);

    // A read asked for after a change is sent again and sees it.
    publish("Canteen hours", AnnouncementSeverity::info, false);
    signInAs(driver);
    // Two announcements show that a finished read is not kept for later callers: a kept result
    // would still hold just the first.
    EXPECT_EQ(awaitTask(other->listDriverAnnouncements()).size(), 2);
    EXPECT_EQ(listReads(), 1); // the publish cleared the log
}

TEST_F(AnnouncementRepositoryTest, RowListsTakeNullAsEmptyAndRefuseAnythingButAList)
{
    signInAs(office);
    // A null reply means no rows and is not an error.
    answer(QStringLiteral("list_announcement_recipient_status"), nullptr);
    EXPECT_TRUE(awaitTask(repository->listRecipientStatus("a-1")).isEmpty());

    // This object would pass for a row, yet it is refused because it does not come in a list.
    answer(QStringLiteral("list_announcement_recipient_status"),
           Json{{"driver_id", "d-1"}, {"driver_name", "Amy Driver"}});
    testsupport::expectStateError([&] { awaitTask(repository->listRecipientStatus("a-1")); },
                                  "Expected a list of rows.");

    // The object has an id but lacks required keys such as created_by. Such a row fails the whole
    // read; it is not dropped to return a shorter list.
    answer(QStringLiteral("list_office_announcements"),
           Json::array({"skipped", Json{{"id", "a-1"}}}));
    EXPECT_THROW(awaitTask(repository->listOfficeAnnouncements({})), platform::TypeError);
}

TEST_F(AnnouncementRepositoryTest, ADetailAnsweredAsAOneElementListIsAccepted)
{
    const AnnouncementDetail notice = publish("Yard closed", AnnouncementSeverity::info, false);
    // Apart from the ids this holds little more than the keys the readers insist on. The scope,
    // attachment and older versions are left out and take their defaults.
    const Json detail = Json{{"announcement",
                              Json{{"id", notice.announcement.id},
                                   {"company_id", companyA},
                                   {"category_id", notice.announcement.categoryId},
                                   {"created_by", office.id},
                                   {"created_at", "2026-12-01T08:00:00Z"},
                                   {"updated_at", "2026-12-01T08:00:00Z"}}},
                             {"current_version",
                              Json{{"id", notice.currentVersion.id},
                                   {"company_id", companyA},
                                   {"announcement_id", notice.announcement.id},
                                   {"version_number", 1},
                                   {"title", "Yard closed"},
                                   {"body", "Details follow."},
                                   {"created_by", office.id},
                                   {"created_at", "2026-12-01T08:00:00Z"}}}};
    // A list with exactly one element is unwrapped and read as if the element had been sent alone.
    answer(QStringLiteral("get_office_announcement"), Json::array({detail}));
    EXPECT_EQ(awaitTask(repository->getOfficeAnnouncement(notice.announcement.id)).announcement.id,
              notice.announcement.id);

    // An empty list has nothing to unwrap, so it is an error and does not become an empty detail.
    answer(QStringLiteral("get_office_announcement"), Json::array());
    testsupport::expectStateError(
        [&] { awaitTask(repository->getOfficeAnnouncement(notice.announcement.id)); },
        "Announcement detail had an unexpected list format.");
}

// Goes through three ways a write can fail: the backend refuses it, the reply has the wrong shape,
// or the reply holds nothing. Each ends in a sentence of its own.
TEST_F(AnnouncementRepositoryTest, RefusedWritesAndReceiptsCarryTheWriteSentence)
{
    const AnnouncementDetail notice = publish("Canteen hours", AnnouncementSeverity::info, false);
    signInAs(driver);
    // The backend refuses acknowledging an announcement that asks for none.
    testsupport::expectStateError(
        [&] {
            awaitTask(repository->acknowledge(notice.announcement.id, notice.currentVersion.id,
                                              AnnouncementRepository::acknowledgementWording));
        },
        "Unable to save. Check the details and try again.");

    // Two elements are neither a receipt nor a list of one, so nothing can be unwrapped.
    answer(QStringLiteral("record_announcement_view"), Json::array({1, 2}));
    testsupport::expectStateError(
        [&] { awaitTask(repository->recordView(notice.announcement.id, "v-1")); },
        "Announcement receipt had an unexpected list format.");

    signInAs(office);
    // An empty object counts as no announcement at all, which is why the sentence speaks of an
    // empty one and not of an unexpected list.
    answer(QStringLiteral("publish_announcement"), Json::object());
    testsupport::expectStateError(
        [&] { awaitTask(repository->publishAnnouncement(notice.announcement.id)); },
        "Announcement was empty. Pull to refresh and try again.");
}

} // namespace
