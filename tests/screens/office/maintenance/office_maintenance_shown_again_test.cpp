/*
 * Checks that six maintenance pages read the backend again when they are shown after having been
 * hidden. A table pairs a factory for each page with a typed loading check, so one loop can handle
 * them all as plain QWidgets. The evidence is the length of the backend's request log: noted once
 * the first load is at rest, it must stay the same while the page is hidden and grow after the
 * second show.
 */
#include <QApplication>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "localbackend/local_backend.h"
#include "screens/office/maintenance/office_maintenance_dashboard_screen.h"
#include "screens/office/maintenance/office_maintenance_pmi_screen.h"
#include "screens/office/maintenance/office_maintenance_providers_screen.h"
#include "screens/office/maintenance/office_maintenance_repairs_screen.h"
#include "screens/office/maintenance/office_maintenance_schedules_screen.h"
#include "screens/office/maintenance/office_maintenance_settings_screen.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/office_shell_host.h"

namespace office_maintenance_shown_again_test {

using testsupport::pumpUntil;

class MaintenancePagesShownAgainTest : public testsupport::SignedInBackendFixture
{ };

// The cast is unchecked, so a table entry must name the same Screen here as the one its factory
// creates.
template <typename Screen> std::function<bool(QWidget *)> loadingOf()
{
    return [](QWidget *page) { return static_cast<Screen *>(page)->isLoading(); };
}

// Each maintenance page is come back to after another page was on top of it (where something
// may have changed): it reads the backend again rather than showing what it read before.
TEST_F(MaintenancePagesShownAgainTest, EachPageReadsAgainWhenShownAgain)
{
    const struct
    {
        const char *name;
        std::function<QWidget *()> make;
        std::function<bool(QWidget *)> loading;
    } pages[] = {
        {"dashboard", [] { return new OfficeMaintenanceDashboardScreen; },
         loadingOf<OfficeMaintenanceDashboardScreen>()},
        {"PMI", [] { return new OfficeMaintenancePmiScreen; },
         loadingOf<OfficeMaintenancePmiScreen>()},
        {"schedules", [] { return new OfficeMaintenanceSchedulesScreen; },
         loadingOf<OfficeMaintenanceSchedulesScreen>()},
        {"providers", [] { return new OfficeMaintenanceProvidersScreen; },
         loadingOf<OfficeMaintenanceProvidersScreen>()},
        {"repairs", [] { return new OfficeMaintenanceRepairsScreen; },
         loadingOf<OfficeMaintenanceRepairsScreen>()},
        {"settings", [] { return new OfficeMaintenanceSettingsScreen; },
         loadingOf<OfficeMaintenanceSettingsScreen>()},
    };
    for (const auto &entry : pages) {
        SCOPED_TRACE(entry.name);
        // Takes ownership of the raw pointer from the factory. The page is destroyed at the end of
        // each turn, before the next page's requests are counted.
        std::unique_ptr<QWidget> page(entry.make());
        page->resize(1200, 800);
        testsupport::standInOfficeShell(page.get());
        page->show();
        ASSERT_TRUE(pumpUntil([&] { return !entry.loading(page.get()); }));
        // Counting at rest keeps a late request of the first load from passing for a read caused
        // by the second show.
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
        const qsizetype firstReads = backend().requestLog().size();

        // Hidden while another page is on top, then shown again.
        page->hide();
        QApplication::processEvents();
        EXPECT_EQ(backend().requestLog().size(), firstReads) << "no read while hidden";
        page->show();
        // Waits for a new request before looking at the loading flag, which could still be clear
        // from the first load.
        ASSERT_TRUE(pumpUntil([&] { return backend().requestLog().size() > firstReads; }));
        ASSERT_TRUE(pumpUntil([&] { return !entry.loading(page.get()); }));
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
    }
}

} // namespace office_maintenance_shown_again_test
