#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/session_state.h"
#include "app/ui/office_shell_route.h"
#include "incidents/incident_service.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "screens/office/incidents/office_incident_detail_screen.h"
#include "screens/office/incidents/office_incidents_dashboard_screen.h"
#include "screens/office/incidents/office_incidents_views.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"
#include "support/manual_time.h"
#include "support/office_shell_host.h"
#include "support/page_checks.h"
#include "support/scripted_dialogs.h"
#include "widgets/async_state_card.h"
#include "widgets/elided_label.h"
#include "widgets/office_shell_scope.h"

namespace office_incidents_screens_test {

namespace {

using testsupport::awaitTask;
using testsupport::kCompany;
using testsupport::pumpUntil;

const QString kNearMissType = QStringLiteral("1c000000-0000-4000-8000-000000000001");
const QString kCollisionType = QStringLiteral("1c000000-0000-4000-8000-000000000002");
// The last digit numbers the incidents 1 to 5. rowTitles puts it after the title, which is how the
// tests tell the collisions apart.
const QString kNearMiss = QStringLiteral("1d000000-0000-4000-8000-000000000001");
const QString kReviewed = QStringLiteral("1d000000-0000-4000-8000-000000000002");
const QString kInvestigated = QStringLiteral("1d000000-0000-4000-8000-000000000003");
const QString kClosed = QStringLiteral("1d000000-0000-4000-8000-000000000004");
const QString kArchived = QStringLiteral("1d000000-0000-4000-8000-000000000005");

// The workplace's incidents, one of each status the office works with, the near miss with its
// evidence, witnesses, third party, note and history.
class OfficeIncidentsScreensTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        // The office shell makes the app's session, which registers itself as the process's;
        // the test's session must stay the one that answers.
        AppSession::instance();
        SessionState::setInstance(&session);
        seed(QStringLiteral("incident_types"),
             Json::array({Json{{"id", kNearMissType},
                               {"company_id", kCompany},
                               {"type_key", "near_miss"},
                               {"name", "Near miss"}},
                          Json{{"id", kCollisionType},
                               {"company_id", kCompany},
                               {"type_key", "collision"},
                               {"name", "Collision"}}}));
        // Gives Amy the name that shows as the reporter. The office user gets no such profile, so
        // that a note by them shows the author's id.
        seed(QStringLiteral("company_user_profiles"),
             Json{{"user_id", amy},
                  {"company_id", kCompany},
                  {"role", "driver"},
                  {"display_name", "Amy Driver"}});
        // Each incident is a day older than the one before, so this order is also newest first,
        // the order in which the dashboard is expected to list them.
        const std::tuple<QString, QString, const char *, const char *> incidents[] = {
            {kNearMiss, kNearMissType, "submitted", "2026-12-14T09:30:00Z"},
            {kReviewed, kCollisionType, "under_review", "2026-12-13T09:30:00Z"},
            {kInvestigated, kCollisionType, "investigation", "2026-12-12T09:30:00Z"},
            {kClosed, kCollisionType, "closed", "2026-12-11T09:30:00Z"},
            {kArchived, kCollisionType, "archived", "2026-12-10T09:30:00Z"},
        };
        for (const auto &[id, type, status, occurred] : incidents) {
            Json row{{"id", id},           {"company_id", kCompany},
                     {"reported_by", amy}, {"incident_type_id", type},
                     {"status", status},   {"occurred_at", occurred}};
            // Only the near miss gets a description and office notes. The others stay bare, which
            // the test of the empty texts needs.
            if (id == kNearMiss) {
                row["description"] = "Pedestrian stepped out at the gate";
                row["office_notes"] = "Gate camera footage kept";
            }
            if (id == kArchived)
                row["archived_at"] = "2026-12-12T10:00:00Z";
            seed(QStringLiteral("incidents"), row);
        }
        const Json owner{{"company_id", kCompany}, {"incident_id", kNearMiss}, {"driver_id", amy}};
        // Lays the given fields over a copy of owner, so each record belongs to the near miss
        // without repeating its keys. A field of the same name would replace the one from owner.
        const auto about = [&owner](Json fields) {
            Json row = owner;
            row.update(fields);
            return row;
        };
        seed(QStringLiteral("incident_attachments"),
             about({{"storage_path", "incidents/gate.jpg"},
                    {"original_filename", "gate.jpg"},
                    {"uploaded_by", amy}}));
        // One witness with a statement, one with only a telephone number and one with only a name:
        // the three forms a witness row can take on the page.
        seed(QStringLiteral("incident_witnesses"),
             Json::array({about({{"name", "Wendy Witness"}, {"statement", "He ran out"}}),
                          about({{"name", "Tel Only"}, {"telephone", "07700 900123"}}),
                          about({{"name", "Nameless Details"}})}));
        seed(QStringLiteral("incident_third_parties"),
             about({{"name", "Tom Third"}, {"vehicle_registration", "XY34 ZZZ"}}));
        seed(QStringLiteral("incident_notes"),
             Json{{"company_id", kCompany},
                  {"incident_id", kNearMiss},
                  {"author_id", office},
                  {"body", "Called Amy"}});
        // Seeded oldest first, while the timeline is expected newest first, so the order on the
        // page can't come from the order of insertion.
        seed(QStringLiteral("incident_history"),
             Json::array({about({{"event_type", "status_changed"},
                                 {"new_status", "submitted"},
                                 {"occurred_at", "2026-12-14T10:00:00Z"}}),
                          about({{"event_type", "note_added"},
                                 {"notes", "Called Amy"},
                                 {"occurred_at", "2026-12-14T11:00:00Z"}})}));
        // Both handlers write into the fixture, so TearDown has to put the former ones back before
        // the fixture goes. They record what a page asked for: the location pushed, and how many
        // times it went back.
        previousPush = OfficeNavigation::setPushHandler(
            [this](const QString &location) { pushed.append(location); });
        previousBack = OfficeNavigation::setBackHandler([this] { ++backs; });
    }

