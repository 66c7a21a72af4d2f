#include "fleet/end_mileage_flow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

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
        seed(QStringLiteral("vehicle_mileage_history"),
             Json{{"company_id", kCompanyA},
                  {"vehicle_id", kEv},
                  {"mileage", 84000},
                  {"recorded_at", "2026-12-15T07:00:00Z"}});
        host->resize(420, 800);
        host->show();
        backend().clearRequestLog();
    }

    QCoro::Task<bool> endOfUse()
    {
        QPointer<QWidget> context(host.get());
        EndMileageFlow::AskReadings ask = [context](ShiftVehicleUsage usage, Vehicle vehicle) {
            return EndMileageDialog::show(context, std::move(usage), std::move(vehicle));
        };
        const Company company = awaitTask(CompanyService().getCurrentCompany());
        return EndMileageFlow::completeIfRequired(company, host.get(), ask,
                                                  ShiftVehicleUsageService(), VehicleService(),
                                                  std::nullopt, true);
    }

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
        field->clear();
        QTest::keyClicks(field, mileage);
        auto *fuel = dialog->findChild<FuelLevelBarSelector *>(QStringLiteral("end-mileage-fuel"));
        QTest::mouseClick(fuel->bar(), Qt::LeftButton, {}, QPoint(14, fuel->bar()->height() / 2));
    }

    void save(EndMileageDialog *dialog)
    {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("endMileageSaveButton")),
                          Qt::LeftButton);
    }

    QString usageStatus()
    {
        for (const Json &row : backend().rows(QStringLiteral("shift_vehicle_usage")))
            if (platform::json::stringAt(row, "id") == kUsage)
                return platform::json::stringAt(row, "status");
        return {};
    }

    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
};

TEST_F(EndMileageFlowTest, AnElectricVehicleHasNoAdBlueAndItsReadingsAreAttachedWithNa)
{
    auto done = endOfUse();
    EndMileageDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->findChild<AdBlueLevelBarSelector *>(QStringLiteral("end-mileage-adblue"))
                     ->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("startReadingLabel"))->text(),
              QStringLiteral("Start reading: 84,000 km"));
    save(dialog);
    ASSERT_TRUE(pumpUntil([&] {
        return !dialog->findChild<QLabel *>(QStringLiteral("endMileageErrorLabel"))
                    ->text()
                    .isEmpty();
    }));
    EXPECT_TRUE(dialog->isVisible()) << "nothing entered: the blocking message, no save";

    fill(dialog, QStringLiteral("84120.5"));
    save(dialog);
    EXPECT_TRUE(awaitTask(std::move(done)));
    EXPECT_EQ(usageStatus(), QStringLiteral("completed"));
    const Json attached = sentOnceTo(QStringLiteral("attach_end_of_use_readings"));
    EXPECT_EQ(attached.value("p_end_adblue_level", Json()), Json("na"));
    EXPECT_EQ(attached.value("p_end_fuel_level", Json()), Json("empty"));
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
    fill(dialog, QStringLiteral("83000"));
    save(dialog);
    MileageOverridePrompt *prompt = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        prompt = dialog->findChild<MileageOverridePrompt *>();
        return prompt != nullptr && prompt->isVisible();
    }));
    QTest::mouseClick(prompt->findChild<QPushButton *>(QStringLiteral("overrideCancelButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !dialog->isSaving(); }));
    EXPECT_TRUE(dialog->isVisible()) << "Cancel leaves the end-mileage dialog open";
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("end-mileage-field"))->text(), "83000");

    save(dialog);
    ASSERT_TRUE(pumpUntil([&] {
        prompt = dialog->findChild<MileageOverridePrompt *>();
        return prompt != nullptr && prompt->isVisible();
    }));
    QTest::keyClicks(prompt->findChild<QPlainTextEdit *>(QStringLiteral("overrideReasonEdit")),
                     QStringLiteral("Clock replaced"));
    QTest::mouseClick(prompt->findChild<QPushButton *>(QStringLiteral("overrideConfirmButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(awaitTask(std::move(done)));
    const Json recorded = sentOnceTo(QStringLiteral("record_vehicle_mileage"));
    EXPECT_EQ(recorded.value("p_override_confirmed", Json()), Json(true));
    EXPECT_EQ(recorded.value("p_override_reason", Json()), Json("Clock replaced"));
    EXPECT_EQ(sentTo(QStringLiteral("submit_walkaround")).size(), 1);
    bool readingsCheck = false;
    for (const Json &row : backend().rows(QStringLiteral("walkaround_checks")))
        readingsCheck |= platform::json::stringAt(row, "template_key") == "operational_readings"
            && platform::json::stringAt(row, "shift_vehicle_usage_id") == kUsage;
    EXPECT_TRUE(readingsCheck);
}

TEST_F(EndMileageFlowTest, CancellingTheDialogEndsNothing)
{
    auto done = endOfUse();
    EndMileageDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("endMileageCancelButton")),
                      Qt::LeftButton);
    EXPECT_FALSE(awaitTask(std::move(done)));
    EXPECT_EQ(usageStatus(), QStringLiteral("active"));
}

} // namespace

} // namespace end_mileage_flow_test
