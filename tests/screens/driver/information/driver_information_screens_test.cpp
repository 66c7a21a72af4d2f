/*
 * Opens the driver's information pages through the app's own route table and checks what they
 * show, what they send to a local backend and what they queue while offline. The fixture fixes the
 * clock and time zone, scripts the connection, records launched links and signs a driver in; the
 * seed helpers then add rows before a page is opened. Requests are read back from the backend's
 * log, so the tests can tell a reload from a filter applied on the page. Widgets are found by
 * object name, and each step that waits on the backend is pumped until the page is no longer
 * loading or busy. A last test checks one tile alone, without the backend.
 */
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/target_platform.h"
#include "app/ui/app_router.h"
#include "backend/connectivity_status_service.h"
#include "comms/announcement_receipt_outbox.h"
#include "documents/document_receipt_outbox.h"
#include "incidents/incident_submission_outbox.h"
#include "localbackend/functions/incidents.h"
#include "platform/connectivity/connectivity_monitor.h"
#include "platform/registry/platform_services.h"
#include "platform/routing/router.h"
#include "platform/services/file_dialogs.h"
#include "platform/services/outward_services.h"
#include "platform/time/clock.h"
#include "platform/ui/picker_sheet.h"
#include "platform/ui/router_view.h"
#include "screens/driver/information/driver_announcement_detail_screen.h"
#include "screens/driver/information/driver_announcements_screen.h"
#include "screens/driver/information/driver_compliance_screen.h"
#include "screens/driver/information/driver_document_detail_screen.h"
#include "screens/driver/information/driver_documents_screen.h"
#include "screens/driver/information/driver_incidents_screen.h"
#include "screens/driver/information/driver_information_views.h"
#include "screens/driver/information/driver_report_incident_screen.h"
#include "screens/driver/information/driver_vehicle_documents_screen.h"
#include "screens/office/office_app_shell.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/manual_time.h"
#include "support/phone_width.h"
#include "support/scripted_dialogs.h"
#include "support/window_clicks.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"

namespace driver_information_screens_test {

namespace {

using platform::DateTime;
using testsupport::kCompany;
using testsupport::pumpUntil;

// Wednesday 15 July 2026, 10:00 UTC (11:00 in London).
const DateTime kNow = DateTime::utc(2026, 7, 15, 10);
// Fixed ids let the seeded rows refer to each other without reading ids back. This one is the
// category shared by the seeded announcements.
const char *const kSafety = "c1000000-0000-4000-8000-000000000001";
// The assignment names this family while the document has its own id, so the two must agree here
// for the driver to receive the document.
const char *const kFamily = "f1000000-0000-4000-8000-000000000001";
const char *const kDocument = "d1000000-0000-4000-8000-000000000001";
// In the workplace's folder, where its members reach the file.
const QString kStoragePath = kCompany + QStringLiteral("/documents/d1/yard-rules.pdf");
const char *const kCollision = "e2000000-0000-4000-8000-000000000001";

// Looks at the window's direct children only, and takes the last bar when several are there. An
// empty string means that no bar is up.
QString informationSnackText(QWidget *window)
{
    const QList<QFrame *> bars
        = window->findChildren<QFrame *>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
    if (bars.isEmpty())
        return {};
    return bars.last()->findChild<QLabel *>()->text();
}

// Picks a plain-text file, which no evidence may be.
class InformationNotesPicker final : public platform::FilePicker
{
public:
    // Ignores the file types it is asked for, so the refusal has to come from what happens after
    // the pick.
    QCoro::Task<std::optional<platform::PickedFile>> pickFile(QStringList, qint64) override
    {
        co_return platform::PickedFile{QStringLiteral("notes.txt"),
                                       QStringLiteral("/tmp/notes.txt"), QByteArray("plain text")};
    }
};

class DriverInformationScreensTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        // London is an hour ahead of UTC in July and level with it in January, so a mix-up between
        // local time and UTC shows in the expected texts.
        platform::Clock::setDeviceTimeZone(QTimeZone(QByteArrayLiteral("Europe/London")));
        platform::Clock::setFixedNow(kNow);
        // The backend reads the same fixed clock, so the server and the pages agree on what is
        // already published.
        backend().setClock([] { return platform::Clock::nowUtc().toQDateTime(); });
        // The monitor is scripted and registered before the status service is reset, so the
        // service made afterwards listens to it. Waiting for the online state keeps the first
        // check from racing the test.
        monitor = std::make_shared<platform::ScriptedConnectivityMonitor>();
        monitor->answerChecks({platform::ConnectionKind::wifi});
        platform::PlatformServices::setConnectivity(monitor);
        ConnectivityStatusService::resetInstance();
        EXPECT_TRUE(pumpUntil([] { return ConnectivityStatusService::instance().isOnline(); }));
        launcher = std::make_shared<platform::RecordingUrlLauncher>();
        platform::PlatformServices::setUrlLauncher(launcher);
        // With a type of its own the workplace gets no built-in ones.
        seed(QStringLiteral("incident_types"),
             Json{{"id", kCollision},
                  {"company_id", kCompany},
                  {"type_key", "collision"},
                  {"name", "Collision"}});
        signInAs(UserRole::driver, amy);
        session.user->displayName = QStringLiteral("Amy Driver");
        // The office frame makes the app's session, which registers itself as the process's;
        // the test's session must stay the one that answers.
        AppSession::instance();
        // This must follow the call above: creating the app session would otherwise leave itself
        // registered in place of the test's session.
        SessionState::setInstance(&session);
    }

    void TearDown() override
    {
        // The view was built on a reference to the router, so it goes first. Pending events are
        // then drained while the fixture's services are still up.
        view.reset();
        router.reset();
        testsupport::drainEvents();
        // Undoes what a test or the set-up changed for the whole process, so that the next test
        // does not start on a phone, offline or at a fixed time.
        setBuildTargetPlatformForTests(std::nullopt);
        ConnectivityStatusService::resetInstance();
        platform::Clock::reset();
        SignedInBackendFixture::TearDown();
    }

    // Reports the new connection and returns once the status service agrees. A page acted on
    // before that could still take the old state. An empty list of connections means offline.
    void setOnline(bool online)
    {
        monitor->report(online ? QList<platform::ConnectionKind>{platform::ConnectionKind::wifi}
                               : QList<platform::ConnectionKind>{});
        ASSERT_TRUE(pumpUntil(
            [online] { return ConnectivityStatusService::instance().isOnline() == online; }));
    }

    // Adds an announcement published the day before the fixed clock, with its single version. The
    // two rows point at each other, so both ids are needed up front.
    void seedAnnouncement(const char *id, const char *versionId, const char *title,
                          bool requiresAck, const char *severity = "info")
    {
        // The category has a fixed id, so it is added by the first call only and a test can seed
        // several announcements.
        if (backend().rows(QStringLiteral("announcement_categories")).empty())
            seed(QStringLiteral("announcement_categories"),
                 Json{{"id", kSafety},
                      {"company_id", kCompany},
                      {"category_key", "safety"},
                      {"name", "Safety"}});
        seed(QStringLiteral("announcements"),
             Json{{"id", id},
                  {"company_id", kCompany},
                  {"category_id", kSafety},
                  {"status", "published"},
                  {"publish_at", "2026-07-14T08:00:00Z"},
                  {"requires_acknowledgement", requiresAck},
                  {"current_version_id", versionId},
                  {"created_by", office}});
        seed(QStringLiteral("announcement_versions"),
             Json{{"id", versionId},
                  {"company_id", kCompany},
                  {"announcement_id", id},
                  {"version_number", 1},
                  {"title", title},
                  {"body", "Please read this before your next shift."},
                  {"severity", severity},
                  {"is_current", true},
                  {"created_by", office}});
    }

