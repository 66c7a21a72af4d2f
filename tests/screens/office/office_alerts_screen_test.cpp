/*
 * Checks the office alerts inbox after a real sign-in over the local backend: filters,
 * acknowledging and resolving, a refused alert, and the layout of the wide table and the compact
 * rows. Tests seed alerts with addAlert() before openInbox(), which signs in and opens the inbox
 * in its own window beside the dashboard. They then act through menus, dialogs and filters and
 * compare three things: the titles shown, the calls in the request log and the rows in the
 * backend's table. After a change they ask for a refresh through inboxRefreshSignals() before they
 * check the list again.
 */
#include "screens/office/alerts/office_alerts_screen.h"

#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "comms/alert_service.h"
#include "screens/app_flow_fixture.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/office_shell_host.h"
#include "support/page_checks.h"
#include "support/shown_messages.h"
#include "widgets/alert_badges.h"
#include "widgets/async_state_card.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_tinted_row.h"

namespace office_alerts_screen_test {

using testsupport::pumpUntil;

// Handed to addAlert() to place an alert outside the signed-in member's company.
const QString kOtherCompany = QStringLiteral("7d1c5e2a-9b3f-4a6d-8e21-4c0b9a8f6e13");

// Keeps the order of the list, so comparing with it checks the sorting as well as the content.
QStringList shownTitles(const OfficeAlertsScreen *screen)
{
    QStringList titles;
    for (const Alert &alert : screen->shownAlerts())
        titles.append(alert.title);
    return titles;
}

// The inbox belongs to the fixture and not to the test body, so the screen that openInbox()
// returns stays valid until TearDown().
class OfficeAlertsScreenTest : public testsupport::AppFlowFixture
{
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        // Both builds: office staff sign in on a phone too, and get the inbox's compact rows.
        setStoredDeviceMode(QStringLiteral("personal"));
    }

    // Returns the new row's id for use with alertRow(). An empty company id means the fixture's
    // own company.
    QString addAlert(const char *title, const char *type, const char *severity, const char *status,
                     int minutesAgo, const QString &companyId = {})
    {
        // 5 minutes ago becomes -300 seconds from now. The ages matter: the tests expect the most
        // recently detected alert first.
        const platform::DateTime detected
            = platform::DateTime::nowUtc().addSeconds(-60 * qint64(minutesAgo));
        const Json row = seed(QStringLiteral("alerts"),
                              Json{{"company_id", companyId.isEmpty() ? company : companyId},
                                   {"type", type},
                                   {"severity", severity},
                                   {"status", status},
                                   {"driver_id", driverId},
                                   {"driver_name_snapshot", "Ava Driver"},
                                   {"title", title},
                                   {"message", "Raised by the server."},
                                   {"detected_at", detected.toIso8601String()}})
                             .front();
        return platform::json::stringAt(row, "id");
    }

    // Reads the backend's table and not the page, so a change counts only once it is stored. A
    // null value comes back when no row has the id.
    Json alertRow(const QString &id)
    {
        for (const Json &row : backend().rows(QStringLiteral("alerts"))) {
            if (platform::json::stringAt(row, "id") == id)
                return row;
        }
        return Json();
    }

    // Matches the end of the path with "/rpc/" in front, so a function whose name merely ends the
    // same way is not counted. The log is not cleared in these tests, so the counts run from the
    // start of the test.
    int callsTo(const char *function)
    {
        int calls = 0;
        for (const localbackend::LoggedRequest &request : backend().requestLog()) {
            if (request.path.endsWith(QLatin1String("/rpc/") + QLatin1String(function)))
                ++calls;
        }
        return calls;
    }

