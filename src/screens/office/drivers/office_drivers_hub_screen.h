#pragma once

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/work_availability_offer.h"
#include "platform/async/generation.h"
#include "screens/office/drivers/office_drivers_screen.h"
#include "widgets/office_hub_links.h"

class WorkAvailabilityService;

// The landing page of the drivers area ("/office/drivers"): this week's hours download, the
// directory in its embedded form and shortcuts to the driver record areas.
class OfficeDriversHubScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriversHubScreen)

public:
    explicit OfficeDriversHubScreen(QWidget *parent = nullptr);
    OfficeDriversHubScreen(OfficeDriversScreen::Options directory, QWidget *parent);
    ~OfficeDriversHubScreen() override;

    // The six shortcuts, in the order shown.
    static QList<OfficeHubEntry> shortcuts();
    OfficeDriversScreen *directory() const { return m_directory; }

private:
    OfficeDriversScreen *m_directory = nullptr;
};

// The zero-hours drivers' available and unavailable periods ("/office/work-availability"),
// read-only.
class OfficeWorkAvailabilityScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeWorkAvailabilityScreen)

public:
    explicit OfficeWorkAvailabilityScreen(QWidget *parent = nullptr);
    ~OfficeWorkAvailabilityScreen() override;

    // Starts a new load; the loading card shows until it completes.
    void refresh();

Q_SIGNALS:
    void stateShown();

private:
    QCoro::Task<> load(platform::Generation::Ticket ticket);
    void showBody(QWidget *body);

    std::unique_ptr<WorkAvailabilityService> m_service;
    platform::Generation m_loads;
    QWidget *m_bodyHolder = nullptr;
    QWidget *m_body = nullptr;
};
