/*
 * Checks the office's driver availability pages: the dashboard with its tiles and row menus, a
 * single request, the settings, the types and the calendar. seedWorkplace() provides the types,
 * requests and shift that the expectations count on, and SetUp() fixes the time and gives the
 * pages a host widget. A test opens a page with open(), acts on its widgets, waits with
 * pumpUntil() for the loads and prompts that follow, and compares the page with the calls the
 * backend received. Pages are made directly, without a router; a location they push is only
 * recorded.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/ui/app_theme.h"
#include "platform/time/clock.h"
#include "screens/office/availability/office_availability_prompts.h"
#include "screens/office/availability/office_driver_availability_calendar_screen.h"
#include "screens/office/availability/office_driver_availability_dashboard_screen.h"
#include "screens/office/availability/office_driver_availability_request_screen.h"
#include "screens/office/availability/office_driver_availability_settings_screen.h"
#include "screens/office/availability/office_driver_availability_types_screen.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/page_checks.h"
#include "support/scripted_dialogs.h"
#include "widgets/office_shell_scope.h"

namespace office_availability_screens_test {

using testsupport::kCompany;
using testsupport::pumpUntil;

const QString kHoliday = QStringLiteral("a1000000-0000-4000-8000-000000000001");
const QString kSickness = QStringLiteral("a1000000-0000-4000-8000-000000000002");
const QString kPending = QStringLiteral("a2000000-0000-4000-8000-000000000001");
const QString kApproved = QStringLiteral("a2000000-0000-4000-8000-000000000002");
const QString kClashing = QStringLiteral("a2000000-0000-4000-8000-000000000003");
const QString kRejected = QStringLiteral("a2000000-0000-4000-8000-000000000004");

class OfficeAvailabilityScreensTest : public testsupport::SignedInBackendFixture
{
protected:
    // The requests differ in status and date so that each filter gives a known number: two
    // submitted, one approved and one rejected, all of them of type Holiday. Changing one moves
    // the counts in several tests.
    void seedWorkplace() override
    {
        // No request below uses Sickness, which is why the "Sickness open" tile finds nothing.
        seed(QStringLiteral("availability_types"),
             Json::array({Json{{"id", kHoliday},
                               {"company_id", kCompany},
                               {"type_key", "holiday"},
                               {"name", "Holiday"},
                               {"is_builtin", true},
                               {"display_order", 1}},
                          Json{{"id", kSickness},
                               {"company_id", kCompany},
                               {"type_key", "sickness"},
                               {"name", "Sickness"},
                               {"counts_as_sickness", true},
                               {"is_builtin", true},
                               {"display_order", 2}}}));
        // Requests cover whole days, from midnight to the last second of the final day. Only id,
        // driver, status and dates vary; the rest is alike for all.
        const auto request = [&](const QString &id, const QString &driver, const char *status,
                                 const char *start, const char *end) {
            seed(QStringLiteral("driver_availability_requests"),
                 Json{{"id", id},
                      {"company_id", kCompany},
                      {"driver_id", driver},
                      {"availability_type_id", kHoliday},
                      {"start_at", start},
                      {"end_at", end},
                      {"all_day", true},
                      {"status", status},
                      {"driver_reason", "Family visit."},
                      {"requested_by", driver}});
        };
        // Starts exactly at midnight on 1 July, where the calendar's June period ends, so it is
        // left out of June.
        request(kPending, amy, "submitted", "2026-07-01T00:00:00.000Z", "2026-07-02T23:59:59.000Z");
        request(kApproved, ben, "approved", "2026-06-10T00:00:00.000Z", "2026-06-12T23:59:59.000Z");
        request(kClashing, cal, "submitted", "2026-06-20T00:00:00.000Z",
                "2026-06-20T23:59:59.000Z");
        request(kRejected, amy, "rejected", "2026-05-01T00:00:00.000Z", "2026-05-01T23:59:59.000Z");
        // Cal is on the rota the day he asks for.
        seed(QStringLiteral("shifts"),
             Json{{"company_id", kCompany},
                  {"driver_id", cal},
                  {"scheduled_start", "2026-06-20T06:00:00.000Z"},
                  {"scheduled_end", "2026-06-20T14:00:00.000Z"},
                  {"depot_name_snapshot", "Leeds"}});
    }

    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        // Set before any page is made, because the calendar derives its period from it. 1 June
        // 2026 is a Monday, so the month and the week both start on that day.
        platform::Clock::setFixedNow(platform::DateTime::utc(2026, 6, 1, 9));
        // With the device on UTC, a seeded 06:00Z is shown as 06:00 wherever the tests run.
        platform::Clock::setDeviceTimeZone(QTimeZone::utc());
        // The handler keeps each location in a list instead of opening it. The one it replaces is
        // kept for TearDown().
        previousPush = OfficeNavigation::setPushHandler(
            [this](const QString &location) { pushed.append(location); });
        host = std::make_unique<QWidget>();
        host->resize(1400, 1000);
        // Owned by the host like the pages, and made before them so that it is there when they are
        // built.
        scope = new OfficeShellScope(true, host.get());
    }

    void TearDown() override
    {
        // The pages go first, while the handler, the fixed clock and the backend they use still
        // stand; the base class comes last.
        host.reset();
        // The handler set in SetUp() holds a pointer to this fixture and must not outlive it.
        OfficeNavigation::setPushHandler(previousPush);
        platform::Clock::reset();
        SignedInBackendFixture::TearDown();
    }

    // The host is passed as the last constructor argument and owns the page, so the returned
    // pointer is good until the host is reset. Host and page are both shown, as isVisible() is
    // false for a widget with a hidden parent.
    template <typename Screen, typename... Args> Screen *open(Args &&...args)
    {
        auto *screen = new Screen(std::forward<Args>(args)..., host.get());
        screen->resize(1400, 1000);
        host->show();
        screen->show();
        return screen;
    }

    static bool shows(QWidget *root, const QString &text)
    {
        for (QLabel *label : root->findChildren<QLabel *>()) {
            // A label hidden inside the root counts as absent, but whether the root itself is on
            // screen is not asked. The text has to match in full.
            if (label->isVisibleTo(root) && label->text() == text)
                return true;
        }
        return false;
    }

    // A page lays out what it loaded and shows it on the next turn of the event loop.
    static bool showsSoon(QWidget *root, const QString &text)
    {
        return pumpUntil([&] { return shows(root, text); });
    }

    QString snackText()
    {
        // The bar is searched for under every top-level window, so the tests need not know which
        // one it belongs to. An empty text means that none was found, which the waits rely on.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *bar = top->findChild<QFrame *>(QStringLiteral("snackBar"))) {
                if (auto *label = bar->findChild<QLabel *>())
                    return label->text();
            }
        }
        return {};
    }

    // Matches the accessible name, since the visible count and label are separate QLabels inside
    // the button.
    QPushButton *tile(QWidget *root, const QString &label)
    {
        for (QPushButton *button :
             root->findChildren<QPushButton *>(QStringLiteral("summaryTile"))) {
            if (button->accessibleName() == label)
                return button;
        }
        return nullptr;
    }

    OfficeAvailabilityResponsePrompt *prompt(QWidget *root)
    {
        OfficeAvailabilityResponsePrompt *found = nullptr;
        // The prompt is looked for on every turn, because it may be built and shown only after the
        // click has returned. The result can be null, so callers assert on it.
        pumpUntil([&] {
            found = root->findChild<OfficeAvailabilityResponsePrompt *>();
            return found && found->isVisible();
        });
        return found;
    }

    // Replaces the whole text and presses the action button; whether the prompt then closes
    // depends on the text. The name hides the base class's answer(), which sets a backend reply,
    // so a test in this class would have to qualify that one.
    void answer(OfficeAvailabilityResponsePrompt *dialog, const QString &text)
    {
        auto *field = dialog->findChild<QPlainTextEdit *>(QStringLiteral("responseEdit"));
        field->setPlainText(text);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("promptActionButton")),
                          Qt::LeftButton);
    }

    std::unique_ptr<QWidget> host;
    OfficeShellScope *scope = nullptr;
    QStringList pushed;
    OfficeNavigation::GoHandler previousPush;
};

TEST_F(OfficeAvailabilityScreensTest, TilesFilterTheListAndTheSelectedTileClearsIt)
{
    auto *screen = open<OfficeDriverAvailabilityDashboardScreen>();
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && screen->requests().size() == 4; }));
    ASSERT_NE(tile(screen, QStringLiteral("Pending")), nullptr);
    EXPECT_TRUE(showsSoon(screen, QStringLiteral("2"))); // two pending, as the backend counts them

    QTest::mouseClick(tile(screen, QStringLiteral("Pending")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return screen->requests().size() == 2; }));
    EXPECT_EQ(screen->filter(), OfficeAvailabilityFilter::pending);
    // The tile's "Pending" is the backend's status "submitted".
    EXPECT_EQ(sentTo(QStringLiteral("list_driver_availability_requests")).back()["p_status"],
              "submitted");
    EXPECT_TRUE(tile(screen, QStringLiteral("Pending"))->isChecked());

    QTest::mouseClick(tile(screen, QStringLiteral("Pending")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return screen->requests().size() == 4; }));
    EXPECT_EQ(screen->filter(), OfficeAvailabilityFilter::all);

    QTest::mouseClick(tile(screen, QStringLiteral("Sickness open")), Qt::LeftButton);
    // The end of loading and the sentence are awaited together, so the list is checked after the
    // new answer is in.
    ASSERT_TRUE(pumpUntil([&] {
        return !screen->isLoading()
            && shows(screen, QStringLiteral("No requests match this filter"));
    }));
    EXPECT_TRUE(screen->requests().isEmpty());
}

TEST_F(OfficeAvailabilityScreensTest, SummaryTilesShowTheirWholeCountsAndLabelsUnderTheAppTheme)
{
    // The application's own style sheet is on, as in the running app: its button rules must not
    // squeeze the tiles below their counts and labels.
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(AppTheme::lightStyleSheet());
    auto *screen = open<OfficeDriverAvailabilityDashboardScreen>();
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && screen->requests().size() == 4; }));
    // One tile is selected first, so the check covers both states of a tile.
    QTest::mouseClick(tile(screen, QStringLiteral("Pending")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && screen->requests().size() == 2; }));
    QApplication::processEvents();
    for (const char *label : {"Pending", "Approved upcoming", "Sickness open", "RTW outstanding",
                              "Rota conflicts", "Unavailable today"}) {
        SCOPED_TRACE(label);
        QPushButton *button = tile(screen, QString::fromLatin1(label));
        ASSERT_NE(button, nullptr);
        for (QLabel *part : button->findChildren<QLabel *>()) {
            SCOPED_TRACE(part->text().toStdString());
            // A label lower than one line of its own font would cut the text.
            EXPECT_GE(part->height(), QFontMetrics(part->font()).height());
            EXPECT_GE(part->geometry().top(), 0);
            EXPECT_LE(part->geometry().bottom(), button->height());
        }
        EXPECT_EQ(testsupport::silentlyCutLabels(button), QStringList());
    }
    // The page goes before the style sheet is put back, so it is not styled again for nothing. The
    // sheet belongs to the whole application and would otherwise reach the next tests.
    host.reset();
    qApp->setStyleSheet(before);
}

TEST_F(OfficeAvailabilityScreensTest, OnlySubmittedRowsOfferTheirMenuAndARowOpensItsRequest)
{
    auto *screen = open<OfficeDriverAvailabilityDashboardScreen>();
    ASSERT_TRUE(pumpUntil([&] { return screen->requests().size() == 4; }));
    const QList<QToolButton *> menus
        = screen->findChildren<QToolButton *>(QStringLiteral("requestMenuButton"));
    ASSERT_EQ(menus.size(), 2);
    for (QToolButton *menu : menus) {
        QStringList labels;
        for (QAction *action : menu->menu()->actions())
            labels.append(action->text());
        // Other tests pick actions by position, so this order matters to them: 0 approves and 1
        // denies.
        EXPECT_EQ(labels,
                  (QStringList{QStringLiteral("Approve"), QStringLiteral("Deny"),
                               QStringLiteral("Request info")}));
    }
    const QList<QWidget *> rows = screen->findChildren<QWidget *>(QStringLiteral("requestRow"));
    ASSERT_EQ(rows.size(), 4);
    // Clicks near the left edge; the default would be the middle of the row.
    QTest::mouseClick(rows.front(), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_TRUE(pushed.front().startsWith(QStringLiteral("/office/driver-availability/request/")));
    EXPECT_TRUE(showsSoon(screen, QStringLiteral("Cal Driver")));
}

TEST_F(OfficeAvailabilityScreensTest, ABlankDenyCannotBeConfirmedAndATypedOneIsSent)
{
    auto *screen = open<OfficeDriverAvailabilityDashboardScreen>();
    ASSERT_TRUE(pumpUntil([&] { return screen->requests().size() == 4; }));
    QToolButton *menu = nullptr;
    for (QWidget *row : screen->findChildren<QWidget *>(QStringLiteral("requestRow"))) {
        // Amy has two rows, one submitted and one rejected. The rejected one has no menu button,
        // so the menu kept is that of the pending request.
        if (row->accessibleName() == QLatin1String("Amy Driver"))
            if (auto *button = row->findChild<QToolButton *>(QStringLiteral("requestMenuButton")))
                menu = button;
    }
    ASSERT_NE(menu, nullptr);
    // "Deny" is triggered on the action itself, so no menu has to be opened on screen.
    menu->menu()->actions().at(1)->trigger();
    OfficeAvailabilityResponsePrompt *dialog = prompt(screen);
    ASSERT_NE(dialog, nullptr);
    answer(dialog, QStringLiteral("   \n "));
    // A text of spaces and line breaks counts as none: the prompt stays open and nothing goes out.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(sentTo(QStringLiteral("reject_driver_availability_request")).isEmpty());

    answer(dialog, QStringLiteral("  We are short that week.  "));
    ASSERT_TRUE(pumpUntil(
        [&] { return !sentTo(QStringLiteral("reject_driver_availability_request")).isEmpty(); }));
    // Sent once also proves that the blank attempt made no call; the spaces around the reason are
    // gone.
    const Json sent = sentOnceTo(QStringLiteral("reject_driver_availability_request"));
    EXPECT_EQ(sent["p_request_id"], kPending.toStdString());
    EXPECT_EQ(sent["p_office_response"], "We are short that week.");
    // The list loads again and the request is no longer pending.
    ASSERT_TRUE(pumpUntil([&] {
        for (const DriverAvailabilityRequest &request : screen->requests()) {
            // The request is searched for by id, as its place in the reloaded list is not assumed.
            // Until it is found as rejected, the wait goes on.
            if (request.id == kPending)
                return request.status == AvailabilityRequestStatus::rejected;
        }
        return false;
    }));
}

TEST_F(OfficeAvailabilityScreensTest, ApprovingAClashFromTheMenuShowsTheBackendsRefusal)
{
    // With this setting the backend refuses to approve a request that overlaps a shift. Cal's
    // shift on 20 June, 06:00 to 14:00, lies inside the day he asks for.
    seed(QStringLiteral("driver_availability_settings"),
         Json{{"company_id", kCompany}, {"conflict_behaviour", "block_approval"}});
    auto *screen = open<OfficeDriverAvailabilityDashboardScreen>();
    ASSERT_TRUE(pumpUntil([&] { return screen->requests().size() == 4; }));
    for (QWidget *row : screen->findChildren<QWidget *>(QStringLiteral("requestRow"))) {
        if (row->accessibleName() == QLatin1String("Cal Driver"))
            row->findChild<QToolButton *>(QStringLiteral("requestMenuButton"))
                ->menu()
                ->actions()
                .at(0)
                ->trigger();
    }
    ASSERT_TRUE(pumpUntil([&] { return !snackText().isEmpty(); }));
    // The row shows the failure as it is, not rewritten into a sentence of its own.
    EXPECT_TRUE(snackText().startsWith(QStringLiteral("Bad state: "))) << snackText().toStdString();
    // The menu approves without asking about conflicts, so no reason is sent.
    EXPECT_TRUE(sentOnceTo(QStringLiteral(
        "approve_driver_availability_request"))["p_conflict_override_reason"]
                    .is_null());
}

TEST_F(OfficeAvailabilityScreensTest, ApprovingWithConflictsAsksForAReasonAndSendsIt)
{
    // This setting lets a clash through when a reason is given.
    seed(QStringLiteral("driver_availability_settings"),
         Json{{"company_id", kCompany}, {"conflict_behaviour", "allow_with_override"}});
    testsupport::ScriptedDialogs dialogs;
    auto *screen = open<OfficeDriverAvailabilityRequestScreen>(kClashing, &dialogs);
    // The conflicts have to be on the page before the click, since they decide whether it asks for
    // a reason or for a plain confirmation.
    ASSERT_TRUE(pumpUntil([&] {
        return !screen->isLoading()
            && screen->findChild<QWidget *>(QStringLiteral("conflictRow")) != nullptr;
    }));
    EXPECT_TRUE(showsSoon(screen, QStringLiteral("Cal Driver")));
    // Date, start and depot come from the seeded shift, not from the request, which begins at
    // 00:00.
    EXPECT_TRUE(showsSoon(screen, QStringLiteral("20/06/2026 · 06:00 – Leeds")));
    auto *approve = screen->findChild<QPushButton *>(QStringLiteral("approveButton"));
    ASSERT_NE(approve, nullptr);
    QTest::mouseClick(approve, Qt::LeftButton);
    OfficeAvailabilityResponsePrompt *dialog = prompt(screen);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Approve with conflicts?"));
    answer(dialog, QStringLiteral(" "));
    EXPECT_TRUE(dialog->isVisible());
    answer(dialog, QStringLiteral("Cover found from Bradford."));
    ASSERT_TRUE(pumpUntil([&] { return snackText() == QLatin1String("Request approved."); }));
    EXPECT_EQ(sentOnceTo(QStringLiteral(
                  "approve_driver_availability_request"))["p_conflict_override_reason"],
              "Cover found from Bradford.");
    ASSERT_TRUE(pumpUntil([&] {
        return screen->request()
            && screen->request()->status == AvailabilityRequestStatus::approved;
    }));
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("decisionCard")), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return shows(screen, QStringLiteral("conflictOverride")); }));
    // The reason prompt takes the place of the confirmation; asking both would leave a question
    // recorded here.
    EXPECT_TRUE(dialogs.questions().isEmpty());
}

TEST_F(OfficeAvailabilityScreensTest, ApprovingWithoutConflictsConfirmsAndSendsNoReason)
{
    testsupport::ScriptedDialogs dialogs;
    dialogs.answer(QStringLiteral("Approve"));
    auto *screen = open<OfficeDriverAvailabilityRequestScreen>(kPending, &dialogs);
    ASSERT_TRUE(pumpUntil([&] {
        return !screen->isLoading() && shows(screen, QStringLiteral("No rota conflicts detected."))
            && screen->findChild<QPushButton *>(QStringLiteral("approveButton"));
    }));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("approveButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return snackText() == QLatin1String("Request approved."); }));
    ASSERT_EQ(dialogs.questions().size(), 1);
    EXPECT_EQ(dialogs.questions().front().text, QStringLiteral("Approve leave for Amy Driver?"));
    // Without a conflict there is nothing to override, so the reason goes out as null.
    EXPECT_TRUE(sentOnceTo(QStringLiteral(
        "approve_driver_availability_request"))["p_conflict_override_reason"]
                    .is_null());
}

TEST_F(OfficeAvailabilityScreensTest, AFailedDecisionShowsItsSentenceAndEnablesTheButtonsAgain)
{
    refuse(QStringLiteral("request_driver_availability_information"), QStringLiteral("boom"),
           QStringLiteral("XX000"));
    // No dialogs are handed in, because the question to the driver is typed into the prompt.
    auto *screen = open<OfficeDriverAvailabilityRequestScreen>(kPending, nullptr);
    ASSERT_TRUE(pumpUntil([&] {
        return screen->findChild<QPushButton *>(QStringLiteral("requestInfoButton")) != nullptr;
    }));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("requestInfoButton")),
                      Qt::LeftButton);
    OfficeAvailabilityResponsePrompt *dialog = prompt(screen);
    ASSERT_NE(dialog, nullptr);
    answer(dialog, QStringLiteral("Which hospital?"));
    ASSERT_TRUE(pumpUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_NE(snackText(), QStringLiteral("Information requested from driver."));
    EXPECT_FALSE(screen->isBusy());
    EXPECT_TRUE(screen->findChild<QPushButton *>(QStringLiteral("requestInfoButton"))->isEnabled());
    // The request stays loaded after the failure and keeps its status, so the office can try
    // again.
    ASSERT_TRUE(screen->request().has_value());
    EXPECT_EQ(screen->request()->status, AvailabilityRequestStatus::submitted);
}

TEST_F(OfficeAvailabilityScreensTest, AMissingRequestShowsTheBackendsFailure)
{
    auto *screen = open<OfficeDriverAvailabilityRequestScreen>(QString(), nullptr);
    // Loading has to end on a failure too, otherwise this wait runs out.
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("requestErrorCard")), nullptr);
    EXPECT_TRUE(showsSoon(screen, QStringLiteral("Availability request")));
}

TEST_F(OfficeAvailabilityScreensTest, ASwitchSavesEverySettingAndAFailedSavePutsItBack)
{
    auto *screen = open<OfficeDriverAvailabilitySettingsScreen>();
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && screen->settings(); }));
    // The page shows 28 though no allowance is stored; the call checked below carries null for it.
    EXPECT_TRUE(showsSoon(screen, QStringLiteral("28")));
    auto *overlap = screen->findChild<QCheckBox *>(QStringLiteral("overlappingSwitch"));
    ASSERT_NE(overlap, nullptr);
    EXPECT_FALSE(overlap->isChecked());
    QTest::mouseClick(overlap, Qt::LeftButton);
    // The switch is looked up anew on every turn, so the check does not rest on the one found
    // before saving.
    ASSERT_TRUE(pumpUntil([&] {
        auto *shown = screen->findChild<QCheckBox *>(QStringLiteral("overlappingSwitch"));
        return !screen->isSaving() && shown && shown->isVisible() && shown->isChecked();
    }));
    const Json sent = sentOnceTo(QStringLiteral("upsert_driver_availability_settings"));
    EXPECT_EQ(sent["p_allow_overlapping_requests"], true);
    // The untouched settings travel in the same call, so a lost value would show here.
    EXPECT_EQ(sent["p_minimum_notice_days"], 7);
    // The 28 on screen is not written.
    EXPECT_TRUE(sent["p_annual_holiday_allowance_days"].is_null());

    refuse(QStringLiteral("upsert_driver_availability_settings"), QStringLiteral("no"),
           QStringLiteral("42501"));
    // The switch is on after the first save, so this click turns it off; the refusal has to bring
    // it back on.
    QTest::mouseClick(screen->findChild<QCheckBox *>(QStringLiteral("overlappingSwitch")),
                      Qt::LeftButton);
    // The count of two proves that the refused save was sent. The end of saving alone could also
    // be seen before that save had begun.
    ASSERT_TRUE(pumpUntil([&] {
        return sentTo(QStringLiteral("upsert_driver_availability_settings")).size() == 2
            && !screen->isSaving();
    }));
    auto *shown = screen->findChild<QCheckBox *>(QStringLiteral("overlappingSwitch"));
    ASSERT_TRUE(pumpUntil([&] { return shown->isVisible(); }));
    EXPECT_TRUE(shown->isChecked());
    EXPECT_TRUE(shown->isEnabled());
}

TEST_F(OfficeAvailabilityScreensTest, TheHolidayPromptReadsACommaAndRefusesLetters)
{
    auto *screen = open<OfficeDriverAvailabilitySettingsScreen>();
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && screen->settings(); }));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("editAnnualHolidayButton")),
                      Qt::LeftButton);
    OfficeAvailabilityNumberPrompt *dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        dialog = screen->findChild<OfficeAvailabilityNumberPrompt *>();
        return dialog && dialog->isVisible();
    }));
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("numberEdit"));
    EXPECT_EQ(field->text(), QStringLiteral("28"));
    field->setText(QStringLiteral("lots"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    field->setText(QStringLiteral("1,5"));
    QTest::keyClick(field, Qt::Key_Return);
    // "1,5" is read with a decimal comma and shown with a point.
    ASSERT_TRUE(
        pumpUntil([&] { return !screen->isSaving() && shows(screen, QStringLiteral("1.5")); }));
    // Sent as a number, and only once, so "lots" made no call.
    EXPECT_EQ(sentOnceTo(QStringLiteral(
                  "upsert_driver_availability_settings"))["p_annual_holiday_allowance_days"],
              1.5);
}

TEST_F(OfficeAvailabilityScreensTest, ANewTypeIsSavedTrimmedAndListedAsCustom)
{
    auto *screen = open<OfficeDriverAvailabilityTypesScreen>();
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && screen->types().size() == 2; }));
    EXPECT_TRUE(showsSoon(screen, QStringLiteral("Built-in · holiday")));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("addTypeButton")),
                      Qt::LeftButton);
    QDialog *dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        dialog = screen->findChild<QDialog *>(QStringLiteral("newAvailabilityTypeDialog"));
        return dialog && dialog->isVisible();
    }));
    dialog->findChild<QLineEdit *>(QStringLiteral("typeNameEdit"))
        ->setText(QStringLiteral("  Jury service "));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("typeSaveButton")),
                      Qt::LeftButton);
    // The count goes from the two seeded types to three only when the list was loaded again after
    // the save.
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && screen->types().size() == 3; }));
    const Json sent = sentOnceTo(QStringLiteral("upsert_availability_type"));
    EXPECT_EQ(sent["p_name"], "Jury service");
    // No pay category was chosen, so this value is the form's own default, and it appears again in
    // the row's text.
    EXPECT_EQ(sent["p_pay_category"], "not_applicable");
    EXPECT_TRUE(showsSoon(screen, QStringLiteral("Custom · not_applicable")));
    EXPECT_TRUE(showsSoon(screen, QStringLiteral("Active")));
}

TEST_F(OfficeAvailabilityScreensTest, TheCalendarAsksForTheCurrentPeriodAndType)
{
    auto *screen = open<OfficeDriverAvailabilityCalendarScreen>();
    ASSERT_TRUE(pumpUntil([&] {
        return !screen->isLoading()
            && screen->findChild<QComboBox *>(QStringLiteral("typeCombo"))->count() == 3;
    }));
    const Json month = sentTo(QStringLiteral("list_driver_availability_calendar")).back();
    // The period runs from the start of the month to the start of the next. Ben's approved days
    // and Cal's day fall in June; Amy's July request starts right at the end and is not counted,
    // and her rejected one is in May.
    EXPECT_EQ(month["p_from"], "2026-06-01T00:00:00.000Z");
    EXPECT_EQ(month["p_to"], "2026-07-01T00:00:00.000Z");
    EXPECT_EQ(screen->entries().size(), 2);

    for (QPushButton *chip : screen->findChildren<QPushButton *>(QStringLiteral("viewChip"))) {
        if (chip->text() == QLatin1String("Week"))
            QTest::mouseClick(chip, Qt::LeftButton);
    }
    ASSERT_TRUE(pumpUntil([&] {
        return !screen->isLoading() && screen->view() == OfficeAvailabilityCalendarView::week;
    }));
    const Json week = sentTo(QStringLiteral("list_driver_availability_calendar")).back();
    EXPECT_EQ(week["p_from"], "2026-06-01T00:00:00.000Z");
    // From Monday 1 June to the following Monday. The earliest request in June starts on the 10th,
    // so the week is empty.
    EXPECT_EQ(week["p_to"], "2026-06-08T00:00:00.000Z");
    EXPECT_TRUE(showsSoon(screen, QStringLiteral("No availability in this period.")));

    screen->selectType(kSickness);
    ASSERT_TRUE(pumpUntil([&] {
        return sentTo(QStringLiteral("list_driver_availability_calendar"))
                   .back()["p_availability_type_id"]
            == kSickness.toStdString();
    }));
    // No type means null in the call, which lifts the filter.
    screen->selectType(std::nullopt);
    ASSERT_TRUE(pumpUntil([&] {
        return sentTo(QStringLiteral("list_driver_availability_calendar"))
            .back()["p_availability_type_id"]
            .is_null();
    }));
}

} // namespace office_availability_screens_test
