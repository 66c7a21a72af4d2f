/*
 * Checks the office page for one vehicle at two levels: plain rule functions called with values,
 * and the real screen driven by clicks against a backend the tests fill with rows. The fixture
 * pins one clock for page and backend, scripts the dialogs and records where navigation would go.
 * Rows have to be seeded before the page or its maintenance block loads them, and a dialog's
 * answer is queued before the click that raises the dialog. Loading runs through the event loop,
 * so tests pump until a visible result, a request count or the page's data shows that a step has
 * ended.
 */
#include "screens/office/fleet/office_vehicle_detail_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "screens/office/fleet/office_vehicle_maintenance_section.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/office_shell_host.h"
#include "support/scripted_dialogs.h"
#include "widgets/async_state_card.h"
#include "widgets/check_status_badges.h"
#include "widgets/office_shell_scope.h"

namespace office_vehicle_detail_test {

using checkstest::kCompanyA;
using checkstest::kVan;
using testsupport::pumpUntil;

const QString kUse = QStringLiteral("7d000000-0000-4000-8000-000000000001");
const QString kBus = QStringLiteral("5a000000-0000-4000-8000-0000000000b1");
const QString kTemplate = QStringLiteral("c2000000-0000-4000-8000-000000000001");
// A Wednesday in winter, when London time equals UTC. The default week therefore runs from 14 to
// 21 December, and rows dated 15 December fall inside it without any change of range.
const platform::DateTime kNow = platform::DateTime::utc(2026, 12, 16, 9);

// A period is set by company calendar days, not by a fixed number of hours. The table gives each
// start in UTC and the length in hours, so a period built by adding 7 times 24 hours would fail
// the first two rows.
TEST(OfficeVehicleDetailRules, WeeksRunMidnightToMidnightAcrossClockChanges)
{
    const CompanyClock london = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    const struct
    {
        // Shown by SCOPED_TRACE when a row fails, as the checks in the loop are shared by the
        // whole table.
        const char *name;
        VehicleDetailRange range;
        platform::DateTime now;
        // First and last day, both included. It is empty for the ranges that are worked out from
        // `now`.
        std::optional<std::pair<QDate, QDate>> custom;
        // The company's midnight written in UTC. In October the week starts on Monday the 19th in
        // London, still on summer time, which is 23:00 UTC on Sunday the 18th.
        platform::DateTime start;
        // Length from start to end. The March week goes from 23 March 00:00 UTC to 29 March 23:00
        // UTC, as the clocks go forward on the 29th: 168 - 1 = 167.
        qint64 hours;
    } cases[] = {
        {"a week losing an hour in March", VehicleDetailRange::week,
         platform::DateTime::utc(2026, 3, 25, 12), std::nullopt,
         platform::DateTime::utc(2026, 3, 23), 167},
        {"a week gaining an hour in October", VehicleDetailRange::week,
         platform::DateTime::utc(2026, 10, 21, 12), std::nullopt,
         platform::DateTime::utc(2026, 10, 18, 23), 169},
        {"December rolls into January", VehicleDetailRange::month,
         platform::DateTime::utc(2026, 12, 16, 9), std::nullopt,
         platform::DateTime::utc(2026, 12, 1), 31 * 24},
        // Summer dates are London midnights, an hour before UTC's.
        {"custom dates are company midnights, the end day included", VehicleDetailRange::custom,
         kNow, std::make_pair(QDate(2026, 7, 1), QDate(2026, 7, 2)),
         platform::DateTime::utc(2026, 6, 30, 23), 48},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const VehicleDetailPeriod period
            = OfficeVehicleDetailRules::periodFor(london, row.range, row.now, row.custom);
        EXPECT_EQ(period.start, row.start);
        // Microseconds divided by 3,600,000,000 give hours. The LL suffix keeps the product in 64
        // bits, since it is too large for a 32-bit int. The division is whole, so part of an hour
        // would be dropped.
        EXPECT_EQ((period.end.microsecondsSinceEpoch() - period.start.microsecondsSinceEpoch())
                      / (3600LL * 1000 * 1000),
                  row.hours);
    }
}

// Archiving and completing both take an item out of the count and out of the choice of what to
// complete. Only the late, unarchived item is left in either result.
TEST(VehicleMaintenanceBlockRules, CountsOverdueAndPicksWhatToComplete)
{
    VehicleMaintenanceItem overdue;
    overdue.id = QStringLiteral("late");
    overdue.status = VehicleMaintenanceStatus::overdue;
    VehicleMaintenanceItem done;
    done.id = QStringLiteral("done");
    done.status = VehicleMaintenanceStatus::completed;
    // Copied from the overdue item, so its status still says overdue. What keeps it out of the
    // results is `archivedAt`, which shows that status alone does not decide.
    VehicleMaintenanceItem archived = overdue;
    archived.id = QStringLiteral("gone");
    archived.archivedAt = kNow;
    // Three items go in and one is counted, which also covers the singular wording. The next check
    // passes 2 directly for the plural.
    EXPECT_EQ(VehicleMaintenanceBlockRules::overdueText(
                  VehicleMaintenanceBlockRules::overdueCount({overdue, archived, done})),
              QStringLiteral("1 overdue maintenance item"));
    EXPECT_EQ(VehicleMaintenanceBlockRules::overdueText(2),
              QStringLiteral("2 overdue maintenance items"));
    // With nothing left to complete the result is empty rather than some finished or archived
    // item. The button test further down shows the message the user gets in that case.
    EXPECT_EQ(VehicleMaintenanceBlockRules::firstToComplete({done, archived}), std::nullopt);
    EXPECT_EQ(VehicleMaintenanceBlockRules::firstToComplete({done, overdue})->id,
              QStringLiteral("late"));
    // The unit only changes the suffix: 15000 stays 15000 for both kilometres and miles, without
    // conversion or a thousands separator.
    EXPECT_EQ(VehicleMaintenanceBlockRules::mileageText(15000, OdometerUnit::km),
              QStringLiteral("15000 km"));
    EXPECT_EQ(VehicleMaintenanceBlockRules::mileageText(15000, OdometerUnit::miles),
              QStringLiteral("15000 mi"));
}

// Holds the page under test with the doubles it talks to, and the helpers that seed rows, open the
// page and read back what it shows. A test starts signed in as an office user with no page open,
// so it can seed first and then call `openPage`.
class OfficeVehicleDetailTest : public checkstest::ChecksBackendFixture
{
protected:
    void SetUp() override
    {
        ChecksBackendFixture::SetUp();
        // Signed in first: tokens issued on the backend's own clock would look stale.
        signInAs(UserRole::office, office);
        // The backend and the page, through `options.now`, read the same instant. If they
        // differed, the current week and what counts as overdue could depend on the day the tests
        // run.
        backend().setClock([] { return kNow.toQDateTime(); });
        // Both document lists answer with an empty array, so the tests need no document rows of
        // their own.
        answer(QStringLiteral("list_vehicle_documents"), Json::array());
        answer(QStringLiteral("list_vehicle_document_history"), Json::array());
        // The handler is set through a static call and so outlives this fixture unless put back.
        // The lambda captures `this`, which is why the earlier handler is kept for `TearDown`.
        previousGo = OfficeNavigation::setGoHandler(
            [this](const QString &location) { visited.append(location); });
    }