    // Signs in as office staff, then opens the inbox beside the dashboard the sign-in lands on,
    // once its list is in and its feed has joined (the dashboard's channels are the others).
    OfficeAlertsScreen *openInbox()
    {
        // Each step that does not arrive returns null, so callers check the result before they use
        // the screen.
        createMember(officeEmail, QStringLiteral("office"));
        startApp();
        if (location() != QStringLiteral("/login"))
            return nullptr;
        type(QStringLiteral("login_identifier_field"), officeEmail);
        type(QStringLiteral("loginPasswordField"), password);
        click(find<QPushButton>(QStringLiteral("login_primary_button")));
        if (!pumpUntil([&] { return location() == QStringLiteral("/office"); }))
            return nullptr;
        testsupport::drainEvents();
        // Taken once the dashboard has settled and before the inbox exists, so any channel above
        // this number is taken as the inbox's own feed.
        const int channels = backend().realtime().channelCount();
        inbox = std::make_unique<OfficeAlertsScreen>(app);
        // With a parent the inbox would be drawn inside the app's window; this flag makes it a
        // window of its own while the parent still owns it.
        inbox->setWindowFlag(Qt::Window);
        inbox->resize(1400, 800);
        testsupport::standInOfficeShell(inbox.get());
        inbox->show();
        OfficeAlertsScreen *screen = inbox.get();
        const bool ok = pumpUntil([&] {
            // isListShown() is also true when there are no cards at all, so it counts only
            // together with the company having been read.
            return screen->isCompanyRead() && isListShown(screen)
                && backend().realtime().channelCount() > channels;
        });
        return ok ? screen : nullptr;
    }

    void TearDown() override
    {
        // The inbox has two owners, this pointer and its parent app. Deleting it here takes it off
        // the parent's list of children, so it is not deleted a second time with the app.
        inbox.reset();
        AppFlowFixture::TearDown();
    }

    // True as soon as no card is loading, which covers an empty list as well as a filled one.
    static bool isListShown(const OfficeAlertsScreen *screen)
    {
        for (const AsyncStateCard *card : screen->findChildren<AsyncStateCard *>()) {
            if (card->isLoading())
                return false;
        }
        return true;
    }

    // Stricter than the opposite of isListShown(): the card must also carry the list's own text,
    // so something else loading on the page does not count.
    static bool isLoadingShown(const OfficeAlertsScreen *screen)
    {
        for (const AsyncStateCard *card : screen->findChildren<AsyncStateCard *>()) {
            if (card->isLoading() && card->message() == QStringLiteral("Loading alerts…"))
                return true;
        }
        return false;
    }

    // The actions menu entry of the alert's row, triggered as a click in the open menu does.
    static bool chooseFromMenu(OfficeAlertsScreen *screen, const QString &title,
                               const QString &entry)
    {
        for (OfficeTintedTapRow *row :
             screen->findChildren<OfficeTintedTapRow *>(QStringLiteral("alertRow"))) {
            // A row's accessible name is its alert's title, so titles have to be unique within a
            // test.
            if (row->accessibleName() != title)
                continue;
            auto *button = row->findChild<QToolButton *>(QStringLiteral("alertActionsMenu"));
            if (!button || !button->menu())
                return false;
            for (QAction *action : button->menu()->actions()) {
                if (action->text() == entry) {
                    action->trigger();
                    return true;
                }
            }
        }
        // Reached when the row or the entry is missing, so asserting on the result also checks
        // that the action is on offer.
        return false;
    }

    // In menu order, and empty when no row has the title.
    static QStringList menuEntries(OfficeAlertsScreen *screen, const QString &title)
    {
        QStringList entries;
        for (OfficeTintedTapRow *row :
             screen->findChildren<OfficeTintedTapRow *>(QStringLiteral("alertRow"))) {
            if (row->accessibleName() != title)
                continue;
            auto *button = row->findChild<QToolButton *>(QStringLiteral("alertActionsMenu"));
            for (const QAction *action : button->menu()->actions())
                entries.append(action->text());
        }
        return entries;
    }

    // The dialog is a child of some window, so each top-level widget is searched for it. A dialog
    // that is closed but not yet deleted is hidden and skipped, so null means that no prompt is
    // open.
    QDialog *prompt() const
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = widget->findChild<QDialog *>(QStringLiteral("textPromptDialog"));
                dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    QString driverId = QStringLiteral("9a0e3c1b-2d4f-4e5a-8b6c-7d8e9f0a1b2c");
    std::unique_ptr<OfficeAlertsScreen> inbox;
};

