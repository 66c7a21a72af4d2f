/*
 * Exercises the office devices page: its list, filters, search, row menus and dialogs, with a
 * local backend behind it. Three seeded devices cover an active shared tablet, a disabled one and
 * a personal phone. Filtering and searching are checked directly after the input, while backend
 * actions are awaited through the list they reload. Rows are found by device id, and stored rows
 * are read back to confirm that a change was really saved.
 */
#include "screens/office/devices/office_devices_screen.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "company_admin_pages_fixture.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "widgets/async_state_card.h"

namespace office_devices_screen_test {

using testsupport::pumpUntil;

// Fixed ids let the tests address a device even after its name has changed.
const QString kYardTablet = QStringLiteral("4d000000-0000-4000-8000-000000000001");
const QString kGateTablet = QStringLiteral("4d000000-0000-4000-8000-000000000002");
const QString kHelensPhone = QStringLiteral("4d000000-0000-4000-8000-000000000003");

class OfficeDevicesScreenTest : public testsupport::CompanyAdminPagesFixture
{
protected:
    // Call before open(). The gate tablet has no last_seen_at and is the only one with active set
    // to false; the others leave the flag out and are expected to count as active. The devices run
    // from the newest registration to the oldest, the same order the tests expect in the list.
    void seedDevices()
    {
        seed(QStringLiteral("company_devices"),
             Json::array({Json{{"id", kYardTablet},
                               {"company_id", testsupport::kCompany},
                               {"friendly_name", "Yard tablet"},
                               {"device_identifier", "yard-ident"},
                               {"device_mode", "shared"},
                               {"registered_at", "2026-12-01T08:00:00.000Z"},
                               {"last_seen_at", "2026-12-15T09:07:00.000Z"},
                               {"last_driver_id", amy}},
                          Json{{"id", kGateTablet},
                               {"company_id", testsupport::kCompany},
                               {"friendly_name", "Gate tablet"},
                               {"device_identifier", "gate-ident"},
                               {"device_mode", "shared"},
                               {"active", false},
                               {"registered_at", "2026-11-01T08:00:00.000Z"}},
                          Json{{"id", kHelensPhone},
                               {"company_id", testsupport::kCompany},
                               {"friendly_name", "Helen's phone"},
                               {"device_identifier", "phone-ident"},
                               {"device_mode", "personal"},
                               {"registered_at", "2026-10-01T08:00:00.000Z"}}}));
    }
    void open()
    {
        OfficeDevicesScreen::Options options;
        options.dialogs = &dialogs;
        page = new OfficeDevicesScreen(options, host());
        place(page);
        waitForList();
    }
    void waitForList()
    {
        // Polls until the load has ended, whether it succeeded or failed, so the error test can
        // use open() as well.
        ASSERT_TRUE(pumpUntil([this] { return !page->isLoading(); }));
        testsupport::drainEvents();
    }
    QStringList listedNames() const
    {
        QStringList names;
        for (const QLabel *label : page->findChildren<QLabel *>(QStringLiteral("deviceNameLabel")))
            names.append(label->text());
        return names;
    }
    // All rows share one object name, so the match goes by the deviceId property. A device hidden
    // by a filter gives a null pointer.
    QWidget *row(const QString &id) const
    {
        for (QWidget *found : page->findChildren<QWidget *>(QStringLiteral("deviceRow"))) {
            if (found->property("deviceId").toString() == id)
                return found;
        }
        return nullptr;
    }
    QWidget *menuButton(const QString &id) const
    {
        QWidget *found = row(id);
        return found ? found->findChild<QToolButton *>(QStringLiteral("deviceActionsButton"))
                     : nullptr;
    }
    // Returns an empty string while the list has rows and no empty card is shown, so waiting for a
    // title also waits for the list to run empty.
    QString emptyTitle() const
    {
        const auto *label = page->findChild<QLabel *>(QStringLiteral("emptyTitleLabel"));
        return label ? label->text() : QString();
    }
    // A null Json means the device is no longer stored, which is how the delete test proves the
    // removal.
    Json deviceRow(const QString &id)
    {
        for (const Json &stored : backend().rows(QStringLiteral("company_devices"))) {
            if (platform::json::stringAt(stored, "id") == id)
                return stored;
        }
        return Json();
    }