    void TearDown() override
    {
        // The pages go before the handlers are restored and the backend is taken down, since a
        // page may still use either.
        detail.reset();
        dashboard.reset();
        OfficeNavigation::setPushHandler(previousPush);
        OfficeNavigation::setBackHandler(previousBack);
        SignedInBackendFixture::TearDown();
    }

    void openDashboard()
    {
        dashboard = std::make_unique<OfficeIncidentsDashboardScreen>();
        dashboard->resize(1280, 900);
        testsupport::standInOfficeShell(dashboard.get());
        dashboard->show();
        ASSERT_TRUE(pumpUntil([&] { return listSettled(dashboard.get()); }));
    }

    // Replaces any page opened before. It returns once the first state card no longer says it is
    // loading, and also when there is no card, so a loaded page and a failed one both end the
    // wait. The tests then tell them apart by shownData().
    void openDetail(const QString &id)
    {
        detail = std::make_unique<OfficeIncidentDetailScreen>(
            id, OfficeIncidentDetailScreen::Options{.dialogs = &dialogs}, nullptr);
        detail->resize(1280, 1400);
        testsupport::standInOfficeShell(detail.get());
        detail->show();
        ASSERT_TRUE(pumpUntil([&] { return !cardMessage(detail.get()).startsWith("Loading"); }));
    }

    // Every state card on the page in child order, whether it tells of a load, an error or an
    // empty list.
    static QStringList cardMessages(const QWidget *page)
    {
        QStringList messages;
        for (const AsyncStateCard *card : page->findChildren<AsyncStateCard *>())
            messages.append(card->message());
        return messages;
    }

    // Only the first card counts. The fallback text doesn't begin with "Loading", so a page
    // without cards passes for loaded.
    static QString cardMessage(const QWidget *page)
    {
        return cardMessages(page).value(0, QStringLiteral("<none>"));
    }

    // Neither load is pending.
    static bool listSettled(const QWidget *page)
    {
        for (const QString &message : cardMessages(page)) {
            if (message.startsWith(QLatin1String("Loading")))
                return false;
        }
        // Without a loading card the page must still have a tile or some card; otherwise a page
        // that has built nothing yet would count as settled.
        return page->findChild<OfficeIncidentsKpiTile *>() != nullptr
            || !cardMessages(page).isEmpty();
    }

    // Joins the title and the last digit of the id, as in "Near miss 1", so a list of rows can be
    // compared in one go, order included.
    static QStringList rowTitles(const QWidget *page)
    {
        QStringList titles;
        for (const QAbstractButton *row : page->findChildren<QAbstractButton *>("incidentRow"))
            titles.append(row->findChild<QLabel *>("incidentTitle")->text() + " "
                          + row->property("incidentId").toString().right(1));
        return titles;
    }

    // Clicks the first tile with exactly this label and returns when the list has settled again.
    // An unknown label is a failure, not a click that is silently left out.
    void clickTile(QWidget *page, const QString &label)
    {
        for (OfficeIncidentsKpiTile *tile : page->findChildren<OfficeIncidentsKpiTile *>()) {
            if (tile->label() == label) {
                QTest::mouseClick(tile, Qt::LeftButton);
                ASSERT_TRUE(pumpUntil([&] { return listSettled(page); }));
                // Leaves the loop at once, because the reload may have replaced the tiles it walks
                // over.
                return;
            }
        }
        FAIL() << "no tile " << label.toStdString();
    }

    // Lists the buttons that exist on the page, in the order of this list and not of the layout.
    // Whether a button is enabled or shown plays no part.
    QStringList offeredActions() const
    {
        QStringList names;
        for (const char *name :
             {"backButton", "startInvestigationButton", "requestInformationButton",
              "markResolvedButton", "closeButton", "archiveButton", "addNoteButton"}) {
            if (detail->findChild<QPushButton *>(QString::fromLatin1(name)) != nullptr)
                names.append(QString::fromLatin1(name));
        }
        return names;
    }

