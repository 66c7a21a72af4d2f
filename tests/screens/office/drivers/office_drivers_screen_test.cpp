/*
 * These tests drive the office drivers directory, its hub page and the work availability page
 * through real widgets, with a backend the tests seed, refuse or script. A test seeds rows first,
 * then shows a page and waits until the loaded content is visible, because loading finishes in
 * later turns of the event loop. It then clicks or types as a user would and compares labels, the
 * table model, the backend's rows and the logged requests. The fixture holds what these steps
 * share: the page under test, the scripted dialog answers, the visited locations and the failures
 * that reached the detached runner.
 */
#include "screens/office/drivers/office_drivers_screen.h"

#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/registry/platform_services.h"
#include "platform/services/outward_services.h"
#include "platform/time/clock.h"
#include "screens/office/drivers/office_drivers_hub_screen.h"
#include "screens/office/drivers/office_drivers_table_model.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/manual_time.h"
#include "support/office_shell_host.h"
#include "support/page_checks.h"
#include "support/phone_width.h"
#include "support/scripted_dialogs.h"
#include "widgets/async_state_card.h"
#include "widgets/office_shell_scope.h"

namespace office_drivers_screen_test {

using testsupport::kCompany;
using testsupport::pumpUntil;

// Collects the side effects of a page so a test can assert on them: navigation goes to visited,
// unhandled background failures to detachedFailures, and questions to the scripted dialogs. Both
// handlers are process-wide, so SetUp and TearDown must stay a matching pair.
class OfficeDriversScreenTest : public testsupport::SignedInBackendFixture
{
protected:
    // Three drivers and one office member. Cal is the inactive one, which gives the expected
    // counts: 3 drivers, 2 active. The lower-case "ben" is deliberate test data: plain character
    // order would put it after "Cal", while the directory is expected to list it between Amy and
    // Cal. Changing these rows changes counts and row numbers in many tests below.
    void seedWorkplace() override
    {
        for (const auto &[id, name, email, role, active] :
             {std::tuple{office, "Olive Office", "olive@alpha.example", "office", true},
              std::tuple{amy, "Amy Driver", "amy@alpha.example", "driver", true},
              std::tuple{ben, "ben Driver", "ben@alpha.example", "driver", true},
              std::tuple{cal, "Cal Driver", "cal@alpha.example", "driver", false}}) {
            seed(QStringLiteral("company_user_profiles"),
                 Json{{"user_id", id},
                      {"company_id", kCompany},
                      {"role", role},
                      {"display_name", name},
                      {"email", email},
                      {"active", active}});
        }
    }

    // The base fixture is set up first. setGoHandler hands back the handler it replaces, which is
    // kept so that TearDown can restore it. Both new handlers capture this fixture, so they must
    // not outlive it.
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        previousGo = OfficeNavigation::setGoHandler(
            [this](const QString &location) { visited.append(location); });
        // Failures are stored as the text a user would see, not as exceptions, so tests can
        // compare whole sentences.
        platform::setDetachedFailureHandler([this](std::exception_ptr error, const QString &) {
            detachedFailures.append(UserFacingError::from(error));
        });
    }

    // The pages go first, while the handlers and the base fixture they may still reach are in
    // place. The handlers that capture this fixture are replaced next, and the base fixture is
    // torn down last.
    void TearDown() override
    {
        screen.reset();
        hub.reset();
        platform::setDetachedFailureHandler({});
        platform::PlatformServices::reset();
        OfficeNavigation::setGoHandler(previousGo);
        SignedInBackendFixture::TearDown();
    }

    // Builds the directory at desktop size and returns once its table is showing. Rows and
    // refusals meant for the first load must be in place before this call. The function returns
    // void because ASSERT_TRUE needs that.
    void open(bool embedded = false)
    {
        OfficeDriversScreen::Options options;
        options.embedded = embedded;
        options.dialogs = &dialogs;
        screen = std::make_unique<OfficeDriversScreen>(std::move(options), nullptr);
        screen->resize(1400, 900);
        testsupport::standInOfficeShell(screen.get());
        screen->show();
        ASSERT_TRUE(waitForTable());
    }

    // The table pointer is tested before its visibility because table() may be null until a load
    // has delivered rows. It also serves after a refresh, when the table has to come back.
    bool waitForTable()
    {
        return pumpUntil([&] { return screen->table() && screen->table()->isVisible(); });
    }

    // Reads the model, not the painted cells, so the result is the filtered and sorted list in row
    // order. A name's position here is therefore its table row, which clickSwitch relies on.
    QStringList listedNames() const
    {
        QStringList names;
        for (const AppUser &driver : screen->model()->drivers())
            names.append(driver.displayName);
        return names;
    }

