/*
 * Drives the maintenance settings and repairs pages against the local backend and checks what they
 * show and what ends up stored. Each fixture owns one screen: a test seeds rows or replaces a
 * backend function, then calls open(), which returns once the first load has ended. Clicks go in
 * as mouse events, and because loads and saves are asynchronous, tests pump the event loop until
 * the screen's own flags clear before they assert on the outcome. TearDown destroys the screen
 * before the base fixture's TearDown runs.
 */
#include "screens/office/maintenance/office_maintenance_repairs_screen.h"
#include "screens/office/maintenance/office_maintenance_settings_screen.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "backend/user_facing_error.h"
#include "localbackend/functions/maintenance.h"
#include "localbackend/local_backend.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "screens/office/maintenance/maintenance_admin_chrome.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/office_shell_host.h"
#include "widgets/async_state_card.h"
#include "widgets/office_shell_scope.h"

namespace office_maintenance_settings_repairs_test {

using testsupport::kCompany;
using testsupport::pumpUntil;

// A null widget fails the test but leaves just this helper, since a fatal gtest assertion returns
// from the function it is in; the calling test goes on.
void settingsClick(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
    QApplication::processEvents();
}

// Searches from the top-level window down, so a bar that is not a descendant of the screen is
// found too. An empty string means there is no bar, no label in it, or a label without text.
QString settingsSnackText(const QWidget *screen)
{
    const QWidget *bar = screen->window()->findChild<QWidget *>(QStringLiteral("snackBar"));
    const QLabel *label = bar != nullptr ? bar->findChild<QLabel *>() : nullptr;
    return label != nullptr ? label->text() : QString();
}

class MaintenanceSettingsScreenTest : public testsupport::SignedInBackendFixture
{
protected:
    void TearDown() override
    {
        screen.reset();
        SignedInBackendFixture::TearDown();
    }

    // Clears the table before seeding, so a second call in the same test changes the stored mode
    // instead of adding a row beside the first. It writes past the page, which learns of the
    // change when it loads again.
    void storeMode(const char *mode)
    {
        backend().clearTable(QStringLiteral("maintenance_settings"));
        seed(QStringLiteral("maintenance_settings"),
             Json{{"company_id", kCompany}, {"mode", mode}});
    }

    // Rows and replaced functions that the first load should meet must be in place before this
    // runs, as showing the screen and waiting for its load both happen here.
    void open()
    {
        screen = std::make_unique<OfficeMaintenanceSettingsScreen>();
        screen->resize(1200, 800);
        testsupport::standInOfficeShell(screen.get());
        screen->show();
        ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    }

    // Searched afresh on each call, so tests hold no card pointer across a reload. Null means no
    // card carries that mode, which the failed-load test relies on to show that the cards are
    // absent.
    QPushButton *card(const char *mode) const
    {
        for (QPushButton *button :
             screen->findChildren<QPushButton *>(QStringLiteral("maintenanceModeCard"))) {
            if (button->property("mode").toString() == QLatin1String(mode))
                return button;
        }
        return nullptr;
    }

    // Gives the mode of the first card flagged as selected, or an empty string when none is.
    QString selectedCard() const
    {
        for (QPushButton *button :
             screen->findChildren<QPushButton *>(QStringLiteral("maintenanceModeCard"))) {
            if (button->property("selected").toBool())
                return button->property("mode").toString();
        }
        return {};
    }

    std::unique_ptr<OfficeMaintenanceSettingsScreen> screen;
};

TEST_F(MaintenanceSettingsScreenTest, TheSelectedModeSavesAgainAndTheSavedModeOutlivesALaterLoad)
{
    storeMode("external_repair_provider");
    open();
    EXPECT_EQ(selectedCard(), QStringLiteral("external_repair_provider"));
    // This card is already the selected one; the snack text below proves that the click still led
    // to a save.
    settingsClick(card("external_repair_provider"));
    // Both flags must be clear, so neither a save nor a load is under way when the page is read.
    ASSERT_TRUE(pumpUntil([&] { return !screen->isSaving() && !screen->isLoading(); }));
    EXPECT_EQ(settingsSnackText(screen.get()), QStringLiteral("Maintenance settings saved"));

    settingsClick(card("internal_workshop"));
    ASSERT_TRUE(pumpUntil([&] { return !screen->isSaving() && !screen->isLoading(); }));
    EXPECT_EQ(selectedCard(), QStringLiteral("internal_workshop"));

    // Changed elsewhere since: this page keeps what it saved.
    storeMode("disabled");
    settingsClick(screen->findChild<QToolButton *>(QStringLiteral("settingsRefresh")));
    // Asserted straight after the click and before the wait below, so it looks at the page while
    // the refresh is still under way.
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("maintenanceModeSection")), nullptr)
        << "the section stays throughout the load once a save has landed";
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    // The table says disabled by now, so internal_workshop can only come from what the page kept
    // after its save.
    EXPECT_EQ(selectedCard(), QStringLiteral("internal_workshop"));
}