    QStringList sectionRows(const char *section) const
    {
        QStringList rows;
        auto *holder = detail->findChild<QWidget *>(QString::fromLatin1(section));
        // A missing section gets a text of its own, so that it can't pass for a section that is
        // there but has no rows.
        if (holder == nullptr)
            return {QStringLiteral("<no section>")};
        for (const QWidget *row : holder->findChildren<QWidget *>("namedDetailRow")) {
            QString text = row->findChild<QLabel *>("rowTitle")->text();
            // A row without a second line gives its title alone; with one it reads "Tom Third /
            // XY34 ZZZ".
            if (const auto *second = row->findChild<QLabel *>("rowDetail"))
                text += " / " + second->text();
            rows.append(text);
        }
        // Attachments and the empty text are plain labels, not named rows, so they are gathered
        // apart and come after the rows.
        for (const QLabel *name : holder->findChildren<QLabel *>("attachmentName"))
            rows.append(name->text());
        for (const QLabel *empty : holder->findChildren<QLabel *>("emptyText"))
            rows.append(empty->text());
        return rows;
    }

    // Runs the action and waits for it to end.
    void runAction(const char *button)
    {
        auto *pressed = detail->findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_NE(pressed, nullptr) << button;
        // The spy is set before the click, so an action that ends at once is still counted.
        QSignalSpy finished(detail.get(), &OfficeIncidentDetailScreen::actionFinished);
        QTest::mouseClick(pressed, Qt::LeftButton);
        // An action reports its end also when it failed or when its dialog was cancelled, so the
        // tests can use this helper for those too. Some actions then reload the page, which the
        // next wait covers.
        ASSERT_TRUE(pumpUntil([&] { return finished.size() == 1; }));
        ASSERT_TRUE(pumpUntil([&] { return !cardMessage(detail.get()).startsWith("Loading"); }));
    }

    static QString snack(QWidget *window)
    {
        QString text = QStringLiteral("<none>");
        for (QFrame *bar : window->findChildren<QFrame *>(QStringLiteral("snackBar"))) {
            if (auto *label = bar->findChild<QLabel *>())
                text = label->text();
        }
        return text;
    }

    // Declared before the detail page, which is given a pointer to it. Members are destroyed in
    // reverse order, so the script outlives the page.
    testsupport::ScriptedDialogs dialogs;
    std::unique_ptr<OfficeIncidentsDashboardScreen> dashboard;
    std::unique_ptr<OfficeIncidentDetailScreen> detail;
    QStringList pushed;
    int backs = 0;
    OfficeNavigation::GoHandler previousPush;
    OfficeNavigation::BackHandler previousBack;
};

TEST_F(OfficeIncidentsScreensTest, TheEightTilesShowTheSummaryAndTheListLeavesArchivedOut)
{
    openDashboard();
    // The tiles are compared with what the service answers, so the test needs no fixed number for
    // each of the eight. Two counts are then pinned to numbers, so that the service and the page
    // can't agree on something wrong there.
    const IncidentDashboardSummary summary = awaitTask(IncidentService().getDashboardSummary());
    const std::pair<const char *, int> expected[] = {
        {"Open", summary.openCount},
        {"Investigation", summary.underInvestigationCount},
        {"Awaiting info", summary.awaitingInformationCount},
        {"Resolved", summary.resolvedCount},
        {"Closed", summary.closedCount},
        {"This month", summary.thisMonthCount},
        {"Near miss", summary.nearMissCount},
        {"Injuries", summary.injuryCount},
    };
    const QList<OfficeIncidentsKpiTile *> tiles
        = dashboard->findChildren<OfficeIncidentsKpiTile *>();
    // The loop reads expected at the same index, so more than eight tiles would run past the end
    // of the array.
    ASSERT_EQ(tiles.size(), 8);
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i]->label(), QString::fromLatin1(expected[i].first));
        EXPECT_EQ(tiles[i]->count(), expected[i].second) << expected[i].first;
        // The first five tiles stand for a status and filter the list; the last three only count.
        EXPECT_EQ(tiles[i]->isTappable(), i < 5) << expected[i].first;
    }
    EXPECT_EQ(summary.openCount, 2) << "submitted and under review";
    EXPECT_EQ(summary.nearMissCount, 1);
    // The fifth incident is archived and must not appear.
    EXPECT_EQ(rowTitles(dashboard.get()),
              (QStringList{"Near miss 1", "Collision 2", "Collision 3", "Collision 4"}));
    auto *first = dashboard->findChildren<QAbstractButton *>("incidentRow").value(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->findChild<QLabel *>("incidentDate")->text(), QStringLiteral("2026-12-14"));
    EXPECT_EQ(first->findChild<QLabel *>("incidentReporter")->text(), QStringLiteral("Amy Driver"));
    EXPECT_EQ(dashboard->findChild<QPushButton *>("clearFiltersButton"), nullptr);
}