    // The switch is painted by the delegate and is no widget of its own, so the click is aimed by
    // geometry: name to row, row to the actions cell, cell to the switch's rectangle. visualRect
    // gives viewport coordinates, so the event must go to the viewport and not to the table. A
    // name that is filtered out gives row -1 and fails the assertion.
    void clickSwitch(const QString &name)
    {
        const int row = int(listedNames().indexOf(name));
        ASSERT_GE(row, 0);
        const QRect cell = screen->table()->visualRect(
            screen->model()->index(row, OfficeDriversTableModel::actionsColumn));
        QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {},
                          OfficeDriversDelegate::switchRect(cell).center());
    }

    // Segments of one filter share an object name, so the visible label tells them apart. Returns
    // null when no button carries that exact text.
    QPushButton *segment(const QString &objectName, const QString &label) const
    {
        for (QPushButton *button : screen->findChildren<QPushButton *>(objectName)) {
            if (button->text() == label)
                return button;
        }
        return nullptr;
    }

    // Searches from the window, since a snack bar need not be a child of the screen. When several
    // bars exist, the last one found wins; with none, the text is empty, which tests use to mean
    // that nothing has been said yet.
    QString snack() const
    {
        QString text;
        for (QFrame *bar : screen->window()->findChildren<QFrame *>(QStringLiteral("snackBar"))) {
            if (auto *label = bar->findChild<QLabel *>())
                text = label->text();
        }
        return text;
    }

    QList<QWidget *> invitationCards() const
    {
        return screen->findChildren<QWidget *>(QStringLiteral("invitationCard"));
    }

    static QString labelIn(QWidget *card, const char *name)
    {
        auto *label = card->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    // Counts log entries whose path contains the given part. The log runs on from the page's first
    // load, so a test that wants to prove that nothing was sent clears it just before the action.
    qsizetype requestsTo(const QString &pathPart)
    {
        qsizetype count = 0;
        for (const localbackend::LoggedRequest &request : backend().requestLog())
            count += request.path.contains(pathPart) ? 1 : 0;
        return count;
    }

    // Reads the stored row, not the screen, so a test can tell what was saved from what is
    // displayed. A row without an "active" value counts as active, and an unknown user gives
    // false.
    bool isActiveInBackend(const QString &userId)
    {
        for (const Json &row : backend().rows(QStringLiteral("company_user_profiles"))) {
            if (platform::json::stringAt(row, "user_id") == userId)
                return row.value("active", true);
        }
        return false;
    }

    // Declared before the pages because their options hold a pointer to it: members are destroyed
    // in reverse order, so the dialogs outlive both pages.
    testsupport::ScriptedDialogs dialogs;
    std::unique_ptr<OfficeDriversScreen> screen;
    std::unique_ptr<OfficeDriversHubScreen> hub;
    QStringList visited;
    QStringList detachedFailures;
    OfficeNavigation::GoHandler previousGo;
};

TEST_F(OfficeDriversScreenTest, TheStandalonePageListsEveryDriverAndARowOpensTheProfile)
{
    open();
    EXPECT_EQ(screen->accountFilter(), OfficeDriverActiveFilter::all);
    EXPECT_EQ(listedNames(), QStringList({"Amy Driver", "ben Driver", "Cal Driver"}));
    auto *subtitle = screen->findChild<QLabel *>(QStringLiteral("overviewSubtitleLabel"));
    ASSERT_NE(subtitle, nullptr);
    // The dot-separated totals cover the whole directory. Cal is inactive, so 3 drivers leave 2
    // active, and the Inactive filter below keeps both numbers and merely adds "1 shown".
    EXPECT_EQ(subtitle->text(), QStringLiteral("3 drivers \u00b7 2 active"));
    EXPECT_EQ(screen->model()->index(2, OfficeDriversTableModel::accountColumn).data().toString(),
              QStringLiteral("Removed"));
    // No activity has been seeded for Amy, so her cell holds a dash instead of being blank.
    EXPECT_EQ(screen->model()->index(0, OfficeDriversTableModel::activityColumn).data().toString(),
              QStringLiteral("\u2014"));

    QTest::mouseClick(segment(QStringLiteral("accountFilterButton"), QStringLiteral("Inactive")),
                      Qt::LeftButton);
    EXPECT_EQ(listedNames(), QStringList({"Cal Driver"}));
    EXPECT_EQ(subtitle->text(), QStringLiteral("3 drivers \u00b7 2 active \u00b7 1 shown"));
    // The search works on top of the Inactive filter, which stays on. Clearing the field therefore
    // brings back Cal alone, and row 0 in the click below is Cal, not Amy.
    QTest::keyClicks(screen->searchField(), QStringLiteral("nobody"));
    auto *noMatch = screen->findChild<AsyncStateCard *>(QStringLiteral("noMatchCard"));
    ASSERT_NE(noMatch, nullptr);
    EXPECT_TRUE(noMatch->isVisible());
    screen->searchField()->clear();

    const QRect name = screen->table()->visualRect(
        screen->model()->index(0, OfficeDriversTableModel::contactColumn));
    // The click lands in the contact column, away from the switch in the actions column, and so
    // opens the profile.
    QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {}, name.center());
    EXPECT_EQ(visited, QStringList({"/office/driver/" + cal}));
}

