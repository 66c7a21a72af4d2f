#pragma once

#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/driver_holiday_allowance.h"
#include "pages/driver/driver_profile_presentation.h"
#include "platform/async/generation.h"

class DriverHomeGreetingHeader;
class QLabel;
struct AppUser;
class DriverPageFrame;

namespace platform {
class Router;
}

// What one load of the profile tab gathers.
struct DriverProfileHubData
{
    std::optional<QString> homeDepotName;
    bool showVerifiedBadge = false;
    DriverProfileWeekOverview weekOverview;
    std::optional<DriverHolidayAllowance> holidayAllowance;
};

// The driver's Profile tab: who the driver is, the current week, the holiday balance, the
// driver's other screens and the account actions. Reads the session; loads one snapshot.
class DriverProfileScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverProfileScreen)

public:
    static constexpr int legacyMinWidth = 900;
    static constexpr int wideMinWidth = 600;

    explicit DriverProfileScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverProfileScreen() override;

    bool isLoading() const { return m_loading; }
    bool isRefreshing() const { return m_refreshing; }
    void refresh();

    // A stored photo larger than this is not read; the initials stand instead.
    static constexpr qsizetype maxPhotoBytes = 5 * 1024 * 1024;

Q_SIGNALS:
    void loaded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // None without a signed-in user; fails as the first failing read does.
    static QCoro::Task<std::optional<DriverProfileHubData>> loadHubData();
    QCoro::Task<> runRefresh();
    void render();
    QWidget *identityCard(bool canSwitchWorkplace);
    // The stored photo once it has been read, else the initials; asks for the photo once.
    QLabel *identityAvatar(const AppUser &user, int size);
    QCoro::Task<> _fetchPhoto(QString address);
    QWidget *heroCard();
    QWidget *weekOverviewCard(const DriverProfileWeekOverview &overview);
    QWidget *holidayCard(const DriverHolidayAllowance &allowance);

    platform::Router &m_router;
    platform::Generation m_loads;
    bool m_loading = true;
    bool m_refreshing = false;
    // Whether the last finished load failed (or had nobody signed in).
    bool m_failed = false;
    std::optional<DriverProfileHubData> m_data;
    std::optional<bool> m_legacy;
    // Photos read, by address; an address is asked for once while the tab lives.
    QHash<QString, QPixmap> m_photos;
    QSet<QString> m_photosAsked;

    DriverPageFrame *m_frame = nullptr;
    DriverHomeGreetingHeader *m_header = nullptr;
};
