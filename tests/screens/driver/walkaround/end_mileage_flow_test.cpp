/*
 * Ends vehicle uses through EndMileageFlow and AbandonedEndOfUse and checks the rows and requests
 * that result. The flow returns a task that stays pending while its dialog waits for an answer, so
 * a test first keeps the task, then finds the dialog over the host page, fills and saves or
 * cancels it, and only then awaits the result. True means that the caller may go on, false that
 * the driver backed out. SetUp() seeds one active use with a start of 84,000 km, and the later
 * comparisons build on that number.
 */
#include "pages/driver/end_mileage_flow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "fleet/shift_vehicle_usage_exception.h"
#include "platform/time/clock.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "widgets/end_mileage_dialog.h"
#include "widgets/fluid_level_bar_selector.h"
#include "widgets/mileage_override_prompt.h"
#include "workplace/company_service.h"

namespace end_mileage_flow_test {

namespace {

using checkstest::kCompanyA;
using testsupport::awaitTask;
using testsupport::pumpUntil;

const QString kEv = QStringLiteral("5a000000-0000-4000-8000-0000000000e2");
const QString kUsage = QStringLiteral("8a000000-0000-4000-8000-0000000000a1");

// Amy's open use of an electric van, ended through the dialog over a host page.
class EndMileageFlowTest : public checkstest::ChecksBackendFixture
{
protected:
    // Seeds the vehicle, its open use and the matching mileage reading, in that order. Fuel type
    // "ev" is what hides the AdBlue field, and "km" is the unit the dialog shows.
    void SetUp() override
    {
        ChecksBackendFixture::SetUp();
        seed(QStringLiteral("vehicles"),
             Json{{"id", kEv},
                  {"company_id", kCompanyA},
                  {"registration", "EV12 VAN"},
                  {"operational_status", "available"},
                  {"fuel_type", "ev"},
                  {"odometer_unit", "km"},
                  {"vehicle_type", "van"}});
        seed(QStringLiteral("shift_vehicle_usage"),
             Json{{"id", kUsage},
                  {"company_id", kCompanyA},
                  {"shift_id", checkstest::kAmysShift},
                  {"driver_id", amy},
                  {"vehicle_id", kEv},
                  {"vehicle_registration_snapshot", "EV12 VAN"},
                  {"status", "active"},
                  {"start_mileage", 84000},
                  {"started_at", "2026-12-15T07:00:00Z"}});
        // The same 84,000 as the start of the use, so the vehicle's mileage history and the use
        // agree on the last known reading.
        seed(QStringLiteral("vehicle_mileage_history"),
             Json{{"company_id", kCompanyA},
                  {"vehicle_id", kEv},
                  {"mileage", 84000},
                  {"recorded_at", "2026-12-15T07:00:00Z"}});
        host->resize(420, 800);
        host->show();
        // Comes last, so that request counts in the tests begin after the seeding.
        backend().clearRequestLog();
    }

    // Not a coroutine itself: it waits for the company, starts the flow and hands the pending task
    // back. The test can then work the dialog and await the task at the end. Awaiting it before
    // the dialog is answered would block the test.
    QCoro::Task<bool> endOfUse()
    {
        // The flow may call back some time later. Should the host be gone by then, the guarded
        // pointer is null and not dangling.
        QPointer<QWidget> context(host.get());
        EndMileageFlow::AskReadings ask = [context](ShiftVehicleUsage usage, Vehicle vehicle) {
            return EndMileageDialog::show(context, std::move(usage), std::move(vehicle));
        };
        const Company company = awaitTask(CompanyService().getCurrentCompany());
        return EndMileageFlow::completeIfRequired(company, host.get(), ask,
                                                  ShiftVehicleUsageService(), VehicleService(),
                                                  std::nullopt, true);
    }

    // Waits for a dialog that is both there and visible, since the flow has reads to make before
    // it asks. The result can be null when the wait runs out, so tests assert on it first.
    EndMileageDialog *openDialog()
    {
        EndMileageDialog *dialog = nullptr;
        pumpUntil([&] {
            dialog = host->findChild<EndMileageDialog *>();
            return dialog != nullptr && dialog->isVisible();
        });
        return dialog;
    }

