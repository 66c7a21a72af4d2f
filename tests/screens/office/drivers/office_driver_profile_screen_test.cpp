/*
 * Drives the office driver profile page through its widgets against a signed-in test backend, then
 * checks what the page shows, what the backend stores and which requests were sent. The fixture
 * seeds members, shifts and notes, records navigation and detached failures, and open() builds the
 * page and waits for its first load. Saves and reloads finish asynchronously, so tests pump the
 * event loop until a visible result appears before they check the rest. Widgets are found by
 * object name and looked up again after a change, since a pointer taken earlier may belong to a
 * replaced widget. Where the point is that nothing was sent, most tests clear the request log just
 * before the step in question.
 */
#include "screens/office/drivers/profile/office_driver_profile_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/registry/platform_services.h"
#include "screens/office/drivers/profile/office_driver_profile_dialogs.h"
#include "screens/office/drivers/profile/office_driver_profile_sections.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/manual_time.h"
#include "support/office_shell_host.h"
#include "support/scripted_dialogs.h"
#include "widgets/async_state_card.h"
#include "widgets/office_shell_scope.h"

namespace office_driver_profile_screen_test {

using testsupport::kCompany;
using testsupport::pumpUntil;

namespace {

// Converts to UTC before formatting, so the text names the same instant whatever the machine's
// time zone. A value of 10:00 at one hour ahead of UTC comes out with the time 09:00:00.000Z.
QString profileIso(const QDateTime &value)
{
    return value.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

// Amy, a driver with shifts before and after now this week and nine notes; Owen, a driver who
// owns the account.
class OfficeDriverProfileScreenTest : public testsupport::SignedInBackendFixture
{
protected:
    void seedWorkplace() override
    {
        // The id is needed in the table below, so this member has to exist before the profiles are
        // seeded.
        owner = member("owen@alpha.example", "Owen Owner", "driver");
        for (const auto &[id, name, email, ownerFlag] :
             {std::tuple{office, "Olive Office", "olive@alpha.example", false},
              std::tuple{amy, "Amy Driver", "amy@alpha.example", false},
              std::tuple{owner, "Owen Owner", "owen@alpha.example", true}}) {
            // Office access comes out true for Olive by her id and for Owen by his owner flag, and
            // false for Amy. The switch tests rely on this: Owen's starts on and Amy's starts off.
            seed(QStringLiteral("company_user_profiles"),
                 Json{{"user_id", id},
                      {"company_id", kCompany},
                      {"role", id == office ? "office" : "driver"},
                      {"display_name", name},
                      {"email", email},
                      {"account_owner", ownerFlag},
                      {"office_access", ownerFlag || id == office}});
        }
        // One reading of the clock serves every seeded time, so the distances between shifts and
        // notes are exact.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // One shift two hours ago, still running with Amy clocked in; one tomorrow.
        pastShift = QStringLiteral("5a000000-0000-4000-8000-000000000001");
        // The first shift runs from 7200 seconds before now to 3600 after, three hours in all. The
        // second lasts 28800 seconds, eight hours. Its id is written inline because no test refers
        // to it.
        seed(QStringLiteral("shifts"),
             Json::array({{{"id", pastShift},
                           {"company_id", kCompany},
                           {"driver_id", amy},
                           {"driver_name_snapshot", "Amy Driver"},
                           {"scheduled_start", profileIso(now.addSecs(-7200))},
                           {"scheduled_end", profileIso(now.addSecs(3600))},
                           {"status", "scheduled"}},
                          {{"id", "5a000000-0000-4000-8000-000000000002"},
                           {"company_id", kCompany},
                           {"driver_id", amy},
                           {"driver_name_snapshot", "Amy Driver"},
                           {"scheduled_start", profileIso(now.addDays(1))},
                           {"scheduled_end", profileIso(now.addDays(1).addSecs(28800))},
                           {"status", "scheduled"}}}));
        seed(QStringLiteral("driver_note_types"),
             Json{{"id", kNoteType},
                  {"company_id", kCompany},
                  {"type_key", "commendation"},
                  {"name", "Driver Commendation"}});
        // Note 1 is dated one day ago and Note 9 nine days ago, so no two share a time and a
        // higher number means an older note. Nine is more than the five rows the notes section
        // shows at once.
        for (int i = 0; i < 9; ++i)
            seed(QStringLiteral("driver_notes"),
                 Json{{"company_id", kCompany},
                      {"driver_id", amy},
                      {"note_type_id", kNoteType},
                      {"title", QStringLiteral("Note %1").arg(i + 1)},
                      {"created_by", office},
                      {"created_at", profileIso(now.addDays(-i - 1))}});
    }

    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        // The setters return the handler they replace, which is kept for TearDown to put back. Go
        // and push both append to the same list, so a test sees where the page went but not by
        // which of the two.
        previousGo = OfficeNavigation::setGoHandler(
            [this](const QString &location) { visited.append(location); });
        previousPush = OfficeNavigation::setPushHandler(
            [this](const QString &location) { visited.append(location); });
        // Keeps the user-facing text of a failure in work that nobody awaits, which would
        // otherwise not reach a test. The lambda holds this fixture, so TearDown has to remove it
        // before the fixture goes.
        platform::setDetachedFailureHandler([this](std::exception_ptr error, const QString &) {
            detachedFailures.append(UserFacingError::from(error));
        });
    }

    void TearDown() override
    {
        // The page goes first, while the handlers, the services and the backend are still in place
        // for whatever its destruction sets off. The base class is torn down last, the reverse of
        // SetUp.
        screen.reset();
        platform::setDetachedFailureHandler({});
        platform::PlatformServices::reset();
        OfficeNavigation::setGoHandler(previousGo);
        OfficeNavigation::setPushHandler(previousPush);
        SignedInBackendFixture::TearDown();
    }

    // Returns once the first load has delivered data, so tests can read screen->data() straight
    // away. It returns void because the fatal assertions of GoogleTest can be used only in
    // functions that do.
    void open(const QString &driverId)
    {
        OfficeDriverProfileScreen::Options options;
        // The page gets a plain pointer to the fixture's scripted dialogs, so they have to outlive
        // it.
        options.dialogs = &dialogs;
        screen = std::make_unique<OfficeDriverProfileScreen>(driverId, std::move(options), nullptr);
        // The page is given a definite size and shown so that its layouts run. The divider test
        // compares real positions, which mean little before that.
        screen->resize(1400, 1000);
        testsupport::standInOfficeShell(screen.get());
        screen->show();
        ASSERT_TRUE(pumpUntil([&] { return screen->data().has_value(); }));
    }

    // Takes the first label in the header's child order, so a label placed ahead of the name would
    // break the title checks. A missing header gives an empty string, which lets pumpUntil keep
    // asking while the page changes.
    QString title() const
    {
        auto *header = screen->findChild<QWidget *>(QStringLiteral("profilePageHeader"));
        if (!header)
            return {};
        const QList<QLabel *> labels = header->findChildren<QLabel *>();
        return labels.isEmpty() ? QString() : labels.first()->text();
    }

    // Searches the whole window, since the bar need not be a descendant of the page. A dialog is a
    // window of its own and has to be passed in to read its bar. With several bars the last one
    // found wins; with none the result is empty.
    QString snack(QWidget *window = nullptr) const
    {
        QWidget *host = window ? window : screen->window();
        QString text;
        for (QFrame *bar : host->findChildren<QFrame *>(QStringLiteral("snackBar"))) {
            if (auto *label = bar->findChild<QLabel *>())
                text = label->text();
        }
        return text;
    }

    // A missing label gives a marker rather than an empty string, so a failed comparison tells it
    // apart from a label that is there but blank.
    QString textOf(const char *objectName) const
    {
        auto *label = screen->findChild<QLabel *>(QString::fromLatin1(objectName));
        return label ? label->text() : QStringLiteral("<none>");
    }

    // Picks an entry by its exact text and fails if the combo box does not offer it.
    void choose(const char *comboName, const QString &entry)
    {
        auto *combo = screen->findChild<QComboBox *>(QString::fromLatin1(comboName));
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(entry);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        // Qt emits activated for a choice made by the user, not for setCurrentIndex, so it is sent
        // by hand to make this count as one.
        Q_EMIT combo->activated(index);
    }

    // Waits for a dialog of the given type that is a descendant of the page and visible. The
    // result is that of the last look, so it is null when no such dialog turned up. Asking for
    // QDialog matches any kind of dialog.
    template <typename Dialog> Dialog *waitForDialog()
    {
        Dialog *dialog = nullptr;
        pumpUntil([&] {
            dialog = screen->findChild<Dialog *>();
            return dialog && dialog->isVisible();
        });
        return dialog;
    }

    qsizetype callsTo(const QString &function) const { return sentTo(function).size(); }

    // Reads the backend's row rather than the page's copy, to show that a change was really
    // stored. An unknown user or an absent column also reads as false, so a true result is the one
    // that proves something.
    bool storedFlag(const QString &userId, const char *column)
    {
        for (const Json &row : backend().rows(QStringLiteral("company_user_profiles"))) {
            if (platform::json::stringAt(row, "user_id") == userId)
                return row.value(column, false);
        }
        return false;
    }

    const QString kNoteType = QStringLiteral("7c000000-0000-4000-8000-000000000001");
    QString owner;
    QString pastShift;
    // Declared before the page, so that it is destroyed after it even if TearDown has not released
    // the page.
    testsupport::ScriptedDialogs dialogs;
    std::unique_ptr<OfficeDriverProfileScreen> screen;
    QStringList visited;
    QStringList detachedFailures;
    OfficeNavigation::GoHandler previousGo;
    OfficeNavigation::GoHandler previousPush;
};

// No seeded profile has this id, yet the load completes with data instead of failing. The page
// then falls back to an active driver, with the usual controls and a dash for the phone number.
TEST_F(OfficeDriverProfileScreenTest, AnIdWithNoMemberShowsTheUnknownDriverWithTheDriverControls)
{
    open(QStringLiteral("5f000000-0000-4000-8000-00000000beef"));
    EXPECT_EQ(title(), QStringLiteral("Unknown driver"));
    QStringList headerTexts;
    for (QLabel *label : screen->findChild<QWidget *>(QStringLiteral("profilePageHeader"))
                             ->findChildren<QLabel *>())
        headerTexts.append(label->text());
    EXPECT_TRUE(headerTexts.contains(
        QStringLiteral("Operational attendance, hours and activity for one driver.")));
    EXPECT_EQ(textOf("accountBadgeText"), QStringLiteral("Active"));
    EXPECT_NE(screen->findChild<QPushButton *>(QStringLiteral("setInactiveButton")), nullptr);
    EXPECT_NE(screen->findChild<QCheckBox *>(QStringLiteral("officeAccessSwitch")), nullptr);
    EXPECT_EQ(textOf("phoneValue"), QStringLiteral("—"));
}

TEST_F(OfficeDriverProfileScreenTest,
       APeriodChangeKeepsTheNumbersUntilTheNewLoadAndSectionsSendNothing)
{
    open(amy);
    EXPECT_EQ(title(), QStringLiteral("Amy Driver"));
    EXPECT_EQ(screen->data()->range, OfficeDriverProfileRange::week);
    // No events are pumped between this choice and the next three checks, so they see the page
    // while the month is still on its way.
    choose("periodCombo", QStringLiteral("Month"));
    // The week's data stays on screen while the month loads.
    EXPECT_EQ(screen->data()->range, OfficeDriverProfileRange::week);
    // The state card must not take the place of the content during a reload; the overview stays
    // where it was.
    EXPECT_EQ(screen->findChild<AsyncStateCard *>(QStringLiteral("profileStateCard")), nullptr);
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("overviewSection")), nullptr);
    ASSERT_TRUE(
        pumpUntil([&] { return screen->data()->range == OfficeDriverProfileRange::month; }));