TEST_F(OfficeIncidentsScreensTest, OnAPhoneEachIncidentIsATitledRowOfItsStatusDateAndReporter)
{
    QWidget host;
    new OfficeShellScope(false, &host);
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new OfficeIncidentsDashboardScreen(&host);
    layout->addWidget(screen);
    host.resize(412, 900);
    host.show();
    ASSERT_TRUE(pumpUntil([&] { return listSettled(screen); }));
    testsupport::drainEvents();
    const QList<QAbstractButton *> rows = screen->findChildren<QAbstractButton *>("incidentRow");
    ASSERT_EQ(rows.size(), 4);
    QStringList lines;
    for (const QAbstractButton *row : rows) {
        lines.append(row->findChild<QLabel *>("incidentTitle")->text() + u'|'
                     + row->findChild<QLabel *>("incidentMeta")->text());
        // No table cells, and a chevron at the end.
        EXPECT_EQ(row->findChild<QLabel *>("incidentDate"), nullptr);
        // The icon is a label whose text is the icon's name, so it can be found by that text.
        bool chevron = false;
        for (const QLabel *label : row->findChildren<QLabel *>())
            chevron = chevron || label->text() == QStringLiteral("chevron_right");
        EXPECT_TRUE(chevron);
    }
    // In the backend's order; a reporter's name closes the line when there is one.
    EXPECT_EQ(lines,
              (QStringList{"Near miss|Submitted · 2026-12-14 · Amy Driver",
                           "Collision|Under review · 2026-12-13 · Amy Driver",
                           "Collision|Investigation · 2026-12-12 · Amy Driver",
                           "Collision|Closed · 2026-12-11 · Amy Driver"}));
    // Long titles and lines may end in an ellipsis, but none may simply stop at the edge.
    EXPECT_EQ(testsupport::silentlyCutLabels(&host), QStringList());
    // The third row is the incident under investigation. The click goes to the recording handler,
    // so the location is noted and the page stays.
    QTest::mouseClick(rows.at(2), Qt::LeftButton);
    EXPECT_EQ(pushed, QStringList{AppRoutes::officeIncident(kInvestigated)});
}

TEST_F(OfficeIncidentsScreensTest, ANarrowWindowKeepsTheEightTilesInOneRowInsideThePage)
{
    openDashboard();
    // Back to the wide window as well: the tiles take their room again.
    for (const int width : {1280, 760, 1280}) {
        SCOPED_TRACE(width);
        dashboard->resize(width, 900);
        // Lets the layout caused by the resize run before positions are read.
        QTest::qWait(0);
        const QList<OfficeIncidentsKpiTile *> tiles
            = dashboard->findChildren<OfficeIncidentsKpiTile *>();
        ASSERT_EQ(tiles.size(), 8);
        const QRect last(tiles.last()->mapTo(dashboard.get(), QPoint(0, 0)), tiles.last()->size());
        // QRect::right() is the last pixel inside the tile, so in a page 760 wide it can be 759 at
        // most when the tile fits.
        EXPECT_LE(last.right(), dashboard->width()) << "the row fits the page";
        EXPECT_EQ(tiles.last()->y(), tiles.first()->y()) << "one row";
        // Being in one row isn't enough, since tiles squeezed to nothing would pass; each must be
        // visible and keep at least 50 pixels.
        for (const OfficeIncidentsKpiTile *tile : tiles)
            EXPECT_TRUE(tile->isVisible() && tile->width() >= 50)
                << tile->label().toStdString() << " " << tile->width();
        auto *list = dashboard->findChild<QWidget *>("incidentsListCard");
        ASSERT_NE(list, nullptr);
        // Maps the point just past the card's right edge. A card that starts at 20 and is 720 wide
        // gives 740, which fits a page 760 wide.
        EXPECT_LE(list->mapTo(dashboard.get(), QPoint(list->width(), 0)).x(), dashboard->width());
    }
}