TEST_F(MaintenanceSettingsScreenTest, ARefusedSaveKeepsTheLoadedModeAndSaysWhy)
{
    storeMode("internal_workshop");
    open();
    // P0001 is the code PostgreSQL gives an exception raised inside a function.
    const platform::RestError refusal(QStringLiteral("Settings are locked."),
                                      QStringLiteral("P0001"));
    // Replaces the save function alone and after open(), so the first load has already run
    // normally and the page has a mode to fall back on.
    backend().registerRpc(QStringLiteral("update_maintenance_settings"),
                          [refusal](const localbackend::RpcCall &) -> Json { throw refusal; });
    settingsClick(card("disabled"));
    // Has to come before the wait: the cards are enabled again once the save has ended, as the
    // last line of this test checks.
    EXPECT_FALSE(card("internal_workshop")->isEnabled()) << "no card while a save runs";
    ASSERT_TRUE(pumpUntil([&] { return !screen->isSaving(); }));
    EXPECT_EQ(selectedCard(), QStringLiteral("internal_workshop"));
    // The wording of the refusal is not pinned here, just that some text appears and that it is
    // not the success message.
    EXPECT_FALSE(settingsSnackText(screen.get()).isEmpty());
    EXPECT_NE(settingsSnackText(screen.get()), QStringLiteral("Maintenance settings saved"));
    EXPECT_TRUE(card("disabled")->isEnabled());
}

TEST_F(MaintenanceSettingsScreenTest, AFailedFirstLoadShowsItsSentenceUntilARefreshSucceeds)
{
    const platform::RestError failure(QStringLiteral("Settings unavailable."),
                                      QStringLiteral("P0001"));
    // Registered before open() so that the very first load fails and the page has no earlier mode
    // to show.
    backend().registerRpc(QStringLiteral("get_maintenance_settings"),
                          [failure](const localbackend::RpcCall &) -> Json { throw failure; });
    open();
    const auto *errorCard = screen->findChild<AsyncStateCard *>();
    ASSERT_NE(errorCard, nullptr);
    // The expected text is built by the same conversion from the same error, so a change of
    // wording there does not break this test.
    EXPECT_EQ(errorCard->message(), UserFacingError::from(failure));
    EXPECT_EQ(card("disabled"), nullptr);

    // Registers the regular functions again, which puts the working loader back in place of the
    // throwing one.
    localbackend::functions::registerMaintenanceFunctions(backend());
    settingsClick(screen->findChild<QToolButton *>(QStringLiteral("settingsRefresh")));
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    // The test stores no mode of its own, so disabled is what the page selects without one being
    // set here.
    EXPECT_EQ(selectedCard(), QStringLiteral("disabled"));
}

TEST_F(MaintenanceSettingsScreenTest, ASaveStillRunningWhenThePageIsLeftFinishesQuietly)
{
    storeMode("disabled");
    open();
    settingsClick(card("internal_workshop"));
    // The test means something only if the save is still running when the page is destroyed on the
    // next line.
    ASSERT_TRUE(screen->isSaving());
    screen.reset();
    // With the page gone, the table itself is the one place left to see whether the save arrived.
    // An empty string stands for no row yet.
    const auto storedMode = [&] {
        const QList<Json> rows = backend().rows(QStringLiteral("maintenance_settings"));
        return rows.isEmpty() ? QString() : platform::json::stringAt(rows.front(), "mode");
    };
    EXPECT_TRUE(pumpUntil([&] { return storedMode() == QLatin1String("internal_workshop"); }));
    // One more turn of the event loop, so that work the finished save left queued runs while the
    // page no longer exists.
    QApplication::processEvents();
}

class MaintenanceRepairsScreenTest : public testsupport::SignedInBackendFixture
{
protected:
    // The navigation handler a test installs captures a local list by reference, and that list is
    // gone by now, so the handler is cleared here.
    void TearDown() override
    {
        screen.reset();
        OfficeNavigation::setGoHandler({});
        SignedInBackendFixture::TearDown();
    }

    void open()
    {
        screen = std::make_unique<OfficeMaintenanceRepairsScreen>();
        screen->resize(1200, 800);
        testsupport::standInOfficeShell(screen.get());
        screen->show();
        ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    }
    std::unique_ptr<OfficeMaintenanceRepairsScreen> screen;
};