    // Cleared after the month has arrived, so that load's own requests are not counted. Each
    // section is found right after it is chosen, without waiting, because it is built from data
    // the page already holds.
    backend().clearRequestLog();
    choose("sectionCombo", QStringLiteral("Rota / Attendance"));
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("rotaSection")), nullptr);
    choose("sectionCombo", QStringLiteral("Hours"));
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("hoursSection")), nullptr);
    EXPECT_TRUE(backend().requestLog().isEmpty());
}

TEST_F(OfficeDriverProfileScreenTest, UpcomingShiftsArePartedByAThinLine)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Together with tomorrow's seeded shift this gives two upcoming rows, the fewest that need a
    // divider. It has to be seeded before open() loads the page.
    seed(QStringLiteral("shifts"),
         Json{{"company_id", kCompany},
              {"driver_id", amy},
              {"driver_name_snapshot", "Amy Driver"},
              {"scheduled_start", profileIso(now.addDays(2))},
              {"scheduled_end", profileIso(now.addDays(2).addSecs(28800))},
              {"status", "scheduled"}});
    open(amy);
    auto *panel = screen->findChild<QWidget *>(QStringLiteral("upcomingShiftsPanel"));
    ASSERT_NE(panel, nullptr);
    const QList<QWidget *> rows
        = panel->findChildren<QWidget *>(QStringLiteral("upcomingShiftRow"));
    const QList<QFrame *> lines
        = panel->findChildren<QFrame *>(QStringLiteral("upcomingShiftDivider"));
    ASSERT_GE(rows.size(), 2);
    // Lines go between rows, with none before the first or after the last, so two rows have one
    // line.
    ASSERT_EQ(lines.size(), rows.size() - 1);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines.at(i)->height(), 1);
        // In Qt the bottom of a rectangle is y + height - 1. A row at y 0 with height 40 ends at
        // 39, a one-pixel line at y 40 also ends at 40, and the next row may start at 41. Both
        // comparisons hold for that layout, while an overlapping line fails.
        EXPECT_GE(lines.at(i)->y(), rows.at(i)->geometry().bottom());
        EXPECT_LE(lines.at(i)->geometry().bottom(), rows.at(i + 1)->y());
    }
}