    // Adds version 2 of one document with its assignment and its stored file. The driver needs all
    // of it: the profile makes her an active driver, the assignment reaches all drivers, and the
    // file gives the link something to open.
    void seedDocument(bool requiresAck)
    {
        seed(QStringLiteral("company_documents"),
             Json{{"id", kDocument},
                  {"company_id", kCompany},
                  {"family_id", kFamily},
                  {"title", "Yard rules"},
                  {"description", "How to move around the yard safely."},
                  {"category", "Safety"},
                  {"storage_path", kStoragePath},
                  {"original_filename", "yard-rules.pdf"},
                  {"mime_type", "application/pdf"},
                  {"file_size_bytes", 12},
                  {"version", 2},
                  {"requires_acknowledgement", requiresAck},
                  {"published_at", "2026-07-01T08:00:00Z"},
                  {"created_by", office}});
        // A document for all drivers reaches the workplace's active drivers.
        seed(QStringLiteral("company_user_profiles"),
             Json{{"user_id", amy},
                  {"company_id", kCompany},
                  {"role", "driver"},
                  {"display_name", "Amy Driver"},
                  {"active", true}});
        // The assignment is tied to the document by family id, not by document id.
        seed(QStringLiteral("document_assignments"),
             Json{{"company_id", kCompany},
                  {"family_id", kFamily},
                  {"assignment_scope", "all_drivers"},
                  {"assigned_by", office}});
        backend().putObject(QStringLiteral("company-documents"), kStoragePath,
                            QByteArray("%PDF-1.4 rules"), QStringLiteral("application/pdf"));
    }

    // Adds one incident reported by the signed-in driver and returns its id. It happened at 07:30
    // UTC on 10 July, which reads as 08:30 in London.
    QString seedIncident(const char *status, const char *location = "Depot gate")
    {
        const Json rows = seed(QStringLiteral("incidents"),
                               Json{{"company_id", kCompany},
                                    {"reported_by", amy},
                                    {"incident_type_id", kCollision},
                                    {"status", status},
                                    {"occurred_at", "2026-07-10T07:30:00Z"},
                                    {"location_description", location},
                                    {"description", "Clipped a bollard"},
                                    {"passengers_involved", true}});
        // Takes the id whether the seed answers with an array of rows or with one row.
        return platform::json::stringAt(rows.is_array() ? rows[0] : rows, "id");
    }

    // Starts the app's routes afresh at the given location. A test that needs a clean start resets
    // view and then router before calling this again.
    void open(const QString &location, int width = 480)
    {
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(width, 1400);
        router->go(location);
        view->show();
    }

    // Pages lower in the navigation stack can still be in the view, so the type alone is not
    // enough: the visible one counts. Null when no such page is showing.
    template <typename Screen> Screen *shown()
    {
        for (Screen *screen : view->findChildren<Screen *>()) {
            if (screen->isVisible())
                return screen;
        }
        return nullptr;
    }

    // Waits until the page is shown and loaded, then lets the remaining events run. A timeout is
    // recorded as a failure but still returns, possibly null, so callers check the pointer before
    // using it.
    template <typename Screen> Screen *openLoaded(const QString &location, int width = 480)
    {
        open(location, width);
        EXPECT_TRUE(pumpUntil([&] { return shown<Screen>() && !shown<Screen>()->isLoading(); }));
        testsupport::drainEvents();
        return shown<Screen>();
    }

    // Events are drained first so that widgets due for deletion do not count. Visibility is judged
    // relative to the parent, so hidden parts of the page drop out. A null parent gives an empty
    // list.
    template <typename W> QList<W *> visible(QWidget *parent, const char *name)
    {
        testsupport::drainEvents();
        QList<W *> found;
        if (!parent)
            return found;
        for (W *widget : parent->findChildren<W *>(QString::fromLatin1(name))) {
            if (widget->isVisibleTo(parent))
                found.append(widget);
        }
        return found;
    }

    // Returns the widget only when exactly one is visible. Null therefore means none or several,
    // which matters where a test expects null.
    template <typename W> W *one(QWidget *parent, const char *name)
    {
        const QList<W *> found = visible<W>(parent, name);
        return found.size() == 1 ? found[0] : nullptr;
    }

    // Titles of the visible tiles in the order the page holds them, so a comparison checks order
    // as well as content.
    QStringList tileTitles(QWidget *screen, const char *tileName)
    {
        QStringList titles;
        for (QWidget *tile : visible<QWidget>(screen, tileName))
            titles.append(tile->findChild<QLabel *>(QStringLiteral("titleLabel"))->text());
        return titles;
    }

    QString headline(QWidget *screen)
    {
        return screen->findChild<DriverListHeader *>()->headline();
    }
    // A null widget fails the check and the click is skipped, so the result of one() can be passed
    // straight in.
    void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    QString snack() { return informationSnackText(view->window()); }

    // What keeps the page from fitting a phone, and whether the office frame came with it.
    template <typename Screen> std::string phoneFaultsOf(const QString &location)
    {
        // The page is laid out at phone width before it is measured. An empty result means that it
        // fits and has no office frame round it, and any fault is spelled out in the text.
        Screen *screen = openLoaded<Screen>(location, testsupport::kPhoneWidth);
        if (!screen)
            return "not shown";
        std::string faults = testsupport::sidewaysOverflow(view->currentPage());
        if (view->findChild<OfficeAppShell *>())
            faults += "inside the office frame";
        return faults;
    }

    std::shared_ptr<platform::ScriptedConnectivityMonitor> monitor;
    std::shared_ptr<platform::RecordingUrlLauncher> launcher;
    // Declared before the view, so that even without an explicit reset the view is destroyed
    // first.
    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

} // namespace

TEST_F(DriverInformationScreensTest, AnnouncementFiltersAskTheBackendAndCountWhatIsPending)
{
    // One announcement that asks for acknowledgement and one that does not, so the pending count
    // (1) differs from the number of tiles (2).
    seedAnnouncement("a1000000-0000-4000-8000-000000000001", "b1000000-0000-4000-8000-000000000001",
                     "Yard closed on Sunday", true, "critical");
    seedAnnouncement("a1000000-0000-4000-8000-000000000002", "b1000000-0000-4000-8000-000000000002",
                     "New canteen hours", false);
    auto *list = openLoaded<DriverAnnouncementsScreen>(AppRoutes::driverAnnouncements);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(headline(list), QStringLiteral("1 announcement needs acknowledgement"));
    EXPECT_EQ(tileTitles(list, "announcementTile").size(), 2);
    // The opening list sends a null filter, which is how the page asks for everything.
    EXPECT_TRUE(sentTo(QStringLiteral("list_driver_announcements")).at(0)["p_filter"].is_null());

    // This filter is applied by the server: the click sends a new request with p_filter set, and
    // the page waits for its answer.
    click(one<QPushButton>(list, "ackRequiredPill"));
    ASSERT_TRUE(pumpUntil([&] { return !list->isLoading(); }));
    EXPECT_EQ(sentTo(QStringLiteral("list_driver_announcements")).last()["p_filter"],
              "ack_required");
    EXPECT_EQ(tileTitles(list, "announcementTile"), QStringList{"Yard closed on Sunday"});
    EXPECT_EQ(headline(list), QStringLiteral("1 announcement to acknowledge"));
    QWidget *tile = one<QWidget>(list, "announcementTile");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->findChild<QLabel *>(QStringLiteral("noteLabel"))->text(),
              QStringLiteral("Acknowledgement required"));

    // The count is taken just before the repeated click, so an unchanged number shows that the
    // click sent nothing.
    const qsizetype loads = sentTo(QStringLiteral("list_driver_announcements")).size();
    click(one<QPushButton>(list, "ackRequiredPill"));
    testsupport::drainEvents();
    EXPECT_EQ(sentTo(QStringLiteral("list_driver_announcements")).size(), loads)
        << "the selected filter again does not reload";

    // From here on the list call fails. The unread filter has not been loaded yet, so choosing it
    // must ask the server and show the error card.
    refuse(QStringLiteral("list_driver_announcements"), QStringLiteral("Server unavailable"),
           QStringLiteral("XX000"));
    click(one<QPushButton>(list, "unreadPill"));
    ASSERT_TRUE(pumpUntil([&] { return !list->isLoading(); }));
    EXPECT_NE(one<AsyncStateCard>(list, "errorCard"), nullptr);
    // With nothing loaded the headline falls back to its wording for zero under the chosen filter,
    // while the card reports the failure.
    EXPECT_EQ(headline(list), QStringLiteral("No unread announcements"));
}