TEST_F(MaintenanceRepairsScreenTest, EveryStageHasItsLabelColourAndRowTint)
{
    const QString vehicle = platform::json::stringAt(
        seed(QStringLiteral("vehicles"), Json{{"company_id", kCompany}, {"registration", "R1"}})
            .front(),
        "id");
    const QColor blue(0x1E, 0x88, 0xC7);
    const QColor amber(0xF5, 0x9E, 0x0B);
    const QColor green(0x16, 0xA3, 0x4A);
    // One row per repair stage: the stored status, the badge text, the badge colour and the row
    // tint. A default QColor is invalid and stands for a row without a tint.
    const struct
    {
        const char *wire;
        const char *label;
        QColor colour;
        QColor tint;
    } stages[] = {
        {"reported", "Reported", blue, {}},
        {"reviewed", "Reviewed", blue, {}},
        {"assigned", "Assigned", blue,
         QColor::fromRgbF(blue.redF(), blue.greenF(), blue.blueF(), 0.04)},
        {"in_progress", "In progress", blue,
         QColor::fromRgbF(blue.redF(), blue.greenF(), blue.blueF(), 0.04)},
        {"awaiting_parts", "Awaiting parts", amber,
         QColor::fromRgbF(amber.redF(), amber.greenF(), amber.blueF(), 0.08)},
        {"repaired", "Repaired", blue, {}},
        {"verified", "Verified", green, {}},
        {"closed", "Closed", green, {}},
        {"reopened", "Reopened", amber,
         QColor::fromRgbF(amber.redF(), amber.greenF(), amber.blueF(), 0.08)},
    };
    // Counts down so that later seeds are older: the first stage gets 09:10, the second 09:09 and
    // the ninth 09:02. Newest first then gives the order of the stages array, which the index loop
    // below depends on.
    int minute = 10;
    for (const auto &stage : stages) {
        // Oldest first here; the list answers newest first.
        seed(QStringLiteral("vehicle_repairs"),
             Json{{"company_id", kCompany},
                  {"vehicle_id", vehicle},
                  {"title", std::string("Job ") + stage.wire},
                  {"repair_status", stage.wire},
                  {"created_by", office},
                  {"created_at",
                   QStringLiteral("2026-12-01T09:%1:00Z")
                       .arg(minute--, 2, 10, QLatin1Char('0'))
                       .toStdString()}});
    }
    open();
    const QList<MaintenanceAdminTableRow *> rows
        = screen->findChildren<MaintenanceAdminTableRow *>(QStringLiteral("maintenanceAdminRow"));
    ASSERT_EQ(rows.size(), 10) << "the header and nine repairs";
    for (qsizetype index = 0; index < 9; ++index) {
        SCOPED_TRACE(stages[index].wire);
        // The header shares the object name of the repair rows and comes first, so stage 0 is
        // found at row 1.
        MaintenanceAdminTableRow *row = rows.at(index + 1);
        const auto *badge = row->findChild<StatusBadge *>();
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->label(), QString::fromLatin1(stages[index].label));
        EXPECT_EQ(badge->colors().foreground, stages[index].colour);
        // Validity is compared on its own first, because a missing tint has no colour worth
        // comparing.
        EXPECT_EQ(row->tint().isValid(), stages[index].tint.isValid());
        if (stages[index].tint.isValid()) {
            // Compares 8-bit channels, where an alpha of 0.04 becomes 10 of 255 and 0.08 becomes
            // 20.
            EXPECT_EQ(row->tint().rgba(), stages[index].tint.rgba());
        }
    }
}

TEST_F(MaintenanceRepairsScreenTest, NoRepairsOffersTheDashboardInPlaceOfThisPage)
{
    QStringList went;
    // Records locations passed to the go handler. A page that pushed instead would leave this list
    // empty and fail the comparison below.
    OfficeNavigation::setGoHandler([&](const QString &location) { went.append(location); });
    open();
    ASSERT_NE(screen->findChild<QWidget *>(QStringLiteral("repairsEmptyState")), nullptr);
    settingsClick(screen->findChild<QPushButton *>(QStringLiteral("repairsOpenMaintenance")));
    EXPECT_EQ(went, QStringList({"/office/maintenance"}));
}

TEST_F(MaintenanceRepairsScreenTest, WithoutOfficeAccessTheFailureShowsItsOwnText)
{
    // The role has to change before open(), as the load runs under whoever is signed in at that
    // moment. The load fails, yet open() still returns because isLoading() clears on failure too.
    signInAs(UserRole::driver, amy);
    open();
    const auto *card = screen->findChild<AsyncStateCard *>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->message(),
              QStringLiteral("Bad state: Office access is required for this operation."));
}

} // namespace office_maintenance_settings_repairs_test