    void TearDown() override
    {
        // The page goes first, while the dialogs it points to, the handler and the backend are
        // still there. Only then is the earlier handler restored and the base fixture taken down.
        page.reset();
        OfficeNavigation::setGoHandler(previousGo);
        ChecksBackendFixture::TearDown();
    }

    // Builds the page without a parent, so `page` is its only owner, and returns once loading has
    // ended. The height of 1600 gives room for much of the page; tests about scrolling make it
    // smaller afterwards.
    void openPage(const QString &id)
    {
        OfficeVehicleDetailScreen::Options options;
        options.dialogs = &dialogs;
        options.now = [] { return kNow; };
        page = std::make_unique<OfficeVehicleDetailScreen>(id, options, nullptr);
        page->resize(1400, 1600);
        testsupport::standInOfficeShell(page.get());
        page->show();
        waitLoaded();
    }

    // Ends when the vehicle's content exists, or when a state card exists and has stopped loading,
    // so a page that ends in a message counts as loaded too. Content already on the page meets the
    // condition at once. After a reload, tests that need new data therefore also wait for that
    // data itself.
    void waitLoaded()
    {
        ASSERT_TRUE(pumpUntil([&] {
            auto *card = page->findChild<AsyncStateCard *>();
            return page->findChild<QWidget *>(QStringLiteral("vehicleContent")) != nullptr
                || (card && !card->isLoading());
        }));
    }

    // A use begun at 07:30, ninety minutes before the pinned clock, and not ended. It gives the
    // van a driver to sign off and a start to show on the timeline.
    void seedActiveUse()
    {
        seed(QStringLiteral("shift_vehicle_usage"),
             Json{{"id", kUse},
                  {"company_id", kCompanyA},
                  {"shift_id", checkstest::kAmysShift},
                  {"driver_id", amy},
                  {"driver_name_snapshot", "Amy Driver"},
                  {"vehicle_id", kVan},
                  {"vehicle_registration_snapshot", "AB12 CDE"},
                  {"started_at", "2026-12-16T07:30:00Z"},
                  {"status", "active"}});
    }

    // Seeds a bus whose odometer counts kilometres. Keys in `changes` are added to the row or
    // replace its own, so a test names only what differs, such as a template id.
    void seedKmBus(Json changes = Json::object())
    {
        Json row{{"id", kBus},
                 {"company_id", kCompanyA},
                 {"registration", "KM12 BUS"},
                 {"odometer_unit", "km"},
                 {"vehicle_type", "bus"}};
        row.update(changes);
        seed(QStringLiteral("vehicles"), row);
    }