    void fill(EndMileageDialog *dialog, const QString &mileage)
    {
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("end-mileage-field"));
        // The field is emptied first, because typed keys are added to what is already there.
        field->clear();
        QTest::keyClicks(field, mileage);
        auto *fuel = dialog->findChild<FuelLevelBarSelector *>(QStringLiteral("end-mileage-fuel"));
        // A click 14 pixels from the left edge, at half the height, picks the lowest level; the
        // first test sees it arrive as "empty". The AdBlue level is left alone.
        QTest::mouseClick(fuel->bar(), Qt::LeftButton, {}, QPoint(14, fuel->bar()->height() / 2));
    }

    // Only starts the saving. What comes of it, an error text, a prompt or the end of the task,
    // has to be waited for by the test.
    void save(EndMileageDialog *dialog)
    {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("endMileageSaveButton")),
                          Qt::LeftButton);
    }

    // Reads the row from the backend and not from the dialog, so it shows what was really stored.
    // It is empty if the use is not there.
    QString usageStatus()
    {
        for (const Json &row : backend().rows(QStringLiteral("shift_vehicle_usage")))
            if (platform::json::stringAt(row, "id") == kUsage)
                return platform::json::stringAt(row, "status");
        return {};
    }

    void requireEndMileage(bool required)
    {
        Json snapshot = backend().snapshot();
        for (Json &row : snapshot["tables"]["companies"]) {
            if (platform::json::stringAt(row, "id") == kCompanyA)
                row["require_end_mileage"] = required;
        }
        // The loop above changed only a copy; this puts it in force. A company read before this
        // call still holds the old setting, so tests read it afterwards.
        backend().restore(snapshot);
    }

    // The same callback that endOfUse() builds, for tests that call the flow's other entry points
    // themselves.
    EndMileageFlow::AskReadings askOverHost()
    {
        QPointer<QWidget> context(host.get());
        return [context](ShiftVehicleUsage usage, Vehicle vehicle) {
            return EndMileageDialog::show(context, std::move(usage), std::move(vehicle));
        };
    }

    // Returns a copy of the whole row, or a null value when no use has this id.
    Json usageRow(const QString &id)
    {
        for (const Json &row : backend().rows(QStringLiteral("shift_vehicle_usage")))
            if (platform::json::stringAt(row, "id") == id)
                return row;
        return Json();
    }

    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
};

TEST_F(EndMileageFlowTest, AnElectricVehicleHasNoAdBlueAndItsReadingsAreAttachedWithNa)
{
    auto done = endOfUse();
    EndMileageDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The selector exists in every dialog and is only hidden here, so the test looks at its
    // visibility and not at whether it is found.
    EXPECT_FALSE(dialog->findChild<AdBlueLevelBarSelector *>(QStringLiteral("end-mileage-adblue"))
                     ->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("startReadingLabel"))->text(),
              QStringLiteral("Start reading: 84,000 km"));
    // Nothing has been entered yet. The save must end in an error text, with the dialog still open
    // and the task still pending.
    save(dialog);
    ASSERT_TRUE(pumpUntil([&] {
        return !dialog->findChild<QLabel *>(QStringLiteral("endMileageErrorLabel"))
                    ->text()
                    .isEmpty();
    }));
    EXPECT_TRUE(dialog->isVisible()) << "nothing entered: the blocking message, no save";

    fill(dialog, QStringLiteral("84120.5"));
    save(dialog);
    // The use is completed only once the task has finished, so the rows and requests are read
    // after this line.
    EXPECT_TRUE(awaitTask(std::move(done)));
    EXPECT_EQ(usageStatus(), QStringLiteral("completed"));
    const Json attached = sentOnceTo(QStringLiteral("attach_end_of_use_readings"));
    // No AdBlue level was entered, yet the request carries "na" and not null: for an electric
    // vehicle the field does not apply.
    EXPECT_EQ(attached.value("p_end_adblue_level", Json()), Json("na"));
    EXPECT_EQ(attached.value("p_end_fuel_level", Json()), Json("empty"));
    // The half kilometre has to survive on its way from the text field to the request.
    EXPECT_EQ(attached.value("p_end_mileage", Json()), Json(84120.5));
    EXPECT_TRUE(sentTo(QStringLiteral("submit_walkaround")).isEmpty())
        << "attached: no readings-only check";
}