TEST_F(DriverInformationScreensTest,
       OpeningAnAnnouncementRecordsTheViewAndAcknowledgingHidesTheCard)
{
    const char *id = "a1000000-0000-4000-8000-000000000001";
    const char *version = "b1000000-0000-4000-8000-000000000001";
    seedAnnouncement(id, version, "Yard closed on Sunday", true, "urgent");
    auto *list = openLoaded<DriverAnnouncementsScreen>(AppRoutes::driverAnnouncements);
    click(one<QWidget>(list, "announcementTile"));
    // The list page is still in the view, so the test waits for the detail page to be the one
    // shown and to finish loading.
    ASSERT_TRUE(pumpUntil([&] {
        return shown<DriverAnnouncementDetailScreen>()
            && !shown<DriverAnnouncementDetailScreen>()->isLoading();
    }));
    auto *detail = shown<DriverAnnouncementDetailScreen>();
    const QList<Json> views = sentTo(QStringLiteral("record_announcement_view"));
    // Opening the announcement sends exactly one view, and it names the version that was shown.
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views[0]["p_version_id"], version);
    EXPECT_EQ(one<QLabel>(detail, "severityLabel")->text(), QStringLiteral("Urgent notice"));
    auto *severity = one<DriverHomeSurfaceCard>(detail, "severityCard");
    ASSERT_NE(severity, nullptr);
    EXPECT_TRUE(severity->isHighlighted()) << "the notice stands on the tinted card";
    // The page already says Read on its first showing, so the view was recorded before the status
    // was displayed.
    EXPECT_EQ(one<QLabel>(detail, "metaLabel")->text(), QStringLiteral("Safety · Read"));
    ASSERT_NE(one<QWidget>(detail, "acknowledgeCard"), nullptr);

    click(one<DriverPremiumCtaButton>(detail, "acknowledgeButton"));
    // The acknowledgement is followed by a reload, so the test waits for the request and for the
    // page to be neither busy nor loading.
    ASSERT_TRUE(pumpUntil([&] {
        return sentTo(QStringLiteral("acknowledge_announcement")).size() == 1 && !detail->isBusy()
            && !detail->isLoading();
    }));
    // The confirmed wording travels with the request, so a change to the sentence on the page must
    // be matched here.
    EXPECT_EQ(sentTo(QStringLiteral("acknowledge_announcement"))[0]["p_wording_snapshot"],
              "I confirm that I have read and understood this announcement.");
    EXPECT_EQ(one<QWidget>(detail, "acknowledgeCard"), nullptr);
    EXPECT_EQ(one<QLabel>(detail, "metaLabel")->text(), QStringLiteral("Safety · Acknowledged"));
    EXPECT_EQ(sentTo(QStringLiteral("record_announcement_view")).size(), 2)
        << "the reload records the view again";

    // The list stayed beneath the detail page, which is why the pointer taken at the start can be
    // used again after the pop.
    ASSERT_TRUE(router->pop());
    EXPECT_TRUE(pumpUntil([&] {
        return shown<DriverAnnouncementsScreen>() && !list->isLoading()
            && headline(list) == QStringLiteral("1 current announcement");
    })) << "coming back reloads the list";
}

TEST_F(DriverInformationScreensTest, TwoFailedViewsFailTheLoadAndQueueTheView)
{
    const char *id = "a1000000-0000-4000-8000-000000000001";
    seedAnnouncement(id, "b1000000-0000-4000-8000-000000000001", "Yard closed", true);
    // The refusal stays in place for the whole test, so the page's first attempt and its second
    // both fail.
    refuse(QStringLiteral("record_announcement_view"), QStringLiteral("Receipts are unavailable."),
           QStringLiteral("P0001"));
    auto *detail = openLoaded<DriverAnnouncementDetailScreen>(
        AppRoutes::driverAnnouncement(QString::fromLatin1(id)));
    ASSERT_NE(detail, nullptr);
    // Two requests show that the page tries a second time before it gives up.
    EXPECT_EQ(sentTo(QStringLiteral("record_announcement_view")).size(), 2);
    AsyncStateCard *error = one<AsyncStateCard>(detail, "errorCard");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), QStringLiteral("Unable to save. Check the details and try again."))
        << "the refusal's mapped sentence";
    EXPECT_EQ(one<QWidget>(detail, "acknowledgeCard"), nullptr);
    // A fresh outbox on the same preferences reads what the page stored, so the queue lives in the
    // preferences and not in the page.
    const QList<PendingAnnouncementReceipt> queued
        = testsupport::awaitTask(AnnouncementReceiptOutbox(preferences).pending());
    ASSERT_EQ(queued.size(), 1) << "only the second try queues";
    // The operation id is view_ plus the announcement id, an underscore and the version id, so the
    // same view of the same version yields the same id.
    EXPECT_EQ(queued[0].clientOperationId,
              QStringLiteral("view_a1000000-0000-4000-8000-000000000001_"
                             "b1000000-0000-4000-8000-000000000001"));
}