TEST_F(OfficeDriversScreenTest, TheHubEmbedsTheDirectoryOnActiveWithSixShortcuts)
{
    OfficeDriversScreen::Options options;
    options.dialogs = &dialogs;
    hub = std::make_unique<OfficeDriversHubScreen>(std::move(options), nullptr);
    hub->resize(1400, 1000);
    testsupport::standInOfficeShell(hub.get());
    hub->show();
    OfficeDriversScreen *directory = hub->directory();
    ASSERT_TRUE(pumpUntil([&] { return directory->table() && directory->table()->isVisible(); }));
    // Unlike the standalone page, which starts on all accounts, the hub starts on active ones.
    // That leaves Amy and ben, hence two rows.
    EXPECT_EQ(directory->accountFilter(), OfficeDriverActiveFilter::active);
    EXPECT_EQ(directory->model()->rowCount(), 2);
    // Inside the hub the directory offers driver invitations but no office ones, and it drops the
    // subtitle with the totals.
    EXPECT_EQ(hub->findChild<QPushButton *>(QStringLiteral("inviteOfficeButton")), nullptr);
    EXPECT_NE(hub->findChild<QPushButton *>(QStringLiteral("inviteDriverButton")), nullptr);
    EXPECT_EQ(directory->findChild<QLabel *>(QStringLiteral("overviewSubtitleLabel")), nullptr);
    QStringList titles;
    for (const OfficeHubEntry &entry : OfficeDriversHubScreen::shortcuts())
        titles.append(entry.title);
    // The list comparison pins the order of the shortcuts as well as their titles.
    EXPECT_EQ(titles,
              QStringList({"Driver compliance", "Driver documents", "Driver notes",
                           "Driver availability", "Zero-hours availability", "Incidents"}));
}

TEST_F(OfficeDriversScreenTest, InsideTheHubTheTableShowsEveryRowAndThePageScrollsInstead)
{
    OfficeDriversScreen::Options options;
    options.dialogs = &dialogs;
    hub = std::make_unique<OfficeDriversHubScreen>(std::move(options), nullptr);
    hub->resize(1280 - 248, 700);
    testsupport::standInOfficeShell(hub.get());
    hub->show();
    OfficeDriversScreen *directory = hub->directory();
    ASSERT_TRUE(pumpUntil([&] { return directory->table() && directory->table()->isVisible(); }));
    // Sizes settle in queued layout events after the table first appears, so they are drained
    // before anything is measured.
    testsupport::drainEvents();
    testsupport::saveShotIfAsked(hub.get(), QStringLiteral("drivers_hub_table"));
    QTableView *table = directory->table();
    ASSERT_EQ(directory->model()->rowCount(), 2);
    EXPECT_EQ(table->verticalScrollBar()->maximum(), 0) << "no box scrolling inside the page";
    // visualRect counts from the top of the viewport, which sits below the column header. Adding
    // the viewport's y turns the value into table coordinates, so it can be compared with the
    // table's full height.
    const int lastRowBottom
        = table->visualRect(directory->model()->index(1, 0)).bottom() + table->viewport()->y();
    EXPECT_LE(lastRowBottom, table->height());
    // Narrower than its columns, the table scrolls sideways and still shows its last row whole.
    hub->resize(700, 700);
    testsupport::drainEvents();
    // Makes sure the narrow case is real: without columns wider than the viewport there would be
    // no sideways scrolling to test. The horizontal bar takes height from the viewport, so the
    // last row is now measured against the viewport itself.
    ASSERT_GT(table->horizontalHeader()->length(), table->viewport()->width());
    EXPECT_EQ(table->verticalScrollBar()->maximum(), 0);
    EXPECT_LE(table->visualRect(directory->model()->index(1, 0)).bottom(),
              table->viewport()->height());
}

TEST_F(OfficeDriversScreenTest, TheStandaloneTableShowsEveryDriverAndThePageScrollsInstead)
{
    // Five more drivers join the seeded three, giving 8 rows with the last at index 7. Starting at
    // 40 keeps the inserted number at two digits, so the ids run from ...40 to ...44 and all have
    // the same length. They are seeded before open() so that the first load includes them.
    for (int i = 0; i < 5; ++i) {
        seed(QStringLiteral("company_user_profiles"),
             Json{{"user_id", QStringLiteral("7a1d0c55-0000-4000-8000-0000000000%1").arg(i + 40)},
                  {"company_id", kCompany},
                  {"role", "driver"},
                  {"display_name", QStringLiteral("Extra Driver %1").arg(i)},
                  {"email", QStringLiteral("extra%1@alpha.example").arg(i)},
                  {"active", true}});
    }
    open();
    // The list page in a 1280 x 800 window beside the sidebar and under the top bar.
    screen->resize(1280 - 248, 800 - 150);
    testsupport::drainEvents();
    QTableView *table = screen->table();
    ASSERT_EQ(screen->model()->rowCount(), 8);
    EXPECT_EQ(table->verticalScrollBar()->maximum(), 0) << "no box scrolling inside the page";
    const int lastRowBottom = table->visualRect(screen->model()->index(7, 0)).bottom();
    EXPECT_LE(lastRowBottom, table->viewport()->height());
    auto *page = screen->findChild<QScrollArea *>(QStringLiteral("officePageScroll"));
    ASSERT_NE(page, nullptr);
    // Together with the zero maximum of the table's own bar, this shows where the overflow went:
    // the 650 pixel high page scrolls, the table does not.
    EXPECT_GT(page->verticalScrollBar()->maximum(), 0) << "the page scrolls as a whole";
}