TEST_F(OfficeDriverProfileScreenTest, TheNewestLoadWinsWhenThePeriodChangesTwice)
{
    open(amy);
    choose("periodCombo", QStringLiteral("Month"));
    // The second choice follows without pumping, so the month's load has had no chance to be
    // shown. Here range() is the period selected and data()->range the period of the numbers on
    // display; both must end as the year.
    choose("periodCombo", QStringLiteral("Year"));
    ASSERT_TRUE(pumpUntil([&] { return screen->data()->range == OfficeDriverProfileRange::year; }));
    EXPECT_EQ(screen->range(), OfficeDriverProfileRange::year);
}

TEST_F(OfficeDriverProfileScreenTest, SavedDetailsAreReportedAndReloaded)
{
    open(amy);
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("editDetailsButton")),
                      Qt::LeftButton);
    auto *dialog = waitForDialog<OfficeDriverDetailsDialog>();
    ASSERT_NE(dialog, nullptr);
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("nameField"));
    name->clear();
    // Spaces alone must count as blank, so a check for an empty string would not be enough.
    QTest::keyClicks(name, QStringLiteral("   "));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible()) << "a blank name blocks saving";
    // Typing adds to what the field holds; without this the name would start with the three spaces
    // from the blocked attempt.
    name->clear();
    QTest::keyClicks(name, QStringLiteral("Amy Driver-Smith"));
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("phoneField")),
                     QStringLiteral("07700 900123"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    // The title changes once the save has gone through and the page shows the new details, so the
    // message and the phone number can be read without another wait.
    ASSERT_TRUE(pumpUntil([&] { return title() == QLatin1String("Amy Driver-Smith"); }));
    EXPECT_EQ(snack(), QStringLiteral("Driver details saved."));
    EXPECT_EQ(textOf("phoneValue"), QStringLiteral("07700 900123"));
}