TEST_F(DriverInformationScreensTest, AFailedAcknowledgementSaysSoAndKeepsTheCard)
{
    const char *id = "a1000000-0000-4000-8000-000000000001";
    seedAnnouncement(id, "b1000000-0000-4000-8000-000000000001", "Yard closed", true);
    refuse(
        QStringLiteral("acknowledge_announcement"),
        QStringLiteral("This announcement has changed. Open it again to see the latest version."),
        QStringLiteral("P0001"));
    auto *detail = openLoaded<DriverAnnouncementDetailScreen>(
        AppRoutes::driverAnnouncement(QString::fromLatin1(id)));
    click(one<DriverPremiumCtaButton>(detail, "acknowledgeButton"));
    // The snack bar marks the end of the failed attempt. The checks below then confirm that the
    // button is active and can be pressed again.
    ASSERT_TRUE(pumpUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Unable to save. Check the details and try again."))
        << "the refusal's mapped sentence";
    EXPECT_FALSE(detail->isBusy());
    ASSERT_NE(one<DriverPremiumCtaButton>(detail, "acknowledgeButton"), nullptr);
    EXPECT_TRUE(one<DriverPremiumCtaButton>(detail, "acknowledgeButton")->isActive());
}

TEST_F(DriverInformationScreensTest, OpeningADocumentRecordsTheViewAndReportsARefusedLaunch)
{
    seedDocument(false);
    // The order matters. The first pass starts from an unseen document and leaves it viewed, so
    // the second starts with Viewed.
    for (const bool launches : {true, false}) {
        SCOPED_TRACE(launches ? "the device opens it" : "the device refuses it");
        launcher = std::make_shared<platform::RecordingUrlLauncher>();
        // The launcher is told to accept the backend's own scheme in the first pass. In the second
        // it is told nothing and refuses the link.
        if (launches)
            launcher->allowScheme(backend().baseUrl().scheme());
        platform::PlatformServices::setUrlLauncher(launcher);
        auto *detail = openLoaded<DriverDocumentDetailScreen>(
            AppRoutes::driverDocument(QString::fromLatin1(kDocument)));
        ASSERT_NE(detail, nullptr);
        ASSERT_NE(one<QLabel>(detail, "statusLabel"), nullptr);
        // Loading the page does not mark the document as viewed. The status changes after the open
        // button has been used.
        EXPECT_EQ(one<QLabel>(detail, "statusLabel")->text(),
                  launches ? QStringLiteral("Status: New") : QStringLiteral("Status: Viewed"));
        EXPECT_EQ(one<QLabel>(detail, "expiresLabel"), nullptr);
        EXPECT_EQ(one<QWidget>(detail, "acknowledgeCard"), nullptr)
            << "no acknowledgement asked for";
        click(one<DriverPremiumCtaButton>(detail, "openDocumentButton"));
        ASSERT_TRUE(pumpUntil([&] { return !detail->isBusy() && !detail->isLoading(); }));
        // The link is recorded even when the launcher refuses it, so this holds in both passes.
        ASSERT_EQ(launcher->launched().size(), 1);
        EXPECT_TRUE(launcher->launched()[0].path().contains(QStringLiteral("company-documents")));
        if (launches) {
            EXPECT_EQ(one<QLabel>(detail, "statusLabel")->text(), QStringLiteral("Status: Viewed"));
            EXPECT_TRUE(snack().isEmpty());
        } else {
            ASSERT_TRUE(pumpUntil([&] { return !snack().isEmpty(); }));
            EXPECT_EQ(snack(), QStringLiteral("Could not open the document on this device."));
        }
        // The old page goes away completely, view before router, so the next pass loads the
        // document from the backend again.
        view.reset();
        router.reset();
        testsupport::drainEvents();
    }
    // One mark for each pass, so the view is reported even when the device could not open the
    // file.
    EXPECT_EQ(sentTo(QStringLiteral("mark_document_viewed")).size(), 2);
}

TEST_F(DriverInformationScreensTest, AcknowledgingNeedsTheTickAndAnOfflineReceiptIsSentOnRefresh)
{
    seedDocument(true);
    auto *list = openLoaded<DriverDocumentsScreen>(AppRoutes::driverDocuments);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(headline(list), QStringLiteral("1 document needs attention"));
    // The list was loaded online. The connection goes only now, so that the acknowledgement
    // further down has to wait in the outbox.
    setOnline(false);
    click(one<QWidget>(list, "documentTile"));
    ASSERT_TRUE(pumpUntil([&] {
        return shown<DriverDocumentDetailScreen>()
            && !shown<DriverDocumentDetailScreen>()->isLoading();
    }));
    // Offline the reads still come from the backend here; only the receipts wait.
    auto *detail = shown<DriverDocumentDetailScreen>();
    ASSERT_NE(one<QWidget>(detail, "acknowledgeCard"), nullptr);

    // Pressed without the tick: the page answers with a reminder and stays where it is.
    click(one<DriverPremiumCtaButton>(detail, "acknowledgeButton"));
    ASSERT_TRUE(pumpUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Confirm you have read and understood the document."));
    EXPECT_TRUE(shown<DriverDocumentDetailScreen>() != nullptr);

    click(one<QCheckBox>(detail, "confirmCheckBox"));
    click(one<DriverPremiumCtaButton>(detail, "acknowledgeButton"));
    // With the tick set, the page returns to the list and reports success although nothing has
    // been sent, as the empty request log below confirms.
    ASSERT_TRUE(pumpUntil([&] { return shown<DriverDocumentsScreen>() != nullptr; }));
    EXPECT_EQ(snack(), QStringLiteral("Document acknowledged."));
    EXPECT_TRUE(sentTo(QStringLiteral("acknowledge_company_document")).isEmpty());

    setOnline(true);
    // The refresh sends the waiting receipt and then reloads, so the headline turns only after the
    // server has taken the acknowledgement.
    click(one<QToolButton>(list, "refreshButton"));
    EXPECT_TRUE(pumpUntil([&] {
        return !list->isLoading() && headline(list) == QStringLiteral("You're all caught up.");
    }));
    const QList<Json> acknowledgements = sentTo(QStringLiteral("acknowledge_company_document"));
    EXPECT_EQ(acknowledgements.size(), 1) << "one refresh sends while another runs";
    // The acknowledged document has left the attention count but is still found under its own
    // filter.
    click(one<QPushButton>(list, "acknowledgedPill"));
    EXPECT_EQ(tileTitles(list, "documentTile"), QStringList{"Yard rules"});
}

TEST_F(DriverInformationScreensTest, ARefreshAskedWhileTheOpeningDrainSendsReloadsOnceItEnds)
{
    seedDocument(true);
    // An acknowledgement kept while offline, which the list sends once it has opened.
    PendingDocumentReceiptAction kept;
    kept.documentId = QString::fromLatin1(kDocument);
    kept.companyId = kCompany;
    kept.driverId = amy;
    kept.type = PendingDocumentReceiptType::acknowledged;
    kept.enqueuedAt = kNow;
    // Queued before the page is opened, so the list finds a receipt to send as soon as it starts.
    testsupport::awaitTask(DocumentReceiptOutbox(preferences).enqueue(kept));
    // The driver taps Refresh while that acknowledgement is on its way.
    QPointer<DriverDocumentsScreen> list;
    bool refreshed = false;
    // Replaces the server function so that a refresh can be started from inside the request, the
    // one moment when the sending is certainly under way. The flag limits this to a single
    // refresh.
    backend().registerRpc(QStringLiteral("acknowledge_company_document"),
                          [&](const localbackend::RpcCall &call) -> Json {
                              if (list && !refreshed) {
                                  refreshed = true;
                                  list->refresh();
                              }
                              return seed(QStringLiteral("document_receipts"),
                                          Json{{"company_id", kCompany},
                                               {"document_id", kDocument},
                                               {"driver_id", call.caller.userId},
                                               {"first_viewed_at", kNow.toUtcIsoString()},
                                               {"acknowledged_at", kNow.toUtcIsoString()},
                                               {"acknowledged_version", 2}})
                                  .front();
                          });
    open(AppRoutes::driverDocuments);
    ASSERT_TRUE(pumpUntil([&] {
        // Set again on each poll. The handler sees the page from here on, so the refresh falls
        // after the first load.
        list = shown<DriverDocumentsScreen>();
        return list && !list->isLoading();
    }));
    ASSERT_TRUE(pumpUntil([&] { return refreshed; })) << "the opening drain sent nothing";
    // The page may report itself idle before the postponed reload has run, so the test waits for
    // the headline as well.
    EXPECT_TRUE(pumpUntil([&] {
        return !list->isLoading() && headline(list) == QStringLiteral("You're all caught up.");
    })) << headline(list).toStdString();
    // The refresh that came in the middle must not send the same receipt a second time.
    EXPECT_EQ(sentTo(QStringLiteral("acknowledge_company_document")).size(), 1);
}

TEST_F(DriverInformationScreensTest, IncidentFiltersSplitTheReportsAndADraftReopens)
{
    seedIncident("submitted");
    // The spaces round the location are deliberate: the form shows the text as stored, and the
    // draft built from it is trimmed.
    const QString draftId = seedIncident("draft", "  Car park  ");
    seedIncident("closed");
    auto *list = openLoaded<DriverIncidentsScreen>(AppRoutes::driverIncidents);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(headline(list), QStringLiteral("1 open incident"));
    EXPECT_EQ(tileTitles(list, "incidentTile"), QStringList{"Collision"})
        << "the title comes from the incident's type";
    // The opening filter shows the submitted report, which cannot be reopened. The draft's tile
    // can be tapped further down.
    EXPECT_FALSE(one<DriverInformationTile>(list, "incidentTile")->isTappable());

    // The two filter clicks need no wait because they sort reports that are already loaded. The
    // request count stays at 1.
    click(one<QPushButton>(list, "closedPill"));
    EXPECT_EQ(headline(list), QStringLiteral("1 closed incident"));
    click(one<QPushButton>(list, "draftsPill"));
    EXPECT_EQ(headline(list), QStringLiteral("1 draft"));
    EXPECT_EQ(sentTo(QStringLiteral("list_incidents")).size(), 1) << "filters do not reload";

    click(one<DriverInformationTile>(list, "incidentTile"));
    ASSERT_TRUE(pumpUntil([&] {
        return shown<DriverReportIncidentScreen>()
            && !shown<DriverReportIncidentScreen>()->isLoading();
    }));
    auto *form = shown<DriverReportIncidentScreen>();
    // The form took over the draft's id, so saving it updates the same report.
    EXPECT_EQ(form->incidentId(), draftId);
    EXPECT_EQ(one<QLineEdit>(form, "locationEdit")->text(), QStringLiteral("  Car park  "));
    EXPECT_TRUE(one<QCheckBox>(form, "passengersCheckBox")->isChecked());
    EXPECT_EQ(one<QLabel>(form, "occurredAtLabel")->text(), QStringLiteral("10/07/2026 08:30"))
        << "07:30 UTC, read in London summer time";
    const IncidentDraft draft = form->draft();
    EXPECT_EQ(draft.locationDescription, QStringLiteral("Car park"));
    EXPECT_EQ(draft.weather, QString()) << "an empty input is an empty text";
}

TEST_F(DriverInformationScreensTest,
       AReportOnlineIsSubmittedAndARetryAfterAFailedSubmitMakesOneIncident)
{
    // Starts at the list and goes on to the form by its button, as a driver would, so a successful
    // submission can lead back to the list.
    open(AppRoutes::driverIncidents);
    ASSERT_TRUE(pumpUntil([&] { return shown<DriverIncidentsScreen>() != nullptr; }));
    click(one<DriverPremiumCtaButton>(shown<DriverIncidentsScreen>(), "reportIncidentButton"));
    ASSERT_TRUE(pumpUntil([&] {
        return shown<DriverReportIncidentScreen>()
            && !shown<DriverReportIncidentScreen>()->isLoading();
    }));
    auto *form = shown<DriverReportIncidentScreen>();
    one<QLineEdit>(form, "locationEdit")->setText(QStringLiteral(" A1 northbound "));
    one<QPlainTextEdit>(form, "descriptionEdit")->setPlainText(QStringLiteral("Mirror clipped"));

    // Submitting takes two calls, upsert_incident and then submit_incident. Refusing only the
    // second leaves a report that is saved but not submitted.
    refuse(QStringLiteral("submit_incident"), QStringLiteral("Submissions are paused."),
           QStringLiteral("P0001"));
    click(one<DriverPremiumCtaButton>(form, "submitButton"));
    ASSERT_TRUE(pumpUntil([&] { return !snack().isEmpty() && !form->isBusy(); }));
    EXPECT_EQ(snack(), QStringLiteral("Unable to save. Check the details and try again."))
        << "the refusal's mapped sentence";
    // The input keeps what was typed, spaces included. Trimming applies to what is sent, as the
    // stored location shows.
    EXPECT_EQ(one<QLineEdit>(form, "locationEdit")->text(), QStringLiteral(" A1 northbound "));
    ASSERT_TRUE(form->incidentId().has_value()) << "the saved report's id is kept";

    // The refusal replaced the server function; the retry reaches the real one again.
    localbackend::functions::registerIncidentFunctions(backend());
    click(one<DriverPremiumCtaButton>(form, "submitButton"));
    ASSERT_TRUE(pumpUntil([&] { return shown<DriverIncidentsScreen>() != nullptr; }));
    EXPECT_EQ(router->currentLocation(), AppRoutes::driverIncidents);
    // A single row after two attempts is the point of the test: the retry updated the saved report
    // instead of adding another.
    const QList<Json> incidents = backend().rows(QStringLiteral("incidents"));
    ASSERT_EQ(incidents.size(), 1);
    EXPECT_EQ(platform::json::stringAt(incidents[0], "status"), QStringLiteral("submitted"));
    EXPECT_EQ(platform::json::stringAt(incidents[0], "location_description"),
              QStringLiteral("A1 northbound"));
    const QList<Json> saves = sentTo(QStringLiteral("upsert_incident"));
    ASSERT_EQ(saves.size(), 2);
    // The first save has no id and creates the report. The second carries the id the first one
    // returned.
    EXPECT_TRUE(saves[0]["p_id"].is_null());
    EXPECT_EQ(platform::json::stringAt(saves[1], "p_id"),
              platform::json::stringAt(incidents[0], "id"));
    EXPECT_EQ(saves[1]["p_weather"], "");
}

TEST_F(DriverInformationScreensTest, AReportOfflineIsQueuedAndSentOnceOnline)
{
    // Offline before the form is opened, so nothing of this report reaches the server.
    setOnline(false);
    auto *form = openLoaded<DriverReportIncidentScreen>(AppRoutes::driverIncidentReport);
    ASSERT_NE(form, nullptr);
    one<QLineEdit>(form, "locationEdit")->setText(QStringLiteral("Depot gate"));
    click(one<DriverPremiumCtaButton>(form, "submitButton"));
    ASSERT_TRUE(pumpUntil([&] { return shown<DriverIncidentsScreen>() != nullptr; }));
    EXPECT_EQ(snack(), QStringLiteral("Submission queued — will send when online."));
    const QList<PendingIncidentSubmission> queued
        = testsupport::awaitTask(IncidentSubmissionOutbox(preferences).pending());
    ASSERT_EQ(queued.size(), 1);
    // The operation id is submit- followed by the current time in milliseconds, which the fixed
    // clock makes predictable.
    EXPECT_EQ(queued[0].clientOperationId,
              QStringLiteral("submit-") + QString::number(kNow.millisecondsSinceEpoch()));
    // No id exists before the first save, so the queue holds the word pending and the payload's id
    // stays null.
    EXPECT_EQ(queued[0].incidentId, QStringLiteral("pending"));
    EXPECT_TRUE(queued[0].payload["id"].is_null());
    EXPECT_TRUE(sentTo(QStringLiteral("upsert_incident")).isEmpty());

    setOnline(true);
    // The pages are closed and the list opened anew, so the report has to come from the stored
    // outbox and not from a page still in memory.
    view.reset();
    router.reset();
    auto *list = openLoaded<DriverIncidentsScreen>(AppRoutes::driverIncidents);
    // Opening the list is what sends the queued report. The row arrives first and the list shows
    // it after its reload.
    ASSERT_TRUE(pumpUntil([&] { return backend().rows(QStringLiteral("incidents")).size() == 1; }));
    ASSERT_TRUE(
        pumpUntil([&] { return !list->isLoading() && headline(list) == "1 open incident"; }));
    EXPECT_TRUE(testsupport::awaitTask(IncidentSubmissionOutbox(preferences).pending()).isEmpty());
    // A second opening would send the report again if it were still queued, so the upsert count
    // has to stay at 1.
    view.reset();
    router.reset();
    openLoaded<DriverIncidentsScreen>(AppRoutes::driverIncidents);
    testsupport::drainEvents();
    EXPECT_EQ(sentTo(QStringLiteral("upsert_incident")).size(), 1) << "sent once";
}

TEST_F(DriverInformationScreensTest, APickedDateKeepsTheLocalTimeOfDay)
{
    // The form opens at 10:00 UTC on 15 July, 11:00 in London. Moved to 12 July, 11:00 there is
    // 10:00 UTC. Moved to 10 January it is 11:00 UTC, because winter time has no offset. Keeping
    // the UTC hour instead would show 10:00 in January.
    const struct
    {
        const char *name;
        QDate picked;
        const char *occurredAt;
        const char *shown;
    } cases[] = {
        // 11:00 in London, in summer and in winter time.
        {"summer", QDate(2026, 7, 12), "2026-07-12T10:00:00.000Z", "12/07/2026 11:00"},
        {"winter", QDate(2026, 1, 10), "2026-01-10T11:00:00.000Z", "10/01/2026 11:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        view.reset();
        router.reset();
        auto *form = openLoaded<DriverReportIncidentScreen>(AppRoutes::driverIncidentReport);
        ASSERT_NE(form, nullptr);
        auto dialogs = std::make_unique<testsupport::ScriptedDialogs>();
        // The form takes ownership of the dialogs below, so a plain pointer is kept for reading
        // the questions. It is valid while the form lives.
        testsupport::ScriptedDialogs *scripted = dialogs.get();
        // The answer is set before the click that asks for it.
        scripted->answerDate(c.picked);
        form->setDialogs(std::move(dialogs));
        click(one<QToolButton>(form, "pickDateButton"));
        // The driver reads the day and time as a date, in the device's zone; the report keeps
        // the instant.
        ASSERT_TRUE(pumpUntil([&] {
            return one<QLabel>(form, "occurredAtLabel")->text() == QString::fromLatin1(c.shown);
        }));
        ASSERT_EQ(scripted->dateQuestions().size(), 1);
        // The picker starts at the report's current day and accepts dates from 2020 up to the day
        // after the fixed today, 16 July.
        EXPECT_EQ(scripted->dateQuestions()[0].initial, QDate(2026, 7, 15));
        EXPECT_EQ(scripted->dateQuestions()[0].first, QDate(2020, 1, 1));
        EXPECT_EQ(scripted->dateQuestions()[0].last, QDate(2026, 7, 16));
        EXPECT_EQ(form->draft().toPayload()["occurredAt"], c.occurredAt);
    }
}

TEST_F(DriverInformationScreensTest,
       OnThePhoneTheIncidentTypeAndDateOpenTouchPickersAndTheDateReadsAsADate)
{
    // A second type gives the picker something to change to. The fixture's own type, Collision, is
    // listed before it.
    seed(QStringLiteral("incident_types"),
         Json{{"id", "e2000000-0000-4000-8000-000000000002"},
              {"company_id", kCompany},
              {"type_key", "near_miss"},
              {"name", "Near miss"},
              {"display_order", 2}});
    // Set before the form is opened, so that the form is built for the phone. TearDown clears it
    // again.
    setBuildTargetPlatformForTests(TargetPlatform::phone);
    auto *form = openLoaded<DriverReportIncidentScreen>(AppRoutes::driverIncidentReport,
                                                        testsupport::kPhoneWidth);
    ASSERT_NE(form, nullptr);
    // Opened at 10:00 UTC on 15 July, 11:00 in London.
    EXPECT_EQ(one<QLabel>(form, "occurredAtLabel")->text(), QStringLiteral("15/07/2026 11:00"));

    auto *type = one<QComboBox>(form, "incidentTypeCombo");
    ASSERT_NE(type, nullptr);
    EXPECT_GE(type->height(), 48) << "a field sized for a thumb";
    // Taps where the user sees them: on the window at the field, then at the row.
    testsupport::clickInWindow(type);
    platform::ui::PickerSheet *sheet = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        // The sheet is looked for in the view because it belongs to the page's window and is not a
        // child of the combo box.
        sheet = view->findChild<platform::ui::PickerSheet *>();
        return sheet != nullptr && sheet->isVisible();
    }));
    EXPECT_FALSE(type->view()->isVisible()) << "no desktop pop-up list";
    QStringList options;
    QPushButton *nearMiss = nullptr;
    // The rows are read by their accessible names, so this also checks what a screen reader would
    // announce.
    for (QPushButton *row :
         sheet->findChildren<QPushButton *>(QStringLiteral("pickerSheetOption"))) {
        options.append(row->accessibleName());
        if (row->accessibleName() == QLatin1String("Near miss"))
            nearMiss = row;
    }
    EXPECT_EQ(options, (QStringList{"Collision", "Near miss"}));
    ASSERT_NE(nearMiss, nullptr);
    testsupport::clickInWindow(nearMiss);
    ASSERT_TRUE(pumpUntil([&] { return type->currentText() == QLatin1String("Near miss"); }));
    EXPECT_EQ(form->draft().incidentTypeId, QStringLiteral("e2000000-0000-4000-8000-000000000002"));

    testsupport::clickInWindow(one<QToolButton>(form, "pickDateButton"));
    ASSERT_TRUE(pumpUntil([&] {
        // Cleared at every poll. The type sheet may still exist while it closes, so the test takes
        // a visible sheet and then requires it to hold a month.
        sheet = nullptr;
        for (platform::ui::PickerSheet *shown : view->findChildren<platform::ui::PickerSheet *>()) {
            if (shown->isVisible())
                sheet = shown;
        }
        return sheet != nullptr
            && sheet->findChild<QWidget *>(QStringLiteral("pickerSheetMonth")) != nullptr;
    }));
    EXPECT_EQ(view->findChild<QCalendarWidget *>(), nullptr) << "no desktop calendar";
    QToolButton *twelfth = nullptr;
    for (QToolButton *day : sheet->findChildren<QToolButton *>(QStringLiteral("pickerSheetDay"))) {
        // Each day button carries its full date as a property. Going by that avoids picking a 12
        // that belongs to another month.
        if (day->property("date").toDate() == QDate(2026, 7, 12))
            twelfth = day;
    }
    ASSERT_NE(twelfth, nullptr);
    testsupport::clickInWindow(twelfth);
    // Choosing a day is followed by a press on the confirm button, and the form's label is checked
    // after that.
    testsupport::clickInWindow(
        sheet->findChild<QPushButton *>(QStringLiteral("pickerSheetConfirmButton")));
    ASSERT_TRUE(pumpUntil([&] {
        return one<QLabel>(form, "occurredAtLabel")->text() == QLatin1String("12/07/2026 11:00");
    }));
    // The time of day is kept here too: 11:00 in London on 12 July is stored as 10:00 UTC.
    EXPECT_EQ(form->draft().toPayload()["occurredAt"], "2026-07-12T10:00:00.000Z");
}

