#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "pages/driver/driver_rota_presentation.h"

class QLabel;
class QVBoxLayout;
class DriverHomeGreetingHeader;
class DriverRotaTodayShiftHeroCard;
class DriverPageFrame;
class DriverPageLoader;

namespace platform {
class Router;
}

// The driver's rota tab: one load of the visible window, then a week at a time from the current
// week as far ahead as the company lets drivers see, with today's shift and a day-by-day
// timeline. Week navigation never reloads.
class DriverRotaScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverRotaScreen)

public:
    explicit DriverRotaScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverRotaScreen() override;

    bool isLoading() const;
    std::shared_ptr<const DriverRotaHubData> hub() const { return m_hub; }
    // Starts a new load that replaces the current one.
    void refresh();

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> load();
    QCoro::Task<> openPlimSorra();
    void setOpeningPlimSorra(bool opening);
    CompanyDateTime shownWeekMonday() const;
    void goToWeek(int by);
    void render();
    void renderBody(QVBoxLayout *layout);
    QWidget *weekSummary();
    void updateOfflineBanner(bool online);

    platform::Router &m_router;
    std::shared_ptr<const DriverRotaHubData> m_hub;
    std::optional<CompanyDateTime> m_selectedWeek;

    DriverPageLoader *m_loader = nullptr;
    DriverPageFrame *m_frame = nullptr;
    DriverHomeGreetingHeader *m_header = nullptr;
    QWidget *m_offlineBanner = nullptr;
    QPointer<DriverRotaTodayShiftHeroCard> m_todayCard;
    // The check's page is being opened, or is open over the tab.
    bool m_openingPlimSorra = false;
};