TEST_F(OfficeDriverProfileScreenTest, AnEditorFieldItCannotSaveSaysWhyUntilItIsCorrected)
{
    // Each case opens an editor, tries to save a wrong value, corrects it and then cancels. The
    // three cases share one page, and cancelling leaves Amy's details unchanged for the next.
    const struct
    {
        const char *name;
        const char *button;
        const char *field;
        const char *message;
        const char *wrong;
        const char *sentence;
        const char *right;
    } cases[] = {
        {"a blank name", "editDetailsButton", "nameField", "nameErrorLabel", "   ", "Enter a name",
         "Amy D"},
        {"contracted hours as letters", "editEmploymentButton", "contractedField",
         "contractedErrorLabel", "abc", "Enter a number of hours", "40"},
        {"negative holiday hours", "editEmploymentButton", "holidayField", "holidayErrorLabel",
         "-8", "Cannot be negative", "8"},
    };
    open(amy);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(screen->findChild<QPushButton *>(QString::fromLatin1(c.button)),
                          Qt::LeftButton);
        // The cases use two different editors, so the common base type is asked for.
        QDialog *dialog = waitForDialog<QDialog>();
        ASSERT_NE(dialog, nullptr);
        auto *field = dialog->findChild<QLineEdit *>(QString::fromLatin1(c.field));
        auto *message = dialog->findChild<QLabel *>(QString::fromLatin1(c.message));
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("saveButton"));
        ASSERT_NE(message, nullptr);
        EXPECT_FALSE(message->isVisible());
        // The position of the save button is taken while the message is hidden and compared after
        // it appears. The message must not push the button away from under the pointer.
        const QPoint before = save->mapTo(dialog, QPoint());
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(c.wrong));
        QTest::mouseClick(save, Qt::LeftButton);
        // Showing a label posts a layout request. Handling it first means the button is measured
        // where it ends up, not where it was before the layout ran.
        testsupport::drainEvents();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(message->isVisible());
        EXPECT_EQ(message->text(), QString::fromLatin1(c.sentence));
        EXPECT_EQ(save->mapTo(dialog, QPoint()), before);
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(c.right));
        // The message goes as the value is corrected, without another press of save.
        EXPECT_FALSE(message->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                          Qt::LeftButton);
        // The old dialog must be gone before the next case starts, or waitForDialog could return
        // it instead of the new one.
        ASSERT_TRUE(pumpUntil([&] { return screen->findChild<QDialog *>() == nullptr; }));
    }
    // Wrong values were stopped before sending and right ones were cancelled, so neither editor
    // may have called the backend.
    EXPECT_EQ(callsTo(QStringLiteral("update_driver_details")), 0);
    EXPECT_EQ(callsTo(QStringLiteral("update_driver_employment_profile")), 0);
}

