#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "backend/debounced_realtime_refresher.h"
#include "screens/office/dashboard/office_dashboard_cards.h"

class OfficeDashboardCompactContent;
class OfficeLiveRecordLoads;

// The office home page ("/office"): one day record, shown on the desktop board (or the compact
// content below the desktop chrome's width), kept fresh from the workplace's attendance and
// alert changes without a spinner. F5 reloads it as the refresh buttons do.
class OfficeDashboardScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDashboardScreen)

public:
    static constexpr std::chrono::milliseconds softRefreshDebounce{500};

    struct Options
    {
        // None: RepositoryFactory::realtime. Tests hand in a fake feed.
        DebouncedRealtimeRefresher::GatewayFactory gateways;
        // None: the screen's own reads through its facades. Tests hand in loads that finish
        // when, and in the order, they choose.
        std::function<QCoro::Task<OfficeDashboardDataPtr>()> load;
    };

    explicit OfficeDashboardScreen(QWidget *parent = nullptr);
    OfficeDashboardScreen(Options options, QWidget *parent);
    ~OfficeDashboardScreen() override;

    // The record on screen, none before the first successful load.
    OfficeDashboardDataPtr shownData() const { return m_shown; }
    DebouncedRealtimeRefresher &refresher();
    // Reloads everything in the background; what is shown stays until the new record is in.
    void refreshDashboard();

Q_SIGNALS:
    // A new record has been laid out on the page.
    void recordShown();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<OfficeDashboardDataPtr> load();
    QCoro::Task<OfficeDashboardDataPtr> readAll();
    void showRecord(OfficeDashboardDataPtr data);
    void render();
    void setBody(QWidget *content);
    bool usesDesktopLayout(int width) const;
    // The compact content's fill flag: anything wider than a phone.
    bool fillsPage(int width) const;

    std::function<QCoro::Task<OfficeDashboardDataPtr>()> m_load;
    QWidget *m_body = nullptr;
    QPointer<OfficeDashboardCompactContent> m_compact;
    // The compact content of the record shown, kept while the desktop board is laid out.
    std::unique_ptr<OfficeDashboardCompactContent> m_parkedCompact;
    OfficeDashboardDataPtr m_shown;
    bool m_failed = false;
    bool m_renderedDesktop = true;
    // Last: gone before anything its loads show into.
    std::unique_ptr<OfficeLiveRecordLoads> m_loads;
};