TEST_F(OfficeIncidentsScreensTest, ATileLabelWithoutRoomEndsInAnEllipsisAndShowsWholeAsItsTip)
{
    openDashboard();
    // The page's room beside the sidebar in windows 1280 and 800 wide.
    for (const int width : {1280 - 248, 800 - 248}) {
        // The two widths come to 1032 and 552 pixels.
        SCOPED_TRACE(width);
        dashboard->resize(width, 900);
        testsupport::drainEvents();
        testsupport::saveShotIfAsked(dashboard.get(),
                                     QStringLiteral("incident_tiles_%1").arg(width));
        QWidget *tiles = dashboard->findChild<QWidget *>(QStringLiteral("incidentKpiTiles"));
        ASSERT_NE(tiles, nullptr);
        // Labels may be cut here, but only with a sign of it. The loop below then checks that sign
        // and the tip on each shortened label.
        EXPECT_EQ(testsupport::silentlyCutLabels(tiles), QStringList());
        int cut = 0;
        for (const OfficeIncidentsKpiTile *tile : tiles->findChildren<OfficeIncidentsKpiTile *>()) {
            const auto *label = tile->findChild<ElidedLabel *>(QStringLiteral("kpiLabel"));
            ASSERT_NE(label, nullptr);
            // The whole text must be kept even when less of it is drawn, since the tip has to show
            // it.
            EXPECT_EQ(label->fullText(), tile->label());
            if (label->isElided()) {
                ++cut;
                EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
                EXPECT_EQ(label->toolTip(), tile->label());
            }
        }
        // Only the narrow page has to shorten something, which proves that the branch above was
        // reached. The wide one makes no claim, as its labels depend on the font.
        if (width < 600) {
            EXPECT_GT(cut, 0) << "eight tiles in 552 pixels leave some labels short of room";
        }
    }
}

TEST_F(OfficeIncidentsScreensTest, TilesFilterTheListWhileTheCountersStay)
{
    openDashboard();
    struct Case
    {
        const char *tile;
        QStringList rows;
        QString emptyText;
    };
    // Open lists only the submitted incident, although its counter also takes in the one under
    // review. Nothing awaits information, so that case has no rows and names the text shown
    // instead.
    const Case cases[] = {
        {"Open", {"Near miss 1"}, {}},
        {"Investigation", {"Collision 3"}, {}},
        {"Awaiting info", {}, QStringLiteral("No incidents match the current filters.")},
        {"Closed", {"Collision 4"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tile);
        // The cases run on the same page without clearing in between, so each tile must replace
        // the filter before it and not add to it.
        clickTile(dashboard.get(), QString::fromLatin1(c.tile));
        EXPECT_EQ(rowTitles(dashboard.get()), c.rows);
        // With rows listed there is no card, and value(0) then gives an empty string, which equals
        // the empty emptyText of those cases.
        EXPECT_EQ(cardMessages(dashboard.get()).value(0), c.emptyText);
        EXPECT_EQ(dashboard->findChildren<OfficeIncidentsKpiTile *>().size(), 8);
        EXPECT_NE(dashboard->findChild<QPushButton *>("clearFiltersButton"), nullptr);
    }
    QTest::mouseClick(dashboard->findChild<QPushButton *>("clearFiltersButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return listSettled(dashboard.get()); }));
    EXPECT_EQ(rowTitles(dashboard.get()).size(), 4);
    EXPECT_EQ(dashboard->findChild<QPushButton *>("clearFiltersButton"), nullptr);
    // Clearing must ask the backend again with a null status, not merely show the rows it had
    // before.
    EXPECT_EQ(sentTo(QStringLiteral("list_incidents")).back()["p_status"], Json());
}

TEST_F(OfficeIncidentsScreensTest, AFailedListKeepsTheCountersAndAFailedSummaryShowsOnlyItsError)
{
    // Only the list is refused, so the summary still loads and the tiles keep their counts beside
    // the error.
    refuse(QStringLiteral("list_incidents"), QStringLiteral("list down"), QStringLiteral("XX000"));
    openDashboard();
    EXPECT_EQ(dashboard->findChildren<OfficeIncidentsKpiTile *>().size(), 8);
    // The failure's own text, with nothing put before it.
    EXPECT_TRUE(cardMessage(dashboard.get()).startsWith("PostgrestException(message: list down"))
        << cardMessage(dashboard.get()).toStdString();

    refuse(QStringLiteral("get_incident_dashboard_summary"), QStringLiteral("summary down"),
           QStringLiteral("XX000"));
    dashboard.reset();
    openDashboard();
    EXPECT_EQ(dashboard->findChildren<OfficeIncidentsKpiTile *>().size(), 0);
    // The failed summary takes the whole page: one card, no tiles, and no second card for the
    // list.
    EXPECT_EQ(cardMessages(dashboard.get()).size(), 1);
    EXPECT_TRUE(cardMessage(dashboard.get()).startsWith("PostgrestException(message: summary down"))
        << cardMessage(dashboard.get()).toStdString();
}

TEST_F(OfficeIncidentsScreensTest, ARowOpensTheIncidentOverTheDashboardAndBackReturnsToIt)
{
    // The fixture's recorders are taken out, since here the navigation has to reach the real
    // router.
    OfficeNavigation::setPushHandler({});
    OfficeNavigation::setBackHandler({});
    platform::Router router({OfficeShellRoute::node()});
    platform::ui::RouterView view(router);
    view.resize(1280, 900);
    router.go(QStringLiteral("/office/incidents"));
    view.show();
    auto *page = qobject_cast<OfficeIncidentsDashboardScreen *>(view.currentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return listSettled(page); }));
    // Kept to prove later that coming back sends exactly one more request for the summary.
    const qsizetype summaries = sentTo(QStringLiteral("get_incident_dashboard_summary")).size();

    QTest::mouseClick(page->findChildren<QAbstractButton *>("incidentRow").value(0),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        return router.currentLocation() == QStringLiteral("/office/incident/") + kNearMiss;
    }));
    auto *opened = qobject_cast<OfficeIncidentDetailScreen *>(view.currentPage());
    ASSERT_NE(opened, nullptr);
    // The location changes before the incident has loaded, so the page's data is waited for
    // separately.
    ASSERT_TRUE(pumpUntil([&] { return opened->shownData().has_value(); }));

    // Reads the status chips from the dashboard's rows, also while the detail page covers it. This
    // works because the dashboard is kept alive beneath.
    const auto statuses = [&page] {
        QStringList shown;
        for (const QAbstractButton *row : page->findChildren<QAbstractButton *>("incidentRow")) {
            for (const OfficeIncidentsStatusChip *chip :
                 row->findChildren<OfficeIncidentsStatusChip *>())
                shown.append(chip->text());
        }
        return shown;
    };
    // Proves that the status is there to begin with; without this the later check for its absence
    // could pass on a list that never had it.
    ASSERT_EQ(statuses().count(QStringLiteral("Submitted")), 1);
    // While the incident is open it moves on, as another office user would move it.
    Json snapshot = backend().snapshot();
    // Changes the stored row and restores the whole snapshot, so no request goes out from either
    // page. The dashboard can learn of the change only by reading again.
    for (Json &row : snapshot["tables"]["incidents"]) {
        if (platform::json::stringAt(row, "id") == kNearMiss)
            row["status"] = "closed";
    }
    backend().restore(snapshot);

    QTest::mouseClick(opened->findChild<QPushButton *>("backButton"), Qt::LeftButton);
    ASSERT_TRUE(
        pumpUntil([&] { return router.currentLocation() == QStringLiteral("/office/incidents"); }));
    EXPECT_EQ(view.currentPage(), page) << "the same dashboard, not a new one";
    // Come back to, it reads again and shows what changed while it was covered.
    ASSERT_TRUE(pumpUntil([&] {
        return sentTo(QStringLiteral("get_incident_dashboard_summary")).size() == summaries + 1
            && listSettled(page) && statuses().count(QStringLiteral("Submitted")) == 0;
    })) << statuses().join('|').toStdString();
    // TearDown puts back only the push and back handlers, so go and pop are cleared here, before
    // the router they might reach goes out of scope.
    OfficeNavigation::setGoHandler({});
    OfficeNavigation::setPopHandler({});
}

