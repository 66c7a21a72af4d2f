#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

#include "pages/driver/driver_vehicle_presentation.h"
#include "platform/async/generation.h"

class DriverHomePrimaryActionButton;
class QBoxLayout;
class QVBoxLayout;
namespace platform {
class Router;
} // namespace platform

// The vehicle the driver works with today, with its hero stats beside the primary Plimsorra
// button.
class DriverVehicleAssignedHeroCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverVehicleAssignedHeroCard)

public:
    struct Stat
    {
        QString label;
        QString value;
        bool emphasised = false;
    };
    // Mileage, today's check, open defects and fuel level.
    static QList<Stat> stats(const DriverVehicleHubData &data);
    // The notice's verification, else its time, else the active use's last update.
    static std::optional<platform::DateTime> syncTime(const DriverVehicleHubData &data);

    static constexpr std::chrono::milliseconds fadeDuration{220};

    explicit DriverVehicleAssignedHeroCard(const DriverVehicleHubData &data,
                                           QWidget *parent = nullptr);
    ~DriverVehicleAssignedHeroCard() override;

    // Another vehicle than the last hero's fades in.
    void fadeIn();
    bool isFading() const { return !m_fade.isNull(); }

private:
    QPointer<QVariantAnimation> m_fade;
};

// The health card and the details card: side by side from 520 wide, else one above the other.
class DriverVehicleHealthDetailsRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverVehicleHealthDetailsRow)

public:
    static constexpr int sideBySideFromWidth = 520;

    explicit DriverVehicleHealthDetailsRow(const DriverVehicleHubData &data,
                                           QWidget *parent = nullptr);
    ~DriverVehicleHealthDetailsRow() override;

    bool isSideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QBoxLayout *m_layout = nullptr;
    bool m_sideBySide = true;
};

// The driver's vehicle tab ("/driver/vehicle"): which vehicle the driver is working with today,
// whether it is fit to drive and what is still to do with it.
class DriverVehicleHubScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverVehicleHubScreen)

public:
    enum class LoadState { loading, loaded, failed };

    explicit DriverVehicleHubScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverVehicleHubScreen() override;

    LoadState loadState() const { return m_state; }
    const std::optional<DriverVehicleHubData> &data() const { return m_data; }
    void refresh();

    // Touches no screen: company, shifts and fleet and the active use must load; every other
    // list is empty when its read fails.
    static QCoro::Task<DriverVehicleHubData> load();

Q_SIGNALS:
    void loadSettled();

private:
    // Quietly, what is shown stays in place while the load runs and when it fails.
    QCoro::Task<> _runLoad(platform::Generation::Ticket ticket, bool quietly = false);
    // Coming back to the tab: what was done on other pages (a defect reported or closed, a
    // vehicle taken or handed back) shows without a loading state in between.
    void refreshShownAgain();
    QCoro::Task<> _pushPlimSorra();
    void setOpeningPlimSorra(bool opening);
    void render();

    platform::Router &m_router;
    platform::Generation m_loads;
    LoadState m_state = LoadState::loading;
    std::optional<DriverVehicleHubData> m_data;
    QVBoxLayout *m_column = nullptr;
    // The vehicle the last hero showed, for the next to tell a change of vehicle.
    std::optional<QString> m_heroVehicleId;
    // The check's page is being opened, or is open over the tab.
    bool m_openingPlimSorra = false;
    QPointer<DriverHomePrimaryActionButton> m_primaryButton;
};