TEST_F(OfficeDriversScreenTest, TheToolbarsControlsShareARowFromAThousandPixelsAndStackBelow)
{
    open();
    auto *controls = screen->findChild<QWidget *>(QStringLiteral("toolbarControls"));
    ASSERT_NE(controls, nullptr);
    testsupport::drainEvents();
    // The breakpoint is about the toolbar's width, not the screen's, so the space around the
    // toolbar is measured once and added back. If the toolbar were 1352 wide on the 1400 screen,
    // besides would be 48 and placed(1000) would resize the screen to 1048.
    const int besides = screen->width() - controls->width();
    const auto placed = [&](int toolbarWidth) {
        screen->resize(besides + toolbarWidth, 900);
        testsupport::drainEvents();
        QWidget *account = controls->findChild<QWidget *>(QStringLiteral("accountFilterControl"));
        QWidget *shift = controls->findChild<QWidget *>(QStringLiteral("shiftFilterControl"));
        // The lambda returns a string, so an ASSERT macro cannot be used in it. The expectation
        // records the failure and the early return avoids using a null pointer.
        EXPECT_TRUE(account && shift);
        if (!account || !shift)
            return QString();
        // Confirms that the space beside the toolbar stayed the same after the resize. Otherwise
        // the widths below would not be the ones really tested.
        EXPECT_EQ(controls->width(), toolbarWidth);
        // One row means equal tops with the shift filter starting beyond the account filter's
        // right edge. Stacked means it starts below the account filter's bottom edge at the same
        // left edge. Any other arrangement, such as an overlap, is reported as "neither".
        if (account->y() == shift->y() && shift->x() > account->geometry().right())
            return QStringLiteral("one row");
        if (shift->y() > account->geometry().bottom() && shift->x() == account->x())
            return QStringLiteral("stacked");
        return QStringLiteral("neither");
    };
    // 1000 and 999 sit on the two sides of the breakpoint. The last call widens the toolbar again
    // after it was stacked, which proves that the layout also returns to one row.
    EXPECT_EQ(placed(1000), QStringLiteral("one row"));
    EXPECT_EQ(placed(999), QStringLiteral("stacked"));
    EXPECT_EQ(placed(1200), QStringLiteral("one row"));
}

