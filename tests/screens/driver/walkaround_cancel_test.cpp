/*
 * Tests how an unfinished walkaround is given up: request() asks first when there is progress,
 * then has the server cancel the vehicle usage, clears the draft, runs a callback and goes to the
 * driver home. The fixture starts from an active usage, a draft that names it and a router on the
 * checklist route, so a test can tell a cancel from a refusal by what remains of these. Asking is
 * asynchronous: a test starts the request, answers or closes the dialog, and then awaits the
 * result. abandonInProgress() is also called directly to see which usage id is sent.
 */
#include "screens/driver/walkaround_cancel.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "backend/company_scope.h"
#include "fleet/shift_vehicle_usage_service.h"
#include "platform/errors/errors.h"
#include "platform/routing/router.h"
#include "platform/ui/action_dialog.h"
#include "platform/ui/router_view.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/scripted_dialogs.h"

namespace walkaround_cancel_test {

namespace {

using checkstest::kAmysShift;
using checkstest::kCompanyA;
using checkstest::kVan;
using platform::ui::ActionDialog;
using testsupport::awaitTask;

const QString kUsage = QStringLiteral("8a000000-0000-4000-8000-000000000001");
const QString kCancelRpc = QStringLiteral("cancel_incomplete_vehicle_usage");

// The page is an empty widget, since these tests look at the router's location and not at what it
// displays.
platform::RouteNode plainPage(const char *path)
{
    return platform::RouteNode::page(
        QString::fromLatin1(path),
        platform::ui::widgetPage(
            [](const platform::RouteMatch &, platform::Router &) { return new QWidget; }));
}

class WalkaroundCancelTest : public checkstest::ChecksBackendFixture
{
protected:
    void SetUp() override
    {
        ChecksBackendFixture::SetUp();
        seed(QStringLiteral("shift_vehicle_usage"),
             Json{{"id", kUsage},
                  {"company_id", kCompanyA},
                  {"shift_id", kAmysShift},
                  {"driver_id", amy},
                  {"vehicle_id", kVan},
                  {"status", "active"}});
        // The draft names the seeded usage, so a request without a usage id of its own can still
        // find the one to cancel.
        awaitTask(store.saveWalkaroundDraft(Json{
            {"vehicleId", kVan}, {"registration", "AB12 CDE"}, {"shiftVehicleUsageId", kUsage}}));
        router.go(QStringLiteral("/driver/plimsorra/checklist"));
        page->show();
        // Comes last so that the requests made while setting up are not counted by the tests.
        backend().clearRequestLog();
    }

    // Returns an empty string when the row is missing, which matches neither active nor cancelled.
    QString usageStatus()
    {
        for (const Json &row : backend().rows(QStringLiteral("shift_vehicle_usage"))) {
            if (platform::json::stringAt(row, "id") == kUsage)
                return platform::json::stringAt(row, "status");
        }
        return {};
    }

    bool draftKept() { return awaitTask(store.loadWalkaroundDraft()).has_value(); }

    ShiftVehicleUsageService usages() { return ShiftVehicleUsageService(CompanyScope(session)); }

    // Runs as far as its first wait before returning, so an open dialog can be looked up straight
    // after the call. The callback counts in this fixture, so the task must not outlive it.
    QCoro::Task<bool> request(platform::ui::Dialogs &dialogs, bool hasProgress,
                              std::optional<QString> usageId = std::nullopt)
    {
        return WalkaroundCancel::request(
            page.get(), dialogs, router, hasProgress, store, std::move(usageId),
            [this] { ++cleared; }, usages());
    }