TEST_F(OfficeAlertsScreenTest, OpensOnOpenWithEveryTypeAndSeverityAndAFilterReloadsNarrowed)
{
    addAlert("Brakes failed on DB12", "criticalDefect", "critical", "open", 5);
    addAlert("Ben is late", "driverLate", "warning", "open", 10);
    // Already acknowledged, so it is missing from the opening view and appears only when the
    // status filter changes at the end.
    addAlert("Walkaround noted", "walkaroundMissing", "info", "acknowledged", 15);
    OfficeAlertsScreen *screen = openInbox();
    ASSERT_NE(screen, nullptr);

    EXPECT_EQ(screen->statusFilter(), AlertStatus::open);
    auto *typeBox = screen->findChild<QComboBox *>(QStringLiteral("alertTypeFilter"));
    auto *severityBox = screen->findChild<QComboBox *>(QStringLiteral("alertSeverityFilter"));
    ASSERT_NE(typeBox, nullptr);
    ASSERT_NE(severityBox, nullptr);
    EXPECT_EQ(typeBox->currentText(), QStringLiteral("All types"));
    EXPECT_EQ(severityBox->currentText(), QStringLiteral("All severities"));
    // "All types" and eight alert types. Checking the entry at index 7 pins the order as well as
    // the wording.
    EXPECT_EQ(typeBox->count(), 9);
    EXPECT_EQ(typeBox->itemText(7), QStringLiteral("OOS vehicle assigned"));
    EXPECT_EQ(shownTitles(screen), QStringList({"Brakes failed on DB12", "Ben is late"}));

    // Down from "All severities" three times reaches "Critical"; each step reloads.
    severityBox->setFocus();
    // Arrow keys on the focused box change its choice one entry at a time without opening the
    // list.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(severityBox, Qt::Key_Down);
    EXPECT_EQ(severityBox->currentText(), QStringLiteral("Critical"));
    // Checked straight after the keys, before the event loop is pumped, while the reload is still
    // under way.
    EXPECT_TRUE(isLoadingShown(screen));
    ASSERT_TRUE(pumpUntil([&] { return isListShown(screen); }));
    EXPECT_EQ(shownTitles(screen), QStringList({"Brakes failed on DB12"}));

    // A type that matches nothing in the open view: the empty state follows the status alone.
    screen->setTypeFilter(AlertType::system);
    ASSERT_TRUE(pumpUntil([&] { return isListShown(screen); }));
    const auto emptyTexts = [&] {
        QStringList texts;
        for (const char *name : {"emptyTitle", "emptyMessage"}) {
            const auto *label = screen->findChild<QLabel *>(QString::fromLatin1(name));
            // A missing label gives an empty text, so the comparison fails with a readable
            // difference and no null pointer is used.
            texts.append(label ? label->text() : QString());
        }
        return texts;
    };
    EXPECT_EQ(emptyTexts(), QStringList({"No open alerts", "Everything looks on track."}));

    // Both are cleared first: the acknowledged alert is of severity "info", and the "Critical"
    // filter still set from above would hide it.
    screen->setTypeFilter(std::nullopt);
    screen->setSeverityFilter(std::nullopt);
    QPushButton *acknowledged = nullptr;
    // The segments share one object name and are told apart by their text.
    for (QPushButton *segment :
         screen->findChildren<QPushButton *>(QStringLiteral("alertStatusSegment"))) {
        if (segment->text() == QStringLiteral("Acknowledged"))
            acknowledged = segment;
    }
    click(acknowledged);
    EXPECT_EQ(screen->statusFilter(), AlertStatus::acknowledged);
    ASSERT_TRUE(pumpUntil([&] { return shownTitles(screen) == QStringList{"Walkaround noted"}; }));
    // Only what an acknowledged alert still allows.
    EXPECT_EQ(menuEntries(screen, QStringLiteral("Walkaround noted")),
              QStringList({"Resolve", "View driver profile"}));
}