TEST_F(OfficeDriverProfileScreenTest, SavedEmploymentIsReportedAndReloaded)
{
    open(amy);
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("editEmploymentButton")),
                      Qt::LeftButton);
    auto *dialog = waitForDialog<OfficeDriverEmploymentDialog>();
    ASSERT_NE(dialog, nullptr);
    // A decimal comma is accepted and shown again as 37.5. The field is not cleared first, so it
    // has to start empty, as Amy has no employment details seeded.
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("contractedField")),
                     QStringLiteral("37,5"));
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("holidayField")),
                     QStringLiteral("225"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    // The 225 holiday hours read as 30 days, which is 7.5 hours a day, a fifth of the 37.5
    // contracted.
    ASSERT_TRUE(pumpUntil([&] { return textOf("holidayDaysValue") == QLatin1String("30"); }));
    EXPECT_EQ(snack(), QStringLiteral("Employment details saved."));
    EXPECT_EQ(textOf("contractedHoursValue"), QStringLiteral("37.5"));
}

TEST_F(OfficeDriverProfileScreenTest, TurningTheSwitchOnSkipsLateNotificationsAndSaysSo)
{
    open(amy);
    auto *toggle = screen->findChild<QCheckBox *>(QStringLiteral("skipLateNotificationsSwitch"));
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The change is checked in three places: the page's data, the stored row and the switch. The
    // switch is looked up afresh on each try, since the page may have replaced it.
    ASSERT_TRUE(pumpUntil([&] { return screen->data()->driver.skipLateNotifications; }));
    EXPECT_EQ(snack(), QStringLiteral("Late notifications turned off for Amy Driver."));
    EXPECT_TRUE(storedFlag(amy, "skip_late_notifications"));
    ASSERT_TRUE(pumpUntil([&] {
        auto *shown = screen->findChild<QCheckBox *>(QStringLiteral("skipLateNotificationsSwitch"));
        return shown && shown->isChecked();
    }));
}