TEST_F(OfficeDriversScreenTest, PendingInvitationsShowCodeAndExpiryAndCopyOrShareTheirCode)
{
    // Expiry times are shown in the device's zone, so it is fixed here. In June London is one hour
    // ahead of UTC, so 23:30 on 1 June becomes 00:30 on 2 June: the date changes as well as the
    // hour.
    platform::Clock::setDeviceTimeZone(QTimeZone("Europe/London"));
    // Four invitations are stored but two are pending: one is switched off and one has been
    // accepted by Amy. The card numbers below rely on Sam's invitation coming first; the planner's
    // has an empty name, an office role and no expiry, to exercise the fallbacks.
    seed(QStringLiteral("driver_invites"),
         Json::array({Json{{"company_id", kCompany},
                           {"email", "sam@new.example"},
                           {"display_name", "Sam New"},
                           {"code", "QV-SAM1"},
                           {"created_at", "2026-06-02T09:00:00Z"},
                           {"expires_at", "2020-06-01T23:30:00.123456Z"}},
                      Json{{"company_id", kCompany},
                           {"email", "planner@new.example"},
                           {"display_name", ""},
                           {"code", "QV-OFF1"},
                           {"created_at", "2026-06-01T09:00:00Z"},
                           {"membership_role", "office"}},
                      Json{{"company_id", kCompany},
                           {"email", "gone@new.example"},
                           {"code", "QV-GONE"},
                           {"is_active", false}},
                      Json{{"company_id", kCompany},
                           {"email", "joined@new.example"},
                           {"code", "QV-JOIN"},
                           {"accepted_by", amy}}}));
    // The test keeps a share of both recorders so it can read what the page sent to them. TearDown
    // resets the platform services afterwards.
    auto clipboard = std::make_shared<platform::RecordingClipboard>();
    platform::PlatformServices::setClipboard(clipboard);
    auto sheet = std::make_shared<platform::RecordingShareSheet>();
    platform::PlatformServices::setShareSheet(sheet);
    open();
    ASSERT_TRUE(pumpUntil([&] { return invitationCards().size() == 2; }));
    const QList<QWidget *> cards = invitationCards();
    EXPECT_EQ(labelIn(cards[0], "invitationTitleLabel"), QStringLiteral("Sam New"));
    EXPECT_EQ(labelIn(cards[0], "invitationCodeLabel"), QStringLiteral("Code: QV-SAM1"));
    EXPECT_EQ(labelIn(cards[0], "invitationExpiryLabel"),
              QStringLiteral("Expires: 02/06/2020 00:30"));
    EXPECT_EQ(labelIn(cards[0], "invitationExpiredChip"), QStringLiteral("Expired"));
    EXPECT_EQ(labelIn(cards[1], "invitationExpiredChip"), QStringLiteral("<none>"));
    // With an empty display name the address becomes the title. The contact line still shows the
    // address and adds the role, and without an expiry date both the expiry line and the expired
    // chip are left out.
    EXPECT_EQ(labelIn(cards[1], "invitationTitleLabel"), QStringLiteral("planner@new.example"));
    EXPECT_EQ(labelIn(cards[1], "invitationContactLabel"),
              QStringLiteral("planner@new.example \u00b7 Office"));
    EXPECT_EQ(labelIn(cards[1], "invitationExpiryLabel"), QStringLiteral("<none>"));

    QTest::mouseClick(cards[0]->findChild<QToolButton *>(QStringLiteral("copyCodeButton")),
                      Qt::LeftButton);
    // Waiting for the message first makes the clipboard check meaningful, since the copy has been
    // carried out by then. The clipboard must hold the bare code, without the "Code: " prefix of
    // the label.
    ASSERT_TRUE(pumpUntil([&] { return snack() == QStringLiteral("Invite code copied"); }));
    EXPECT_EQ(clipboard->texts(), QStringList({"QV-SAM1"}));
    QTest::mouseClick(cards[1]->findChild<QToolButton *>(QStringLiteral("shareInviteButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return sheet->shared().size() == 1; }));
    EXPECT_TRUE(sheet->shared().front().contains(QStringLiteral("your workplace")));
    EXPECT_TRUE(sheet->shared().front().contains(QStringLiteral("QV-OFF1")));
    platform::Clock::reset();
}

TEST_F(OfficeDriversScreenTest, ManyInvitationsKeepTheirHeightAndTheWholeListPageScrolls)
{
    Json invites = Json::array();
    for (int i = 0; i < 6; ++i) {
        invites.push_back(Json{{"company_id", kCompany},
                               {"email", QStringLiteral("new%1@new.example").arg(i)},
                               {"display_name", QStringLiteral("New Driver %1").arg(i)},
                               {"code", QStringLiteral("QV-NEW%1").arg(i)},
                               {"created_at", "2026-06-02T09:00:00Z"},
                               {"expires_at", "2099-06-01T23:30:00Z"}});
    }
    seed(QStringLiteral("driver_invites"), invites);
    open();
    ASSERT_TRUE(pumpUntil([&] { return invitationCards().size() == 6; }));
    // The list page in an 800 x 700 window beside the sidebar.
    screen->resize(800 - 248, 700 - 150);
    testsupport::drainEvents();
    testsupport::saveShotIfAsked(screen.get(), QStringLiteral("drivers_list_invitations"));
    for (QWidget *card : invitationCards()) {
        // A card lower than its size hint would mean that the layout squeezed the six cards to fit
        // the window instead of letting the page grow.
        EXPECT_GE(card->height(), card->sizeHint().height()) << "not squeezed";
        EXPECT_EQ(testsupport::silentlyCutLabels(card), QStringList());
        // Walks the lines from top to bottom, and each must start at or below the end of the one
        // before. A label at y 10 with height 18 sets the limit to 28, so the next may start at 28
        // but not at 27. Starting from -1 lets the first label sit at 0, and absent labels are
        // skipped.
        int previousBottom = -1;
        for (const char *name : {"invitationTitleLabel", "invitationContactLabel",
                                 "invitationCodeLabel", "invitationExpiryLabel"}) {
            const auto *label = card->findChild<QLabel *>(QString::fromLatin1(name));
            if (label == nullptr)
                continue;
            EXPECT_GE(label->y(), previousBottom) << name << " overlaps the line above";
            previousBottom = label->y() + label->height();
        }
    }
    EXPECT_GE(screen->table()->height(), screen->table()->minimumHeight());
    auto *page = screen->findChild<QScrollArea *>(QStringLiteral("officePageScroll"));
    ASSERT_NE(page, nullptr);
    EXPECT_GT(page->verticalScrollBar()->maximum(), 0) << "the page scrolls as a whole";
}

TEST_F(OfficeDriversScreenTest, InvitingADriverCreatesItReloadsAndShowsTheCode)
{
    open();
    // Drops the requests of the first load, so the log holds what the invitation causes.
    backend().clearRequestLog();
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("inviteDriverButton")),
                      Qt::LeftButton);
    // The dialog appears in a later turn of the event loop, so it is looked up again on each poll.
    // The pointer lives outside the lambda to be usable once the wait succeeds.
    QDialog *dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        dialog = screen->findChild<QDialog *>(QStringLiteral("inviteDialog"));
        return dialog && dialog->isVisible();
    }));
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("inviteNameEdit")),
                     QStringLiteral(" Dee Driver "));
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("inviteEmailEdit")),
                     QStringLiteral(" Dee@New.Example "));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("createInviteButton")),
                      Qt::LeftButton);
    QDialog *codeDialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        codeDialog = screen->findChild<QDialog *>(QStringLiteral("inviteCodeDialog"));
        return codeDialog && codeDialog->isVisible();
    }));
    const Json sent = sentOnceTo(QStringLiteral("create_driver_invite"));
    EXPECT_EQ(platform::json::stringAt(sent, "p_email"), QStringLiteral("dee@new.example"));
    EXPECT_EQ(platform::json::stringAt(sent, "p_display_name"), QStringLiteral("Dee Driver"));
    // The code travels in the request, so the expected value is read from there and compared with
    // what the dialog shows.
    const QString code = platform::json::stringAt(sent, "p_code");
    EXPECT_EQ(codeDialog->findChild<QLabel *>(QStringLiteral("inviteCodeLabel"))->text(), code);
    EXPECT_EQ(codeDialog->windowTitle(), QStringLiteral("Driver invited"));
    // The new card is awaited while the code dialog is still open, which shows that the list
    // reloads without waiting for Done.
    ASSERT_TRUE(pumpUntil([&] { return invitationCards().size() == 1; }));
    QTest::mouseClick(codeDialog->findChild<QPushButton *>(QStringLiteral("doneButton")),
                      Qt::LeftButton);
    // Waits until no dialog object is left under the screen; a dialog that was merely hidden would
    // still be found.
    EXPECT_TRUE(pumpUntil([&] { return !screen->findChild<QDialog *>(); }));
}