    QPointer<OfficeDevicesScreen> page;
};

TEST_F(OfficeDevicesScreenTest, AnEmptyWorkplaceOffersASetupCodeAndASearchWithNoMatchDoesNot)
{
    open();
    EXPECT_EQ(emptyTitle(), "No devices registered yet");
    EXPECT_NE(page->findChild<QPushButton *>(QStringLiteral("emptySetupCodeButton")), nullptr);

    // Spaces alone do not count as a search, so the title and the setup code button stay those of
    // a workplace without devices.
    QTest::keyClicks(page->findChild<QLineEdit *>(QStringLiteral("deviceSearchEdit")),
                     QStringLiteral("   "));
    EXPECT_EQ(emptyTitle(), "No devices registered yet");
    // The keys are added to the spaces already typed, so the field holds "   van". With a real
    // search term the title changes and the setup code button goes away, although there are still
    // no devices at all.
    QTest::keyClicks(page->findChild<QLineEdit *>(QStringLiteral("deviceSearchEdit")),
                     QStringLiteral("van"));
    EXPECT_EQ(emptyTitle(), "No matching devices");
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("emptySetupCodeButton")), nullptr);
}

TEST_F(OfficeDevicesScreenTest, DisabledDevicesAreTintedAndOfferReEnableWhichReloadsTheList)
{
    seedDevices();
    open();
    EXPECT_EQ(listedNames(), (QStringList{"Yard tablet", "Gate tablet", "Helen's phone"}));
    click(page->findChild<QPushButton *>(QStringLiteral("disabledFilterChip")));
    EXPECT_EQ(listedNames(), QStringList{"Gate tablet"});
    const QColor tint = row(kGateTablet)->property("tint").value<QColor>();
    // rgb() leaves the alpha out of the comparison, so it is checked on its own: 15 of 255 is a
    // tint of about 6 percent.
    EXPECT_EQ(tint.rgb(), QColor(0xDC, 0x26, 0x26).rgb());
    EXPECT_EQ(tint.alpha(), 15);
    EXPECT_EQ(menuEntries(menuButton(kGateTablet)),
              (QStringList{"View activity", "Rename", "Re-enable", "Delete"}));

    chooseMenuEntry(menuButton(kGateTablet), QStringLiteral("Re-enable"));
    // The Disabled filter is still on, so the re-enabled tablet drops out of the list and leaves
    // it empty. That title is therefore the sign that the reload has arrived.
    ASSERT_TRUE(pumpUntil([this] { return emptyTitle() == QLatin1String("No matching devices"); }));
    // The fallback is false, so a row without the flag fails here; the value true must really have
    // been stored.
    EXPECT_TRUE(deviceRow(kGateTablet).value("active", false));
    // The tablet is hidden under the Disabled filter, so the list goes back to all devices before
    // its row is looked up.
    click(page->findChild<QPushButton *>(QStringLiteral("allFilterChip")));
    // An untinted row has no valid tint property at all, as opposed to a transparent colour.
    EXPECT_FALSE(row(kGateTablet)->property("tint").isValid());
    EXPECT_EQ(menuEntries(menuButton(kGateTablet)),
              (QStringList{"View activity", "Rename", "Disable", "Delete"}));
}

TEST_F(OfficeDevicesScreenTest, ANeverSeenDeviceReadsADashInTheTableAndItsActivity)
{
    seedDevices();
    open();
    const auto *seen = row(kGateTablet)->findChild<QLabel *>(QStringLiteral("deviceLastSeenLabel"));
    // The gate tablet was seeded without last_seen_at, so its cell shows the dash instead of an
    // empty text.
    EXPECT_EQ(seen->text(), "—");
    chooseMenuEntry(menuButton(kYardTablet), QStringLiteral("View activity"));
    QWidget *activity = nullptr;
    ASSERT_TRUE(
        pumpUntil([&] { return (activity = openDialog("deviceActivityDialog")) != nullptr; }));
    EXPECT_EQ(activity->windowTitle(), "Yard tablet");
    QStringList values;
    for (const QLabel *label :
         activity->findChildren<QLabel *>(QStringLiteral("deviceDetailValueLabel")))
        values.append(label->text());
    // The size is asserted first because at(4) on a shorter list would abort the whole run.
    ASSERT_EQ(values.size(), 5);
    EXPECT_EQ(values.at(0), "Shared");
    EXPECT_EQ(values.at(1), "Active");
    // The seeded row holds only the driver's id, so the dialog must have turned it into a name.
    EXPECT_EQ(values.at(4), "Amy Driver");
    click(activity->findChild<QPushButton *>(QStringLiteral("closeButton")));
    EXPECT_TRUE(pumpUntil([this] { return openDialog("deviceActivityDialog") == nullptr; }));
}

