#pragma once

#include <QString>
#include <memory>

#include "platform/time/date_time.h"
#include "support/backend/signed_in_backend_fixture.h"

class OfficeOperationsCalendarScreen;
class QWidget;

namespace platform {
class Router;
namespace ui {
class RouterView;
}
} // namespace platform

namespace testsupport {

class ManualTimers;

// The operations calendar shown through the office shell on a router, against the local backend
// as the office member, on manual time, with the device in a zone of its own (New York) so that
// nothing reads the device's zone for the company's.
class CalendarScreenFixture : public SignedInBackendFixture
{
protected:
    CalendarScreenFixture();
    ~CalendarScreenFixture() override;

    void SetUp() override;
    void TearDown() override;

    // Fixes the app's and the backend's clocks at the instant.
    void setNow(const platform::DateTime &now);
    // Opens the calendar and waits until its first week has loaded.
    void open();
    OfficeOperationsCalendarScreen *screen() const;
    // Waits until the calendar shows the outcome of as many loads as given, in all.
    bool settledAfter(int loads);
    void click(QWidget *widget);
    void clickButton(const char *name);
    void advance(int milliseconds);

    QString vehicle(const char *registration);
    QString maintenanceItem(const QString &vehicleId, const char *type, const char *title,
                            const char *due);
    QString shift(const QString &driverId, const char *driverName, const char *start,
                  const char *end, const char *notes = nullptr);

    std::unique_ptr<ManualTimers> timers;
    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
    int loads = 0;
};

} // namespace testsupport