TEST_F(OfficeDriversScreenTest, AnInviteRefusesAnAddressItCannotReadUntilItIsCorrected)
{
    open();
    backend().clearRequestLog();
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("inviteDriverButton")),
                      Qt::LeftButton);
    QDialog *dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        dialog = screen->findChild<QDialog *>(QStringLiteral("inviteDialog"));
        return dialog && dialog->isVisible();
    }));
    auto *email = dialog->findChild<QLineEdit *>(QStringLiteral("inviteEmailEdit"));
    auto *error = dialog->findChild<QLabel *>(QStringLiteral("inviteEmailErrorLabel"));
    auto *create = dialog->findChild<QPushButton *>(QStringLiteral("createInviteButton"));
    testsupport::drainEvents();
    // Two positions are kept because they can move separately. The one inside the dialog changes
    // if the error line pushes the button down, and the one on the screen also changes if the
    // dialog itself grows or moves. One pixel of difference is allowed.
    const QPoint before = create->mapTo(dialog, QPoint());
    const QPoint onScreen = create->mapToGlobal(QPoint());
    QTest::keyClicks(email, QStringLiteral("not-an-email"));
    QTest::mouseClick(create, Qt::LeftButton);
    testsupport::drainEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Enter a valid email address."));
    // The sentence stands on the line kept for it: the button stays under a second press.
    EXPECT_NEAR(create->mapTo(dialog, QPoint()).y(), before.y(), 1);
    EXPECT_NEAR(create->mapToGlobal(QPoint()).y(), onScreen.y(), 1);
    EXPECT_EQ(sentTo(QStringLiteral("create_driver_invite")).size(), 0);

    QTest::keyClicks(email, QStringLiteral("@new.example"));
    EXPECT_FALSE(error->isVisible());
    testsupport::drainEvents();
    EXPECT_NEAR(create->mapToGlobal(QPoint()).y(), onScreen.y(), 1);
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        auto *code = screen->findChild<QDialog *>(QStringLiteral("inviteCodeDialog"));
        return code && code->isVisible();
    }));
    EXPECT_EQ(
        platform::json::stringAt(sentOnceTo(QStringLiteral("create_driver_invite")), "p_email"),
        QStringLiteral("not-an-email@new.example"));
    QTest::mouseClick(screen->findChild<QDialog *>(QStringLiteral("inviteCodeDialog"))
                          ->findChild<QPushButton *>(QStringLiteral("doneButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return !screen->findChild<QDialog *>(); }));
}

TEST_F(OfficeDriversScreenTest, AFailedInviteOrCancelReachesTheDetachedRunnerAndNothingReloads)
{
    // This invitation plays no part in the refused invite; it supplies the card whose cancel
    // button is pressed in the second half.
    seed(QStringLiteral("driver_invites"),
         Json{{"company_id", kCompany}, {"email", "sam@new.example"}, {"code", "QV-SAM1"}});
    open();
    ASSERT_TRUE(pumpUntil([&] { return invitationCards().size() == 1; }));
    refuse(QStringLiteral("create_office_invite"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    backend().clearRequestLog();
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("inviteOfficeButton")),
                      Qt::LeftButton);
    QDialog *dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        dialog = screen->findChild<QDialog *>(QStringLiteral("inviteDialog"));
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Invite office member"));
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("inviteEmailEdit")),
                     QStringLiteral("planner@new.example"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("createInviteButton")),
                      Qt::LeftButton);
    // The failure arrives through the handler installed in SetUp, so this wait also proves that
    // the error was passed on and not swallowed by the page.
    ASSERT_TRUE(pumpUntil([&] { return detachedFailures.size() == 1; }));
    EXPECT_FALSE(detachedFailures.front().isEmpty());
    // A reload would read the profiles again, so the absence of such a request since the log was
    // cleared shows that the directory was left alone.
    EXPECT_EQ(requestsTo(QStringLiteral("company_user_profiles")), 0) << "nothing reloads";

    // With no workplace left in the session the cancel fails before anything is sent.
    session.membership.reset();
    session.user.reset();
    backend().clearRequestLog();
    QTest::mouseClick(
        invitationCards().front()->findChild<QToolButton *>(QStringLiteral("cancelInviteButton")),
        Qt::LeftButton);
    // The first failure is still in the list, so the second makes the count 2 and is read from the
    // back.
    ASSERT_TRUE(pumpUntil([&] { return detachedFailures.size() == 2; }));
    EXPECT_EQ(detachedFailures.back(), QStringLiteral("No active workplace selected."));
    EXPECT_EQ(requestsTo(QStringLiteral("driver_invites")), 0);
}

TEST_F(OfficeDriversScreenTest, CancellingTheAccountQuestionSendsNothingAndKeepsTheSwitch)
{
    open();
    backend().clearRequestLog();
    // The answer is queued before the click so that it is ready when the question is asked.
    dialogs.answer(QStringLiteral("Cancel"));
    clickSwitch(QStringLiteral("Amy Driver"));
    ASSERT_TRUE(pumpUntil([&] { return dialogs.questions().size() == 1; }));
    EXPECT_EQ(dialogs.questions().front().title, QStringLiteral("Set driver inactive?"));
    EXPECT_TRUE(dialogs.questions().front().text.startsWith(
        QStringLiteral("Amy Driver will lose access to PlimSorra")));
    // Lets queued events run once after the answer, so that a request started by mistake has a
    // chance to show up before the check that nothing was sent.
    QTest::qWait(0);
    EXPECT_TRUE(nothingSent());
    EXPECT_TRUE(screen->model()->drivers().front().isActive);
}