TEST_F(OfficeDriverProfileScreenTest, TheAccountOwnerKeepsOfficeAccessWithoutARequest)
{
    open(owner);
    auto *toggle = screen->findChild<QCheckBox *>(QStringLiteral("officeAccessSwitch"));
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(toggle->isChecked());
    backend().clearRequestLog();
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Waiting for the message shows that the click has been handled, so the count of zero below
    // means refused by the page rather than not sent yet.
    ASSERT_TRUE(pumpUntil(
        [&] { return snack() == QLatin1String("The main company account keeps office access."); }));
    EXPECT_EQ(callsTo(QStringLiteral("set_member_office_access")), 0);
    auto *shown = screen->findChild<QCheckBox *>(QStringLiteral("officeAccessSwitch"));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isChecked());
}

TEST_F(OfficeDriverProfileScreenTest, AFailedOfficeAccessChangePutsTheSwitchBack)
{
    open(amy);
    // Set up after open(), so the refusal meets the change and not the first load. 42501 is
    // PostgreSQL's code for insufficient privilege, and the user is shown a general sentence in
    // place of the backend's wording.
    refuse(QStringLiteral("set_member_office_access"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    auto *toggle = screen->findChild<QCheckBox *>(QStringLiteral("officeAccessSwitch"));
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("You do not have permission for this action."));
    auto *shown = screen->findChild<QCheckBox *>(QStringLiteral("officeAccessSwitch"));
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isChecked());
    EXPECT_FALSE(screen->data()->driver.officeAccess);
}

