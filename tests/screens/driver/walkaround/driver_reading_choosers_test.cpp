/*
 * Checks the fuel and tread depth choosers and the forms they lead to, running the same steps over
 * both kinds through small case tables. The fixture switches on the company settings, open() shows
 * a chooser, and the tests then push or tap their way to a form. Which page is on top is found by
 * casting the view's current page, so chooser() and form() serve both as accessors and as the
 * conditions the waits poll. Settings are changed by editing a backend snapshot and restoring it,
 * which lets a test turn checks off before a page opens or while a form is being filled in.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/ui/app_router.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "screens/driver/walkaround/driver_readings_screens.h"
#include "screens/driver/walkaround/driver_tread_screens.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/fluid_level_bar_selector.h"
#include "widgets/tyre_tread_depth_card.h"

namespace driver_reading_choosers_test {

namespace {

using testsupport::pumpUntil;

// Both readings choosers and their forms, over the same workplace.
class ReadingChoosersTest : public checkstest::ChecksBackendFixture
{
protected:
    // The base set-up has to run first, since the companies edited here come from its seed.
    void SetUp() override
    {
        ChecksBackendFixture::SetUp();
        // Fuel checks are on in the seed; tread checks are switched on here.
        Json snapshot = backend().snapshot();
        for (Json &row : snapshot["tables"]["companies"]) {
            if (platform::json::stringAt(row, "id") == checkstest::kCompanyA)
                row["enable_tyre_tread_depth_checks"] = true;
        }
        // The edits above touch only the local copy; the backend sees them once it is restored.
        backend().restore(snapshot);
    }

    // Shows a chooser as the first page and returns when it has loaded. The window has to be
    // exposed before the tests send it mouse clicks. A failed assertion here leaves only this
    // helper, not the calling test.
    void open(const QString &location)
    {
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(420, 1000);
        router->go(location);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_TRUE(pumpUntil([&] { return chooser() != nullptr && !chooser()->isLoading(); }));
    }

    // Null while another kind of page is on top, so a non-null result also tells a test that it
    // has come back to the chooser. Callers that wait must test for null before using it.
    DriverReadingChooser *chooser() const
    {
        return qobject_cast<DriverReadingChooser *>(view->currentPage());
    }
    DriverReadingForm *form() const
    {
        return qobject_cast<DriverReadingForm *>(view->currentPage());
    }

    // The messages of the state cards the page shows.
    QStringList stateMessages() const
    {
        QStringList out;
        for (const AsyncStateCard *card : view->currentPage()->findChildren<AsyncStateCard *>()) {
            // Visibility is judged relative to the page, so a card that exists but is hidden does
            // not count as a message.
            if (card->isVisibleTo(view->currentPage()))
                out.append(card->message());
        }
        return out;
    }

    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

struct ChooserCase
{
    const char *name;
    QString location;
};

const ChooserCase kChoosers[] = {
    {"fuel", AppRoutes::driverPortReadings},
    {"tread", AppRoutes::driverPortTread},
};

// One chooser goes through failure and recovery without being reopened, so the refresh button
// alone must repeat everything, including the company read that failed.
TEST_F(ReadingChoosersTest, AFailedLoadSaysSoAndRefreshRetriesTheWholeLoad)
{
    for (const ChooserCase &c : kChoosers) {
        SCOPED_TRACE(c.name);
        // Copies are kept because the session is shared with the next case, which needs it signed
        // in again.
        const std::optional<AppUser> signedIn = session.user;
        const std::optional<CompanyMembership> membership = session.membership;
        // The session lost: the company cannot be read.
        session.user.reset();
        session.membership.reset();
        open(c.location);
        EXPECT_EQ(stateMessages(), QStringList{QStringLiteral("Could not load vehicles.")});
        EXPECT_TRUE(chooser()->shownRegistrations().isEmpty());

        // The session is put back before the press, so the retry has a user and a membership to
        // load with.
        session.user = signedIn;
        session.membership = membership;
        QTest::mouseClick(chooser()->findChild<QToolButton *>(QStringLiteral("refreshButton")),
                          Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return !chooser()->shownRegistrations().isEmpty(); }));
        EXPECT_EQ(chooser()->shownRegistrations(),
                  QStringList({QStringLiteral("AB12 CDE"), QStringLiteral("RS12 TRC")}));
        EXPECT_TRUE(stateMessages().isEmpty());
    }
}

// What differs between the two forms. The fill function enters just enough to make the form ready
// to save; the mileage is already there from the location.
struct FormCase
{
    const char *name;
    QString chooser;
    QString location;
    const char *saveButton;
    std::function<void(DriverReadingForm *)> fill;
    // The company's switch for these checks, and what a save says once it is off.
    const char *flag;
    QString refusalShown;
};

// Clicks a level bar at a share of its width, leaving 14 pixels at either end. On a bar 328 wide,
// 0.5 gives 14 + 150 = 164, the middle, and 1.0 gives 314, which is still inside the bar.
void touchLevel(FluidLevelBarSelector *selector, double share)
{
    QWidget *bar = selector->bar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      QPoint(int(14 + share * (bar->width() - 28)), bar->height() / 2));
}

QList<FormCase> readingFormCases()
{
    const QString van = checkstest::kVan;
    return {
        {"fuel", AppRoutes::driverPortReadings,
         AppRoutes::recordReadingsFor(van, QStringLiteral("AB12 CDE"), 84210.0),
         "saveReadingsButton",
         [](DriverReadingForm *page) {
             touchLevel(
                 page->findChild<FuelLevelBarSelector *>(QStringLiteral("fuelLevelSelector")), 0.5);
             touchLevel(
                 page->findChild<AdBlueLevelBarSelector *>(QStringLiteral("adBlueLevelSelector")),
                 1.0);
         },
         "enable_driver_fuel_checks", QStringLiteral("Driver fuel checks are not enabled")},
        {"tread", AppRoutes::driverPortTread,
         AppRoutes::recordTreadFor(van, QStringLiteral("AB12 CDE"), 84210.0), "saveTreadButton",
         [](DriverReadingForm *page) {
             // Every row is filled, each with a depth of 5.
             for (TyreTreadDepthRow *row : page->findChild<TyreTreadDepthCard *>()->rows())
                 QTest::keyClicks(row->field(), "5");
         },
         "enable_tyre_tread_depth_checks",
         QStringLiteral("Tyre tread depth checks are not enabled")},
    };
}

// Follows the save button through its states: greyed, ready, saving, then gone with the form.
TEST_F(ReadingChoosersTest, TheSaveButtonReadsSavingAndTakesNoTapWhileTheSaveRuns)
{
    for (const FormCase &c : readingFormCases()) {
        SCOPED_TRACE(c.name);
        open(c.chooser);
        router->push(c.location);
        // Both conditions are needed before typing: the setting has been read as on, and the
        // vehicle has arrived.
        ASSERT_TRUE(pumpUntil([&] {
            return form() != nullptr && form()->enabledState() == DriverReadingForm::Enabled::on
                && form()->vehicleLoaded();
        }));
        EXPECT_EQ(form()->findChild<QLineEdit *>(QStringLiteral("mileageEdit"))->text(),
                  QStringLiteral("84210.0"));
        auto *save = form()->findChild<DriverPremiumCtaButton *>(QString::fromLatin1(c.saveButton));
        ASSERT_NE(save, nullptr);
        // Mileage alone is not enough to save; the button stays off until the readings are filled
        // in.
        EXPECT_FALSE(save->isEnabled());
        EXPECT_EQ(save->decoration(), DriverHomeVisual::actionButtonDecoration(false, true))
            << "a form that cannot be saved shows a greyed button";
        c.fill(form());
        ASSERT_TRUE(save->isEnabled());
        EXPECT_EQ(save->decoration(), DriverHomeVisual::actionButtonDecoration(true, true));
        // Emptied here so that the count at the end covers this save and not the requests made
        // while loading.
        backend().clearRequestLog();
        QTest::mouseClick(save, Qt::LeftButton);
        // No events are pumped between the click and these checks, so the saving state must be set
        // within the click itself.
        EXPECT_TRUE(form()->isSaving());
        EXPECT_EQ(save->text(), QStringLiteral("Saving…"));
        EXPECT_TRUE(save->showsSpinner());
        EXPECT_FALSE(save->isEnabled());
        // A second press while the button is disabled must not start another save; the request
        // count below proves it.
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return chooser() != nullptr && !chooser()->isLoading(); }))
            << "saved: the form closes";
        EXPECT_EQ(requestsTo(QStringLiteral("submit_walkaround")), 1) << "one save per press";
    }
}

// Opens the form by tapping a vehicle card instead of pushing a location, then goes back without
// saving. The same chooser must reappear with its cards untouched and no snack bar.
TEST_F(ReadingChoosersTest, LeavingAFormByBackNeitherReloadsTheChooserNorSaysAnything)
{
    for (const ChooserCase &c : kChoosers) {
        SCOPED_TRACE(c.name);
        open(c.location);
        // Cards are told apart by their registration property, not by object name.
        QAbstractButton *card = nullptr;
        for (QAbstractButton *button : chooser()->findChildren<QAbstractButton *>()) {
            if (button->property("registration") == QStringLiteral("AB12 CDE"))
                card = button;
        }
        ASSERT_NE(card, nullptr);
        // Clears itself when the card is destroyed, so it can be checked later even if the chooser
        // has rebuilt its list. The plain pointer could not show that.
        QPointer<QAbstractButton> tapped(card);
        QTest::mouseClick(card, Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] {
            return form() != nullptr && form()->enabledState() == DriverReadingForm::Enabled::on
                && form()->vehicleLoaded();
        }));
        QTest::mouseClick(
            form()->findChild<QAbstractButton *>(QStringLiteral("driverHubLeadingAction")),
            Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return chooser() != nullptr; }));
        // Gives queued events two turns, so a reload or message started by the return has a chance
        // to show before the checks.
        QTest::qWait(0);
        QTest::qWait(0);
        EXPECT_FALSE(chooser()->isLoading());
        // A reload would have replaced the cards.
        EXPECT_FALSE(tapped.isNull());
        // Searched from the window rather than the page, so a bar placed outside the current page
        // is found too.
        EXPECT_EQ(view->window()->findChild<QFrame *>(QStringLiteral("snackBar")), nullptr);
    }
}

// The setting is off before anything opens. The chooser must explain this and list no vehicles,
// and a form reached directly by its location must refuse as well, with its own wording.
TEST_F(ReadingChoosersTest, WithTheChecksSwitchedOffChooserAndFormSaySo)
{
    Json snapshot = backend().snapshot();
    for (Json &row : snapshot["tables"]["companies"]) {
        row["enable_driver_fuel_checks"] = false;
        row["enable_tyre_tread_depth_checks"] = false;
    }
    backend().restore(snapshot);
    struct Case
    {
        const char *name;
        QString chooser;
        QString form;
        const char *messageLabel;
        QString chooserMessage;
        QString formMessage;
    };
    const Case cases[] = {
        {"fuel", AppRoutes::driverPortReadings,
         AppRoutes::recordReadingsFor(checkstest::kVan, QStringLiteral("AB12 CDE"), std::nullopt),
         "fuelMessageLabel", QStringLiteral("Ask your office to enable fuel checks in Settings."),
         QStringLiteral("Fuel checks are turned off. Ask your office to enable them in Settings.")},
        {"tread", AppRoutes::driverPortTread,
         AppRoutes::recordTreadFor(checkstest::kVan, QStringLiteral("AB12 CDE"), std::nullopt),
         "treadMessageLabel",
         QStringLiteral("Ask your office to enable tyre tread depth checks in Settings."),
         QStringLiteral("Tyre tread depth checks are turned off. Ask your office to enable them in "
                        "Settings.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.chooser);
        auto *label = chooser()->findChild<QLabel *>(QString::fromLatin1(c.messageLabel));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.chooserMessage);
        EXPECT_TRUE(chooser()->shownRegistrations().isEmpty());
        router->push(c.form);
        // Waits for the off state only. Vehicle loading is not awaited, since this case expects no
        // form to fill in.
        ASSERT_TRUE(pumpUntil([&] {
            return form() != nullptr && form()->enabledState() == DriverReadingForm::Enabled::off;
        }));
        // Both pages use the same object name for this label, so it has to be looked up again on
        // the form; the earlier pointer belongs to the chooser.
        label = form()->findChild<QLabel *>(QString::fromLatin1(c.messageLabel));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.formMessage);
        // The field and the button exist even when checks are off, so the test asks whether they
        // are hidden, not whether they are missing.
        EXPECT_FALSE(
            form()->findChild<QLineEdit *>(QStringLiteral("mileageEdit"))->isVisibleTo(form()))
            << "no form to fill";
        EXPECT_FALSE(form()->findChild<DriverPremiumCtaButton *>()->isVisibleTo(form()));
        EXPECT_TRUE(stateMessages().isEmpty()) << "not loading any more";
    }
}

// The form opened while checks were on, so its button is still enabled when the setting changes.
// The save must notice the change, send no submission and leave the driver's work in place.
TEST_F(ReadingChoosersTest, ASaveRefusedAfterTheChecksWereSwitchedOffSaysWhyAndKeepsTheEntries)
{
    for (const FormCase &c : readingFormCases()) {
        SCOPED_TRACE(c.name);
        open(c.chooser);
        router->push(c.location);
        ASSERT_TRUE(pumpUntil([&] {
            return form() != nullptr && form()->enabledState() == DriverReadingForm::Enabled::on
                && form()->vehicleLoaded();
        }));
        c.fill(form());
        // The office switches the checks off while the driver fills the form in.
        Json snapshot = backend().snapshot();
        // Only this case's own flag is switched off, so the tread flag is still on when the second
        // case opens its form.
        for (Json &row : snapshot["tables"]["companies"])
            row[c.flag] = false;
        backend().restore(snapshot);
        backend().clearRequestLog();
        auto *save = form()->findChild<DriverPremiumCtaButton *>(QString::fromLatin1(c.saveButton));
        QTest::mouseClick(save, Qt::LeftButton);
        // The save is over once the flag drops. Unlike a successful save, the form stays on top,
        // so form() remains valid below.
        ASSERT_TRUE(pumpUntil([&] { return !form()->isSaving(); }));
        // Zero submissions shows that the refusal came before anything was sent to be stored.
        EXPECT_EQ(requestsTo(QStringLiteral("submit_walkaround")), 0);
        auto *bar = view->window()->findChild<QFrame *>(QStringLiteral("snackBar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->findChild<QLabel *>()->text(), c.refusalShown);
        EXPECT_EQ(form()->findChild<QLineEdit *>(QStringLiteral("mileageEdit"))->text(),
                  QStringLiteral("84210.0"));
        EXPECT_TRUE(save->isEnabled()) << "the driver may try again";
        // The caption must return from the saving text to the one for its kind. Wrapping the
        // literal in std::string compares characters rather than pointers.
        EXPECT_EQ(save->text(),
                  c.name == std::string("fuel") ? QStringLiteral("Save readings")
                                                : QStringLiteral("Save tread depths"));
    }
}

} // namespace

} // namespace driver_reading_choosers_test
