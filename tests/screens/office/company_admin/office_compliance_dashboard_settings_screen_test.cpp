/*
 * Checks how the compliance dashboard settings page shows stored values and how one switch is
 * saved. Settings are seeded before open(), which builds the page and waits for its load. A switch
 * click then runs a write followed by a reload, and the tests look at the page before, during and
 * after that sequence. The request log tells the calls of the click apart from those of the first
 * load.
 */
#include "screens/office/compliance/office_compliance_dashboard_settings_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "company_admin_pages_fixture.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "widgets/async_state_card.h"

namespace office_compliance_dashboard_settings_screen_test {

using testsupport::pumpUntil;

class OfficeComplianceDashboardSettingsScreenTest : public testsupport::CompanyAdminPagesFixture
{
protected:
    void seedSettings()
    {
        // Only two category weights are stored, so the other rows have to fall back to defaults.
        // The three flags are mixed, which makes a swapped or lost flag visible.
        seed(QStringLiteral("compliance_dashboard_settings"),
             Json{{"company_id", testsupport::kCompany},
                  {"category_weights", {{"plimsorra", 18}, {"attendance", 22}}},
                  {"idle_vehicle_days", 9},
                  {"incident_investigation_target_days", 21},
                  {"pmi_warning_affects_score", true},
                  {"show_low_severity_risks", false},
                  {"driver_notes_aggregate_enabled", false},
                  {"calculation_version", "stage46_v2"}});
    }
    void open()
    {
        page = new OfficeComplianceDashboardSettingsScreen(host());
        place(page);
        ASSERT_TRUE(pumpUntil([this] { return !page->isLoading(); }));
        testsupport::drainEvents();
    }
    // Each row becomes "label=value", for example "Attendance=22%". A missing section gives an
    // empty list, which the size check in the test catches before any row is read.
    QStringList weightRows() const
    {
        QStringList rows;
        const auto *section = page->findChild<QWidget *>(QStringLiteral("weightsSection"));
        if (!section)
            return rows;
        for (const QWidget *row : section->findChildren<QWidget *>(QStringLiteral("factRow"))) {
            rows.append(row->findChild<QLabel *>(QStringLiteral("factLabel"))->text() + "="
                        + row->findChild<QLabel *>(QStringLiteral("factValueLabel"))->text());
        }
        return rows;
    }
    QCheckBox *toggle(const char *name) const
    {
        return page->findChild<QCheckBox *>(QLatin1String(name));
    }

    QPointer<OfficeComplianceDashboardSettingsScreen> page;
};

TEST_F(OfficeComplianceDashboardSettingsScreenTest, WeightsShowTheStoredPercentOrTheDefault)
{
    seedSettings();
    open();
    const QStringList rows = weightRows();
    ASSERT_EQ(rows.size(), 10);
    // Rows 0 and 1 show the seeded 18 and 22. Rows 3 and 9 have no stored weight and show their
    // defaults, 14 and 3.
    EXPECT_EQ(rows.at(0), "Plimsorra compliance=18%");
    EXPECT_EQ(rows.at(1), "Attendance=22%");
    EXPECT_EQ(rows.at(3), "Maintenance & PMI=14%");
    EXPECT_EQ(rows.at(9), "Fleet usage quality=3%");
    const auto *title = page->findChild<QWidget *>(QStringLiteral("weightsSection"))
                            ->findChild<QLabel *>(QStringLiteral("sectionTitleLabel"));
    // The heading names the version of the defaults, stage45_v1, while the stored stage46_v2
    // appears as a value elsewhere on the page. The two must not be mixed up.
    EXPECT_EQ(title->text(), "Default category weights (stage45_v1)");
    EXPECT_TRUE(toggle("pmiWarningSwitch")->isChecked());
    EXPECT_FALSE(toggle("lowSeveritySwitch")->isChecked());
    QStringList labels;
    for (const QLabel *label : page->findChildren<QLabel *>(QStringLiteral("factValueLabel")))
        labels.append(label->text());
    EXPECT_TRUE(labels.contains(QStringLiteral("stage46_v2")));
}

TEST_F(OfficeComplianceDashboardSettingsScreenTest,
       ASwitchWritesTheLoadedValuesWithOneFlagThenShowsTheReload)
{
    seedSettings();
    open();
    // Clearing the log drops the read made by open(), so the single read counted further down is
    // the reload after the write.
    backend().clearRequestLog();
    // The busy state is checked straight after the click, before events are pumped, so the write
    // cannot have finished unnoticed.
    toggle("driverNotesSwitch")->click();
    // While the write runs none of the switches can be turned.
    ASSERT_TRUE(page->isBusy());
    for (const char *name : {"pmiWarningSwitch", "lowSeveritySwitch", "driverNotesSwitch"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(toggle(name)->isEnabled());
    }
    // Until the reload arrives the switch shows the value last loaded.
    EXPECT_FALSE(toggle("driverNotesSwitch")->isChecked());
    ASSERT_TRUE(pumpUntil([this] { return shownMessage() == QLatin1String("Settings saved"); }));
    // The write carries every loaded value back, with only the driver notes flag turned from false
    // to true. Weights and calculation version are not part of it.
    EXPECT_EQ(lastRpcParams(QStringLiteral("update_compliance_dashboard_settings")),
              (Json{{"p_idle_vehicle_days", 9},
                    {"p_incident_investigation_target_days", 21},
                    {"p_pmi_warning_affects_score", true},
                    {"p_show_low_severity_risks", false},
                    {"p_driver_notes_aggregate_enabled", true},
                    {"p_company_id", testsupport::kCompany}}));
    // The success message can appear while the reload is still running, so both states have to
    // clear before the switches are read.
    ASSERT_TRUE(pumpUntil([this] { return !page->isLoading() && !page->isBusy(); }));
    testsupport::drainEvents();
    EXPECT_EQ(rpcCalls(QStringLiteral("get_compliance_dashboard_settings")), 1);
    EXPECT_TRUE(toggle("driverNotesSwitch")->isChecked());
    EXPECT_TRUE(toggle("driverNotesSwitch")->isEnabled());
    EXPECT_TRUE(toggle("pmiWarningSwitch")->isChecked());
}

TEST_F(OfficeComplianceDashboardSettingsScreenTest,
       AFailedLoadShowsItsSentenceNotAnEndlessLoadingCard)
{
    // The role changes before open(), so the very first load runs as a driver and ends in the
    // error card.
    signInAs(UserRole::driver, amy);
    open();
    const auto *card = page->findChild<AsyncStateCard *>(QStringLiteral("settingsErrorCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->isLoading());
    EXPECT_FALSE(card->message().isEmpty());
    // An error card next to a leftover loading card would still look unfinished, so the loading
    // card must be gone.
    EXPECT_EQ(page->findChild<AsyncStateCard *>(QStringLiteral("settingsLoadingCard")), nullptr);
    EXPECT_NE(page->findChild<QPushButton *>(QStringLiteral("backButton")), nullptr);
}

} // namespace office_compliance_dashboard_settings_screen_test
