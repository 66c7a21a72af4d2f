/*
 * Opens the tread step through the app's route table in a real router view, types depths and
 * clicks buttons as a driver would, then checks the rows, the router's location and the stored
 * draft. The fixture adds two vans to the backend whose feature flags change how many tyre rows
 * appear. A test calls open() first, because the screen, the rows and the typing helper all depend
 * on the view it builds. Screen work runs asynchronously, so the helpers wait until nothing is in
 * flight before a test reads a result or the draft.
 */
#include "screens/driver/walkaround/walkaround_tread_screen.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/session_state.h"
#include "app/ui/app_router.h"
#include "checks/pending_operations_store.h"
#include "checks/walkaround_draft.h"
#include "platform/routing/router.h"
#include "platform/ui/action_dialog.h"
#include "platform/ui/router_view.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_reading_cards.h"
#include "widgets/tyre_tread_depth_card.h"

namespace walkaround_tread_screen_test {

namespace {

using checkstest::kCompanyA;
using testsupport::awaitTask;
using testsupport::pumpUntil;

// The features object is what sets these vans apart: the tests expect the tyre layout to follow
// from it, while the other columns stay the same apart from id and registration.
Json treadVanRow(const QString &id, const char *registration, Json features)
{
    return Json{{"id", id},
                {"company_id", kCompanyA},
                {"registration", registration},
                {"operational_status", "available"},
                {"odometer_unit", "miles"},
                {"vehicle_type", "van"},
                {"features", std::move(features)}};
}

const QString kDualRear = QStringLiteral("5a000000-0000-4000-8000-0000000000d1");
const QString kDualSpare = QStringLiteral("5a000000-0000-4000-8000-0000000000d2");

class WalkaroundTreadTest : public checkstest::ChecksBackendFixture
{
protected:
    void SetUp() override
    {
        ChecksBackendFixture::SetUp();
        seed(QStringLiteral("vehicles"),
             Json::array({treadVanRow(kDualRear, "DR12 AAA", Json{{"dualRearTyres", true}}),
                          treadVanRow(kDualSpare, "DS12 BBB",
                                      Json{{"dualRearTyres", true}, {"spareTyre", true}})}));
    }

    // With under, the step is opened over that page: back then has a page it could close to.
    void open(const QString &vehicleId, const char *registration,
              std::optional<double> previousMileage = std::nullopt,
              const std::optional<QString> &under = std::nullopt)
    {
        // The old view goes before its router is replaced, because it was built on a reference to
        // that router. This matters when a test calls open() several times in a loop.
        view.reset();
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(420, 1000);
        AppRoutes::WalkaroundStepArgs args;
        args.vehicleId = vehicleId;
        args.registration = QString::fromLatin1(registration);
        args.mileage = QStringLiteral("84210.3");
        args.shiftVehicleUsageId = QStringLiteral("usage-1");
        args.fuelLevel = QStringLiteral("half");
        args.adblueLevel = QStringLiteral("full");
        args.previousMileageRecorded = previousMileage;
        if (under) {
            router->go(*under);
            router->push(AppRoutes::walkaroundTreadFor(args));
        } else {
            router->go(AppRoutes::walkaroundTreadFor(args));
        }
        view->show();
        // A failed ASSERT_ returns from the function it stands in and needs that function to
        // return void. It therefore ends open() and not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_NE(screen(), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return screen()->vehicleLoaded(); }));
        settle();
    }

    // Looked up afresh on every call, since open() builds a new view and the screen leaves the
    // tree when the route changes. The result is null when no tread screen is in the view, so
    // callers that use it directly need the step to be showing.
    WalkaroundTreadScreen *screen() const { return view->findChild<WalkaroundTreadScreen *>(); }
    QList<TyreTreadDepthRow *> rows() const
    {
        return screen()->findChild<TyreTreadDepthCard *>()->rows();
    }
    // Waits for the screen's count of running work to fall to zero. Reading the draft earlier
    // could catch a save halfway.
    void settle()
    {
        ASSERT_TRUE(pumpUntil([&] { return screen()->workInFlight() == 0; }));
    }

    // Clearing first makes the text replace the old value: typing 35 over 4,5 gives 35, not 4,535.
    // The characters arrive as key events, so the field reacts as it would to a keyboard.
    void typeInto(TyreTreadDepthRow *row, const QString &text)
    {
        row->field()->clear();
        QTest::keyClicks(row->field(), text);
        settle();
    }