TEST_F(EndMileageFlowTest, ALowerReadingAsksAndCancelKeepsTheDialogOpen)
{
    // The use has no check to take the readings, so they become a readings-only check.
    answer(QStringLiteral("attach_end_of_use_readings"), Json());
    auto done = endOfUse();
    EndMileageDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // 83,000 lies 1,000 below the start of 84,000, so saving it has to raise the override prompt.
    fill(dialog, QStringLiteral("83000"));
    save(dialog);
    MileageOverridePrompt *prompt = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        prompt = dialog->findChild<MileageOverridePrompt *>();
        return prompt != nullptr && prompt->isVisible();
    }));
    // While the save waits on the question no reading can change under it.
    const QStringList readings{QStringLiteral("end-mileage-field"),
                               QStringLiteral("end-mileage-fuel"),
                               QStringLiteral("end-mileage-adblue")};
    for (const QString &name : readings)
        EXPECT_FALSE(dialog->findChild<QWidget *>(name)->isEnabled()) << name.toStdString();
    QTest::mouseClick(prompt->findChild<QPushButton *>(QStringLiteral("overrideCancelButton")),
                      Qt::LeftButton);
    // The prompt's answer reaches the waiting save a moment later, and only then are the fields
    // enabled again.
    ASSERT_TRUE(pumpUntil([&] { return !dialog->isSaving(); }));
    for (const QString &name : readings)
        EXPECT_TRUE(dialog->findChild<QWidget *>(name)->isEnabled()) << name.toStdString();
    EXPECT_TRUE(dialog->isVisible()) << "Cancel leaves the end-mileage dialog open";
    // The typed reading is kept, so the driver can correct it or, as below, save the same value
    // once more.
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("end-mileage-field"))->text(), "83000");

    save(dialog);
    // The prompt is looked up again, since the pointer from the first round belongs to a prompt
    // that has been answered.
    ASSERT_TRUE(pumpUntil([&] {
        prompt = dialog->findChild<MileageOverridePrompt *>();
        return prompt != nullptr && prompt->isVisible();
    }));
    QTest::keyClicks(prompt->findChild<QPlainTextEdit *>(QStringLiteral("overrideReasonEdit")),
                     QStringLiteral("Clock replaced"));
    QTest::mouseClick(prompt->findChild<QPushButton *>(QStringLiteral("overrideConfirmButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(awaitTask(std::move(done)));
    // A confirmed override has to reach the backend together with its reason, in a single request.
    const Json recorded = sentOnceTo(QStringLiteral("record_vehicle_mileage"));
    EXPECT_EQ(recorded.value("p_override_confirmed", Json()), Json(true));
    EXPECT_EQ(recorded.value("p_override_reason", Json()), Json("Clock replaced"));
    EXPECT_EQ(sentTo(QStringLiteral("submit_walkaround")).size(), 1);
    // The readings found no check to be attached to, so they must appear as a check of their own,
    // with the readings template and linked to this use.
    bool readingsCheck = false;
    for (const Json &row : backend().rows(QStringLiteral("walkaround_checks")))
        readingsCheck |= platform::json::stringAt(row, "template_key") == "operational_readings"
            && platform::json::stringAt(row, "shift_vehicle_usage_id") == kUsage;
    EXPECT_TRUE(readingsCheck);
}

TEST_F(EndMileageFlowTest, AnEndBelowTheUsesStartAsksTheOverrideWhenTheBackendKnowsNoLowerOne)
{
    // The backend holds no reading above the end (the start was taken at the check): the
    // use's own start still stands against it.
    answer(QStringLiteral("validate_vehicle_mileage"),
           Json{{"is_valid", true}, {"previous_mileage", nullptr}, {"requires_override", false}});
    auto done = endOfUse();
    EndMileageDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // 8400 is 84000 with a digit missing. The backend is set to call any reading valid, so only
    // the comparison with the use's own start can catch it.
    fill(dialog, QStringLiteral("8400"));
    save(dialog);
    MileageOverridePrompt *prompt = nullptr;
    // The wait also ends when the dialog closes. If the low reading were accepted, the test would
    // then fail at once on the missing prompt and not only after the full wait.
    ASSERT_TRUE(pumpUntil([&] {
        prompt = dialog->findChild<MileageOverridePrompt *>();
        return (prompt != nullptr && prompt->isVisible()) || !dialog->isVisible();
    }));
    ASSERT_NE(prompt, nullptr) << "the dialog closed with a reading below the start";
    // The backend gave no previous reading, so the prompt has to name the start of the use as the
    // value that was undercut.
    EXPECT_EQ(prompt->findChild<QLabel *>(QStringLiteral("overridePreviousLabel"))->text(),
              QStringLiteral("Start reading: 84,000 km"));
    QTest::keyClicks(prompt->findChild<QPlainTextEdit *>(QStringLiteral("overrideReasonEdit")),
                     QStringLiteral("Typed a digit short at the check"));
    QTest::mouseClick(prompt->findChild<QPushButton *>(QStringLiteral("overrideConfirmButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(awaitTask(std::move(done)));
    const Json recorded = sentOnceTo(QStringLiteral("record_vehicle_mileage"));
    EXPECT_EQ(recorded.value("p_mileage", Json()), Json(8400.0));
    EXPECT_EQ(recorded.value("p_override_confirmed", Json()), Json(true));
    EXPECT_EQ(recorded.value("p_override_reason", Json()),
              Json("Typed a digit short at the check"));
}

TEST_F(EndMileageFlowTest, CancellingTheDialogEndsNothing)
{
    auto done = endOfUse();
    EndMileageDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("endMileageCancelButton")),
                      Qt::LeftButton);
    // False tells the caller not to go on, and the use stays active with nothing recorded as its
    // end.
    EXPECT_FALSE(awaitTask(std::move(done)));
    EXPECT_EQ(usageStatus(), QStringLiteral("active"));
}

// A table of when the dialog appears. Ending a use always asks, whereas clocking out asks only if
// the company requires end readings and the use is not to be kept.
TEST_F(EndMileageFlowTest, EndOfUseAndClockOutFollowTheCompanysSettingAndTheKeepFlag)
{
    enum class Call { endOfUse, clockOut, clockOutKeepingTheUse };
    // Both what to expect and what to do: "none" means that the test does not look for a dialog,
    // the other two say how it is answered.
    enum class Dialog { none, saved, cancelled };
    struct Case
    {
        const char *name;
        Call call;
        bool requireEndMileage;
        Dialog dialog;
        // The result the task must give: false only where the driver backs out of the dialog.
        bool goesOn;
        const char *status;
    };
    const Case cases[] = {
        {"end of use asks whatever the setting", Call::endOfUse, false, Dialog::saved, true,
         "completed"},
        {"clock-out without end readings ends the use", Call::clockOut, false, Dialog::none, true,
         "completed"},
        {"clock-out with end readings asks", Call::clockOut, true, Dialog::saved, true,
         "completed"},
        {"backing out of it stops the clock-out", Call::clockOut, true, Dialog::cancelled, false,
         "active"},
        {"a kept use stays", Call::clockOutKeepingTheUse, true, Dialog::none, true, "active"},
    };
    // Taken once before the loop and restored for each case. Most cases complete the use, and the
    // next one needs it active again.
    const Json seeded = backend().snapshot();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend().restore(seeded);
        requireEndMileage(c.requireEndMileage);
        backend().clearRequestLog();
        // Read after the setting was changed, because the flow learns of the setting from this
        // object.
        const Company company = awaitTask(CompanyService().getCurrentCompany());
        // End of use has an entry point of its own. In the other branch the flag that keeps the
        // use is true only for clockOutKeepingTheUse, as endOfUse has already been dealt with.
        auto done = c.call == Call::endOfUse
            ? EndMileageFlow::completeEndOfUse(CheckService(), company, host.get(), askOverHost(),
                                               ShiftVehicleUsageService(), VehicleService())
            : EndMileageFlow::completeOnClockOut(CheckService(), company, host.get(), askOverHost(),
                                                 c.call != Call::clockOut,
                                                 ShiftVehicleUsageService(), VehicleService());
        const bool asks = c.dialog != Dialog::none;
        if (asks) {
            EndMileageDialog *dialog = openDialog();
            ASSERT_NE(dialog, nullptr);
            fill(dialog, QStringLiteral("84120.5"));
            if (c.dialog == Dialog::saved)
                save(dialog);
            else
                QTest::mouseClick(
                    dialog->findChild<QPushButton *>(QStringLiteral("endMileageCancelButton")),
                    Qt::LeftButton);
        }
        // In the cases without a dialog, a flow that asked after all would leave this task waiting
        // for an answer nobody gives.
        EXPECT_EQ(awaitTask(std::move(done)), c.goesOn);
        const Json usage = usageRow(kUsage);
        EXPECT_EQ(platform::json::stringAt(usage, "status"), QString::fromLatin1(c.status));
        if (QLatin1String(c.status) == QLatin1String("completed")) {
            EXPECT_EQ(usage.value("end_mileage", Json()), asks ? Json(84120.5) : Json())
                << "without the dialog the use ends with no mileage";
        }
        // Readings are sent only when they were entered and saved. A use that ends at clock-out
        // without the dialog sends none.
        EXPECT_EQ(sentTo(QStringLiteral("attach_end_of_use_readings")).size(),
                  c.dialog == Dialog::saved ? 1 : 0);
        // The dialog is gone before the next case opens one.
        for (EndMileageDialog *old : host->findChildren<EndMileageDialog *>())
            delete old;
    }
}

// Ben left the van in use; Amy's check of it takes his use over.
TEST_F(EndMileageFlowTest, AnotherDriversUseIsClosedWithTheChecksReadingsAndThisDriversStarts)
{
    const QString bensUsage = QStringLiteral("8a000000-0000-4000-8000-0000000000b1");
    // Amy's shift, in a published week, on its own day.
    struct ClockBack
    {
        // The destructor sets the clock back however the test ends, whether by a failed assertion
        // or by an exception that is not caught.
        ~ClockBack() { platform::Clock::reset(); }
    } clockBack;
    platform::Clock::setFixedNow(platform::DateTime::utc(2026, 12, 15, 7, 30));
    // The week from 14 December covers the 15th, which is the fixed day, so Amy can start a use on
    // her shift.
    seed(QStringLiteral("rota_weeks"),
         Json{{"company_id", kCompanyA}, {"week_start_date", "2026-12-14"}, {"published", true}});
    // Amy has no use of her own open: one active use a driver.
    backend().clearTable(QStringLiteral("shift_vehicle_usage"));
    seed(QStringLiteral("shift_vehicle_usage"),
         Json{{"id", bensUsage},
              {"company_id", kCompanyA},
              {"shift_id", checkstest::kBensShift},
              {"driver_id", ben},
              {"driver_name_snapshot", "Ben"},
              {"vehicle_id", checkstest::kVan},
              {"vehicle_registration_snapshot", "AB12 CDE"},
              {"status", "active"},
              {"started_at", "2026-12-15T06:00:00Z"}});
    // shiftId is passed on exactly as given, blanks included. An empty failure means that the call
    // must succeed, and starts tells whether Amy gets a use of her own.
    struct Case
    {
        const char *name;
        bool requireEndMileage;
        bool attachFindsACheck;
        QString shiftId;
        QString failure;
        bool starts;
    };
    // The blanks are deliberate. A leading space before the shift id must be trimmed and still
    // start a use, while an id of nothing but spaces counts as no shift: Ben's use is closed and
    // none is started.
    const Case cases[] = {
        {"taken over on a shift", true, true, checkstest::kAmysShift, {}, true},
        {"no check to take the readings",
         true,
         false,
         QStringLiteral(" ") + checkstest::kAmysShift,
         {},
         true},
        {"taken over without a shift", true, true, QStringLiteral("  "), {}, false},
        {"end readings not wanted", false, true, checkstest::kAmysShift,
         QStringLiteral("That vehicle is already in use."), false},
    };
    // Holds Ben's active use, which every case but the refused one closes, so each case starts
    // from this state again.
    const Json seeded = backend().snapshot();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend().restore(seeded);
        requireEndMileage(c.requireEndMileage);
        if (!c.attachFindsACheck)
            answer(QStringLiteral("attach_end_of_use_readings"), Json());
        backend().clearRequestLog();
        const Company company = awaitTask(CompanyService().getCurrentCompany());
        QString failure;
        std::optional<QString> started;
        // Only the expected kind of exception is caught, and its message is compared below. Any
        // other kind fails the test by itself.
        try {
            started = awaitTask(AbandonedEndOfUse::closePriorAndStartUsage(
                false, AdBlueLevelReading::full, CheckService(), company, amy,
                QStringLiteral("Amy"), FuelLevelReading::half, 84300.5, c.shiftId,
                ShiftVehicleUsageService(), vehicle(checkstest::kVan)));
        } catch (const ShiftVehicleUsageException &error) {
            failure = error.message();
        }
        EXPECT_EQ(failure.toStdString(), c.failure.toStdString());
        const Json bens = usageRow(bensUsage);
        // A refusal has to come before anything is changed: Ben's use is still active and no
        // request to close it was sent. The checks after this block apply to a successful takeover
        // only.
        if (!c.failure.isEmpty()) {
            EXPECT_EQ(platform::json::stringAt(bens, "status"), QStringLiteral("active"));
            EXPECT_TRUE(
                sentTo(QStringLiteral("close_abandoned_vehicle_usage_for_plimsorra")).isEmpty());
            continue;
        }
        EXPECT_EQ(platform::json::stringAt(bens, "status"), QStringLiteral("completed"));
        // The one reading from Amy's check serves twice: 84300.5 ends Ben's use here and starts
        // Amy's further down.
        EXPECT_EQ(bens.value("end_mileage", Json()), Json(84300.5));
        const Json attached = sentOnceTo(QStringLiteral("attach_end_of_use_readings"));
        // The readings belong to the use that was closed, so the request must carry Ben's usage id
        // and not the new one.
        EXPECT_EQ(attached.value("p_usage_id", Json()), Json(bensUsage));
        EXPECT_EQ(attached.value("p_end_fuel_level", Json()), Json("half"));
        EXPECT_EQ(attached.value("p_end_adblue_level", Json()), Json("full"));
        EXPECT_TRUE(sentTo(QStringLiteral("submit_walkaround")).isEmpty())
            << "nothing attached is not saved as a readings-only check";
        EXPECT_EQ(started.has_value(), c.starts);
        if (started) {
            const Json mine = usageRow(*started);
            EXPECT_EQ(platform::json::stringAt(mine, "driver_id"), amy);
            EXPECT_EQ(platform::json::stringAt(mine, "status"), QStringLiteral("active"));
            // Compared with the clean id, which in the case with the leading space proves that the
            // stored value was trimmed.
            EXPECT_EQ(platform::json::stringAt(mine, "shift_id"), checkstest::kAmysShift);
            EXPECT_EQ(mine.value("start_mileage", Json()), Json(84300.5));
        }
    }
}

} // namespace

} // namespace end_mileage_flow_test
