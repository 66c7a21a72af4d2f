/*
 * Takes the tyre tread screens from the vehicle chooser to a saved check, with the company's tread
 * setting off in one test and on in the other. When it is on, a vehicle card leads to the form,
 * which asks for the mileage first and then for a depth per tyre; saving returns to the chooser
 * and leaves a walkaround_checks row. The setting has to be in the backend before open(), which
 * waits until the chooser has loaded.
 */
#include "screens/driver/walkaround/driver_tread_screens.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/ui/app_router.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "widgets/driver_home_views.h"
#include "widgets/tyre_tread_depth_card.h"

namespace driver_tread_screens_test {

namespace {

using testsupport::pumpUntil;

class DriverTreadScreensTest : public checkstest::ChecksBackendFixture
{
protected:
    // Changes a copy of the backend's data and restores the whole copy, since editing the snapshot
    // alone leaves the backend as it was. Only the row of kCompanyA gets the flag.
    void enableTreadChecks()
    {
        Json snapshot = backend().snapshot();
        for (Json &row : snapshot["tables"]["companies"]) {
            if (platform::json::stringAt(row, "id") == checkstest::kCompanyA)
                row["enable_tyre_tread_depth_checks"] = true;
        }
        backend().restore(snapshot);
    }

    void open()
    {
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(420, 1000);
        router->go(AppRoutes::driverPortTread);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_TRUE(pumpUntil([&] { return chooser() != nullptr && !chooser()->isLoading(); }));
    }

    DriverPortTreadScreen *chooser() const
    {
        // qobject_cast passes null through and gives null for another page type, so this can be
        // polled before a page exists and during navigation.
        return qobject_cast<DriverPortTreadScreen *>(view->currentPage());
    }
    DriverRecordTreadScreen *form() const
    {
        return qobject_cast<DriverRecordTreadScreen *>(view->currentPage());
    }
    QString firstLabel(QWidget *page, const char *name) const
    {
        // A missing label and a hidden one both give an empty string, so matching a sentence also
        // proves that its label is not hidden.
        auto *label = page->findChild<QLabel *>(QString::fromLatin1(name));
        return label && !label->isHidden() ? label->text() : QString();
    }

    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

TEST_F(DriverTreadScreensTest, WithTreadChecksOffTheChooserSaysSo)
{
    open();
    // Relies on the fixture's company starting without the flag, as enableTreadChecks() is not
    // called here.
    EXPECT_EQ(firstLabel(chooser(), "treadMessageLabel"),
              QStringLiteral("Ask your office to enable tyre tread depth checks in Settings."));
}

TEST_F(DriverTreadScreensTest, SavedTreadIsAReadingsOnlyCheckAndTheChooserSaysSo)
{
    enableTreadChecks();
    open();
    QPushButton *card = nullptr;
    for (QPushButton *button :
         chooser()->findChildren<QPushButton *>(QStringLiteral("treadVehicleCardButton")))
        if (button->property("registration") == QStringLiteral("AB12 CDE"))
            card = button;
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->text().contains(QStringLiteral("Tread not recorded")));
    QTest::mouseClick(card, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        return form() != nullptr && form()->enabledState() == DriverRecordTreadScreen::Enabled::on
            && form()->vehicleLoaded();
    }));
    // Mileage and depths are both missing, but the message names the mileage first and moves on to
    // the depths once the mileage is typed.
    EXPECT_EQ(firstLabel(form(), "treadMessageLabel"),
              QStringLiteral("Enter the current mileage before saving."));
    // The depths have a card of their own, under the mileage card.
    const auto cardOf = [](QWidget *widget) -> QWidget * {
        // Climbs from the widget itself through its parents to the nearest surface card. A null
        // widget, or one outside such a card, gives null, which the assertions below catch.
        for (QWidget *up = widget; up != nullptr; up = up->parentWidget()) {
            if (qobject_cast<DriverHomeSurfaceCard *>(up))
                return up;
        }
        return nullptr;
    };
    QWidget *mileageCard = cardOf(form()->findChild<QLineEdit *>(QStringLiteral("mileageEdit")));
    QWidget *depthsCard = cardOf(form()->findChild<TyreTreadDepthCard *>());
    ASSERT_NE(mileageCard, nullptr);
    ASSERT_NE(depthsCard, nullptr);
    EXPECT_NE(mileageCard, depthsCard);
    EXPECT_TRUE(depthsCard->isVisibleTo(form()));
    // Compares the top of the depths card with the bottom of the mileage card in the form's
    // coordinates. The - 1 lets them touch: if the mileage card ends at 300, the depths card may
    // start at 300 but not at 299.
    EXPECT_GT(depthsCard->mapTo(form(), QPoint()).y(),
              mileageCard->mapTo(form(), QPoint(0, mileageCard->height())).y() - 1);
    QTest::keyClicks(form()->findChild<QLineEdit *>(QStringLiteral("mileageEdit")), "84210.3");
    EXPECT_EQ(firstLabel(form(), "treadMessageLabel"),
              QStringLiteral("Set the lowest mm reading for each tyre."));
    const QList<TyreTreadDepthRow *> rows = form()->findChild<TyreTreadDepthCard *>()->rows();
    // Checked before the loop, because an empty list would skip the typing without a failure here.
    ASSERT_EQ(rows.size(), 4);
    for (TyreTreadDepthRow *row : rows)
        QTest::keyClicks(row->field(), "5");
    auto *save = form()->findChild<QAbstractButton *>(QStringLiteral("saveTreadButton"));
    // A click on a disabled button does nothing, so without this check the fault would appear only
    // as a timeout in the wait below.
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        return view->window()->findChild<QFrame *>(QStringLiteral("snackBar")) != nullptr
            && chooser() != nullptr && !chooser()->isLoading();
    }));
    EXPECT_EQ(view->window()
                  ->findChild<QFrame *>(QStringLiteral("snackBar"))
                  ->findChild<QLabel *>()
                  ->text(),
              QStringLiteral("AB12 CDE tread depths saved."));
    // A single tread row for the van is enough. The depths themselves are not compared, only the
    // template and the vehicle.
    bool stored = false;
    for (const Json &row : backend().rows(QStringLiteral("walkaround_checks")))
        stored |= platform::json::stringAt(row, "template_key") == "tyre_tread_readings"
            && platform::json::stringAt(row, "vehicle_id") == checkstest::kVan;
    EXPECT_TRUE(stored);
}

} // namespace

} // namespace driver_tread_screens_test
