#include "screens/office/jobs/office_driver_jobs_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "localbackend/functions/fleet.h"
#include "platform/time/clock.h"
#include "screens/office/jobs/office_driver_job_allocate_screen.h"
#include "sites/job_clock_out_zone_service.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/manual_time.h"
#include "support/office_shell_host.h"
#include "support/scripted_dialogs.h"
#include "widgets/office_shell_scope.h"

namespace office_driver_jobs_screens_test {

using checkstest::kBrokenVan;
using checkstest::kCompanyA;
using checkstest::kRestrictedVan;
using checkstest::kVan;
using testsupport::pumpUntil;

// Fixed ids let a test open a seeded job directly and predict the route that a row click pushes.
const QString kOpenRunOut = QStringLiteral("70000000-0000-4000-8000-000000000001");
const QString kOpenCleaning = QStringLiteral("70000000-0000-4000-8000-000000000002");
const QString kDoneRunOut = QStringLiteral("70000000-0000-4000-8000-000000000003");
const QString kNorthgate = QStringLiteral("71000000-0000-4000-8000-000000000001");
const QString kNorthgateZone = QStringLiteral("72000000-0000-4000-8000-000000000001");

class OfficeDriverJobsScreensTest : public checkstest::ChecksBackendFixture
{
protected:
    // Runs after the base seeding and adds profiles for the fixture's users. Olive has the office
    // role and Cal is inactive, so a driver picker that forgets either filter would list one of
    // them.
    void seedWorkplace() override
    {
        ChecksBackendFixture::seedWorkplace();
        for (const auto &[id, name, role, active] :
             {std::tuple{office, "Olive Office", "office", true},
              std::tuple{amy, "Amy Driver", "driver", true},
              std::tuple{ben, "Ben Driver", "driver", true},
              std::tuple{cal, "Cal Driver", "driver", false}}) {
            seed(QStringLiteral("company_user_profiles"),
                 Json{{"user_id", id},
                      {"company_id", kCompanyA},
                      {"role", role},
                      {"display_name", name},
                      {"active", active}});
        }
    }

    void SetUp() override
    {
        ChecksBackendFixture::SetUp();
        signInAs(UserRole::office, office);
        // Each setter returns the handler it replaces. These are kept so that TearDown can put
        // them back, because the lambdas capture this fixture and must not stay installed after it
        // is gone.
        previousPush = OfficeNavigation::setPushHandler(
            [this](const QString &location) { pushed.append(location); });
        previousPop = OfficeNavigation::setPopHandler([this] {
            ++pops;
            return true;
        });
        // Records into the same list as a plain push, then answers with a finished task, so the
        // screen that pushed carries on as if the new screen had been closed immediately with no
        // result.
        previousPushForResult = OfficeNavigation::setPushForResultHandler([this](QString location) {
            pushed.append(location);
            return jobsTestClosedAtOnce();
        });
    }

    void TearDown() override
    {
        // The screens go first, while the handlers, the clock setting and the backend they may
        // still use are in place.
        list.reset();
        detail.reset();
        allocate.reset();
        OfficeNavigation::setPushHandler(previousPush);
        OfficeNavigation::setPopHandler(previousPop);
        OfficeNavigation::setPushForResultHandler(previousPushForResult);
        // Undoes the device time zone that the due-date test sets, so it does not carry over into
        // later tests.
        platform::Clock::reset();
        ChecksBackendFixture::TearDown();
    }

    static QCoro::Task<QVariant> jobsTestClosedAtOnce() { co_return QVariant(); }

    // Seeds three jobs that differ where the screens branch. The two open ones carry no status and
    // rely on the backend treating them as open, the cleaning job has notes of spaces only, and
    // the completed run out has a start mileage but no end mileage.
    void seedJobs()
    {
        seed(QStringLiteral("driver_vehicle_jobs"),
             Json::array({Json{{"id", kOpenRunOut},
                               {"company_id", kCompanyA},
                               {"driver_id", amy},
                               {"vehicle_id", kVan},
                               {"kind", "run_out"},
                               {"start_mileage", 12345},
                               {"due_at", "2026-06-01T23:30:00Z"}},
                          Json{{"id", kOpenCleaning},
                               {"company_id", kCompanyA},
                               {"driver_id", ben},
                               {"vehicle_id", kRestrictedVan},
                               {"kind", "cleaning"},
                               {"notes", "   "}},
                          Json{{"id", kDoneRunOut},
                               {"company_id", kCompanyA},
                               {"driver_id", ben},
                               {"vehicle_id", kVan},
                               {"kind", "run_out"},
                               {"status", "completed"},
                               {"start_mileage", 100},
                               {"end_fuel_level", "half"},
                               {"end_adblue_level", "full"},
                               {"completed_notes", "Dropped at the yard."}}}));
    }