TEST_F(OfficeIncidentsScreensTest, TheDetailShowsEverySectionOfTheIncident)
{
    openDetail(kNearMiss);
    ASSERT_TRUE(detail->shownData().has_value());
    auto *header = detail->findChild<QWidget *>("incidentsPageHeader");
    ASSERT_NE(header, nullptr);
    QStringList headerTexts;
    for (const QLabel *label : header->findChildren<QLabel *>())
        headerTexts.append(label->text());
    EXPECT_TRUE(headerTexts.contains("Near miss")) << headerTexts.join('|').toStdString();
    EXPECT_EQ(detail->findChild<OfficeIncidentsStatusChip *>()->text(), "Submitted");
    EXPECT_EQ(detail->findChild<QLabel *>("incidentDescription")->text(),
              "Pedestrian stepped out at the gate");
    EXPECT_EQ(detail->findChild<QLabel *>("factValue")->text(), "Gate camera footage kept");
    EXPECT_EQ(sectionRows("evidenceSection"), QStringList{"gate.jpg"});
    EXPECT_EQ(
        sectionRows("witnessesSection"),
        (QStringList{"Wendy Witness / He ran out", "Tel Only / 07700 900123", "Nameless Details"}));
    EXPECT_EQ(sectionRows("thirdPartiesSection"), QStringList{"Tom Third / XY34 ZZZ"});
    // The author's name falls back to the id, so the row reads "Called Amy / " and then the office
    // user's id.
    EXPECT_EQ(sectionRows("notesSection"), QStringList{"Called Amy / " + office})
        << "the office member has no workplace profile, so the author id shows";

    // Reads the section's labels in one flat list, in which each title is followed by the label
    // with its time and detail.
    QStringList timeline;
    for (const QLabel *label :
         detail->findChild<QWidget *>("timelineSection")->findChildren<QLabel *>())
        timeline.append(label->text());
    // Newest first: each title over its time and detail (the notes, else the new status).
    const qsizetype note = timeline.indexOf(QStringLiteral("noteAdded"));
    const qsizetype change = timeline.indexOf(QStringLiteral("statusChanged"));
    // The later note must come before the earlier status change. Since note is at least 0, a
    // change that was not found, at -1, fails here too.
    ASSERT_TRUE(note >= 0 && change > note) << timeline.join('|').toStdString();
    // Only the end of the line is compared, so the check doesn't depend on how the time before it
    // is written.
    EXPECT_TRUE(timeline.value(note + 1).endsWith(QStringLiteral(" · Called Amy")));
    EXPECT_TRUE(timeline.value(change + 1).endsWith(QStringLiteral(" · submitted")));
}

