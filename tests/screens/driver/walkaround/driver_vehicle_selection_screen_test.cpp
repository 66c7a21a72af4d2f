/*
 * Drives the driver's vehicle chooser through the app's route table against the fixture's backend,
 * and checks where each tap, cancel or back key leads. open() builds a router with its view and
 * waits for the list to load; tap() starts a selection, dialog() waits for the question it raises,
 * and press() or a direct click answers it. Selections run asynchronously, so a test pumps events
 * until isBusy() falls or the expected route appears before it asserts. Results are read from the
 * router, the backend's rows and request log, and the process-wide
 * OutstandingDefectAcknowledgement, which has to be cleared between tests.
 */
#include "screens/driver/walkaround/driver_vehicle_selection_screen.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/crash_reporting.h"
#include "app/ui/app_router.h"
#include "app/ui/app_theme.h"
#include "checks/outstanding_defect_acknowledgement.h"
#include "checks/pending_operations_store.h"
#include "checks/walkaround_draft.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/action_dialog.h"
#include "platform/ui/router_view.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/manual_time.h"
#include "support/phone_width.h"
#include "support/plain_labels.h"
#include "support/recording_crash_reporter.h"
#include "support/window_clicks.h"
#include "widgets/driver_outstanding_defects_dialog.h"
#include "widgets/office_style.h"

namespace driver_vehicle_selection_screen_test {

namespace {

using checkstest::kAmysShift;
using checkstest::kCompanyA;
using checkstest::kRestrictedVan;
using checkstest::kVan;
using platform::ui::ActionDialog;
using testsupport::pumpUntil;

// Sets the two fields the tests need and leaves the rest at their defaults. Tests pass the result
// straight to selectVehicle(), either for a vehicle no card shows or to start a selection without
// clicking a card.
Vehicle plainVehicle(const QString &id, const char *registration)
{
    Vehicle vehicle;
    vehicle.id = id;
    vehicle.registration = QString::fromLatin1(registration);
    return vehicle;
}

// The app's own route table without its redirects, over the fixture's signed-in driver (Amy).
class VehicleSelectionTest : public checkstest::ChecksBackendFixture
{
protected:
    void SetUp() override
    {
        ChecksBackendFixture::SetUp();
        // The acknowledgements live in a singleton that outlasts a test. One left over for kVan
        // would suppress the defects dialog that later tests wait for.
        OutstandingDefectAcknowledgement::instance().clear();
    }

    void TearDown() override
    {
        // The view was built on a reference to the router, so it has to be destroyed first. The
        // clock is reset here too, because a test may have fixed it and the setting is shared by
        // the whole process.
        view.reset();
        router.reset();
        platform::Clock::reset();
        ChecksBackendFixture::TearDown();
    }

    // With a page under it, as when the walkaround is started from one: back has somewhere to go.
    void open(const QString &location = AppRoutes::selectVehicleFor(),
              const std::optional<QString> &under = std::nullopt)
    {
        // The old view goes before the router it refers to is replaced below. This order is what
        // lets one test call open() several times, each time with a fresh screen over the same
        // backend rows.
        view.reset();
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(420, 900);
        if (under) {
            // go() lays the base page and push() puts the chooser on top, so the stack holds two
            // entries. Without a page under it the chooser is the only entry, and the tests that
            // count the stack rely on this difference.
            router->go(*under);
            router->push(location);
        } else {
            router->go(location);
        }
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // The cards are there to be tapped only once the list has loaded, so the wait is for the
        // load state and not just for the screen. A list that fails never reaches this state,
        // which is why the test for that case builds its view by hand. A failed assertion here
        // returns from open() only, not from the calling test.
        ASSERT_TRUE(pumpUntil([&] {
            return screen() != nullptr
                && screen()->loadState() == DriverVehicleSelectionScreen::LoadState::loaded;
        }));
    }

    // Looked up afresh on every call, because navigation and open() replace the page. It is null
    // before a view exists and while the router shows some other page, so code that may run after
    // leaving has to check it.
    DriverVehicleSelectionScreen *screen() const
    {
        return view ? view->findChild<DriverVehicleSelectionScreen *>() : nullptr;
    }

    // Finds the card through its "registration" property, as all cards share one object name. When
    // none matches, a failure is recorded and the caller gets null.
    QPushButton *card(const QString &registration) const
    {
        for (QPushButton *button :
             screen()->findChildren<QPushButton *>(QStringLiteral("vehicleCardButton"))) {
            if (button->property("registration").toString() == registration)
                return button;
        }
        ADD_FAILURE() << "no card " << registration.toStdString();
        return nullptr;
    }

    void tap(const QString &registration) { QTest::mouseClick(card(registration), Qt::LeftButton); }

    // Pumps events until a child of type T is both present and visible, because a dialog opens
    // some time after the tap. When the wait runs out it returns the last one seen, which can be
    // null, so callers assert on the result before they use it.
    template <typename T> T *dialog() const
    {
        T *found = nullptr;
        pumpUntil([&] {
            found = screen() ? screen()->findChild<T *>() : nullptr;
            return found != nullptr && found->isVisible();
        });
        return found;
    }