    template <typename T> T *child(QWidget *root, const char *name)
    {
        return root->findChild<T *>(QString::fromLatin1(name));
    }

    // Hidden labels are skipped, so an empty result means that nothing by that name is on screen,
    // even if the label object exists. The root must already be shown, since children of a hidden
    // window do not count as visible.
    QStringList labelsNamed(QWidget *root, const char *name)
    {
        QStringList texts;
        for (QLabel *label : root->findChildren<QLabel *>(QString::fromLatin1(name))) {
            if (label->isVisible())
                texts.append(label->text());
        }
        return texts;
    }

    // Does nothing when no chip has the label, so a misspelt label shows up only in the caller's
    // next wait or expectation.
    void clickChip(const QString &label)
    {
        for (QPushButton *chip : list->findChildren<QPushButton *>(QStringLiteral("statusChip"))) {
            if (chip->text() == label)
                QTest::mouseClick(chip, Qt::LeftButton);
        }
    }

    void openList(std::optional<DriverVehicleJobKind> kind)
    {
        list = std::make_unique<OfficeDriverJobsScreen>(kind);
        list->resize(1200, 900);
        testsupport::standInOfficeShell(list.get());
        list->show();
    }

    // Looks the widget up afresh on every poll, so a screen that replaces its widgets while
    // loading cannot leave a stale pointer here. Returns false if the wait gives up.
    bool listShows(const char *objectName)
    {
        return pumpUntil([&] {
            auto *found = list->findChild<QWidget *>(QString::fromLatin1(objectName));
            return found && found->isVisible();
        });
    }

    // The screen borrows the fixture's dialogs by pointer, so scripted answers can be added after
    // it opens. The closing ASSERT returns only from this helper and does not stop the calling
    // test by itself.
    void openAllocate(std::optional<DriverVehicleJobKind> kind,
                      OfficeDriverJobAllocateScreen::DrawZone drawZone = {})
    {
        OfficeDriverJobAllocateScreen::Options options;
        options.kind = kind;
        options.dialogs = &dialogs;
        options.drawZone = std::move(drawZone);
        allocate = std::make_unique<OfficeDriverJobAllocateScreen>(std::move(options));
        allocate->resize(1200, 1000);
        testsupport::standInOfficeShell(allocate.get());
        allocate->show();
        ASSERT_TRUE(formShown());
    }

    // Waits for a visible allocate button. Tests call it again after a refused press, before they
    // read the checks or use the form further.
    bool formShown()
    {
        return pumpUntil([&] {
            auto *button = allocate->findChild<QPushButton *>(QStringLiteral("allocateButton"));
            return button && button->isVisible();
        });
    }

    void choose(const char *comboName, const QString &label)
    {
        auto *combo = allocate->findChild<QComboBox *>(QString::fromLatin1(comboName));
        ASSERT_NE(combo, nullptr) << comboName;
        const int index = combo->findText(label);
        ASSERT_GE(index, 0) << label.toStdString();
        combo->setCurrentIndex(index);
        // Qt emits activated only for a user's own choice, not for setCurrentIndex, so it is
        // emitted by hand. Without it, a screen listening for activated would never learn of the
        // selection.
        Q_EMIT combo->activated(index);
    }

    QString comboText(const char *comboName)
    {
        auto *combo = allocate->findChild<QComboBox *>(QString::fromLatin1(comboName));
        // The marker keeps a missing combo apart from one with nothing selected, which reads as an
        // empty string.
        return combo ? combo->currentText() : QStringLiteral("<none>");
    }

    void pressAllocate()
    {
        QTest::mouseClick(allocate->findChild<QPushButton *>(QStringLiteral("allocateButton")),
                          Qt::LeftButton);
    }

    // Counts stored rows rather than requests, which shows whether an allocation really took
    // effect when a later call was refused.
    qsizetype jobRows() { return backend().rows(QStringLiteral("driver_vehicle_jobs")).size(); }