TEST_F(OfficeIncidentsScreensTest, AnIncidentWithoutRecordsShowsTheEmptyTexts)
{
    openDetail(kClosed);
    EXPECT_EQ(sectionRows("evidenceSection"), QStringList{"No attachments uploaded."});
    EXPECT_EQ(sectionRows("witnessesSection"), QStringList{"No witnesses recorded."});
    EXPECT_EQ(sectionRows("thirdPartiesSection"), QStringList{"No third parties recorded."});
    EXPECT_EQ(sectionRows("notesSection"), QStringList{});
    // This incident has no description, so the card that would hold it is left out.
    EXPECT_EQ(detail->findChild<QWidget *>("incidentSummaryCard"), nullptr);
}

TEST_F(OfficeIncidentsScreensTest, StatusButtonsLeaveOutTheStatusTheIncidentHas)
{
    struct Case
    {
        QString id;
        QStringList actions;
    };
    // Each incident lacks the button for its own status, so the closed one has no closeButton. The
    // archived one is the exception: it still offers archiveButton, and so shows the full set, as
    // the submitted one does.
    const Case cases[] = {
        {kNearMiss,
         {"backButton", "startInvestigationButton", "requestInformationButton",
          "markResolvedButton", "closeButton", "archiveButton", "addNoteButton"}},
        {kInvestigated,
         {"backButton", "requestInformationButton", "markResolvedButton", "closeButton",
          "archiveButton", "addNoteButton"}},
        {kClosed,
         {"backButton", "startInvestigationButton", "requestInformationButton",
          "markResolvedButton", "archiveButton", "addNoteButton"}},
        {kArchived,
         {"backButton", "startInvestigationButton", "requestInformationButton",
          "markResolvedButton", "closeButton", "archiveButton", "addNoteButton"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        openDetail(c.id);
        // Stops if the incident didn't open, and names the error; the missing buttons would
        // otherwise look like a wrong set.
        ASSERT_TRUE(detail->shownData().has_value()) << cardMessage(detail.get()).toStdString();
        EXPECT_EQ(offeredActions(), c.actions);
    }
}

TEST_F(OfficeIncidentsScreensTest, AStatusChangeReloadsAndArchivingKeepsTheShownStatus)
{
    openDetail(kNearMiss);
    runAction("startInvestigationButton");
    EXPECT_EQ(detail->findChild<OfficeIncidentsStatusChip *>()->text(), "Investigation");
    EXPECT_EQ(sentTo(QStringLiteral("update_incident_status")).back()["p_status"],
              Json("investigation"));

    // Taken after the first action, whose own reload is thus not counted. Any growth from here
    // would come from archiving.
    const qsizetype loads = sentTo(QStringLiteral("list_incidents")).size();
    runAction("archiveButton");
    EXPECT_EQ(detail->findChild<OfficeIncidentsStatusChip *>()->text(), "Investigation");
    // Has to come before the call below, which itself sends list_incidents and would raise the
    // count.
    EXPECT_EQ(sentTo(QStringLiteral("list_incidents")).size(), loads) << "no reload";
    // The page still shows the old status, so the archiving is checked in the backend. The last
    // argument asks for archived incidents too, without which the incident would not be in the
    // answer.
    const QList<Incident> all = awaitTask(IncidentService().listIncidents(
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true));
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const Incident &i) {
                                return i.id == kNearMiss && i.status == IncidentStatus::archived;
                            }),
              1);
}

TEST_F(OfficeIncidentsScreensTest, ANoteIsTrimmedAndANoteOfSpacesAddsNothing)
{
    openDetail(kNearMiss);
    // Spaces alone count as no note: the dialog is asked, but nothing is sent and nothing is
    // reloaded.
    dialogs.answerText(QStringLiteral("   "));
    const qsizetype loads = sentTo(QStringLiteral("list_incidents")).size();
    runAction("addNoteButton");
    EXPECT_TRUE(sentTo(QStringLiteral("add_incident_note")).isEmpty());
    EXPECT_EQ(sentTo(QStringLiteral("list_incidents")).size(), loads);
    ASSERT_EQ(dialogs.textQuestions().size(), 1);
    EXPECT_EQ(dialogs.textQuestions()[0].title, QStringLiteral("Investigation note"));
    EXPECT_EQ(dialogs.textQuestions()[0].hint, QStringLiteral("Note"));
    EXPECT_EQ(dialogs.textQuestions()[0].lines, 4);

    // No value stands for a dialog that was cancelled, as opposed to one confirmed with blank
    // text.
    dialogs.answerText(std::nullopt);
    runAction("addNoteButton");
    EXPECT_TRUE(sentTo(QStringLiteral("add_incident_note")).isEmpty()) << "cancelled";

    dialogs.answerText(QStringLiteral("  Footage reviewed  "));
    runAction("addNoteButton");
    // The spaces at both ends are gone before the note is sent, not only when it is shown.
    EXPECT_EQ(sentOnceTo(QStringLiteral("add_incident_note"))["p_body"], Json("Footage reviewed"));
    // The new note comes after the seeded one, and it is on the page because a successful note
    // reloads it.
    EXPECT_EQ(sectionRows("notesSection"),
              (QStringList{"Called Amy / " + office, "Footage reviewed / " + office}));
}