    QPushButton *button(const char *name) const
    {
        return page->findChild<QPushButton *>(QString::fromLatin1(name));
    }

    QString snack() const
    {
        QString text = QStringLiteral("<none>");
        for (QFrame *bar : page->window()->findChildren<QFrame *>(QStringLiteral("snackBar"))) {
            if (auto *label = bar->findChild<QLabel *>())
                text = label->text();
        }
        return text;
    }

    QString stateMessage() const
    {
        auto *card = page->findChild<AsyncStateCard *>();
        return card ? card->message() : QStringLiteral("<none>");
    }

    // Compared before and after an action, never against a fixed number: a rise shows that the
    // page has been to the backend again, and an equal count that it has not.
    qsizetype loadsOfVehicle() { return requestsTo(QStringLiteral("/rest/v1/vehicles")); }

    // Declared before `page`, which keeps a plain pointer to it. Members are destroyed in reverse
    // order, so the dialogs outlive the page even if `TearDown` has not released it.
    testsupport::ScriptedDialogs dialogs;
    std::unique_ptr<OfficeVehicleDetailScreen> page;
    QStringList visited;
    OfficeNavigation::GoHandler previousGo;
};

// The id exists but belongs to another workplace, and the page answers as it would for an id that
// matches nothing. Here `waitLoaded` ends through the state card, as no vehicle content is built.
TEST_F(OfficeVehicleDetailTest, AnIdOfNoVehicleOfTheWorkplaceSaysSo)
{
    openPage(checkstest::kOtherWorkplaceVan);
    EXPECT_EQ(stateMessage(), QStringLiteral("No matching vehicle exists."));
}

TEST_F(OfficeVehicleDetailTest, TheWidePageUsesTextAndOutlinedButtonsAndShowsItsStateAsBadges)
{
    openPage(kVan);
    const struct
    {
        const char *name;
        const char *variant;
    } buttons[] = {
        {"allVehiclesButton", "text"},
        {"refreshButton", "text"},
        {"changeStatusButton", "outlined"},
        {"changeTemplateButton", "outlined"},
    };
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.name);
        ASSERT_NE(button(b.name), nullptr);
        EXPECT_EQ(button(b.name)->property("variant").toString(), QString::fromLatin1(b.variant));
        EXPECT_FALSE(button(b.name)->icon().isNull());
    }
    auto *active = page->findChild<StatusBadge *>(QStringLiteral("activeBadge"));
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->label(), QStringLiteral("Active"));
    auto *assigned = page->findChild<QWidget *>(QStringLiteral("assignedTemplateLine"));
    ASSERT_NE(assigned, nullptr);
    QStringList texts;
    for (const QLabel *label : assigned->findChildren<QLabel *>())
        texts.append(label->text());
    // Compares the whole list, so order and number of labels both count: a third label in the
    // line, or the words before "checklist", would fail.
    EXPECT_EQ(texts,
              QStringList({QStringLiteral("checklist"), QStringLiteral("Assigned template")}));
}