TEST_F(OfficeAlertsScreenTest, AcknowledgeAndResolveSendTheirCallsAndAReReadTakesTheChange)
{
    const QString first
        = addAlert("Brakes failed on DB12", "criticalDefect", "critical", "open", 5);
    const QString second = addAlert("Ben is late", "driverLate", "warning", "open", 10);
    const QString third = addAlert("Cal not arrived", "driverNotArrived", "warning", "open", 20);
    OfficeAlertsScreen *screen = openInbox();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(shownTitles(screen).size(), 3);
    const testsupport::ShownMessages messages(inbox.get());

    ASSERT_TRUE(chooseFromMenu(screen, QStringLiteral("Brakes failed on DB12"),
                               QStringLiteral("Acknowledge")));
    ASSERT_TRUE(
        pumpUntil([&] { return messages.contains(QStringLiteral("Alert acknowledged.")); }));
    // The message alone would not prove it; the row shows that the change was stored.
    EXPECT_EQ(platform::json::stringAt(alertRow(first), "status"), QStringLiteral("acknowledged"));
    // A re-read takes the change: the alert leaves the open view.
    AlertService::inboxRefreshSignals().requestRefresh();
    ASSERT_TRUE(pumpUntil([&] {
        return shownTitles(screen) == QStringList({"Ben is late", "Cal not arrived"});
    }));

    // Cancelling the note sends nothing.
    ASSERT_TRUE(chooseFromMenu(screen, QStringLiteral("Ben is late"), QStringLiteral("Resolve")));
    ASSERT_TRUE(pumpUntil([&] { return prompt() != nullptr; }));
    QTest::mouseClick(prompt()->findChild<QPushButton *>(QStringLiteral("textPromptCancelButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return prompt() == nullptr; }));
    // Gives a call sent by mistake time to reach the log before the count is checked.
    testsupport::drainEvents();
    EXPECT_EQ(callsTo("resolve_alert"), 0);

    // A blank note is no note.
    ASSERT_TRUE(chooseFromMenu(screen, QStringLiteral("Ben is late"), QStringLiteral("Resolve")));
    ASSERT_TRUE(pumpUntil([&] { return prompt() != nullptr; }));
    auto *field = prompt()->findChild<QPlainTextEdit *>(QStringLiteral("textPromptEdit"));
    ASSERT_NE(field, nullptr);
    // Three spaces are typed and confirmed. The alert is resolved all the same, and the note is
    // stored as null, not as spaces or an empty string.
    QTest::keyClicks(field, QStringLiteral("   "));
    QTest::mouseClick(prompt()->findChild<QPushButton *>(QStringLiteral("textPromptConfirmButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return messages.contains(QStringLiteral("Alert resolved.")); }));
    // The cancelled attempt added nothing, so this is the first call in the whole log.
    EXPECT_EQ(callsTo("resolve_alert"), 1);
    EXPECT_EQ(platform::json::stringAt(alertRow(second), "status"), QStringLiteral("resolved"));
    EXPECT_TRUE(alertRow(second)["resolution_note"].is_null());

    // From the detail dialog: Resolve closes it, then asks for the note.
    AlertService::inboxRefreshSignals().requestRefresh();
    // Two of the three alerts have been changed by now, and one refresh takes the resolved one out
    // as well.
    ASSERT_TRUE(pumpUntil([&] { return shownTitles(screen) == QStringList({"Cal not arrived"}); }));
    OfficeTintedTapRow *row = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        // The refresh can replace the rows, so the row is looked up again on each pass and used
        // only once it is visible.
        row = screen->findChild<OfficeTintedTapRow *>(QStringLiteral("alertRow"));
        return row != nullptr && row->isVisible();
    }));
    click(row);
    // Guards against the dialog being deleted once it closes; the check after Resolve accepts
    // either a deleted or a hidden dialog.
    QPointer<AlertDetailDialog> detail;
    ASSERT_TRUE(pumpUntil([&] {
        detail = screen->findChild<AlertDetailDialog *>();
        return detail != nullptr && detail->isVisible();
    }));
    EXPECT_EQ(detail->actionLabels(), QStringList({"Driver profile", "Acknowledge", "Resolve"}));
    QTest::mouseClick(detail->actionButton(QStringLiteral("Resolve")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return prompt() != nullptr; }));
    EXPECT_TRUE(detail.isNull() || !detail->isVisible());
    QTest::keyClicks(prompt()->findChild<QPlainTextEdit *>(QStringLiteral("textPromptEdit")),
                     QStringLiteral("  Covered by Dee  "));
    QTest::mouseClick(prompt()->findChild<QPushButton *>(QStringLiteral("textPromptConfirmButton")),
                      Qt::LeftButton);
    // Waits on the stored row and not on "Alert resolved.", because the collector has already seen
    // that message for the second alert.
    ASSERT_TRUE(pumpUntil([&] {
        return platform::json::stringAt(alertRow(third), "status") == QLatin1String("resolved");
    }));
    // The spaces typed around the note are gone, while those between its words stay.
    EXPECT_EQ(platform::json::stringAt(alertRow(third), "resolution_note"),
              QStringLiteral("Covered by Dee"));
    AlertService::inboxRefreshSignals().requestRefresh();
    ASSERT_TRUE(pumpUntil([&] { return shownTitles(screen).isEmpty(); }));
}

TEST_F(OfficeAlertsScreenTest, AnotherWorkplacesAlertIsRefusedAndTheFailureSaysWhy)
{
    seed(QStringLiteral("companies"), Json{{"id", kOtherCompany}, {"name", "Other Haulage"}});
    const QString foreign
        = addAlert("Someone else's alert", "system", "info", "open", 5, kOtherCompany);
    OfficeAlertsScreen *screen = openInbox();
    ASSERT_NE(screen, nullptr);

    // Built by hand with just an id and a company, as the test does not take this alert from the
    // list.
    Alert alert;
    alert.id = foreign;
    alert.companyId = kOtherCompany;
    QString expected;
    // The service is called directly first, only to learn which sentence the refusal gives. The
    // page must then show the same one, and no wording is fixed in the test.
    try {
        testsupport::awaitTask(AlertService().acknowledge(alert));
    } catch (const std::exception &error) {
        expected = UserFacingError::from(error);
    }
    // Still empty if acknowledge() did not throw, which would mean that the alert had been
    // accepted.
    ASSERT_FALSE(expected.isEmpty()) << "the backend took another workplace's alert";
    const testsupport::ShownMessages messages(inbox.get());
    screen->acknowledgeAlert(alert);
    ASSERT_TRUE(pumpUntil([&] { return messages.contains(expected); }));
    // Holds for both attempts, the direct one and the page's.
    EXPECT_EQ(platform::json::stringAt(alertRow(foreign), "status"), QStringLiteral("open"));
}

} // namespace office_alerts_screen_test

namespace office_alerts_screen_test {

TEST_F(OfficeAlertsScreenTest, TheTableIsNeverNarrowerThan1100AndScrollsSidewaysInItsCard)
{
    // The long title puts the columns under pressure, so the width checks do not pass merely
    // because the content is short.
    addAlert("Brakes failed on DB12 at the Portsmouth depot gate", "criticalDefect", "critical",
             "open", 5);
    addAlert("Ben is late", "driverLate", "warning", "open", 10);
    OfficeAlertsScreen *screen = openInbox();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    // The page's room in a 1280-pixel window beside the open sidebar, and in the smallest one.
    for (const int width : {1280 - 248, 800 - 248}) {
        SCOPED_TRACE(width);
        screen->resize(width, 800);
        testsupport::drainEvents();
        testsupport::saveShotIfAsked(screen, QStringLiteral("alerts_%1").arg(width));
        auto *table = screen->findChild<QWidget *>(QStringLiteral("alertsTable"));
        ASSERT_NE(table, nullptr);
        EXPECT_GE(table->width(), 1100);
        QScrollArea *card = nullptr;
        // Climbs from the table to the nearest scroll area around it, which is the card that must
        // do the scrolling.
        for (QWidget *up = table->parentWidget(); up && !card; up = up->parentWidget())
            card = qobject_cast<QScrollArea *>(up);
        ASSERT_NE(card, nullptr);
        QScrollBar *sideways = card->horizontalScrollBar();
        EXPECT_GT(sideways->maximum(), 0) << "the card scrolls, not the page";
        // The card itself must stay within the page; only the table inside it may be wider.
        EXPECT_LE(card->width(), screen->width());
        // Scrolled to its end, the Status and actions columns are in view.
        sideways->setValue(sideways->maximum());
        testsupport::drainEvents();
        const QList<QWidget *> rows
            = card->viewport()->findChildren<QWidget *>(QStringLiteral("alertRow"));
        ASSERT_EQ(rows.size(), 2);
        for (QWidget *row : rows) {
            // The casts give both cells one common type, which the braced list needs. A cell that
            // was not found stays null and is caught just below.
            for (QWidget *cell : {static_cast<QWidget *>(row->findChild<AlertStatusChip *>()),
                                  static_cast<QWidget *>(row->findChild<QToolButton *>())}) {
                ASSERT_NE(cell, nullptr);
                // mapTo() needs the viewport to be an ancestor of the cell, so this is asserted
                // before the position is computed.
                ASSERT_TRUE(card->viewport()->isAncestorOf(cell));
                const QRect shown(cell->mapTo(card->viewport(), QPoint()), cell->size());
                // The whole cell has to lie inside the viewport; a cell cut off at the edge fails.
                EXPECT_TRUE(card->viewport()->rect().contains(shown))
                    << cell->metaObject()->className() << " at " << shown.x() << "+"
                    << shown.width() << " of " << card->viewport()->width();
            }
        }
        // The next width starts from the unscrolled position again.
        sideways->setValue(0);
    }
}

TEST_F(OfficeAlertsScreenTest, ACompactRowLeadsWithItsTypeIconOnAWhiteTileOverItsTint)
{
    addAlert("Brakes failed", "criticalDefect", "critical", "open", 5);
    // Used here for the sign-in; the inbox it opens is not the one examined. A second screen is
    // built below in a narrow host.
    ASSERT_NE(openInbox(), nullptr);
    // Lives on the stack and owns the scope and the screen, so both are gone before TearDown()
    // ends the session.
    QWidget host;
    // Created under the host before the screen is, so the scope is already there when the screen
    // is built.
    new OfficeShellScope(false, &host);
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new OfficeAlertsScreen(&host);
    layout->addWidget(screen);
    // 412 pixels is a phone's width, and the test expects rows here and no table.
    host.resize(412, 800);
    host.show();
    // The company's arrival opens the list again (in its time zone): the rows to look at are
    // the ones shown after it.
    ASSERT_TRUE(
        pumpUntil([&] { return screen->isCompanyRead() && !screen->shownAlerts().isEmpty(); }));
    testsupport::drainEvents();
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("alertsTable")), nullptr);
    const QList<OfficeTintedTapRow *> rows
        = screen->findChildren<OfficeTintedTapRow *>(QStringLiteral("alertRow"));
    ASSERT_EQ(rows.size(), 1);
    OfficeTintedTapRow *row = rows.front();
    // The colour is written as alpha, red, green, blue: alpha 0x0F is 15 of 255, so the red is
    // only a faint wash over what lies beneath.
    EXPECT_EQ(row->tint(), QColor::fromRgba(0x0FDC2626));
    auto *tile = row->findChild<QLabel *>(QStringLiteral("alertIconTile"));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->size(), QSize(40, 40));
    // The icon is set as text, so the label holds the icon's name.
    EXPECT_EQ(tile->text(), QStringLiteral("report_problem"));
    EXPECT_TRUE(tile->styleSheet().contains(QStringLiteral("background: white")))
        << tile->styleSheet().toStdString();
    // Drawn: the tile's middle ring is white on the red-tinted row.
    const QImage drawn = row->grab().toImage();
    // In the tile of 40 by 40 this point is 3 pixels in from the left edge and halfway down, to
    // the side of the icon in the middle.
    const QPoint tileAt = tile->mapTo(row, QPoint(3, 20));
    // The grabbed image is measured in device pixels, so the point is scaled: at a ratio of 2,
    // (10, 20) is read at (20, 40).
    EXPECT_EQ(QColor(drawn.pixel(tileAt * row->devicePixelRatioF())), QColor(Qt::white));
    EXPECT_NE(row->findChild<AlertSeverityBadge *>(), nullptr);
    QStringList texts;
    for (const QLabel *label : row->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Brakes failed"))) << texts.join(u'|').toStdString();
    bool subtitle = false;
    // Only the start is compared, because the detection time after it changes from run to run.
    for (const QString &text : texts)
        subtitle = subtitle || text.startsWith(QStringLiteral("Ava Driver · Detected "));
    EXPECT_TRUE(subtitle) << texts.join(u'|').toStdString();
    EXPECT_NE(row->findChild<QToolButton *>(QStringLiteral("alertActionsMenu")), nullptr);
}

} // namespace office_alerts_screen_test

namespace office_alerts_screen_test { } // namespace office_alerts_screen_test