TEST_F(OfficeDriverProfileScreenTest, AnAdjustmentNeedsAReasonAndIsReportedWithAReload)
{
    open(amy);
    choose("sectionCombo", QStringLiteral("Rota / Attendance"));
    const QList<QPushButton *> buttons
        = screen->findChildren<QPushButton *>(QStringLiteral("adjustAttendanceButton"));
    ASSERT_EQ(buttons.size(), 2);
    // Latest first: the second row is the shift that began two hours ago.
    QTest::mouseClick(buttons.last(), Qt::LeftButton);
    auto *dialog = waitForDialog<OfficeAttendanceAdjustDialog>();
    ASSERT_NE(dialog, nullptr);
    // Times read to the minute, as they are chosen.
    const QRegularExpression clock(QStringLiteral("^\\d\\d:\\d\\d$"));
    for (const char *name : {"actualStartButton", "actualEndButton"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(clock.match(dialog->findChild<QPushButton *>(QString::fromLatin1(name))->text())
                        .hasMatch());
    }
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    // The complaint appears in the dialog's own window, so that window is searched instead of the
    // page's.
    EXPECT_EQ(snack(dialog), QStringLiteral("A reason is required."));
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClicks(dialog->findChild<QPlainTextEdit *>(QStringLiteral("reasonField")),
                     QStringLiteral("Clocked in on the depot tablet"));
    // The load time serves as a mark: once it differs, the page holds data from a newer load.
    const qint64 before = screen->data()->loadedAt.instant().microsecondsSinceEpoch();
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return snack() == QLatin1String("Attendance adjusted."); }));
    // The message can come before the reload is done, so this is a second wait. The new data must
    // also hold attendance for the adjusted shift.
    ASSERT_TRUE(pumpUntil([&] {
        return screen->data()->loadedAt.instant().microsecondsSinceEpoch() != before
            && screen->data()->attendanceByShiftId.contains(pastShift);
    }));
    // A single call also shows that the first press of save, without a reason, sent nothing.
    EXPECT_EQ(sentTo(QStringLiteral("office_adjust_attendance")).size(), 1);
    EXPECT_EQ(platform::json::stringAt(sentTo(QStringLiteral("office_adjust_attendance")).first(),
                                       "p_shift_id"),
              pastShift);
}

TEST_F(OfficeDriverProfileScreenTest, NineNotesShowFiveAndTheTimelineLink)
{
    open(amy);
    choose("sectionCombo", QStringLiteral("Notes"));
    auto *notes = screen->findChild<OfficeDriverNotesSection *>();
    ASSERT_NE(notes, nullptr);
    // Notes arrive separately from the profile, hence the wait. The section holds all nine and
    // shows five; each is a commendation, so there are five icons as well.
    ASSERT_TRUE(pumpUntil([&] { return notes->notes().size() == 9; }));
    EXPECT_EQ(notes->findChildren<QAbstractButton *>(QStringLiteral("noteRow")).size(), 5);
    EXPECT_EQ(notes->findChildren<QLabel *>(QStringLiteral("commendationIcon")).size(), 5);
    QTest::mouseClick(notes->findChild<QPushButton *>(QStringLiteral("openNotesTimelineButton")),
                      Qt::LeftButton);
    EXPECT_EQ(visited, QStringList{QStringLiteral("/office/driver-notes/driver/") + amy});
    // A reload of the profile keeps the section as it is.
    const qint64 loaded = screen->data()->loadedAt.instant().microsecondsSinceEpoch();
    screen->reload();
    ASSERT_TRUE(pumpUntil(
        [&] { return screen->data()->loadedAt.instant().microsecondsSinceEpoch() != loaded; }));
    // The same pointer means the section was kept and not built again, so the notes it has loaded
    // stay with it.
    EXPECT_EQ(screen->findChild<OfficeDriverNotesSection *>(), notes);
}

TEST_F(OfficeDriverProfileScreenTest, ClosingThePageWithADialogOpenSendsNothing)
{
    open(amy);
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("editDetailsButton")),
                      Qt::LeftButton);
    ASSERT_NE(waitForDialog<OfficeDriverDetailsDialog>(), nullptr);
    backend().clearRequestLog();
    // The dialog was found as a descendant of the page, so it is destroyed along with it while its
    // result is still awaited.
    screen.reset();
    QCoreApplication::processEvents();
    // processEvents does not deliver deferred deletions posted outside an event loop, so they are
    // forced here. Anything that their destruction sets off then happens before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(callsTo(QStringLiteral("update_driver_details")), 0);
    // Abandoning the open dialog must not surface as a failure in detached work. Any texts
    // collected are printed to show what went wrong.
    EXPECT_TRUE(detachedFailures.isEmpty())
        << detachedFailures.join(QLatin1Char('\n')).toStdString();
}

} // namespace office_driver_profile_screen_test
