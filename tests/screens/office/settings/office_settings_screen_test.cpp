/*
 * Drives the company settings page through its widgets and checks both what the page shows and
 * what reaches the companies row. A test usually seeds the row with setCompany, calls open, works
 * widgets by object name, calls save, then reads companyRow or counts requests with companyWrites.
 * Seeding comes before opening, because the page takes its values from the row while it loads. A
 * test that needs a second page deletes the first one before opening it. Several tests change a
 * switch without saving, to show which parts of the page follow the edit rather than the stored
 * row.
 */
#include "screens/office/settings/office_settings_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "localbackend/local_backend.h"
#include "platform/json/json.h"
#include "platform/time/clock.h"
#include "screens/office/settings/office_settings_views.h"
#include "settings_page_fixture.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "time/company_clock.h"
#include "widgets/async_state_card.h"
#include "widgets/office_busy_button.h"
#include "widgets/office_shell_scope.h"

namespace office_settings_screen_test {

using testsupport::drainEvents;
using testsupport::pumpUntil;

class OfficeSettingsScreenTest : public testsupport::SettingsPageFixture
{
protected:
    // The clock is reset here rather than in the test that fixes it, so the reset also happens
    // when a failed ASSERT leaves that test early.
    void TearDown() override
    {
        platform::Clock::reset();
        SettingsPageFixture::TearDown();
    }
    // A missing label gives a text such as "<missing timezoneNowLabel>", so a failed comparison
    // names the widget instead of crashing on null.
    QString labelText(const char *name) const
    {
        auto *label = labelNamed(name);
        return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }
    // isVisibleTo asks whether the widget would show if the page did, so the answer doesn't depend
    // on the window being on screen. A widget that doesn't exist counts as not shown.
    bool shows(const char *name) const
    {
        auto *widget = widgetNamed(name);
        return widget && widget->isVisibleTo(page);
    }
};

// 14 and 84 match presets, so the combo box stands on their names and the field is hidden. 10
// matches none, so the combo box stands on "Custom" with the field visible. The field holds the
// stored number in all three cases, even while hidden.
TEST_F(OfficeSettingsScreenTest, RotaVisibilityOpensAsACustomNumberOnlyWhenItIsNoPreset)
{
    const struct
    {
        int days;
        bool custom;
        const char *selected;
    } cases[] = {{10, true, "Custom"}, {14, false, "14 days"}, {84, false, "12 weeks / 84 days"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.days);
        setCompany(Json{{"driver_rota_visibility_days", c.days}});
        open();
        EXPECT_EQ(page->isCustomDaysMode(), c.custom);
        EXPECT_EQ(comboNamed("rotaDaysComboBox")->currentText(), QLatin1String(c.selected));
        EXPECT_EQ(shows("customDaysEdit"), c.custom);
        EXPECT_EQ(lineEditNamed("customDaysEdit")->text(), QString::number(c.days));
        // Each round needs a page that loads its own row. Deleting the old one also clears the
        // QPointer before open fills it again.
        delete page.data();
    }
}

// The stored 28 is a preset, so the field starts hidden and takes 28 over when "Custom" is chosen.
TEST_F(OfficeSettingsScreenTest, ChoosingCustomShowsTheCurrentDaysAndAPresetHidesTheField)
{
    setCompany(Json{{"driver_rota_visibility_days", 28}});
    open();
    EXPECT_FALSE(shows("customDaysEdit"));
    chooseInCombo("rotaDaysComboBox", QStringLiteral("Custom"));
    EXPECT_TRUE(shows("customDaysEdit"));
    EXPECT_EQ(lineEditNamed("customDaysEdit")->text(), QStringLiteral("28"));
    chooseInCombo("rotaDaysComboBox", QStringLiteral("7 days"));
    EXPECT_FALSE(shows("customDaysEdit"));
    EXPECT_EQ(comboNamed("rotaDaysComboBox")->currentText(), QStringLiteral("7 days"));
    save();
    // The preset chosen last is what gets written, not the 28 the custom field showed before it.
    EXPECT_EQ(companyRow().at("driver_rota_visibility_days").get<int>(), 7);
}

// A zone name that isn't recognised falls back to Europe/London in the combo box. Saving without
// touching anything then writes the fallback over the stored name.
TEST_F(OfficeSettingsScreenTest, AnUnknownZoneIsShownAndSavedAsEuropeLondon)
{
    setCompany(Json{{"timezone", "Atlantis/Lost"}});
    open();
    auto *zones = comboNamed("timezoneComboBox");
    EXPECT_EQ(zones->currentData().toString(), QStringLiteral("Europe/London"));
    EXPECT_EQ(zones->currentText(), QStringLiteral("United Kingdom · Europe/London"));
    // 20 is the length of the plain list: the unknown zone adds no entry of its own. A recognised
    // zone from outside the list makes it 21, as the next test shows.
    EXPECT_EQ(zones->count(), 20);
    save();
    EXPECT_EQ(companyRow().at("timezone").get<QString>(), QStringLiteral("Europe/London"));
    EXPECT_EQ(shownMessage(), QStringLiteral("Settings saved."));
}

TEST_F(OfficeSettingsScreenTest,
       ARecognisedZoneOutsideTheListLeadsItBareAndTheClockFollowsTheChoice)
{
    // The label is compared to the minute, so the time is fixed before the page opens. 09:05 UTC
    // on 5 March is 18:05 in Tokyo (nine hours ahead) and 04:05 in New York (five hours behind, as
    // summer time has not begun there yet).
    platform::Clock::setFixedNow(platform::DateTime::utc(2026, 3, 5, 9, 5));
    setCompany(Json{{"timezone", "Asia/Tokyo"}});
    open();
    auto *zones = comboNamed("timezoneComboBox");
    ASSERT_EQ(zones->count(), 21);
    // The added entry carries only the zone id, while listed zones read like "US Eastern ·
    // America/New_York".
    EXPECT_EQ(zones->itemText(0), QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(zones->currentIndex(), 0);
    EXPECT_EQ(labelText("timezoneNowLabel"),
              QStringLiteral("Now in this timezone: 18:05 · 05/03/2026"));

    chooseInCombo("timezoneComboBox", QStringLiteral("US Eastern · America/New_York"));
    EXPECT_EQ(labelText("timezoneNowLabel"),
              QStringLiteral("Now in this timezone: 04:05 · 05/03/2026"));
    // The extra entry lasts only while it is the choice: once a listed zone is picked, the count
    // drops from 21 back to 20.
    EXPECT_EQ(zones->count(), 20);
    EXPECT_EQ(zones->currentData().toString(), QStringLiteral("America/New_York"));
    // Nothing is written before "Save settings".
    EXPECT_EQ(companyRow().at("timezone").get<QString>(), QStringLiteral("Asia/Tokyo"));
    save();
    EXPECT_EQ(companyRow().at("timezone").get<QString>(), QStringLiteral("America/New_York"));
}

// The walkaround switch depends on the checks switch. Turning walkaround on turns checks on, and
// turning checks off turns walkaround off. Turning checks on again leaves walkaround off, so the
// earlier choice is not restored.
TEST_F(OfficeSettingsScreenTest, TheTreadSwitchesTurnEachOtherOnAndOff)
{
    setCompany(Json{{"enable_tyre_tread_depth_checks", false},
                    {"require_tyre_tread_depth_on_walkaround", false}});
    open();
    QCheckBox *checks = toggle("treadChecksRow");
    QCheckBox *onWalkaround = toggle("treadOnWalkaroundRow");
    click(onWalkaround);
    EXPECT_TRUE(checks->isChecked());
    EXPECT_TRUE(onWalkaround->isChecked());
    click(checks);
    EXPECT_FALSE(checks->isChecked());
    EXPECT_FALSE(onWalkaround->isChecked());
    click(checks);
    EXPECT_TRUE(checks->isChecked());
    EXPECT_FALSE(onWalkaround->isChecked());
    save();
    EXPECT_TRUE(companyRow().at("enable_tyre_tread_depth_checks").get<bool>());
    EXPECT_FALSE(companyRow().at("require_tyre_tread_depth_on_walkaround").get<bool>());
}

// The hint is added to the end of the row's usual subtitle while attendance is off, and goes again
// when it is back on. It follows the switch on the page, not the stored value.
TEST_F(OfficeSettingsScreenTest, TheOnShiftHintFollowsAttendanceBeforeItIsSaved)
{
    const QString hint = QStringLiteral(" Hidden until the related module or setting is on.");
    const QString plain = QStringLiteral("Who has arrived and is currently working.");
    setCompany(Json{{"attendance_enabled", true}});
    open();
    EXPECT_EQ(rowSubtitle("onShiftSectionRow"), plain);
    click(toggle("attendanceEnabledRow"));
    EXPECT_EQ(rowSubtitle("onShiftSectionRow"), plain + hint);
    // The checks section doesn't depend on attendance, so its subtitle stays without the hint.
    EXPECT_EQ(rowSubtitle("checksSectionRow"),
              QStringLiteral("Plimsorras, fuel checks and tread depth checks submitted today."));
    click(toggle("attendanceEnabledRow"));
    EXPECT_EQ(rowSubtitle("onShiftSectionRow"), plain);
    // Two clicks changed the page and changed it back without a single PATCH.
    EXPECT_EQ(companyWrites(), 0);
}

// The banner and the button both follow the unsaved switch in either direction.
TEST_F(OfficeSettingsScreenTest, PushAlertsShowTheBannerAndTheBroadcastButtonBeforeSaving)
{
    setCompany(Json{{"enable_push_alerts", false}});
    open();
    EXPECT_FALSE(shows("pushPermissionBanner"));
    EXPECT_FALSE(shows("sendNotificationButton"));
    click(toggle("pushAlertsRow"));
    EXPECT_TRUE(shows("pushPermissionBanner"));
    EXPECT_TRUE(shows("sendNotificationButton"));
    // The button already opens its page while the alerts are on only in the unsaved edit.
    click(widgetNamed("sendNotificationButton"));
    EXPECT_EQ(pushed, QStringList{QStringLiteral("/office/send-notification")});
    click(toggle("pushAlertsRow"));
    EXPECT_FALSE(shows("pushPermissionBanner"));
    EXPECT_FALSE(shows("sendNotificationButton"));
    EXPECT_EQ(companyWrites(), 0);
}

TEST_F(OfficeSettingsScreenTest, SaveWritesTheEditsAndTheTypedNumbersAndSaysSo)
{
    setCompany(Json{{"enable_driver_fuel_checks", true}, {"default_attendance_grace_minutes", 5}});
    open();
    EXPECT_EQ(lineEditNamed("graceMinutesEdit")->text(), QStringLiteral("5"));
    click(toggle("fuelChecksRow"));
    // The spaces are deliberate: the number is read without them, so 12 is written, while the
    // field itself is left as typed.
    type("graceMinutesEdit", QStringLiteral(" 12 "));
    type("earlyArrivalMinutesEdit", QStringLiteral("45"));
    // The choice is made by its visible text, but the row stores a key, automaticAfterShiftEnd.
    chooseInCombo("checkOutBehaviourComboBox",
                  QStringLiteral("Clock out at scheduled finish if forgotten"));
    save();
    const Json row = companyRow();
    EXPECT_FALSE(row.at("enable_driver_fuel_checks").get<bool>());
    EXPECT_EQ(row.at("default_attendance_grace_minutes").get<int>(), 12);
    EXPECT_EQ(row.at("early_arrival_window_minutes").get<int>(), 45);
    EXPECT_EQ(row.at("check_out_behaviour").get<QString>(),
              QStringLiteral("automaticAfterShiftEnd"));
    // The name was never edited and must come through the save unchanged.
    EXPECT_EQ(row.at("name").get<QString>(), QStringLiteral("Alpha Haulage"));
    EXPECT_EQ(shownMessage(), QStringLiteral("Settings saved."));
    EXPECT_FALSE(shows("settingsErrorLabel"));
    // The fields keep what was typed.
    EXPECT_EQ(lineEditNamed("graceMinutesEdit")->text(), QStringLiteral(" 12 "));
}

TEST_F(OfficeSettingsScreenTest, ARefusedSaveShowsItsSentenceInRedAndAsAMessage)
{
    setCompany(Json{{"enable_driver_fuel_checks", true}});
    // The driver is signed in before the page opens. The page still loads for that role, and it is
    // the update that gets refused.
    signInAs(UserRole::driver, amy);
    open();
    click(toggle("fuelChecksRow"));
    save();
    const QString refusal = QStringLiteral(
        "Could not save settings. You may not have permission to update this company.");
    EXPECT_EQ(labelText("settingsErrorLabel"), refusal);
    EXPECT_TRUE(shows("settingsErrorLabel"));
    EXPECT_EQ(shownMessage(), refusal);
    // The stored value is still true while the switch on the page stays off.
    EXPECT_TRUE(companyRow().at("enable_driver_fuel_checks").get<bool>());
    // The edit is kept, so a second press tries the same values again.
    EXPECT_FALSE(toggle("fuelChecksRow")->isChecked());
    EXPECT_TRUE(buttonNamed("saveSettingsButton")->isEnabled());
}

TEST_F(OfficeSettingsScreenTest, ADoublePressRunsOneSave)
{
    open();
    auto *button = buttonNamed("saveSettingsButton");
    // QTest sends its clicks to the widget's window, so the button has to be visible before the
    // first one.
    ASSERT_TRUE(pumpUntil([button] { return button->isVisible(); }));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // The button is disabled within the first click, before the event loop runs again. That is why
    // the second click, sent straight after, starts nothing.
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // The fixture's save isn't used here because it presses once and waits for the end, which
    // leaves no room for a second press during the save.
    ASSERT_TRUE(pumpUntil([this] { return shownMessage() == QStringLiteral("Settings saved."); }));
    EXPECT_EQ(companyWrites(), 1);
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(OfficeSettingsScreenTest, ANumberFieldThatIsNotAWholeNumberStopsTheSaveAndWritesNothing)
{
    const struct
    {
        const char *field;
        const char *text;
        const char *message;
    } cases[] = {
        {"graceMinutesEdit", "ten", "Default grace period (minutes): enter a whole number."},
        {"missedShiftMinutesEdit", "2.5",
         "Missed-shift threshold (minutes): enter a whole number."},
        {"walkaroundGraceMinutesEdit", "", "Walkaround grace (minutes): enter a whole number."},
    };
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        // All rounds share one page, so the three fields get valid values first and only the field
        // under test is wrong. Without this, "ten" from the first round would still stop the
        // second. 120 also stays above the grace of 5, so the threshold rule cannot answer
        // instead.
        type("graceMinutesEdit", QStringLiteral("5"));
        type("missedShiftMinutesEdit", QStringLiteral("120"));
        type("walkaroundGraceMinutesEdit", QStringLiteral("30"));
        type(c.field, QString::fromLatin1(c.text));
        save();
        EXPECT_EQ(labelText("settingsErrorLabel"), QLatin1String(c.message));
        // A number that can't be read is reported in the label alone, unlike a refusal by the
        // backend, which also appears as a message.
        EXPECT_TRUE(shownMessage().isEmpty());
        EXPECT_EQ(companyWrites(), 0);
    }
}

TEST_F(OfficeSettingsScreenTest, ValidationMessagesStandAfterTheCardsAndWriteNothing)
{
    // Equal values are the edge of the rule: 10 against 10 is refused because the threshold must
    // be greater, and the 11 typed later passes.
    setCompany(
        Json{{"default_attendance_grace_minutes", 10}, {"missed_shift_threshold_minutes", 10}});
    open();
    save();
    EXPECT_EQ(labelText("settingsErrorLabel"),
              QStringLiteral("Missed-shift threshold must be greater than the grace period."));
    {
        // 16 pixels after the last of the cards, and 12 of its own before what follows.
        QWidget *error = widgetNamed("settingsErrorLabel");
        QWidget *columns = widgetNamed("desktopSettingsColumns");
        ASSERT_TRUE(error && columns);
        // Positions are taken in the page's coordinates, because two widgets can only be compared
        // by y when both are measured from the same origin.
        const auto top = [&](QWidget *widget) { return widget->mapTo(page, QPoint(0, 0)).y(); };
        // The layout settles as events are handled, so the distance is polled rather than read
        // once. On failure both numbers are printed.
        EXPECT_TRUE(pumpUntil([&] { return top(error) == top(columns) + columns->height() + 16; }))
            << top(error) << " " << top(columns) + columns->height();
        EXPECT_EQ(error->contentsMargins().bottom(), 12);
        EXPECT_EQ(error->contentsMargins().top(), 0);
    }
    EXPECT_EQ(companyWrites(), 0);
    type("missedShiftMinutesEdit", QStringLiteral("11"));
    save();
    // A save that goes through also takes the earlier sentence away.
    EXPECT_FALSE(shows("settingsErrorLabel"));
    EXPECT_EQ(companyRow().at("missed_shift_threshold_minutes").get<int>(), 11);
}

TEST_F(OfficeSettingsScreenTest, LeavingDuringTheSaveShowsNothing)
{
    open();
    auto *button = buttonNamed("saveSettingsButton");
    ASSERT_TRUE(pumpUntil([button] { return button->isVisible(); }));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // The page goes while its save is still running. Whatever comes back must not touch it or
    // report on its behalf.
    delete page.data();
    ASSERT_TRUE(pumpUntil([this] { return companyWrites() == 1; }));
    // The request is counted before its answer has necessarily been handled, so the remaining
    // events run before the message is checked.
    drainEvents();
    EXPECT_TRUE(shownMessage().isEmpty());
}

TEST_F(OfficeSettingsScreenTest, AFailedLoadShowsTheErrorCardAndNoSave)
{
    // With no row in the table, the load has no company to show and must end in the error state.
    backend().clearTable(QStringLiteral("companies"));
    open();
    auto *card = qobject_cast<AsyncStateCard *>(widgetNamed("settingsStateCard"));
    // The cast gives null for a missing widget or one of another type, so the test stops here
    // before using it.
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->message(), QStringLiteral("Unable to load company settings."));
    EXPECT_FALSE(buttonNamed("saveSettingsButton")->isEnabled());
}

// The workplace tile takes its text from three places in turn: a general sentence while no
// workplace name is known, the membership's name, and the company row's name when the membership's
// name is just its id.
TEST_F(OfficeSettingsScreenTest, TheLinksOpenTheirPagesAndTheWorkplaceTileNamesTheWorkplace)
{
    open();
    click(widgetNamed("missedAttendanceAlertsLink"));
    click(widgetNamed("geofenceDiagnosticsLink"));
    EXPECT_EQ(pushed,
              (QStringList{QStringLiteral("/office/settings/notifications"),
                           QStringLiteral("/office/settings/geofence-diagnostics")}));
    EXPECT_EQ(
        qobject_cast<OfficeSettingsViews::SettingsLinkRow *>(widgetNamed("switchWorkplaceLink"))
            ->subtitle(),
        QStringLiteral("Choose another company workplace"));
    delete page.data();
    session.membership->companyName = QStringLiteral("Alpha Haulage");
    open();
    EXPECT_EQ(
        qobject_cast<OfficeSettingsViews::SettingsLinkRow *>(widgetNamed("switchWorkplaceLink"))
            ->subtitle(),
        QStringLiteral("Alpha Haulage"));

    // A membership made from its user knows the workplace by id alone: the company is named.
    delete page.data();
    // The row gets a different name from the earlier membership, so the expected text can only
    // come from the row.
    setCompany(Json{{"name", "Alpha Haulage Group"}});
    session.membership->companyName = session.membership->companyId;
    open();
    EXPECT_EQ(
        qobject_cast<OfficeSettingsViews::SettingsLinkRow *>(widgetNamed("switchWorkplaceLink"))
            ->subtitle(),
        QStringLiteral("Alpha Haulage Group"));
}

TEST_F(OfficeSettingsScreenTest, DesktopChromeStandsTheCardsInTwoColumns)
{
    open();
    auto *columns = widgetNamed("desktopSettingsColumns");
    ASSERT_NE(columns, nullptr);
    // Cards are in the same column when they share a parent widget, so the company card's parent
    // stands for the left column in the checks below.
    const QWidget *left = widgetNamed("companySettingsCard")->parentWidget();
    EXPECT_EQ(widgetNamed("jobTypesCard")->parentWidget(), left);
    EXPECT_EQ(widgetNamed("lateClockOutReasonsCard")->parentWidget(), left);
    EXPECT_NE(widgetNamed("alertsCard")->parentWidget(), left);
    EXPECT_EQ(widgetNamed("notificationsCard")->parentWidget(),
              widgetNamed("alertsCard")->parentWidget());
    // This page was made without the desktop card.
    EXPECT_EQ(widgetNamed("desktopUpdateCard"), nullptr);
}

} // namespace office_settings_screen_test