TEST_F(DriverInformationScreensTest, ComplianceShowsBadgesAndAFailedUploadSaysWhy)
{
    seed(QStringLiteral("compliance_types"),
         Json{{"id", "e1000000-0000-4000-8000-000000000001"},
              {"company_id", kCompany},
              {"name", "Driver CPC"}});
    // Three records of one type that differ in status, so badges, headline and upload buttons can
    // be put down to the status alone.
    for (const auto &[status, reference] :
         {std::pair{"valid", "LIC-1"}, std::pair{"awaiting_verification", "CPC-2"},
          std::pair{"expired", "ADR-3"}}) {
        seed(QStringLiteral("driver_compliance_records"),
             Json{{"company_id", kCompany},
                  {"driver_id", amy},
                  {"compliance_type_id", "e1000000-0000-4000-8000-000000000001"},
                  {"reference_number", reference},
                  {"status", status},
                  {"created_by", office}});
    }
    auto *page = openLoaded<DriverComplianceScreen>(AppRoutes::driverCompliance);
    ASSERT_NE(page, nullptr);
    // Of the three records only the one awaiting verification counts. The expired one is kept for
    // its own filter, as the two badges below show.
    EXPECT_EQ(headline(page), QStringLiteral("1 item needs attention"));
    QStringList badges;
    for (QWidget *tile : visible<QWidget>(page, "complianceTile"))
        badges.append(tile->findChild<StatusBadge *>()->label());
    EXPECT_EQ(badges, (QStringList{"Valid", "Awaiting verification"}));
    EXPECT_EQ(tileTitles(page, "complianceTile"), (QStringList{"Driver CPC", "Driver CPC"}))
        << "the answer names the record's type";
    // The upload button belongs to the record awaiting verification, and the valid one has none.
    ASSERT_EQ(visible<QPushButton>(page, "uploadButton").size(), 1);

    // A file the evidence store does not take: its refusal shows, the list stays.
    const auto notes = std::make_shared<InformationNotesPicker>();
    platform::PlatformServices::setFilePicker(notes);
    click(one<QPushButton>(page, "uploadButton"));
    ASSERT_TRUE(pumpUntil([&] { return !snack().isEmpty(); }));
    // The picker is registered for the whole process, so it is removed as soon as the upload has
    // been answered.
    platform::PlatformServices::setFilePicker(nullptr);
    EXPECT_EQ(snack(), QStringLiteral("File type is not supported."));
    EXPECT_TRUE(backend().rows(QStringLiteral("compliance_evidence")).isEmpty());

    // The expired filter shows the third record, and no upload is offered there.
    click(one<QPushButton>(page, "expiredPill"));
    EXPECT_EQ(headline(page), QStringLiteral("1 expired record"));
    EXPECT_EQ(visible<QPushButton>(page, "uploadButton").size(), 0);
}

} // namespace driver_information_screens_test