TEST_F(OfficeVehicleDetailTest, TheSameStatusChangesNothingAndANewOneIsWritten)
{
    openPage(kVan);
    // The van is already available, so this answer picks the status it has.
    dialogs.answer(QStringLiteral("Available"));
    QTest::mouseClick(button("changeStatusButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return dialogs.questions().size() == 1; }));
    // An asked question does not mean that the page has dealt with the answer. Letting pending
    // events run first gives a wrong message the chance to appear before its absence is checked.
    QApplication::processEvents();
    EXPECT_EQ(snack(), QStringLiteral("<none>"));

    dialogs.answer(QStringLiteral("Out of service"));
    QTest::mouseClick(button("changeStatusButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return snack() == QLatin1String("Operational status updated."); }));
    // Questions add up over the test, so the second dialog is the last one in the list, not the
    // first.
    EXPECT_EQ(dialogs.questions().last().title, QStringLiteral("Operational status"));
    // Reads the stored row, since the message alone would not prove that the write arrived.
    EXPECT_EQ(vehicle(kVan).operationalStatus, VehicleOperationalStatus::outOfService);
    waitLoaded();
    EXPECT_FALSE(page->isBusy());
}

TEST_F(OfficeVehicleDetailTest, SigningOffEndsTheUseOrShowsWhyNot)
{
    seedActiveUse();
    openPage(kVan);
    ASSERT_NE(button("signOffButton"), nullptr);
    // Set before the click so that the call fails with this text. The page is expected to show the
    // backend's own words unchanged, give up its busy state and leave the button ready for another
    // try.
    refuse(QStringLiteral("end_vehicle_usage"), QStringLiteral("Vehicle usage is not active."),
           QStringLiteral("P0001"));
    QTest::mouseClick(button("signOffButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return snack() != QLatin1String("<none>"); }));
    EXPECT_EQ(snack(), QStringLiteral("Vehicle usage is not active."));
    EXPECT_FALSE(page->isBusy());
    EXPECT_TRUE(button("signOffButton")->isEnabled()) << "a refusal does not reload";
}

TEST_F(OfficeVehicleDetailTest, SigningOffNamesTheVehicle)
{
    seedActiveUse();
    openPage(kVan);
    QTest::mouseClick(button("signOffButton"), Qt::LeftButton);
    ASSERT_TRUE(
        pumpUntil([&] { return snack() == QLatin1String("AB12 CDE signed off for use."); }));
    waitLoaded();
    // The old content can satisfy `waitLoaded` before the reload has finished. Waiting until the
    // data has no active use makes the next check look at the reloaded page, where the button is
    // gone.
    ASSERT_TRUE(pumpUntil([&] { return page->data() && !page->data()->activeUsage; }));
    EXPECT_EQ(button("signOffButton"), nullptr);
}

// Closing the picker at its first question ends the whole exchange: no second date is asked for,
// the range stays on the week and no request goes out.
TEST_F(OfficeVehicleDetailTest, ACancelledRangePickerChangesNothing)
{
    openPage(kVan);
    const qsizetype before = loadsOfVehicle();
    dialogs.answerDate(std::nullopt);
    for (QPushButton *chip : page->findChildren<QPushButton *>(QStringLiteral("rangeChip"))) {
        if (chip->text() == QLatin1String("Custom"))
            QTest::mouseClick(chip, Qt::LeftButton);
    }
    ASSERT_TRUE(pumpUntil([&] { return dialogs.dateQuestions().size() == 1; }));
    QApplication::processEvents();
    EXPECT_EQ(page->range(), VehicleDetailRange::week);
    EXPECT_EQ(loadsOfVehicle(), before);
    EXPECT_EQ(dialogs.dateQuestions().first().first, QDate(2024, 1, 1));
}

TEST_F(OfficeVehicleDetailTest, ChoosingThisMonthReloadsWhereThePageWasScrolled)
{
    openPage(kVan);
    // Shorter than the content, so the page has to scroll; at the height `openPage` gives it there
    // might be nothing to scroll.
    page->resize(1280, 600);
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("officePageScroll"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    QPushButton *month = nullptr;
    for (QPushButton *chip : page->findChildren<QPushButton *>(QStringLiteral("rangeChip"))) {
        // Matches the end of the label, so the case of the letter before "onth" does not matter:
        // both "Month" and "This month" fit.
        if (chip->text().endsWith(QLatin1String("onth")))
            month = chip;
    }
    ASSERT_NE(month, nullptr);
    // Scrolled down so the period chips sit near the top of the view.
    bar->setValue(month->mapTo(scroll->widget(), QPoint(0, 0)).y() - 20);
    ASSERT_GT(bar->value(), 0);
    // Measured after scrolling instead of taken as 20, because a scroll bar limits its value to
    // its maximum and the chip may then stand lower. Mapping to the viewport gives the place on
    // screen; mapping to the scrolled widget above gave the offset within the content.
    const int chipInView = month->mapTo(scroll->viewport(), QPoint(0, 0)).y();
    ASSERT_TRUE(scroll->viewport()->rect().contains(
        month->mapTo(scroll->viewport(), month->rect().center())))
        << "the chips are in view where the user clicks them";
    const qsizetype before = loadsOfVehicle();
    QTest::mouseClick(month, Qt::LeftButton);
    // Needs all three: a new request, the new range and no state card left. The range alone could
    // change before the data for it has come in.
    ASSERT_TRUE(pumpUntil([&] {
        return loadsOfVehicle() > before && page->range() == VehicleDetailRange::month
            && stateMessage() == QStringLiteral("<none>");
    }));
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    // The chips the user clicked stand where they stood in the view, whatever the maintenance
    // block above them loaded meanwhile.
    QPushButton *shownMonth = nullptr;
    // Looked up afresh because the reload may have replaced the chips, and `month` could then
    // point to a deleted widget. The visibility test skips chips that are not on show.
    for (QPushButton *chip : page->findChildren<QPushButton *>(QStringLiteral("rangeChip"))) {
        if (chip->text().endsWith(QLatin1String("onth")) && chip->isVisible())
            shownMonth = chip;
    }
    ASSERT_NE(shownMonth, nullptr);
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(shownMonth->mapTo(scroll->viewport(), QPoint(0, 0)).y(), chipInView);
}

// Choosing the fallback removes the template id from the stored vehicle rather than writing a
// special value, and the page then reads "Not assigned".
TEST_F(OfficeVehicleDetailTest, TheFallbackChoiceClearsTheTemplate)
{
    seed(QStringLiteral("company_checklist_templates"),
         Json{{"id", kTemplate},
              {"company_id", kCompanyA},
              {"name", "Van walkaround"},
              {"vehicle_type", "van"},
              {"version", 3},
              {"status", "published"},
              {"items", Json::array()}});
    // Links the bus to the template seeded above. The template is for vans and the vehicle is a
    // bus, yet its name is shown: an assignment is not dropped because the types differ.
    seedKmBus({{"checklist_template_id", kTemplate}});
    openPage(kBus);
    ASSERT_EQ(page->findChild<QLabel *>(QStringLiteral("templateName"))->text(),
              QStringLiteral("Van walkaround"));
    dialogs.answer(QStringLiteral("No template (platform fallback)"));
    QTest::mouseClick(button("changeTemplateButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return dialogs.questions().size() == 1; }));
    EXPECT_EQ(dialogs.questions().first().title, QStringLiteral("Change checklist template"));
    // The fallback heads the list of choices, also while a template is assigned.
    EXPECT_EQ(dialogs.questions().first().actions.first().label,
              QStringLiteral("No template (platform fallback)"));
    ASSERT_TRUE(pumpUntil([&] { return !vehicle(kBus).checklistTemplateId.has_value(); }));
    waitLoaded();
    auto *name = page->findChild<QLabel *>(QStringLiteral("templateName"));
    // Finds the label again on every pass, since the reload may delete the one found earlier, and
    // accepts that there is none for a moment.
    ASSERT_TRUE(pumpUntil([&] {
        name = page->findChild<QLabel *>(QStringLiteral("templateName"));
        return name && name->text() == QLatin1String("Not assigned");
    }));
}

TEST_F(OfficeVehicleDetailTest, TheMaintenanceBlockCountsOverdueAndHasNothingToCompleteWithoutItems)
{
    openPage(checkstest::kRestrictedVan);
    auto *block = page->findChild<OfficeVehicleMaintenanceSection *>();
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return block->isLoaded(); }));
    QTest::mouseClick(
        block->findChild<QPushButton *>(QStringLiteral("vehicle_complete_maintenance")),
        Qt::LeftButton);
    EXPECT_EQ(snack(), QStringLiteral("No active maintenance item to complete."));

    // Due on 1 December, fifteen days before the pinned clock, so it counts as overdue although
    // the row itself states no status.
    seed(QStringLiteral("vehicle_maintenance_items"),
         Json{{"company_id", kCompanyA},
              {"vehicle_id", kBus},
              {"schedule_type", "mot"},
              {"title", "Annual MOT"},
              {"next_due_date", "2026-12-01"},
              {"next_due_mileage", 15000},
              {"reminder_days", 14},
              {"created_by", office}});
    // `openPage` builds the new page before its assignment drops the old one. Releasing the first
    // page here keeps the two from being alive together, and makes the earlier `block` pointer
    // invalid, so it is looked up again below.
    page.reset();
    seedKmBus();
    openPage(kBus);
    block = page->findChild<OfficeVehicleMaintenanceSection *>();
    ASSERT_TRUE(pumpUntil([&] { return block->isLoaded(); }));
    auto *banner = block->findChild<QLabel *>(QStringLiteral("overdueBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->text(), QStringLiteral("1 overdue maintenance item"));
    auto *mileage = block->findChild<QLabel *>(QStringLiteral("nextDueMileage"));
    ASSERT_NE(mileage, nullptr);
    // The unit comes from the bus row's `odometer_unit`; the maintenance item holds only the
    // number.
    EXPECT_EQ(mileage->text(), QStringLiteral("Next due mileage: 15000 km"));
}

TEST_F(OfficeVehicleDetailTest, AnEmptyStatusDetailTakesNoLineInTheMaintenanceBlock)
{
    seed(QStringLiteral("vehicle_maintenance_items"),
         Json{{"company_id", kCompanyA},
              {"vehicle_id", kBus},
              {"schedule_type", "mot"},
              {"title", "Annual MOT"},
              {"next_due_date", "2027-12-01"},
              {"status_detail", ""},
              {"reminder_days", 14},
              {"created_by", office}});
    seedKmBus();
    openPage(kBus);
    auto *block = page->findChild<OfficeVehicleMaintenanceSection *>();
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return block->isLoaded(); }));
    auto *title = block->findChild<QLabel *>(QStringLiteral("maintenanceItemTitle"));
    ASSERT_NE(title, nullptr);
    // Looks only at labels that share the title's parent, so the text of other parts of the block
    // has no say. Trimming makes a label of spaces count as blank as well.
    for (QLabel *line : title->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(line->text().trimmed().isEmpty()) << "a blank line in the block";
}

// The chosen period has to be applied before any cut to the newest rows. If the newest were taken
// first and then filtered by date, the December rows would fill the quota and the July ones would
// never be seen.
TEST_F(OfficeVehicleDetailTest, APastCustomPeriodShowsItsOwnChecksAndUsesBehindABusyFleet)
{
    // A busy December for the rest of the fleet and for the van: more than the newest hundred
    // checks and two hundred uses, all after the July days asked for.
    Json checks = Json::array();
    // One check a minute from 08:00, the last at 09:40. They belong to another van, so they also
    // show that rows of the rest of the fleet do not crowd out this one's.
    for (int i = 0; i < 101; ++i) {
        const QString at
            = platform::DateTime::utc(2026, 12, 15, 8).addSeconds(i * 60).toIso8601String();
        checks.push_back(Json{{"company_id", kCompanyA},
                              {"vehicle_id", checkstest::kRestrictedVan},
                              {"registration_snapshot", "RS12 TRC"},
                              {"driver_id", ben},
                              {"driver_name_snapshot", "Ben Driver"},
                              {"mileage", 1000 + i},
                              {"started_at", at},
                              {"submitted_at", at},
                              {"status", "pass"}});
    }
    checks.push_back(Json{{"company_id", kCompanyA},
                          {"vehicle_id", kVan},
                          {"registration_snapshot", "AB12 CDE"},
                          {"driver_id", amy},
                          {"driver_name_snapshot", "Amy Driver"},
                          {"mileage", 84210},
                          {"started_at", "2026-07-01T09:50:00Z"},
                          {"submitted_at", "2026-07-01T10:00:00Z"},
                          {"status", "pass"}});
    seed(QStringLiteral("walkaround_checks"), checks);
    Json uses = Json::array();
    // One use an hour from 1 December 06:00, the last on 9 December at 13:00, since 199 hours are
    // 8 days and 7 hours. These are the same van's, so filtering by vehicle alone would not bring
    // the July use forward.
    for (int i = 0; i < 200; ++i) {
        const QString at
            = platform::DateTime::utc(2026, 12, 1, 6).addSeconds(i * 3600).toIso8601String();
        uses.push_back(Json{{"company_id", kCompanyA},
                            {"shift_id", checkstest::kAmysShift},
                            {"driver_id", amy},
                            {"driver_name_snapshot", "Amy Driver"},
                            {"vehicle_id", kVan},
                            {"vehicle_registration_snapshot", "AB12 CDE"},
                            {"started_at", at},
                            {"ended_at", at},
                            {"status", "completed"}});
    }
    // Starts on 2 July, the last day asked for. The period ends at London midnight after that day,
    // 23:00 UTC, so the use at 07:00 UTC belongs to it.
    uses.push_back(Json{{"company_id", kCompanyA},
                        {"shift_id", checkstest::kAmysShift},
                        {"driver_id", amy},
                        {"driver_name_snapshot", "Amy Driver"},
                        {"vehicle_id", kVan},
                        {"vehicle_registration_snapshot", "AB12 CDE"},
                        {"started_at", "2026-07-02T07:00:00Z"},
                        {"ended_at", "2026-07-02T15:00:00Z"},
                        {"status", "completed"}});
    seed(QStringLiteral("shift_vehicle_usage"), uses);
    openPage(kVan);
    // Two answers for two questions, start first and end second, queued before the chip is
    // clicked.
    dialogs.answerDate(QDate(2026, 7, 1));
    dialogs.answerDate(QDate(2026, 7, 2));
    for (QPushButton *chip : page->findChildren<QPushButton *>(QStringLiteral("rangeChip"))) {
        if (chip->text() == QLatin1String("Custom"))
            QTest::mouseClick(chip, Qt::LeftButton);
    }
    ASSERT_TRUE(pumpUntil([&] { return page->range() == VehicleDetailRange::custom; }));
    waitLoaded();
    ASSERT_TRUE(pumpUntil([&] { return page->data().has_value(); }));
    // One check and one use are left out of 102 and 201 seeded rows.
    EXPECT_EQ(page->data()->checks.size(), 1);
    ASSERT_EQ(page->data()->usages.size(), 1);
    EXPECT_EQ(page->data()->usages.first().startedAt, platform::DateTime::utc(2026, 7, 2, 7));
}

TEST_F(OfficeVehicleDetailTest, TheStartOfAUseOnTheTimelineOpensItsDriverInTheOffice)
{
    seedActiveUse();
    openPage(kVan);
    for (QPushButton *chip : page->findChildren<QPushButton *>(QStringLiteral("sectionChip"))) {
        if (chip->text() == QLatin1String("Timeline"))
            QTest::mouseClick(chip, Qt::LeftButton);
    }
    QWidget *started = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (QWidget *tile : page->findChildren<QWidget *>(QStringLiteral("timelineTile"))) {
            auto *title = tile->findChild<QLabel *>(QStringLiteral("timelineTitleLabel"));
            // Other entries may share the timeline, so the tile is picked by its title, and only
            // while it is on show.
            if (tile->isVisible() && title
                && title->text() == QLatin1String("Usage started by Amy Driver"))
                started = tile;
        }
        return started != nullptr;
    }));
    QTest::mouseClick(started, Qt::LeftButton, {}, QPoint(10, 10));
    // Comparing the whole list also proves that the click navigated once and nothing before it
    // did.
    EXPECT_EQ(visited, QStringList({QStringLiteral("/office/driver/") + amy}));
}

TEST_F(OfficeVehicleDetailTest, ARefusedStatusChangeClearsBusyAndKeepsThePage)
{
    openPage(kVan);
    // The backend refuses a driver's change of a vehicle.
    signInAs(UserRole::driver, amy);
    const qsizetype before = loadsOfVehicle();
    dialogs.answer(QStringLiteral("Restricted"));
    QTest::mouseClick(button("changeStatusButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return dialogs.questions().size() == 1; }));
    // The page is also not busy before the change begins, so `isBusy` alone could pass too early.
    // The risen request count shows that the backend was reached first.
    ASSERT_TRUE(pumpUntil([&] { return loadsOfVehicle() > before && !page->isBusy(); }));
    QApplication::processEvents();
    EXPECT_EQ(vehicle(kVan).operationalStatus, VehicleOperationalStatus::available);
    ASSERT_TRUE(page->data().has_value());
    EXPECT_TRUE(button("changeStatusButton")->isEnabled());
    // Rules out only the success text; the wording of the refusal is left open.
    EXPECT_NE(snack(), QStringLiteral("Operational status updated."));
}

TEST_F(OfficeVehicleDetailTest, ACheckCardShowsItsStatusEachFaultAndTheOfficeNote)
{
    // Three items cover the cases: a fault with a note to be trimmed, a defect whose note is only
    // spaces, and one in order. The first two become lines and make "Defects: 2"; the third
    // appears in neither.
    Json items = Json::array();
    items.push_back(Json{{"id", "i1"},
                         {"title", "Tyres"},
                         {"status", "fault"},
                         {"defectNotes", "  Cut in the sidewall  "}});
    items.push_back(
        Json{{"id", "i2"}, {"title", "Mirrors"}, {"status", "defect"}, {"defectNotes", "   "}});
    items.push_back(Json{{"id", "i3"}, {"title", "Lights"}, {"status", "ok"}});
    seed(QStringLiteral("walkaround_checks"),
         Json{{"company_id", kCompanyA},
              {"vehicle_id", kVan},
              {"registration_snapshot", "AB12 CDE"},
              {"driver_id", amy},
              {"driver_name_snapshot", "Amy Driver"},
              {"mileage", 84210},
              {"started_at", "2026-12-15T07:50:00Z"},
              {"submitted_at", "2026-12-15T08:00:00Z"},
              {"status", "defectReported"},
              {"checklist_snapshot", Json{{"items", items}}},
              {"office_note", " <b>Booked</b> in for Friday "}});
    openPage(kVan);
    for (QPushButton *chip : page->findChildren<QPushButton *>(QStringLiteral("sectionChip"))) {
        if (chip->text() == QLatin1String("Checks"))
            QTest::mouseClick(chip, Qt::LeftButton);
    }
    QWidget *card = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        card = page->findChild<QWidget *>(QStringLiteral("checkCard"));
        return card != nullptr;
    }));
    auto *badge = card->findChild<CheckStatusBadge *>();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->status(), WalkaroundCheckStatus::defectReported);
    QStringList lines;
    for (QLabel *line : card->findChildren<QLabel *>(QStringLiteral("checkCardDefectLine")))
        lines.append(line->text());
    EXPECT_EQ(lines, QStringList({"Tyres: Cut in the sidewall", "Mirrors: No notes"}));
    QStringList facts;
    for (QLabel *fact : card->findChildren<QLabel *>(QStringLiteral("checkCardFact")))
        facts.append(fact->text());
    EXPECT_TRUE(facts.contains(QStringLiteral("Defects: 2"))) << facts.join('|').toStdString();
    auto *note = card->findChild<QLabel *>(QStringLiteral("checkCardOfficeNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("<b>Booked</b> in for Friday"));
    // `text()` returns the same string in any format, so the format needs its own check. With a
    // label's default automatic format the tags would be taken as markup and "Booked" shown in
    // bold.
    EXPECT_EQ(note->textFormat(), Qt::PlainText);

    // Aims 8 pixels above the card's lower edge, so the card has to react there too and not just
    // on its heading.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, card->height() - 8));
    ASSERT_EQ(visited.size(), 1);
    // The seeded check has no id of its own, so only the start of the path is compared.
    EXPECT_TRUE(visited.first().startsWith(QStringLiteral("/office/check")))
        << visited.first().toStdString();
}

// Covers two layout promises: a row grows with a title that wraps, and choosing a section neither
// moves nor resizes the chips. The driver's name is made long so that it wraps in the narrower
// window.
TEST_F(OfficeVehicleDetailTest, RecordRowsAreTallEnoughForBothLinesAndChoosingASectionKeepsTheChips)
{
    seed(QStringLiteral("shift_vehicle_usage"),
         Json{{"company_id", kCompanyA},
              {"shift_id", checkstest::kAmysShift},
              {"driver_id", amy},
              {"driver_name_snapshot",
               "Amy Driver with a name long enough to need more room"
               " than one line of a narrow row can give it, twice over"},
              {"vehicle_id", kVan},
              {"vehicle_registration_snapshot", "AB12 CDE"},
              {"started_at", "2026-12-15T07:30:00Z"},
              {"ended_at", "2026-12-15T15:30:00Z"},
              {"start_mileage", 84000},
              {"end_mileage", 84120},
              {"status", "completed"}});
    openPage(kVan);
    // A window the page scrolls in, scrolled so the chips sit near the top of the view.
    page->resize(900, 700);
    QPushButton *firstChip = nullptr;
    QPushButton *usage = nullptr;
    for (QPushButton *chip : page->findChildren<QPushButton *>(QStringLiteral("sectionChip"))) {
        if (!firstChip)
            firstChip = chip;
        if (chip->text() == QLatin1String("Usage"))
            usage = chip;
    }
    ASSERT_NE(usage, nullptr);
    QApplication::processEvents();
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("officePageScroll"));
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(firstChip->mapTo(scroll->widget(), QPoint(0, 0)).y()
                                          - 20);
    QApplication::processEvents();
    ASSERT_GT(scroll->verticalScrollBar()->value(), 0);
    // Taken relative to the page, not the scrolled content, so it stays the same only if the chip
    // stays put on screen. The same chip pointers are read again after the click, so the chips
    // must survive a change of section.
    const QPoint chipAt = firstChip->mapTo(page.get(), QPoint(0, 0));
    const QSize chipSize = usage->size();
    QTest::mouseClick(usage, Qt::LeftButton);
    QWidget *row = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        row = page->findChild<QWidget *>(QStringLiteral("recordRow"));
        return row != nullptr && row->isVisible();
    }));
    // Laid out to rest, with whatever the maintenance block above loaded meanwhile.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    EXPECT_EQ(firstChip->mapTo(page.get(), QPoint(0, 0)), chipAt);
    EXPECT_EQ(usage->size(), chipSize);
    const QList<QLabel *> labels = row->findChildren<QLabel *>();
    QLabel *title = nullptr;
    QLabel *subtitle = nullptr;
    for (QLabel *label : labels) {
        // The row carries its two texts as properties, which tells its labels apart without
        // relying on their order.
        if (label->text() == row->property("title").toString())
            title = label;
        if (label->text() == row->property("subtitle").toString())
            subtitle = label;
    }
    ASSERT_NE(title, nullptr);
    ASSERT_NE(subtitle, nullptr);
    // `heightForWidth` gives the height the wrapped text needs at the label's present width; less
    // than that would cut off its last line. The next checks make sure that the lines do not
    // overlap and that the second ends within the row.
    EXPECT_GE(title->height(), title->heightForWidth(title->width()));
    EXPECT_LE(title->geometry().bottom(), subtitle->geometry().top());
    EXPECT_LE(subtitle->mapTo(row, QPoint(0, subtitle->height())).y(), row->height());
}