TEST_F(OfficeDriversScreenTest, SettingInactiveSaysSoAndTheSwitchMovesOnlyAfterTheReload)
{
    open();
    dialogs.answer(QStringLiteral("Set inactive"));
    clickSwitch(QStringLiteral("Amy Driver"));
    ASSERT_TRUE(pumpUntil([&] { return snack() == QStringLiteral("Amy Driver set inactive."); }));
    // The message comes before the reload has shown anything new.
    EXPECT_TRUE(screen->model()->drivers().front().isActive);
    // At this point the backend already holds the change while the model still shows the old
    // state. The switch therefore follows the reloaded data and not the click.
    EXPECT_FALSE(isActiveInBackend(amy));
    // The wait also asks for a visible table because the reload may take it away for a while, and
    // the second clickSwitch needs real cell positions.
    ASSERT_TRUE(pumpUntil([&] {
        return screen->table() && screen->table()->isVisible()
            && !screen->model()->drivers().front().isActive;
    }));
    // Checked before access is restored, because the restore changes the same profile again and
    // there would no longer be a single request.
    EXPECT_EQ(
        platform::json::stringAt(sentOnceTo(QStringLiteral("update_member_profile")), "p_user_id"),
        amy);

    dialogs.answer(QStringLiteral("Restore access"));
    clickSwitch(QStringLiteral("Amy Driver"));
    // The wording differs from the first message, so a bar left over from the first change cannot
    // satisfy this wait.
    ASSERT_TRUE(pumpUntil([&] { return snack() == QStringLiteral("Amy Driver restored."); }));
    EXPECT_EQ(dialogs.questions().back().title, QStringLiteral("Restore driver access?"));
    ASSERT_TRUE(pumpUntil([&] { return isActiveInBackend(amy); }));
}

TEST_F(OfficeDriversScreenTest, AFailedAccountChangeShowsItsSentenceAndDoesNotReload)
{
    open();
    refuse(QStringLiteral("update_member_profile"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    backend().clearRequestLog();
    dialogs.answer(QStringLiteral("Set inactive"));
    clickSwitch(QStringLiteral("ben Driver"));
    // Nothing has been announced before the click, so the first text to appear belongs to this
    // change. The exact sentence is left open; it must just not claim success.
    ASSERT_TRUE(pumpUntil([&] { return !snack().isEmpty(); }));
    EXPECT_NE(snack(), QStringLiteral("ben Driver set inactive."));
    EXPECT_EQ(requestsTo(QStringLiteral("company_user_profiles")), 0) << "nothing reloads";
    EXPECT_TRUE(screen->table()->isVisible());
}

TEST_F(OfficeDriversScreenTest, AFailedLoadSaysUnableToLoadDriversAndRefreshRetries)
{
    // Taking the company rows away makes the load fail, and the copy lets the test put them back
    // later. The page is built by hand because open() would insist on a table, which cannot appear
    // here.
    const QList<Json> companies = backend().rows(QStringLiteral("companies"));
    backend().clearTable(QStringLiteral("companies"));
    OfficeDriversScreen::Options options;
    options.dialogs = &dialogs;
    screen = std::make_unique<OfficeDriversScreen>(std::move(options), nullptr);
    screen->resize(1400, 900);
    testsupport::standInOfficeShell(screen.get());
    screen->show();
    ASSERT_TRUE(pumpUntil([&] {
        // Visibility matters as well as the text, since the sentence could sit in a label that is
        // currently hidden.
        for (const QLabel *label : screen->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text() == QStringLiteral("Unable to load drivers."))
                return true;
        }
        return false;
    }));
    // Without loaded drivers there are no totals to give, so the subtitle falls back to a general
    // description.
    EXPECT_TRUE(screen->findChild<QLabel *>(QStringLiteral("overviewSubtitleLabel"))
                    ->text()
                    .startsWith(QStringLiteral("People who can complete walkarounds")));
    for (const Json &company : companies)
        backend().insertRows(QStringLiteral("companies"), company);
    QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("refreshButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(waitForTable());
    // All three drivers are back, Cal included, because the standalone page lists every account by
    // default.
    EXPECT_EQ(screen->model()->rowCount(), 3);
}

// Gathers the texts in the order Qt finds the labels, which the expected lists depend on. Rows
// without such a label add nothing, so the result can be shorter than the number of offers.
QStringList workAvailabilityTexts(QWidget *root, const char *name)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>(QString::fromLatin1(name)))
        texts.append(label->text());
    return texts;
}