namespace driver_information_screens_test {

TEST_F(DriverInformationScreensTest, OnlyADraftsTileAnswersAPressTheOthersDoNotPassForButtons)
{
    struct Case
    {
        const char *status;
        bool answers;
    };
    const Case cases[] = {{"draft", true}, {"submitted", false}, {"closed", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        // One incident at a time, so that one() finds a single tile to test.
        seedIncident(c.status);
        auto *list = openLoaded<DriverIncidentsScreen>(AppRoutes::driverIncidents);
        ASSERT_NE(list, nullptr);
        // The submitted report stands under the filter the list opens with, so it needs no click.
        if (QString::fromLatin1(c.status) == QLatin1String("draft"))
            click(one<QPushButton>(list, "draftsPill"));
        else if (QString::fromLatin1(c.status) == QLatin1String("closed"))
            click(one<QPushButton>(list, "closedPill"));
        auto *tile = one<DriverInformationTile>(list, "incidentTile");
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->isTappable(), c.answers);
        EXPECT_EQ(tile->findChild<QLabel *>(QStringLiteral("chevronIcon")) != nullptr, c.answers);
        // Held down, a tile with an action tints; one without stays as it was.
        const QPoint margin(tile->width() / 2, 6);
        // Two screenshots of the tile are compared at the same point, 6 pixels below its top edge
        // at mid-width, before and during the press.
        const QColor resting = tile->grab().toImage().pixelColor(margin);
        QTest::mousePress(tile, Qt::LeftButton, {}, tile->rect().center());
        const QColor held = tile->grab().toImage().pixelColor(margin);
        // Released outside the tile, so the press does not count as a click and the draft is not
        // opened.
        QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(-1, -1));
        EXPECT_EQ(held != resting, c.answers)
            << resting.name().toStdString() << " then " << held.name().toStdString();
        EXPECT_EQ(tile->cursor().shape(), c.answers ? Qt::PointingHandCursor : Qt::ArrowCursor);
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
        view.reset();
        router.reset();
        // Empties the incidents table alone by restoring an edited snapshot. The incident type,
        // users and workplace remain for the next case.
        Json snapshot = backend().snapshot();
        snapshot["tables"]["incidents"] = Json::array();
        backend().restore(snapshot);
    }
}