    PendingOperationsStore store;
    platform::Router router{{plainPage("/driver"), plainPage("/driver/plimsorra/checklist")}};
    std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
    int cleared = 0;
};

TEST_F(WalkaroundCancelTest, TheDialogAsksBeforeDiscardingAndOnlyItsRedButtonCancels)
{
    struct Case
    {
        const char *name;
        std::optional<const char *> press; // none: Escape
        bool cancelled;
    };
    // The cancelling case has to be last: it ends the usage, drops the draft and leaves the
    // checklist, all of which the two cases before it need untouched. That is also why the
    // callback count is expected to be 0, 0 and then 1.
    const Case cases[] = {
        {"keep going", "Keep going", false},
        {"escape", std::nullopt, false},
        {"cancel", "Cancel plimsorra", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::ui::WidgetDialogs dialogs(page.get());
        // Not awaited yet, because the task cannot finish until the dialog has been answered
        // below.
        auto answer = request(dialogs, true);
        auto *dialog = page->findChild<ActionDialog *>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
                  QStringLiteral("Cancel plimsorra?"));
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogText"))->text(),
                  QStringLiteral("This plimsorra will be discarded and will not stay on Home."));
        const QList<QPushButton *> buttons = dialog->actionButtons();
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(buttons[0]->text(), QStringLiteral("Keep going"));
        EXPECT_EQ(buttons[1]->text(), QStringLiteral("Cancel plimsorra"));
        EXPECT_EQ(buttons[1]->property("dialogAction").toString(), QStringLiteral("destructive"));

        // The dialog's order is fixed by the checks above: index 0 keeps going and index 1
        // cancels. Escape must count as keeping going.
        if (c.press)
            QTest::mouseClick(buttons[*c.press == QStringLiteral("Keep going") ? 0 : 1],
                              Qt::LeftButton);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_EQ(awaitTask(std::move(answer)), c.cancelled);
        EXPECT_EQ(draftKept(), !c.cancelled);
        EXPECT_EQ(usageStatus(),
                  c.cancelled ? QStringLiteral("cancelled") : QStringLiteral("active"));
        EXPECT_EQ(router.currentLocation(),
                  c.cancelled ? QStringLiteral("/driver")
                              : QStringLiteral("/driver/plimsorra/checklist"));
        EXPECT_EQ(cleared, c.cancelled ? 1 : 0);
    }
}

TEST_F(WalkaroundCancelTest, WithoutProgressItCancelsAtOnceWithNoDialog)
{
    testsupport::ScriptedDialogs dialogs; // fails the test if asked
    EXPECT_TRUE(awaitTask(request(dialogs, false)));
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_FALSE(draftKept());
    EXPECT_EQ(usageStatus(), QStringLiteral("cancelled"));
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/driver"));
}

TEST_F(WalkaroundCancelTest, AFailedServerCancellationStillClearsTheDraftAndGoesHome)
{
    // The handler throws in place of the real cancellation, so the usage row is not checked here.
    // The request must go out once, and its failure must not keep the driver on the page or the
    // draft in the store.
    backend().registerRpc(kCancelRpc, [](const localbackend::RpcCall &) -> Json {
        throw platform::RestError(QStringLiteral("network unreachable"));
    });
    testsupport::ScriptedDialogs dialogs;
    dialogs.answer(QStringLiteral("Cancel plimsorra"));
    EXPECT_TRUE(awaitTask(request(dialogs, true)));
    EXPECT_EQ(sentTo(kCancelRpc).size(), 1);
    EXPECT_FALSE(draftKept());
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/driver"));
}

TEST_F(WalkaroundCancelTest, TheUsageCancelledIsTheGivenOneElseTheDrafts)
{
    struct Case
    {
        const char *name;
        std::optional<QString> given;
        bool draftHasUsage;
        Json sent;
    };
    const QString other = QStringLiteral("8a000000-0000-4000-8000-000000000002");
    // A given id wins once its surrounding spaces are trimmed, and one made of spaces counts as
    // none. The draft's id comes next. With neither, the call is still sent and its id reads as
    // null.
    const Case cases[] = {
        {"given, trimmed", QStringLiteral("  ") + other + QStringLiteral(" "), true, Json(other)},
        {"blank given falls back to the draft", QStringLiteral("  "), true, Json(kUsage)},
        {"none given", std::nullopt, true, Json(kUsage)},
        {"none anywhere still asks", std::nullopt, false, Json()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // This handler answers without changing any row, so the cases do not depend on the usage
        // still being active.
        backend().registerRpc(kCancelRpc, [](const localbackend::RpcCall &) { return Json(); });
        Json draft{{"vehicleId", kVan}};
        if (c.draftHasUsage)
            draft["shiftVehicleUsageId"] = kUsage;
        awaitTask(store.saveWalkaroundDraft(draft));
        // Cleared for each case, so that sentOnceTo finds a single call and not those of earlier
        // cases.
        backend().clearRequestLog();
        awaitTask(WalkaroundCancel::abandonInProgress({}, store, c.given, usages()));
        EXPECT_EQ(sentOnceTo(kCancelRpc)["p_usage_id"], c.sent);
        EXPECT_FALSE(draftKept());
    }
}

TEST_F(WalkaroundCancelTest, APageClosedWhileAskingCancelsNothing)
{
    platform::ui::WidgetDialogs dialogs(page.get());
    auto answer = request(dialogs, true);
    ASSERT_NE(page->findChild<ActionDialog *>(), nullptr);
    // Destroys the page while the question is still open. The waiting task must then end with
    // false instead of treating the vanished dialog as a yes.
    page.reset();
    EXPECT_FALSE(awaitTask(std::move(answer)));
    EXPECT_TRUE(draftKept());
    EXPECT_EQ(usageStatus(), QStringLiteral("active"));
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/driver/plimsorra/checklist"));
}

TEST(WalkaroundCancelButton, IsACloseButtonThatRunsItsAction)
{
    int pressed = 0;
    // The test owns the returned button, which has no parent to delete it. The counter is captured
    // by reference and declared first, so it outlives the button.
    std::unique_ptr<QToolButton> button(WalkaroundCancel::appBarButton([&pressed] { ++pressed; }));
    button->show();
    EXPECT_EQ(button->toolTip(), QStringLiteral("Cancel plimsorra"));
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
}

} // namespace

} // namespace walkaround_cancel_test