TEST_F(OfficeDevicesScreenTest, EachSetupCodePressAsksTheBackendAndShowsItsOwnCode)
{
    seedDevices();
    open();
    // The load made by open() is dropped from the log here, which lets the last loop treat any
    // later read of the device table as an unwanted reload.
    backend().clearRequestLog();
    for (int press = 0; press < 2; ++press) {
        dialogs.answer(QStringLiteral("Close"));
        click(page->findChild<QPushButton *>(QStringLiteral("setupCodeButton")));
        // The wait asks for one question after the first press and two after the second, so the
        // presses cannot overlap.
        ASSERT_TRUE(pumpUntil([&] { return dialogs.questions().size() == press + 1; }));
    }
    EXPECT_EQ(rpcCalls(QStringLiteral("generate_device_setup_code")), 2);
    QStringList shownCodes;
    for (const platform::ui::DialogRequest &question : dialogs.questions()) {
        EXPECT_EQ(question.title, "Device setup code");
        EXPECT_TRUE(question.text.startsWith(
            QStringLiteral("Give this code to register a shared device. It expires in 10 minutes "
                           "and can only be used once.\n\nCode: ")));
        // Takes what follows "Code: ". The earlier "this code" in the sentence does not match,
        // because the separator is case sensitive and includes the colon.
        shownCodes.append(question.text.section(QStringLiteral("Code: "), 1));
    }
    ASSERT_EQ(shownCodes.size(), 2);
    // Two different codes prove that the second press did not show the first answer again.
    EXPECT_NE(shownCodes.at(0), shownCodes.at(1));
    EXPECT_EQ(listedNames().size(), 3);
    // The list is not loaded again.
    for (const localbackend::LoggedRequest &request : backend().requestLog())
        EXPECT_FALSE(request.path.endsWith(QLatin1String("/rest/v1/company_devices")));
}

TEST_F(OfficeDevicesScreenTest, DeleteAsksAndCancelSendsNothing)
{
    seedDevices();
    open();
    backend().clearRequestLog();
    dialogs.answer(QStringLiteral("Cancel"));
    chooseMenuEntry(menuButton(kHelensPhone), QStringLiteral("Delete"));
    ASSERT_TRUE(pumpUntil([this] { return dialogs.questions().size() == 1; }));
    // The question has been asked and cancelled at this point. Draining the queue gives a wrongly
    // sent delete the time to reach the log before it is counted.
    testsupport::drainEvents();
    EXPECT_EQ(dialogs.questions().at(0).title, "Delete device?");
    EXPECT_EQ(dialogs.questions().at(0).text,
              "Remove \"Helen's phone\" from your company? The device will need to be registered "
              "again.");
    EXPECT_EQ(rpcCalls(QStringLiteral("delete_company_device")), 0);
    EXPECT_FALSE(deviceRow(kHelensPhone).is_null());

    dialogs.answer(QStringLiteral("Delete"));
    chooseMenuEntry(menuButton(kHelensPhone), QStringLiteral("Delete"));
    // Two names left in the list show that the page reloaded after the delete; the stored row is
    // then checked separately.
    ASSERT_TRUE(pumpUntil([this] { return listedNames().size() == 2; }));
    EXPECT_EQ(listedNames(), (QStringList{"Yard tablet", "Gate tablet"}));
    EXPECT_TRUE(deviceRow(kHelensPhone).is_null());
}

TEST_F(OfficeDevicesScreenTest, RenameSendsTheTrimmedNameAndReloads)
{
    seedDevices();
    open();
    // Both the list and the stored row must hold the name without its outer spaces. The wait
    // compares whole names, so an untrimmed one would never match.
    dialogs.answerText(QStringLiteral("  Gatehouse tablet  "));
    chooseMenuEntry(menuButton(kGateTablet), QStringLiteral("Rename"));
    ASSERT_TRUE(
        pumpUntil([this] { return listedNames().contains(QStringLiteral("Gatehouse tablet")); }));
    EXPECT_EQ(platform::json::stringAt(deviceRow(kGateTablet), "friendly_name"),
              "Gatehouse tablet");
    ASSERT_EQ(dialogs.textQuestions().size(), 1);
    EXPECT_EQ(dialogs.textQuestions().at(0).title, "Rename device");
    EXPECT_EQ(dialogs.textQuestions().at(0).label, "Friendly name");
    // The dialog was offered the old name to edit, not an empty field.
    EXPECT_EQ(dialogs.textQuestions().at(0).text, "Gate tablet");
}

TEST_F(OfficeDevicesScreenTest, AFailedLoadShowsTheErrorCardWithTheToolbarStillUsable)
{
    // Signing in as a driver before open() makes the first load fail. The search field has to stay
    // enabled beside the error card.
    signInAs(UserRole::driver, amy);
    open();
    const auto *card = page->findChild<AsyncStateCard *>(QStringLiteral("devicesErrorCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->message(), "Unable to load devices.");
    EXPECT_TRUE(page->findChild<QLineEdit *>(QStringLiteral("deviceSearchEdit"))->isEnabled());
}

} // namespace office_devices_screen_test