TEST_F(DriverInformationScreensTest, VehicleDocumentsShowOnlyDriverVisiblePapersGroupedByType)
{
    const char *van = "7a000000-0000-4000-8000-000000000001";
    const char *mot = "7d000000-0000-4000-8000-000000000001";
    const char *insurance = "7d000000-0000-4000-8000-000000000002";
    seed(QStringLiteral("vehicles"),
         Json{{"id", van}, {"company_id", kCompany}, {"registration", "AB12 CDE"}});
    seed(QStringLiteral("vehicle_document_types"),
         Json::array(
             {Json{{"id", mot}, {"company_id", kCompany}, {"type_key", "mot"}, {"name", "MOT"}},
              Json{{"id", insurance},
                   {"company_id", kCompany},
                   {"type_key", "insurance"},
                   {"name", "Insurance"}}}));
    // Builds one paper for the van. The status defaults to current, so a row that names one stands
    // out.
    const auto document = [&](const char *type, const char *title, const char *visibility,
                              const char *status = "current") {
        return Json{{"company_id", kCompany},   {"vehicle_id", van},
                    {"document_type_id", type}, {"title", title},
                    {"visibility", visibility}, {"status", status},
                    {"created_by", office}};
    };
    // Five papers of which three may be shown: the office_only invoice and the archived cover must
    // drop out. The MOT papers are not next to each other, so grouping has to gather them.
    seed(QStringLiteral("vehicle_documents"),
         Json::array({document(mot, "MOT 2026", "driver_visible"),
                      document(insurance, "Fleet cover", "driver_visible"),
                      document(mot, "MOT advisory sheet", "driver_visible"),
                      document(mot, "Garage invoice", "office_only"),
                      document(insurance, "Old cover", "driver_visible", "archived")}));
    auto *page = openLoaded<DriverVehicleDocumentsScreen>(AppRoutes::driverVehicleDocuments);
    ASSERT_NE(page, nullptr);
    QStringList groups;
    for (QLabel *heading : visible<QLabel>(page, "groupHeadingLabel"))
        groups.append(heading->text());
    // MOT stands before Insurance, so the headings are not in alphabetical order.
    EXPECT_EQ(groups, (QStringList{"MOT", "Insurance"}));
    QStringList cards;
    for (QWidget *card : visible<QWidget>(page, "vehicleDocumentCard"))
        cards.append(card->property("group").toString() + QStringLiteral(": ")
                     + card->findChild<QLabel *>(QStringLiteral("titleLabel"))->text());
    EXPECT_EQ(cards,
              (QStringList{"MOT: MOT 2026", "MOT: MOT advisory sheet", "Insurance: Fleet cover"}))
        << "the second MOT paper joins its group";
    EXPECT_EQ(visible<QLabel>(page, "vehicleLabel").first()->text(), QStringLiteral("AB12 CDE"));
    // The cards open nothing: the eye is a small mark that says what it means, not a control.
    for (QWidget *card : visible<QWidget>(page, "vehicleDocumentCard")) {
        auto *mark = card->findChild<QLabel *>(QStringLiteral("sharedMark"));
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->toolTip(), QStringLiteral("Shared with drivers"));
        EXPECT_LT(mark->width(), 20);
        // The search covers every kind of Qt button, so adding a control to the card would fail
        // here.
        EXPECT_EQ(card->findChildren<QAbstractButton *>().size(), 0);
    }
}