TEST_F(OfficeVehicleDetailTest, TheMaintenanceBlockGrowingAboveChipsScrolledToKeepsThemInPlace)
{
    openPage(kVan);
    page->resize(900, 700);
    auto *block = page->findChild<OfficeVehicleMaintenanceSection *>();
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return block->isLoaded(); }));
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("officePageScroll"));
    ASSERT_NE(scroll, nullptr);
    auto *chip = page->findChild<QPushButton *>(QStringLiteral("sectionChip"));
    ASSERT_NE(chip, nullptr);
    // Scrolled past the block's top, the chips near the top of the view.
    int chipsNearTop = 0;
    // Waits until the layout puts the chips below the block's top and the page can scroll that
    // far. Without enough range `setValue` would stop short, and the scroll position compared at
    // the end would not be `chipsNearTop`.
    ASSERT_TRUE(pumpUntil([&] {
        chipsNearTop = chip->mapTo(scroll->widget(), QPoint(0, 0)).y() - 20;
        return chipsNearTop > block->mapTo(scroll->widget(), QPoint(0, 0)).y()
            && scroll->verticalScrollBar()->maximum() >= chipsNearTop;
    }));
    scroll->verticalScrollBar()->setValue(chipsNearTop);
    const QPoint chipAt = chip->mapTo(page.get(), QPoint(0, 0));
    const int blockHeight = block->height();

    // An item falls due and the block reloads itself, as after a completion: it shrinks to its
    // loading line, then comes back taller by the overdue banner.
    seed(QStringLiteral("vehicle_maintenance_items"),
         Json{{"company_id", kCompanyA},
              {"vehicle_id", kVan},
              {"schedule_type", "mot"},
              {"title", "Annual MOT"},
              {"next_due_date", "2026-12-01"},
              {"reminder_days", 14},
              {"created_by", office}});
    block->refresh();
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    ASSERT_TRUE(block->isLoaded());
    ASSERT_NE(block->findChild<QLabel *>(QStringLiteral("overdueBanner")), nullptr);
    // Confirms that the block really grew; otherwise an unmoved chip would prove nothing.
    ASSERT_GT(block->height(), blockHeight);
    EXPECT_EQ(chip->mapTo(page.get(), QPoint(0, 0)), chipAt);
    // The chip can only stay in place if the bar takes up the growth above it: were the block 40
    // pixels taller, the bar would have to stand 40 further down.
    EXPECT_GT(scroll->verticalScrollBar()->value(), chipsNearTop);
}

} // namespace office_vehicle_detail_test