    // A missing label gives an empty string, so a comparison with the expected text fails in the
    // ordinary way instead of crashing on a null pointer. It takes any widget, and one test passes
    // the screen itself.
    static QString textOf(QWidget *dialog, const char *name)
    {
        auto *label = dialog->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }

    // Matches the whole button text, so "Cancel" does not press "Cancel plimsorra". It returns
    // right after the click and does not touch the list of buttons again, since the click may
    // close the dialog.
    static void press(ActionDialog *dialog, const QString &label)
    {
        for (QPushButton *button : dialog->actionButtons()) {
            if (button->text() == label) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << label.toStdString();
    }

    // Compares only the start of the location, because the mileage route carries the vehicle and
    // sometimes the usage in its query. The answer is false when the wait runs out.
    bool reachedMileage() const
    {
        return pumpUntil([&] { return router->currentLocation().startsWith("/driver/mileage"); });
    }

    // Tells whether the selection started a use: the id is in the mileage route's query if it did,
    // and nullopt means that the route carries none. Call it after reachedMileage(), as it reads
    // whatever route is current.
    std::optional<QString> usageIdOnTheWay() const
    {
        return router->current().match->queryValue(QStringLiteral("shiftVehicleUsageId"));
    }

    // Adds one open defect on kVan, reported by Ben and not by the signed-in driver. In these
    // tests "minor" and "major" lead to the dialog that can be acknowledged, while "critical"
    // blocks the vehicle. Each call adds a row, so the calls add up in the dialog's count.
    void seedDefect(const char *severity, const char *category)
    {
        seed(QStringLiteral("defects"),
             Json{{"company_id", kCompanyA},
                  {"vehicle_id", kVan},
                  {"category", category},
                  {"description", "Found at the depot"},
                  {"severity", severity},
                  {"status", "open"},
                  {"reported_by_driver_id", ben},
                  {"reported_at", "2026-12-14T09:00:00Z"}});
    }

    // Leaves kVan in active use on Ben's shift, so that Amy's attempt to start a use of the same
    // van on her own shift runs into it.
    void seedOtherDriversUsage()
    {
        seed(QStringLiteral("shift_vehicle_usage"),
             Json{{"company_id", kCompanyA},
                  {"shift_id", checkstest::kBensShift},
                  {"driver_id", ben},
                  {"vehicle_id", kVan},
                  {"vehicle_registration_snapshot", "AB12 CDE"},
                  {"status", "active"},
                  {"started_at", "2026-12-15T07:00:00Z"}});
    }

    void requireEndMileage()
    {
        // Sessions and rows stay; only the company's setting changes.
        Json snapshot = backend().snapshot();
        // The snapshot is a copy, so the changes made in this loop reach the backend only through
        // restore() below. It is taken at the moment of the call, which is why rows seeded earlier
        // in the test are kept.
        for (Json &row : snapshot["tables"]["companies"]) {
            if (platform::json::stringAt(row, "id") == kCompanyA)
                row["require_end_mileage"] = true;
        }
        backend().restore(snapshot);
    }

    // Declared before the view, so that it is destroyed after it: members go in reverse order, and
    // the view holds a reference to the router.
    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

// The plain path: the van has no defects, no restriction and no other user, and the route names no
// shift, so the tap leads to mileage without a question and without a usage id.
TEST_F(VehicleSelectionTest, SearchFiltersTheCardsAndAVehicleWithoutGatesGoesToMileage)
{
    open();
    EXPECT_EQ(screen()->shownRegistrations(), (QStringList{"AB12 CDE", "RS12 TRC"}));
    // Typed in lower case on purpose: "rs12" has to find "RS12 TRC", so the search ignores case.
    // Of the two vehicles one stays, and clearing the field brings back both.
    QTest::keyClicks(screen()->findChild<QLineEdit *>("vehicleSearchEdit"), "rs12");
    EXPECT_EQ(screen()->shownRegistrations(), QStringList{"RS12 TRC"});
    QTest::mouseClick(screen()->findChild<QToolButton *>("clearSearchButton"), Qt::LeftButton);
    EXPECT_EQ(screen()->shownRegistrations().size(), 2);
    tap("AB12 CDE");
    ASSERT_TRUE(reachedMileage());
    EXPECT_EQ(router->current().match->queryText("vehicleId"), kVan);
    EXPECT_EQ(usageIdOnTheWay(), std::nullopt);
    // open() used go(), so the stack began with one entry. Had the selection pushed the mileage
    // page instead of taking the chooser's place, the size would be 2 and back would return to the
    // chooser.
    EXPECT_EQ(router->stack().size(), 1) << "the selection replaces itself";
}

// The same text with markup in it is used as category and as description, so two labels have to
// hold it. labelsHolding() adds "(as markup)" to a label that would render the text, and the
// filter must find none of those.
TEST_F(VehicleSelectionTest, ADefectsTypedTextShowsAsWrittenInTheOutstandingDefectsDialog)
{
    seed(QStringLiteral("defects"),
         Json{{"company_id", kCompanyA},
              {"vehicle_id", kVan},
              {"category", testsupport::kTypedMarkup.toStdString()},
              {"description", testsupport::kTypedMarkup.toStdString()},
              {"severity", "minor"},
              {"status", "open"},
              {"reported_by_driver_id", ben},
              {"reported_at", "2026-12-14T09:00:00Z"}});
    open();
    tap("AB12 CDE");
    auto *defects = dialog<DriverOutstandingDefectsDialog>();
    ASSERT_NE(defects, nullptr);
    const QStringList labels = testsupport::labelsHolding(defects, testsupport::kTypedMarkup);
    EXPECT_EQ(labels.size(), 2) << labels.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(labels.filter(QStringLiteral("(as markup)")).join(QStringLiteral(", ")).toStdString(),
              "");
    // Cancelling and waiting for the selection to finish means that none is still running when
    // TearDown() destroys the screen under it.
    QTest::mouseClick(defects->findChild<QPushButton *>("defectsCancelButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !screen()->isBusy(); }));
}

TEST_F(VehicleSelectionTest, TheOutstandingDefectsDialogSitsInsideItsWindowWithItsButtonsInside)
{
    struct Case
    {
        const char *name;
        QSize window;
    };
    const Case cases[] = {{"phone", QSize(412, 800)}, {"desktop", QSize(800, 700)}};
    seedDefect("minor", "Wing mirror");
    seedDefect("major", "Brakes");
    // Each size gets a new view from open(), while the two defects seeded above stay in the
    // backend. The dialog comes up again the second time because the first round ends with Cancel,
    // which acknowledges nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        view->resize(c.window);
        // The new size is waited for before the tap, so that the dialog is laid out against the
        // window it is measured in.
        ASSERT_TRUE(pumpUntil([&] { return view->size() == c.window; }));
        tap("AB12 CDE");
        auto *defects = dialog<DriverOutstandingDefectsDialog>();
        ASSERT_NE(defects, nullptr);
        // The window's area in global coordinates, built from its mapped origin and its size. It
        // is the frame that the dialog has to stay inside.
        const QRect window(view->mapToGlobal(QPoint(0, 0)), view->size());
        // Polled and not read once, so the dialog has time to settle into its final place and
        // size.
        ASSERT_TRUE(pumpUntil([&] { return window.contains(defects->geometry()); }))
            << "the dialog is " << defects->width() << " wide in a window " << window.width();
        for (const char *name :
             {"defectsCancelButton", "defectsViewDetailsButton", "defectsAcknowledgeButton"}) {
            SCOPED_TRACE(name);
            auto *button = defects->findChild<QPushButton *>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible());
            // A button's own geometry is relative to its parent, so its origin is mapped to global
            // coordinates before it is held against the dialog's frame.
            const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(defects->geometry().contains(shown)) << "its buttons are inside its frame";
        }
        QTest::mouseClick(defects->findChild<QPushButton *>("defectsCancelButton"), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return !screen()->isBusy(); }));
    }
}

TEST_F(VehicleSelectionTest, OnAPhoneUnderTheAppStyleEveryDefectsAnswerReadsWholeInsideTheFrame)
{
    // The style sheet belongs to the single application object and would carry over into later
    // tests, so the earlier one is kept here and put back at the end.
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(AppTheme::lightStyleSheet());
    seedDefect("minor", "Tyres");
    open();
    const QSize phone(testsupport::kPhoneWidth, 800);
    view->resize(phone);
    ASSERT_TRUE(pumpUntil([&] { return view->size() == phone; }));
    tap("AB12 CDE");
    auto *defects = dialog<DriverOutstandingDefectsDialog>();
    ASSERT_NE(defects, nullptr);
    const QRect window(view->mapToGlobal(QPoint(0, 0)), view->size());
    ASSERT_TRUE(pumpUntil([&] { return window.contains(defects->geometry()); }));
    EXPECT_EQ(testsupport::cutOnTheRight(defects), "");
    // Holds the bottom edge of the button before. It starts at -1 so that the first button passes
    // at any position from 0 on. After that each top must lie below the previous bottom: if one
    // button covers rows 300 to 339, the next may start at 340 but not at 339.
    int above = -1;
    for (const char *name :
         {"defectsCancelButton", "defectsViewDetailsButton", "defectsAcknowledgeButton"}) {
        SCOPED_TRACE(name);
        auto *button = defects->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        // The size hint is the width the button asks for to show its whole label, so anything
        // narrower would cut the text.
        EXPECT_GE(button->width(), button->sizeHint().width())
            << "\"" << button->text().toStdString() << "\" is cut to " << button->width();
        const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(defects->geometry().contains(shown)) << "its buttons are inside its frame";
        // In the order given, one under the other.
        EXPECT_GT(shown.top(), above);
        above = shown.bottom();
    }
    // Acknowledging also shows that the stacked buttons still work at this width: the selection
    // has to go on to mileage.
    QTest::mouseClick(defects->findChild<QPushButton *>("defectsAcknowledgeButton"),
                      Qt::LeftButton);
    EXPECT_TRUE(reachedMileage());
    qApp->setStyleSheet(before);
}

// Goes through one sign-in and the start of the next. Cancel must leave the vehicle
// unacknowledged, Acknowledge must silence the dialog for the rest of the sign-in, and clearing
// the acknowledgements must bring it back.
TEST_F(VehicleSelectionTest, OpenDefectsAreShownOncePerSignInAndCancelStops)
{
    seedDefect("minor", "Wing mirror");
    open();
    tap("AB12 CDE");
    auto *defects = dialog<DriverOutstandingDefectsDialog>();
    ASSERT_NE(defects, nullptr);
    EXPECT_EQ(textOf(defects, "dialogText"), QStringLiteral("AB12 CDE has 1 unresolved defect."));
    QTest::mouseClick(defects->findChild<QPushButton *>("defectsCancelButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !screen()->isBusy(); }));
    EXPECT_FALSE(OutstandingDefectAcknowledgement::instance().isAcknowledged(kVan));

    // The same screen is tapped again without open(): after a cancel the chooser has to be ready
    // for another selection, and the dialog has to come up once more.
    tap("AB12 CDE");
    defects = dialog<DriverOutstandingDefectsDialog>();
    ASSERT_NE(defects, nullptr);
    QTest::mouseClick(defects->findChild<QPushButton *>("defectsAcknowledgeButton"),
                      Qt::LeftButton);
    ASSERT_TRUE(reachedMileage());

    // Two more defects arrive after the acknowledgement and still raise no dialog, because
    // isAcknowledged() goes by the vehicle and not by the single defect.
    seedDefect("major", "Brakes");
    seedDefect("minor", "Seat");
    open();
    tap("AB12 CDE");
    ASSERT_TRUE(reachedMileage()) << "acknowledged: no dialog again in this sign-in";

    OutstandingDefectAcknowledgement::instance().clear(); // as the session does at sign-out
    open();
    tap("AB12 CDE");
    defects = dialog<DriverOutstandingDefectsDialog>();
    ASSERT_NE(defects, nullptr);
    // One defect from the start of the test and two added later make three. The earlier text, with
    // one defect, was in the singular.
    EXPECT_EQ(textOf(defects, "dialogText"), QStringLiteral("AB12 CDE has 3 unresolved defects."));
}

TEST_F(VehicleSelectionTest, DefectsThatCannotBeCheckedStopTheSelection)
{
    // The backend refuses the defects query for an id that is not a UUID.
    open();
    // Called directly, since no card could carry such an id. When the defects query fails, the
    // selection must not treat the vehicle as having no defects: it stops with a notice and stays
    // on the chooser.
    screen()->selectVehicle(plainVehicle(QStringLiteral("not-a-uuid"), "ZZ00 ZZZ"));
    auto *notice = dialog<ActionDialog>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(textOf(notice, "dialogTitle"), QStringLiteral("Unable to check defects"));
    EXPECT_EQ(textOf(notice, "dialogText"),
              QStringLiteral("PlimSorra could not verify outstanding defects for this vehicle. "
                             "Check your connection and try again."));
    press(notice, "OK");
    ASSERT_TRUE(pumpUntil([&] { return !screen()->isBusy(); }));
    EXPECT_TRUE(router->currentLocation().startsWith("/driver/select-vehicle"));
}

// A blocking status is final: the notice offers no way on, and after OK the driver is still on the
// chooser.
TEST_F(VehicleSelectionTest, ABlockingStatusShowsItsDriverMessage)
{
    seedDefect("critical", "Brakes");
    // Acknowledged in advance, so the defects dialog does not come first. It also shows that an
    // acknowledgement does not lift the block of a critical defect.
    OutstandingDefectAcknowledgement::instance().acknowledge(kVan);
    open();
    tap("AB12 CDE");
    auto *notice = dialog<ActionDialog>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(textOf(notice, "dialogTitle"), QStringLiteral("Do not use — safety defect"));
    EXPECT_EQ(textOf(notice, "dialogText"),
              QStringLiteral("This vehicle has a critical safety defect. Do not drive it; contact "
                             "the office."));
    press(notice, "OK");
    ASSERT_TRUE(pumpUntil([&] { return !screen()->isBusy(); }));
    EXPECT_TRUE(router->currentLocation().startsWith("/driver/select-vehicle"));
}

// Two things that depend on the app's style sheet are checked together here: that the cards are
// tall enough for their text, and that the restricted line keeps its own colour under that style.
TEST_F(VehicleSelectionTest, UnderTheAppStyleEachCardIsTallEnoughForItsLinesAndRestrictedIsAmber)
{
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(AppTheme::lightStyleSheet());
    open();
    // Pending layout and style events are handled first, because the geometry read below is final
    // only after them.
    testsupport::drainEvents();
    QPushButton *restricted = card(QStringLiteral("RS12 TRC"));
    ASSERT_NE(restricted, nullptr);
    for (QPushButton *button :
         screen()->findChildren<QPushButton *>(QStringLiteral("vehicleCardButton"))) {
        SCOPED_TRACE(button->property("registration").toString().toStdString());
        for (QLabel *line : button->findChildren<QLabel *>()) {
            SCOPED_TRACE(line->text().toStdString());
            EXPECT_TRUE(button->rect().contains(line->geometry())) << "a line is cut off";
        }
    }
    // The warning line is found by its text and not by a name, then asserted, as both its colour
    // and the icon's position are judged by it.
    QLabel *warning = nullptr;
    for (QLabel *line : restricted->findChildren<QLabel *>()) {
        if (line->text().contains(QStringLiteral("Restricted")))
            warning = line;
    }
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->palette().color(QPalette::WindowText), OfficePalette::amber);
    // A warning icon leads the line, on the restricted card only.
    for (QPushButton *button :
         screen()->findChildren<QPushButton *>(QStringLiteral("vehicleCardButton"))) {
        SCOPED_TRACE(button->property("registration").toString().toStdString());
        auto *icon = button->findChild<QLabel *>(QStringLiteral("restrictedIconLabel"));
        // One comparison covers both directions: the restricted card must have the icon, and every
        // other card must have none.
        EXPECT_EQ(icon != nullptr, button == restricted);
        if (icon != nullptr) {
            EXPECT_TRUE(icon->isVisible());
            EXPECT_LT(icon->geometry().right(), warning->geometry().left());
        }
    }
    qApp->setStyleSheet(before);
}

// Asks first, then acts: Cancel keeps the driver on the chooser, and Continue starts a use on the
// given shift and passes its id on to the mileage route.
TEST_F(VehicleSelectionTest, ARestrictedVehicleAsksAndStartsTheShiftsUsageAcknowledged)
{
    // Amy's shift, in a published week, on its own day.
    platform::Clock::setFixedNow(platform::DateTime::utc(2026, 12, 15, 7, 30));
    // The week that begins on 14 December 2026 contains the 15th, the day the clock is fixed to.
    // The row has to be in place before the selection tries to start a use on the shift.
    seed(QStringLiteral("rota_weeks"),
         Json{{"company_id", kCompanyA}, {"week_start_date", "2026-12-14"}, {"published", true}});
    // Naming the shift is what makes this selection start a use. The first test selects without a
    // shift and gets no usage id.
    open(AppRoutes::selectVehicleFor(kAmysShift));
    tap("RS12 TRC");
    auto *question = dialog<ActionDialog>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(textOf(question, "dialogTitle"), QStringLiteral("Restricted vehicle"));
    EXPECT_EQ(textOf(question, "dialogText"),
              QStringLiteral("RS12 TRC is restricted. Continue only if the office has authorised "
                             "this use."));
    press(question, "Cancel");
    ASSERT_TRUE(pumpUntil([&] { return !screen()->isBusy(); }));
    EXPECT_TRUE(router->currentLocation().startsWith("/driver/select-vehicle"));

    tap("RS12 TRC");
    question = dialog<ActionDialog>();
    ASSERT_NE(question, nullptr);
    press(question, "Continue");
    ASSERT_TRUE(reachedMileage());
    const std::optional<QString> usageId = usageIdOnTheWay();
    // Looked up only for the failure message below: if no use was started, the text of the snack
    // bar is likely to say why.
    auto *bar = view->window()->findChild<QFrame *>(QStringLiteral("snackBar"));
    ASSERT_TRUE(usageId.has_value())
        << (bar ? bar->findChild<QLabel *>()->text().toStdString() : "");
    // One single row has to match the id, the vehicle and the driver together. Three separate
    // searches could be satisfied by three different rows.
    bool started = false;
    for (const Json &row : backend().rows(QStringLiteral("shift_vehicle_usage")))
        started |= platform::json::stringAt(row, "id") == *usageId
            && platform::json::stringAt(row, "vehicle_id") == kRestrictedVan
            && platform::json::stringAt(row, "driver_id") == amy;
    EXPECT_TRUE(started);
}

// The same conflict is met twice with only the company's setting changed. Without required end
// mileage the selection stops with a message; with it the driver is offered to go on and take the
// use over.
TEST_F(VehicleSelectionTest, AnotherDriversUseStopsOrIsTakenOverWithNoUsageId)
{
    seedOtherDriversUsage();
    open(AppRoutes::selectVehicleFor(kAmysShift));
    tap("AB12 CDE");
    ASSERT_TRUE(pumpUntil([&] { return !screen()->isBusy(); }));
    EXPECT_TRUE(router->currentLocation().startsWith("/driver/select-vehicle"));
    auto *bar = view->window()->findChild<QFrame *>(QStringLiteral("snackBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->findChild<QLabel *>()->text(),
              QStringLiteral("That vehicle is already in use."));

    requireEndMileage();
    // The chooser is opened anew after the setting changed, over the same active use of Ben's that
    // blocked the first attempt.
    open(AppRoutes::selectVehicleFor(kAmysShift));
    tap("AB12 CDE");
    auto *question = dialog<ActionDialog>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(textOf(question, "dialogTitle"), QStringLiteral("Previous End of use missing"));
    press(question, "Continue plimsorra");
    ASSERT_TRUE(reachedMileage());
    // The shift is named here as well, yet no usage id travels along. Unlike with the restricted
    // vehicle, the selection itself has not started a use for Amy at this point.
    EXPECT_EQ(usageIdOnTheWay(), std::nullopt);
}

TEST_F(VehicleSelectionTest, TapsAreIgnoredWhileASelectionRuns)
{
    open();
    tap("RS12 TRC");
    // Checked right after the click, before any events are pumped: the screen has to be busy from
    // the moment of the tap, or a quick second tap could slip in.
    ASSERT_TRUE(screen()->isBusy());
    auto *question = dialog<ActionDialog>();
    ASSERT_NE(question, nullptr);
    // Calls the method itself, so that the screen's own guard is tested and not whatever covers
    // the cards. The vehicle is a different one, so a second selection would be a real one.
    screen()->selectVehicle(plainVehicle(kVan, "AB12 CDE"));
    // Lets queued events run, to give a wrongly started selection the chance to show itself before
    // the dialogs are counted.
    QTest::qWait(0);
    EXPECT_EQ(screen()->findChildren<ActionDialog *>().size(), 1);
    press(question, "Cancel");
    ASSERT_TRUE(pumpUntil([&] { return !screen()->isBusy(); }));
    EXPECT_TRUE(router->currentLocation().startsWith("/driver/select-vehicle"));
}

TEST_F(VehicleSelectionTest, TheCardsFormAGridFrom720WideAndFollowEveryResize)
{
    open();
    // Counts the distinct left edges of the cards, which equals the number of columns. The edges
    // are mapped to the screen, so it does not matter how deep the cards are nested.
    auto columns = [&] {
        QSet<int> lefts;
        for (QPushButton *button :
             screen()->findChildren<QPushButton *>(QStringLiteral("vehicleCardButton")))
            lefts.insert(button->mapTo(screen(), QPoint(0, 0)).x());
        return int(lefts.size());
    };
    // With a single card every width would show one column, and the wide cases could not succeed.
    ASSERT_GE(screen()->shownRegistrations().size(), 2);
    struct Case
    {
        int width;
        int columns;
    };
    // The widths go back and forth across 720 on one and the same view, so the grid has to form
    // and also to dissolve: 420 gives one column, 1000 two, 600 one again and 800 two.
    for (const Case &c : {Case{420, 1}, Case{1000, 2}, Case{600, 1}, Case{800, 2}}) {
        SCOPED_TRACE(c.width);
        view->resize(c.width, 900);
        EXPECT_TRUE(pumpUntil([&] { return columns() == c.columns; }))
            << columns() << " columns at " << screen()->width();
    }
}

// Looking at the details ends the selection instead of pausing it. After going back the driver
// finds an idle chooser, and a new tap starts from the beginning with the dialog.
TEST_F(VehicleSelectionTest, ViewDetailsLeavesForTheVehiclesHistoryAndTheVehicleMustBeTappedAgain)
{
    seedDefect("minor", "Wing mirror");
    open();
    tap("AB12 CDE");
    auto *defects = dialog<DriverOutstandingDefectsDialog>();
    ASSERT_NE(defects, nullptr);
    QTest::mouseClick(defects->findChild<QPushButton *>("defectsViewDetailsButton"),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        return router->currentLocation().startsWith(QStringLiteral("/driver/history/vehicle/")
                                                    + kVan);
    })) << router->currentLocation().toStdString();
    EXPECT_EQ(router->current().match->queryText(QStringLiteral("registration")),
              QStringLiteral("AB12 CDE"));
    EXPECT_FALSE(OutstandingDefectAcknowledgement::instance().isAcknowledged(kVan))
        << "looking is not acknowledging";

    // pop() succeeds only because the history page was put on top of the chooser and did not
    // replace it.
    ASSERT_TRUE(router->pop());
    ASSERT_TRUE(pumpUntil([&] { return screen() != nullptr && !screen()->isBusy(); }));
    EXPECT_TRUE(router->currentLocation().startsWith("/driver/select-vehicle"));
    // The dialog that led away is deleted later; what is left after that is what reopened.
    testsupport::drainEvents();
    EXPECT_EQ(screen()->findChildren<DriverOutstandingDefectsDialog *>().size(), 0)
        << "nothing resumes by itself";
    tap("AB12 CDE");
    EXPECT_NE(dialog<DriverOutstandingDefectsDialog>(), nullptr);
}

// One way of leaving the chooser, together with whether a walkaround draft is stored beforehand.
struct CancelCase
{
    // Becomes the last part of the test's name through the generator below, so it must be unique
    // and made of letters, digits or underscores.
    const char *name;
    // None: the back key (Escape) is pressed instead.
    const char *button;
    // With a stored draft the screen asks before it cancels; without one it leaves at once.
    bool draftStored;
};

// Each case on a workplace of its own: the driver home a cancel leads to is a page of its own.
class VehicleSelectionCancelTest : public VehicleSelectionTest,
                                   public ::testing::WithParamInterface<CancelCase>
{ };

// All ways out have to do the same: end on the driver's home page, send one cancel request for the
// given usage and leave no draft behind.
TEST_P(VehicleSelectionCancelTest, LeavesForHomeCancellingTheGivenUsage)
{
    const CancelCase &c = GetParam();
    const QString usage = QStringLiteral("8a000000-0000-4000-8000-0000000000c1");
    PendingOperationsStore store;
    if (c.draftStored) {
        WalkaroundDraft stored;
        stored.vehicleId = kVan;
        stored.registration = QStringLiteral("AB12 CDE");
        stored.mileage = QStringLiteral("84210");
        testsupport::awaitTask(store.saveWalkaroundDraft(stored.toJson()));
    }
    // The vehicle status page lies under the chooser, so leaving for "/driver" can be told apart
    // from simply going back one page.
    open(AppRoutes::selectVehicleFor(std::nullopt, usage, kVan), AppRoutes::driverVehicleStatus);
    // Cleared after the screen has loaded, so the check for exactly one cancel request looks only
    // at what the cancel itself sends.
    backend().clearRequestLog();
    if (c.button)
        QTest::mouseClick(screen()->findChild<QAbstractButton *>(QString::fromLatin1(c.button)),
                          Qt::LeftButton);
    else
        QTest::keyClick(screen(), Qt::Key_Escape);
    // Only the stored draft brings up this question. In the other cases the test goes straight on
    // to wait for the home page, and a question there would let that wait run out.
    if (c.draftStored) {
        auto *question = dialog<ActionDialog>();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(textOf(question, "dialogTitle"), QStringLiteral("Cancel plimsorra?"));
        press(question, "Cancel plimsorra");
    }
    ASSERT_TRUE(pumpUntil([&] { return router->currentLocation() == QStringLiteral("/driver"); }))
        << router->currentLocation().toStdString();
    // The request must name the usage the chooser was opened with. If the argument were missing,
    // the null default would make the comparison fail.
    EXPECT_EQ(
        sentOnceTo(QStringLiteral("cancel_incomplete_vehicle_usage")).value("p_usage_id", Json()),
        Json(usage));
    // Where a draft was stored, this shows that the cancel removed it. In the other cases it shows
    // that none was written.
    EXPECT_FALSE(testsupport::awaitTask(store.loadWalkaroundDraft()).has_value());
}

// Three ways out, the app bar's button, the text button and the back key, each with and without a
// stored draft, which makes six cases. A null button selects the back key.
INSTANTIATE_TEST_SUITE_P(
    BothCancelActions, VehicleSelectionCancelTest,
    ::testing::Values(CancelCase{"AppBarWithNothingStored", "walkaroundCancelButton", false},
                      CancelCase{"TextButtonWithNothingStored", "cancelPlimsorraButton", false},
                      CancelCase{"AppBarOverAStoredDraft", "walkaroundCancelButton", true},
                      CancelCase{"TextButtonOverAStoredDraft", "cancelPlimsorraButton", true},
                      CancelCase{"BackKeyWithNothingStored", nullptr, false},
                      CancelCase{"BackKeyOverAStoredDraft", nullptr, true}),
    [](const ::testing::TestParamInfo<CancelCase> &info) { return std::string(info.param.name); });

// The today card's "Start plimsorra" opens the chooser over a use whose check went through:
// closing it without choosing must leave that use as it was.
TEST_F(VehicleSelectionTest, ClosedWithoutChoosingItLeavesAUseWhoseCheckWentThroughRunning)
{
    // This use already lists a walkaround check, and that is what sets it apart from the usage
    // that is only an id in the cancel tests above. Its row must still be active at the end.
    const QString usage = QStringLiteral("8a000000-0000-4000-8000-0000000000c2");
    seed(QStringLiteral("shift_vehicle_usage"),
         Json{{"id", usage},
              {"company_id", kCompanyA},
              {"shift_id", checkstest::kAmysShift},
              {"driver_id", amy},
              {"vehicle_id", kVan},
              {"vehicle_registration_snapshot", "AB12 CDE"},
              {"status", "active"},
              {"walkaround_check_ids", Json::array({"8b000000-0000-4000-8000-0000000000c2"})},
              {"started_at", "2026-12-15T07:00:00Z"}});
    open(AppRoutes::selectVehicleFor(checkstest::kAmysShift, usage, kVan));
    // The app bar's close, as the driver left it.
    testsupport::clickInWindow(
        screen()->findChild<QAbstractButton *>(QStringLiteral("walkaroundCancelButton")));
    ASSERT_TRUE(pumpUntil([&] { return router->currentLocation() == QStringLiteral("/driver"); }))
        << router->currentLocation().toStdString();
    // Reaching the home page is not enough, as a request that ends the use could still be on its
    // way. The row is read only after everything has come to rest.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    QString status;
    for (const Json &row : backend().rows(QStringLiteral("shift_vehicle_usage"))) {
        if (platform::json::stringAt(row, "id") == usage)
            status = platform::json::stringAt(row, "status");
    }
    EXPECT_EQ(status, QStringLiteral("active"));
}

// Covers two moments of a running selection: first with a question on screen, where all input to
// the page must be without effect, then with no question, where back must not interrupt it either.
TEST_F(VehicleSelectionTest, WhileASelectionRunsCardsBothCancelActionsAndTheBackKeyAreIgnored)
{
    // A page lies under the chooser so that the back key has somewhere to go. With a single entry,
    // an unchanged stack would prove nothing.
    open(AppRoutes::selectVehicleFor(), AppRoutes::driverVehicleStatus);
    tap("RS12 TRC");
    auto *question = dialog<ActionDialog>();
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(screen()->isBusy());
    auto *overlay = screen()->findChild<QWidget *>(QStringLiteral("selectionBusyOverlay"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), screen()->rect()) << "the overlay covers the list";
    auto *spinner = overlay->findChild<QWidget *>(QStringLiteral("selectionBusySpinner"));
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisible()) << "a spinner says the selection runs";
    EXPECT_TRUE(overlay->rect().contains(spinner->geometry().center()));
    // Cleared once the question is up, so that the requests counted below can come only from the
    // input that follows.
    backend().clearRequestLog();
    // QTest sends the click to the card itself, past the overlay that covers it, and the same goes
    // for both cancel buttons. The screen therefore has to refuse them by its own busy state.
    tap("AB12 CDE");
    QTest::mouseClick(screen()->findChild<QAbstractButton *>("walkaroundCancelButton"),
                      Qt::LeftButton);
    QTest::mouseClick(screen()->findChild<QAbstractButton *>("cancelPlimsorraButton"),
                      Qt::LeftButton);
    // The question is a layer of the window: the key sent past it to the page.
    QTest::keyClick(screen(), Qt::Key_Escape);
    QTest::qWait(0);
    // The status page and the chooser make two. A back key that got through would leave one.
    EXPECT_EQ(router->stack().size(), 2) << "back did not leave the selection";
    EXPECT_EQ(screen()->findChildren<ActionDialog *>().size(), 1) << "no second question";
    EXPECT_EQ(requestsTo(QStringLiteral("defects")), 0) << "no second selection started";
    EXPECT_EQ(requestsTo(QStringLiteral("cancel_incomplete_vehicle_usage")), 0);
    press(question, "Cancel");
    ASSERT_TRUE(pumpUntil([&] { return !screen()->isBusy(); }));
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(spinner->isVisible()) << "the spinner goes with the selection";
    EXPECT_TRUE(router->currentLocation().startsWith("/driver/select-vehicle"));