TEST_F(OfficeIncidentsScreensTest, AFailedActionShowsItsSentenceAndKeepsThePage)
{
    // Pairs the backend function to refuse with the button that calls it, and with a direct call
    // that fails in the same way and so supplies the expected sentence.
    struct Case
    {
        const char *function;
        const char *button;
        std::function<QCoro::Task<>()> direct;
    };
    IncidentService service;
    // The lambdas are coroutines that reach their captures through the lambda object itself. They
    // stay in this array until the test ends, so a running call never outlives them.
    const Case cases[] = {
        {"update_incident_status", "closeButton",
         [&]() -> QCoro::Task<> {
             co_await service.updateIncidentStatus(kNearMiss, IncidentStatus::closed);
         }},
        {"archive_incident", "archiveButton",
         [&]() -> QCoro::Task<> { co_await service.archiveIncident(kNearMiss); }},
        {"add_incident_note", "addNoteButton",
         [&]() -> QCoro::Task<> { co_await service.addNote(QStringLiteral("x"), kNearMiss); }},
    };
    openDetail(kNearMiss);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.function);
        refuse(QString::fromLatin1(c.function), QStringLiteral("Incident is locked."),
               QStringLiteral("P0001"));
        const QString sentence = testsupport::stateFailureText([&] { awaitTask(c.direct()); });
        // An answer beginning with '<' stands for no usable sentence, and comparing the snack bar
        // with it would prove nothing.
        ASSERT_FALSE(sentence.startsWith('<')) << sentence.toStdString();
        // Only the note asks for a text, so an answer is queued for that case alone and none is
        // left over for the others.
        if (QString::fromLatin1(c.button) == QLatin1String("addNoteButton"))
            dialogs.answerText(QStringLiteral("Footage reviewed"));
        // Counted after the direct call and just before the click, so that only what the button
        // causes can change it.
        const qsizetype loads = sentTo(QStringLiteral("list_incidents")).size();
        runAction(c.button);
        EXPECT_EQ(snack(detail->window()), sentence);
        EXPECT_EQ(sentTo(QStringLiteral("list_incidents")).size(), loads);
        ASSERT_TRUE(detail->shownData().has_value());
        // All three cases run on the same page and the status stays Submitted throughout, since
        // none of the refused actions may alter what is shown.
        EXPECT_EQ(detail->findChild<OfficeIncidentsStatusChip *>()->text(), "Submitted");
    }
}

TEST_F(OfficeIncidentsScreensTest, AnUnknownOrEmptyIdFailsUnderAHeaderThatStillGoesBack)
{
    for (const QString &id : {QString(), QStringLiteral("1d000000-0000-4000-8000-0000000000ff")}) {
        SCOPED_TRACE(id.toStdString());
        openDetail(id);
        EXPECT_EQ(cardMessage(detail.get()), QStringLiteral("Bad state: Incident not found."));
        // backs goes on counting over both rounds, so the check is for one more than before and
        // not for a fixed number.
        const int before = backs;
        QTest::mouseClick(detail->findChild<QPushButton *>("backButton"), Qt::LeftButton);
        EXPECT_EQ(backs, before + 1);
    }
}

TEST_F(OfficeIncidentsScreensTest, APageLeftWhileLoadingDropsItsAnswers)
{
    // Both pages are made and deleted without returning to the event loop in between, so no answer
    // can have reached them while they lived.
    detail = std::make_unique<OfficeIncidentDetailScreen>(
        kNearMiss, OfficeIncidentDetailScreen::Options{.dialogs = &dialogs}, nullptr);
    dashboard = std::make_unique<OfficeIncidentsDashboardScreen>();
    detail.reset();
    dashboard.reset();
    // The answers arrive with no page to take them.
    ASSERT_TRUE(pumpUntil([&] { return sentTo(QStringLiteral("list_incidents")).size() == 2; }));
    // One more turn of the event loop lets the late answers be delivered. A page that still took
    // them would be used after its deletion.
    QTest::qWait(0);
    // A dashboard opened afterwards must load as usual, with the four incidents that are not
    // archived.
    openDashboard();
    EXPECT_EQ(rowTitles(dashboard.get()).size(), 4);
}

} // namespace

} // namespace office_incidents_screens_test