    // Gives nullopt when the stored value does not parse as a draft, which the cancel test takes
    // to mean that none is left.
    std::optional<WalkaroundDraft> draft()
    {
        return WalkaroundDraft::tryParse(awaitTask(store.loadWalkaroundDraft()));
    }

    PendingOperationsStore store;
    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

TEST_F(WalkaroundTreadTest, TheVehicleLayoutDecidesTheRowsAndOnlyTheSpareHasNa)
{
    struct Case
    {
        QString vehicle;
        const char *registration;
        int rows;
    };
    // Four rows is the plain layout, dual rear tyres bring it to 6, and a spare on top of that
    // makes 7.
    const Case cases[] = {
        {checkstest::kVan, "AB12 CDE", 4},
        {kDualRear, "DR12 AAA", 6},
        {kDualSpare, "DS12 BBB", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.registration);
        open(c.vehicle, c.registration);
        ASSERT_TRUE(pumpUntil([&] { return rows().size() == c.rows; }));
        // The step is named by the vehicle, its registration centred in the bar.
        auto *title = screen()->findChild<QLabel *>(QStringLiteral("pageTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QString::fromLatin1(c.registration));
        EXPECT_TRUE(title->alignment() & Qt::AlignHCenter);
        // Checks both directions: the spare must have the chip and the other rows must not. In the
        // four-row and six-row layouts no row may have one.
        for (TyreTreadDepthRow *row : rows())
            EXPECT_EQ(row->notApplicableChip() != nullptr,
                      row->reading().position == QStringLiteral("Spare wheel"));
    }
}

TEST_F(WalkaroundTreadTest, OutOfRangeDepthsAreRefusedAndASpareMarkedNaCompletes)
{
    open(kDualSpare, "DS12 BBB");
    ASSERT_TRUE(pumpUntil([&] { return rows().size() == 7; }));
    const QList<TyreTreadDepthRow *> all = rows();
    // Fills the six fitted tyres and leaves index 6, the spare, blank. The comma is accepted as a
    // decimal separator, so 4,5 reads as 4.5 mm.
    for (int i = 0; i < 6; ++i)
        typeInto(all[i], QStringLiteral("4,5"));
    EXPECT_EQ(all[0]->field()->text(), QStringLiteral("4,5")) << "the typed text stays";
    EXPECT_EQ(all[0]->reading().millimetres, 4.5);

    // 35 lies above the 30 mm limit, and this one bad row blocks Continue although the other five
    // tyres are filled.
    typeInto(all[0], QStringLiteral("35"));
    EXPECT_EQ(all[0]->errorText(), QStringLiteral("0–30 mm"));
    EXPECT_FALSE(screen()->canContinue());
    // 0.8 is within 0–30, so it does not block Continue. The low depth is flagged by the red value
    // colour instead.
    typeInto(all[0], QStringLiteral("0.8"));
    EXPECT_EQ(all[0]->valueColor(), QColor::fromRgba(0xFFDC2626));
    EXPECT_TRUE(screen()->canContinue()) << "a blank spare may stay blank";

    QTest::mouseClick(all[6]->notApplicableChip(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(all[6]->field()->isEnabled());
    EXPECT_TRUE(all[6]->reading().notApplicable);
    const std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->resumeStep, WalkaroundResumeStep::tread);
    // The spare marked not applicable still counts as an entry, so the draft holds seven and not
    // six.
    EXPECT_EQ(stored->tyreTreadDepths.size(), 7);
}

TEST_F(WalkaroundTreadTest, ContinueReplacesTheStepWithTheChecklistOverATreadDraft)
{
    open(checkstest::kVan, "AB12 CDE");
    auto *button = screen()->findChild<QAbstractButton *>(QStringLiteral("continueButton"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_NE(qobject_cast<DriverHomePrimaryActionButton *>(button), nullptr)
        << "the driver screens' primary action button";
    auto *summary = screen()->findChild<DriverTreadEmptyCard *>();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->message(), QStringLiteral("Set the lowest mm reading for each tyre."));
    typeInto(rows().first(), QStringLiteral("4.5"));
    EXPECT_TRUE(summary->message().startsWith(QStringLiteral("Lowest so far 4.5")))
        << summary->message().toStdString();
    // The first row is typed again too, so its 4.5 becomes 6.
    for (TyreTreadDepthRow *row : rows())
        typeInto(row, QStringLiteral("6"));
    ASSERT_TRUE(button->isEnabled());
    // isVisibleTo tells whether the card would show if the screen did, so the check is about the
    // card's own hidden state and not about the window.
    EXPECT_FALSE(summary->isVisibleTo(screen())) << "nothing is missing";
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(
        pumpUntil([&] { return router->currentLocation().startsWith("/driver/checklist"); }));
    // A single entry shows that the checklist took the step's place. Had it been pushed, the tread
    // step would still lie beneath it.
    EXPECT_EQ(router->stack().size(), 1);
    const platform::RouteMatch &match = *router->current().match;
    EXPECT_EQ(match.queryText("mileage"), QStringLiteral("84210.3"));
    EXPECT_EQ(match.queryText("fuelLevel"), QStringLiteral("half"));
    EXPECT_EQ(match.queryText("shiftVehicleUsageId"), QStringLiteral("usage-1"));
    const std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    // Reaching the checklist does not move the resume step on: the draft still says tread, now
    // with the four depths.
    EXPECT_EQ(stored->resumeStep, WalkaroundResumeStep::tread);
    EXPECT_EQ(stored->tyreTreadDepths.size(), 4);
}

TEST_F(WalkaroundTreadTest, TheDraftHandsOnThePreviousReadingWithItsTenth)
{
    open(checkstest::kVan, "AB12 CDE", 84210.4);
    const std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    // An exact comparison of doubles is meant here: the value must come back from storage
    // unchanged, with no rounding to 84210.
    EXPECT_EQ(stored->previousMileageRecorded, 84210.4);
    // The home's resume goes through the stored draft to the checklist.
    EXPECT_TRUE(
        stored->checklistRoute().contains(QStringLiteral("previousMileageRecorded=84210.4")))
        << stored->checklistRoute().toStdString();
}

TEST_F(WalkaroundTreadTest, TheBackKeyCancelsExactlyAsCancelPlimsorraDoes)
{
    // The driver home a cancel leads to makes the app's session, which registers itself as the
    // process's; the test's session must stay the one that answers.
    AppSession::instance();
    SessionState::setInstance(&session);
    struct Case
    {
        const char *name;
        bool reading;
        // None: the back key.
        const char *press;
    };
    const Case cases[] = {
        {"back key, nothing recorded", false, nullptr},
        {"button, nothing recorded", false, "cancelPlimsorraButton"},
        {"back key, a reading recorded", true, nullptr},
        {"button, a reading recorded", true, "cancelPlimsorraButton"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The step lies over the vehicle status page, so simply closing it would lead there.
        // Ending at the driver home instead proves that the press was treated as a cancel.
        open(kDualRear, "DR12 AAA", std::nullopt, AppRoutes::driverVehicleStatus);
        if (c.reading)
            typeInto(rows().first(), QStringLiteral("6"));
        // Escape is sent to a depth field, so the key has to work while the driver is typing and
        // not just when the screen itself has the focus.
        if (c.press)
            QTest::mouseClick(screen()->findChild<QAbstractButton *>(QString::fromLatin1(c.press)),
                              Qt::LeftButton);
        else
            QTest::keyClick(rows().first()->field(), Qt::Key_Escape);
        // One recorded reading is enough to bring up the question. Without one, the cancel goes
        // straight to the driver home.
        if (c.reading) {
            platform::ui::ActionDialog *asked = nullptr;
            ASSERT_TRUE(pumpUntil([&] {
                asked = screen()->findChild<platform::ui::ActionDialog *>();
                return asked != nullptr && asked->isVisible();
            }));
            // The route must not change while the question is open.
            EXPECT_TRUE(router->currentLocation().startsWith(AppRoutes::driverWalkaroundTread));
            for (QPushButton *button : asked->actionButtons()) {
                if (button->text() == QLatin1String("Cancel plimsorra"))
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        ASSERT_TRUE(pumpUntil([&] { return router->currentLocation() == AppRoutes::driver; }))
            << router->currentLocation().toStdString();
        EXPECT_FALSE(draft().has_value());
    }
}

} // namespace

} // namespace walkaround_tread_screen_test