TEST_F(DriverInformationScreensTest, VehicleDocumentsSayWhenThereAreNoneOrTheLoadFails)
{
    // Nothing is seeded, so the call succeeds with an empty answer. That has to look different
    // from the failed call below.
    auto *page = openLoaded<DriverVehicleDocumentsScreen>(AppRoutes::driverVehicleDocuments);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(one<AsyncStateCard>(page, "emptyCard"), nullptr);
    EXPECT_EQ(one<AsyncStateCard>(page, "emptyCard")->message(),
              QStringLiteral("No driver-visible vehicle documents available."));
    refuse(QStringLiteral("list_driver_visible_vehicle_documents"),
           QStringLiteral("Vehicle documents are unavailable."), QStringLiteral("P0001"));
    // Opened again from scratch, because the first page had already loaded before the call was
    // refused.
    auto *failed = openLoaded<DriverVehicleDocumentsScreen>(AppRoutes::driverVehicleDocuments);
    ASSERT_NE(failed, nullptr);
    EXPECT_NE(one<AsyncStateCard>(failed, "errorCard"), nullptr);
}

TEST_F(DriverInformationScreensTest, EveryInformationPageFitsAPhoneInTheDriversOwnFrame)
{
    // Long texts on purpose: a title or location that does not wrap would push the page wider than
    // the phone.
    seedAnnouncement("a1000000-0000-4000-8000-000000000001", "b1000000-0000-4000-8000-000000000001",
                     "Winter driving: allow extra time for the depot's steep exit ramp", true,
                     "critical");
    seedDocument(true);
    const QString draft = seedIncident("draft", "Hedge End depot, bay 14 beside the wash");
    // The page type is a template argument and cannot be kept in a table, so each entry wraps its
    // own call in a function. The location names the page when a check fails.
    struct Page
    {
        QString location;
        std::function<std::string()> faults;
    };
    const Page pages[] = {
        {AppRoutes::driverAnnouncements,
         [&] { return phoneFaultsOf<DriverAnnouncementsScreen>(AppRoutes::driverAnnouncements); }},
        {AppRoutes::driverAnnouncement(QStringLiteral("a1000000-0000-4000-8000-000000000001")),
         [&] {
             return phoneFaultsOf<DriverAnnouncementDetailScreen>(AppRoutes::driverAnnouncement(
                 QStringLiteral("a1000000-0000-4000-8000-000000000001")));
         }},
        {AppRoutes::driverDocuments,
         [&] { return phoneFaultsOf<DriverDocumentsScreen>(AppRoutes::driverDocuments); }},
        {AppRoutes::driverDocument(QString::fromLatin1(kDocument)),
         [&] {
             return phoneFaultsOf<DriverDocumentDetailScreen>(
                 AppRoutes::driverDocument(QString::fromLatin1(kDocument)));
         }},
        {AppRoutes::driverVehicleDocuments,
         [&] {
             return phoneFaultsOf<DriverVehicleDocumentsScreen>(AppRoutes::driverVehicleDocuments);
         }},
        {AppRoutes::driverCompliance,
         [&] { return phoneFaultsOf<DriverComplianceScreen>(AppRoutes::driverCompliance); }},
        {AppRoutes::driverIncidents,
         [&] { return phoneFaultsOf<DriverIncidentsScreen>(AppRoutes::driverIncidents); }},
        {AppRoutes::driverIncidentReport,
         [&] {
             return phoneFaultsOf<DriverReportIncidentScreen>(AppRoutes::driverIncidentReport);
         }},
        {AppRoutes::driverReportIncidentEdit(draft),
         [&] {
             return phoneFaultsOf<DriverReportIncidentScreen>(
                 AppRoutes::driverReportIncidentEdit(draft));
         }},
    };
    // The functions run here and not while the table is built, so each page is opened, measured
    // and reported under its own trace.
    for (const Page &page : pages) {
        SCOPED_TRACE(page.location.toStdString());
        EXPECT_EQ(page.faults(), "");
    }
}

TEST_F(DriverInformationScreensTest, TheDocumentTickWrapsItsSentenceAndTheWholeSentenceTicksIt)
{
    seedDocument(true);
    auto *detail = openLoaded<DriverDocumentDetailScreen>(
        AppRoutes::driverDocument(QString::fromLatin1(kDocument)), testsupport::kPhoneWidth);
    ASSERT_NE(detail, nullptr);
    auto *tick = one<QCheckBox>(detail, "confirmCheckBox");
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(testsupport::sidewaysOverflow(view->currentPage()), "");
    // One and a half line heights separates one line from two. With a font height of 16 the limit
    // is 24: a single line stays below it, and two lines of 32 pass.
    EXPECT_GT(tick->height(), tick->fontMetrics().height() * 3 / 2) << "the sentence wraps";
    EXPECT_EQ(tick->accessibleName(), DriverDocumentDetailScreen::confirmationWording);
    // A tap on the last line of the sentence, far from the box, ticks it too.
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(tick->width() / 2, tick->height() - 4));
    EXPECT_TRUE(tick->isChecked());
}

// The tile needs no session or backend, so this runs as a plain test on a bare widget.
TEST(DriverInformationTileTest, ALongDetailShowsItsFirstTwoLinesBelowTheMetaLine)
{
    DriverInformationTileContent content;
    content.icon = QStringLiteral("description");
    content.title = QStringLiteral("Driver handbook");
    content.meta = QStringLiteral("Policies · v2 · Published 13/12/2026 · Expires 14/06/2027");
    content.detail = QStringLiteral("Yard rules, breakdown steps and who to call out of hours. "
                                    "Read it before your next shift, and again after any change.");
    QWidget host;
    // The layout hands the tile to the host, and the host on the stack deletes both at the end of
    // the test.
    auto *layout = new QVBoxLayout(&host);
    auto *tile = new DriverInformationTile(content, true);
    layout->addWidget(tile);
    layout->addStretch(1);
    // Narrower than the phone by 32 pixels, so the detail text needs more than two lines and has
    // to be cut.
    host.resize(testsupport::kPhoneWidth - 32, 400);
    host.show();
    testsupport::drainEvents();
    auto *meta = tile->findChild<QLabel *>(QStringLiteral("metaLabel"));
    auto *detail = tile->findChild<QLabel *>(QStringLiteral("detailLabel"));
    ASSERT_NE(meta, nullptr);
    ASSERT_NE(detail, nullptr);
    EXPECT_GE(detail->geometry().top(), meta->geometry().bottom());
    // Two lines plus 2 pixels for rounding. With a line spacing of 17 the limit is 36, which a
    // third line at 51 would break.
    EXPECT_LE(detail->height(), detail->fontMetrics().lineSpacing() * 2 + 2);
    // The height the whole text would need at this width is greater than the height the label has,
    // so something really is left out.
    EXPECT_GT(detail->heightForWidth(detail->width()), detail->height()) << "the text is cut";
    // Drawn from its top, the cut text loses its last lines, not its first.
    EXPECT_TRUE(detail->alignment() & Qt::AlignTop);
}

} // namespace driver_information_screens_test