    // Declared before the screens so that it is destroyed after them, as the allocate screen holds
    // a pointer to it.
    testsupport::ScriptedDialogs dialogs;
    std::unique_ptr<OfficeDriverJobsScreen> list;
    std::unique_ptr<OfficeDriverJobDetailScreen> detail;
    std::unique_ptr<OfficeDriverJobAllocateScreen> allocate;
    // Holds plain pushes and pushes for a result together, in the order they happened.
    QStringList pushed;
    int pops = 0;
    OfficeNavigation::GoHandler previousPush;
    OfficeNavigation::PopHandler previousPop;
    OfficeNavigation::PushForResultHandler previousPushForResult;
};

TEST_F(OfficeDriverJobsScreensTest, TheRunOutListShowsItsRowsAndEachStatusItsOwnEmptyState)
{
    seedJobs();
    openList(DriverVehicleJobKind::runOut);
    ASSERT_TRUE(listShows("jobsCard"));
    // One title from three seeded jobs: the cleaning job is of another kind and the second run out
    // is completed, so neither belongs in the open run-out list.
    EXPECT_EQ(labelsNamed(list.get(), "jobTitleLabel"), QStringList({"Run out \u00b7 AB12 CDE"}));
    // The whole number 12345 is shown with one decimal. The due time of 23:30 UTC is expected as 1
    // June, although it is already 2 June in zones ahead of UTC by half an hour or more.
    EXPECT_EQ(labelsNamed(list.get(), "jobLineLabel"),
              QStringList({"Amy Driver \u00b7 Run out \u00b7 Start 12345.0 mi \u00b7 Due "
                           "2026-06-01"}));
    const Json sent = sentOnceTo(QStringLiteral("list_driver_vehicle_jobs"));
    EXPECT_EQ(platform::json::stringAt(sent, "p_kind"), QStringLiteral("run_out"));
    EXPECT_EQ(platform::json::stringAt(sent, "p_status"), QStringLiteral("open"));

    QTest::mouseClick(child<QWidget>(list.get(), "jobRow"), Qt::LeftButton);
    EXPECT_EQ(pushed, QStringList({"/office/driver-job/" + kOpenRunOut}));

    // No seeded job is cancelled, so this chip leads to the empty state. Its message still fits
    // the run-out kind, but the button to allocate a job must not be there.
    clickChip(QStringLiteral("Cancelled"));
    ASSERT_TRUE(listShows("jobsEmptyState"));
    EXPECT_EQ(labelsNamed(list.get(), "emptyTitleLabel"), QStringList({"No cancelled jobs"}));
    EXPECT_EQ(labelsNamed(list.get(), "emptyMessageLabel"),
              QStringList({"Allocate a run out to a driver and vehicle. It appears in their "
                           "Tasks list."}));
    EXPECT_EQ(child<QPushButton>(list.get(), "allocateJobButton"), nullptr);
}

TEST_F(OfficeDriverJobsScreensTest, AllKindsAllocateWithoutAQueryAndReloadWhenAllocationCloses)
{
    openList(std::nullopt);
    ASSERT_TRUE(listShows("jobsEmptyState"));
    EXPECT_EQ(labelsNamed(list.get(), "emptyTitleLabel"), QStringList({"No open jobs yet"}));
    // A missing p_kind and an explicit null both pass, since value falls back to a null Json.
    // Either way no kind filter is sent.
    EXPECT_TRUE(
        sentOnceTo(QStringLiteral("list_driver_vehicle_jobs")).value("p_kind", Json()).is_null());
    // Drops the first load from the log, so the single list request awaited below can only come
    // from the reload.
    backend().clearRequestLog();
    QTest::mouseClick(child<QPushButton>(list.get(), "allocateJobButton"), Qt::LeftButton);
    EXPECT_EQ(pushed, QStringList({"/office/driver-jobs/allocate"}));
    // The push handler finishes its task at once, so the reload follows the click without an
    // allocate screen ever opening.
    ASSERT_TRUE(
        pumpUntil([&] { return sentTo(QStringLiteral("list_driver_vehicle_jobs")).size() == 1; }));
    ASSERT_TRUE(listShows("jobsEmptyState"));
}

TEST_F(OfficeDriverJobsScreensTest, ACompletedRunOutShowsItsReadingsAndNoCancel)
{
    seedJobs();
    detail = std::make_unique<OfficeDriverJobDetailScreen>(kDoneRunOut);
    testsupport::standInOfficeShell(detail.get());
    detail->show();
    ASSERT_TRUE(pumpUntil([&] { return child<QWidget>(detail.get(), "jobCard") != nullptr; }));
    EXPECT_EQ(labelsNamed(detail.get(), "jobLineLabel"),
              QStringList({"Ben Driver \u00b7 Run out \u00b7 Completed"}));
    // The seeded job started at 100 and has no end mileage, which gives one formatted reading and
    // one placeholder. The fuel and AdBlue levels must not add to these two values.
    const QStringList readings = labelsNamed(detail.get(), "readingsValueLabel");
    ASSERT_EQ(readings.size(), 2);
    EXPECT_EQ(readings[0], QStringLiteral("100.0 mi"));
    EXPECT_EQ(readings[1], QStringLiteral("Not recorded yet"));
    EXPECT_EQ(labelsNamed(detail.get(), "driverNotesLabel"), QStringList({"Dropped at the yard."}));
    EXPECT_EQ(child<QPushButton>(detail.get(), "cancelJobButton"), nullptr);
}

TEST_F(OfficeDriverJobsScreensTest, CancellingShowsCancellingAFailureStaysAndASuccessCloses)
{
    seedJobs();
    // Makes the first cancel fail with the error Postgres uses for insufficient privilege. The
    // refusal stays until the functions are registered again below.
    refuse(QStringLiteral("cancel_driver_vehicle_job"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    detail = std::make_unique<OfficeDriverJobDetailScreen>(kOpenCleaning);
    testsupport::standInOfficeShell(detail.get());
    detail->show();
    ASSERT_TRUE(pumpUntil([&] { return child<QPushButton>(detail.get(), "cancelJobButton"); }));
    EXPECT_TRUE(labelsNamed(detail.get(), "officeNotesLabel").isEmpty()) << "blank notes";
    QTest::mouseClick(child<QPushButton>(detail.get(), "cancelJobButton"), Qt::LeftButton);
    auto *busy = child<QPushButton>(detail.get(), "cancelJobButton");
    // The button is found again on each poll because the screen may rebuild it when its state
    // changes. The pointer kept from the last poll is the one checked for being disabled.
    ASSERT_TRUE(pumpUntil([&] {
        busy = child<QPushButton>(detail.get(), "cancelJobButton");
        return busy && busy->isVisible() && busy->text() == QStringLiteral("Cancelling\u2026");
    }));
    EXPECT_FALSE(busy->isEnabled());
    ASSERT_TRUE(pumpUntil([&] { return !labelsNamed(detail.get(), "errorLabel").isEmpty(); }));
    EXPECT_FALSE(labelsNamed(detail.get(), "errorLabel").front().isEmpty());
    EXPECT_EQ(pops, 0);
    // The error can appear before the button is usable again, so this waits for the original
    // caption before the second click. A click on a disabled button would be ignored and the retry
    // would never be sent.
    ASSERT_TRUE(pumpUntil([&] {
        auto *button = child<QPushButton>(detail.get(), "cancelJobButton");
        return button && button->isVisible() && button->text() == QStringLiteral("Cancel job");
    }));

    // Registers the real functions over the refusing one, so the same screen can retry with
    // success.
    localbackend::functions::registerFleetFunctions(backend());
    QTest::mouseClick(child<QPushButton>(detail.get(), "cancelJobButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return pops == 1; }));
    // Counts both attempts, the refused one and the one that closed the screen.
    EXPECT_EQ(sentTo(QStringLiteral("cancel_driver_vehicle_job")).size(), 2);
}

TEST_F(OfficeDriverJobsScreensTest, WithoutAKindItAllocatesACleaningJobOnlyOnceTheChecksPass)
{
    openAllocate(std::nullopt);
    EXPECT_EQ(comboText("kindCombo"), QStringLiteral("Cleaning"));
    EXPECT_EQ(child<QComboBox>(allocate.get(), "namedJobCombo"), nullptr);
    // No driver is chosen in advance, so an allocation cannot go to whoever happens to be listed
    // first.
    EXPECT_EQ(comboText("driverCombo"), QString());
    auto *driverCombo = child<QComboBox>(allocate.get(), "driverCombo");
    QStringList drivers;
    for (int i = 0; i < driverCombo->count(); ++i)
        drivers.append(driverCombo->itemText(i));
    EXPECT_EQ(drivers, QStringList({"Amy Driver", "Ben Driver"})) << "no office, no inactive";
    // Opening the form loads its lists from the backend. Clearing the log here lets nothingSent
    // speak for the press alone.
    backend().clearRequestLog();
    pressAllocate();
    ASSERT_TRUE(formShown());
    EXPECT_EQ(labelsNamed(allocate.get(), "driverCheckLabel"), QStringList({"Choose a driver"}));
    EXPECT_EQ(labelsNamed(allocate.get(), "vehicleCheckLabel"), QStringList({"Choose a vehicle"}));
    EXPECT_TRUE(nothingSent());

    choose("driverCombo", QStringLiteral("Ben Driver"));
    choose("vehicleCombo", QStringLiteral("RS12 TRC"));
    pressAllocate();
    ASSERT_TRUE(pumpUntil([&] { return pops == 1; }));
    const Json sent = sentOnceTo(QStringLiteral("allocate_driver_vehicle_job"));
    EXPECT_EQ(platform::json::stringAt(sent, "p_kind"), QStringLiteral("cleaning"));
    EXPECT_EQ(platform::json::stringAt(sent, "p_notes"), QString());
    // With no due time chosen, p_due_at is null or absent, and the untouched notes are sent as an
    // empty string. A cleaning job makes no clock-out call at all.
    EXPECT_TRUE(sent.value("p_due_at", Json()).is_null());
    EXPECT_TRUE(sentTo(QStringLiteral("set_driver_vehicle_job_clock_out")).isEmpty());
}

TEST_F(OfficeDriverJobsScreensTest, EachCheckGoesWhenItsFieldIsRightAndUnreadableMinutesAreRefused)
{
    openAllocate(DriverVehicleJobKind::runOut);
    auto *extension = child<QLineEdit>(allocate.get(), "extensionEdit");
    // Selecting everything first makes the typed letters replace the prefilled minutes instead of
    // being added to them.
    extension->selectAll();
    QTest::keyClicks(extension, QStringLiteral("abc"));
    // Lets pending layout work finish before the button's position is taken. It is compared after
    // the checks appear, to prove that showing them does not move the form.
    testsupport::drainEvents();
    const QPoint button = child<QPushButton>(allocate.get(), "allocateButton")->pos();
    backend().clearRequestLog();
    pressAllocate();
    ASSERT_TRUE(formShown());
    EXPECT_EQ(labelsNamed(allocate.get(), "extensionCheckLabel"),
              QStringList({"Enter a whole number of minutes"}));
    EXPECT_EQ(labelsNamed(allocate.get(), "driverCheckLabel"), QStringList({"Choose a driver"}));
    EXPECT_EQ(labelsNamed(allocate.get(), "vehicleCheckLabel"), QStringList({"Choose a vehicle"}));
    testsupport::drainEvents();
    EXPECT_EQ(child<QPushButton>(allocate.get(), "allocateButton")->pos(), button)
        << "the sentences take lines kept for them";

    // Putting one field right clears only its own check; the vehicle check stays until a vehicle
    // is chosen. None of this needs another press or a request, as nothingSent confirms further
    // down.
    choose("driverCombo", QStringLiteral("Amy Driver"));
    EXPECT_TRUE(labelsNamed(allocate.get(), "driverCheckLabel").isEmpty());
    EXPECT_EQ(labelsNamed(allocate.get(), "vehicleCheckLabel"), QStringList({"Choose a vehicle"}));
    choose("vehicleCombo", QStringLiteral("AB12 CDE"));
    EXPECT_TRUE(labelsNamed(allocate.get(), "vehicleCheckLabel").isEmpty());
    // Looked up again because the form may have been rebuilt since the earlier pointer was taken.
    extension = child<QLineEdit>(allocate.get(), "extensionEdit");
    extension->selectAll();
    QTest::keyClicks(extension, QStringLiteral("45"));
    EXPECT_TRUE(labelsNamed(allocate.get(), "extensionCheckLabel").isEmpty());
    EXPECT_TRUE(nothingSent());

    pressAllocate();
    ASSERT_TRUE(pumpUntil([&] { return pops == 1; }));
    EXPECT_EQ(sentOnceTo(QStringLiteral("set_driver_vehicle_job_clock_out"))
                  .value("p_extend_minutes", Json()),
              Json(45));
}

TEST_F(OfficeDriverJobsScreensTest, ADismissedTimePickerDuesThePickedDayAt0800)
{
    // Set before the screen opens, so the 08:00 default and the sent time are both worked out in a
    // zone with summer time.
    platform::Clock::setDeviceTimeZone(QTimeZone("Europe/London"));
    openAllocate(DriverVehicleJobKind::cleaning);
    // The year comes from the clock because the picker's range is relative to today. In 2026, for
    // example, it runs from 1 January 2025 to 1 January 2028.
    const int year = platform::Clock::nowUtc().toLocal().year();
    dialogs.answerDate(QDate(year, 6, 2));
    // An empty answer stands for closing the time picker without a choice. The picked day must be
    // kept and given 08:00, not thrown away.
    dialogs.answerTime(std::nullopt);
    QTest::mouseClick(child<QToolButton>(allocate.get(), "chooseDueButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        auto *due = child<QLabel>(allocate.get(), "dueLabel");
        return due && due->text() == QStringLiteral("%1-06-02 08:00").arg(year);
    }));
    ASSERT_EQ(dialogs.dateQuestions().size(), 1);
    EXPECT_EQ(dialogs.dateQuestions().front().first, QDate(year - 1, 1, 1));
    EXPECT_EQ(dialogs.dateQuestions().front().last, QDate(year + 2, 1, 1));
    EXPECT_NE(child<QToolButton>(allocate.get(), "clearDueButton"), nullptr);

    choose("driverCombo", QStringLiteral("Amy Driver"));
    choose("vehicleCombo", QStringLiteral("AB12 CDE"));
    pressAllocate();
    ASSERT_TRUE(pumpUntil([&] { return pops == 1; }));
    const Json sent = sentOnceTo(QStringLiteral("allocate_driver_vehicle_job"));
    // London is an hour ahead of UTC on 2 June, so 08:00 on the label must be sent as 07:00 UTC.
    EXPECT_EQ(platform::DateTime::parseIso8601(platform::json::stringAt(sent, "p_due_at")),
              platform::DateTime::utc(year, 6, 2, 7, 0));
}

// Stands in for the zone editor when passed as the screen's draw callback. It saves through the
// service it is handed and returns the stored zone. The parameters are taken by value, so they
// stay alive in the coroutine across the await.
QCoro::Task<std::optional<JobClockOutZone>>
jobsTestDrawZone(QPointer<QWidget>, QString companyId,
                 std::shared_ptr<JobClockOutZoneService> zones)
{
    // The editor's work: a custom shape saved inactive, so no reload lists it.
    JobClockOutZone zone;
    zone.companyId = companyId;
    zone.name = QStringLiteral("Drawn yard");
    zone.geofenceType = DepotGeofenceType::polygon;
    zone.geofencePolygon
        = {GeoCoordinate{50.1, -1.1}, GeoCoordinate{50.2, -1.1}, GeoCoordinate{50.2, -1.2}};
    zone.active = false;
    JobClockOutZone saved = co_await zones->saveZone(zone);
    co_return saved;
}

TEST_F(OfficeDriverJobsScreensTest, ADrawnZoneIsListedChosenAndSentWithTheRunOut)
{
    openAllocate(DriverVehicleJobKind::runOut, &jobsTestDrawZone);
    choose("driverCombo", QStringLiteral("Amy Driver"));
    // Typed without selecting the old text, so the digit is added to the default: 180 becomes
    // 1800. That value shows below whether the form kept an edit made before the drawing.
    QTest::keyClicks(child<QLineEdit>(allocate.get(), "extensionEdit"), QStringLiteral("0"));
    QTest::mouseClick(child<QPushButton>(allocate.get(), "drawZoneButton"), Qt::LeftButton);
    // The inactive zone would not come back from a reload, so the combo can show it only if the
    // screen adds the returned zone itself and selects it.
    ASSERT_TRUE(pumpUntil([&] {
        return comboText("zoneCombo") == QStringLiteral("Drawn yard \u00b7 Custom shape");
    }));
    ASSERT_TRUE(formShown());
    EXPECT_EQ(comboText("driverCombo"), QStringLiteral("Amy Driver")) << "choices survive";
    EXPECT_EQ(child<QLineEdit>(allocate.get(), "extensionEdit")->text(), QStringLiteral("1800"));
    choose("vehicleCombo", QStringLiteral("AB12 CDE"));
    pressAllocate();
    ASSERT_TRUE(pumpUntil([&] { return pops == 1; }));
    const Json cover = sentOnceTo(QStringLiteral("set_driver_vehicle_job_clock_out"));
    // The cover must carry the id of the zone the form now holds, together with the edited
    // minutes.
    EXPECT_EQ(platform::json::stringAt(cover, "p_zone_id"), allocate->form().zoneId.value_or(""));
    EXPECT_EQ(cover.value("p_extend_minutes", Json()), Json(1800));
    EXPECT_EQ(platform::json::stringAt(sentOnceTo(QStringLiteral("allocate_driver_vehicle_job")),
                                       "p_kind"),
              QStringLiteral("run_out"));
}

TEST_F(OfficeDriverJobsScreensTest, NamedJobsPickTheirZoneAndCleaningSendsNoneOfIt)
{
    seed(QStringLiteral("job_clock_out_zones"),
         Json{{"id", kNorthgateZone},
              {"company_id", kCompanyA},
              {"name", "Northgate yard"},
              {"latitude", 50.0},
              {"longitude", -1.0}});
    // Northgate is linked to a zone row, while Quayside has only coordinates of its own.
    // Coordinates alone do not count as a zone, so Quayside's entry is marked as having none.
    seed(QStringLiteral("shift_note_presets"),
         Json::array({Json{{"id", kNorthgate},
                           {"company_id", kCompanyA},
                           {"name", "Northgate"},
                           {"note_key", "northgate"},
                           {"clock_out_zone_id", kNorthgateZone}},
                      Json{{"company_id", kCompanyA},
                           {"name", "Quayside"},
                           {"note_key", "quayside"},
                           {"display_order", 2},
                           {"clock_out_latitude", 50.0},
                           {"clock_out_longitude", -1.0}}}));
    openAllocate(DriverVehicleJobKind::runOut);
    auto *named = child<QComboBox>(allocate.get(), "namedJobCombo");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->itemText(0), QStringLiteral("Choose a job"));
    EXPECT_GE(named->findText(QStringLiteral("Quayside (no clock-out zone)")), 0);
    choose("driverCombo", QStringLiteral("Amy Driver"));
    choose("vehicleCombo", QStringLiteral("AB12 CDE"));
    // Driver and vehicle are already set, so the named job is the choice still missing. The check
    // is asked for here because the company has named jobs.
    pressAllocate();
    ASSERT_TRUE(formShown());
    EXPECT_EQ(labelsNamed(allocate.get(), "namedJobCheckLabel"),
              QStringList({"Choose which job this run-out is"}));

    choose("namedJobCombo", QStringLiteral("Northgate"));
    // Choosing the named job selects its linked zone too. The zone was seeded with a centre point
    // and no polygon, and it is listed as a circle.
    EXPECT_EQ(comboText("zoneCombo"), QStringLiteral("Northgate yard \u00b7 Circle"));
    // Switches kind after a named job and zone were picked. Those choices belong to a run out, so
    // the job type must be sent as null and the clock-out call left out.
    choose("kindCombo", QStringLiteral("Cleaning"));
    backend().clearRequestLog();
    pressAllocate();
    ASSERT_TRUE(pumpUntil([&] { return pops == 1; }));
    const Json sent = sentOnceTo(QStringLiteral("allocate_driver_vehicle_job"));
    EXPECT_EQ(platform::json::stringAt(sent, "p_kind"), QStringLiteral("cleaning"));
    EXPECT_TRUE(sent.value("p_job_type_id", Json()).is_null());
    EXPECT_TRUE(sentTo(QStringLiteral("set_driver_vehicle_job_clock_out")).isEmpty());
}

TEST_F(OfficeDriverJobsScreensTest, AFailedClockOutKeepsTheJobAndAllocateThenSetsOnlyTheCover)
{
    openAllocate(DriverVehicleJobKind::runOut);
    choose("driverCombo", QStringLiteral("Amy Driver"));
    choose("vehicleCombo", QStringLiteral("AB12 CDE"));
    // Only the second of the two calls is refused, so the job itself is stored before the error
    // appears.
    refuse(QStringLiteral("set_driver_vehicle_job_clock_out"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    const qsizetype before = jobRows();
    pressAllocate();
    ASSERT_TRUE(pumpUntil([&] { return !labelsNamed(allocate.get(), "errorLabel").isEmpty(); }));
    ASSERT_TRUE(formShown());
    EXPECT_EQ(child<QPushButton>(allocate.get(), "allocateButton")->text(),
              QStringLiteral("Allocate"));
    EXPECT_EQ(pops, 0);
    // The failed cover does not undo the allocation: one new row exists and the screen stays open
    // for another try.
    EXPECT_EQ(jobRows(), before + 1);

    localbackend::functions::registerFleetFunctions(backend());
    pressAllocate();
    ASSERT_TRUE(pumpUntil([&] { return pops == 1; }));
    // The second press must reuse the stored job. One allocate request and two cover requests with
    // the same job id show that only the missing step was repeated.
    EXPECT_EQ(sentTo(QStringLiteral("allocate_driver_vehicle_job")).size(), 1);
    const QList<Json> covers = sentTo(QStringLiteral("set_driver_vehicle_job_clock_out"));
    ASSERT_EQ(covers.size(), 2);
    EXPECT_EQ(platform::json::stringAt(covers[0], "p_id"),
              platform::json::stringAt(covers[1], "p_id"));
    // The extension field was not touched, so the default of 180 minutes is sent.
    EXPECT_EQ(covers[1].value("p_extend_minutes", Json()), Json(180));
    EXPECT_EQ(jobRows(), before + 1);
}

TEST_F(OfficeDriverJobsScreensTest, AChangedJobAfterAFailedClockOutIsAllocatedAfresh)
{
    // The covers column counts clock-out calls over both presses. Another driver gives the refused
    // call plus one for the new job, making 2; switching to cleaning leaves only the refused call,
    // making 1.
    const struct
    {
        const char *name;
        const char *combo;
        const char *choice;
        const char *driver;
        const char *kind;
        int covers;
    } cases[] = {
        {"another driver", "driverCombo", "Ben Driver", "ben", "run_out", 2},
        {"a cleaning job instead", "kindCombo", "Cleaning", "amy", "cleaning", 1},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Both rows run in one fixture, so the pop count and the request log must start afresh for
        // each, or the first row's results would satisfy the second row's waits.
        pops = 0;
        openAllocate(DriverVehicleJobKind::runOut);
        choose("driverCombo", QStringLiteral("Amy Driver"));
        choose("vehicleCombo", QStringLiteral("AB12 CDE"));
        refuse(QStringLiteral("set_driver_vehicle_job_clock_out"),
               QStringLiteral("permission denied"), QStringLiteral("42501"));
        backend().clearRequestLog();
        const qsizetype before = jobRows();
        pressAllocate();
        ASSERT_TRUE(
            pumpUntil([&] { return !labelsNamed(allocate.get(), "errorLabel").isEmpty(); }));
        ASSERT_TRUE(formShown());
        ASSERT_EQ(jobRows(), before + 1);

        localbackend::functions::registerFleetFunctions(backend());
        // Changes the job after its first version was stored, so the next press cannot merely add
        // the cover to that row as a plain retry does.
        choose(row.combo, QString::fromLatin1(row.choice));
        pressAllocate();
        ASSERT_TRUE(pumpUntil([&] { return pops == 1; }));
        const QList<Json> jobs = sentTo(QStringLiteral("allocate_driver_vehicle_job"));
        ASSERT_EQ(jobs.size(), 2);
        // The table holds a plain name, which is turned here into the fixture's user id for
        // comparison with the request.
        const QString driver = QLatin1String(row.driver) == QLatin1String("ben") ? ben : amy;
        EXPECT_EQ(platform::json::stringAt(jobs[1], "p_driver_id"), driver);
        EXPECT_EQ(platform::json::stringAt(jobs[1], "p_kind"), QString::fromLatin1(row.kind));
        const QList<Json> covers = sentTo(QStringLiteral("set_driver_vehicle_job_clock_out"));
        ASSERT_EQ(covers.size(), row.covers);
        if (covers.size() == 2) {
            EXPECT_NE(platform::json::stringAt(covers[0], "p_id"),
                      platform::json::stringAt(covers[1], "p_id"))
                << "the cover goes on the new job";
        }
        // Two rows more than at the start: the first job stays stored beside the one allocated for
        // the changed choices.
        EXPECT_EQ(jobRows(), before + 2);
        allocate.reset();
    }
}

} // namespace office_driver_jobs_screens_test