TEST_F(OfficeDriversScreenTest, OffersShowTheirDriverPeriodAndLabelWithWithdrawnInGrey)
{
    // Notes and name are passed as Json so that an offer can carry null as well as text. All
    // offers share Amy's id and the same day, so the differences on the page come from the name,
    // kind, status and notes.
    const auto offer = [this](const char *id, const char *kind, const char *status,
                              const Json &notes, const Json &name) {
        return Json{{"id", id},
                    {"company_id", kCompany},
                    {"driver_id", amy},
                    {"start_at", "2026-06-02T00:00:00Z"},
                    {"end_at", "2026-06-02T23:59:59Z"},
                    {"all_day", true},
                    {"kind", kind},
                    {"status", status},
                    {"notes", notes},
                    {"driver_name", name},
                    {"created_at", "2026-05-30T09:00:00Z"}};
    };
    answer(QStringLiteral("list_work_availability_offers"),
           Json::array({offer("a1000000-0000-4000-8000-000000000001", "available", "submitted",
                              "Mornings preferred", "Amy Driver"),
                        offer("a1000000-0000-4000-8000-000000000002", "unavailable", "submitted",
                              "", nullptr),
                        offer("a1000000-0000-4000-8000-000000000003", "available", "withdrawn",
                              nullptr, "Ben Driver")}));
    // Created on the stack, so the page is gone before TearDown resets the services and handlers.
    OfficeWorkAvailabilityScreen page;
    testsupport::standInOfficeShell(&page);
    page.show();
    ASSERT_TRUE(pumpUntil([&] { return page.findChild<QWidget *>(QStringLiteral("offersCard")); }));
    // The second offer has a null name and falls back to "Driver". The third shows "Ben Driver"
    // although its id is Amy's, so the label comes from the name sent with the offer.
    EXPECT_EQ(workAvailabilityTexts(&page, "offerDriverLabel"),
              QStringList({"Amy Driver", "Driver", "Ben Driver"}));
    // A submitted offer is labelled by its kind, while a withdrawn one says so whatever its kind:
    // the third is "available" and still reads "Withdrawn".
    EXPECT_EQ(workAvailabilityTexts(&page, "offerStatusLabel"),
              QStringList({"Available", "Unavailable", "Withdrawn"}));
    // Empty and null notes both produce no label, so three offers give one text. Dividers stand
    // between offers, so three offers give two.
    EXPECT_EQ(workAvailabilityTexts(&page, "offerNotesLabel"), QStringList({"Mornings preferred"}));
    EXPECT_EQ(page.findChildren<QFrame *>(QStringLiteral("offerDivider")).size(), 2);
    const QList<QLabel *> labels = page.findChildren<QLabel *>(QStringLiteral("offerStatusLabel"));
    // The grey may be set by style sheet or by palette, and either is accepted: #6b7280 is the
    // same colour as 0x6B, 0x72, 0x80.
    EXPECT_TRUE(labels[2]->styleSheet().contains(QStringLiteral("#6b7280"), Qt::CaseInsensitive)
                || labels[2]->palette().color(QPalette::WindowText) == QColor(0x6B, 0x72, 0x80));
}

TEST_F(OfficeDriversScreenTest, AFailedOfferLoadShowsTheFailuresOwnTextAndRefreshRetries)
{
    refuse(QStringLiteral("list_work_availability_offers"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    OfficeWorkAvailabilityScreen page;
    testsupport::standInOfficeShell(&page);
    page.show();
    // Matches the start of a visible label, so the test depends neither on the rest of the
    // sentence nor on labels that are hidden.
    const auto shown = [&page](const QString &prefix) {
        for (const QLabel *label : page.findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().startsWith(prefix))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(pumpUntil([&] { return shown(QStringLiteral("Bad state: ")); }));
    // Replaces the refusal with an empty list. The retry then succeeds without offers, and the
    // page must show its empty message instead of the error.
    answer(QStringLiteral("list_work_availability_offers"), Json::array());
    QTest::mouseClick(page.findChild<QToolButton *>(QStringLiteral("refreshButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil(
        [&] { return shown(QStringLiteral("No upcoming available or unavailable dates")); }));
}

} // namespace office_drivers_screen_test

namespace office_drivers_screen_test {

// The office on a phone: both forms of the directory fit the phone's width, their controls
// stacked and wrapped, only the table scrolling sideways.
TEST_F(OfficeDriversScreenTest, OnAPhonesWidthBothFormsFitWithOnlyTheTableScrollingSideways)
{
    // An address used as the name gives the card a long title without spaces, which is hard to fit
    // into a phone's width.
    seed(QStringLiteral("driver_invites"),
         Json{{"company_id", testsupport::kCompany},
              {"email", "planner@example.com"},
              {"display_name", "planner@example.com"},
              {"membership_role", "office"},
              {"code", "QV-OFF352"},
              {"expires_at", "2099-12-24T03:48:00Z"}});
    for (const bool embedded : {false, true}) {
        SCOPED_TRACE(embedded ? "in the hub" : "standalone");
        // Both pages are dropped at the start of each pass, so the standalone page is gone before
        // the hub is built. The options are made anew as well, because they are moved into the
        // page.
        screen.reset();
        hub.reset();
        QWidget *page = nullptr;
        OfficeDriversScreen::Options options;
        options.embedded = embedded;
        options.dialogs = &dialogs;
        if (embedded) {
            hub = std::make_unique<OfficeDriversHubScreen>(std::move(options), nullptr);
            page = hub.get();
        } else {
            screen = std::make_unique<OfficeDriversScreen>(std::move(options), nullptr);
            page = screen.get();
        }
        page->resize(testsupport::kPhoneWidth, 800);
        testsupport::standInOfficeShell(page);
        page->show();
        OfficeDriversScreen *directory = embedded ? hub->directory() : screen.get();
        ASSERT_TRUE(
            pumpUntil([&] { return directory->table() && directory->table()->isVisible(); }));
        // Cut text and squeezed buttons are measured once the layout has come to rest; sizes taken
        // while it is still settling could report faults that do not last.
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
        EXPECT_EQ(testsupport::cutOnTheRight(page, true), "");
        EXPECT_EQ(testsupport::squeezedButtons(page), "");
    }
}

} // namespace office_drivers_screen_test