    // With no question on screen, back while the selection runs leaves it to finish.
    ASSERT_EQ(router->stack().size(), 2);
    // This vehicle raises no question, so the selection runs on by itself and the back key meets
    // it in the middle of its work.
    tap("AB12 CDE");
    ASSERT_TRUE(screen()->isBusy());
    QTest::keyClick(screen(), Qt::Key_Escape);
    EXPECT_EQ(router->stack().size(), 2);
    ASSERT_TRUE(pumpUntil([&] { return router->currentLocation().startsWith("/driver/mileage"); }));
    // The status page is still at the bottom, so the selection replaced only the chooser and back
    // from mileage will lead there.
    EXPECT_EQ(router->stack().first().location, AppRoutes::driverVehicleStatus);
}

// A failed read of the company ends the selection without any message to the driver. It is
// recorded with the crash reporter once, and must not escape as a failure of a detached task.
TEST_F(VehicleSelectionTest, ACompanyThatCannotBeReadEndsTheSelectionSilentlyAndIsReported)
{
    auto reporter = std::make_shared<testsupport::RecordingCrashReporter>();
    CrashReporting::install(reporter);
    int escaped = 0;
    // Counts the failures that leave a detached task unhandled. The counter is a local captured by
    // reference, so the handler has to be taken off again before the test returns.
    platform::setDetachedFailureHandler([&](std::exception_ptr, const QString &) { ++escaped; });
    open();
    // Emptied after open(), so the list has loaded and the selection is the first to miss the
    // company.
    backend().clearTable(QStringLiteral("companies"));
    tap("AB12 CDE");
    ASSERT_TRUE(pumpUntil([&] { return !screen()->isBusy(); }));
    testsupport::drainEvents();
    EXPECT_TRUE(router->currentLocation().startsWith("/driver/select-vehicle"));
    EXPECT_EQ(view->window()->findChild<QFrame *>(QStringLiteral("snackBar")), nullptr)
        << "nothing is shown";
    EXPECT_EQ(escaped, 0) << "no failure reaches the message the app shows for one";
    // Compares the whole list, so a second report or one under another context fails as well.
    EXPECT_EQ(reporter->contexts, QStringList{QStringLiteral("vehicle selection")});
    // Both hooks are shared by the whole process and would otherwise stay in place for the tests
    // that follow.
    platform::setDetachedFailureHandler({});
    CrashReporting::resetForTests();
}

TEST_F(VehicleSelectionTest, AListThatCannotBeLoadedSaysSo)
{
    // The session lost: the workplace's vehicles cannot be read.
    session.user.reset();
    session.membership.reset();
    // Repeats the steps of open() by hand, because open() waits for the loaded state, which this
    // list cannot reach. TearDown() cleans up the view and router as usual.
    router = std::make_unique<platform::Router>(appRouteTable());
    view = std::make_unique<platform::ui::RouterView>(*router);
    view->resize(420, 900);
    router->go(AppRoutes::selectVehicleFor());
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(pumpUntil([&] {
        return screen() != nullptr
            && screen()->loadState() == DriverVehicleSelectionScreen::LoadState::failed;
    }));
    // The message has to be on the screen itself, and no card may stand beside it.
    EXPECT_EQ(textOf(screen(), "vehicleListMessageLabel"),
              QStringLiteral("Unable to load vehicles."));
    EXPECT_TRUE(
        screen()->findChildren<QPushButton *>(QStringLiteral("vehicleCardButton")).isEmpty());
}

} // namespace

} // namespace driver_vehicle_selection_screen_test
